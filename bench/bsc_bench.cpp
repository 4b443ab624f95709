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
#include "BoomSectionControl/BSCTask.hpp"
#include "BoomSectionControl/BndSpatialInterface.hpp"
#include "BoundaryRecording/BR_Boundary.hpp"
#include "BoundaryRecording/BR_BoundaryCollection.hpp"
#include "BoundaryRecording/BoundaryCollectionHandle.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FDSRDataObjects/FDSRMeter.hpp"
#include "GPSDataObject/GPSDataObject.hpp"
#include "GPSDataObject/GPSDataObjectWriter.hpp"
#include "GPSDataObject/GPSIds.hpp"
#include "GPSDataObject/SystemGPSDataObject.hpp"
#include "GPSDataObject/SystemGPSDataObjectWriter.hpp"
#include "IPC/IPCDataObject.hpp"
#include "IPC/IPCMessage.hpp"
#include "OSWrapper/MsgQ.hpp"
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

// The section control task on the field: its boundaries copied from a
// boundary collection, the grid's start point at their centre, a boom of 64
// sections on one meter, automatic control on and the coverage of every cell
// south of the centre line inside the exterior's bounding box.
class BenchTask : public BSCTask {
public:
    BenchTask()
    {
        collection.CreateLayer(&geographic);
        Add(BR_Boundary::BOUNDARY_TYPE_EXTERIOR, Ellipse(500, {0, 0}, kSemiAxisEast, kSemiAxisNorth));
        // One interior on the pass, north of the centre line, and one off it.
        Add(BR_Boundary::BOUNDARY_TYPE_INTERIOR, Ellipse(40, {120, 6}, 8, 8));
        Add(BR_Boundary::BOUNDARY_TYPE_INTERIOR, Ellipse(40, {-200, 150}, 30, 20));
        BSCSetGroupCounts();
        m_localProjection = std::make_unique<LocalProjection>(0.0, "in");
        SpatialLibraryManager* library = SpatialLibraryManager::GetInstance();
        library->CreatePoint(0.0, 0.0, m_localProjection.get(), m_gridOrigin);
        library->CreatePoint(0.0, 0.0, m_localProjection.get(), m_currentLocal);
        library->CreatePoint(0.0, 0.0, &m_geographicProjection, m_currentGeographic);
        m_boundaryInterface = std::make_unique<BndSpatialInterface>();
        m_bitMap = std::make_unique<BSCBitMap>();
        m_model = std::make_unique<BSCDataObject>();
        m_boundaryInterface->FindStartPointFromBoundaries(&holder, fieldId, m_gridOrigin, m_localProjection.get(),
                                                          m_referenceLatitude);
        m_boundaryInterface->InitializeAndLoadBoundaries(&holder, fieldId, m_localProjection.get());
        m_boundaryHolder = &holder;

        meter.MeterId = 1;
        for (int i = 0; i < kSections; ++i) {
            auto* section = new BscSection;
            section->sectionId = static_cast<std::uint32_t>(i + 1);
            section->location = (i - (kSections - 1) / 2.0) * kSectionInches;
            section->width = kSectionInches;
            m_model->AddSection(section);
            meter.SectionIds.push_back(section->sectionId);
        }
        m_model->meters = {&meter};
        m_model->equipmentType = 3;
        m_model->minimumSpeed = 0.5;
        m_model->valid = 1;
        m_available = 1;
        m_settings.controlMode = 1;
        m_settings.lookAheadOnTime.SetValueWithUnitId(72, "sec", kLookAheadSeconds);
        m_settings.lookAheadOffTime.SetValueWithUnitId(72, "sec", kLookAheadSeconds);
        m_state = BSC_STATE_RUNNING;
        CoverSouthHalf();
    }
    ~BenchTask() override { m_model->meters.clear(); }

