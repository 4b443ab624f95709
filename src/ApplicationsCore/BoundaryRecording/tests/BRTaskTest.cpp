/*
 * Drives the boundary recording task through whole recordings and checks its state, notices,
 * published messages and stored fields. The fixture never runs the task's loop: it builds
 * messages, hands them to ProcessMessage() on the test's thread and reads the answers from queues.
 * Setup and position messages carry the address of data objects that the fixture owns. Timer
 * expiries wait in the task's own queue until Pump() delivers them, after a stepped clock was
 * moved on. Reading a queue empties it, so tests clear old traffic before the step they judge.
 */
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/PolygonArea.hpp>

#include "BoundaryRecording/BR_BLTask.hpp"
#include "BoundaryRecording/BR_DebugHistories.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "BoundaryRings.hpp"
#include "CSDR/CSDRDataObject.hpp"
#include "CSDR/CSDRDataObjectWriter.hpp"
#include "ContextData/ComponentContextData.hpp"
#include "ContextData/FieldContextKey.hpp"
#include "GPSDataObject/GPSDataObject.hpp"
#include "GPSDataObject/GPSDataObjectWriter.hpp"
#include "GPSDataObject/SystemGPSDataObject.hpp"
#include "GPSDataObject/SystemGPSDataObjectWriter.hpp"
#include "IPC/SyncComponent.hpp"
#include "MappingEngineProxy/MEPSender.hpp"
#include "MappingEngineProxy/MappingEngineProxyAPI.hpp"
#include "MappingUtilities/MapCoordinates.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "RepresentationSystem/RepresentationManager.hpp"
#include "SpatialCatalog/SpatialCatalogManager.hpp"
#include "SpatialCatalog/SpatialData.hpp"
#include "SpatialCatalog/SpatialItem.hpp"
#include "SpatialCatalog/SpatialItemsCollection.hpp"
#include "TestSupport/CatalogRoot.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/RecordingMapEngine.hpp"
#include "TestSupport/SteppedTimerEnvironment.hpp"
#include "TimerService/SteppedClock.hpp"
#include "UnitSystem/UnitSystemManager.hpp"

