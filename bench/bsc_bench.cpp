// One fix of boom section control for a 24 m boom of 64 sections driven east
// at 10 km/h: the sections' lines placed from the fix and projected ahead,
// the 64 decisions against the field's boundaries and coverage, the swept
// ground marked and the commands sent. The field has a 500-vertex exterior,
// two interiors, and its south half covered, so the boom's right half runs
// over covered ground. Beside it the floor: the same 64 look-ahead lines read
// cell by cell from a flat bit array of the field, the least any decision
// must do. Compare the ratio, not the times.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "BenchCatalogues.hpp"
#include "BoomSectionControl/BSCBitMap.hpp"
#include "BoomSectionControl/BndSpatialInterface.hpp"
#include "BoundaryRecording/BR_Boundary.hpp"
#include "BoundaryRecording/BR_BoundaryCollection.hpp"
#include "BoundaryRecording/BoundaryCollectionHandle.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "SpatialLibrary/GeographicProjection.hpp"
#include "SpatialLibrary/IPoint.hpp"
#include "SpatialLibrary/LocalProjection.hpp"
#include "SpatialLibrary/SpatialLibraryManager.hpp"

namespace {

// Field coordinates: metres east and north of the field's centre near 45 N
// 93 W, at a fixed scale.
struct Metres {
    double east;
    double north;
};
constexpr double kMetresPerDegreeLatitude = 111132.0;
constexpr double kMetresPerDegreeLongitude = 78847.0;
double Longitude(const Metres& m) { return -93.0 + m.east / kMetresPerDegreeLongitude; }
double Latitude(const Metres& m) { return 45.0 + m.north / kMetresPerDegreeLatitude; }

constexpr double kInchesPerMetre = 39.37007874015748;
constexpr int kSections = 64;
constexpr double kBoomMetres = 24.0;
constexpr double kSectionInches = kBoomMetres * kInchesPerMetre / kSections;
constexpr double kKmh = 10.0;
constexpr double kMetresPerFix = kKmh / 3.6 / 10.0;
// The pass runs from 350 m west to 350 m east of the centre, then starts
// again over the field as it was.
constexpr double kPassStart = -350.0;
constexpr int kFixesPerPass = static_cast<int>(700.0 / kMetresPerFix);
constexpr double kSemiAxisEast = 400.0;
constexpr double kSemiAxisNorth = 250.0;
constexpr double kLookAheadSeconds = 1.0;

struct Platform {
    Platform() : catalogues("bsc_bench")
    {
        DebugHistoryInit();
        SpatialLibraryManager::Create();
    }
    ~Platform() { SpatialLibraryManager::Destroy(); }
    BenchCatalogues catalogues;
};

Platform& StartPlatform()
{
    static Platform platform;
    return platform;
}

std::vector<Metres> Ellipse(int vertices, Metres centre, double east, double north)
{
    std::vector<Metres> ring;
    for (int i = 0; i < vertices; ++i) {
        const double a = 2.0 * M_PI * i / vertices;
        ring.push_back({centre.east + east * std::cos(a), centre.north + north * std::sin(a)});
    }
    return ring;
}

// The field's boundaries in a boundary collection, section control's copy of
// them, the grid's start point at their centre, and the coverage: every cell
// south of the centre line inside the exterior's bounding box.
struct Field {
    Field()
    {
        collection.CreateLayer(&geographic);
        Add(BR_Boundary::BOUNDARY_TYPE_EXTERIOR, Ellipse(500, {0, 0}, kSemiAxisEast, kSemiAxisNorth));
        // One interior on the pass, north of the centre line, and one off it.
        Add(BR_Boundary::BOUNDARY_TYPE_INTERIOR, Ellipse(40, {120, 6}, 8, 8));
        Add(BR_Boundary::BOUNDARY_TYPE_INTERIOR, Ellipse(40, {-200, 150}, 30, 20));
        SpatialLibraryManager::GetInstance()->CreatePoint(0.0, 0.0, &local, start);
        double latitude = 0.0;
        bsc.FindStartPointFromBoundaries(&holder, fieldId, start, &local, latitude);
        bsc.InitializeAndLoadBoundaries(&holder, fieldId, &local);
        CoverSouthHalf();
    }
    ~Field() { SpatialLibraryManager::GetInstance()->DeletePoint(start); }

    void Add(std::uint8_t type, const std::vector<Metres>& ring)
    {
        BR_Boundary* boundary = collection.CreateBoundaryOfType(type);
        for (const Metres& m : ring) {
            IPoint* point = nullptr;
            boundary->GetPolygonPart()->AddPoint(point);
            point->SetXY(Longitude(m), Latitude(m));
            rectangle.IncludePoint(Longitude(m), Latitude(m));
        }
        boundary->Finalize();
        collection.GetActiveList().push_back(boundary);
        collection.SetBoundingRectangle(rectangle);
        collection.SetVersion(collection.GetVersion() + 1);
    }
    // A field position in grid inches.
    BscPoint Grid(const Metres& m) const
    {
        double x = 0.0;
        double y = 0.0;
        local.FromGeographic(Longitude(m), Latitude(m), x, y);
        return BscPoint(x - start->GetX(), y - start->GetY());
    }
    void CoverSouthHalf()
    {
        bitmap.ClearBitMap();
        const BscPoint sw = Grid({-kSemiAxisEast, -kSemiAxisNorth});
        const BscPoint ne = Grid({kSemiAxisEast, 0.0});
        BscSection swept;
        swept.applying = 1;
        swept.previousLeft = {sw.x, sw.y};
        swept.previousRight = {ne.x, sw.y};
        swept.currentRight = {ne.x, ne.y};
        swept.currentLeft = {sw.x, ne.y};
        bitmap.MarkSectionCoverage(swept);
    }

