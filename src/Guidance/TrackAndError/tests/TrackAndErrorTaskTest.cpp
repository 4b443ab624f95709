#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "DebugHistory/DebugHistory.hpp"
#include "GPSDataObject/GPSDataObject.hpp"
#include "GPSDataObject/GPSDataObjectWriter.hpp"
#include "GPSDataObject/GPSIds.hpp"
#include "GuidanceData/ABLineMasterWriter.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceMessages.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "BoundaryRecording/BR_Boundary.hpp"
#include "IPC/IPCIds.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/RuntimeRegistry.hpp"
#include "IPC/SyncComponent.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/SystemManagerStandIn.hpp"
#include "TestSupport/TaskThread.hpp"
#include "TestSupport/WaitFor.hpp"
#include "TrackAndError/GuidanceTrackDataReader.hpp"
#include "TrackAndError/TrackAndErrorLogs.hpp"
#include "TrackAndError/TrackAndErrorTask.hpp"
#include "ExampleLineMode.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Fix {
    double north = 0.0;  // mm from A
    double east = 0.0;
    float course = 0.0f;
    float kmh = 5.0f;
    unsigned quality = 2;  // differential
    unsigned positionMode = 2;
    unsigned differential = 1;
    bool implement = false;
    bool stale = false;
    bool cleared = false;
};

// The guidance tasks the data go to, then the producers the task subscribes at.
const char* const kClientQueues[] = {"GdBusinessLogicQ", "GdMapSupportQ", "GdTurnPredictQ", "GdTrackTonesQ",
                                     "GdNetAccessQ",     "GdUILogicQ",    "AcGpsDecodeQ",   "AcBoundRecordQ"};
constexpr std::size_t kDecode = 6;
constexpr std::size_t kBoundaries = 7;