namespace {

using namespace brtest;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kIdle = BR_PolygonRecorder::STATE_IDLE;
constexpr std::uint32_t kRecording = BR_PolygonRecorder::STATE_RECORDING;
constexpr std::uint32_t kPaused = BR_PolygonRecorder::STATE_PAUSED;

// SetUp() marks these components as initialised before the task's own initialisation runs.
constexpr CompMask_T kNeeded =
    COMP_BDC_SETUP_TASK | COMP_CSDR_BL_TASK | COMP_SPATIAL_LIBRARY_TASK | COMP_SPATIAL_CATALOG_TASK | COMP_APPCORE_KX_KX3;

// The task's operations on the test's thread, one message at a time, as its
// loop would run them.
class Probe : public BR_BLTask {
public:
    using BR_BLTask::AppsDataIsNotSafeToUse;
    using BR_BLTask::InitializeTask;
    using BR_BLTask::ProcessMessage;
    using BR_BLTask::Stop;
    // Subscribes a queue to one message type of the task, which lets a test see what the task's
    // subscribers are sent.
    void AddConsumer(std::uint32_t queue, std::uint32_t type) { SimpleDataConsumers().AddConsumer(queue, type, 0); }
};

std::uint32_t WordAt(const Bytes& m, std::size_t offset)
{
    // A word that would run past the end reads as 0: in a 26-byte message offset 24 needs 28 bytes
    // and gives 0. Comparing with 0 therefore does not prove that the word was there.
    std::uint32_t w = 0;
    if (offset + 4 <= m.size())
        std::memcpy(&w, m.data() + offset, 4);
    return w;
}

template <typename T>
Bytes BytesOf(const T& message)
{
    // Copies the object's memory as it stands, so it suits plain message structs and takes their
    // padding along.
    const auto* p = reinterpret_cast<const std::uint8_t*>(&message);
    return Bytes(p, p + sizeof(T));
}

struct Fix {
    Metres at;
    // The defaults describe a forward fix with a position, so Drive({{0, 5}}) is the ordinary
    // case. The third value selects reverse gear, and false as the fourth leaves the position out.
    float heading = 0.0f;
    bool reverse = false;
    bool position = true;
};

class BRTaskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Context store, map coordinates and queues come first, then the sender and the engine,
        // and the task last, so that it finds them in place.
        ContextDataInitialize();
        MapCoordinates::Initialize();
        // The order counts: Notices() reads named[0], and Drain() and the field change test read
        // named[1].
        for (const char* name : {"UIKX3Task", "AcDataRulesQ", "GdMapSupportQ", "FdDiagnosticsQ"})
            named.push_back(MakeQueue(name));
        consumer = MakeQueue(nullptr);
        MEPSender::Initialize();
        engine = std::make_unique<testsupport::RecordingMapEngine>();
        SyncComponent::SetSyncFlag(CompMaskLow(kNeeded), CompMaskHigh(kNeeded), SYNC_FLAG_INITIALIZED);
        BR_DebugHistory().ResetAndStart();
        task = std::make_unique<Probe>();
        task->InitializeTask();
        // Lock, unlock, state and collection messages all arrive in the one consumer queue, so
        // tests tell them apart by the type in the first word.
        for (std::uint32_t type :
             {MT_BOUNDARY_DATA_CHANGED, MT_BR_RECORDING_STATE, MT_CSDR_LOCK_DATA, MT_CSDR_UNLOCK_DATA})
            task->AddConsumer(consumer, type);
        auto ready = IPCMakeMessage<IPCAppsDataAvailabilityMessage>(MT_SYS_MGR_APPSDATA_AVAILABILITY);
        // The availability message goes in before a field is selected. The traffic of both is then
        // dropped, and a test starts with empty queues and a loaded field.
        ready.State = 0;
        Deliver(BytesOf(ready));
        SelectField(root.Field());
        Drain();
    }
    void TearDown() override
    {
        // The task is told to stop using application data while it and the services it relies on
        // still exist. The rest is then taken down, the context store last.
        task->AppsDataIsNotSafeToUse();
        task.reset();
        engine.reset();
        MappingEngineProxyAPI::DestroyInstance();
        MEPSender::Shutdown();
        for (std::uint32_t q : queues)
            MsgQDelete(q);
        ContextDataShutdown();
    }

    std::uint32_t MakeQueue(const char* name)
    {
        // The id is remembered for TearDown(), which deletes the queues. Passing null makes a
        // queue without a name.
        const std::uint32_t q = MsgQCreate(512, 256);
        EXPECT_NE(q, MSGQ_NULL_ID);
        if (name != nullptr) {
            EXPECT_EQ(MsgQSetName(q, name), 0);
        }
        queues.push_back(q);
        return q;
    }
    static std::vector<Bytes> DrainQueue(std::uint32_t queue)
    {
        // Receiving with a timeout of 0 does not wait; the loop ends at the first result that is
        // not above 0. The messages are gone from the queue afterwards.
        std::vector<Bytes> out;
        std::uint8_t buffer[256];
        for (int n; (n = MsgQReceive(queue, buffer, sizeof buffer, 0)) > 0;)
            out.emplace_back(buffer, buffer + n);
        return out;
    }
    void Deliver(const Bytes& bytes) { task->ProcessMessage(IPCMessage(bytes.data(), bytes.size())); }
    // What reached the task's own queue (timer expiries, the map
    // reference's notices) handled as its loop would.
    void Pump()
    {
        // The queue is emptied before the first message is handled, so anything the handling
        // itself posts there waits for the next Pump().
        for (const Bytes& m : DrainQueue(task->GetQueueId()))
            Deliver(m);
    }
    void Drain()
    {
        // Pumping comes first, because handling a message can itself cause notices and
        // publications, which are then thrown away with the rest.
        Pump();
        Notices();
        Published();
        DrainQueue(named[1]);
    }
    std::vector<Bytes> Notices() { return DrainQueue(named[0]); }
    std::vector<Bytes> Published() { return DrainQueue(consumer); }
    std::vector<std::uint32_t> StatusCodes()
    {
        // Word 20 tells the kind of notice, word 24 the status code, and byte 28 has to be 1. The
        // code for a calculation in progress is skipped, so what remains are results. Other
        // notices in the queue are lost by this call.
        std::vector<std::uint32_t> codes;
        for (const Bytes& n : Notices())
            if (WordAt(n, 20) == BR_NOTICE_STATUS && n[28] == 1 && WordAt(n, 24) != BR_STATUS_CALCULATING)
                codes.push_back(WordAt(n, 24));
        return codes;
    }

    void SelectField(const BDC_ERID& field, double widthFeet = 30.0)
    {
        {
            // The writer lives in its own block, so it is finished with the object before the task
            // is told of the update. The width matters because a field without a stored record
            // takes its first offset from it.
            CSDRDataObjectWriter writer(&setup);
            writer.SetFieldERID(field);
            ImplementWidthSettings widths;
            widths.implementWidth.SetValueWithUnitId(20, "ft", widthFeet);
            writer.SetImplementWidthSettings(widths, 1);
        }
        auto update = IPCMakeMessage<IPCDataObjectUpdateMessage>(MT_COMMON_SETUP_DATA_OBJECT);
        // The message holds the object's address and not its content, so the object is a member of
        // the fixture and outlives the call.
        update.DataObject = &setup;
        Deliver(BytesOf(update));
    }
    void Command(const Bytes& bytes) { Deliver(bytes); }
    void RecordingRequest(std::uint32_t request)
    {
        auto c = IPCMakeMessage<BR_RecordingStateCommand>(MT_BR_UI_COMMAND);
        c.command = BR_COMMAND_SET_RECORDING_STATE;
        c.request = request;
        Command(BytesOf(c));
    }
    void SelectType(std::uint32_t type, std::int32_t interior = -1)
    {
        // An interior id of -1, the default here, stands for no particular interior, as it does in
        // a fresh context record.
        auto c = IPCMakeMessage<BR_BoundaryCommand>(MT_BR_UI_COMMAND);
        c.command = BR_COMMAND_SELECT_TYPE;
        c.boundaryType = type;
        c.interiorId = interior;
        Command(BytesOf(c));
    }
    void Offset(double value, const char* unit, std::uint32_t side, std::uint32_t source = 0)
    {
        auto c = IPCMakeMessage<BR_OffsetCommand>(MT_BR_UI_COMMAND);
        c.command = BR_COMMAND_SET_OFFSET;
        c.offset = value;
        // The unit travels as a pointer looked up by name, so the name has to be one the unit
        // manager knows.
        c.unit = UnitSystemManager::GetManager()->FindUnitOfMeasure(unit);
        c.side = side;
        c.positionSource = source;
        Command(BytesOf(c));
    }
    void Drive(const Fix& fix)
    {
        GPSDataObject record;
        {
            GPSDataObjectWriter w(&record);
            // A fix without a position still carries speed, differential type and gear, so the
            // task gets a message but nothing to restart its loss timer with.
            if (fix.position) {
                const LonLat p = At(fix.at);
                w.SetLatitude(p.latitude);
                w.SetLongitude(p.longitude);
                w.SetCourse(fix.heading);
            }
            w.SetSpeed(8.0f);
            w.SetDifferentialType(2);
            // The flag is added to those already set, because assigning it alone would wipe what
            // the setters before it may have marked as valid.
            w.SetValid(w.GetValid() | GPSValid::NMEA_GGA);
            w.SetIntGear(fix.reverse ? GPS_DIRECTION_REVERSE : GPS_DIRECTION_FORWARD);
        }
        // The finished record is put into the fixture's system object, and it is that object's
        // address the task receives.
        SystemGPSDataObjectWriter(&system).SetMachineGPSData(record);
        auto update = IPCMakeMessage<IPCDataObjectUpdateMessage>(MT_SYSTEM_GPS_DATA);
        update.DataObject = &system;
        Deliver(BytesOf(update));
    }
    // Along a ring of corners, a fix every five metres, ending short of the
    // start as a driver stops where the boundary closes.
    void DriveRing(const std::vector<Metres>& corners)
    {
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const Metres a = corners[i];
            const Metres b = corners[(i + 1) % corners.size()];
            // With east as the first argument the angle counts clockwise from north: a leg due
            // east gives 90 degrees. A leg due west gives -90, which becomes 270.
            const double length = std::hypot(b.east - a.east, b.north - a.north);
            double heading = std::atan2(b.east - a.east, b.north - a.north) * 180.0 / M_PI;
            if (heading < 0)
                heading += 360.0;
            // The end of a leg is left to the next one: a 200 m leg gives 40 fixes, from 0 to 195
            // m. The 200 x 300 m rectangle gives 40 + 60 + 40 + 60 = 200, the last one 5 m from
            // the start.
            for (double d = 0.0; d < length; d += 5.0) {
                const double t = d / length;
                Drive({{a.east + t * (b.east - a.east), a.north + t * (b.north - a.north)}, float(heading)});
            }
        }
    }
    void StartRecording()
    {
        // A fix has to come first: while the position is missing, the task refuses a request to
        // record.
        Drive({{0, 0}});
        RecordingRequest(BR_REQUEST_RECORD);
    }
    // An exterior recorded without offset around the 200 x 300 m rectangle.
    void RecordRectangle()
    {
        // With the offset at 0 the recorded ring is the driven line itself, so its area can be
        // compared with that of the corners.
        Offset(0.0, "m", 1);
        SelectType(BR_Boundary::BOUNDARY_TYPE_EXTERIOR);
        StartRecording();
        // Checked before driving, since fixes sent to a task that does not record would make later
        // failures hard to read.
        ASSERT_EQ(task->GetRecorderState(), std::int32_t(kRecording));
        DriveRing({{0, 0}, {200, 0}, {200, 300}, {0, 300}});
        RecordingRequest(BR_REQUEST_FINISH);
    }
    std::size_t ExteriorPoints() const
    {
        // Gives 0 both without an exterior and with one that has no points, so callers compare
        // with a minimum and do not ask which it was.
        const BR_Boundary* exterior = task->GetCollection().FindExterior();
        return exterior != nullptr ? exterior->GetPolygonPart()->GetPointCount() : 0;
    }

    testsupport::CatalogRoot root;
    std::vector<std::uint32_t> queues;
    std::vector<std::uint32_t> named;
    std::uint32_t consumer = 0;
    std::unique_ptr<testsupport::RecordingMapEngine> engine;
    CSDRDataObject setup;
    SystemGPSDataObject system;
    std::unique_ptr<Probe> task;
};

