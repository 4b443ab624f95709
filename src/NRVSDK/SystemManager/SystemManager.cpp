#include "SystemManager/SystemManager.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <new>
#include <thread>
#include <utility>

#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistoryViewer/DebugCheckpoint.hpp"
#include "IPC/IPCObjectNames.hpp"
#include "IPC/SyncComponent.hpp"
#include "OSWrapper/HostFile.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "SystemManager/HealthMonitor.hpp"
#include "SystemManager/SysMgrPlatform.hpp"
#include "TimerService/TimerClock.hpp"
#include "TimerService/TimerService.hpp"

namespace {

constexpr std::uint32_t kQueueDepth = 500;
constexpr std::int32_t kMessageSize = 64;
constexpr std::uint32_t kColdBootLimitMs = 30000;
constexpr std::uint32_t kFlashMountLimitMs = 25000;
constexpr std::uint32_t kAddressClaimLimitMs = 15000;
constexpr std::uint32_t kAppsStartLimitMs = 25000;
constexpr std::uint32_t kDataLoadLimitMs = 90000;
constexpr std::uint32_t kDataUnloadLimitMs = 90000;
constexpr std::uint32_t kWaitForShutdownLimitMs = 60000;
constexpr std::uint32_t kAppsStopLimitMs = 15000;
constexpr std::uint32_t kVTStopLimitMs = 5000;
// The back-to-OS waits have no limit on the device; a task that never quits
// would hold the program for ever, so each wait gives up after these.
constexpr std::uint32_t kAppsQuitLimitMs = 10000;
constexpr std::uint32_t kTerminalClientsQuitLimitMs = 5000;
constexpr std::uint32_t kComingUpGraceMs = 3000;


constexpr CompMask_T kVTClientsAndSelf = COMP_SYSTEM_MANAGER | COMP_DISPLAY_SERVICES | COMP_MESSAGE_CENTER |
                                         COMP_KXD4E_MAIN | COMP_VT | COMP_VT_STATUS;
constexpr CompMask_T kVTAndSelf = COMP_SYSTEM_MANAGER | COMP_VT | COMP_VT_STATUS;

std::atomic<SystemManager*> g_systemManager{nullptr};
std::atomic<bool> g_running{false};
// Set by the first quit request; the cold boot stops waiting for tasks then.
std::atomic<bool> g_quitRequested{false};
ThreadHandle g_thread = nullptr;
std::mutex g_createLock;

std::uint32_t Now() { return TimerServiceGetTimestamp(); }

std::uint32_t Elapsed(std::uint32_t since) { return static_cast<std::uint32_t>(TimestampDiff(Now(), since)); }

// Waits of the system manager's own thread between two looks at the
// component flags: they end as soon as a flag changes (a component reported,
// a task ended, a quit was asked for) and after `ms` at the latest, when a
// time limit or a duty of its own is due. On a hand-stepped clock time moves
// only when the test steps it, so the thread waits a real millisecond at most.
void WaitForFlagChange(std::uint64_t seen, std::uint32_t ms)
{
    SyncComponent::WaitForChange(seen, TimerServiceGetClock().RunsByItself() ? ms : 1);
}

constexpr std::uint32_t kNoLimitMs = 0xFFFFFFFFu;
// While a sleep request is active the cold boot keeps the power on at this
// pace, as its polls did.
constexpr std::uint32_t kMaintainPowerMs = 100;

// The steps run on the polling timer and, in between, as soon as a component
// flag changes: a message to the own queue, one at a time.
constexpr std::uint32_t MT_SYS_MGR_RUN_STEPS = 0x020400F0;
std::atomic<std::uint32_t> g_stepsQueue{0};
std::atomic<bool> g_stepsRequested{false};
void (*g_endObserver)() = nullptr;

void RequestSteps()
{
    const std::uint32_t queue = g_stepsQueue.load();
    if (queue == 0 || g_stepsRequested.exchange(true))
        return;
    const IPCMessageHeader request{MT_SYS_MGR_RUN_STEPS, sizeof(IPCMessageHeader), 0, 0, 0};
    if (MsgQSend(queue, &request, sizeof request, 0) != 0)
        g_stepsRequested = false;  // a full queue is busy anyway; the timer goes on
}

CompMask_T Flag(std::uint32_t which) { return SyncComponent::GetSyncFlag(which); }

SysMgrPlatform& Platform() { return SysMgrGetPlatform(); }

}  // namespace

DebugHistory& SysMgrDebugLog()
{
    static DebugHistory history("SystemManager Debug Log", 1024, true, true);
    return history;
}

SystemManager::SystemManager()
    : IPCTaskBase(COMP_SYSTEM_MANAGER, kQueueDepth, 0, IPCGetObjectName(IPC_SYSTEM_MANAGER_QUEUE_ID), -1,
                  kMessageSize),
      m_lock(true, "semSysMgr")
{
}

SystemManager::~SystemManager()
{
    m_state = SYSMGR_STATE_OFF;
    m_substate = ST_BOS_DONE;
}

SystemManager* GetSystemManager()
{
    std::lock_guard<std::mutex> guard(g_createLock);
    SystemManager* sm = g_systemManager.load();
    if (sm == nullptr) {
        sm = new (std::nothrow) SystemManager();
        if (sm == nullptr)
            DebugHistoryLog(DebugHistorySevereLog(), "SystemManager: DESIGN ERROR - couldn't allocate SystemManager.\n");
        g_systemManager = sm;
    }
    return sm;
}

SystemManager* SysMgrInstance() { return g_systemManager.load(); }

void SysMgrDelete()
{
    // The task has ended its loop by now; collect its thread before the
    // object goes.
    if (ThreadHandle thread = std::exchange(g_thread, nullptr); thread != nullptr && !g_running)
        WaitForThreadExit(thread);
    std::lock_guard<std::mutex> guard(g_createLock);
    delete g_systemManager.exchange(nullptr);
}

namespace {
void SystemManagerThread(void*)
{
    if (SystemManager* sm = GetSystemManager())
        sm->Run();
    g_running = false;
    if (g_endObserver != nullptr)
        g_endObserver();
}
}  // namespace

void SysMgrSpawn()
{
    SysMgrForgetQuitRequest();
    g_running = true;
    g_thread = TaskDBSpawnTask(TASKDB_GROUP_PLATFORM, 1300, TASKDB_NO_INDEX, &SystemManagerThread);
    if (g_thread == nullptr) {
        g_running = false;
        DebugHistoryLog(DebugHistorySevereLog(), "SystemManager: ERROR - couldn't spawn the system manager task.\n");
    }
}

