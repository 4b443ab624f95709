// The renderer's solid fill and copy of the whole 800 x 480 back buffer,
// beside memset and memcpy of the same 384,000 bytes (the floor: a surface
// row is contiguous, so a fill or blit can at best run at memory speed).

#include "VTGAL/VTGALWin32.hpp"

#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 480;
constexpr std::size_t kBytes = std::size_t{kWidth} * kHeight;

void FillRectBackBuffer(benchmark::State& state)
{
    VTGALWin32 back;
    back.Create(kWidth, kHeight);
    std::uint8_t colour = 0;
    for (auto _ : state) {
        back.FillRect(++colour, 0, 0, kWidth, kHeight);
        benchmark::DoNotOptimize(back.GetPixels());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}

void MemsetBackBuffer(benchmark::State& state)
{
    std::vector<std::uint8_t> bytes(kBytes);
    std::uint8_t colour = 0;
    for (auto _ : state) {
        std::memset(bytes.data(), ++colour, kBytes);
        benchmark::DoNotOptimize(bytes.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}

void BlitBackBuffer(benchmark::State& state)
{
    VTGALWin32 source, back;
    source.Create(kWidth, kHeight);
    source.FillRect(12, 0, 0, kWidth, kHeight);
    back.Create(kWidth, kHeight);
    for (auto _ : state) {
        back.Blit(0, 0, kWidth, kHeight, source, 0, 0);
        benchmark::DoNotOptimize(back.GetPixels());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}

void MemcpyBackBuffer(benchmark::State& state)
{
    std::vector<std::uint8_t> source(kBytes, 12), target(kBytes);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), kBytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}

BENCHMARK(FillRectBackBuffer);
BENCHMARK(MemsetBackBuffer);
BENCHMARK(BlitBackBuffer);
BENCHMARK(MemcpyBackBuffer);

}  // namespace

BENCHMARK_MAIN();