// The task on its own thread under a stand-in system manager, with the
// guidance tasks' queues to receive what it sends.
class TrackAndErrorTaskTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RuntimeRegistryInit(); }
    static void TearDownTestSuite() { RuntimeRegistryExit(); }

    void SetUp() override
    {
        SetDimmed(0);
        for (std::size_t i = 0; i < std::size(kClientQueues); ++i) {
            queues[i] = MsgQCreate(64, 256);
            ASSERT_NE(queues[i], 0u);
            ASSERT_EQ(MsgQSetName(queues[i], kClientQueues[i]), 0);
        }
        SetBusinessLogicRunning(true);
        driverThread = std::thread([this] { driver.Run(); });
        ASSERT_TRUE(testsupport::WaitFor([this] { return driver.GetState() >= IPC_TASK_INITIALIZED; }));
        TrackAndErrorData& shared = GetSystemTrackAndErrorData();
        shared.Reset();
        task = std::make_unique<TrackAndErrorTask>();
        if (testModes) {
            task->SetModeObject(2, &straight);
            task->SetModeObject(5, &circle);
        }
        TrackingModeTask::SteeringCapability = 1;
        TrackAndErrorPeriodicLog().ResetAndStart();
        TrackAndErrorLog().ResetAndStart();
        thread = std::make_unique<testsupport::TaskThread>(*task);
        ASSERT_TRUE(testsupport::WaitFor([this] { return task->GetState() == IPC_TASK_INITIALIZED; }));
        ASSERT_TRUE(testsupport::WaitFor([this] { return driver.GetSimpleDataConsumerListSize() == 4; }));
        // It asks for the implement receiver's records and the boundaries.
        ASSERT_EQ(Registration(kDecode), MT_IMPLEMENT_GPS_DATA);
        ASSERT_EQ(Registration(kBoundaries), MT_BOUNDARY_DATA_CHANGED);
        driver.SendSimpleMessage(MT_TASK_START_COMMAND);
        ASSERT_TRUE(testsupport::WaitFor([this] { return task->GetState() == IPC_TASK_RUNNING; }));
    }

    // The type subscribed by the next registration at a producer's queue.
    std::uint32_t Registration(std::size_t producer)
    {
        const Bytes m = Receive(producer);
        std::uint32_t type = 0;
        if (m.size() >= 28)
            std::memcpy(&type, m.data() + offsetof(IPCCommonDataRegistrationMessage, SubscribedType), 4);
        return type;
    }

    void TearDown() override
    {
        if (thread) {
            driver.SendSimpleMessage(MT_TASK_QUIT_COMMAND);
            thread->Join();
            thread.reset();
        }
        testsupport::WaitFor([this] { return driver.GetSimpleDataConsumerListSize() == 0; });
        driver.End();
        driverThread.join();
        task.reset();
        for (std::uint32_t queue : queues)
            MsgQDelete(queue);
        SetBusinessLogicRunning(false);
        TrackingModeTask::SteeringCapability = 0;
    }

    static void SetDimmed(std::uint8_t dimmed) { ASSERT_TRUE(RuntimeRegistrySet("DimModeState", &dimmed, 1)); }

    void Send(const Bytes& message)
    {
        ASSERT_EQ(MsgQSend(MsgQFindByName("GdTrackErrorQ"), message.data(), std::uint32_t(message.size()),
                           MSGQ_WAIT_FOREVER),
                  0);
    }

    template <typename T>
    static Bytes Command(std::uint32_t type, std::size_t offset, T value, std::size_t size = 48)
    {
        Bytes m(size, 0);
        IPCMessageHeader header{};
        header.MessageType = type;
        header.MessageLength = std::uint32_t(size);
        std::memcpy(m.data(), &header, sizeof header);
        std::memcpy(m.data() + offset, &value, sizeof value);
        return m;
    }

    // Publishes a record as the decode task would and hands the task its
    // update message. One record object per receiver, reused like the
    // producer's copies.
    void SendFix(const Fix& f)
    {
        GPSDataObject& record = f.implement ? implementRecord : machineRecord;
        // Under the record's lock, as a producer writes: the task may still
        // be reading the previous message's record.
        record.Lock();
        {
            GPSDataObjectWriter w(&record);
            w.Clear();
            if (!f.cleared) {
                GPSPosition p(GPSPosition::UNITS_MILLIMETRES);
                EXPECT_TRUE(PointA().OffsetBy(p, f.north, f.east));
                double lat = 0.0, lon = 0.0;
                p.GetLatitude(lat);
                p.GetLongitude(lon);
                w.SetLatitude(lat);
                w.SetLongitude(lon);
                w.SetCourse(f.course);
                w.SetSpeed(f.kmh);
                w.SetPositionMode(f.positionMode);
                w.SetGPSQuality(f.quality);
                w.SetDifferentialType(f.differential);
                w.SetUpdateRate(10);
                w.SetValid(GPSValid::NMEA_RMC | GPSValid::NMEA_GGA | GPSValid::NMEA_GSA);
            }
            w.SetImplRcvr(f.implement);
        }
        record.SetChangeCount(record.GetChangeCount() + 1);
        const std::uint32_t key = record.GetChangeCount();
        record.Unlock();
        auto update = IPCMakeMessage<IPCDataObjectUpdateMessage>(MT_GPS_DATA);
        update.Key = key + (f.stale ? 1 : 0);
        update.DataObject = &record;
        Bytes m(sizeof update);
        std::memcpy(m.data(), &update, sizeof update);
        Send(m);
    }

    Bytes Receive(std::size_t client)
    {
        Bytes buffer(256);
        const int n = MsgQReceive(queues[client], buffer.data(), std::uint32_t(buffer.size()), 10000);
        buffer.resize(n < 0 ? 0 : std::size_t(n));
        return buffer;
    }

    static std::uint32_t TypeOf(const Bytes& m)
    {
        std::uint32_t type = 0;
        if (m.size() >= 4)
            std::memcpy(&type, m.data(), 4);
        return type;
    }

    // A machine fix and the track data it produced, as the business logic
    // reads it; the other queues are drained.
    Bytes Cycle(const Fix& f)
    {
        SendFix(f);
        Bytes data;
        for (std::size_t client = 0; client < 5; ++client) {
            Bytes m;
            do {
                m = Receive(client);
                EXPECT_FALSE(m.empty()) << "no track data at client " << client;
                if (m.empty())
                    return {};
            } while (TypeOf(m) != MT_GUIDANCE_TRACK_DATA);
            if (client == 0)
                data = m;
        }
        for (int k = 0; k < 3; ++k)
            EXPECT_FALSE(Receive(4).empty());
        return data;
    }

    static std::size_t Count(DebugHistory& log, const std::string& what)
    {
        const std::string text = testsupport::HistoryText(log);
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }

    bool testModes = true;
    testsupport::SystemManagerStandIn driver;
    std::thread driverThread;
    std::uint32_t queues[std::size(kClientQueues)] = {};
    LineMode straight;
    LineMode circle;
    std::unique_ptr<TrackAndErrorTask> task;
    std::unique_ptr<testsupport::TaskThread> thread;
    GPSDataObject machineRecord;
    GPSDataObject implementRecord;
};