TEST_F(BRTaskTest, PauseReasonsStartStopAndResumeTheRecording)
{
    SteppedClock& clock = testsupport::SteppedTimerClock();
    struct Step {
        const char* name;
        std::function<void()> act;
        std::uint32_t state;
        std::uint16_t reasons;
    };
    // The reasons are bits that add up: 1 the operator, 2 reverse gear, 4 a hold, 8 the lost
    // position. Hence 9 = 8 + 1 at the start and 6 = 2 + 4 under reverse and hold. Recording goes
    // on when the sum is 0. A reason that comes up while idle leaves the state idle. The steps
    // build on each other, so their order cannot be changed.
    const std::vector<Step> steps = {
        {"before any fix the operator and the lost position hold it", [] {}, kIdle, 9},
        {"a request while a position is missing does nothing", [&] { RecordingRequest(BR_REQUEST_RECORD); }, kIdle, 9},
        {"the first fix leaves the operator's pause", [&] { Drive({{0, 0}}); }, kIdle, 1},
        {"reverse gear adds its reason", [&] { Drive({{0, 0}, 0.0f, true}); }, kIdle, 3},
        {"the operator cannot start while reversing", [&] { RecordingRequest(BR_REQUEST_RECORD); }, kIdle, 3},
        {"forward again", [&] { Drive({{0, 1}}); }, kIdle, 1},
        {"the operator's start records", [&] { RecordingRequest(BR_REQUEST_RECORD); }, kRecording, 0},
        {"reverse gear pauses", [&] { Drive({{0, 5}, 0.0f, true}); }, kPaused, 2},
        {"an external hold joins it", [&] { RecordingRequest(BR_REQUEST_HOLD); }, kPaused, 6},
        {"forward again does not resume under the hold", [&] { Drive({{0, 10}}); }, kPaused, 4},
        {"the end of the hold resumes", [&] { RecordingRequest(BR_REQUEST_RELEASE_HOLD); }, kRecording, 0},
        {"reverse alone pauses, forward alone resumes",
         [&] {
             // Two fixes in one step: the reverse one sets bit 2, the forward one clears it, and
             // recording is on again without a request.
             Drive({{0, 15}, 0.0f, true});
             Drive({{0, 20}});
         },
         kRecording, 0},
        {"2999 ms without a position change nothing",
         [&] {
             // The count runs from the last position, the forward fix at 20 m. Moving the clock
             // makes the timer expire, but the task learns of it only when Pump() hands over the
             // message.
             clock.Advance(2999);
             Pump();
         },
         kRecording, 0},
        {"the 3000th pauses for the lost position",
         [&] {
             // 2999 + 1 = 3000 ms, the duration of the loss timer.
             clock.Advance(1);
             Pump();
         },
         kPaused, 8},
        {"a fix without a position does not resume", [&] { Drive({{0, 0}, 0.0f, false, false}); }, kPaused, 8},
        {"the next position resumes", [&] { Drive({{0, 25}}); }, kRecording, 0},
        {"the operator pauses", [&] { RecordingRequest(BR_REQUEST_PAUSE); }, kPaused, 1},
        {"and resumes", [&] { RecordingRequest(BR_REQUEST_RECORD); }, kRecording, 0},
        {"finishing leaves the operator's pause", [&] { RecordingRequest(BR_REQUEST_FINISH); }, kIdle, 1},
    };
    for (const Step& step : steps) {
        // The name goes into the trace, because all the steps fail at the same two lines.
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(task->GetRecorderState(), std::int32_t(step.state));
        EXPECT_EQ(task->GetPauseReasons(), step.reasons);
    }
    // The loss of the position was shown once, when it paused the recording.
    const auto text = testsupport::HistoryText(BR_DebugHistory());
    EXPECT_NE(text.find("SetRecordingState() : Current State 2, New State 3"), std::string::npos);
}

