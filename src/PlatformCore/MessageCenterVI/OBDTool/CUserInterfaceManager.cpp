#include "OBDTool/CUserInterfaceManager.hpp"

#include "OBDTool/COBDToolApp.hpp"
#include "OBDTool/COBDToolScreens.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "SystemState/TimeBaseWait.hpp"
#include "TimerService/TimerService.hpp"
#include "VIAPI/VI.hpp"

namespace {

constexpr std::uint32_t kFirstHoldMs = 5000;
constexpr std::uint32_t kArmedHoldMs = 3000;
constexpr std::uint32_t kLeavePromptQuietMs = 119999;
constexpr std::uint32_t kEngineFreeReads = 19;
constexpr std::uint32_t kEngineFreeSleepMs = 100;

// The gesture's states.
constexpr std::uint32_t kIdle = 0;
constexpr std::uint32_t kHeldOnce = 1;
constexpr std::uint32_t kArmed = 2;
constexpr std::uint32_t kHeldArmed = 3;

}  // namespace

CUserInterfaceManager::CUserInterfaceManager(COBDToolApp& app)
    : m_app(app), m_handlers{&m_addressesHandler, &m_troubleCodesHandler}
{
}

void CUserInterfaceManager::BusyCursor(bool on)
{
    if (m_screens)
        m_screens->SetBusy(on);
}

bool CUserInterfaceManager::Connected() const
{
    // The engine is shared with Network Info: its state alone says nothing
    // of this tool's own connection.
    return !m_suspended && m_manager && m_manager->NodeSelected() &&
           m_manager->Port().GetState() >= OBDTE_STATE_BUSY;
}

std::uint32_t CUserInterfaceManager::Initialize()
{
    m_screens = m_app.Screens();
    m_manager = &m_app.Diagnostics();
    m_nodes = &m_app.Nodes();
    m_updater = &m_app.DataUpdater();
    m_addressesHandler.SetApp(&m_app);
    m_troubleCodesHandler.SetApp(&m_app);
    m_busy = true;
    BusyCursor(true);
    TimeBaseSleep(200);

    CQueue<OBDEvent_T>& queue = m_app.Events();
    if (!queue.Create(OBD_EVENT_QUEUE_DEPTH)) {
        DebugPrintf("OBD Tool: ERROR - couldn't create event queue.\n");
        return std::uint32_t(-1);
    }
    queue.SetName("OBDToolEventQueue");
    queue.SetOpen(true);

    if (const std::uint32_t r = m_manager->Initialize()) {
        DebugPrintf("OBD Tool: ERROR - couldn't initialize diagnostic manager.\n");
        return r;
    }
    if (const std::uint32_t r = m_updater->Start()) {
        DebugPrintf("OBD Tool: ERROR - couldn't initialize data updater.\n");
        return r;
    }
    if (m_screens == nullptr) {
        DebugPrintf("OBD Tool: ERROR - couldn't initialize VI objects.\n");
        return std::uint32_t(-1);
    }
    if (const int r = m_screens->Initialize(m_app.GetMessageCenter(), m_app.GetLetter1(), m_app.GetLetter2())) {
        DebugPrintf("OBD Tool: ERROR - couldn't initialize VI objects.\n");
        return std::uint32_t(r);
    }
    Suspend();
    Resume();
    Opened();
    BusyCursor(false);
    m_busy = false;
    return 0;
}

void CUserInterfaceManager::Opened()
{
    m_openTime = TimerServiceGetTimestamp();
    // 0 means never opened to the gesture.
    if (m_openTime == 0)
        m_openTime = 1;
    m_gestureState = kIdle;
}

std::uint32_t CUserInterfaceManager::Run()
{
    CQueue<OBDEvent_T>& queue = m_app.Events();
    std::uint32_t last = 0;
    OBDEvent_T event;
    for (;;) {
        // The quit command marks the manager before it posts its event, and
        // the task's own flushes (the start-up's and every later suspend's,
        // a recovery's) can drop that event but never the mark: without
        // this look a quit that came while the task started would be lost
        // and the task would wait here for ever.
        if (m_manager && m_manager->Quitting())
            break;
        // A wait for ever that fails has lost its queue (the program is
        // ending): no event, the quit included, can come any more.
        if (!queue.Receive(event, true))
            break;
        if (event.source == OBD_SOURCE_MESSAGE_CENTER && event.code == OBD_MC_QUIT)
            break;
        std::uint32_t r = 0;
        switch (event.source) {
        case OBD_SOURCE_MESSAGE_CENTER: r = ProcessMessageCenterEvents(event); break;
        case OBD_SOURCE_USER_INTERFACE: r = ProcessUserInterfaceEvents(event); break;
        case OBD_SOURCE_ENGINE: r = ProcessEngineEvents(event); break;
        case OBD_SOURCE_DATA_UPDATER: r = ProcessUpdateEvents(event); break;
        default: break;
        }
        if (r != 0) {
            last = r;
            Recover();
        }
    }
    queue.SetOpen(false);
    if (m_updater)
        m_updater->Stop();
    if (m_manager)
        m_manager->StopEngine();
    return last;
}

