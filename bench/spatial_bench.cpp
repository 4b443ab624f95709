// Point-inside on a field boundary: the polygon grid beside the plain even-odd
// test over every edge, on the same 2,000-vertex ring and the same points.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "SpatialLibrary/PolygonGeometry.hpp"
#include "SpatialLibrary/PolygonPartGrid.hpp"

namespace {

constexpr std::size_t kVertices = 2000;

const PolygonGeometry::Vertices& Boundary()
{
    static const PolygonGeometry::Vertices ring = [] {
        // A field about 2 km across, its edge driven with a wandering
        // receiver: short edges, a few metres each (millimetres).
        std::mt19937 random(1);
        std::uniform_real_distribution<double> wobble(-500.0, 500.0);
        PolygonGeometry::Vertices r;
        for (std::size_t i = 0; i < kVertices; ++i) {
            const double a = 2.0 * M_PI * double(i) / double(kVertices);
            const double radius = 1000000.0 + 150000.0 * std::sin(5.0 * a) + wobble(random);
            r.push_back(PlanarPoint{radius * std::cos(a), radius * std::sin(a), -1});
        }
        return r;
    }();
    return ring;
}

const std::vector<PlanarPoint>& Queries()
{
    static const std::vector<PlanarPoint> points = [] {
        std::mt19937 random(2);
        std::uniform_real_distribution<double> coordinate(-1200000.0, 1200000.0);
        std::vector<PlanarPoint> p(4096);
        for (PlanarPoint& q : p)
            q = PlanarPoint{coordinate(random), coordinate(random), -1};
        return p;
    }();
    return points;
}

void BM_PointInsidePlainEvenOdd(benchmark::State& state)
{
    const auto& ring = Boundary();
    const auto& points = Queries();
    std::size_t i = 0;
    for (auto _ : state) {
        const PlanarPoint& p = points[i++ & 4095];
        benchmark::DoNotOptimize(PolygonGeometry::IsPointInside(ring, p.x, p.y));
    }
}
BENCHMARK(BM_PointInsidePlainEvenOdd);

void BM_PointInsideGrid(benchmark::State& state)
{
    const PolygonPartGrid grid(Boundary(), nullptr);
    const auto& points = Queries();
    std::size_t i = 0;
    for (auto _ : state) {
        const PlanarPoint& p = points[i++ & 4095];
        benchmark::DoNotOptimize(grid.IsPointInside(p.x, p.y));
    }
}
BENCHMARK(BM_PointInsideGrid);

}  // namespace

BENCHMARK_MAIN();
