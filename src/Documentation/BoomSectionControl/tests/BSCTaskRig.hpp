/*
 * Surrounds one section control task with the data and queues it needs, so that a test can feed it
 * input and read its replies step by step. A helper typically fills a data object, raises its
 * change count and passes an update naming that object straight to ProcessMessage; what the task
 * sends is then fetched with Drain or Items. The updates carry pointers, so the objects belong to
 * the fixture and live longer than the task. Reading a queue empties it, which is why tests drain
 * it before the act they want to measure.
 */
#pragma once

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BSCMessages/BSCMessages.hpp"
#include "BoomSectionControl/BSCBitMap.hpp"
#include "BoomSectionControl/BSCTask.hpp"
#include "BoomSectionControl/BndSpatialInterface.hpp"
#include "BoundaryRecording/BR_Boundary.hpp"
#include "BoundaryRecording/BR_BoundaryCollection.hpp"
#include "BoundaryRecording/BR_Messages.hpp"
#include "BoundaryRecording/BoundaryCollectionHandle.hpp"
#include "BscTestSupport.hpp"
#include "CSDR/CSDRDataObject.hpp"
#include "CSDR/CSDRDataObjectWriter.hpp"
#include "CSDR/CSDRIds.hpp"
#include "FDSRDataObjects/FDSRConfigDataObject.hpp"
#include "FDSRDataObjects/FDSRConfigDataObjectWriter.hpp"
#include "FDSRDataObjects/FDSRIds.hpp"
#include "FDSRDataObjects/FDSRRunTimeDataObject.hpp"
#include "GPSDataObject/GPSDataObject.hpp"
#include "GPSDataObject/GPSDataObjectWriter.hpp"
#include "GPSDataObject/GPSIds.hpp"
#include "GPSDataObject/SystemGPSDataObject.hpp"
#include "GPSDataObject/SystemGPSDataObjectWriter.hpp"
#include "FileSystem/FSPaths.hpp"
#include "IPC/AppsDataAvailability.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/SyncComponent.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/SharedDataRegion.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "RecordingSource/RecordingSourceMessages.hpp"
#include "SpatialLibrary/GeographicProjection.hpp"
#include "SpatialLibrary/IPoint.hpp"
#include "SpatialLibrary/SpatialLayers.hpp"
#include "TestSupport/CatalogRoot.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerService.hpp"
#include "TestSupport/SteppedTimerEnvironment.hpp"

