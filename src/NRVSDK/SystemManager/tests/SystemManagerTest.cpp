// The system manager alone, on the hand-stepped clock. The platform below
// keeps the components' flags itself, as the tasks would, so each case sets up
// exactly the component behaviour it is about and no test waits out a real
// time-out.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>

#include "IPC/IPCMessage.hpp"
#include "IPC/IPCObjectNames.hpp"
#include "IPC/SyncComponent.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "SystemManager/SysMgrPlatform.hpp"
#include "SystemManager/SysMgrStates.hpp"
#include "SystemManager/SystemManager.hpp"
#include "TestSupport/SystemManagerHarness.hpp"
#include "TestSupport/WaitFor.hpp"

namespace {

constexpr CompMask_T kTerminal = COMP_VT | COMP_VT_STATUS;
// An application that uses the apps data.
constexpr CompMask_T kApp = COMP_DISPLAY_SERVICES;
// Two tasks that are no clients of the terminal: the first takes the start
// command at once, the second only after the system manager's next look.
constexpr CompMask_T kStartedTask = COMP_FIELD_LOCATOR;
constexpr CompMask_T kSlowTask = COMP_PERF_DATA;

void Set(CompMask_T bits, std::uint32_t flag)
{
    SyncComponent::SetSyncFlag(CompMaskLow(bits), CompMaskHigh(bits), flag);
}

void Reset(CompMask_T bits, std::uint32_t flag)
{
    SyncComponent::ResetSyncFlag(CompMaskLow(bits), CompMaskHigh(bits), flag);
}

// The terminal runs from its start and while rendering; the application
// takes up the apps data when asked (unless told not to) and lets go of it
// when the system manager unloads.
class FlagPlatform final : public SysMgrPlatform {
public:
    std::atomic<bool> sleepRequest{false};
    std::atomic<bool> sleeping{false};
    std::atomic<bool> appLoadsData{true};
    std::atomic<bool> appUnloadsData{true};
    std::atomic<int> maintainPowerCalls{0};
    std::atomic<bool> withTasks{false};
    // Whether the slow task takes the start command at all.
    std::atomic<bool> slowTaskStarts{false};
    // As the terminal's status thread does once the program quits: it lets
    // its running flags go when the system manager says it stops the
    // applications, whatever the rendering.
    std::atomic<bool> terminalFollowsQuit{false};
    // The internal nodes' claims, and whom the stack tells of their results.
    std::atomic<bool> claimsDone{true};
    std::atomic<void (*)()> claimWatcher{nullptr};

