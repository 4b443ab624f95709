#include "NetworkInfo/UserIM/CUserIM.hpp"

#include "NetworkInfo/CNIMApp.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "SystemState/TimeBaseWait.hpp"
#include "TimerService/TimerService.hpp"

namespace {

constexpr std::uint32_t kQueueDepth = 100;
constexpr std::uint32_t kStartPauseMs = 200;
constexpr std::uint32_t kHiddenViewHoldMs = 5000;
constexpr std::uint32_t kEngineFreeChecks = 19;
constexpr std::uint32_t kEngineFreeGapMs = 100;

// Long-press states.
constexpr std::uint32_t kReleased = 0;
constexpr std::uint32_t kPressed = 1;
constexpr std::uint32_t kDone = 2;
constexpr std::uint32_t kLongEnough = 4;

}  // namespace

void CUserIM::BusyCursor(bool on)
{
    if (CNIMPages* pages = m_app.Pages())
        pages->SetBusyCursor(on);
}

std::uint32_t CUserIM::Fail(std::uint32_t code)
{
    BusyCursor(false);
    m_busy = false;
    return code;
}

void CUserIM::Started()
{
    m_startTime = TimerServiceGetTimestamp();
    // 0 means not started to the long press.
    if (m_startTime == 0)
        m_startTime = 1;
}

std::uint32_t CUserIM::Initialize()
{
    m_busy = true;
    BusyCursor(true);
    TimeBaseSleep(kStartPauseMs);

    CNIMQueue& queue = m_app.Events();
    if (!queue.Create(kQueueDepth)) {
        DebugPrintf("Network Info: ERROR - couldn't create event queue.\n");
        return Fail(std::uint32_t(-1));
    }
    queue.SetName("NimEventQueue");
    queue.SetOpen(true);

    if (const std::uint32_t r =
            m_app.Buses().Initialize(m_app.Attribute(1) != 0, m_app.Attribute(2) != 0, m_app.CCDPresent())) {
        DebugPrintf("Network Info: ERROR - couldn't initialize bus table.\n");
        return Fail(r);
    }
    if (const std::uint32_t r = m_app.Updater().Initialize()) {
        DebugPrintf("Network Info: ERROR - couldn't initialize data updater.\n");
        return Fail(r);
    }
    CNIMPages* pages = m_app.Pages();
    const std::uint32_t r = pages != nullptr
                                ? pages->InitializeObjects(m_app.MessageCenter(), m_app.Letter1(), m_app.Letter2())
                                : NIM_MODULE_VI << 16 | 1;
    if (r != 0) {
        DebugPrintf("Network Info: ERROR - couldn't initialize VI objects.\n");
        return Fail(r);
    }
    Suspend();
    Resume();
    Started();
    return Fail(0);
}

std::uint32_t CUserIM::Run()
{
    CNIMQueue& queue = m_app.Events();
    std::uint32_t last = 0;
    NIMEvent_T event;
    for (;;) {
        if (m_app.Quitting())
            break;
        // A wait without end fails only once the queue itself is gone (the
        // OS wrapper shut down): nothing can come any more.
        if (!queue.Receive(event, true))
            break;
        if (event.source == NIM_SOURCE_MESSAGE_CENTER && event.type == NIM_MC_QUIT)
            break;
        if (event.source == NIM_SOURCE_MESSAGE_CENTER)
            last = HandleToolEvent(event);
        else if (m_active != nullptr && m_active->IsActive())
            last = m_active->HandleEvent(event);
    }
    queue.SetOpen(false);
    m_app.Updater().Close();
    return last;
}