namespace bsctest {

using Bytes = std::vector<std::uint8_t>;

// SetUp raises the initialized and running flags of these components as if they had started, and
// TearDown lowers the same set, so nothing stays raised for the next test.
constexpr CompMask_T kNeeded = COMP_DISPLAY_SERVICES | COMP_RECORD_SOURCE_MAIN | COMP_MAP_BASED_CONTROL_MAIN |
                               COMP_FDSR_BL_TASK | COMP_CSDR_BL_TASK | COMP_SPATIAL_LIBRARY_TASK |
                               COMP_SPATIAL_CATALOG_TASK | COMP_BR_BL_TASK | COMP_APPCORE_KX_KX3;

// The field: metres east and north of its south-west corner near 45 N 93 W.
struct Metres {
    double east;
    double north;
};
constexpr double kMetresPerDegreeLatitude = 111132.0;
// A degree of longitude shrinks towards the poles, so this length fits only fields near 45 degrees
// north.
constexpr double kMetresPerDegreeLongitude = 78847.0;
// 100 m east is 100 / 78847 = 0.001268 degrees, so the longitude becomes -92.998732.
inline double Longitude(const Metres& m) { return -93.0 + m.east / kMetresPerDegreeLongitude; }
inline double Latitude(const Metres& m) { return 45.0 + m.north / kMetresPerDegreeLatitude; }

// The location is the centre of the section measured from the middle of the implement, negative
// for the first half of a boom.
struct SectionSpec {
    std::uint32_t id;
    double locationMm;
    double widthMm;
};

// n sections of the width side by side, centred on the implement.
inline std::vector<SectionSpec> Boom(std::uint32_t n, double widthMm, std::uint32_t firstId = 1)
{
    std::vector<SectionSpec> sections;
    // Dividing by 2.0 keeps the half for an even count: two sections of 3000 mm lie at -1500 and
    // 1500, five at -6000 to 6000. With n = 0 the loop does not run and the boom is empty.
    for (std::uint32_t i = 0; i < n; ++i)
        sections.push_back({firstId + i, (double(i) - (n - 1) / 2.0) * widthMm, widthMm});
    return sections;
}

struct MeterSpec {
    std::uint32_t id;
    std::vector<SectionSpec> sections;
};

// The defaults describe a complete capable implement, so a test sets only what it is about.
struct EquipmentSpec {
    std::uint32_t id = 100;
    std::int32_t type = 3;
    std::int32_t subType = 0;
    bool capable = true;
    // Meter 11 with sections 1 to 5, 15 m wide in all.
    std::vector<MeterSpec> meters{{11, Boom(5, 3000.0)}};
    // In inches, unlike the sections' millimetres; Configure stores it as the second width of the
    // settings.
    double referenceLengthIn = 0.0;
};

// A message the task sent, as its receiver got it.
struct Received {
    Bytes bytes;
    std::uint32_t Type() const { return Word(0); }
    // Copies the four bytes, since the offset in a byte buffer need not be aligned for a direct
    // read. The message must reach at least to at + 4.
    std::uint32_t Word(std::size_t at) const
    {
        std::uint32_t v = 0;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    }
    // Has a meaning only for user interface updates, which is what Items() returns.
    std::uint32_t Item() const { return Word(BSC_UI_KIND_AT); }
};

// A section control task driven on the test's thread, with the documentation
// configuration, current setup, boundaries and GPS data its producers would
// publish, and queues of the test's own in place of the user interface, the
// implement interfaces and map-based control.
class BSCTaskTest : public ::testing::Test {
protected:
    // The using declarations make these members of the task reachable from the tests without
    // changing its behaviour.
    class Probe : public BSCTask {
    public:
        using BSCTask::Terminate;
        using BSCTask::m_gridOrigin;
        using BSCTask::m_implementWorking;
        using BSCTask::m_latitudeFilter;
        using BSCTask::m_longitudeFilter;
        using BSCTask::m_coverageLayerLoaded;
    };

    void SetUp() override
    {
        ASSERT_NE(GetSyncComponent(), nullptr);
        // The flags are raised before StartTask creates and initializes the task.
        SyncComponent::SetSyncFlag(CompMaskLow(kNeeded), CompMaskHigh(kNeeded), SYNC_FLAG_INITIALIZED);
        SyncComponent::SetSyncFlag(CompMaskLow(kNeeded), CompMaskHigh(kNeeded), SYNC_FLAG_RUNNING);
        BSC_DebugHistory().ResetAndStart();
        // The task restores its priority from its task-table row.
        TaskDBLoadTaskParams(TASKDB_GROUP_APPLICATION, TaskDBApplicationTasks);
        catalog = std::make_unique<testsupport::CatalogRoot>();
        region.SetName("FdFDSRTestRegion");
        // The partition has to be added before the region is created, and both data objects below
        // are built on it.
        partition = region.AddPartition(10, 30720, "FdFDSRTestPart");
        ASSERT_EQ(region.Create(), SC_SUCCESS);
        configuration = std::make_unique<FDSRConfigDataObject>(partition);
        runTime = std::make_unique<FDSRRunTimeDataObject>(partition);
        // The queues are created and named before the task starts, so they are in place for
        // whatever it sends while it initializes.
        for (auto& [queue, name] : {std::pair{&ui, "UIKX3Task"}, std::pair{&implements, "FdImplementInterfacesQ"},
                                    std::pair{&mbc, "FdMapBasedControlQ"}}) {
            *queue = MsgQCreate(400, 512);
            ASSERT_NE(*queue, 0u);
            MsgQSetName(*queue, name);
        }
        geographic = std::make_unique<GeographicProjection>();
        StartTask();
    }

