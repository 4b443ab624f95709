#include "UISupport/UICommandRouter.hpp"

#include <algorithm>

#include "DebugHistory/DebugHistory.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/IPCMessageSender.hpp"
#include "UISupport/UIApiLock.hpp"
#include "UISupport/DisplayServicesHistory.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIGlobals.hpp"

namespace {

constexpr std::int32_t kActivationSize = 8;
constexpr std::int32_t kEventSize = 8;
constexpr std::uint8_t kContainerNavigation = 0xD3;
constexpr std::int32_t kWaitForRoom = -1;

std::uint16_t U16(const std::uint8_t* b, int at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); }

bool Forwarded(const std::uint8_t* bytes, std::int32_t length)
{
    switch (bytes[0]) {
    case 0x04:  // VT ESC
    case 0x05:  // VT Change Numeric Value
    case 0x08:  // VT Change String Value
    case 0x66:  // reply to the string-value request
    case 0xA1:  // Enable/Disable Object response
    case 0xA8:  // Change Numeric Value response
    case 0xAD:  // Change Active Mask response
        return true;
    case 0xAF:  // only the containers' navigation notices
        return length > 3 && bytes[3] == kContainerNavigation;
    default:
        return false;
    }
}

struct KeyCode {
    std::uint16_t objectId;
    std::uint8_t pageEvent;
};

// The shared keys and buttons of the pool that every page understands.
constexpr KeyCode kReleasedKeys[] = {
    {1141, UI_PAGE_CANCEL}, {2174, UI_PAGE_CANCEL},   {4045, UI_PAGE_CANCEL}, {1143, UI_PAGE_ACCEPT},
    {4046, UI_PAGE_ACCEPT}, {2175, UI_PAGE_PREVIOUS}, {4024, UI_PAGE_PREVIOUS}, {2176, UI_PAGE_NEXT},
    {4025, UI_PAGE_NEXT},   {2177, UI_PAGE_HELP},
};

UIApiLock& RouterLock()
{
    static UIApiLock lock("CommandRouterAPISem");
    return lock;
}

template <class Work> void WithRouter(Work work)
{
    RouterLock().Run([&] { work(TheUICommandRouter()); });
}

}  // namespace

void UICommandRouter::HandleVTMessage(const std::uint8_t* bytes, std::int32_t length)
{
    if (bytes == nullptr || length <= 0) {
        DebugHistoryLog(DisplayServicesHistory(), "UICommandRouter: pBuffer or length <= 0!!!\n");
        return;
    }
    if (bytes[0] == 0x00 || bytes[0] == 0x01) {
        // The key's handlers see the activation before the page event.
        ForwardMessage(bytes, length);
        MapReleasedKey(bytes, length);
    } else if (Forwarded(bytes, length)) {
        ForwardMessage(bytes, length);
    }
}

void UICommandRouter::MapReleasedKey(const std::uint8_t* bytes, std::int32_t length)
{
    if (length != kActivationSize || bytes[1] != 0)
        return;
    std::uint8_t code = UI_PAGE_NONE;
    if (bytes[0] == 0x00 && bytes[6] == 0) {
        code = UI_PAGE_ALARM_KEY;
    } else {
        const std::uint16_t id = U16(bytes, 2);
        for (const KeyCode& key : kReleasedKeys)
            if (key.objectId == id)
                code = key.pageEvent;
    }
    if (m_pageShown && code != UI_PAGE_NONE)
        SendPageEvent(code, m_currentPage);
}

void UICommandRouter::ForwardMessage(const std::uint8_t* bytes, std::int32_t length)
{
    if (bytes == nullptr || length <= 0)
        return;
    if (static_cast<std::uint32_t>(length) > IPC_LONG_DATA_PAYLOAD) {
        // Long texts cannot travel in a UI support message; say which one was lost.
        DebugHistoryLog(DisplayServicesHistory(),
                        "UICommandRouter: ERROR - message 0x%02X for object %u of %d bytes too long to forward\n",
                        bytes[0], length >= 3 ? U16(bytes, 1) : 0xFFFF, length);
        return;
    }
    for (std::uint32_t queue : m_subscribers)
        if (!IPCMessageSender::SendUISupportMessage(queue, bytes, static_cast<std::uint32_t>(length), kWaitForRoom, 0))
            DebugHistoryLog(DisplayServicesHistory(),
                            "UICommandRouter::ForwardMessage's call to IPCMessageSender::SendUISupportMessage() "
                            "Failed!!!\n");
}

void UICommandRouter::SendPageEvent(std::uint8_t code, std::uint16_t id, std::uint16_t maskId)
{
    std::uint8_t bytes[kEventSize];
    UIPageEvent(code, id).Encode(bytes, kEventSize);
    switch (code) {
    case UI_PAGE_SHOWN:
        m_pageShown = true;
        m_currentPage = id;
        break;
    case UI_PAGE_HIDDEN:
        m_pageShown = false;
        break;
    case UI_PAGE_LEFT_SHOWN:
        m_leftPageShown = true;
        m_leftPage = id;
        m_leftPageMask = maskId;
        break;
    case UI_PAGE_LEFT_HIDDEN:
        m_previousLeftPage = m_leftPage;
        m_previousLeftMask = m_leftPageMask;
        m_leftPageShown = false;
        break;
    default:
        break;
    }
    ForwardMessage(bytes, kEventSize);
}

