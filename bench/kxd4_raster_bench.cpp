// One full page of the emulated display's firmware drawing: seven rows of
// text in the proportional fonts, a numeric value a row, the rules and
// filled bands between them, then the render into the terminal's
// 64000-byte picture. The raster works on whole column bytes through masks;
// beside it, a plain peer keeps one byte a pixel and does the same drawing
// and render pixel by pixel. A frame of the firmware lasts 33 ms.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KXD4/FwRaster.hpp"
#include "KXD4/IO_NRV.hpp"

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 320;

struct Text {
    int x, y;
    std::uint8_t font;
    std::uint8_t colour;
    std::string characters;
};

struct Page {
    std::vector<Text> texts;
    struct Fill {
        int x, y, w, h;
        std::uint8_t colour;
    };
    std::vector<Fill> fills;
};

Page MakePage()
{
    Page page;
    page.fills.push_back({0, 0, kWidth, kHeight, 1});
    for (int row = 0; row < 7; ++row) {
        const int y = row * 42;
        page.fills.push_back({0, y + 40, kWidth, 2, 0});
        if (row % 2 == 1)
            page.fills.push_back({0, y + 2, 120, 36, 0});
        const std::uint8_t colour = row % 2 == 1 ? 1 : 0;
        page.texts.push_back({2, y + 22, 16, colour, "Row text " + std::to_string(row)});
        page.texts.push_back({2, y + 5, row % 3 == 0 ? std::uint8_t{12} : std::uint8_t{14}, colour, "Area and rate"});
        page.texts.push_back({124, y + 12, 48, 0, "12\x0F" "34"});
    }
    page.texts.push_back({2, 298, 16, 0, "Title of the page"});
    return page;
}

std::vector<std::uint8_t> Record(const Text& t)
{
    std::vector<std::uint8_t> record = {128, static_cast<std::uint8_t>(t.characters.size() + 1), 0x14};
    record.insert(record.end(), t.characters.begin(), t.characters.end());
    return record;
}

void RasterFrame(benchmark::State& state)
{
    NRVReset();
    NRV().video = std::make_unique<std::uint8_t[]>(kKXD4VideoBytes);
    GfxReset();
    gGfxMargin = true;
    gGfxLayer = 1;
    const Page page = MakePage();
    std::vector<std::vector<std::uint8_t>> records;
    for (const Text& t : page.texts)
        records.push_back(Record(t));
    std::vector<std::uint8_t> picture(kWidth * kHeight);
    for (auto _ : state) {
        for (const Page::Fill& f : page.fills) {
            gGfxX = static_cast<std::int16_t>(f.x);
            gGfxY = static_cast<std::int16_t>(f.y);
            gGfxColour = f.colour;
            GfxFillRect(static_cast<std::int16_t>(f.w), static_cast<std::int16_t>(f.h));
        }
        for (std::size_t i = 0; i < page.texts.size(); ++i) {
            gGfxX = static_cast<std::int16_t>(page.texts[i].x);
            gGfxY = static_cast<std::int16_t>(page.texts[i].y);
            gGfxFont = page.texts[i].font;
            gGfxColour = page.texts[i].colour;
            GfxDrawText(records[i].data());
        }
        GfxRenderPicture(NRVVideoMemory(), HalPageOffset(1), picture.data());
        benchmark::DoNotOptimize(picture.data());
    }
    NRVReset();
}
BENCHMARK(RasterFrame)->Unit(benchmark::kMicrosecond);

// The peer: one byte a pixel (1 black), line 0 at the bottom.
class BytePerPixel {
public:
    void Fill(int x0, int y0, int w, int h, bool white)
    {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                if (x >= 0 && x < kWidth && y >= 0 && y < kHeight)
                    m_pixels[y * kWidth + x] = white ? 0 : 1;
    }
    // The same glyphs and cells: every pixel of the cell, glyph or background.
    void DrawText(const Text& t)
    {
        const bool numeric = t.font >= 46;
        const int height = t.font == 12 ? 12 : t.font == 14 || t.font == 46 ? 14 : t.font == 52 ? 20 : 16;
        int x = t.x;
        for (unsigned char c : t.characters) {
            const std::uint8_t* glyph = nullptr;
            if (numeric) {
                const unsigned g = c >= 14 && c <= 16 ? c - 4u : c >= '0' && c <= '9' ? c - 48u : 15u;
                glyph = kNumericGlyphs[t.font == 46 ? 0 : t.font == 48 ? 1 : 2][g];
            } else {
                glyph = kProportionalGlyphs[0][(t.font - 12) / 2][c];
            }
            const int bytes = glyph[0];
            for (int col = 0; col <= glyph[1]; ++col, ++x)
                for (int line = 0; line < height; ++line) {
                    const bool set = col < glyph[1] && (glyph[2 + col * bytes + line / 8] & (0x80 >> (line % 8))) != 0;
                    const int px = x;
                    const int py = t.y + line;
                    if (px >= 0 && px < kWidth && py >= 0 && py < kHeight)
                        m_pixels[py * kWidth + px] = (set != (t.colour == 1)) ? 1 : 0;
                }
        }
    }
    void Render(std::uint8_t* picture) const
    {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                picture[(kHeight - 1 - y) * kWidth + x] = m_pixels[y * kWidth + x] != 0 ? kPictureBlack : kPictureWhite;
    }

private:
    std::vector<std::uint8_t> m_pixels = std::vector<std::uint8_t>(kWidth * kHeight, 0);
};

void BytePerPixelFrame(benchmark::State& state)
{
    const Page page = MakePage();
    BytePerPixel peer;
    std::vector<std::uint8_t> picture(kWidth * kHeight);
    for (auto _ : state) {
        for (const Page::Fill& f : page.fills)
            peer.Fill(f.x, f.y, f.w, f.h, f.colour == 1);
        for (const Text& t : page.texts)
            peer.DrawText(t);
        peer.Render(picture.data());
        benchmark::DoNotOptimize(picture.data());
    }
}
BENCHMARK(BytePerPixelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