    // A new task and an empty boundary collection, as after a power cycle;
    // the field's coverage file goes too.
    void StartTask()
    {
        // SetUp comes here with no task yet. A test that calls it again ends the running task
        // first.
        if (task != nullptr)
            task->Terminate();
        task.reset();
        // Removed once the old task is gone, so anything that task wrote while ending is removed
        // too and the new one starts without coverage.
        std::filesystem::remove(FSHostPath(BSCBitMap::GetFilePath(catalog->Field()).c_str()));
        // Messages of the old task must not be taken for replies of the new one.
        for (std::uint32_t queue : {ui, implements, mbc})
            Drain(queue);
        BSC_DebugHistory().ResetAndStart();
        // The handle points into the collection without owning it, so it goes before the
        // collection is replaced, and both go after the task that was given the handle.
        holder.reset();
        collection = std::make_unique<BR_BoundaryCollection>();
        collection->CreateLayer(geographic.get());
        collection->SetFieldId(catalog->Field());
        // The rectangle grows with each boundary point and would otherwise still span the fields
        // of the previous run.
        rectangle = BR_MinimumBoundingRectangle();
        holder = std::make_unique<BoundaryCollectionHandle>();
        holder->collection = collection.get();
        task = std::make_unique<Probe>();
        ASSERT_EQ(task->InitializeTask(), 0u);
    }

    void TearDown() override
    {
        // The task goes first, while the data, queues and flags it works with still exist. The
        // data objects follow, and the region they were built on is destroyed later with the
        // fixture.
        task->Terminate();
        task.reset();
        holder.reset();
        collection.reset();
        configuration.reset();
        runTime.reset();
        catalog.reset();
        for (std::uint32_t queue : {ui, implements, mbc})
            MsgQDelete(queue);
        SyncComponent::ResetSyncFlag(CompMaskLow(kNeeded), CompMaskHigh(kNeeded), SYNC_FLAG_INITIALIZED);
        SyncComponent::ResetSyncFlag(CompMaskLow(kNeeded), CompMaskHigh(kNeeded), SYNC_FLAG_RUNNING);
    }

    // Bypasses the task's queue: the message has been handled completely when this returns.
    void Process(const void* message, std::size_t size) { task->ProcessMessage(IPCMessage(message, size)); }
    // Sends the bytes of the struct as they lie in memory, so it suits only plain message structs
    // without owned memory.
    template <typename T> void Process(const T& message) { Process(&message, sizeof message); }
    // For a byte vector this overload is preferred to the template, so the contents are sent and
    // not the vector object itself.
    void Process(const Bytes& message) { Process(message.data(), message.size()); }

    // Writes the header the task expects, type at 0 and total length at 4, and leaves the rest
    // zero for the caller to fill.
    static Bytes Message(std::uint32_t type, std::size_t size)
    {
        Bytes m(size, 0);
        const auto length = std::uint32_t(size);
        std::memcpy(m.data(), &type, 4);
        std::memcpy(m.data() + 4, &length, 4);
        return m;
    }
    // The message must already be large enough for the value at this offset; Put does not grow it.
    template <typename T> static void Put(Bytes& m, std::size_t at, const T& value)
    {
        std::memcpy(m.data() + at, &value, sizeof value);
    }

    // --- what the producers publish ---

    void SetAppsData(std::uint32_t state)
    {
        auto m = IPCMakeMessage<IPCAppsDataAvailabilityMessage>(MT_SYS_MGR_APPSDATA_AVAILABILITY);
        m.State = state;
        Process(m);
    }

    void SelectField(const BDC_ERID& field)
    {
        {
            CSDRDataObjectWriter w(&setup);
            w.SetFieldERID(field);
        }
        // The count on the object and the key in the update have to agree. A copy whose count has
        // moved on is treated as reused, as the run-time tests show for the configuration.
        setup.SetChangeCount(++setupChanges);
        auto update = IPCMakeMessage<IPCDataObjectUpdateMessage>(MT_COMMON_SETUP_DATA_OBJECT);
        update.Key = setupChanges;
        update.DataObject = &setup;
        Process(update);
    }

