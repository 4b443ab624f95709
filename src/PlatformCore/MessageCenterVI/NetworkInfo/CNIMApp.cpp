/*
 * Turns numbered commands into stored attributes and queued events for one background task that
 * runs the tool's user interface. The first open command (7) spawns that task, and later opens at
 * most post an event to it. Attributes are atomics, and a clear command zeroes the reset stamps
 * under the bus table's records lock. Shutdown goes through Quit and then JoinTask, while the end
 * latch serves callers that wait with a time limit.
 */
#include "NetworkInfo/CNIMApp.hpp"

#include "ISO11783/ISOStack.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "SystemState/TimeBaseWait.hpp"
#include "TimerService/TimerService.hpp"

namespace {

constexpr std::uint32_t kSuspendPollMs = 10;
constexpr std::uint32_t kSuspendBoundMs = 10000;

}  // namespace

CNIMApp::CNIMApp() : m_updater(*this), m_ui(*this)
{
    m_stamps.fill(DateTime(0u));
    m_engine.SetOwnNodes(&m_bus0Node, &m_bus1Node);
    m_engine.SetStop(&m_updater.StopFlag());
    m_engine.SetRecordsLock(&m_buses.RecordsLock());
    // The stack is left null here, so the bus table falls back to ISOTheStack() until SetStack
    // supplies another.
    CNIMBusServices services;
    services.analog = &m_analog;
    services.ccd = &m_ccd;
    services.engine = &m_engine;
    services.stamps = &m_stamps;
    m_buses.SetServices(services);
}

CNIMApp::~CNIMApp()
{
    // The task works on this object's members, so it has to be gone before they are destroyed.
    if (TaskStarted() && !m_joined) {
        Quit();
        JoinTask();
    }
    m_updater.Suspend();
}

void CNIMApp::SetStack(IsoStack* stack)
{
    m_stack = stack;
    m_engine.SetStack(stack);
    // SetServices replaces the whole struct, so the other services are listed again; leaving them
    // out would null them.
    CNIMBusServices services;
    services.stack = stack;
    services.analog = &m_analog;
    services.ccd = &m_ccd;
    services.engine = &m_engine;
    services.stamps = &m_stamps;
    m_buses.SetServices(services);
}

IsoStack& CNIMApp::Stack() const { return m_stack != nullptr ? *m_stack : ISOTheStack(); }

void CNIMApp::JoinTask()
{
    ThreadHandle task = m_task.load();
    bool joined = false;
    // The exchange lets one caller at most wait on the handle; a later call returns at once.
    if (task != nullptr && m_joined.compare_exchange_strong(joined, true))
        WaitForThreadExit(task);
}

bool CNIMApp::WaitForTaskEnd(std::uint32_t ms) { return m_end.WaitForEnd(ms, TimerServiceGetTimestamp()); }

void CNIMApp::SetLaunched(bool launched) { m_end.SetLaunched(launched); }

void CNIMApp::Post(std::uint32_t type, std::uint32_t a, std::uint32_t b)
{
    NIMEvent_T event;
    event.source = NIM_SOURCE_MESSAGE_CENTER;
    event.type = type;
    event.a = a;
    event.b = b;
    m_events.Post(event);
}

void CNIMApp::Quit()
{
    // The flag goes up before the queue is touched, so the task can still see the quit if its own
    // suspend empties the queue.
    m_quit = true;
    m_events.Flush();
    Post(NIM_MC_QUIT);
}

void CNIMApp::SetAttribute(std::uint32_t attribute, std::intptr_t value)
{
    switch (attribute) {
    case 0:
        // The message center passes its own terminal client.
        m_messageCenter = reinterpret_cast<VI*>(value);
        break;
    case 1:
        m_bus0Node = std::uint32_t(value);
        break;
    case 2:
        m_bus1Node = std::uint32_t(value);
        break;
    case 3:
        m_ccdPresent = value != 0;
        break;
    default:
        DebugPrintf("Network Info: DESIGN ERROR - invalid SetAttribute from Platform VI (%d).\n", int(attribute));
        break;
    }
}

