#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "IPC/SyncComponent.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "ISO11783/ISOClaimChanges.hpp"
#include "ISO11783/ISOClient.hpp"
#include "PlatformVT/VT.hpp"
#include "PlatformVT/VTButtonEventManager.hpp"
#include "PlatformVT/VTCCDLink.hpp"
#include "PlatformVT/VTCanNodes.hpp"
#include "PlatformVT/VTHistories.hpp"
#include "PlatformVT/VTInputTask.hpp"
#include "ScreenCapture/ScreenCapture.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "SystemManager/SysMgrStates.hpp"
#include "SystemManager/SystemManager.hpp"
#include "SystemState/TimeBaseWait.hpp"
#include "TimerService/TimerService.hpp"

namespace {

constexpr std::uint32_t kTickMs = 200;
constexpr std::uint32_t kStatusPeriodMs = 100;
constexpr std::uint32_t kStatusStartMs = 250;
// A status thread this far behind its steps (held up, or a clock that
// jumped) starts again from now rather than sending what it missed in a
// burst.
constexpr std::int32_t kStatusCatchUpMs = 2000;
constexpr std::uint32_t kRenderOffMs = 100;
constexpr std::uint32_t kIdleWaitMs = 86400000;

struct ThreadRow {
    std::uint32_t id;
    std::uint32_t bit;
    TaskEntryFunction entry;
};

constexpr std::uint32_t kReceiverTask = 2700;
constexpr std::uint32_t kReceiverDepth = 300;

std::atomic<bool> g_running{false};
ISOReceiverHandle g_receiver = nullptr;  // written by the render thread, read after it ended
std::atomic<bool> g_renderEnabled{false};

// The running-thread mask. VTStop waits on it rather than polling.
std::mutex g_maskLock;
std::condition_variable g_maskChanged;
std::uint32_t g_mask = 0;

// The terminal's running flags are held down by the status thread once the
// program quits; neither the render thread's report of a running terminal
// nor the power manager may raise them again meanwhile.
std::mutex g_runningFlagLock;
bool g_heldDown = false;

void SetBit(std::uint32_t bit)
{
    std::lock_guard<std::mutex> guard(g_maskLock);
    g_mask |= bit;
}

void ClearBit(std::uint32_t bit)
{
    // Notified under the lock: once the stop sees the mask empty no thread
    // touches the condition any more.
    std::lock_guard<std::mutex> guard(g_maskLock);
    g_mask &= ~bit;
    g_maskChanged.notify_all();
}

void SetComp(CompMask_T bits, std::uint32_t flag)
{
    SyncComponent::SetSyncFlag(CompMaskLow(bits), CompMaskHigh(bits), flag);
}
void ResetComp(CompMask_T bits, std::uint32_t flag)
{
    SyncComponent::ResetSyncFlag(CompMaskLow(bits), CompMaskHigh(bits), flag);
}

void ButtonEventTask(void*)
{
    BEM_Task(nullptr);
    ClearBit(VT_THREAD_BUTTON_EVENTS);
}

// The manager only ends through its own command, which it cannot take before
// its queue exists: a stop that comes while the thread is still starting asks
// again until the thread has gone.
void StopButtonEvents()
{
    std::unique_lock<std::mutex> lock(g_maskLock);
    while ((g_mask & VT_THREAD_BUTTON_EVENTS) != 0) {
        lock.unlock();
        const bool ended = BEM_Terminate();
        lock.lock();
        if (!ended)
            g_maskChanged.wait_for(lock, std::chrono::milliseconds(10));
    }
}
void InputTask(void*)
{
    VTInputTask(g_running);
    ClearBit(VT_THREAD_INPUT);
}

void PumpTask(VTMessagePump& pump, std::uint32_t bit, void (*handle)(VTMessage&))
{
    for (;;) {
        VTMessage* message = pump.Receive();
        if (!g_running.load()) {
            if (message != nullptr)
                pump.ReleaseMessage(message);
            break;
        }
        if (message == nullptr) {
            // A pump that could not be set up, or whose queue is gone, gives
            // nothing more: the thread waits for the terminal's stop, which
            // wakes it.
            while (VTSleepWhileRunning(g_running, kIdleWaitMs, TimerServiceGetTimestamp(), {})) {
            }
            break;
        }
        handle(*message);
        pump.ReleaseMessage(message);
    }
    ClearBit(bit);
}

void MessageResponderTask(void*)
{
    PumpTask(TheVT().GetHandConnection(), VT_THREAD_MESSAGE_RESPONDER,
             [](VTMessage& message) { TheVT().HandleIncomingMessage(message); });
}
void MessageHandlerTask(void*)
{
    PumpTask(TheVT().GetConnection(), VT_THREAD_MESSAGE_HANDLER,
             [](VTMessage& message) { TheVT().HandleMessage(message); });
}

void TickTask(void*)
{
    for (;;) {
        const auto followAppsData = [] {
            if (!SysMgrIsInSleepCycle())
                TheVT().UpdateAppsDataState();
        };
        if (!VTSleepWhileRunning(g_running, kTickMs, TimerServiceGetTimestamp(), followAppsData))
            break;
        if (!SysMgrIsInSleepCycle())
            TheVT().Tick();
    }
    ClearBit(VT_THREAD_TICKS);
}

void StatusTask(void*)
{
    VTMainStatusMessagePump(g_running);
    ClearBit(VT_THREAD_STATUS);
}

const ThreadRow kThreads[] = {
    {3700, VT_THREAD_BUTTON_EVENTS, &ButtonEventTask},   {5700, VT_THREAD_TICKS, &TickTask},
    {5250, VT_THREAD_MESSAGE_RESPONDER, &MessageResponderTask}, {5600, VT_THREAD_MESSAGE_HANDLER, &MessageHandlerTask},
    {3000, VT_THREAD_INPUT, &InputTask},                 {1000, VT_THREAD_STATUS, &StatusTask},
};

void RenderTask(void*)
{
    VT& vt = TheVT();
    // The address claims take 250 ms of bus time: they start as soon as the
    // settings they need are in, and the terminal sets itself up beside them.
    vt.LoadSettings();
    g_receiver = ISOInitClientMsgReceiver(TASKDB_GROUP_PLATFORM, kReceiverTask, TASKDB_NO_INDEX, kReceiverDepth);
    if (g_receiver != nullptr)
        VTCanStartClaims(ISOGetClientMsgQueue(g_receiver));
    else
        DebugPrintf("VT: ERROR - ISOInitClientMsgReceiver() failed.\n");
    // A first start writes its settings files (each made durable) while the
    // claims run.
    vt.CreateMissingSettingsFiles();
    vt.InitializeAfterSettings();
    VTCCDStart();
    vt.LoadInternalPools();
    // The terminal reports itself initialised while the claims run, so that
    // the applications start beside them; it reports itself running once
    // they are over, which is what the system manager waits for before it
    // starts the applications' work. Its own threads, which send, start only
    // then.
    SetComp(COMP_VT, SYNC_FLAG_INITIALIZED);
    SetComp(COMP_VT, SYNC_FLAG_USES_APPS_DATA);
    if (g_receiver != nullptr)
        VTCanFinishStart(ISOGetClientMsgQueue(g_receiver));
    for (const ThreadRow& row : kThreads) {
        if (!g_running.load())
            break;
        // The bit goes first: a thread may end (and clear it) at once.
        SetBit(row.bit);
        if (TaskDBSpawnTask(TASKDB_GROUP_PLATFORM, row.id, TASKDB_NO_INDEX, row.entry) == nullptr)
            ClearBit(row.bit);
    }
    VTReportRunning();
    SetComp(COMP_VT, SYNC_FLAG_APPS_DATA_IN_USE);
    while (g_running.load()) {
        if (g_renderEnabled.load())
            vt.Render();
        else
            VTSleepWhileRunning(g_running, kRenderOffMs, TimerServiceGetTimestamp(), {},
                                [] { return g_renderEnabled.load(); });
    }
    ClearBit(VT_THREAD_RENDER);
}

}  // namespace