bool SysMgrIsRunning() { return g_running.load(); }

bool SysMgrAcceptsRequests()
{
    std::lock_guard<std::mutex> guard(g_createLock);
    const SystemManager* sm = g_systemManager.load();
    return sm != nullptr && sm->GetQueueId() != 0;
}

void SysMgrNoteQuitRequest()
{
    g_quitRequested = true;
    // The cold boot's waits for components end on a quit, and so do the
    // tasks' waits for one another: they sleep until something changes.
    SyncComponent::SetQuitRequested(true);
    Platform().WakeWaitersForQuit();
}

bool SysMgrIsQuitRequested() { return g_quitRequested.load(); }

void SysMgrForgetQuitRequest()
{
    g_quitRequested = false;
    SyncComponent::SetQuitRequested(false);
}

void SysMgrSetEndObserver(void (*observer)()) { g_endObserver = observer; }

void SystemManager::RaiseShutdownLevel(std::uint32_t level)
{
    std::uint32_t current = m_shutdownLevel.load();
    while (level > current && !m_shutdownLevel.compare_exchange_weak(current, level)) {
    }
}

void SystemManager::SetSubstate(std::uint32_t state, std::uint32_t substate)
{
    m_state = state;
    m_substate = substate;
    DebugHistoryLog(SysMgrDebugLog(), "state=%s, substate=%s\n", SysMgrStateName(state), SysMgrSubstateName(substate));
}

std::uint32_t SystemManager::InitializeTask()
{
    std::uint32_t status = IPCTaskBase::InitializeTask();
    // Every task registers for the commands here; a task that starts late
    // still gets the last one.
    const std::uint32_t commands[] = {MT_TASK_START_COMMAND, MT_TASK_STOP_COMMAND, MT_TASK_QUIT_COMMAND};
    AddSimpleDataMessageTypes(commands, 3);
    g_stepsQueue = GetQueueId();
    g_stepsRequested = false;
    SyncComponent::SetChangeObserver(&RequestSteps);
    // The start waits for the nodes' claims too: their results move it on.
    Platform().WatchClaims(&RequestSteps);
    ColdBoot();
    m_pollingTimer = std::make_unique<NRVTimer>(GetQueueId());
    m_pollingTimer->Start(TIMER_PERIODIC, POLLING_PERIOD_MS, POLLING_TIMER_ID);
    IPCTaskBase::Start();
    // The first round runs as soon as the loop does, not at the first tick.
    RequestSteps();
    return status;
}

void SystemManager::Start()
{
    m_firstMediaReportPending = true;
    m_mediaState = 0;
    m_previousMediaState = 0;
    m_dataError = 0;
    IPCTaskBase::Start();
}

void SystemManager::Stop() {}

void SystemManager::ColdBoot()
{
    SysMgrPlatform& platform = Platform();
    m_stepInProgress = true;
    Platform().SetSplashProgress(2, 0, "Initializing Applications ...");

    while (!platform.IsoStackReady() && !g_quitRequested)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    SetSubstate(SYSMGR_STATE_OS_INITIALIZED, ST_OSIS_DONE);
    SetSubstate(SYSMGR_STATE_APPS_INITIALIZED, ST_AIS_START);
    SetSubstate(SYSMGR_STATE_APPS_INITIALIZED, ST_AIS_WAIT_NRVSDK);

    HealthMonStart();
    platform.StartCCDService();
    platform.InitializeFileSystem();
    DebugHistoryInit();
    DebugCheckpointInit();
    GetSyncComponent();
    // The IPC layer registers "IPC Debug" itself when its first task starts.
    DebugHistoryRegister(&SysMgrDebugLog());
    platform.StartPlatformServices();
    // The terminal's address claims take 250 ms of bus time: they start as
    // early as the services let them and run beside the rest of the boot.
    platform.StartTerminal();
    platform.StartPlatformTasks();

    SyncComponent::SetSyncFlag(CompMaskLow(COMP_SYSTEM_MANAGER), CompMaskHigh(COMP_SYSTEM_MANAGER), SYNC_FLAG_ENABLED);
    SyncComponent::SetSyncFlag(CompMaskLow(COMP_SYSTEM_MANAGER), CompMaskHigh(COMP_SYSTEM_MANAGER),
                               SYNC_FLAG_INITIALIZED);
    SetSubstate(SYSMGR_STATE_APPS_INITIALIZED, ST_AIS_WAIT_VT);
    Platform().SetSplashProgress(2, 5, nullptr);

    platform.StartTerminalServices();
    Platform().SetSplashProgress(2, 10, nullptr);

    // No limit: the terminal's report or a quit request ends the wait.
    for (std::uint64_t seen = SyncComponent::ChangeCount();
         (Flag(SYNC_FLAG_INITIALIZED) & COMP_VT) == 0 && !QuitStopsColdBootWait(); seen = SyncComponent::ChangeCount())
        WaitForFlagChange(seen, kNoLimitMs);

    SetSubstate(SYSMGR_STATE_APPS_INITIALIZED, ST_AIS_WAIT_APPS_LAUNCH);
    Platform().SetSplashProgress(2, 15, nullptr);
    // Tasks started after the quit was asked for would only come up behind
    // the quit's waits and outlive them.
    for (int hook = 0; hook < 6 && !g_quitRequested; ++hook)
        platform.CallStartHook(hook);

    SetSubstate(SYSMGR_STATE_APPS_INITIALIZED, ST_AIS_WAIT_APPS);
    Platform().SetSplashProgress(2, 20, nullptr);

    std::uint32_t stamp = Now();
    for (;;) {
        const std::uint64_t seen = SyncComponent::ChangeCount();
        const CompMask_T enabled = Flag(SYNC_FLAG_ENABLED) & ~COMP_SYSTEM_MANAGER;
        const CompMask_T initialized = Flag(SYNC_FLAG_INITIALIZED) & ~COMP_SYSTEM_MANAGER;
        UpdateBootProgress();
        if (WatchdogWasReset(SMW_INITIALIZED)) {
            DebugHistoryLog(SysMgrDebugLog(), "reset SMW_INITIALIZED watchdog\n");
            stamp = Now();
        }
        if (initialized == enabled) {
            DebugHistoryLog(SysMgrDebugLog(), "state completed, watchdog room = %d\n",
                            static_cast<int>(kColdBootLimitMs) - static_cast<int>(Elapsed(stamp)));
            break;
        }
        if (QuitStopsColdBootWait())
            break;
        if (Elapsed(stamp) > kColdBootLimitMs) {
            const CompMask_T en = Flag(SYNC_FLAG_ENABLED), in = Flag(SYNC_FLAG_INITIALIZED);
            DebugHistoryLog(DebugHistorySevereLog(),
                            "SystemManager: ERROR - cold boot initialization timed out, ENABLED sync flag = 0x%08x "
                            "%08x, INITIALIZED sync flag = 0x%08x %08x\n",
                            CompMaskHigh(en), CompMaskLow(en), CompMaskHigh(in), CompMaskLow(in));
            Platform().SetSplashProgress(2, 50, nullptr);
            break;
        }
        const bool sleepRequested = platform.IsSleepRequestActive();
        const std::uint32_t left = kColdBootLimitMs + 1 - std::min(Elapsed(stamp), kColdBootLimitMs);
        WaitForFlagChange(seen, sleepRequested ? std::min(left, kMaintainPowerMs) : left);
        if (sleepRequested || platform.IsSleepRequestActive())
            platform.MaintainPower();
    }

    platform.BuildSoftwareIdentification();
    m_stepInProgress = false;
    SetSubstate(SYSMGR_STATE_APPS_INITIALIZED, ST_AIS_DONE);
    platform.LogEvent(1000);
}