    // Works on top of what the configuration already holds. Equipment is found by its id and
    // updated, so calling this twice with the same spec adds nothing but still publishes again.
    void Configure(const std::vector<EquipmentSpec>& equipment, const BDC_ERID& field)
    {
        {
            FDSRConfigDataObjectWriter w(configuration.get());
            w.SetField(field);
            for (const EquipmentSpec& e : equipment) {
                FDSREquipmentConfiguration* record = configuration->FindEquipment(e.id);
                if (record == nullptr)
                    record = configuration->AddEquipment(0, e.id, 1, e.type, e.subType);
                // Set for new and existing records alike, so that a second call can change the
                // type of an equipment already there.
                record->ImplementType = e.type;
                record->ControllerModel = e.subType;
                record->Settings.SwathCapable = e.capable;
                record->Settings.SecondWidth.SetValueWithUnitId(33, "in", e.referenceLengthIn);
                for (const MeterSpec& m : e.meters) {
                    // A meter that exists is left as it is, its sections included. A test that
                    // wants other sections under the same meter id needs a new configuration
                    // object.
                    if (record->Settings.FindMeter(m.id) != nullptr)
                        continue;
                    FDSRMeter* meter =
                        record->Settings.AddMeter(e.id, 0, m.id, 2, 0, 0, 0, 0, 0, 3, 51, "l1ha-1", 0);
                    for (const SectionSpec& s : m.sections) {
                        meter->AddSectionId(s.id);
                        FDSROffsets offsets;
                        // Passed in millimetres with its unit, which is what lets the model arrive
                        // at inches.
                        offsets.LateralOffset.SetValueWithUnitId(24, "mm", s.locationMm);
                        VariableNumber width;
                        width.SetValueWithUnitId(26, "mm", s.widthMm);
                        record->Settings.AddSection(std::int32_t(e.id), false, s.id, width, offsets, 0, true);
                    }
                }
            }
        }
        // Runs after the writer's scope has closed, so the task reads a finished configuration.
        PublishConfiguration();
    }

    // Also called alone after a test has changed the object in place; the raised count is what
    // makes it a new publication.
    void PublishConfiguration()
    {
        configuration->SetChangeCount(++configChanges);
        auto update = IPCMakeMessage<IPCDataObjectUpdateMessage>(MT_FDSR_CONFIGURATION_DATA);
        update.Key = configChanges;
        update.DataObject = configuration.get();
        Process(update);
    }

    void PublishRunTime()
    {
        runTime->SetChangeCount(++runTimeChanges);
        auto update = IPCMakeMessage<IPCDataObjectUpdateMessage>(MT_FDSR_RUNTIME_DATA);
        update.Key = runTimeChanges;
        update.DataObject = runTime.get();
        Process(update);
    }

    // Only prepares the collection. The task hears of it through AnnounceBoundaries, so several
    // boundaries can be added and announced together.
    void AddBoundary(std::uint8_t type, const std::vector<Metres>& ring)
    {
        BR_Boundary* boundary = collection->CreateBoundaryOfType(type);
        for (const Metres& m : ring) {
            IPoint* point = nullptr;
            // AddPoint hands the new point back through the pointer, and its coordinates are
            // filled in afterwards.
            boundary->GetPolygonPart()->AddPoint(point);
            point->SetXY(Longitude(m), Latitude(m));
            rectangle.IncludePoint(Longitude(m), Latitude(m));
        }
        // Follows the last point, so the boundary is complete before it joins the active list.
        boundary->Finalize();
        collection->GetActiveList().push_back(boundary);
        collection->SetBoundingRectangle(rectangle);
        collection->SetVersion(collection->GetVersion() + 1);
    }

    void AnnounceBoundaries()
    {
        Bytes m = Message(MT_BOUNDARY_DATA_CHANGED, 32);
        BoundaryCollectionHandle* h = holder.get();
        // The message carries the address of the handle in its last eight bytes, 24 to 31, so the
        // handle must stay alive while the task may use it.
        Put(m, 24, h);
        Process(m);
    }

    void SendByte(std::uint32_t type, std::uint8_t value)
    {
        Bytes m = Message(type, 24);
        m[20] = value;
        Process(m);
    }

