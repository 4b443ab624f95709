#include "OBDTool/COBDToolApp.hpp"

#include "OSWrapper/DebugPrint.hpp"
#include "SystemState/TimeBaseWait.hpp"
#include "TimerService/TimerService.hpp"

COBDToolApp::COBDToolApp() : m_ui(*this)
{
    CDiagnosticManager::Links links;
    links.buses = &m_buses;
    links.nodes = &m_nodes;
    links.addresses = &m_addresses;
    links.codes = &m_codes;
    links.queue = &m_events;
    links.vehicleNode = &m_vehicleNode;
    links.terminalNode = &m_terminalNode;
    m_diagnostics.SetLinks(links);
    m_dataUpdater.SetLinks(&m_diagnostics, &m_events);
}

COBDToolApp::~COBDToolApp()
{
    if (TaskStarted() && !m_joined) {
        m_diagnostics.Quit();
        m_events.Flush();
        Post(OBD_MC_QUIT);
        JoinTask();
    }
}

void COBDToolApp::JoinTask()
{
    ThreadHandle task = m_task.load();
    bool joined = false;
    if (task != nullptr && m_joined.compare_exchange_strong(joined, true))
        WaitForThreadExit(task);
}

bool COBDToolApp::WaitForTaskEnd(std::uint32_t ms) { return m_end.WaitForEnd(ms, TimerServiceGetTimestamp()); }

void COBDToolApp::SetLaunched(bool launched) { m_end.SetLaunched(launched); }

void COBDToolApp::SetCurrentMask(std::uint16_t mask)
{
    if (m_currentMask == OBD_MASK_ADDRESSES || m_currentMask == OBD_MASK_CODES)
        m_previousMainMask = m_currentMask;
    m_currentMask = mask;
}

void COBDToolApp::Post(std::uint32_t code, std::uint32_t param1, std::uint32_t param2)
{
    m_events.Post(OBDMakeEvent(OBD_SOURCE_MESSAGE_CENTER, code, param1, param2));
}

void COBDToolApp::SetAttribute(std::uint32_t id, std::intptr_t value)
{
    switch (id) {
    case 0:
        // The message center passes its own terminal client, a VI.
        m_messageCenter = reinterpret_cast<VI*>(value);
        break;
    case 1:
        m_vehicleNode = std::uint32_t(value);
        break;
    case 2:
        m_terminalNode = std::uint32_t(value);
        break;
    case 3:
        m_attribute3 = value != 0;
        break;
    default:
        DebugPrintf("OBD Tool: DESIGN ERROR - invalid SetAttribute from Platform VI (%d).\n", int(id));
        break;
    }
}

std::uint32_t COBDToolApp::Command(std::uint32_t command, std::intptr_t a, std::intptr_t b)
{
    switch (command) {
    case 0:
        break;
    case 1:
        SetAttribute(std::uint32_t(a), b);
        break;
    case 2:
        m_language = std::uint16_t(std::uint8_t(a) | std::uint8_t(b) << 8);
        if (m_events.IsOpen())
            Post(OBD_MC_LANGUAGE, std::uint32_t(std::uint8_t(a)), std::uint32_t(std::uint8_t(b)));
        break;
    case 3:
        Post(OBD_MC_ADDRESS_LOST, std::uint32_t(a), std::uint32_t(b) & 0xFF);
        break;
    case 4:
        Post(OBD_MC_ADDRESS_CLAIMED, std::uint32_t(a));
        break;
    case 5:
        Post(OBD_MC_VT_STATUS, std::uint32_t(a) & 0xFF, std::uint32_t(b) & 0xFFFF);
        break;
    case 6:
        if (m_events.IsOpen() && !m_ui.IsBusy())
            Post(std::uint16_t(a) == OBD_KEY_ADDRESSES ? OBD_MC_ADDRESSES_KEY : OBD_MC_CODES_KEY, 1);
        break;
    case 7: {
        const std::uint16_t key = std::uint16_t(a);
        if (TaskStarted()) {
            if (m_events.IsOpen() && !m_ui.IsBusy())
                Post(key == OBD_KEY_ADDRESSES ? OBD_MC_ADDRESSES_KEY : OBD_MC_CODES_KEY, 0);
            break;
        }
        SetCurrentMask(key == OBD_KEY_ADDRESSES ? OBD_MASK_ADDRESSES : OBD_MASK_CODES);
        SetLaunched(true);
        ThreadHandle task = TaskDBSpawnTask(TASKDB_GROUP_PLATFORM, OBD_TASK_ID, TASKDB_NO_INDEX, &TaskBody, 1, this);
        if (task == nullptr) {
            DebugPrintf("OBD Tool: ERROR - couldn't start the tool task.\n");
            SetLaunched(false);
        }
        m_task = task;
        break;
    }
    case 8:
        WaitForSuspend();
        break;
    case 9:
        Post(OBD_MC_REBUILD_TABLES);
        break;
    case 10:
        if (m_ui.IsBusy())
            return 0;
        if (!m_events.IsOpen())
            return 1;
        Post(OBD_MC_SUSPEND);
        break;
    case 11:
        m_diagnostics.Quit();
        m_events.Flush();
        Post(OBD_MC_QUIT);
        break;
    default:
        DebugPrintf("OBD Tool: DESIGN ERROR - invalid command from Platform VI (%d).\n", int(command));
        break;
    }
    return 1;
}

bool COBDToolApp::WaitSuspended(std::uint32_t ms)
{
    const std::uint32_t start = TimerServiceGetTimestamp();
    for (;;) {
        if (m_ui.IsSuspended() && !m_ui.IsBusy())
            return true;
        if (TimerServiceElapsed(start) >= ms)
            return false;
        TimeBaseSleep(10);
    }
}

void COBDToolApp::WaitForSuspend()
{
    Post(OBD_MC_SUSPEND);
    if (WaitSuspended(10000))
        return;
    m_diagnostics.Quit();
    m_events.Flush();
    Post(OBD_MC_QUIT);
    if (!WaitSuspended(10000) && TaskStarted())
        DebugPrintf("OBD Tool: ERROR - timeout waiting for tool to suspend.\n");
}

void COBDToolApp::TaskBody(void* self)
{
    auto& app = *static_cast<COBDToolApp*>(self);
    std::uint32_t r = app.m_ui.Initialize();
    if (r == 0) {
        r = app.m_ui.Run();
        if (r != 0)
            DebugPrintf("\n\nOBD Tool: ERROR - module=0x%x, error=0x%x\n\n", unsigned(r >> 16), unsigned(r & 0xFFFF));
    }
    app.m_taskResult = r;
    app.m_end.MarkEnded();
}

COBDToolApp& OBDToolApp()
{
    static COBDToolApp app;
    return app;
}

std::uint32_t OBDToolCommand(std::uint32_t command, std::intptr_t a, std::intptr_t b)
{
    return OBDToolApp().Command(command, a, b);
}

bool OBDToolWaitForEnd(std::uint32_t timeoutMs) { return OBDToolApp().WaitForTaskEnd(timeoutMs); }