// Until the power manager lands the loop also keeps the terminal's running
// flags as the system manager expects them: cleared while the unit goes to
// sleep or the program stops, set again at the wake-up.
bool VTSleepWhileRunning(const std::atomic<bool>& running, std::uint32_t ms, std::uint32_t start,
                         const std::function<void()>& onChange, const std::function<bool()>& wakeWhen)
{
    for (;;) {
        // Taken before the looks: a change after them ends the wait at once.
        const std::uint64_t seen = SyncComponent::ChangeCount();
        if (!running.load())
            return false;
        if (wakeWhen && wakeWhen())
            return true;
        const std::int32_t left = TimeBaseLeft(ms, start);
        if (left <= 0)
            return true;
        SyncComponent::WaitForChange(seen, TimeBaseHostSlice(static_cast<std::uint32_t>(left)));
        if (onChange && SyncComponent::ChangeCount() != seen)
            onChange();
    }
}

void VTMainStatusMessagePump(const std::atomic<bool>& running)
{
    constexpr CompMask_T kTerminal = COMP_VT | COMP_VT_STATUS;
    constexpr std::uint32_t kDay = 86400000;
    constexpr std::uint32_t kPowerPollMs = 200;
    // Taken before the flags go up: whoever waits for them knows the steps'
    // times from then on.
    const std::uint32_t start = TimerServiceGetTimestamp();
    SetComp(COMP_VT_STATUS, SYNC_FLAG_INITIALIZED);
    SetComp(COMP_VT_STATUS, SYNC_FLAG_RUNNING);
    bool quitting = false;
    // The power manager follows sleep and wake-up; a quit of the program is
    // no power state of its own, so the running flags the system manager
    // waits for on its way down are let go here once it winds down for the
    // quit. Every flag change wakes the thread to look, so the system manager
    // is not kept waiting for the next step.
    auto releaseOnQuit = [&] {
        if (!quitting && SysMgrIsQuitRequested() &&
            (SysMgrIsStoppingApps() || SysMgrGetPowerState() != POWER_STATE_NORMAL)) {
            std::lock_guard<std::mutex> guard(g_runningFlagLock);
            g_heldDown = true;
            ResetComp(kTerminal, SYNC_FLAG_RUNNING);
            quitting = true;
        }
    };
    VTSleepWhileRunning(running, kStatusStartMs, start, releaseOnQuit);
    DebugHistoryLog(VTStatusTaskLog(), "VTMainStatusMessagePump: starting \n");
    std::uint32_t t = 0;
    // The system manager wakes the flags' waiters when its power state
    // moves: the terminal follows it then, not at its next poll.
    auto onChange = [&] {
        releaseOnQuit();
        TheVT().GetPowerManager().StepIfStateChanged();
    };
    // Each step is due a period after the one before, not after the work of
    // the one before: the periodic status keeps to the second.
    std::uint32_t due = start + kStatusStartMs;
    while (running.load()) {
        releaseOnQuit();
        VTSleepWhileRunning(running, kStatusPeriodMs, due, onChange);
        due += kStatusPeriodMs;
        const std::uint32_t now = TimerServiceGetTimestamp();
        if (TimestampDiff(now, due) > kStatusCatchUpMs)
            due = now;
        if (!running.load())
            break;
        VT& vt = TheVT();
        if (t % 1000 == 0) {
            vt.SendStatusMessage(true);
            vt.SendSuppressAlarms();
        } else {
            vt.SendStatusMessage(false);
        }
        if (t % kPowerPollMs == 0)
            vt.GetPowerManager().Step();
        t = (t + kStatusPeriodMs) % kDay;
    }
    DebugHistoryLog(VTStatusTaskLog(), "VTMainStatusMessagePump: stopping \n");
}

