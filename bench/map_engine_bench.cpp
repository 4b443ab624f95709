// Recording coverage: one AddPoint per GPS fix (8 sections over 12 m, 50 m
// cells, a fix every 2 m) beside rasterizing the same step quadrilaterals
// alone, the floor under every step the grid indexes.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "MappingEngine/MERasterizer.hpp"
#include "MappingEngine/MESectionCellGrid.hpp"

namespace {

constexpr int kSections = 8;
constexpr float kWidth = 12.0f;
constexpr float kCellSize = 50.0f;
constexpr float kSpacing = 2.0f;
constexpr int kFixes = 20000;

// Passes of 400 m up and down the field, 12 m apart.
std::vector<MEPoint> Drive()
{
    std::vector<MEPoint> fixes;
    const int perPass = static_cast<int>(400.0f / kSpacing);
    for (int i = 0; static_cast<int>(fixes.size()) < kFixes; ++i) {
        const int pass = i / perPass;
        const int along = i % perPass;
        const float y = (pass % 2 == 0 ? along : perPass - 1 - along) * kSpacing;
        fixes.push_back({pass * kWidth, y});
    }
    return fixes;
}

std::unique_ptr<MESectionCellGrid> MakeGrid()
{
    MESectionCellGrid::Sections sections;
    sections.count = kSections;
    sections.swathWidth = kWidth;
    for (int j = 0; j < kSections; ++j) {
        sections.left[j] = static_cast<float>(j) / kSections;
        sections.right[j] = static_cast<float>(j + 1) / kSections;
    }
    return std::make_unique<MESectionCellGrid>(sections, 9, kCellSize, 20000, 200000, kFixes * 2);
}

void BM_AddPointPerFix(benchmark::State& state)
{
    const std::vector<MEPoint> fixes = Drive();
    auto grid = MakeGrid();
    const float values[kSections] = {1, 1, 1, 1, 1, 1, 1, 1};
    std::size_t i = 0;
    for (auto _ : state) {
        if (i == fixes.size()) {
            state.PauseTiming();
            grid->Clear();
            i = 0;
            state.ResumeTiming();
        }
        const MEPoint& p = fixes[i++];
        benchmark::DoNotOptimize(grid->AddPoint(p.x, p.y, kSections, values, false, 0.0f, 0.0f, 0));
    }
}
BENCHMARK(BM_AddPointPerFix);

void BM_RasterizeStepQuadsAlone(benchmark::State& state)
{
    const std::vector<MEPoint> fixes = Drive();
    std::vector<std::array<MEPoint, 4>> quads;
    for (std::size_t k = 1; k < fixes.size(); ++k) {
        const MEPoint a = fixes[k - 1];
        const MEPoint b = fixes[k];
        const float dx = b.x - a.x;
        const float dy = b.y - a.y;
        const float length = std::hypot(dx, dy);
        const float ox = -dy / length * kWidth / 2;
        const float oy = dx / length * kWidth / 2;
        quads.push_back({MEPoint{a.x + ox, a.y + oy}, MEPoint{a.x - ox, a.y - oy}, MEPoint{b.x + ox, b.y + oy},
                         MEPoint{b.x - ox, b.y - oy}});
    }
    std::size_t i = 0;
    for (auto _ : state) {
        MERasterizer rasterizer;
        rasterizer.AddQuad(quads[i].data(), kCellSize, true, false);
        MECellIndex cell;
        int cells = 0;
        for (bool more = rasterizer.FirstCell(cell); more; more = rasterizer.NextCell(cell))
            ++cells;
        benchmark::DoNotOptimize(cells);
        i = i + 1 == quads.size() ? 0 : i + 1;
    }
}
BENCHMARK(BM_RasterizeStepQuadsAlone);

}  // namespace

BENCHMARK_MAIN();