    void StartTerminalServices() override
    {
        for (std::uint32_t flag : {SYNC_FLAG_ENABLED, SYNC_FLAG_INITIALIZED, SYNC_FLAG_RUNNING})
            Set(kTerminal, flag);
        for (std::uint32_t flag : {SYNC_FLAG_ENABLED, SYNC_FLAG_INITIALIZED, SYNC_FLAG_RUNNING, SYNC_FLAG_USES_APPS_DATA})
            Set(kApp, flag);
        if (withTasks) {
            for (std::uint32_t flag : {SYNC_FLAG_ENABLED, SYNC_FLAG_INITIALIZED})
                Set(kStartedTask | kSlowTask, flag);
        }
    }
    // What the application does on the availability it is sent, and the
    // tasks on the commands.
    void React()
    {
        if (const SystemManager* sm = SysMgrInstance(); withTasks && sm != nullptr) {
            switch (sm->Substate()) {
            case ST_ARS_WAIT_APPS:
                Set(slowTaskStarts ? kStartedTask | kSlowTask : kStartedTask, SYNC_FLAG_RUNNING);
                break;
            case ST_BAIS_WAIT_APPS:
                Reset(kStartedTask | kSlowTask, SYNC_FLAG_RUNNING);
                break;
            case ST_BOIS_WAIT_APPS:
                Reset(kStartedTask | kSlowTask, SYNC_FLAG_INITIALIZED);
                break;
            default:
                break;
            }
        }
        if (terminalFollowsQuit && SysMgrIsQuitRequested() && SysMgrIsStoppingApps())
            Reset(kTerminal, SYNC_FLAG_RUNNING);
        const std::uint32_t availability = SysMgrGetAppsDataState();
        if (availability == ADAS_LOADING && appLoadsData)
            Set(kApp, SYNC_FLAG_APPS_DATA_IN_USE);
        if (availability == ADAS_UNLOADING && appUnloadsData)
            Reset(kApp, SYNC_FLAG_APPS_DATA_IN_USE);
    }
    void SetRendering(bool on) override
    {
        if (on) {
            Set(kTerminal, SYNC_FLAG_RUNNING);
            return;
        }
        Reset(kApp, SYNC_FLAG_RUNNING);
        if (!terminalFollowsQuit)
            Reset(kTerminal, SYNC_FLAG_RUNNING);
    }
    void WakeBuses() override
    {
        Set(kTerminal, SYNC_FLAG_RUNNING);
        Set(kApp, SYNC_FLAG_RUNNING);
    }
    void QuitTerminalClients() override
    {
        Reset(kApp, SYNC_FLAG_INITIALIZED);
        Reset(kApp, SYNC_FLAG_RUNNING);
    }
    void QuitTerminal() override
    {
        Reset(kTerminal, SYNC_FLAG_RUNNING);
        Reset(kTerminal, SYNC_FLAG_INITIALIZED);
    }
    bool AllNodesClaimed() override { return claimsDone; }
    void WatchClaims(void (*changed)()) override { claimWatcher = changed; }
    bool IsSleepRequestActive() override { return sleepRequest; }
    bool IsSystemSleeping() override { return sleeping; }
    void MaintainPower() override { ++maintainPowerCalls; }
};

class SystemManagerTest : public ::testing::Test {
protected:
    bool DriveUntil(const std::function<bool()>& done, std::uint32_t limitMs)
    {
        return m_harness.DriveUntil(done, limitMs, [this] { m_platform.React(); });
    }
    void Drive(std::uint32_t ms)
    {
        DriveUntil([] { return false; }, ms);
    }
    bool Printed(const std::string& text) { return m_harness.Printed(text); }
    std::string Output() { return m_harness.Output(); }

    void BootToDataLoaded()
    {
        SysMgrSpawn();
        ASSERT_TRUE(DriveUntil([] { return SysMgrGetState() == SYSMGR_STATE_APPS_DATA_LOADED; }, 60000)) << Output();
    }

    FlagPlatform m_platform;
    testsupport::SystemManagerHarness m_harness{m_platform};
};

const char* kLoadTimeout = "SystemManager: ERROR - timeout waiting for apps to load data (0x00000000 00004000). "
                           "System will reboot on next key on.\n";

}  // namespace

TEST_F(SystemManagerTest, DataLoadThatNeverCompletesTimesOutAfter90Seconds)
{
    m_platform.appLoadsData = false;
    SysMgrSpawn();
    ASSERT_TRUE(DriveUntil([] { return SysMgrGetAppsDataState() == ADAS_LOADING; }, 60000)) << Output();
    Drive(85000);
    EXPECT_FALSE(Printed(kLoadTimeout)) << "not before its limit";
    EXPECT_EQ(SysMgrGetShutdownLevel(), 0u);
    ASSERT_TRUE(DriveUntil([&] { return Printed(kLoadTimeout); }, 10000)) << Output();
    // Raised just after the line is logged.
    EXPECT_TRUE(DriveUntil([] { return SysMgrGetShutdownLevel() == 1u; }, 1000));
    // The boot goes on all the same.
    EXPECT_TRUE(DriveUntil([] { return SysMgrGetState() == SYSMGR_STATE_APPS_DATA_LOADED; }, 1000));
}