void UICommandRouter::SendDataMaskEvent(std::uint8_t code, std::uint16_t maskId)
{
    std::uint8_t bytes[kEventSize];
    UIDataMaskEvent(code, maskId).Encode(bytes, kEventSize);
    ForwardMessage(bytes, kEventSize);
}

void UICommandRouter::Subscribe(std::uint32_t queue)
{
    if (std::find(m_subscribers.begin(), m_subscribers.end(), queue) == m_subscribers.end())
        m_subscribers.push_back(queue);
}

void UICommandRouter::CompareVisibleMasks(const std::vector<std::uint16_t>& visible)
{
    if (visible.empty())
        return;
    std::vector<std::uint16_t> remaining;
    for (std::uint16_t mask : m_visibleMasks) {
        if (std::find(visible.begin(), visible.end(), mask) != visible.end()) {
            remaining.push_back(mask);
            continue;
        }
        if (!IsLeftPageMask(mask))
            SendDataMaskEvent(UI_DATA_MASK_NOT_VISIBLE, mask);
        else if (m_leftPageShown && mask == m_leftPageMask)
            SendPageEvent(UI_PAGE_LEFT_HIDDEN, m_leftPage);
    }
    m_visibleMasks = std::move(remaining);
    for (std::uint16_t mask : visible) {
        if (std::find(m_visibleMasks.begin(), m_visibleMasks.end(), mask) != m_visibleMasks.end())
            continue;
        m_visibleMasks.push_back(mask);
        if (!IsLeftPageMask(mask))
            SendDataMaskEvent(UI_DATA_MASK_VISIBLE, mask);
    }
}

void UICommandRouter::TerminalState(std::uint8_t ownAddress, std::uint8_t activeMaster, std::uint16_t maskId,
                                    std::uint8_t state)
{
    const bool active = ownAddress == activeMaster;
    const std::uint8_t low = state & 0x0F;
    if (active) {
        if (low != 1)
            m_stateEventSent = false;
        if (low == 3 || low == 4)
            SendPageEvent(UI_PAGE_TERMINAL_STATE, UI_ANY_ID);
    } else if (!m_stateEventSent && (state & 0x30) == 0x30 && low != 5) {
        SendPageEvent(UI_PAGE_TERMINAL_STATE, UI_ANY_ID);
        m_stateEventSent = true;
    }
    if (active != m_workingSetActive) {
        SendPageEvent(active ? UI_PAGE_WORKING_SET_ACTIVE : UI_PAGE_WORKING_SET_INACTIVE, maskId);
        m_workingSetActive = active;
    }
}

UICommandRouter& TheUICommandRouter()
{
    static UICommandRouter router;
    return router;
}

void CommandRouterSubscribe(std::uint32_t queue)
{
    WithRouter([&](UICommandRouter& r) { r.Subscribe(queue); });
}

void CommandRouterHandleVTMessage(const std::uint8_t* bytes, std::int32_t length)
{
    WithRouter([&](UICommandRouter& r) { r.HandleVTMessage(bytes, length); });
}

void CommandRouterClearSubscribers()
{
    WithRouter([](UICommandRouter& r) { r.ClearSubscribers(); });
}

void CommandRouterPageShown(std::uint16_t handle)
{
    WithRouter([&](UICommandRouter& r) { r.SendPageEvent(UI_PAGE_SHOWN, handle); });
}

void CommandRouterPageHidden(std::uint16_t handle)
{
    WithRouter([&](UICommandRouter& r) { r.SendPageEvent(UI_PAGE_HIDDEN, handle); });
}

void CommandRouterLeftPageShown(std::uint16_t handle, std::uint16_t maskId)
{
    WithRouter([&](UICommandRouter& r) { r.SendPageEvent(UI_PAGE_LEFT_SHOWN, handle, maskId); });
}

void CommandRouterLeftPageHidden(std::uint16_t handle)
{
    WithRouter([&](UICommandRouter& r) { r.SendPageEvent(UI_PAGE_LEFT_HIDDEN, handle); });
}

void CommandRouterWizardEnded()
{
    WithRouter([](UICommandRouter& r) { r.SendPageEvent(UI_PAGE_WIZARD_ENDED, UI_ANY_ID); });
}

void CommandRouterUnitSystemChanged(const std::string& name)
{
    WithRouter([&](UICommandRouter& r) {
        UISetGlobalUnitOfMeasureSystem(name);
        r.SendPageEvent(UI_PAGE_SETTINGS_CHANGED, UI_ANY_ID);
    });
}

void CommandRouterLanguageChanged(const std::string& code)
{
    WithRouter([&](UICommandRouter& r) {
        UISetGlobalLanguage(code);
        r.SendPageEvent(UI_PAGE_SETTINGS_CHANGED, UI_ANY_ID);
    });
}

bool CommandRouterIsWorkingSetActive()
{
    bool active = false;
    WithRouter([&](UICommandRouter& r) { active = r.IsWorkingSetActive(); });
    return active;
}

void CommandRouterTerminalState(std::uint8_t ownAddress, std::uint8_t activeMaster, std::uint16_t maskId,
                                std::uint8_t state)
{
    WithRouter([&](UICommandRouter& r) { r.TerminalState(ownAddress, activeMaster, maskId, state); });
}

void CommandRouterVisibleMasks(const std::vector<std::uint16_t>& visible)
{
    WithRouter([&](UICommandRouter& r) { r.CompareVisibleMasks(visible); });
}

void CommandRouterDestroyLock() { RouterLock().Destroy(); }