TEST_F(BRTaskTest, TheLostPositionIsShownAndTheTimerRestartsWithEveryPosition)
{
    StartRecording();
    ASSERT_EQ(task->GetRecorderState(), std::int32_t(kRecording));
    // The timer already runs after the one fix that StartRecording() sends.
    EXPECT_TRUE(task->GetLossTimer().IsRunning());
    EXPECT_EQ(task->GetLossTimer().GetDuration(), 3000u);
    EXPECT_EQ(task->GetLossTimer().GetTimerId(), BR_GPS_LOSS_TIMER_ID);
    // Clears the notices of the start, so that the status codes at the end can only come from the
    // lost position.
    Notices();
    // The fix at 2000 ms starts the count again. At 4000 ms just 2000 have passed since it and
    // recording goes on; at 5000 ms the full 3000 have, and it pauses.
    testsupport::SteppedTimerClock().Advance(2000);
    Drive({{0, 5}});
    testsupport::SteppedTimerClock().Advance(2000);
    Pump();
    EXPECT_EQ(task->GetRecorderState(), std::int32_t(kRecording));
    testsupport::SteppedTimerClock().Advance(1000);
    Pump();
    EXPECT_EQ(task->GetRecorderState(), std::int32_t(kPaused));
    EXPECT_EQ(StatusCodes(), std::vector<std::uint32_t>{BR_STATUS_GPS_LOST});
}