TEST_F(TrackAndErrorTaskTest, AMachineFixReachesTheGuidanceTasksInOrder)
{
    SendFix(Fix{});
    void* object = nullptr;
    for (std::size_t client = 0; client < 5; ++client) {
        const Bytes m = Receive(client);
        ASSERT_EQ(m.size(), sizeof(IPCDataObjectUpdateMessage)) << client;
        EXPECT_EQ(TypeOf(m), MT_GUIDANCE_TRACK_DATA) << client;
        void* address = nullptr;
        std::memcpy(&address, m.data() + 24, sizeof address);
        if (client == 0)
            object = address;
        EXPECT_EQ(address, object) << "one object for every client";
    }
    for (std::uint32_t type : {MT_GUIDANCE_TRACK_POSITION, MT_GUIDANCE_ALTERNATE_TRACK_POSITION,
                               MT_GUIDANCE_IG_CONTROL_DATA}) {
        const Bytes m = Receive(4);
        EXPECT_EQ(TypeOf(m), type);
        void* address = nullptr;
        std::memcpy(&address, m.data() + 24, sizeof address);
        EXPECT_EQ(address, object);
    }
    EXPECT_EQ(MsgQGetCount(queues[4]), 0);
    // Mode 0 computes no track.
    const Bytes first = Cycle(Fix{});
    GuidanceTrackDataReader reader(first.data());
    ASSERT_TRUE(reader.IsValidCopy());
    EXPECT_EQ(reader.GetGuidanceTrackDataValid(), 0);
    EXPECT_EQ(reader.GetTrackingMode(), 0);
    EXPECT_EQ(Count(TrackAndErrorPeriodicLog(), "DSGTE006"), 2u);
    EXPECT_EQ(Count(TrackAndErrorPeriodicLog(), "DSGTE004"), 1u) << "one pair on the first cycle only";
    EXPECT_EQ(Count(TrackAndErrorPeriodicLog(), "DSGTE005"), 1u);
    EXPECT_EQ(Count(TrackAndErrorPeriodicLog(), "ReadGPSDataMessage GPSFrequency: 10.0000000"), 1u);
}

TEST_F(TrackAndErrorTaskTest, AModeOnTheExampleLineGivesItsTracksAndErrors)
{
    Send(Command(MT_GUIDANCE_TRACKING_MODE, 20, std::uint32_t{2}));
    struct Case {
        double east;
        std::int32_t track;
        double crossTrackError;
    } cases[] = {{1000.0, 0, -1000.0}, {1500.0, -1, 1500.0}, {-4000.0, 1, 1000.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.east);
        Fix f;
        f.east = c.east;
        const Bytes m = Cycle(f);
        ASSERT_FALSE(m.empty());
        GuidanceTrackDataReader reader(m.data());
        EXPECT_EQ(reader.GetGuidanceTrackDataValid(), 1);
        EXPECT_EQ(reader.GetTrackingMode(), 2);
        EXPECT_TRUE(reader.IsLineValid());
        EXPECT_NEAR(reader.GetCrossTrackError(), c.crossTrackError, 1.0);
        EXPECT_EQ(reader.GetTrackNumber(), c.track);
    }
}