void SystemManager::UpdateBootProgress()
{
    const bool tableA = m_substate <= ST_ARS_START && m_coldBoot;
    const int value = BootProgressValue(tableA, Flag(tableA ? SYNC_FLAG_INITIALIZED : SYNC_FLAG_RUNNING));
    if (value == m_lastProgress)
        return;
    if (value >= 100)
        Platform().SetSplashProgress(3, 100, nullptr);
    else
        Platform().SetSplashProgress(2, value, nullptr);
    m_lastProgress = value;
}

bool SystemManager::WatchdogWasReset(int id)
{
    return m_watchdogReset[static_cast<std::size_t>(id)].exchange(0) != 0;
}

bool SystemManager::WaitStep(bool done, std::uint32_t& stamp, std::uint32_t limitMs, int watchdog,
                             const char* resetText, std::uint32_t level, const char* timeoutText, CompMask_T bits)
{
    if (watchdog >= 0 && WatchdogWasReset(watchdog)) {
        DebugHistoryLog(SysMgrDebugLog(), resetText);
        stamp = Now();
    }
    const std::uint32_t taken = Elapsed(stamp);
    if (done) {
        DebugHistoryLog(SysMgrDebugLog(), "state completed, watchdog room = %d\n",
                        static_cast<int>(limitMs) - static_cast<int>(taken));
        return true;
    }
    if (taken <= limitMs)
        return false;
    if (bits != 0 || timeoutText != nullptr)
        DebugHistoryLog(DebugHistorySevereLog(), timeoutText, CompMaskHigh(bits), CompMaskLow(bits));
    RaiseShutdownLevel(level);
    return true;
}

bool SystemManager::QuitStopsColdBootWait()
{
    if (!g_quitRequested)
        return false;
    if (!m_coldBootWaitEndedByQuit) {
        m_coldBootWaitEndedByQuit = true;
        DebugHistoryLog(SysMgrDebugLog(), "quit requested during the cold boot: not waiting for the tasks\n");
    }
    return true;
}

bool SystemManager::QuitWait(CompMask_T ignored, std::uint32_t limitMs, const char* timeoutText)
{
    const std::uint32_t stamp = Now();
    std::uint32_t lastProgress = stamp;
    std::uint64_t seen = SyncComponent::ChangeCount();
    for (;;) {
        // A task started but not initialised yet (a quit early in the boot)
        // is given a moment to come up and take the quit; one that waits for
        // others that have already quit never comes, so it is not waited for
        // beyond that moment and is no time-out. The moment counts from the
        // last flag change: on a slow board tasks still coming up one after
        // the other are not left behind.
        if (const std::uint64_t now = SyncComponent::ChangeCount(); now != seen) {
            seen = now;
            lastProgress = Now();
        }
        const CompMask_T comingUp = Elapsed(lastProgress) <= kComingUpGraceMs
                                        ? Flag(SYNC_FLAG_ENABLED) & ~SyncComponent::GetEverSetFlag(SYNC_FLAG_INITIALIZED)
                                        : 0;
        const CompMask_T initialized = Flag(SYNC_FLAG_INITIALIZED) & ~ignored;
        const CompMask_T left = initialized | (comingUp & ~ignored);
        if (left == 0) {
            DebugHistoryLog(SysMgrDebugLog(), "state completed, watchdog room = %d\n",
                            static_cast<int>(limitMs) - static_cast<int>(Elapsed(stamp)));
            return true;
        }
        if (Elapsed(stamp) > limitMs) {
            DebugHistoryLog(DebugHistorySevereLog(), timeoutText, CompMaskHigh(initialized), CompMaskLow(initialized));
            return false;
        }
        // Tasks that started late register for the commands only now; serving
        // their registrations hands them the quit already broadcast. A flag
        // change wakes the wait through the queue; otherwise it ends when the
        // limit or the moment given to those coming up runs out.
        std::uint32_t wait = limitMs + 1 - std::min(Elapsed(stamp), limitMs);
        if (comingUp != 0)
            wait = std::min(wait, kComingUpGraceMs + 1 - std::min(Elapsed(lastProgress), kComingUpGraceMs));
        WaitForNotification(TimerServiceGetClock().RunsByItself() ? static_cast<std::int32_t>(wait) : 1);
    }
}

