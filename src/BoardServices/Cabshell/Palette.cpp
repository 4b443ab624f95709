/*
 * Builds the 256-entry colour table on first use and returns the same table from then on. Three
 * blocks fill it without gaps: 16 fixed colours, 216 cube colours and 24 of the display's own.
 */
#include "Cabshell/Palette.hpp"

namespace {

// The position is the palette index, so reordering entries changes what is already drawn with
// them.
constexpr PaletteEntry kFixed[16] = {
    {0, 0, 0},       {255, 255, 255}, {0, 153, 0},   {0, 153, 153}, {153, 0, 0},   {153, 0, 153},
    {153, 153, 0},   {204, 204, 204}, {153, 153, 153}, {0, 0, 255}, {0, 255, 0},   {0, 255, 255},
    {255, 0, 0},     {255, 0, 255},   {255, 255, 0}, {0, 0, 153},
};

// Entry i lands at index 232 + i.
constexpr PaletteEntry kDisplayOwn[24] = {
    {255, 255, 182}, {157, 152, 124}, {58, 56, 24},    {228, 220, 180}, {194, 189, 161}, {52, 110, 26},
    {255, 223, 0},   {17, 17, 17},    {34, 34, 34},    {68, 68, 68},    {85, 85, 85},    {119, 119, 119},
    {136, 136, 136}, {170, 170, 170}, {187, 187, 187}, {221, 221, 221}, {238, 238, 238}, {0, 0, 25},
    {0, 0, 76},      {0, 0, 127},     {0, 0, 178},     {0, 0, 229},     {66, 254, 254},  {66, 254, 254},
};

std::array<PaletteEntry, 256> Build()
{
    std::array<PaletteEntry, 256> p{};
    for (int i = 0; i < 16; ++i)
        p[i] = kFixed[i];
    // The colour cube: blue varies fastest, then green, then red.
    int index = 16;
    // A cube colour sits at 16 + 36r + 6g + b: r = 1, g = 2, b = 3 is index 67, colour (51, 102,
    // 153).
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                p[index++] = PaletteEntry{static_cast<std::uint8_t>(r * 51), static_cast<std::uint8_t>(g * 51),
                                          static_cast<std::uint8_t>(b * 51)};
    for (int i = 0; i < 24; ++i)
        p[232 + i] = kDisplayOwn[i];
    return p;
}

}  // namespace

const std::array<PaletteEntry, 256>& DisplayPalette()
{
    // Initialisation of a local static is thread-safe, and the returned reference stays valid
    // while the program runs.
    static const std::array<PaletteEntry, 256> palette = Build();
    return palette;
}
