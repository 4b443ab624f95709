// The system manager's boot, sleep, wake and shut-down with placeholder tasks,
// driven by the hand-stepped clock: no test waits out a real time-out.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "DebugHistory/DebugHistory.hpp"
#include "IPC/IPCTaskBase.hpp"
#include "IPC/SyncComponent.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "PlaceholderTask.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "SystemManager/SysMgrPlatform.hpp"
#include "SystemManager/SystemManager.hpp"
#include "TestSupport/SystemManagerHarness.hpp"
#include "TestSupport/WaitFor.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerClock.hpp"
#include "TimerService/TimerService.hpp"

namespace {

using namespace std::chrono_literals;

// Rows of the platform table the test's tasks run on.
constexpr PlaceholderTaskInfo kTerminal{"TestVTQ", COMP_VT | COMP_VT_STATUS, PlaceholderKind::Terminal, 0, 0, 5800};
constexpr PlaceholderTaskInfo kWorker{"TestWorkerQ", COMP_PERF_DATA, PlaceholderKind::Task, 0, 0, 2000};
constexpr PlaceholderTaskInfo kClient{"TestClientQ", COMP_DISPLAY_SERVICES, PlaceholderKind::TerminalClient,
                                  COMP_DISPLAY_SERVICES, 0, 4100};

// A task that initialises but never reports running.
class SilentTask final : public IPCTaskBase {
public:
    SilentTask() : IPCTaskBase(COMP_GPS_DECODE_MAIN, MIN_QUEUE_DEPTH, 0, "TestSilentQ", 50, 64) {}

protected:
    void SetRunningFlag() override {}
};

void SilentEntry(void*)
{
    SilentTask task;
    task.Run();
}

class TestPlatform final : public SysMgrPlatform {
public:
    std::atomic<bool> sleepRequest{false};
    std::atomic<bool> sleeping{false};
    std::atomic<bool> withSilentTask{false};
    std::atomic<int> rebootRequests{0};

    void StartPlatformTasks() override
    {
        PlaceholderStart(kWorker);
        if (withSilentTask) {
            SyncComponent::SetSyncFlag(CompMaskLow(COMP_GPS_DECODE_MAIN), 0, SYNC_FLAG_ENABLED);
            TaskDBSpawnTask(0, 3800, TASKDB_NO_INDEX, &SilentEntry);
        }
    }
    void StartTerminalServices() override { PlaceholderStart(kTerminal); }
    bool CallStartHook(int index) override
    {
        if (index == 0)
            PlaceholderStart(kClient);
        return index == 0;
    }
    bool IsSleepRequestActive() override { return sleepRequest; }
    bool IsSystemSleeping() override { return sleeping; }
    void RebootNow() override { ++rebootRequests; }
    void WakeBuses() override { PlaceholderTerminalWake(); }
    void QuitTerminalClients() override { PlaceholderQuitTerminalClients(); }
    void QuitTerminal() override { PlaceholderTerminalQuit(); }
};

class SystemManagerBoot : public ::testing::Test {
protected:
    void SetUp() override { PlaceholderReset(); }

    bool DriveUntil(const std::function<bool()>& done, std::uint32_t limitMs)
    {
        return m_harness.DriveUntil(done, limitMs);
    }
    bool Printed(const std::string& text) { return m_harness.Printed(text); }
    // The boot's closing line comes just after the state has changed.
    bool BootCompletedLogged(int warmBoots)
    {
        const std::string line = "SystemManager: Boot completed, Apps Data loaded (warm boot count = " +
                                 std::to_string(warmBoots) + ").\n";
        return testsupport::WaitFor([&] { return Printed(line); });
    }
    std::string Output() { return m_harness.Output(); }

    TestPlatform m_platform;
    // The placeholder tasks need a moment of real time after each step.
    testsupport::SystemManagerHarness m_harness{m_platform, std::chrono::milliseconds(1)};
};

const char* kNotLoaded = "SystemManager: Boot completed, Apps Data not loaded (warm boot count = %d).\n";

}  // namespace

TEST_F(SystemManagerBoot, BootsRunsAndShutsDownInOrder)
{
    SysMgrSpawn();
    // The running state is passed at once when no component loads apps data,
    // so only reaching it (or beyond) is observable.
    ASSERT_TRUE(DriveUntil([] { return SysMgrGetState() >= SYSMGR_STATE_APPS_RUNNING; }, 60000)) << Output();
    ASSERT_TRUE(DriveUntil([] { return SysMgrGetState() == SYSMGR_STATE_APPS_DATA_LOADED; }, 5000)) << Output();
    EXPECT_TRUE(BootCompletedLogged(0)) << Output();
    EXPECT_EQ(SyncComponent::GetSyncFlag(SYNC_FLAG_RUNNING), SyncComponent::GetSyncFlag(SYNC_FLAG_INITIALIZED));
    EXPECT_EQ(SysMgrGetShutdownLevel(), 0u);

    SysMgrSendQuit();
    ASSERT_TRUE(DriveUntil([] { return !SysMgrIsRunning(); }, 600000)) << Output();
    EXPECT_EQ(SyncComponent::GetSyncFlag(SYNC_FLAG_INITIALIZED), 0u);
    EXPECT_EQ(SyncComponent::GetSyncFlag(SYNC_FLAG_RUNNING), 0u);
    EXPECT_EQ(m_platform.rebootRequests.load(), 0);
}