void SystemManager::ProcessMessage(const IPCMessage& message)
{
    // Taken off the queue, a request for steps lets the next change ask
    // again; while quitting it only ends a wait for the flags.
    if (message.Type() == MT_SYS_MGR_RUN_STEPS)
        g_stepsRequested = false;
    if (m_quitting) {
        // Only subscriptions are served while quitting: the polling step is
        // over and a second quit must not start the sequence again.
        switch (message.Type()) {
        case MT_REGISTER_FOR_SIMPLE_DATA:
        case MT_UNREGISTER_FOR_SIMPLE_DATA:
        case MT_REGISTER_FOR_DATA_UPDATES:
        case MT_UNREGISTER_FOR_DATA_UPDATES:
        case MT_REGISTER_FOR_COMMON_DATA_UPDATES:
        case MT_UNREGISTER_FOR_COMMON_DATA_UPDATES:
            IPCTaskBase::ProcessMessage(message);
            break;
        default:
            break;
        }
        return;
    }
    SemaphoreGuard guard(m_lock);
    switch (message.Type()) {
    case MT_TIMER_EXPIRED:
        if (message.Word(TIMER_EXPIRED_TIMER_ID_OFFSET) == POLLING_TIMER_ID)
            HandlePollingTimer();
        break;
    case MT_SYS_MGR_RUN_STEPS:
        if (m_pollingTimer)
            RunSteps();
        break;
    case MT_SYS_MGR_FORCE_UNLOAD: {
        const std::uint8_t flag = message.Bytes()[IPC_HEADER_SIZE];
        if (message.Size() > IPC_HEADER_SIZE && flag != m_forceUnload) {
            m_forceUnload = flag;
            m_reasonCode = flag != 0 ? message.Word(24) : ADNLRC_NULL;
            DebugHistoryLog(SysMgrDebugLog(), "HandleForceUnload: newForceUnload=%d, reasonCode=%d\n",
                            static_cast<int>(flag), static_cast<int>(m_reasonCode));
            RequestSteps();
        }
        break;
    }
    case MT_SYS_MGR_DATA_ERROR:
        m_dataError = static_cast<std::uint8_t>(message.Word(IPC_HEADER_SIZE) & 0xFF);
        break;
    case MT_SYS_MGR_IGNORE_LOCKED_STATE: {
        const std::uint32_t value = message.Word(IPC_HEADER_SIZE);
        if (value != m_ignoreLockedState) {
            m_ignoreLockedState = static_cast<std::uint8_t>(value);
            if (value == 1)
                m_reasonCode = ADNLRC_NULL;
            PublishExtMedia("Send MT_SYS_MGR_EXTMEDIA_STATUS: mediaState=0x%02x, ignoreLockedState=%d "
                            "(newIgnoreLockedState=%d)\n",
                            value);
        }
        break;
    }
    default:
        IPCTaskBase::ProcessMessage(message);
        break;
    }
}

void SystemManager::HandlePollingTimer()
{
    const std::uint32_t start = Now();
    // The ignition poll counts its own time in polls: only the timer runs it.
    Platform().PollIgnition();
    RunSteps();
    const std::uint32_t took = Elapsed(start);
    if (took > POLLING_PERIOD_MS)
        DebugHistoryLog(SysMgrDebugLog(), "WARNING: HandlePollingTimer() took too long.  %d milliseconds\n",
                        static_cast<int>(took));
}

void SystemManager::RunSteps()
{
    SysMgrPlatform& platform = Platform();
    if (m_state == SYSMGR_STATE_APPS_RUNNING || m_state == SYSMGR_STATE_APPS_DATA_LOADED)
        UpdateExtMediaStatus();

    const std::uint32_t p = m_stepInProgress ? m_powerInStep : UpdatePowerState();
    switch (m_state) {
    case SYSMGR_STATE_APPS_INITIALIZED:
        // The cold boot runs to its end with the key off; a warm boot gives
        // the start up, and does not wait for the tasks still to come before
        // it stops those that came.
        if (StoppingAGivenUpStart() ||
            (!m_coldBoot && platform.IsSleepRequestActive() &&
             GiveUpTheStart("key off while the tasks start: stopping those that started\n"))) {
            BackToAppsInitializedSteps();
            break;
        }
        if (m_coldBoot || p == POWER_STATE_NORMAL || p == POWER_STATE_WAKEUP) {
            if (m_shutdownLevel == SYSMGR_REBOOT_NOW || (m_shutdownLevel == SYSMGR_REBOOT_AT_NEXT_KEY_ON && !m_coldBoot))
                platform.RebootNow();
            RunningSteps();
        }
        break;
    case SYSMGR_STATE_APPS_RUNNING:
        if (p == POWER_STATE_NORMAL || p == POWER_STATE_WAKEUP) {
            if (m_availabilityState == ADAS_LOADING || CheckCanLoad(p)) {
                DataLoadSteps();
            } else if (!m_renderingOn) {
                SwitchRendering(true);
                PublishAvailability(ADAS_NO_DATA_LOADED);
                HostStartWritesClose();
                DebugHistoryLog(DebugHistorySevereLog(),
                                "SystemManager: Boot completed, Apps Data not loaded (warm boot count = %d).\n",
                                static_cast<int>(m_warmBootCount));
            }
        } else if (p == POWER_STATE_SLEEP_PEND || p == POWER_STATE_SLEEP_IMMINENT) {
            BackToAppsInitializedSteps();
        }
        break;
    case SYSMGR_STATE_APPS_DATA_LOADED:
        if (m_availabilityState == ADAS_UNLOADING || CheckMustUnload(p))
            UnloadSteps();
        break;
    default:
        DebugHistoryLog(DebugHistorySevereLog(), "SystemManager: DESIGN ERROR - HandlePollingTimer invalid state (%d)\n",
                        static_cast<int>(m_state));
        break;
    }
    m_powerInStep = p;
}

std::uint32_t SystemManager::UpdatePowerState()
{
    SysMgrPlatform& platform = Platform();
    if (m_powerState > POWER_STATE_SHUTDOWN) {
        DebugHistoryLog(DebugHistorySevereLog(), "SystemManager: ERROR - invalid power state %d in UpdatePowerState.\n",
                        static_cast<int>(m_powerState));
        return m_powerState;
    }
    const std::uint32_t next =
        NextPowerState(m_powerState, platform.IsSleepRequestActive(), platform.IsSystemSleeping(), m_substate);
    if (next != m_powerState) {
        DebugHistoryLog(SysMgrDebugLog(), "Power state change: %s to %s\n", SysMgrPowerStateName(m_powerState),
                        SysMgrPowerStateName(next));
        m_powerState = next;
        // Those who follow the power state wait on the flags' changes.
        SyncComponent::WakeWaiters();
    }
    return m_powerState;
}