TEST_F(BRTaskTest, AFinishedRecordingIsJudgedStoredAndReported)
{
    struct Case {
        const char* name;
        std::vector<Metres> ring;
        std::uint32_t code;
        bool kept;
    };
    // Fewer than three points cannot enclose an area and are not kept. The bow tie's first and
    // third legs cross at (50, 50), so it has to be repaired before it is stored.
    const Case cases[] = {
        {"no point", {}, BR_STATUS_NOTHING_RECORDED, false},
        {"one point", {{0, 0}}, BR_STATUS_DISCARDED, false},
        {"two points", {{0, 0}, {0, 5}}, BR_STATUS_DISCARDED, false},
        {"a bow tie is repaired", {{0, 0}, {100, 100}, {100, 0}, {0, 100}}, BR_STATUS_REPAIRED, true},
        {"a rectangle is stored as it was", {{0, 0}, {200, 0}, {200, 300}, {0, 300}}, BR_STATUS_STORED, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Offset(0.0, "m", 1);
        SelectType(BR_Boundary::BOUNDARY_TYPE_EXTERIOR);
        // Cancelling while idle loads the field again, which can bring back the boundary an
        // earlier case stored. Its points are therefore cleared after the cancel, not before.
        RecordingRequest(BR_REQUEST_CANCEL);
        if (BR_Boundary* old = task->GetCollection().FindExterior())
            old->ClearPoints();
        Drain();
        if (c.ring.empty()) {
            // The fix before the request lifts the lost-position reason but is not recorded: with
            // no fix after it, the result is that nothing was recorded.
            Drive({{0, 0}});
            RecordingRequest(BR_REQUEST_RECORD);
        } else {
            Drive({c.ring.front()});
            RecordingRequest(BR_REQUEST_RECORD);
            // Short rings are driven point by point, because DriveRing() would send nothing for a
            // single corner: its one leg has length 0.
            if (c.ring.size() < 3) {
                for (const Metres& m : c.ring)
                    Drive({m});
            } else {
                DriveRing(c.ring);
            }
        }
        ASSERT_EQ(task->GetRecorderState(), std::int32_t(kRecording));
        EXPECT_TRUE(task->IsRecording());
        // Drops what the recording published so far, so the unlock and the change found below
        // belong to the finish.
        Published();
        RecordingRequest(BR_REQUEST_FINISH);
        EXPECT_FALSE(task->IsRecording());
        EXPECT_EQ(StatusCodes(), std::vector<std::uint32_t>{c.code});
        EXPECT_EQ(ExteriorPoints() >= 3, c.kept);
        // The lock the recording held is given back, and the collection
        // goes out again.
        bool unlocked = false;
        bool changed = false;
        // Both messages have to be among those published, in any order and with others between
        // them.
        for (const Bytes& m : Published()) {
            unlocked = unlocked || (WordAt(m, 0) == MT_CSDR_UNLOCK_DATA && WordAt(m, 20) == 2);
            changed = changed || WordAt(m, 0) == MT_BOUNDARY_DATA_CHANGED;
        }
        EXPECT_TRUE(unlocked);
        EXPECT_TRUE(changed);
    }
}

TEST_F(BRTaskTest, TheReportedAreaIsTheDrivenPolygonsOnTheEllipsoid)
{
    RecordRectangle();
    // A negative start value makes the test fail if no collection notice arrives. If several do,
    // the last one counts.
    double acres = -1.0;
    for (const Bytes& n : Notices())
        if (WordAt(n, 20) == BR_NOTICE_COLLECTION)
            std::memcpy(&acres, n.data() + 40, 8);
    const GeographicLib::Geodesic& wgs84 = GeographicLib::Geodesic::WGS84();
    GeographicLib::PolygonArea polygon(wgs84);
    for (const Metres& m : std::vector<Metres>{{0, 0}, {200, 0}, {200, 300}, {0, 300}}) {
        // The reference area comes from the four corners alone, through a geodesic library. The
        // fixes along the sides and the undriven last 5 m must not change the result noticeably.
        const LonLat p = At(m);
        polygon.AddPoint(p.latitude, p.longitude);
    }
    double perimeter = 0.0;
    double area = 0.0;
    // The second flag asks for a signed area, and the corners run counter-clockwise, so the area
    // is positive.
    polygon.Compute(false, true, perimeter, area);
    // About 60000 square metres, divided by the square metres in an acre, gives roughly 14.83
    // acres; the tolerance of 0.1 percent is then about 0.015 acres.
    const double expectedAcres = area / 4046.8564224;
    EXPECT_NEAR(acres, expectedAcres, expectedAcres * 0.001);
    ASSERT_GE(ExteriorPoints(), 4u);
}

TEST_F(BRTaskTest, CancellingWhileIdleReloadsTheFieldFromTheCatalog)
{
    RecordRectangle();
    const std::size_t stored = ExteriorPoints();
    ASSERT_GE(stored, 4u);
    // Noted before the cancel, because the reload has to raise the version even though the points
    // come back the same.
    const std::uint32_t version = task->GetCollection().GetVersion();
    Drain();
    RecordingRequest(BR_REQUEST_CANCEL);
    // The exterior is looked up anew after the reload, and the task's current boundary has to be
    // that same object; a pointer taken before would not do.
    ASSERT_NE(task->GetCollection().FindExterior(), nullptr);
    EXPECT_EQ(ExteriorPoints(), stored);
    EXPECT_EQ(task->GetCurrentBoundary(), task->GetCollection().FindExterior());
    EXPECT_GT(task->GetCollection().GetVersion(), version);
}

TEST_F(BRTaskTest, AHeadlandNeedsItsExteriorAndTheFirstGetsItsGroupAndItem)
{
    // Selecting the type is enough to create the group; no recording is needed for it.
    SelectType(BR_Boundary::BOUNDARY_TYPE_EXTERIOR_HEADLAND);
    const auto& groups = task->GetCollection().GetHeadlandGroups();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0]->GetName(), "Headland01");
    EXPECT_EQ(groups[0]->GetMode(), BR_HeadlandGroup::MODE_DRIVEN_EXTERIOR_HEADLAND);
    EXPECT_EQ(groups[0]->GetUseAsTurnPredictor(), 1u);
    // One tag ties three places together: the group in the collection, the context record and the
    // item in the spatial catalog checked next.
    EXPECT_EQ(task->GetContext().GetHeadlandTag(), groups[0]->GetTag());
    SpatialItemsCollection* items = nullptr;
    ASSERT_EQ(SpatialCatalogManager::GetInstance().GetCollection(root.Field(), ITEM_TYPE_HEADLAND, items),
              SC_SUCCESS);
    // The items are walked from the start under the collection's lock, which is given back once
    // the id has been copied out.
    items->Lock();
    items->Reset();
    SpatialItem* item = items->GetNext();
    ASSERT_NE(item, nullptr);
    BDC_ERID id;
    item->GetERID(id);
    EXPECT_EQ(id, groups[0]->GetTag());
    items->Release();

    // There is no exterior in the field yet, so the request leaves the task idle and creates no
    // boundary.
    StartRecording();
    EXPECT_EQ(task->GetRecorderState(), std::int32_t(kIdle));
    EXPECT_TRUE(task->GetCollection().GetAllBoundaries().empty());
    // A second selection makes no second group.
    SelectType(BR_Boundary::BOUNDARY_TYPE_EXTERIOR_HEADLAND);
    EXPECT_EQ(task->GetCollection().GetHeadlandGroups().size(), 1u);
    // The name came from the representation here. The default is the same text, so the missing
    // history line is what tells the two ways apart.
    EXPECT_EQ(testsupport::HistoryText(BR_DebugHistory()).find("vrHeadland could not be found"), std::string::npos);
}