// The clock is never stepped here, so the polling timer never fires: every
// step must follow from the components' reports alone.
TEST_F(SystemManagerBoot, BootAndQuitAdvanceOnReportsWithoutThePollingTimer)
{
    SysMgrSpawn();
    ASSERT_TRUE(testsupport::WaitFor([] { return SysMgrGetState() == SYSMGR_STATE_APPS_DATA_LOADED; })) << Output();
    EXPECT_TRUE(BootCompletedLogged(0)) << Output();
    SysMgrSendQuit();
    ASSERT_TRUE(testsupport::WaitFor([] { return !SysMgrIsRunning(); })) << Output();
    EXPECT_EQ(SyncComponent::GetSyncFlag(SYNC_FLAG_INITIALIZED), 0u);
}

TEST_F(SystemManagerBoot, TaskThatNeverRunsTimesOutAndFlagsTheReboot)
{
    m_platform.withSilentTask = true;
    SysMgrSpawn();
    ASSERT_TRUE(DriveUntil([] { return SysMgrGetState() >= SYSMGR_STATE_APPS_RUNNING; }, 60000)) << Output();
    EXPECT_TRUE(Printed("SystemManager: ERROR - timeout waiting for apps to start (0x00000000 00000004). System "
                        "will reboot on next key on.\n"))
        << Output();
    EXPECT_EQ(SysMgrGetShutdownLevel(), 1u);
}

TEST_F(SystemManagerBoot, SleepAndWakeMakeAWarmBoot)
{
    SysMgrSpawn();
    ASSERT_TRUE(DriveUntil([] { return SysMgrGetState() == SYSMGR_STATE_APPS_DATA_LOADED; }, 60000)) << Output();

    m_platform.sleepRequest = true;  // ignition off
    ASSERT_TRUE(DriveUntil([] { return SysMgrGetState() == SYSMGR_STATE_APPS_INITIALIZED; }, 60000)) << Output();
    EXPECT_EQ(SyncComponent::GetSyncFlag(SYNC_FLAG_RUNNING) & ~(COMP_VT | COMP_VT_STATUS), 0u);
    SysMgrAppsDataAvailability availability{};
    SysMgrGetAppsDataAvailability(&availability);
    EXPECT_EQ(availability.state, ADAS_NO_DATA_LOADED);
    EXPECT_EQ(availability.reason, ADNLRC_IGNITION_OFF);

    m_platform.sleeping = true;  // the board went to sleep
    ASSERT_TRUE(DriveUntil([] { return SysMgrGetPowerState() == POWER_STATE_SLEEP; }, 5000)) << Output();

    m_platform.sleeping = false;  // ignition on: the board wakes
    m_platform.sleepRequest = false;
    ASSERT_TRUE(DriveUntil([] { return SysMgrGetState() == SYSMGR_STATE_APPS_DATA_LOADED; }, 60000)) << Output();
    EXPECT_EQ(SysMgrGetWarmBootCount(), 1u);
    EXPECT_EQ(SysMgrGetPowerState(), POWER_STATE_NORMAL);
    EXPECT_TRUE(BootCompletedLogged(1)) << Output();
    (void)kNotLoaded;
}

TEST_F(SystemManagerBoot, ForcedUnloadLeavesNoDataLoadedUntilLifted)
{
    SysMgrSpawn();
    ASSERT_TRUE(DriveUntil([] { return SysMgrGetState() == SYSMGR_STATE_APPS_DATA_LOADED; }, 60000)) << Output();
    SysMgrForceUnload(1, ADNLRC_FORCED_UNLOAD);
    ASSERT_TRUE(DriveUntil([] { return SysMgrGetState() == SYSMGR_STATE_APPS_RUNNING; }, 5000)) << Output();
    SysMgrAppsDataAvailability availability{};
    SysMgrGetAppsDataAvailability(&availability);
    EXPECT_EQ(availability.state, ADAS_NO_DATA_LOADED);
    EXPECT_EQ(availability.reason, ADNLRC_FORCED_UNLOAD);
    DriveUntil([] { return false; }, 1000);
    EXPECT_EQ(SysMgrGetState(), SYSMGR_STATE_APPS_RUNNING);

    SysMgrForceUnload(0, 0);
    ASSERT_TRUE(DriveUntil([] { return SysMgrGetState() == SYSMGR_STATE_APPS_DATA_LOADED; }, 5000)) << Output();
}

TEST(SystemManagerApi, ResetWatchdogOutOfRangeIsADesignError)
{
    std::string out;
    auto previous = SetDebugOutputSink([&](std::string_view t) { out.append(t); });
    SysMgrResetWatchdog(7);
    SetDebugOutputSink(previous);
    EXPECT_NE(out.find("SystemManager: DESIGN ERROR: Invalid watchdogId (7) in HandleResetWatchdog\n"),
              std::string::npos);
}

TEST(SystemManagerApi, SendingBeforeTheQueueExistsFails)
{
    OSWrapperInit();
    std::string out;
    auto previous = SetDebugOutputSink([&](std::string_view t) { out.append(t); });
    EXPECT_EQ(SysMgrSendQuit(), 81u);
    SetDebugOutputSink(previous);
    OSWrapperRelease();
    EXPECT_NE(out.find("SysMgrSendAPIMsg: ERROR - couldn't get queue name.\n"), std::string::npos);
}