void SystemManager::PublishExtMedia(const char* format, std::uint32_t value)
{
    DebugHistoryLog(SysMgrDebugLog(), format, m_mediaState.load(), static_cast<int>(m_ignoreLockedState.load()),
                    static_cast<int>(value));
    struct ExtMediaMessage {
        IPCBasicMessage BasicMessage;
        std::uint32_t MediaState;
        std::uint32_t PreviousMediaState;
        std::uint8_t IgnoreLockedState;
        std::uint8_t Unused[35];
    };
    static_assert(sizeof(ExtMediaMessage) == 64);
    auto msg = IPCMakeMessage<ExtMediaMessage>(MT_SYS_MGR_EXTMEDIA_STATUS);
    msg.BasicMessage.Header.TimeStamp = Now();
    msg.BasicMessage.Header.SenderQueueId = GetQueueId();
    msg.MediaState = m_mediaState;
    msg.PreviousMediaState = m_previousMediaState;
    msg.IgnoreLockedState = m_ignoreLockedState;
    PublishSimpleData(&msg, 0, 0);
}

void SystemManager::UpdateExtMediaStatus()
{
    const std::uint32_t newState = Platform().IsCardPresent() ? 3 : 0;
    if (newState == m_mediaState && !m_firstMediaReportPending)
        return;
    m_firstMediaReportPending = false;
    m_reasonCode = ADNLRC_NULL;
    if (m_ignoreLockedState != 0 && m_mediaState >= 2 && newState <= 1) {
        m_ignoreLockedState = 0;
        DebugHistoryLog(SysMgrDebugLog(), "reset ignoreLockedState\n");
    }
    m_previousMediaState = m_mediaState;
    m_mediaState = newState;
    PublishExtMedia("Send MT_SYS_MGR_EXTMEDIA_STATUS: mediaState=0x%02x, ignoreLockedState=%d (newDriveState=%d)\n",
                    newState);
}

void SystemManager::PublishAvailability(std::uint32_t state)
{
    m_availabilityState = state;
    DebugHistoryLog(SysMgrDebugLog(), "Send MT_SYS_MGR_APPSDATA_AVAILABILITY: availability.state = %s (%d)\n",
                    AppsDataStateName(state), static_cast<int>(m_reasonCode));
    auto msg = IPCMakeMessage<IPCAppsDataAvailabilityMessage>(MT_SYS_MGR_APPSDATA_AVAILABILITY);
    msg.BasicMessage.Header.TimeStamp = Now();
    msg.BasicMessage.Header.SenderQueueId = GetQueueId();
    msg.State = state;
    msg.Reason = m_reasonCode;
    PublishSimpleData(&msg, 0, 0);
    // Those that follow the state by reading it (the terminal's tick) look
    // again at once.
    SyncComponent::WakeWaiters();
}

bool SystemManager::CheckCanLoad(std::uint32_t p)
{
    const bool awake = p == POWER_STATE_NORMAL || p == POWER_STATE_WAKEUP;
    if (m_reasonCode == ADNLRC_IGNITION_OFF && awake)
        m_reasonCode = ADNLRC_NULL;
    if (m_reasonCode != ADNLRC_NULL)
        return false;
    if (!awake || Platform().IsSleepRequestActive()) {
        m_reasonCode = ADNLRC_IGNITION_OFF;
        return false;
    }
    if (m_forceUnload != 0) {
        m_reasonCode = ADNLRC_FORCED_UNLOAD;
        return false;
    }
    return true;
}

bool SystemManager::CheckMustUnload(std::uint32_t p)
{
    std::uint32_t reason = ADNLRC_NULL;
    if (p == POWER_STATE_SLEEP_PEND)
        reason = ADNLRC_IGNITION_OFF;
    else if (m_forceUnload != 0)
        reason = ADNLRC_FORCED_UNLOAD;
    if (reason == ADNLRC_NULL)
        return false;
    if (m_reasonCode == ADNLRC_NULL)
        m_reasonCode = reason;
    return true;
}

void SystemManager::SwitchRendering(bool on)
{
    m_renderingOn = on;
    Platform().SetRendering(on);
}