TEST_F(TrackAndErrorTaskTest, RejectedRecordsNavigateNothing)
{
    Send(Command(MT_GUIDANCE_TRACKING_MODE, 20, std::uint32_t{2}));
    ASSERT_EQ(GuidanceTrackDataReader(Cycle(Fix{}).data()).GetGuidanceTrackDataValid(), 1);
    struct Case {
        const char* what;
        Fix fix;
        const char* logged;
    } cases[] = {
        {"GGA quality 1", [] { Fix f; f.quality = 1; return f; }(), "DSGTE006"},
        {"position mode 1", [] { Fix f; f.positionMode = 1; return f; }(), "DSGTE009, 1, 1"},
        {"cleared", [] { Fix f; f.cleared = true; return f; }(), "GPSDataObject error Cleared:1"},
        {"an older copy", [] { Fix f; f.stale = true; return f; }(), "GPSDataObject error Cleared:0 , Valid:0."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(GuidanceTrackDataReader(Cycle(Fix{}).data()).GetGuidanceTrackDataValid(), 1);
        const int before = straight.navigations;
        const Bytes m = Cycle(c.fix);
        GuidanceTrackDataReader reader(m.data());
        EXPECT_EQ(reader.GetGuidanceTrackDataValid(), 0);
        EXPECT_EQ(straight.navigations, before);
        EXPECT_NE(testsupport::HistoryText(TrackAndErrorPeriodicLog()).find(c.logged), std::string::npos);
        if (c.fix.positionMode > 1) {
            EXPECT_FALSE(reader.GetPosition().IsLatLonSet()) << "position invalidated";
        }
    }
    EXPECT_NE(testsupport::HistoryText(TrackAndErrorLog()).find(
                  "Invalid GuidanceTrackDataValid: MA components were reset"),
              std::string::npos);
}

TEST_F(TrackAndErrorTaskTest, SteerReadyFollowsEveryCondition)
{
    Send(Command(MT_GUIDANCE_TRACKING_MODE, 20, std::uint32_t{2}));
    Send(Command(MT_TRACK_SPACING, 24, 3000.0));
    struct Step {
        const char* what;
        std::vector<Bytes> before;
        std::uint8_t dimmed;
        std::uint8_t ready;
    } steps[] = {
        {"mode and spacing just changed", {}, 0, 0},
        {"everything in order", {}, 0, 1},
        {"the same spacing again does not block", {Command(MT_TRACK_SPACING, 24, 3000.0)}, 0, 1},
        {"a new spacing blocks one cycle", {Command(MT_TRACK_SPACING, 24, 3048.0)}, 0, 0},
        {"and only one", {}, 0, 1},
        {"a new field blocks one cycle", {Command(MT_FIELD_TAGID, 20, std::uint64_t{7})}, 0, 0},
        {"the display dimmed", {}, 1, 0},
        {"bright again", {}, 0, 1},
        {"no steering unit", {Command(MT_RVX_CAPABILITIES, 20, std::uint8_t{0})}, 0, 0},
        {"a steering unit", {Command(MT_RVX_CAPABILITIES, 20, std::uint8_t{1})}, 0, 1},
        {"mode 0 has no line", {Command(MT_GUIDANCE_TRACKING_MODE, 20, std::uint32_t{0})}, 0, 0},
        {"back on the line, just changed", {Command(MT_GUIDANCE_TRACKING_MODE, 20, std::uint32_t{2})}, 0, 0},
        {"on the line", {}, 0, 1},
    };
    std::uint8_t last = 255;
    std::size_t changes = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        for (const Bytes& m : s.before)
            Send(m);
        SetDimmed(s.dimmed);
        const Bytes m = Cycle(Fix{});
        ASSERT_FALSE(m.empty());
        EXPECT_EQ(GuidanceTrackDataReader(m.data()).GetSteerReady(), s.ready);
        if (s.ready != last)
            ++changes;
        last = s.ready;
        EXPECT_EQ(Count(TrackAndErrorPeriodicLog(), "DSGTE002") + Count(TrackAndErrorPeriodicLog(), "DSGTE004"),
                  changes);
        EXPECT_EQ(Count(TrackAndErrorPeriodicLog(), "DSGTE003") + Count(TrackAndErrorPeriodicLog(), "DSGTE005"),
                  changes);
    }
}