TEST_F(BRTaskTest, WithoutTheHeadlandRepresentationTheFirstGroupHasTheDefaultName)
{
    // The empty manager is in force only while the type is selected. The shipped one returns
    // before the checks, as a failed ASSERT would leave the test with a pointer to a local object
    // installed.
    RepresentationManager empty;
    RepresentationManager* shipped = RepresentationManager::Install(&empty);
    SelectType(BR_Boundary::BOUNDARY_TYPE_INTERIOR_HEADLAND);
    RepresentationManager::Install(shipped);
    ASSERT_EQ(task->GetCollection().GetHeadlandGroups().size(), 1u);
    EXPECT_EQ(task->GetCollection().GetHeadlandGroups()[0]->GetName(), "Headland01");
    // The name alone proves nothing, since the translated one reads the same; the history line
    // shows that the default was used.
    EXPECT_NE(testsupport::HistoryText(BR_DebugHistory())
                  .find("CreateFirstHeadlandGroup() - ERROR: vrHeadland could not be found to translate headland "
                        "name, using default"),
              std::string::npos);
}

TEST_F(BRTaskTest, AnUnchangedStateIsNotReportedTwice)
{
    Drive({{0, 0}});
    // Removes the notice caused by the first fix, so that the count starts with the change to
    // reverse.
    Notices();
    Drive({{0, 0}, 0.0f, true});
    Drive({{0, 0}, 0.0f, true});
    Drive({{0, 0}, 0.0f, true});
    std::size_t states = 0;
    for (const Bytes& n : Notices())
        if (WordAt(n, 20) == BR_NOTICE_STATE) {
            ++states;
            EXPECT_EQ(n.size(), 40u);
            EXPECT_EQ(WordAt(n, 24), kIdle);
            // The reasons fill 16 bits, so the upper half of the word is masked off. 3 is the
            // operator's 1 plus 2 for reverse.
            EXPECT_EQ(WordAt(n, 28) & 0xFFFF, 3u);
        }
    // Three equal fixes and one notice: the first changes the reasons from 1 to 3, the other two
    // change nothing.
    EXPECT_EQ(states, 1u);
}