void CUserInterfaceManager::Recover()
{
    m_busy = true;
    m_app.Events().Flush();
    if (m_updater)
        m_updater->Pause();
    if (m_manager) {
        m_manager->EndSession();
        m_manager->StopEngine();
        m_manager->ResetCurrentNode();
    }
    m_addressesHandler.Enter();
    if (m_screens) {
        m_screens->ShowFailureMessage(true);
        m_screens->EnableNodeSelection(true);
    }
    m_busy = false;
}

std::uint32_t CUserInterfaceManager::ProcessMessageCenterEvents(const OBDEvent_T& event)
{
    switch (event.code) {
    case OBD_MC_LANGUAGE:
        if (!m_suspended && m_screens)
            return std::uint32_t(m_screens->LoadLanguagePool(char(event.param1), char(event.param2)));
        return 0;
    case OBD_MC_VT_STATUS:
        ApplyLeavePromptRule(std::uint8_t(event.param1), std::uint16_t(event.param2));
        return 0;
    case OBD_MC_ADDRESSES_KEY:
        if (event.param1 == 0) {
            m_busy = true;
            m_app.SetCurrentMask(OBD_MASK_ADDRESSES);
            if (m_suspended) {
                Resume();
                Opened();
            } else {
                SwitchTo(0);
            }
            m_busy = false;
        }
        Gesture(OBD_KEY_ADDRESSES, event.param1 != 0);
        return 0;
    case OBD_MC_CODES_KEY:
        if (event.param1 == 0) {
            m_busy = true;
            m_app.SetCurrentMask(OBD_MASK_CODES);
            if (m_suspended) {
                Resume();
                Opened();
            } else {
                SwitchTo(1);
            }
            m_busy = false;
        }
        return 0;
    case OBD_MC_ADDRESS_LOST:
        // The engine speaks from the selected bus's node: it must follow
        // that node's new address.
        if (!m_suspended && m_manager && m_manager->Port().GetState() != OBDTE_STATE_CLOSED) {
            const std::uint8_t bus = m_manager->GetSelectedBus();
            const std::uint32_t node = bus == 0 ? m_app.GetVehicleNode() : bus == 1 ? m_app.GetTerminalNode() : 0x100;
            if (event.param1 == node)
                m_manager->Port().SetSourceAddress(std::uint8_t(event.param2 & 0xFF));
        }
        return 0;
    case OBD_MC_ADDRESS_CLAIMED:
        if (!m_suspended) {
            m_restartRequested = true;
            ApplyRestartRule();
        }
        return 0;
    case OBD_MC_REBUILD_TABLES:
        m_rebuildTables = true;
        return 0;
    case OBD_MC_SUSPEND:
        return Suspend();
    default:
        return 0;
    }
}

void CUserInterfaceManager::ApplyRestartRule()
{
    if (!m_restartRequested || !m_manager)
        return;
    const int state = m_manager->GetEngineState();
    if (state == OBDTE_STATE_READ_ONLY_SUBMENU || state == OBDTE_STATE_EDITABLE)
        return;
    Suspend();
    m_app.SetCurrentMask(OBD_MASK_ADDRESSES);
    if (m_screens)
        m_screens->ShowRestartMessage(true);
    Resume();
}

