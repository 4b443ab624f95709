#pragma once

#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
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
#include "BoundaryRecording/BR_BoundaryCollection.hpp"
#include "BoundaryRecording/BoundaryCollectionHandle.hpp"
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

// The task on its own thread, fed GPS records and commands as its producers
// send them, with the guidance tasks' queues to read what it sends.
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
    std::uint32_t gear = 0;  // 0 forward, 1 reverse
    // Where set, the fix lies here instead of north and east of A.
    double latitude = 0.0;
    double longitude = 0.0;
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

    // Straight tracking on the example's line, due north through A, as the
    // business logic sends it: mode, spacing and the line's master.
    void SendStraightLine(ABLineMaster& master)
    {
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
    }

    // Publishes a record as the decode task would and hands the task its
    // update message. Two record objects per receiver, used in turn like the
    // producer's copies: the task reads a fix's record once more after it has
    // sent that fix's track data, so the next fix must not rewrite it then.
    void SendFix(const Fix& f)
    {
        unsigned& turn = f.implement ? implementTurn : machineTurn;
        GPSDataObject& record = (f.implement ? implementRecords : machineRecords)[turn];
        turn ^= 1u;
        // Under the record's lock, as a producer writes: the task may still
        // be reading the previous message's record.
        record.Lock();
        {
            GPSDataObjectWriter w(&record);
            w.Clear();
            if (!f.cleared) {
                GPSPosition p(GPSPosition::UNITS_MILLIMETRES);
                EXPECT_TRUE(PointA().OffsetBy(p, f.north, f.east));
                double lat = f.latitude, lon = f.longitude;
                if (lat == 0.0 || lon == 0.0) {
                    p.GetLatitude(lat);
                    p.GetLongitude(lon);
                }
                w.SetLatitude(lat);
                w.SetLongitude(lon);
                w.SetCourse(f.course);
                w.SetSpeed(f.kmh);
                w.SetPositionMode(f.positionMode);
                w.SetGPSQuality(f.quality);
                w.SetDifferentialType(f.differential);
                w.SetUpdateRate(10);
                w.SetIntGear(f.gear);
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

    // A command, then a fix whose track data marks that everything the
    // command sent has arrived; what came before the track data, per client.
    // The track data stays in last.
    std::map<std::size_t, std::vector<Bytes>> Around(const Bytes& command, const Fix& fix = Fix{})
    {
        if (!command.empty())
            Send(command);
        SendFix(fix);
        std::map<std::size_t, std::vector<Bytes>> seen;
        for (std::size_t client = 0; client < 5; ++client) {
            for (;;) {
                Bytes m = Receive(client);
                EXPECT_FALSE(m.empty()) << "no track data at client " << client;
                if (m.empty())
                    break;
                if (TypeOf(m) == MT_GUIDANCE_TRACK_DATA) {
                    last = std::move(m);
                    break;
                }
                seen[client].push_back(std::move(m));
            }
        }
        for (int k = 0; k < 3; ++k)
            EXPECT_FALSE(Receive(4).empty());
        return seen;
    }

    static std::size_t Count(DebugHistory& log, const std::string& what)
    {
        const std::string text = testsupport::HistoryText(log);
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }

    Bytes last;
    bool testModes = true;
    testsupport::SystemManagerStandIn driver;
    std::thread driverThread;
    std::uint32_t queues[std::size(kClientQueues)] = {};
    LineMode straight;
    LineMode circle;
    std::unique_ptr<TrackAndErrorTask> task;
    std::unique_ptr<testsupport::TaskThread> thread;
    GPSDataObject machineRecords[2];
    GPSDataObject implementRecords[2];
    unsigned machineTurn = 0;
    unsigned implementTurn = 0;
};

} // namespace
