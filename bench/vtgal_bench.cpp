// The renderer's solid fill and copy of the whole 800 x 480 back buffer,
// beside memset and memcpy of the same 384,000 bytes (the floor: a surface
// row is contiguous, so a fill or blit can at best run at memory speed).
// Triangle strips (the map engine's areas) and a polygon of the most points
// allowed, each covering the back buffer, beside FillRect of it. A line of
// text in the real faces beside FillRect of its box (DrawText fills the box
// first, then draws the glyphs).

#include "VTGAL/VTGALWin32.hpp"

#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 480;
constexpr std::size_t kBytes = std::size_t{kWidth} * kHeight;

// Times draw, keeping the bytes it writes at pixels live after every run so
// that no write is optimised away.
template <typename Draw>
void TimeDrawing(benchmark::State& state, const std::uint8_t* pixels, Draw draw)
{
    for (auto _ : state) {
        draw();
        benchmark::DoNotOptimize(pixels);
        benchmark::ClobberMemory();
    }
}

// Reports throughput as whole back buffers' worth of bytes.
void CountBackBuffers(benchmark::State& state)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}

void FillRectBackBuffer(benchmark::State& state)
{
    VTGALWin32 back;
    back.Create(kWidth, kHeight);
    std::uint8_t colour = 0;
    TimeDrawing(state, back.GetPixels(), [&] { back.FillRect(++colour, 0, 0, kWidth, kHeight); });
    CountBackBuffers(state);
}

void MemsetBackBuffer(benchmark::State& state)
{
    std::vector<std::uint8_t> bytes(kBytes);
    std::uint8_t colour = 0;
    TimeDrawing(state, bytes.data(), [&] { std::memset(bytes.data(), ++colour, kBytes); });
    CountBackBuffers(state);
}

void BlitBackBuffer(benchmark::State& state)
{
    VTGALWin32 source, back;
    source.Create(kWidth, kHeight);
    source.FillRect(12, 0, 0, kWidth, kHeight);
    back.Create(kWidth, kHeight);
    TimeDrawing(state, back.GetPixels(), [&] { back.Blit(0, 0, kWidth, kHeight, source, 0, 0); });
    CountBackBuffers(state);
}

void MemcpyBackBuffer(benchmark::State& state)
{
    std::vector<std::uint8_t> source(kBytes, 12), target(kBytes);
    TimeDrawing(state, target.data(), [&] { std::memcpy(target.data(), source.data(), kBytes); });
    CountBackBuffers(state);
}

// 32 triangles in 50-pixel columns, as the map engine strips its areas.
void TriangleStripBackBuffer(benchmark::State& state)
{
    VTGALWin32 back;
    back.Create(kWidth, kHeight);
    std::vector<VTPoint> strip;
    for (int x = 0; x <= kWidth; x += 50) {
        strip.push_back({x, 0});
        strip.push_back({x, kHeight});
    }
    std::uint8_t colour = 0;
    TimeDrawing(state, back.GetPixels(), [&] {
        back.FillOrAlphaBlendTriangle(++colour, static_cast<std::int32_t>(strip.size()), strip.data());
    });
    CountBackBuffers(state);
}

// 512 points: zigzag left and right sides, so 510 sloped edges pass through
// the edge table.
void PolygonBackBuffer(benchmark::State& state)
{
    VTGALWin32 back;
    back.Create(kWidth, kHeight);
    std::vector<VTPoint> points;
    for (int i = 0; i < 256; ++i)
        points.push_back({(i % 2) * 8, i * kHeight / 255});
    for (int i = 255; i >= 0; --i)
        points.push_back({kWidth - (i % 2) * 8, i * kHeight / 255});
    std::uint8_t colour = 0;
    TimeDrawing(state, back.GetPixels(), [&] {
        back.FillPolygon(++colour, 0, 0, static_cast<std::int16_t>(points.size()), points.data(), 0);
    });
    CountBackBuffers(state);
}

constexpr int kTextWidth = 40 * 12;  // 40 characters of font size 3 (12 x 16)
constexpr int kTextHeight = 16;
constexpr const char* kLine = "Field 12: wheat, 3.40 ha at 8.5 km/h ok.";

void DrawTextLine(benchmark::State& state)
{
    VTGALWin32 back;
    back.Create(kWidth, kHeight);
    for (int type : {0, 255})  // fonts and glyphs are made on first use, outside the timing
        back.DrawText(kLine, 10, 10, kTextWidth, kTextHeight, 3, type, 0, 1, 0, 0, false, false);
    const int type = static_cast<int>(state.range(0));
    TimeDrawing(state, back.GetPixels(), [&] {
        back.DrawText(kLine, 10, 10, kTextWidth, kTextHeight, 3, type, 0, 1, 0, 0, false, false);
    });
}

void FillRectTextBox(benchmark::State& state)
{
    VTGALWin32 back;
    back.Create(kWidth, kHeight);
    std::uint8_t colour = 0;
    TimeDrawing(state, back.GetPixels(), [&] { back.FillRect(++colour, 10, 10, kTextWidth, kTextHeight); });
}

BENCHMARK(DrawTextLine)->Arg(0)->Arg(255);
BENCHMARK(FillRectTextBox);
BENCHMARK(FillRectBackBuffer);
BENCHMARK(TriangleStripBackBuffer);
BENCHMARK(PolygonBackBuffer);
BENCHMARK(MemsetBackBuffer);
BENCHMARK(BlitBackBuffer);
BENCHMARK(MemcpyBackBuffer);

}  // namespace

BENCHMARK_MAIN();