    Platform& platform = StartPlatform();
    GeographicProjection geographic;
    BR_BoundaryCollection collection;
    BoundaryCollectionHandle holder{&collection};
    BR_MinimumBoundingRectangle rectangle;
    LocalProjection local{0.0, "in"};
    IPoint* start = nullptr;
    BndSpatialInterface bsc;
    BSCBitMap bitmap;
    const BDC_ERID fieldId = BDC_ERID::FromWords(0xB5C0001, 1, 2, 3);
};

// The boom's 64 look-ahead lines at a fix, heading east: the boom across the
// pass, the first section on the machine's left (north).
std::vector<BscSection> LookAheadLines(const Field& field, int fix)
{
    const double ahead = kKmh / 3.6 * kLookAheadSeconds;
    const BscPoint centre = field.Grid({kPassStart + kMetresPerFix * fix + ahead, 0.0});
    std::vector<BscSection> lines(kSections);
    for (int s = 0; s < kSections; ++s) {
        const double left = (s - kSections / 2) * kSectionInches;
        lines[s].width = kSectionInches;
        lines[s].lookAheadLeft = {centre.x, centre.y - left};
        lines[s].lookAheadRight = {centre.x, centre.y - left - kSectionInches};
    }
    return lines;
}

// The field's bounding box, cell by cell, one bit a cell, the same cells
// covered as in the field's bitmap.
class FlatBits {
public:
    explicit FlatBits(Field& field)
    {
        const BscPoint sw = field.Grid({-kSemiAxisEast, -kSemiAxisNorth});
        const BscPoint ne = field.Grid({kSemiAxisEast, kSemiAxisNorth});
        m_column0 = static_cast<std::uint32_t>(sw.x / 12.0);
        m_row0 = static_cast<std::uint32_t>(sw.y / 12.0);
        m_columns = static_cast<std::uint32_t>(ne.x / 12.0) - m_column0 + 1;
        m_rows = static_cast<std::uint32_t>(ne.y / 12.0) - m_row0 + 1;
        m_bits.assign((std::size_t(m_columns) * m_rows + 63) / 64, 0);
        for (std::uint32_t r = 0; r < m_rows; ++r)
            for (std::uint32_t c = 0; c < m_columns; ++c)
                if (field.bitmap.IsCellCovered(m_column0 + c, m_row0 + r))
                    Set(c, r);
    }
    // Covered cells on the line's cell walk.
    std::uint32_t CountCovered(const BscSection& line) const
    {
        const auto x1 = static_cast<std::int32_t>(line.lookAheadLeft.x / 12.0) - std::int32_t(m_column0);
        const auto y1 = static_cast<std::int32_t>(line.lookAheadLeft.y / 12.0) - std::int32_t(m_row0);
        const auto x2 = static_cast<std::int32_t>(line.lookAheadRight.x / 12.0) - std::int32_t(m_column0);
        const auto y2 = static_cast<std::int32_t>(line.lookAheadRight.y / 12.0) - std::int32_t(m_row0);
        const std::int32_t dx = x2 - x1;
        const std::int32_t dy = y2 - y1;
        std::uint32_t covered = 0;
        if (std::abs(dx) > std::abs(dy)) {
            for (std::int32_t x = std::min(x1, x2); x <= std::max(x1, x2); ++x)
                covered += Get(std::uint32_t(x), std::uint32_t(y1 + (x - x1) * dy / dx));
        } else {
            for (std::int32_t y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
                covered += Get(std::uint32_t(dy == 0 ? x1 : x1 + (y - y1) * dx / dy), std::uint32_t(y));
        }
        return covered;
    }

private:
    void Set(std::uint32_t c, std::uint32_t r)
    {
        const std::size_t i = std::size_t(r) * m_columns + c;
        m_bits[i / 64] |= std::uint64_t(1) << (i % 64);
    }
    std::uint32_t Get(std::uint32_t c, std::uint32_t r) const
    {
        if (c >= m_columns || r >= m_rows)
            return 1;
        const std::size_t i = std::size_t(r) * m_columns + c;
        return std::uint32_t(m_bits[i / 64] >> (i % 64)) & 1u;
    }

    std::uint32_t m_column0 = 0;
    std::uint32_t m_row0 = 0;
    std::uint32_t m_columns = 0;
    std::uint32_t m_rows = 0;
    std::vector<std::uint64_t> m_bits;
};

void BM_FlatBitsFloorPerFix(benchmark::State& state)
{
    static Field field;
    static FlatBits bits(field);
    std::vector<std::vector<BscSection>> fixes;
    for (int fix = 0; fix < kFixesPerPass; ++fix)
        fixes.push_back(LookAheadLines(field, fix));
    int fix = 0;
    std::uint32_t covered = 0;
    for (auto _ : state) {
        for (const BscSection& line : fixes[fix])
            covered += bits.CountCovered(line);
        benchmark::DoNotOptimize(covered);
        fix = (fix + 1) % kFixesPerPass;
    }
    state.counters["covered_cells_per_fix"] = double(covered) / double(state.iterations());
}
BENCHMARK(BM_FlatBitsFloorPerFix);

} // namespace

BENCHMARK_MAIN();