std::uint32_t CUserInterfaceManager::ProcessUserInterfaceEvents(const OBDEvent_T& event)
{
    if (m_busy)
        return 0;
    switch (event.code) {
    case OBD_UI_UP_LONG_PRESS:
        Gesture(OBD_UI_UP_LONG_PRESS, false);
        return 0;
    case OBD_UI_STAY_CONNECTED:
        // A prompt answered after the tool was hidden must not bring it
        // back over the page the operator went to.
        if (m_screens && !m_suspended)
            m_screens->ShowCurrentMask();
        m_leavePromptTime = TimerServiceGetTimestamp();
        m_leavePromptShown = false;
        return 0;
    case OBD_UI_END_CONNECTION:
        if (!m_suspended)
            EndConnection();
        m_leavePromptTime = kNoTime;
        m_leavePromptShown = false;
        return 0;
    default:
        if (m_current && m_current->IsActive())
            return m_current->HandleEvent(event);
        return 0;
    }
}

void CUserInterfaceManager::EndConnection()
{
    if (m_screens) {
        m_screens->EnableNodeSelection(false);
        m_screens->SetBusy(true);
        m_screens->CloseCodeDetails();
    }
    m_app.Events().Flush();
    if (m_current) {
        if (m_current->Leave() == 0) {
            m_current = nullptr;
            SwitchTo(0);
        }
    } else {
        SwitchTo(0);
    }
    if (m_screens) {
        m_screens->EnableNodeSelection(true);
        m_screens->SetBusy(false);
    }
}

std::uint32_t CUserInterfaceManager::ProcessEngineEvents(const OBDEvent_T& event)
{
    if (event.code == OBD_ENGINE_STATE && event.PayloadAs<std::uint32_t>() == OBDTE_STATE_FAILED)
        return OBD_ERR_ENGINE;
    std::uint32_t r = 0;
    if (m_current && m_current->IsActive())
        r = m_current->HandleEvent(event);
    if (event.code == OBD_ENGINE_STATE)
        ApplyRestartRule();
    return r;
}

std::uint32_t CUserInterfaceManager::ProcessUpdateEvents(const OBDEvent_T& event)
{
    if (m_current && m_current->IsActive())
        return m_current->HandleEvent(event);
    return 0;
}

std::uint32_t CUserInterfaceManager::SwitchTo(std::uint32_t index)
{
    if (index > 1)
        return 0;
    CAMsgHandler* target = m_handlers[index];
    if (m_current && m_current->GetId() == target->GetId())
        return 0;
    if (m_current && m_current->IsActive())
        if (const std::uint32_t r = m_current->Leave())
            return r;
    if (!target->IsActive())
        if (const std::uint32_t r = target->Activate())
            return r;
    const std::uint32_t r = target->Enter();
    if (r == 0)
        m_current = target;
    return r;
}

std::uint32_t CUserInterfaceManager::Suspend()
{
    std::uint32_t result = 0;
    if (m_updater) {
        m_updater->Pause();
    } else {
        DebugPrintf("CUserInterfaceManager::Suspend(), pDUT is NULL\n");
        result = std::uint32_t(-1);
    }
    if (m_manager) {
        m_manager->EndSession();
        m_manager->StopEngine();
    } else {
        DebugPrintf("CUserInterfaceManager::Suspend(), pDM is NULL\n");
        result = std::uint32_t(-1);
    }
    for (CAMsgHandler* h : m_handlers) {
        h->Leave();
        h->Deactivate();
    }
    m_current = nullptr;
    m_app.Events().Flush();
    m_suspended = true;
    return result;
}

std::uint32_t CUserInterfaceManager::Resume()
{
    if (!m_suspended)
        return 0;
    BusyCursor(true);
    if (m_screens) {
        m_screens->LoadLanguagePool(m_app.GetLetter1(), m_app.GetLetter2());
        m_screens->ShowCurrentMask();
    }
    if (!m_manager) {
        DebugPrintf("CUserInterfaceManager::Resume(), pDM is NULL\n");
        BusyCursor(false);
        return std::uint32_t(-1);
    }
    bool free = false;
    for (std::uint32_t i = 0; i < kEngineFreeReads && !m_manager->Quitting(); ++i) {
        if (m_manager->Port().GetState() == OBDTE_STATE_CLOSED) {
            free = true;
            break;
        }
        TimeBaseSleep(kEngineFreeSleepMs);
    }
    if (!free) {
        // A quit ends the wait early: the engine was not found in use.
        if (!m_manager->Quitting())
            DebugPrintf("OBD Tool: ERROR - OBD Tool Engine is in use by another task.\n");
        BusyCursor(false);
        return std::uint32_t(-1);
    }
    if (m_rebuildTables) {
        if (m_screens && m_nodes)
            m_screens->ClearNodeSelection(*m_nodes);
        if (m_nodes)
            m_nodes->Clear();
    }
    if (const std::uint32_t r = m_manager->BuildTables()) {
        BusyCursor(false);
        return r;
    }
    if (m_nodes) {
        m_nodes->Sort();
        if (m_screens)
            m_screens->FillNodeSelection(*m_nodes);
    }
    const std::uint32_t r = SwitchTo(m_app.GetCurrentMask() == OBD_MASK_ADDRESSES ? 0 : 1);
    if (r == 0) {
        m_suspended = false;
        m_rebuildTables = false;
        m_restartRequested = false;
    }
    BusyCursor(false);
    return r;
}