void SystemManager::RunningSteps()
{
    SysMgrPlatform& platform = Platform();
    if (m_runningStep > ST_ARS_DONE || m_runningStep < ST_ARS_START)
        m_runningStep = ST_ARS_START;
    if (m_runningStep == ST_ARS_DONE) {
        m_runningStep = ST_ARS_START;
        ++m_warmBootCount;
        m_warmBootTime = Now();
        Platform().RedrawSplash(true);
    }
    if (platform.IsSleepRequestActive())
        platform.MaintainPower();

    bool advancing = true;
    while (advancing) {
        switch (m_runningStep) {
        case ST_ARS_START:
            m_reasonCode = ADNLRC_NULL;
            m_stepInProgress = true;
            m_stepStart = Now();
            m_startTime = m_stepStart;
            m_waitStamp = m_stepStart;
            m_runningStep = m_coldBoot ? ST_ARS_WAIT_VT : ST_ARS_WAIT_MOUNT_FFS;
            SetSubstate(m_state, m_runningStep);
            break;
        case ST_ARS_WAIT_MOUNT_FFS: {
            std::string folder;
            if (platform.VersionedApplicationFolder(folder)) {
                if (platform.FolderExists(folder)) {
                    DebugHistoryLog(SysMgrDebugLog(), "SystemManager: Internal flash ready for use.\n");
                } else if (Elapsed(m_stepStart) <= kFlashMountLimitMs) {
                    advancing = false;
                    break;
                } else {
                    DebugHistoryLog(DebugHistorySevereLog(), "SystemManager: ERROR - timeout waiting for internal flash "
                                                             "mount. System will reboot on next key on.\n");
                    RaiseShutdownLevel(SYSMGR_REBOOT_AT_NEXT_KEY_ON);
                }
            }
            m_runningStep = ST_ARS_WAKE_CAN_CCD;
            SetSubstate(m_state, m_runningStep);
            break;
        }
        case ST_ARS_WAKE_CAN_CCD:
            platform.WakeBuses();
            m_runningStep = ST_ARS_WAIT_VT;
            SetSubstate(m_state, m_runningStep);
            break;
        case ST_ARS_WAIT_VT:
            if ((Flag(SYNC_FLAG_RUNNING) & COMP_VT) == 0) {
                advancing = false;
                break;
            }
            m_waitStamp = Now();
            m_runningStep = ST_ARS_WAIT_VIS;
            SetSubstate(m_state, m_runningStep);
            UpdatePowerState();
            break;
        case ST_ARS_WAIT_VIS:
            if (!WaitStep(platform.AllNodesClaimed(), m_waitStamp, kAddressClaimLimitMs, -1, nullptr,
                          SYSMGR_REBOOT_AT_NEXT_KEY_ON,
                          "SystemManager: ERROR - timeout waiting for VIs to address claim. System will reboot on "
                          "next key on.\n",
                          0)) {
                advancing = false;
                break;
            }
            DebugHistoryLog(SysMgrDebugLog(), "Send IPC message -> START\n");
            SendSimpleMessage(MT_TASK_START_COMMAND);
            m_waitStamp = m_stepStart;
            m_runningStep = ST_ARS_WAIT_APPS;
            SetSubstate(m_state, m_runningStep);
            break;
        case ST_ARS_WAIT_APPS: {
            const CompMask_T missing =
                Flag(SYNC_FLAG_INITIALIZED) & ~Flag(SYNC_FLAG_RUNNING) & ~COMP_SYSTEM_MANAGER;
            if (!WaitStep(missing == 0, m_waitStamp, kAppsStartLimitMs, SMW_RUNNING,
                          "reset SMW_RUNNING watchdog\n", SYSMGR_REBOOT_AT_NEXT_KEY_ON,
                          "SystemManager: ERROR - timeout waiting for apps to start (0x%08x %08x). System will "
                          "reboot on next key on.\n",
                          missing)) {
                advancing = false;
                break;
            }
            m_runningStep = ST_ARS_DONE;
            break;
        }
        case ST_ARS_DONE:
            m_stepInProgress = false;
            SetSubstate(SYSMGR_STATE_APPS_RUNNING, ST_ARS_DONE);
            platform.LogEvent(2000);
            SyncComponent::SetSyncFlag(CompMaskLow(COMP_SYSTEM_MANAGER), CompMaskHigh(COMP_SYSTEM_MANAGER),
                                       SYNC_FLAG_RUNNING);
            if (m_warmBootMaximum != 0 && m_warmBootCount >= m_warmBootMaximum) {
                DebugHistoryLog(DebugHistorySevereLog(),
                                "SystemManager: Warm boot maximum reached. System will reboot on next key on.\n");
                RaiseShutdownLevel(SYSMGR_REBOOT_AT_NEXT_KEY_ON);
            }
            advancing = false;
            break;
        default:
            m_runningStep = ST_ARS_START;
            break;
        }
    }
    UpdateBootProgress();
}

void SystemManager::DataLoadSteps()
{
    SysMgrPlatform& platform = Platform();
    if (m_loadStep < ST_ADLS_START || m_loadStep > ST_ADLS_DONE)
        m_loadStep = ST_ADLS_START;
    if (platform.IsSleepRequestActive())
        platform.MaintainPower();
    bool advancing = true;
    while (advancing) {
        switch (m_loadStep) {
        case ST_ADLS_START:
            m_stepInProgress = true;
            m_stepStart = Now();
            m_waitStamp = m_stepStart;
            m_availabilityState = ADAS_LOADING;
            m_reasonCode = ADNLRC_NULL;
            m_loadStep = ST_ADLS_WAIT_VTREND;
            SetSubstate(m_state, m_loadStep);
            break;
        case ST_ADLS_WAIT_VTREND:
            if (!m_renderingOn)
                SwitchRendering(true);
            m_loadStep = ST_ADLS_WAIT_CARD_READY;
            SetSubstate(m_state, m_loadStep);
            break;
        case ST_ADLS_WAIT_CARD_READY:
            if (m_reasonCode != ADNLRC_NULL) {
                m_stepInProgress = false;
                PublishAvailability(ADAS_NO_DATA_LOADED);
                m_loadStep = ST_ADLS_START;
                SetSubstate(m_state, ST_ADLS_DONE);
                platform.LogEvent(3001);
                advancing = false;
                break;
            }
            platform.CreatePersistentDataFolder();
            PublishAvailability(ADAS_LOADING);
            m_loadStep = ST_ADLS_WAIT_LOAD;
            SetSubstate(m_state, m_loadStep);
            break;
        case ST_ADLS_WAIT_LOAD: {
            const CompMask_T missing = Flag(SYNC_FLAG_USES_APPS_DATA) & ~Flag(SYNC_FLAG_APPS_DATA_IN_USE);
            if (!WaitStep(missing == 0, m_waitStamp, kDataLoadLimitMs, SMW_DATA_LOAD,
                          "reset SMW_DATA_LOAD watchdog\n", SYSMGR_REBOOT_AT_NEXT_KEY_ON,
                          "SystemManager: ERROR - timeout waiting for apps to load data (0x%08x %08x). System will "
                          "reboot on next key on.\n",
                          missing)) {
                advancing = false;
                break;
            }
            m_loadStep = ST_ADLS_DONE;
            break;
        }
        case ST_ADLS_DONE:
            m_stepInProgress = false;
            SetSubstate(SYSMGR_STATE_APPS_DATA_LOADED, ST_ADLS_DONE);
            platform.LogEvent(3000);
            PublishAvailability(ADAS_DATA_LOADED);
            HostStartWritesClose();
            DebugHistoryLog(DebugHistorySevereLog(),
                            "SystemManager: Boot completed, Apps Data loaded (warm boot count = %d).\n",
                            static_cast<int>(m_warmBootCount));
            m_loadStep = ST_ADLS_START;
            advancing = false;
            break;
        default:
            m_loadStep = ST_ADLS_START;
            break;
        }
    }
}