    // One system GPS update with the implement's reference position.
    void SendFix(const Metres& at, bool good = true, float kmh = 8.0f)
    {
        GPSDataObject record;
        {
            GPSDataObjectWriter w(&record);
            w.Clear();
            // A bad fix is still sent as an update: the record stays cleared and the position
            // below keeps its default, which lets a test show the loss of a position.
            if (good) {
                w.SetSource(GPSSource::KIND_SERIAL, 2, nullptr);
                w.SetLatitude(Latitude(at));
                w.SetLongitude(Longitude(at));
                w.SetCourse(0.0f);
                w.SetSpeed(kmh);
                w.SetPositionMode(3);
                w.SetGPSQuality(2);
                w.SetValid(GPSValid::NMEA_GGA);
            }
        }
        // Two objects are used in turn, 0, 1, 0 and so on, so the previously announced one stays
        // unchanged while the next is written.
        SystemGPSDataObject& system = systems[turn];
        turn ^= 1;
        {
            SystemGPSDataObjectWriter w(&system);
            w.SetMachineGPSData(record);
            GPSPosition p;
            if (good) {
                p.SetLatitude(Latitude(at));
                p.SetLongitude(Longitude(at));
                p.SetHeading(0.0f);
            }
            w.SetMachineControlPosition(p);
            // Machine and implement get the same point, so the position passed in is where the
            // boom is, with no offset to work out.
            w.SetImplementReferencePosition(p, 0);
        }
        system.SetChangeCount(++gpsChanges);
        auto update = IPCMakeMessage<IPCDataObjectUpdateMessage>(MT_SYSTEM_GPS_DATA);
        update.Key = gpsChanges;
        update.DataObject = &system;
        Process(update);
    }

    // Delivers an expiry without waiting for the clock, so a test decides exactly when each timer
    // fires.
    void Timer(std::uint32_t id)
    {
        Bytes m = Message(MT_TIMER_EXPIRED, 24);
        Put(m, 20, id);
        Process(m);
    }
    // One 200 ms step; the state it left.
    std::uint32_t Step()
    {
        Timer(BSCTask::STEP_TIMER_ID);
        return task->GetTaskState();
    }
    // Returns the state after each step, not just the last, so a test can check the whole path
    // through the states.
    std::vector<std::uint32_t> Steps(std::size_t n)
    {
        std::vector<std::uint32_t> states;
        for (std::size_t i = 0; i < n; ++i)
            states.push_back(Step());
        return states;
    }

    // The task's own queue: what its timers posted.
    void ServeOwnQueue()
    {
        std::uint8_t buffer[256];
        // Goes on until nothing is waiting. Messages the task posts to itself while handling one
        // are served in the same call.
        for (int n; (n = MsgQReceive(task->GetQueueId(), buffer, sizeof buffer, 0)) > 0;)
            Process(buffer, std::size_t(n));
    }

    // With type 0 each message is kept. With another type the rest are dropped for good, because
    // the queue is read to its end either way.
    std::vector<Received> Drain(std::uint32_t queue, std::uint32_t type = 0)
    {
        std::vector<Received> out;
        std::uint8_t buffer[512];
        for (int n; (n = MsgQReceive(queue, buffer, sizeof buffer, 0)) > 0;) {
            Received r{Bytes(buffer, buffer + n)};
            if (type == 0 || r.Type() == type)
                out.push_back(std::move(r));
        }
        return out;
    }
    std::vector<Received> Items()
    {
        return Drain(ui, MT_BSC_UI_UPDATE);
    }

    // A coverage file header as an older program version may have left it.
    void WriteCoverageHeader(const BDC_ERID& field, const std::string& header)
    {
        // StartTask removes the coverage file of the catalogue's field, so a header for that field
        // has to be written after it.
        const std::filesystem::path path = FSHostPath(BSCBitMap::GetFilePath(field).c_str());
        std::filesystem::create_directories(path.parent_path());
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(header.c_str(), f);
        std::fclose(f);
    }

    std::unique_ptr<testsupport::CatalogRoot> catalog;
    // Declared before the objects built on its partition, so it is destroyed after them.
    SharedDataRegion region;
    MemoryPartition* partition = nullptr;
    std::unique_ptr<FDSRConfigDataObject> configuration;
    std::unique_ptr<FDSRRunTimeDataObject> runTime;
    CSDRDataObject setup;
    SystemGPSDataObject systems[2];
    int turn = 0;
    std::unique_ptr<GeographicProjection> geographic;
    std::unique_ptr<BR_BoundaryCollection> collection;
    std::unique_ptr<BoundaryCollectionHandle> holder;
    BR_MinimumBoundingRectangle rectangle;
    std::unique_ptr<Probe> task;
    std::uint32_t ui = 0;
    std::uint32_t implements = 0;
    std::uint32_t mbc = 0;
    // The counters run on through StartTask, so a restarted task is not given a change count that
    // was used before.
    std::uint32_t configChanges = 0;
    std::uint32_t runTimeChanges = 0;
    std::uint32_t setupChanges = 0;
    std::uint32_t gpsChanges = 0;
};

}  // namespace bsctest