TEST_F(SystemManagerTest, WatchdogResetsKeepASlowStepAliveBeyondItsLimit)
{
    m_platform.appLoadsData = false;
    SysMgrSpawn();
    ASSERT_TRUE(DriveUntil([] { return SysMgrGetAppsDataState() == ADAS_LOADING; }, 60000)) << Output();
    for (int i = 0; i < 4; ++i) {
        Drive(45000);
        SysMgrResetWatchdog(SMW_DATA_LOAD);
    }
    Drive(60000);
    EXPECT_FALSE(Printed(kLoadTimeout)) << "240 s in, 60 s after the last reset";
    EXPECT_EQ(SysMgrGetAppsDataState(), ADAS_LOADING);
    // The application takes up its data after all: the step completes.
    Set(kApp, SYNC_FLAG_APPS_DATA_IN_USE);
    EXPECT_TRUE(DriveUntil([] { return SysMgrGetState() == SYSMGR_STATE_APPS_DATA_LOADED; }, 1000)) << Output();
    EXPECT_FALSE(Printed(kLoadTimeout));
    EXPECT_EQ(SysMgrGetShutdownLevel(), 0u);
}

TEST_F(SystemManagerTest, UnloadThatNeverCompletesTimesOutAndTheSleepGoesOn)
{
    m_platform.appUnloadsData = false;
    BootToDataLoaded();
    // Ignition off: the application keeps its data in use.
    m_platform.sleepRequest = true;
    const char* timeout = "SystemManager: ERROR - timeout waiting for data unloading (0x00000000 00004000). "
                          "System will reboot on next key on.\n";
    ASSERT_TRUE(DriveUntil([] { return SysMgrGetAppsDataState() == ADAS_UNLOADING; }, 5000)) << Output();
    Drive(85000);
    EXPECT_FALSE(Printed(timeout));
    ASSERT_TRUE(DriveUntil([&] { return Printed(timeout); }, 10000)) << Output();
    // Raised just after the line is logged.
    EXPECT_TRUE(DriveUntil([] { return SysMgrGetShutdownLevel() == 1u; }, 1000));
    EXPECT_TRUE(DriveUntil([] { return SysMgrGetState() == SYSMGR_STATE_APPS_INITIALIZED; }, 60000)) << Output();
}

TEST_F(SystemManagerTest, WarmBootMaximumAsksForARebootAtTheNextKeyOn)
{
    BootToDataLoaded();
    SysMgrSetWarmBootMaximum(1);

    m_platform.sleepRequest = true;
    ASSERT_TRUE(DriveUntil([] { return SysMgrGetState() == SYSMGR_STATE_APPS_INITIALIZED; }, 60000)) << Output();
    m_platform.sleeping = true;
    ASSERT_TRUE(DriveUntil([] { return SysMgrGetPowerState() == POWER_STATE_SLEEP; }, 5000)) << Output();
    m_platform.sleeping = false;
    m_platform.sleepRequest = false;
    ASSERT_TRUE(DriveUntil([] { return SysMgrGetWarmBootCount() == 1; }, 60000)) << Output();
    // Logged as the running steps end, just after the state has changed.
    EXPECT_TRUE(DriveUntil(
        [&] { return Printed("SystemManager: Warm boot maximum reached. System will reboot on next key on.\n"); },
        60000))
        << Output();
    // Raised just after the line is logged.
    EXPECT_TRUE(DriveUntil([] { return SysMgrGetShutdownLevel() == 1u; }, 1000));
}

// The key is off from the start: the power is kept on through the cold boot,
// and afterwards the display goes to sleep through the power states.
TEST_F(SystemManagerTest, IgnitionOffDuringTheColdBootSleepsAfterIt)
{
    m_platform.sleepRequest = true;
    SysMgrSpawn();
    // The running state lasts only until the sleep request is seen, so the
    // test waits for where the boot ends instead.
    ASSERT_TRUE(DriveUntil(
        [] { return SysMgrGetState() == SYSMGR_STATE_APPS_INITIALIZED && !SysMgrIsColdBoot(); }, 60000))
        << Output();
    EXPECT_GT(m_platform.maintainPowerCalls.load(), 0);
    EXPECT_EQ(SysMgrGetAppsDataState(), ADAS_NO_DATA_LOADED) << "no data was loaded with the key off";
    EXPECT_NE(SysMgrGetPowerState(), POWER_STATE_NORMAL);
    EXPECT_EQ(SyncComponent::GetSyncFlag(SYNC_FLAG_RUNNING), 0u);
}