// Before the terminal shares its dim state (or with a registry that lost it)
// the display counts as bright, and the reader says so once, not per fix.
TEST_F(TrackAndErrorTaskTest, AMissingDimStateCountsAsBrightAndIsToldOnce)
{
    Send(Command(MT_GUIDANCE_TRACKING_MODE, 20, std::uint32_t{2}));
    Send(Command(MT_TRACK_SPACING, 24, 3000.0));
    ASSERT_FALSE(Cycle(Fix{}).empty());  // mode and spacing just changed
    RuntimeRegistryExit();               // the next read finds a new, empty registry
    testsupport::OutputCapture out;
    for (int fix = 0; fix < 3; ++fix) {
        SCOPED_TRACE(fix);
        const Bytes m = Cycle(Fix{});
        ASSERT_FALSE(m.empty());
        EXPECT_EQ(GuidanceTrackDataReader(m.data()).GetSteerReady(), 1);
    }
    EXPECT_EQ(out.Count("Readings ERROR: Cannot read VT Dim Mode State shared data.\n"), 1u) << out.Text();
    SetDimmed(1);
    const Bytes dimmed = Cycle(Fix{});
    ASSERT_FALSE(dimmed.empty());
    EXPECT_EQ(GuidanceTrackDataReader(dimmed.data()).GetSteerReady(), 0) << "the item is read again once it exists";
}

TEST_F(TrackAndErrorTaskTest, HeadingIsHeldAtACrawl)
{
    struct Step {
        float course;
        float kmh;
        float held;
    } steps[] = {
        {10.0f, 0.0f, 10.0f},   // the first fix takes its own heading at any speed
        {50.0f, 0.47f, 10.0f},  // 130.6 mm/s
        {50.0f, 0.48f, 50.0f},  // 133.3 mm/s
        {90.0f, 0.0f, 50.0f},
    };
    for (const Step& s : steps) {
        Fix f;
        f.course = s.course;
        f.kmh = s.kmh;
        const Bytes m = Cycle(f);
        ASSERT_FALSE(m.empty());
        EXPECT_EQ(GuidanceTrackDataReader(m.data()).GetHeldHeading(), s.held) << s.course << " at " << s.kmh;
    }
}

TEST_F(TrackAndErrorTaskTest, LeadCompensationOnlyAtSpeedWithoutSteeringAndOutsideCircles)
{
    Send(Command(MT_GUIDANCE_LEAD_COMPENSATION, 24, 1000.0));
    struct Step {
        const char* what;
        std::vector<Bytes> before;
        std::uint32_t mode;
        float kmh;
        double lead;  // mm the navigated point lies ahead of the antenna
    } steps[] = {
        {"below 424.688 mm/s", {}, 2, 1.52f, 0.0},
        {"from 424.688 mm/s", {}, 2, 1.53f, 1000.0},
        {"while steering", {Command(MT_RVX_STATUS, 20, std::uint32_t{4})}, 2, 5.0f, 0.0},
        {"steering ended", {Command(MT_RVX_STATUS, 20, std::uint32_t{0})}, 2, 5.0f, 1000.0},
        {"in circle mode", {}, 5, 5.0f, 0.0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        for (const Bytes& m : s.before)
            Send(m);
        Send(Command(MT_GUIDANCE_TRACKING_MODE, 20, s.mode));
        Fix f;
        f.kmh = s.kmh;
        ASSERT_FALSE(Cycle(f).empty());
        const LineMode& mode = s.mode == 5 ? circle : straight;
        double north = 0.0, east = 0.0;
        ASSERT_TRUE(PointA().GetNorthEastOffsetTo(mode.last, north, east));
        EXPECT_NEAR(north, s.lead, 1.0);
        EXPECT_NEAR(east, 0.0, 1.0);
    }
    Send(Command(MT_GUIDANCE_TRACKING_MODE, 20, std::uint32_t{7}));
    const Bytes m = Cycle(Fix{});
    EXPECT_EQ(GuidanceTrackDataReader(m.data()).GetTrackingMode(), 5);
    EXPECT_NE(testsupport::HistoryText(TrackAndErrorLog()).find("T&E Error: SetTrackingMode(), invalid newMode = 7"),
              std::string::npos);
}

TEST_F(TrackAndErrorTaskTest, ImplementReceiverAvailability)
{
    // Types reaching the business logic up to and including the next track data.
    auto typesUntilTrackData = [this] {
        std::vector<std::pair<std::uint32_t, std::uint8_t>> seen;
        for (;;) {
            const Bytes m = Receive(0);
            if (m.empty())
                return seen;
            seen.emplace_back(TypeOf(m), m.size() > 20 ? m[20] : 0);
            if (TypeOf(m) == MT_GUIDANCE_TRACK_DATA)
                return seen;
        }
    };
    using Seen = std::vector<std::pair<std::uint32_t, std::uint8_t>>;
    const auto data = std::make_pair(MT_GUIDANCE_TRACK_DATA, std::uint8_t{0});
    auto Implement = [](bool good) {
        Fix f;
        f.implement = true;
        f.stale = !good;
        return f;
    };
    auto MachineFix = [this] {
        SendFix(Fix{});
    };
    SendFix(Implement(true));
    MachineFix();
    Seen first = typesUntilTrackData();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0], std::make_pair(MT_IMPLEMENT_RECEIVER_AVAILABILITY, std::uint8_t{1}));
    // A record that is no longer the current copy does not count as the
    // implement receiver's: it goes out as a machine cycle, not valid.
    for (int n = 1; n <= 7; ++n) {
        SendFix(Implement(false));
        Seen bad = typesUntilTrackData();
        ASSERT_EQ(bad.size(), 1u) << "bad record " << n << " keeps the receiver";
        EXPECT_EQ(bad[0].first, data.first);
    }
    SendFix(Implement(false));
    Seen eighth = typesUntilTrackData();
    ASSERT_EQ(eighth.size(), 2u);
    EXPECT_EQ(eighth[0], std::make_pair(MT_IMPLEMENT_RECEIVER_AVAILABILITY, std::uint8_t{0}));
    SendFix(Implement(true));
    MachineFix();
    Seen again = typesUntilTrackData();
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0], std::make_pair(MT_IMPLEMENT_RECEIVER_AVAILABILITY, std::uint8_t{1}));
}

