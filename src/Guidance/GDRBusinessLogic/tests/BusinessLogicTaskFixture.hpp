#pragma once

#include "BusinessLogicBench.hpp"
#include "BusinessLogicClock.hpp"
#include "ContextData/ComponentContextData.hpp"
#include "CurrentSetup.hpp"
#include "FileSystem/FSPaths.hpp"
#include "GDRBusinessLogic/GDRBusinessLogicTask.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceMessages.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/SyncComponent.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "SpatialCatalog/SpatialCatalogManager.hpp"
#include "SpatialCatalog/SpatialCatalogSystem.hpp"
#include "TestSupport/SystemManagerStandIn.hpp"
#include "TestSupport/TaskThread.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/WaitFor.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TrackAndError/GuidanceTrackData.hpp"
#include "TrackAndError/GuidanceTrackDataWriter.hpp"
#include "TrackAndError/IPCDataObjectContainer.hpp"
#include "TrackAndError/TrackAndErrorData.hpp"

#include <chrono>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

// The business logic task on its own thread, as its tests drive it: a
// fixture that starts it under a stand-in system manager, track data
// published as track and error does, and readers of what it sent.
namespace gdrbltest {

using Task = GDRBusinessLogicTask;

constexpr CompMask_T kSpatial = COMP_SPATIAL_LIBRARY_TASK | COMP_SPATIAL_CATALOG_TASK;

inline void SetBits(CompMask_T bits, std::uint32_t flag)
{
    SyncComponent::SetSyncFlag(CompMaskLow(bits), CompMaskHigh(bits), flag);
}
inline void ResetBits(CompMask_T bits, std::uint32_t flag)
{
    SyncComponent::ResetSyncFlag(CompMaskLow(bits), CompMaskHigh(bits), flag);
}

// What one destination received of one type: (client, value at an offset).
struct Seen {
    std::uint32_t client;
    std::uint32_t value;
    bool operator==(const Seen&) const = default;
};

inline std::vector<Seen> OfType(const std::vector<SentRecord>& sent, std::uint32_t type,
                                std::size_t valueOffset, std::size_t width = 1)
{
    std::vector<Seen> out;
    for (const SentRecord& r : sent)
        if (r.type == type)
            out.push_back({r.client, width == 1 ? ValueAt<std::uint8_t>(r, valueOffset)
                                                : ValueAt<std::uint32_t>(r, valueOffset)});
    return out;
}

// Guidance status records: (code, value byte).
inline std::vector<Seen> Statuses(const std::vector<SentRecord>& sent)
{
    std::vector<Seen> out;
    for (const SentRecord& r : sent)
        if (r.type == MT_GUIDANCE_STATUS)
            out.push_back({ValueAt<std::uint32_t>(r, 20), ValueAt<std::uint8_t>(r, 24)});
    return out;
}

inline std::ostream& operator<<(std::ostream& os, const Seen& s)
{
    return os << "{" << s.client << ", " << s.value << "}";
}

// The task on its own thread under a stand-in system manager, started, with
// a recording bench in its association table and a temporary data root.
class BusinessLogicTaskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FSSetDataRoot(root.Str());
        ContextDataInitialize();
        BusinessLogicDebugLog().ResetAndStart();
        GetSyncComponent();
        // The setup data and current setup data tasks have initialised before it.
        SetBits(kSpatial | COMP_BDC_SETUP_TASK | COMP_CSDR_BL_TASK, SYNC_FLAG_INITIALIZED);
        SetBits(kSpatial | COMP_APPCORE_KX_KX3, SYNC_FLAG_RUNNING);
        // The task waits for the catalog when the apps data load; in the
        // program the catalog task makes it.
        catalog = std::make_unique<SpatialCatalogSystem>(
            FSGetPath(FS_MEDIUM_APPS_FLASH, FS_PATH_PERSISTENT, "", ""));
        catalog->SetCatalogReady();
        SpatialCatalogManager::Create(catalog.get());
        StartTask();
    }

    // The stand-in keeps the last command it broadcast and hands it to every
    // new subscriber, so each task gets a stand-in of its own.
    void StartDriver()
    {
        driver = std::make_unique<testsupport::SystemManagerStandIn>();
        driverThread = std::thread([this] { driver->Run(); });
        ASSERT_TRUE(testsupport::WaitFor([this] { return driver->GetState() >= IPC_TASK_INITIALIZED; }));
    }
    void StopDriver()
    {
        if (!driver)
            return;
        testsupport::WaitFor([this] { return driver->GetSimpleDataConsumerListSize() == 0; });
        driver->End();
        driverThread.join();
        driver.reset();
    }

    void StartTask()
    {
        StartDriver();
        task = std::make_unique<Task>();
        bench = std::make_unique<BusinessLogicBench>(*task);
        posted = 0;
        thread = std::make_unique<testsupport::TaskThread>(*task);
        ASSERT_TRUE(testsupport::WaitFor([this] { return task->GetState() == IPC_TASK_INITIALIZED; }));
        ASSERT_TRUE(testsupport::WaitFor([this] { return driver->GetSimpleDataConsumerListSize() == 4; }));
        driver->SendSimpleMessage(MT_TASK_START_COMMAND);
        ASSERT_TRUE(testsupport::WaitFor([this] { return task->GetState() >= IPC_TASK_STARTING; }));
        // The start ends by telling the pages that implement guidance is off
        // the implement bus; each test's journal begins after it.
        ASSERT_TRUE(testsupport::WaitFor([this] {
            for (const SentRecord& r : bench->Sent())
                if (r.type == MT_GDR_UI_UPDATE_IMPLEMENTGUIDANCE_COMP &&
                    ValueAt<std::uint32_t>(r, 20) == UI_IG_CAN_TRACK_ENABLED_STATE)
                    return true;
            return false;
        }));
        bench->Clear();
    }

    void QuitTask()
    {
        if (!thread)
            return;
        driver->SendSimpleMessage(MT_TASK_QUIT_COMMAND);
        thread->Join();
        thread.reset();
        StopDriver();
        bench.reset();
        task.reset();
    }

    void TearDown() override
    {
        QuitTask();
        StopDriver();
        SpatialCatalogManager::Destroy();
        catalog.reset();
        ResetBits(kSpatial | COMP_APPCORE_KX_KX3, SYNC_FLAG_RUNNING);
        ContextDataShutdown();
    }

    // Sends a message to the task and waits until it has been handled.
    void Post(const void* message, std::size_t length)
    {
        ASSERT_EQ(
            MsgQSend(task->GetQueueId(), message, static_cast<std::uint32_t>(length), MSGQ_WAIT_FOREVER, 0),
            0);
        ++posted;
        ASSERT_TRUE(testsupport::WaitFor([this] { return task->GetMessagesHandled() == posted; }));
    }
    template <typename M> void Post(const M& message) { Post(&message, sizeof message); }
    // A timer expiry the stepped clock put in the queue counts as posted.
    void Advance(std::uint32_t ms, std::uint32_t expiries)
    {
        gdrbltest::Clock().Advance(ms);
        posted += expiries;
        ASSERT_TRUE(testsupport::WaitFor([this] { return task->GetMessagesHandled() == posted; }));
    }

    void TrackingMode(double mode)
    {
        auto m = IPCMakeMessage<GuidanceEventFloat64Message>(MT_GDR_UI_UPDATE);
        m.Event = UI_TRACKING_MODE;
        m.Payload = mode;
        Post(m);
    }
    // Publishes the current setup data as they stand.
    void SetupData() { Post(setup.Update()); }
    void AppsData(std::uint32_t state)
    {
        const std::uint32_t before = task->GetAppsDataChanges();
        driver->SendAppsDataAvailability(state);
        ASSERT_TRUE(testsupport::WaitFor([&] { return task->GetAppsDataChanges() == before + 1; }));
    }
    std::vector<SentRecord> Take()
    {
        auto sent = bench->Sent();
        bench->Clear();
        return sent;
    }

    testsupport::TempDir root{"gdrbl"};
    gdrbltest::CurrentSetup setup;
    std::unique_ptr<SpatialCatalogSystem> catalog;
    std::unique_ptr<testsupport::SystemManagerStandIn> driver;
    std::thread driverThread;
    std::unique_ptr<Task> task;
    std::unique_ptr<BusinessLogicBench> bench;
    std::unique_ptr<testsupport::TaskThread> thread;
    std::uint32_t posted = 0;
};