void CNIMApp::WaitForSuspend()
{
    Post(NIM_MC_SUSPEND);
    const std::uint32_t start = TimerServiceGetTimestamp();
    while (m_ui.IsBusy() || !m_ui.IsSuspended()) {
        if (TimerServiceElapsed(start) >= kSuspendBoundMs) {
            DebugPrintf("Network Info: ERROR - timeout waiting for tool to suspend.\n");
            return;
        }
        TimeBaseSleep(kSuspendPollMs);
    }
}

std::uint32_t CNIMApp::Command(std::uint32_t command, std::intptr_t a, std::intptr_t b)
{
    switch (command) {
    case 0:
    case 5:
        break;
    case 1:
        SetAttribute(std::uint32_t(a), b);
        break;
    case 2:
        // The first letter sits in the low byte: 'e' (0x65) and 'n' (0x6E) give 0x6E65, which
        // Letter1 and Letter2 take apart again.
        m_language = std::uint16_t(std::uint8_t(a) | std::uint8_t(b) << 8);
        Post(NIM_MC_LANGUAGE, std::uint8_t(a), std::uint8_t(b));
        break;
    case 3:
        Post(NIM_MC_ADDRESS_LOST, std::uint32_t(a), std::uint32_t(b) & 0xFF);
        break;
    case 4:
        Post(NIM_MC_ADDRESS_CLAIMED, std::uint32_t(a));
        break;
    case 6:
        if (m_events.IsOpen() && !m_ui.IsBusy())
            Post(std::uint16_t(a) == NIM_KEY_CONTROLLERS ? NIM_MC_CONTROLLERS_KEY : NIM_MC_BUS_KEY, 1);
        break;
    case 7: {
        const std::uint16_t key = std::uint16_t(a);
        if (TaskStarted()) {
            if (m_events.IsOpen() && !m_ui.IsBusy())
                Post(key == NIM_KEY_CONTROLLERS ? NIM_MC_CONTROLLERS_KEY : NIM_MC_BUS_KEY, 0);
            break;
        }
        // Page and launch state are set before the spawn because the new task may read the page,
        // or even end, before the spawn call returns. A spawn without a handle takes the launch
        // back.
        m_startPage = key == NIM_KEY_CONTROLLERS ? NIM_PAGE_CONTROLLERS : NIM_PAGE_BUS;
        SetLaunched(true);
        m_task = TaskDBSpawnTask(TASKDB_GROUP_PLATFORM, NIM_TASK_ID, TASKDB_NO_INDEX, &TaskBody, 1, this);
        if (!TaskStarted())
            SetLaunched(false);
        break;
    }
    case 8:
        WaitForSuspend();
        break;
    case 9: {
        // The inner block releases the records lock before the event is posted.
        std::lock_guard lock(m_buses.RecordsLock());
        m_stamps.fill(DateTime(0u));
    }
        Post(NIM_MC_CLEAR_TABLES);
        break;
    case 10:
        // Returning 0 refuses the suspend while the interface is busy; with the queue closed there
        // is nothing to post to, and the answer is 1.
        if (m_ui.IsBusy())
            return 0;
        if (!m_events.IsOpen())
            return 1;
        Post(NIM_MC_SUSPEND);
        break;
    case 11:
        Quit();
        break;
    default:
        DebugPrintf("Network Info: DESIGN ERROR - invalid command from Platform VI (%d).\n", int(command));
        break;
    }
    return 1;
}

void CNIMApp::TaskBody(void* self)
{
    CNIMApp& app = *static_cast<CNIMApp*>(self);
    if (app.m_ui.Initialize() == 0) {
        const std::uint32_t r = app.m_ui.Run();
        if (r != 0)
            DebugPrintf("\n\nNetwork Info: ERROR - module=0x%x, error=0x%x\n\n", unsigned(r >> 16),
                        unsigned(r & 0xFFFF));
    }
    // Reached also when Initialize fails, so a waiter on the latch is released on either path.
    app.m_end.MarkEnded();
}

CNIMApp& NIMApp()
{
    static CNIMApp app;
    return app;
}

std::uint32_t NIMCommand(std::uint32_t command, std::intptr_t a, std::intptr_t b)
{
    return NIMApp().Command(command, a, b);
}

bool NIMWaitForEnd(std::uint32_t timeoutMs) { return NIMApp().WaitForTaskEnd(timeoutMs); }