// The quit comes after the start command went out, while the system manager
// still waits for a task to report running: the tasks that took the start are
// stopped before they quit, and none is left marked running at the end. The
// power stays normal, so the terminal lets go only because the system manager
// says it stops the applications.
TEST_F(SystemManagerTest, QuitWhileTheTasksStartStopsThoseThatStarted)
{
    m_platform.withTasks = true;
    m_platform.terminalFollowsQuit = true;
    SysMgrSpawn();
    ASSERT_TRUE(DriveUntil([] { return (SyncComponent::GetSyncFlag(SYNC_FLAG_RUNNING) & kStartedTask) != 0; }, 60000))
        << Output();
    ASSERT_EQ(SysMgrInstance()->Substate(), ST_ARS_WAIT_APPS) << "still waiting for the slow task";
    SysMgrSendQuit();
    ASSERT_TRUE(DriveUntil([] { return !SysMgrIsRunning(); }, 60000)) << Output();
    EXPECT_EQ(SyncComponent::GetSyncFlag(SYNC_FLAG_RUNNING), 0u);
    EXPECT_EQ(SyncComponent::GetSyncFlag(SYNC_FLAG_INITIALIZED), 0u);
    EXPECT_EQ(Output().find("timeout"), std::string::npos) << Output();
}

// The key goes off on a warm boot after the start command went out, while a
// task has still not reported running: the tasks that took the start are
// stopped, and the display goes to sleep without waiting for the slow one.
TEST_F(SystemManagerTest, KeyOffWhileTheTasksStartOnAWarmBootStopsThoseThatStarted)
{
    m_platform.withTasks = true;
    m_platform.slowTaskStarts = true;
    BootToDataLoaded();
    m_platform.sleepRequest = true;
    ASSERT_TRUE(DriveUntil([] { return SysMgrGetState() == SYSMGR_STATE_APPS_INITIALIZED && !SysMgrIsColdBoot(); },
                           60000))
        << Output();
    m_platform.sleeping = true;
    ASSERT_TRUE(DriveUntil([] { return SysMgrGetPowerState() == POWER_STATE_SLEEP; }, 5000)) << Output();
    ASSERT_EQ(SyncComponent::GetSyncFlag(SYNC_FLAG_RUNNING) & (kStartedTask | kSlowTask), 0u);

    m_platform.slowTaskStarts = false;
    m_platform.sleeping = false;
    m_platform.sleepRequest = false;
    ASSERT_TRUE(DriveUntil([] { return (SyncComponent::GetSyncFlag(SYNC_FLAG_RUNNING) & kStartedTask) != 0; }, 60000))
        << Output();
    ASSERT_EQ(SysMgrInstance()->Substate(), ST_ARS_WAIT_APPS) << "still waiting for the slow task";

    m_platform.sleepRequest = true;
    EXPECT_TRUE(DriveUntil([] { return (SyncComponent::GetSyncFlag(SYNC_FLAG_RUNNING) & kStartedTask) == 0; }, 5000))
        << Output();
    EXPECT_TRUE(DriveUntil([] { return SysMgrInstance()->Substate() == ST_BAIS_DONE; }, 5000)) << Output();
    EXPECT_EQ(Output().find("timeout"), std::string::npos) << Output();
}

