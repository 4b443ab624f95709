/*
 * Works out the renderer's colour lookup tables from the display palette and hands out references
 * to them. Each table is filled either by an exact integer search for the nearest palette colour
 * or with a constant, and a few entries are then overwritten. The first accessor call builds the
 * whole set in a function-local static, so later palette changes do not reach it.
 */
#include "VTGAL/VTGALTables.hpp"

#include "Cabshell/Palette.hpp"

#include <cstdint>

namespace {

// The palette index nearest to a colour given as numerator / denominator per
// channel: distances are compared on denominator x palette - numerator, so
// everything stays in exact integers.
std::uint8_t Nearest(const std::int64_t numerator[3], std::int64_t denominator)
{
    const auto& palette = DisplayPalette();
    std::int64_t best = -1;
    std::uint8_t bestIndex = 0;
    for (int i = 0; i < 256; ++i) {
        const std::int64_t channel[3] = {palette[i].red, palette[i].green, palette[i].blue};
        std::int64_t distance = 0;
        for (int c = 0; c < 3; ++c) {
            // With denominator 5 and a channel of 200, a shade's numerator is 800, so a palette
            // channel of 160 gives 5 x 160 - 800 = 0, an exact match.
            const std::int64_t d = denominator * channel[c] - numerator[c];
            distance += d * d;
        }
        if (best < 0 || distance < best) {  // strictly: the lower index wins a tie
            best = distance;
            bestIndex = static_cast<std::uint8_t>(i);
        }
    }
    return bestIndex;
}

// alpha = alphaNumerator / denominator of the target, the rest of the colour.
VTGALColourTable Blend(std::uint8_t target, std::int64_t alphaNumerator, std::int64_t denominator)
{
    const auto& palette = DisplayPalette();
    const std::int64_t t[3] = {palette[target].red, palette[target].green, palette[target].blue};
    VTGALColourTable table{};
    for (int i = 0; i < 256; ++i) {
        const std::int64_t c[3] = {palette[i].red, palette[i].green, palette[i].blue};
        std::int64_t mix[3];
        for (int k = 0; k < 3; ++k)
            mix[k] = alphaNumerator * t[k] + (denominator - alphaNumerator) * c[k];
        // The mix is still multiplied by the denominator: at 7/20, a target of 255 over 100 gives
        // 7 x 255 + 13 x 100 = 3085, which stands for 154.25 without rounding.
        table[i] = Nearest(mix, denominator);
    }
    return table;
}

VTGALColourTable Constant(std::uint8_t colour)
{
    VTGALColourTable table{};
    table.fill(colour);
    // These go in after the fill. A second pass with the same table therefore changes the pixel
    // again: under Constant(104), 5 becomes 104, then 61, and stays 61.
    table[61] = table[104] = table[214] = 61;
    return table;
}

struct Tables {
    // Indexed by the value of VTBlend, so the size has to follow its enumerators.
    std::array<VTGALColourTable, 7> blends;
    VTGALColourTable shade{};

    Tables()
    {
        blends[static_cast<int>(VTBlend::Black)] = Blend(0, 4, 5);
        blends[static_cast<int>(VTBlend::Red)] = Blend(12, 7, 20);
        blends[static_cast<int>(VTBlend::Lime)] = Blend(10, 7, 20);
        blends[static_cast<int>(VTBlend::Blue)] = Blend(9, 7, 20);
        blends[static_cast<int>(VTBlend::Slate)] = Constant(104);
        blends[static_cast<int>(VTBlend::Pink)] = Constant(214);
        blends[static_cast<int>(VTBlend::White)] = Blend(1, 7, 20);
        // Where two darkened colours are equally near, these entries have
        // always taken the higher index.
        VTGALColourTable& black = blends[static_cast<int>(VTBlend::Black)];
        for (int i : {35, 70, 125, 130})
            black[i] = 239;
        for (int i : {74, 79, 134, 149, 169, 177, 179})
            black[i] = 240;

        const auto& palette = DisplayPalette();
        for (int i = 0; i < 256; ++i) {
            const std::int64_t scaled[3] = {4 * std::int64_t{palette[i].red}, 4 * std::int64_t{palette[i].green},
                                            4 * std::int64_t{palette[i].blue}};
            shade[i] = Nearest(scaled, 5);
        }
        // Replaces the search result, so it has to come after the loop.
        shade[181] = 138;
    }
};

const Tables& AllTables()
{
    static const Tables tables;
    return tables;
}

}  // namespace

const VTGALColourTable& VTGALBlendTable(VTBlend blend) { return AllTables().blends[static_cast<int>(blend)]; }

VTBlend VTGALBlendForRect(std::uint8_t colour)
{
    switch (colour) {
    case 0:
        return VTBlend::Black;
    case 12:
        return VTBlend::Red;
    case 2:
        return VTBlend::Lime;
    case 9:
        return VTBlend::Blue;
    default:
        return VTBlend::White;
    }
}

const VTGALColourTable& VTGALShadeTable() { return AllTables().shade; }