void CUserInterfaceManager::Gesture(std::uint32_t key, bool pressed)
{
    if ((key != OBD_KEY_ADDRESSES && key != OBD_UI_UP_LONG_PRESS) || m_openTime == 0)
        return;
    const std::uint32_t now = TimerServiceGetTimestamp();
    switch (m_gestureState) {
    case kIdle:
        if (key == OBD_KEY_ADDRESSES && pressed) {
            m_gestureState = kHeldOnce;
            m_pressTime = now;
        }
        break;
    case kHeldOnce:
        if (key == OBD_KEY_ADDRESSES && !pressed) {
            if (TimerServiceElapsed(m_pressTime) > kFirstHoldMs) {
                PostEngineeringMode(m_addressesHandler.GetEngineeringMode() == 2 ? 0 : 2);
                m_gestureState = kArmed;
            } else {
                m_gestureState = kIdle;
            }
        }
        break;
    case kArmed:
        if (key == OBD_KEY_ADDRESSES && pressed) {
            m_gestureState = kHeldArmed;
            m_pressTime = now;
        } else if (key == OBD_UI_UP_LONG_PRESS) {
            PostEngineeringMode(1);
            m_gestureState = kArmed;
        }
        break;
    case kHeldArmed:
        if (key == OBD_KEY_ADDRESSES && !pressed) {
            if (TimerServiceElapsed(m_pressTime) > kArmedHoldMs)
                PostEngineeringMode(m_addressesHandler.GetEngineeringMode() == 2 ? 0 : 2);
            m_gestureState = kArmed;
        }
        break;
    default:
        m_gestureState = kIdle;
        break;
    }
}

void CUserInterfaceManager::PostEngineeringMode(std::uint32_t mode)
{
    OBDEvent_T event;
    event.source = OBD_SOURCE_USER_INTERFACE;
    event.code = OBD_UI_ENGINEERING_MODE;
    event.param1 = mode;
    m_app.Events().Post(event);
}

void CUserInterfaceManager::ApplyLeavePromptRule(std::uint8_t master, std::uint16_t mask)
{
    const bool connected = Connected();
    const bool engineering = m_manager && m_manager->GetEngineeringFlag();
    const std::uint8_t ownAddress = m_manager ? m_manager->Port().IsoGetNodeAddress(m_app.GetTerminalNode()) : 255;
    const bool ownMask = mask == OBD_MASK_ADDRESSES || mask == OBD_MASK_CODE_DETAILS_1 ||
                         mask == OBD_MASK_CODE_DETAILS_2 || mask == OBD_MASK_CODE_DETAILS_3 ||
                         mask == OBD_MASK_CODES || mask == OBD_MASK_MESSAGE_CENTER || mask == 0xFFFF;
    if (master == ownAddress && ownMask) {
        m_leavePromptTime = kNoTime;
        m_leavePromptShown = false;
        if (connected && engineering)
            SendAlarmSuppression(true);
        return;
    }
    if (!connected)
        return;
    if (!m_leavePromptShown &&
        (m_leavePromptTime == kNoTime || TimerServiceElapsed(m_leavePromptTime) > kLeavePromptQuietMs)) {
        if (m_screens)
            m_screens->ShowLeavePrompt();
        m_leavePromptShown = true;
        m_leavePromptTime = TimerServiceGetTimestamp();
    }
    if (engineering)
        SendAlarmSuppression(true);
}

void CUserInterfaceManager::SendAlarmSuppression(bool on)
{
    VI* client = m_app.GetMessageCenter();
    if (client == nullptr)
        return;
    const std::uint8_t message[8] = {103, std::uint8_t(on ? 30 : 0), 255, 255, 255, 255, 255, 255};
    VIAPI_SendMessage(message, &client->GetContext());
}