    // A fix on the pass, as the decode task publishes it, through the task;
    // the sprayer then does what it was commanded.
    void Drive(int fix)
    {
        const Metres at{kPassStart + kMetresPerFix * fix, 0.0};
        GPSDataObject record;
        GPSPosition reference;
        {
            GPSDataObjectWriter w(&record);
            w.SetLatitude(Latitude(at));
            w.SetLongitude(Longitude(at));
            w.SetCourse(90.0f);
            w.SetSpeed(static_cast<float>(kKmh));
            w.SetValid(w.GetValid() | GPSValid::NMEA_GGA);
            w.SetIntGear(GPS_DIRECTION_FORWARD);
        }
        reference.SetLatitude(Latitude(at));
        reference.SetLongitude(Longitude(at));
        reference.SetHeading(90.0f);
        {
            SystemGPSDataObjectWriter w(&system);
            w.SetMachineGPSData(record);
            w.SetImplementReferencePosition(reference, 0);
        }
        auto update = IPCMakeMessage<IPCDataObjectUpdateMessage>(MT_SYSTEM_GPS_DATA);
        update.DataObject = &system;
        ProcessMessage(IPCMessage(&update, sizeof update));
        for (BscSection* section : m_model->sections)
            section->applying = section->commanded;
    }
    void CoverSouthHalf()
    {
        m_bitMap->ClearBitMap();
        const BscPoint sw = Grid({-kSemiAxisEast, -kSemiAxisNorth});
        const BscPoint ne = Grid({kSemiAxisEast, 0.0});
        BscSection swept;
        swept.applying = 1;
        swept.previousLeft = {sw.x, sw.y};
        swept.previousRight = {ne.x, sw.y};
        swept.currentRight = {ne.x, ne.y};
        swept.currentLeft = {sw.x, ne.y};
        m_bitMap->MarkSectionCoverage(swept);
        for (BscSection* section : m_model->sections)
            section->applying = 0;
        m_firstPosition = true;
    }
    // A field position in grid inches.
    BscPoint Grid(const Metres& m) const
    {
        double x = 0.0;
        double y = 0.0;
        m_localProjection->FromGeographic(Longitude(m), Latitude(m), x, y);
        return BscPoint(x - m_gridOrigin->GetX(), y - m_gridOrigin->GetY());
    }
    const BSCDataObject& Model() const { return *m_model; }
    BSCBitMap& BitMap() const { return *m_bitMap; }

private:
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

    GeographicProjection geographic;
    BR_BoundaryCollection collection;
    BoundaryCollectionHandle holder{&collection};
    BR_MinimumBoundingRectangle rectangle;
    const BDC_ERID fieldId = BDC_ERID::FromWords(0xB5C0001, 1, 2, 3);
    FDSRMeter meter;
    SystemGPSDataObject system;
};

// The task, and the implement interfaces' queue the commands go to.
struct Field {
    Field()
    {
        commands = MsgQCreate(1024, 255);
        MsgQSetName(commands, "FdImplementInterfacesQ");
    }
    void TakeCommands()
    {
        std::uint8_t message[256];
        while (MsgQReceive(commands, message, sizeof message, 0) > 0) {
        }
    }
    Platform& platform = StartPlatform();
    std::uint32_t commands = 0;
    BenchTask task;
};

Field& TheField()
{
    static Field field;
    return field;
}

// The field's bounding box, cell by cell, one bit a cell, the same cells
// covered as in the field's bitmap.
class FlatBits {
public:
    explicit FlatBits(BenchTask& task)
    {
        const BscPoint sw = task.Grid({-kSemiAxisEast, -kSemiAxisNorth});
        const BscPoint ne = task.Grid({kSemiAxisEast, kSemiAxisNorth});
        m_column0 = static_cast<std::uint32_t>(sw.x / 12.0);
        m_row0 = static_cast<std::uint32_t>(sw.y / 12.0);
        m_columns = static_cast<std::uint32_t>(ne.x / 12.0) - m_column0 + 1;
        m_rows = static_cast<std::uint32_t>(ne.y / 12.0) - m_row0 + 1;
        m_bits.assign((std::size_t(m_columns) * m_rows + 63) / 64, 0);
        for (std::uint32_t r = 0; r < m_rows; ++r)
            for (std::uint32_t c = 0; c < m_columns; ++c)
                if (task.BitMap().IsCellCovered(m_column0 + c, m_row0 + r))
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

void BM_SectionCyclePerFix(benchmark::State& state)
{
    Field& field = TheField();
    field.task.CoverSouthHalf();
    int fix = 0;
    std::uint32_t on = 0;
    for (auto _ : state) {
        field.task.Drive(fix);
        on += field.task.Model().sections.front()->commanded + field.task.Model().sections.back()->commanded;
        if (++fix == kFixesPerPass) {
            state.PauseTiming();
            field.TakeCommands();
            field.task.CoverSouthHalf();
            fix = 0;
            state.ResumeTiming();
        }
        if (fix % 64 == 0)
            field.TakeCommands();
    }
    // The left edge runs over open ground, the right over covered ground.
    state.counters["edge_sections_on"] = double(on) / double(state.iterations());
}
BENCHMARK(BM_SectionCyclePerFix);

// The same pass's look-ahead lines, as the cycle placed them, read from the
// flat bits.
void BM_FlatBitsFloorPerFix(benchmark::State& state)
{
    Field& field = TheField();
    field.task.CoverSouthHalf();
    static FlatBits bits(field.task);
    std::vector<std::vector<BscSection>> fixes;
    for (int fix = 0; fix < kFixesPerPass; ++fix) {
        field.task.Drive(fix);
        std::vector<BscSection> lines;
        for (const BscSection* section : field.task.Model().sections)
            lines.push_back(*section);
        fixes.push_back(std::move(lines));
        if (fix % 64 == 0)
            field.TakeCommands();
    }
    field.TakeCommands();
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