void VTReportRunning()
{
    std::lock_guard<std::mutex> guard(g_runningFlagLock);
    if (!g_heldDown)
        SetComp(COMP_VT, SYNC_FLAG_RUNNING);
}

void VTSetStatusRunning(bool running)
{
    std::lock_guard<std::mutex> guard(g_runningFlagLock);
    // Every change wakes the system manager's waits and counts for them as
    // progress: the flag is touched only when it is not already so.
    const bool set = (SyncComponent::GetSyncFlag(SYNC_FLAG_RUNNING) & COMP_VT_STATUS) != 0;
    if (!running && set)
        ResetComp(COMP_VT_STATUS, SYNC_FLAG_RUNNING);
    else if (running && !set && !g_heldDown)
        SetComp(COMP_VT_STATUS, SYNC_FLAG_RUNNING);
}

void VTStart()
{
    {
        std::lock_guard<std::mutex> guard(g_runningFlagLock);
        g_heldDown = false;
    }
    VTCanSetClaimWaitsEnded(false);
    SetComp(COMP_VT, SYNC_FLAG_ENABLED);
    SetComp(COMP_VT_STATUS, SYNC_FLAG_ENABLED);
    g_running = true;
    SetBit(VT_THREAD_RENDER);
    if (TaskDBSpawnTask(TASKDB_GROUP_PLATFORM, 5800, TASKDB_NO_INDEX, &RenderTask) == nullptr) {
        ClearBit(VT_THREAD_RENDER);
        DebugPrintf("VT: ERROR - the render task could not be started\n");
    }
}