std::uint32_t CUserIM::HandleToolEvent(const NIMEvent_T& event)
{
    switch (event.type) {
    case NIM_MC_LANGUAGE:
        if (!m_suspended) {
            if (CNIMPages* pages = m_app.Pages())
                pages->LoadLanguage(char(event.a), char(event.b));
            if (m_active != nullptr && m_active->IsActive())
                return m_active->HandleEvent(event);
        }
        return 0;
    case NIM_MC_CONTROLLERS_KEY:
    case NIM_MC_BUS_KEY: {
        const bool controllers = event.type == NIM_MC_CONTROLLERS_KEY;
        std::uint32_t r = 0;
        if (event.a == 0) {
            m_busy = true;
            m_app.SetStartPage(controllers ? NIM_PAGE_CONTROLLERS : NIM_PAGE_BUS);
            if (m_suspended) {
                r = Resume();
                Started();
                m_longPress = kReleased;
            } else {
                r = SelectHandler(controllers ? 0 : 1);
            }
            m_busy = false;
        }
        TrackLongPress(controllers ? NIM_KEY_CONTROLLERS : NIM_KEY_BUS, event.a != 0);
        return r;
    }
    case NIM_MC_ADDRESS_LOST:
        if (!m_suspended)
            return m_app.Engine().AddressConflict(event.a, std::uint8_t(event.b));
        return 0;
    case NIM_MC_ADDRESS_CLAIMED:
        if (!m_suspended)
            return m_app.Engine().NamesTableChanged(event.a);
        return 0;
    case NIM_MC_CLEAR_TABLES:
        m_clearRequested = true;
        return 0;
    case NIM_MC_SUSPEND:
        return Suspend();
    default:
        return 0;
    }
}

void CUserIM::TrackLongPress(std::uint16_t button, bool pressed)
{
    if (button != NIM_KEY_CONTROLLERS || m_startTime == 0 || m_hiddenView)
        return;
    if (m_longPress == kReleased && pressed) {
        m_longPress = kPressed;
        m_pressStart = TimerServiceGetTimestamp();
    } else if (m_longPress == kPressed && !pressed) {
        m_longPress = TimerServiceElapsed(m_pressStart) > kHiddenViewHoldMs ? kLongEnough : kReleased;
    }
    if (m_longPress == kLongEnough) {
        m_hiddenView = true;
        NIMEvent_T event;
        event.source = NIM_SOURCE_OPERATOR;
        event.type = NIM_OPERATOR_HIDDEN_VIEW;
        m_app.Events().Post(event);
        m_longPress = kDone;
    }
}

std::uint32_t CUserIM::SelectHandler(std::uint32_t index)
{
    CNIMPages* pages = m_app.Pages();
    if (pages == nullptr)
        return NIM_MODULE_VI << 16 | 1;
    CMsgHandler& next = pages->Handler(index);
    if (m_active == &next)
        return 0;
    std::uint32_t r = 0;
    if (m_active != nullptr && m_active->IsActive())
        if ((r = m_active->Exit()) != 0)
            return r;
    if (!next.IsActive())
        if ((r = next.Activate()) != 0)
            return r;
    r = next.Enter();
    if (r == 0)
        m_active = &next;
    return r;
}

std::uint32_t CUserIM::Suspend()
{
    m_app.Updater().Suspend();
    if (CNIMPages* pages = m_app.Pages()) {
        for (std::uint32_t i = 0; i < 2; ++i) {
            pages->Handler(i).Exit();
            pages->Handler(i).Deactivate();
        }
    }
    m_active = nullptr;
    m_hiddenView = false;
    m_app.Events().Flush();
    m_suspended = true;
    return 0;
}

std::uint32_t CUserIM::Resume()
{
    if (!m_suspended)
        return 0;
    CNIMPages* pages = m_app.Pages();
    BusyCursor(true);
    if (pages != nullptr) {
        pages->ShowExtendedViewIndicator(false);
        pages->LoadLanguage(m_app.Letter1(), m_app.Letter2());
        pages->ShowMask(m_app.StartPage());
    }
    bool free = false;
    for (std::uint32_t i = 0; i < kEngineFreeChecks && !free; ++i) {
        free = m_app.Engine().Engine().GetState() == OBDTE_STATE_CLOSED;
        if (!free && i + 1 < kEngineFreeChecks)
            TimeBaseSleep(kEngineFreeGapMs);
    }
    std::uint32_t r;
    if (!free) {
        DebugPrintf("Network Info: ERROR - OBD Tool Engine is in use by another task.\n");
        r = std::uint32_t(-1);
    } else {
        if (m_clearRequested) {
            m_app.Buses().ClearNodes(0);
            m_app.Buses().ClearNodes(1);
        }
        r = SelectHandler(m_app.StartPage() == NIM_PAGE_CONTROLLERS ? 0 : 1);
        if (r == 0) {
            m_suspended = false;
            m_clearRequested = false;
        }
    }
    BusyCursor(false);
    return r;
}