// Publishes track data copies as track and error does.
class TrackData {
public:
    static constexpr int COPIES = 5;
    struct Fix {
        bool position = true;
        double latitude = 45.0;
        double longitude = -93.0;
        std::uint8_t computed = 1;
        std::int32_t track = 0;
        double speed = 2000.0;
        float rate = 10.0f;
        double error = 0.0;      // signed cross-track error of the primary track
        std::uint8_t onLine = 0; // the primary track's within-tolerance flag
        std::uint32_t differentialType = 0;
        std::uint8_t fieldBoundary = 0;
        std::uint8_t headlandBoundary = 0;
        std::uint8_t boundariesChanged = 0;
        std::uint8_t boundaryTurn = 0;
        std::uint32_t marker = 0;
        std::uint32_t gear = 0;  // 0 forward
        // The boundary transitions ahead and behind: headland, passable.
        TransitionReport transitions[2] = {};
        CollisionRecord collision = {};
    };

    // The update message of a newly published copy.
    std::vector<std::uint8_t> Publish(const Fix& fix)
    {
        GuidanceTrackData* copy = container.GetCurrentObject();
        {
            GuidanceTrackDataWriter writer(copy);
            if (fix.position) {
                GPSPosition p(GPSPosition::UNITS_MILLIMETRES);
                p.SetLatitude(fix.latitude);
                p.SetLongitude(fix.longitude);
                writer.SetPosition(p);
            } else {
                writer.SetPosition(GPSPosition(GPSPosition::UNITS_MILLIMETRES));
            }
            TrackAndErrorData primary;
            primary.SetTrackNumber(fix.track);
            primary.SetCrossTrackError(fix.error);
            primary.SetOnLine(fix.onLine);
            writer.SetPrimaryTrack(primary);
            writer.SetDifferentialType(fix.differentialType);
            writer.SetExteriorBoundaryPresent(fix.fieldBoundary);
            writer.SetExteriorHeadlandPresent(fix.headlandBoundary);
            writer.SetBoundariesChanged(fix.boundariesChanged);
            writer.SetBoundaryTurnMode(fix.boundaryTurn);
            writer.SetBoundaryTurnCount(fix.marker);
            writer.SetGuidanceTrackDataValid(fix.computed);
            writer.SetVehicleSpeed(fix.speed);
            writer.SetGPSFrequency(fix.rate);
            writer.SetGear(fix.gear);
            writer.SetTransitionRecords(fix.transitions);
            writer.SetCollisionRecord(&fix.collision);
        }
        EXPECT_EQ(copy->Publish(-1, 0, nullptr), SC_SUCCESS);
        const std::uint8_t* m = copy->GetUpdateMessage();
        return std::vector<std::uint8_t>(m, m + sizeof(IPCDataObjectUpdateMessage));
    }

private:
    IPCDataObjectContainer<GuidanceTrackData, COPIES> container{MT_GUIDANCE_TRACK_DATA};
};

} // namespace gdrbltest