// A task comes up while the start command is out: its registration for the
// start command is served (and hands it the start), and the stop is asked
// for before its registrations for the stop and quit commands are served.
// The stop must still reach it, so that it lets its running flag go: the
// program ends in order, without waiting out a limit or asking for a reboot.
TEST_F(SystemManagerTest, ATaskRegisteringForTheCommandsAsTheStopComesIsStopped)
{
    constexpr CompMask_T kLateTask = COMP_GUID_MAPPING_SUPPORT;
    m_platform.withTasks = true;
    m_platform.terminalFollowsQuit = true;
    SysMgrSpawn();
    ASSERT_TRUE(DriveUntil(
        [] {
            const SystemManager* sm = SysMgrInstance();
            return sm != nullptr && sm->Substate() == ST_ARS_WAIT_APPS;
        },
        60000))
        << Output();
    Set(kLateTask, SYNC_FLAG_ENABLED);
    Set(kLateTask, SYNC_FLAG_INITIALIZED);
    const std::uint32_t own = MsgQCreate(20, 64);
    ASSERT_NE(own, 0u);
    const std::uint32_t manager = MsgQFindByName(IPCGetObjectName(IPC_SYSTEM_MANAGER_QUEUE_ID));
    auto registration = [own, manager](std::uint32_t type, std::uint32_t command) {
        auto m = IPCMakeMessage<IPCDataRegistrationMessage>(type);
        m.ConsumerQueueId = own;
        m.SubscribedType = command;
        ASSERT_EQ(MsgQSend(manager, &m, sizeof m, MSGQ_WAIT_FOREVER), 0);
    };
    registration(MT_REGISTER_FOR_SIMPLE_DATA, MT_TASK_START_COMMAND);
    SysMgrSendQuit();
    registration(MT_REGISTER_FOR_SIMPLE_DATA, MT_TASK_STOP_COMMAND);
    registration(MT_REGISTER_FOR_SIMPLE_DATA, MT_TASK_QUIT_COMMAND);

    // The task follows the commands it is sent, and on the quit withdraws
    // its registrations as a task's quit does.
    auto task = [&] {
        std::uint8_t buffer[64];
        while (MsgQReceive(own, buffer, sizeof buffer, 0) > 0) {
            switch (IPCMessage(buffer, sizeof buffer).Type()) {
            case MT_TASK_START_COMMAND:
                Set(kLateTask, SYNC_FLAG_RUNNING);
                break;
            case MT_TASK_STOP_COMMAND:
                Reset(kLateTask, SYNC_FLAG_RUNNING);
                break;
            case MT_TASK_QUIT_COMMAND:
                Reset(kLateTask, SYNC_FLAG_INITIALIZED);
                for (std::uint32_t command : {MT_TASK_START_COMMAND, MT_TASK_STOP_COMMAND, MT_TASK_QUIT_COMMAND})
                    registration(MT_UNREGISTER_FOR_SIMPLE_DATA, command);
                break;
            default:
                break;
            }
        }
    };
    EXPECT_TRUE(m_harness.DriveUntil([] { return !SysMgrIsRunning(); }, 60000, [&] {
        m_platform.React();
        task();
    })) << Output();
    EXPECT_EQ(SyncComponent::GetSyncFlag(SYNC_FLAG_RUNNING) & kLateTask, 0u);
    EXPECT_EQ(Output().find("timeout"), std::string::npos) << Output();
    EXPECT_NE(SysMgrGetShutdownLevel(), SYSMGR_REBOOT_NOW);
    MsgQDelete(own);
}

// The start command waits for the nodes' claims: it goes out on the claim
// result itself, not a polling round later (the clock stands still here), and
// the system manager stops listening to the claims when it ends.
TEST_F(SystemManagerTest, TheStartGoesOutOnTheClaimResultThatEndsTheWaitForTheNodes)
{
    m_platform.claimsDone = false;
    SysMgrSpawn();
    ASSERT_TRUE(DriveUntil(
        [] {
            const SystemManager* sm = SysMgrInstance();
            return sm != nullptr && sm->Substate() == ST_ARS_WAIT_VIS;
        },
        60000))
        << Output();
    Drive(400);
    ASSERT_EQ(SysMgrInstance()->Substate(), ST_ARS_WAIT_VIS) << "the claims still run";
    void (*const watcher)() = m_platform.claimWatcher.load();
    ASSERT_NE(watcher, nullptr);

    m_platform.claimsDone = true;
    watcher();
    EXPECT_TRUE(testsupport::WaitFor([] { return SysMgrInstance()->Substate() != ST_ARS_WAIT_VIS; })) << Output();

    SysMgrSendQuit();
    ASSERT_TRUE(DriveUntil([] { return !SysMgrIsRunning(); }, 60000)) << Output();
    EXPECT_EQ(m_platform.claimWatcher.load(), nullptr);
}