// A start the task refuses is answered with the state and the reasons that
// hold it (reverse, the lost position, a hold), each time the operator asks.
TEST_F(BRTaskTest, ARefusedStartIsAnsweredWithItsReasons)
{
    struct Case {
        const char* name;
        std::function<void()> hold;
        std::uint16_t reasons;
    };
    // 3 = 1 + 2 for reverse and 5 = 1 + 4 for a hold; the operator's own 1 stays because the start
    // was refused. The second case sends a forward fix first, so that no reverse bit mixes in.
    const std::vector<Case> cases = {
        {"reverse", [&] { Drive({{0, 0}, 0.0f, true}); }, 3},
        {"a hold", [&] {
             Drive({{0, 0}});
             RecordingRequest(BR_REQUEST_HOLD);
         },
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.hold();
        // Asking twice shows that the answer does not depend on a change: the second press alters
        // nothing and is still answered once.
        for (int press = 0; press < 2; ++press) {
            Notices();
            RecordingRequest(BR_REQUEST_RECORD);
            EXPECT_EQ(task->GetRecorderState(), std::int32_t(kIdle));
            std::size_t states = 0;
            for (const Bytes& n : Notices())
                if (WordAt(n, 20) == BR_NOTICE_STATE) {
                    ++states;
                    EXPECT_EQ(WordAt(n, 24), kIdle);
                    EXPECT_EQ(WordAt(n, 28) & 0xFFFF, c.reasons);
                }
            EXPECT_EQ(states, 1u);
        }
        // Lifts either kind of hold, so the next case begins with the operator's reason alone.
        RecordingRequest(BR_REQUEST_RELEASE_HOLD);
        Drive({{0, 0}});
    }
}

TEST_F(BRTaskTest, OperatorInputTheTaskCannotUseIsRefusedAndTheTaskGoesOn)
{
    auto raw = IPCMakeMessage<BR_RecordingStateCommand>(MT_BR_UI_COMMAND);
    raw.command = 99;
    Command(BytesOf(raw));
    EXPECT_NE(testsupport::HistoryText(BR_DebugHistory()).find("Unknown command 99 ignored"), std::string::npos);

    // Not a number: the offset stays.
    Offset(2.0, "m", 2);
    Offset(std::nan(""), "m", 2);
    // The side sent along is 0, yet the side read back is 2: a bad number refuses the whole
    // command, not just the offset.
    Offset(INFINITY, "m", 0);
    double metres = 0.0;
    ASSERT_EQ(task->GetContext().GetLateralOffset().GetValueInUnit(&metres, "m"), SC_SUCCESS);
    EXPECT_DOUBLE_EQ(metres, 2.0);
    EXPECT_EQ(task->GetContext().GetOffsetSide(), 2u);

    // A name that fills its 25 characters without an end.
    SelectType(BR_Boundary::BOUNDARY_TYPE_INTERIOR);
    auto name = IPCMakeMessage<BR_NameInteriorCommand>(MT_BR_UI_COMMAND);
    name.command = BR_COMMAND_NAME_INTERIOR;
    name.boundaryType = BR_Boundary::BOUNDARY_TYPE_INTERIOR;
    std::memset(name.name, 'P', sizeof name.name);
    // A read that ran on past the 25 characters could pick up this X, and the name would no longer
    // be 25 times P.
    name.pad[0] = 'X';
    Command(BytesOf(name));
    ASSERT_NE(task->GetCurrentBoundary(), nullptr);
    EXPECT_EQ(task->GetCurrentBoundary()->GetName(), std::string(25, 'P'));
    EXPECT_TRUE(task->GetCurrentBoundary()->IsPassable());
    // Naming the interior also makes it the current one: the context holds the id of its shape.
    EXPECT_EQ(task->GetContext().GetInteriorId(),
              std::int32_t(task->GetCurrentBoundary()->GetShape()->GetId()));

    // Naming anything but an interior, and command 8, change nothing.
    const std::size_t boundaries = task->GetCollection().GetAllBoundaries().size();
    name.boundaryType = BR_Boundary::BOUNDARY_TYPE_EXTERIOR;
    Command(BytesOf(name));
    auto identify = IPCMakeMessage<BR_NameInteriorCommand>(MT_BR_UI_COMMAND);
    identify.command = BR_COMMAND_IDENTIFY;
    Command(BytesOf(identify));
    EXPECT_EQ(task->GetCollection().GetAllBoundaries().size(), boundaries);

    // A command cut short is not read past its end.
    auto shortRequest = IPCMakeMessage<BR_RecordingStateCommand>(MT_BR_UI_COMMAND, 24);
    shortRequest.command = BR_COMMAND_SET_RECORDING_STATE;
    const Bytes full = BytesOf(shortRequest);
    Command(Bytes(full.begin(), full.begin() + 24));
    EXPECT_NE(testsupport::HistoryText(BR_DebugHistory()).find("Command 11 refused: 24 bytes"), std::string::npos);

    // And the task still answers.
    Published();
    // The queue was emptied just before, so exactly one message must answer the request to
    // publish.
    auto publish = IPCMakeMessage<BR_RecordingStateCommand>(MT_BR_UI_COMMAND);
    publish.command = BR_COMMAND_PUBLISH;
    Command(BytesOf(publish));
    const auto out = Published();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(WordAt(out[0], 0), MT_BOUNDARY_DATA_CHANGED);
    void* holder = nullptr;
    // The address is copied whole, as it can be wider than the four bytes that WordAt() reads.
    std::memcpy(&holder, out[0].data() + 24, sizeof holder);
    EXPECT_EQ(holder, &task->GetHandle());
}

TEST_F(BRTaskTest, AFieldChangeSavesTheOldFieldFirstAndStartsANewOneFromDefaults)
{
    RecordRectangle();
    SelectType(BR_Boundary::BOUNDARY_TYPE_EXTERIOR_HEADLAND);
    // Kept for two comparisons: with the stored record of the old field, and with the context
    // after the return to it.
    const BDC_ERID headlandTag = task->GetContext().GetHeadlandTag();
    Offset(1.5, "m", 0, 0);
    Drain();
    const std::uint32_t version = task->GetCollection().GetVersion();

    const BDC_ERID other = root.AddField("South");
    // The width is 40 ft in place of the default 30, so that the values derived from it can be
    // told from those of the first field.
    SelectField(other, 40.0);
    EXPECT_EQ(task->GetCollection().GetFieldId(), other);
    EXPECT_TRUE(task->GetCollection().GetAllBoundaries().empty());
    // No record for the new field: the defaults.
    EXPECT_EQ(task->GetContext().GetBoundaryType(), 0u);
    // Side 2 is the task's own choice for a new field; a bare context record starts with 1.
    EXPECT_EQ(task->GetContext().GetOffsetSide(), 2u);
    EXPECT_EQ(task->GetContext().GetPositionSource(), 1u);
    double feet = 0.0;
    ASSERT_EQ(task->GetContext().GetLateralOffset().GetValueInUnit(&feet, "ft"), SC_SUCCESS);
    // With no record to load, the offset is half the implement width: 40 / 2 = 20 ft.
    EXPECT_NEAR(feet, 20.0, 1e-9);
    EXPECT_TRUE(task->GetContext().GetHeadlandTag().IsUndefined());
    EXPECT_EQ(task->GetContext().GetInteriorId(), -1);
    EXPECT_EQ(task->GetCurrentBoundary(), nullptr);
    double distance = 0.0;
    ASSERT_EQ(task->GetContext().GetDistanceValue1().GetValueInUnit(&distance, "ft"), SC_SUCCESS);
    EXPECT_NEAR(distance, 80.0, 1e-9);

    // The old field's record was written before the new field loaded.
    {
        // A second store of the test's own reads the file, so the check sees what was written and
        // not what the task still holds in memory.
        FieldContextKey query;
        FieldContextKey file;
        BR_BRContextData stored;
        ComponentContextData store(CONTEXT_DATA_BNDRY, &query, &file, &stored);
        query.SetFieldId(root.Field().GetID());
        ASSERT_EQ(store.Load(true), SC_SUCCESS);
        EXPECT_EQ(stored.GetBoundaryType(), 1u);
        EXPECT_EQ(stored.GetOffsetSide(), 0u);
        EXPECT_EQ(stored.GetHeadlandTag(), headlandTag);
        // The stored choices are those made before the change, among them side 0 and source 0 from
        // the last Offset() call.
        EXPECT_EQ(stored.GetPositionSource(), 0u);
    }

    // The change went out with the collection one version on, and the
    // settings of the new field after it.
    std::uint32_t changes = 0;
    // Counts just the collection messages; the queue also receives the lock and state types.
    for (const Bytes& m : Published())
        changes += WordAt(m, 0) == MT_BOUNDARY_DATA_CHANGED ? 1 : 0;
    EXPECT_GE(changes, 1u);
    EXPECT_GT(task->GetCollection().GetVersion(), version);
    const auto notices = Notices();
    ASSERT_FALSE(notices.empty());
    // The settings have to be the last notice, after the new field was loaded; sent earlier they
    // would show the old field's values.
    const Bytes& settings = notices.back();
    ASSERT_EQ(settings.size(), 200u);
    EXPECT_EQ(WordAt(settings, 20), BR_NOTICE_SETTINGS);
    EXPECT_EQ(WordAt(settings, 24), 0u);
    EXPECT_EQ(WordAt(settings, 64), 2u);
    EXPECT_EQ(WordAt(settings, 68), 1u);
    // The word is read as unsigned and has to be turned into a signed number before it can equal
    // -1.
    EXPECT_EQ(static_cast<std::int32_t>(WordAt(settings, 88)), -1);
    double shown = 0.0;
    std::memcpy(&shown, settings.data() + 32, 8);
    EXPECT_DOUBLE_EQ(shown, 20.0);
    const auto pend = DrainQueue(named[1]);
    // The last message in the data rules queue has to carry the task's own queue id at byte 12.
    ASSERT_FALSE(pend.empty());
    EXPECT_EQ(WordAt(pend.back(), 0), MT_CSDR_PENDING_ON_CHANGE);
    EXPECT_EQ(WordAt(pend.back(), 20), 0x00010002u);
    EXPECT_EQ(WordAt(pend.back(), 12), task->GetQueueId());

    // Back in the first field: its exterior and its choices return.
    SelectField(root.Field());
    // The boundary comes from the catalog and the choices from the context record, so returning to
    // the field needs both to have been saved.
    EXPECT_GE(ExteriorPoints(), 4u);
    EXPECT_EQ(task->GetContext().GetBoundaryType(), 1u);
    EXPECT_EQ(task->GetContext().GetHeadlandTag(), headlandTag);
    ASSERT_EQ(task->GetCollection().GetHeadlandGroups().size(), 1u);
    // Compared by address: the current group has to be the object the reloaded collection owns.
    EXPECT_EQ(task->GetCollection().GetCurrentHeadlandGroup(), task->GetCollection().GetHeadlandGroups()[0].get());
    double metres = 0.0;
    ASSERT_EQ(task->GetContext().GetLateralOffset().GetValueInUnit(&metres, "m"), SC_SUCCESS);
    EXPECT_NEAR(metres, 1.5, 1e-9);
    EXPECT_EQ(task->GetContext().GetOffsetSide(), 0u);
}

TEST_F(BRTaskTest, AFieldChangeDuringARecordingFinishesItFirst)
{
    // No type is selected here, so the recording uses the one the field starts with; the last
    // check shows that it made an exterior.
    Offset(0.0, "m", 1);
    StartRecording();
    DriveRing({{0, 0}, {200, 0}, {200, 300}, {0, 300}});
    ASSERT_EQ(task->GetRecorderState(), std::int32_t(kRecording));
    // No finish is requested. The change of field alone has to end the recording and store it
    // under the old field before the new one is loaded.
    SelectField(root.AddField("West"));
    EXPECT_EQ(task->GetRecorderState(), std::int32_t(kIdle));
    EXPECT_FALSE(task->IsRecording());
    // The recorded ring must not turn up in the new field.
    EXPECT_TRUE(task->GetCollection().GetAllBoundaries().empty());
    SelectField(root.Field());
    // Returning to the first field shows that the interrupted recording was kept there.
    EXPECT_GE(ExteriorPoints(), 4u);
}

}  // namespace