void SystemManager::UnloadSteps()
{
    SysMgrPlatform& platform = Platform();
    if (m_unloadStep < ST_BARS_START || m_unloadStep > ST_BARS_DONE)
        m_unloadStep = ST_BARS_START;
    platform.MaintainPower();
    bool advancing = true;
    while (advancing) {
        switch (m_unloadStep) {
        case ST_BARS_START:
            m_stepInProgress = true;
            if (m_reasonCode == ADNLRC_IGNITION_OFF)
                platform.PrintMemoryAndNameTable();
            m_stepStart = Now();
            m_waitStamp = m_stepStart;
            PublishAvailability(ADAS_UNLOADING);
            m_unloadStep = ST_BARS_WAIT_UNLOAD;
            SetSubstate(m_state, m_unloadStep);
            break;
        case ST_BARS_WAIT_UNLOAD: {
            const CompMask_T inUse = Flag(SYNC_FLAG_APPS_DATA_IN_USE);
            if (!WaitStep(inUse == 0, m_waitStamp, kDataUnloadLimitMs, SMW_DATA_UNLOAD,
                          "reset SMW_DATA_UNLOAD watchdog\n", SYSMGR_REBOOT_AT_NEXT_KEY_ON,
                          "SystemManager: ERROR - timeout waiting for data unloading (0x%08x %08x). System will "
                          "reboot on next key on.\n",
                          Flag(SYNC_FLAG_USES_APPS_DATA))) {
                advancing = false;
                break;
            }
            if (m_powerState != POWER_STATE_NORMAL)
                SwitchRendering(false);
            m_unloadStep = ST_BARS_WAIT_VTREND;
            break;
        }
        case ST_BARS_WAIT_VTREND:
        case ST_BARS_DONE:
            m_stepInProgress = false;
            SetSubstate(SYSMGR_STATE_APPS_RUNNING, ST_BARS_DONE);
            platform.LogEvent(4000);
            PublishAvailability(ADAS_NO_DATA_LOADED);
            m_unloadStep = ST_BARS_START;
            advancing = false;
            break;
        default:
            m_unloadStep = ST_BARS_START;
            break;
        }
    }
}

void SystemManager::BackToAppsInitializedSteps()
{
    SysMgrPlatform& platform = Platform();
    if (m_backStep < ST_BAIS_START || m_backStep > ST_BAIS_DONE)
        m_backStep = ST_BAIS_START;
    bool advancing = true;
    while (advancing) {
        switch (m_backStep) {
        case ST_BAIS_START:
            if (Flag(SYNC_FLAG_WAIT_FOR_SHUTDOWN) != 0) {
                platform.MaintainPower();
                auto msg = IPCMakeMessage<IPCAppsDataAvailabilityMessage>(MT_SYS_MGR_SHUTDOWN_PENDING);
                msg.BasicMessage.Header.TimeStamp = Now();
                msg.BasicMessage.Header.SenderQueueId = GetQueueId();
                PublishSimpleData(&msg, 0, 0);
            }
            UpdatePowerState();
            m_stepStart = Now();
            m_waitStamp = m_stepStart;
            m_backStep = ST_BIAS_WAIT_FOR_SHUTDOWN;
            SetSubstate(m_state, m_backStep);
            break;
        case ST_BIAS_WAIT_FOR_SHUTDOWN: {
            const CompMask_T waiting = Flag(SYNC_FLAG_WAIT_FOR_SHUTDOWN);
            if (waiting != 0)
                platform.MaintainPower();
            if (!WaitStep(waiting == 0, m_waitStamp, kWaitForShutdownLimitMs, SMW_WAIT_FOR_SLEEP,
                          "reset SMW_WAIT_FOR_SLEEP watchdog\n", SYSMGR_REBOOT_AT_NEXT_KEY_ON,
                          "SystemManager: ERROR - timeout waiting for shutdown (0x%08x %08x). System will reboot on "
                          "next key on.\n",
                          waiting)) {
                advancing = false;
                break;
            }
            UpdatePowerState();
            m_stepStart = Now();
            m_backStep = ST_BIAS_BEGIN_SHUTDOWN;
            SetSubstate(m_state, m_backStep);
            break;
        }
        case ST_BIAS_BEGIN_SHUTDOWN:
            m_stepInProgress = true;
            SwitchRendering(false);
            platform.MaintainPower();
            m_stepStart = Now();
            SyncComponent::ResetSyncFlag(CompMaskLow(COMP_SYSTEM_MANAGER), CompMaskHigh(COMP_SYSTEM_MANAGER),
                                         SYNC_FLAG_RUNNING);
            m_backStep = ST_BAIS_WAIT_VTREND;
            SetSubstate(m_state, m_backStep);
            break;
        case ST_BAIS_WAIT_VTREND:
            // The splash is drawn by the window's thread; don't hold the lock
            // that its readers may be waiting for meanwhile.
            m_lock.Give();
            Platform().RedrawSplash(false);
            Platform().ResetSplashProgress();
            m_lastProgress = -1;
            m_lock.Take();
            DebugHistoryLog(SysMgrDebugLog(), "Send IPC message -> STOP\n");
            SendSimpleMessage(MT_TASK_STOP_COMMAND);
            m_waitStamp = Now();
            m_backStep = ST_BAIS_WAIT_APPS;
            SetSubstate(m_state, m_backStep);
            break;
        case ST_BAIS_WAIT_APPS: {
            const CompMask_T running = Flag(SYNC_FLAG_RUNNING) & ~COMP_VT;
            if (running != 0)
                platform.MaintainPower();
            // Apps that do not stop for a sleep reboot the display; a quit
            // ends the program all the same and only the next start reboots.
            if (!WaitStep(running == 0, m_waitStamp, kAppsStopLimitMs, SMW_APPS_SLEEP,
                          "reset SMW_APPS_SLEEP watchdog\n",
                          g_quitRequested ? SYSMGR_REBOOT_AT_NEXT_KEY_ON : SYSMGR_REBOOT_NOW,
                          "SystemManager: ERROR - timeout waiting for apps to stop (0x%08x %08x). System will reboot "
                          "on next key on.\n",
                          running)) {
                advancing = false;
                break;
            }
            m_backStep = ST_BAIS_WAIT_POWER_OFF;
            SetSubstate(m_state, m_backStep);
            break;
        }
        case ST_BAIS_WAIT_POWER_OFF:
            // A quit does not wait for the key: it ends the program whatever
            // the ignition says.
            if (m_shutdownLevel != SYSMGR_REBOOT_NOW && !g_quitRequested && platform.IsIgnitionStateKnownAndOn() &&
                platform.IsSleepRequestActive()) {
                platform.MaintainPower();
                advancing = false;
                break;
            }
            UpdatePowerState();
            m_waitStamp = Now();
            m_backStep = ST_BAIS_WAIT_VT;
            SetSubstate(m_state, m_backStep);
            break;
        case ST_BAIS_WAIT_VT: {
            const CompMask_T running = Flag(SYNC_FLAG_RUNNING);
            if (running != 0)
                platform.MaintainPower();
            if (!WaitStep(running == 0, m_waitStamp, kVTStopLimitMs, SMW_VT_SLEEP,
                          "reset SMW_VT_SLEEP watchdog\n", SYSMGR_REBOOT_AT_NEXT_KEY_ON,
                          "SystemManager: ERROR - timeout waiting for VT to stop (0x%08x %08x). System will reboot on "
                          "next key on.\n",
                          running)) {
                advancing = false;
                break;
            }
            m_backStep = ST_BAIS_DONE;
            break;
        }
        case ST_BAIS_DONE:
            platform.SleepBuses();
            m_coldBoot = false;
            m_stepInProgress = false;
            SetSubstate(SYSMGR_STATE_APPS_INITIALIZED, ST_BAIS_DONE);
            platform.LogEvent(5000);
            m_backStep = ST_BAIS_START;
            advancing = false;
            break;
        default:
            m_backStep = ST_BAIS_START;
            break;
        }
    }
}

