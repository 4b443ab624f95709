// The curve search on a 5,000-point recording, beside its peer: a brute-force
// scan of every recorded segment for the nearest one that qualifies (within
// the band beside it, along it, within 45 degrees of its line). The search
// looks at no more than 145 candidates per call; the scan at all of them.
// Compare the ratio, not the absolute times.
#include <cmath>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "CurvedTrack/CurvedTrackLineSegment.hpp"
#include "CurvedTrack/GuidanceRecordedDataRead.hpp"
#include "CurvedTrack/SearchCurvedTrack.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "OSWrapper/MsgQ.hpp"

namespace {

constexpr double kRadiansPerDegree = 1.0 / 57.29577951307855;
constexpr double kSpacing = 3000.0;
constexpr std::uint32_t kPoints = 5000;

struct Point {
    double east;
    double north;
};

// A gently winding recording in memory, an end marker at index 0.
class Recording : public GuidanceRecordedDataRead {
public:
    Recording()
    {
        m_points.push_back({0.0, 0.0});
        for (std::uint32_t i = 1; i < kPoints; ++i) {
            const double t = (i - 1) * 3000.0;
            m_points.push_back({20000.0 * std::sin(t / 90000.0), t});
        }
    }
    int ReadPointWithEndTest(std::uint32_t index, double& east, double& north, float& rollCosine,
                             std::uint8_t& unusable) override
    {
        unusable = index == 0 ? 1 : 0;
        return ReadPoint(index, east, north, rollCosine);
    }
    int ReadPoint(std::uint32_t index, double& east, double& north, float& rollCosine) override
    {
        if (index >= m_points.size())
            return 0;
        east = m_points[index].east;
        north = m_points[index].north;
        rollCosine = 1.0f;
        return 1;
    }
    int GetPointCount(std::uint32_t& count) override
    {
        count = static_cast<std::uint32_t>(m_points.size());
        return 1;
    }
    const std::vector<Point>& Points() const { return m_points; }

private:
    std::vector<Point> m_points;
};

struct Fix {
    double north;
    double east;
    float heading;
};

// One spacing to the right of the middle of segment id.
Fix Beside(const Recording& recording, std::uint32_t id)
{
    const Point& a = recording.Points()[id];
    const Point& b = recording.Points()[id + 1];
    const double heading = std::atan2(b.east - a.east, b.north - a.north);
    return Fix{(a.north + b.north) / 2.0 - kSpacing * std::sin(heading),
               (a.east + b.east) / 2.0 + kSpacing * std::cos(heading),
               static_cast<float>(std::fmod(heading / kRadiansPerDegree + 360.0, 360.0))};
}

// The peer: every segment, the nearest qualifying one; 0 when none.
std::uint32_t BruteForce(const Recording& recording, const Fix& fix)
{
    const auto& p = recording.Points();
    std::uint32_t best = 0;
    double bestCross = 1e300;
    for (std::uint32_t id = 1; id + 1 < p.size(); ++id) {
        const double dN = p[id + 1].north - p[id].north;
        const double dE = p[id + 1].east - p[id].east;
        const double length = std::hypot(dN, dE);
        if (length == 0.0)
            continue;
        const double along = ((fix.north - p[id].north) * dN + (fix.east - p[id].east) * dE) / length;
        if (along < 0.0 || along > length)
            continue;
        const double cross = std::fabs((fix.north - p[id].north) * dE - (fix.east - p[id].east) * dN) / length;
        if (cross <= 0.5 * kSpacing || cross > 1.5 * kSpacing)
            continue;
        double line = std::fmod(fix.heading - std::atan2(dE, dN) / kRadiansPerDegree + 720.0, 180.0);
        if (line > 90.0)
            line = 180.0 - line;
        if (line > 45.0 || cross >= bestCross)
            continue;
        best = id;
        bestCross = cross;
    }
    return best;
}

Recording& TheRecording()
{
    static Recording recording;
    return recording;
}

void EnsurePlatform()
{
    static const bool done = [] {
        OSWrapperInit();
        DebugHistoryInit();
        return true;
    }();
    (void)done;
}

// The vehicle beside segment 3210, which was navigated a little earlier.
void BM_Search(benchmark::State& state)
{
    EnsurePlatform();
    Recording& recording = TheRecording();
    const Fix fix = Beside(recording, 3210);
    SearchCurvedTrack search;
    search.SetRecordedData(&recording);
    CurvedTrackLineSegment found;
    for (auto _ : state) {
        search.SetLastNavigatedSegment(3205);
        benchmark::DoNotOptimize(search.Search(fix.north, fix.east, kSpacing, fix.heading, found));
    }
    if (static_cast<std::uint32_t>(found.GetId()) != BruteForce(recording, fix))
        state.SkipWithError("the search and the scan found different segments");
}

// No segment qualifies: the search pays its full 145 candidates.
void BM_SearchMissing(benchmark::State& state)
{
    EnsurePlatform();
    Recording& recording = TheRecording();
    const Fix fix{-50000.0, 500000.0, 0.0f};
    SearchCurvedTrack search;
    search.SetRecordedData(&recording);
    search.SetLastNavigatedSegment(3205);
    CurvedTrackLineSegment found;
    for (auto _ : state)
        benchmark::DoNotOptimize(search.Search(fix.north, fix.east, kSpacing, fix.heading, found));
}

void BM_BruteForceScan(benchmark::State& state)
{
    Recording& recording = TheRecording();
    const Fix fix = Beside(recording, 3210);
    for (auto _ : state)
        benchmark::DoNotOptimize(BruteForce(recording, fix));
}

BENCHMARK(BM_Search);
BENCHMARK(BM_SearchMissing);
BENCHMARK(BM_BruteForceScan);

}  // namespace

BENCHMARK_MAIN();