// The task's own straight mode on the business logic's line.
class StraightModeTaskTest : public TrackAndErrorTaskTest {
protected:
    StraightModeTaskTest() { testModes = false; }

    // The types of the next n messages at a client.
    std::vector<std::uint32_t> Take(std::size_t client, std::size_t n)
    {
        std::vector<std::uint32_t> types;
        for (std::size_t k = 0; k < n; ++k)
            types.push_back(TypeOf(Receive(client)));
        return types;
    }
};

TEST_F(StraightModeTaskTest, ModeMessagesFollowTheFixMessages)
{
    ABLineMaster master;
    {
        ABLineMasterWriter w(&master);
        w.SetMethod(ABLINE_METHOD_HEADING);
        w.SetAPoint(PointA());
        w.SetHeading(0.0f);
        ASSERT_EQ(w.Complete(), ABLINE_SAVE_SUCCESS);
    }
    Send(Command(MT_GUIDANCE_TRACKING_MODE, 20, std::uint32_t{2}));
    Send(Command(MT_TRACK_SPACING, 24, 3000.0));
    Bytes line = Command(MT_AB_LINE_DATA, 20, std::uint32_t{0}, sizeof(GuidanceMasterMessage));
    ABLineMaster* address = &master;
    std::memcpy(line.data() + offsetof(GuidanceMasterMessage, DataObject), &address, sizeof address);
    Send(line);
    EXPECT_EQ(Take(0, 1), std::vector<std::uint32_t>{MT_AB_LINE_SAVE_STATUS});
    EXPECT_EQ(Take(1, 1), std::vector<std::uint32_t>{MT_GUIDANCE_MAPPING_AB_LINE_TRACK_0});

    // A fix 350 mm east of the line with a resume request: the mode shifts
    // to the centre during the fix and reports after the fix's messages.
    Send(Command(MT_CENTER_TRACK_RESUME_REQUEST, 20, std::uint8_t{1}));
    Fix f;
    f.east = 350.0;
    SendFix(f);
    const auto business = Take(0, 2);
    EXPECT_EQ(business, (std::vector<std::uint32_t>{MT_GUIDANCE_TRACK_DATA, MT_AB_LINE_SAVE_STATUS}));
    const auto mapping = Take(1, 2);
    EXPECT_EQ(mapping, (std::vector<std::uint32_t>{MT_GUIDANCE_TRACK_DATA, MT_GUIDANCE_MAPPING_AB_LINE_TRACK_0}));
    // The next fix is on the shifted line.
    const Bytes m = Cycle(f);
    GuidanceTrackDataReader reader(m.data());
    EXPECT_EQ(reader.GetGuidanceTrackDataValid(), 1);
    EXPECT_NEAR(reader.GetCrossTrackError(), 0.0, 1.0);
    EXPECT_EQ(reader.GetCenterTrackResumed(), 1) << "the answer one fix after the request";
}

} // namespace