void VTStop()
{
    g_running = false;
    // The tick, status and render threads sleep on the flags' changes: this
    // one ends their sleeps. The input thread waits for the window's input
    // queue: a record that comes after the flag is cleared only wakes it.
    SyncComponent::WakeWaiters();
    // A wake-up from sleep may wait for the stack to come back, and the
    // start for the claims the stopped stack no longer runs.
    ISOWakeClaimWaiters();
    VTCanSetClaimWaitsEnded(true);
    if (const std::uint32_t input = MsgQFindByName("BspUserInputQ"); input != MSGQ_NULL_ID) {
        const std::uint8_t wake[kVTInputRecordSize] = {};
        MsgQSend(input, wake, sizeof wake, 0);
    }
    VT& vt = TheVT();
    // Wake the pumps' consumers and the render loop so that they see the flag.
    for (VTMessagePump* pump : {&vt.GetHandConnection(), &vt.GetConnection()}) {
        if (!pump->IsInitialized())
            continue;
        if (VTMessage* message = pump->NewMessage(8)) {
            const std::uint8_t empty[8] = {};
            message->SetData(empty, sizeof empty, VT_MSG_KIND_NONE);
            pump->PostCopy(message);
            pump->ReleaseMessage(message);
        }
    }
    vt.WakeRenderLoop();
    StopButtonEvents();
    {
        std::unique_lock<std::mutex> lock(g_maskLock);
        while (g_mask != 0)
            g_maskChanged.wait(lock);
    }
    for (std::uint32_t flag : {SYNC_FLAG_RUNNING, SYNC_FLAG_APPS_DATA_IN_USE, SYNC_FLAG_USES_APPS_DATA,
                               SYNC_FLAG_INITIALIZED})
        ResetComp(COMP_VT | COMP_VT_STATUS, flag);
    // Nothing may call into the terminal while it is destroyed: the nodes'
    // receive paths close first. The stack outlives the terminal only until
    // the program's shut-down, so the nodes' responders leave it now.
    VTCanCloseBypass();
    if (g_receiver != nullptr) {
        ISOCloseClientMsgReceiver(g_receiver);
        g_receiver = nullptr;
    }
    VTCanReset();
    if (vt.GetConnection().IsInitialized())
        vt.Destroy();
    VTCCDStop();
}

void VTSetRenderEnabled(const std::uint8_t* flag)
{
    if (flag != nullptr)
        VTSetRenderEnabled(*flag != 0);
}

void VTSetRenderEnabled(bool on)
{
    // The render thread sleeps while rendering is off: switched on, it draws
    // the first screen now, not when its sleep would have ended.
    if (!g_renderEnabled.exchange(on) && on) {
        SyncComponent::WakeWaiters();
        TheVT().OnRenderEnabled();
    }
    TheVT().Invalidate(0x40);
    VTGALWin32::SetBusyCursorEnabled(on);
}

bool VTIsRenderEnabled() { return g_renderEnabled.load(); }
bool VTIsRunning() { return g_running.load(); }

std::uint32_t VTGetRunningThreadMask()
{
    std::lock_guard<std::mutex> guard(g_maskLock);
    return g_mask;
}