bool SystemManager::GiveUpTheStart(const char* why)
{
    if (m_state != SYSMGR_STATE_APPS_INITIALIZED || m_runningStep != ST_ARS_WAIT_APPS)
        return false;
    DebugHistoryLog(SysMgrDebugLog(), why);
    m_runningStep = ST_ARS_START;
    m_backStep = ST_BAIS_START;
    return true;
}

bool SystemManager::StoppingAGivenUpStart() const
{
    return m_state == SYSMGR_STATE_APPS_INITIALIZED && m_substate > ST_BAIS_START && m_substate < ST_BAIS_DONE;
}

void SystemManager::Quit()
{
    SysMgrPlatform& platform = Platform();
    SysMgrNoteQuitRequest();
    // From here on the quit drives the steps itself, and the queue is served
    // for subscriptions only: a task that has taken a start command may still
    // be registering for the stop command behind this quit, and must get it.
    m_quitting = true;
    m_lock.Give();
    if (m_pollingTimer) {
        m_pollingTimer->Stop();
        m_pollingTimer.reset();
    }
    m_lock.Take();
    UpdatePowerState();
    m_lock.Give();
    // A round that moved the state on ends its loop at once; one that waits
    // for components sleeps until a flag changes or the next round is due.
    while (m_state == SYSMGR_STATE_APPS_DATA_LOADED) {
        m_lock.Take();
        UpdateExtMediaStatus();
        UnloadSteps();
        m_lock.Give();
        if (m_state != SYSMGR_STATE_APPS_DATA_LOADED)
            break;
        ServeSubscriptions(POLLING_PERIOD_MS);
    }
    Platform().SetSplashProgress(4, 10, nullptr);
    // The stop steps also undo a start command whose round still waits for
    // every task to report running: the tasks that took it run until they are
    // stopped, and a quit alone would leave them marked running.
    m_lock.Take();
    bool stopping = m_state == SYSMGR_STATE_APPS_RUNNING || StoppingAGivenUpStart() ||
                    GiveUpTheStart("quit while the tasks start: stopping those that started\n");
    m_lock.Give();
    while (stopping) {
        m_lock.Take();
        BackToAppsInitializedSteps();
        m_lock.Give();
        stopping = m_substate != ST_BAIS_DONE;
        if (stopping)
            ServeSubscriptions(POLLING_PERIOD_MS);
    }
    Platform().SetSplashProgress(4, 20, nullptr);
    if (m_shutdownLevel == SYSMGR_REBOOT_NOW)
        platform.RebootNow();
    BackToOSInitialized();
    SyncComponent::SetChangeObserver(nullptr);
    Platform().WatchClaims(nullptr);
    g_stepsQueue = 0;
    IPCTaskBase::Quit();
    SetSubstate(SYSMGR_STATE_OFF, ST_BOS_START);
}

void SystemManager::ServeSubscriptions(std::uint32_t ms)
{
    // A flag change posts a request for steps to the queue, which ends the
    // wait as a registration does.
    WaitForNotification(TimerServiceGetClock().RunsByItself() ? static_cast<std::int32_t>(ms) : 1);
}

void SystemManager::BackToOSInitialized()
{
    SysMgrPlatform& platform = Platform();
    SetSubstate(SYSMGR_STATE_APPS_INITIALIZED, ST_BOIS_START);
    SendSimpleMessage(MT_TASK_QUIT_COMMAND);
    SetSubstate(SYSMGR_STATE_APPS_INITIALIZED, ST_BOIS_WAIT_APPS);
    QuitWait(kVTClientsAndSelf, kAppsQuitLimitMs,
             "SystemManager: ERROR - timeout waiting for apps to quit (0x%08x %08x).\n");

    Platform().SetSplashProgress(4, 40, nullptr);
    SetSubstate(SYSMGR_STATE_APPS_INITIALIZED, ST_BOIS_WAIT_VIS);
    platform.QuitTerminalClients();
    UpdatePowerState();
    QuitWait(kVTAndSelf, kTerminalClientsQuitLimitMs,
             "SystemManager: ERROR - timeout waiting for terminal clients to quit (0x%08x %08x).\n");

    SetSubstate(SYSMGR_STATE_APPS_INITIALIZED, ST_BOIS_WAIT_VT);
    Platform().SetSplashProgress(4, 50, nullptr);
    platform.StopIsoStackTask();
    platform.QuitTerminal();
    m_lock.Take();

    SetSubstate(SYSMGR_STATE_APPS_INITIALIZED, ST_BOIS_WAIT_NRVSDK);
    Platform().SetSplashProgress(4, 100, nullptr);
    platform.StopPlatformServices();
    DebugCheckpointShutdown();
    DebugHistoryShutdown();
    platform.StopRecordServices();
    SyncComponent::ResetSyncFlag(CompMaskLow(COMP_SYSTEM_MANAGER), CompMaskHigh(COMP_SYSTEM_MANAGER),
                                 SYNC_FLAG_INITIALIZED);
    SyncComponent::ResetSyncFlag(CompMaskLow(COMP_SYSTEM_MANAGER), CompMaskHigh(COMP_SYSTEM_MANAGER),
                                 SYNC_FLAG_ENABLED);
    HealthMonStop();

    SetSubstate(SYSMGR_STATE_APPS_INITIALIZED, ST_BOIS_DONE);
    SetSubstate(SYSMGR_STATE_OS_INITIALIZED, ST_BOLS_START);
    SetSubstate(SYSMGR_STATE_OS_INITIALIZED, ST_BOLS_DONE);
    platform.LogEvent(6000);
}
