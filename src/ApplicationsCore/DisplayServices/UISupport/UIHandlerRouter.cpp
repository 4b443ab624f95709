#include "UISupport/UIHandlerRouter.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "IPC/IPCIds.hpp"
#include "IPC/IPCMessage.hpp"
#include "TimerService/TimerService.hpp"
#include "UISupport/UICommandRouter.hpp"
#include "UISupport/UIManager.hpp"

namespace {

constexpr std::uint32_t kShortRecord = sizeof(IPCShortDataMessage);
constexpr std::uint32_t kLongRecord = sizeof(IPCLongDataMessage);
constexpr std::uint32_t kPayloadOffset = offsetof(IPCShortDataMessage, Payload);
constexpr std::uint32_t kTimerBytesOffset = IPC_HEADER_SIZE;
constexpr std::int32_t kTimerBytes = 8;
constexpr std::uint8_t kChangeActiveMaskResponse = 0xAD;

std::atomic<std::uint32_t> g_nextHandle{0};

bool ObjectIdAfterCode(std::uint8_t code)
{
    switch (code) {
    case 0x04:
    case 0x05:
    case 0x08:
    case 0x66:
    case 0xA1:
    case 0xA8:
    case 0xAF:
    case UI_DATA_MASK_VISIBLE:
    case UI_DATA_MASK_NOT_VISIBLE:
    case UI_PAGE_WIZARD_ENDED:
        return true;
    default:
        return code >= UI_PAGE_SHOWN && code <= UI_PAGE_WORKING_SET_INACTIVE;
    }
}

// Bytes the payload does not hold read as 0xFF, so a short one names no object.
std::uint16_t IdAt(const std::uint8_t* p, std::int32_t length, std::int32_t at)
{
    const std::uint8_t low = at < length ? p[at] : 0xFF;
    const std::uint8_t high = at + 1 < length ? p[at + 1] : 0xFF;
    return static_cast<std::uint16_t>(low | high << 8);
}

}  // namespace

UIHandlerRouter::~UIHandlerRouter() = default;

bool UIHandlerRouter::ProcessMessage(const IPCMessage& message)
{
    if (message.Bytes() == nullptr)
        return false;
    switch (message.Type()) {
    case UISupportMessage: {
        const std::uint32_t record = message.Length();
        if (record != kShortRecord && record != kLongRecord)
            return true;
        if (message.Size() < record)
            return true;
        // A payload length beyond the record would read past it.
        const std::uint32_t length = message.Word(IPC_HEADER_SIZE);
        if (length > record - kPayloadOffset)
            return true;
        Decode(message.Bytes() + kPayloadOffset, static_cast<std::int32_t>(length));
        return true;
    }
    case MT_TIMER_EXPIRED: {
        if (message.Size() < kTimerBytesOffset + kTimerBytes)
            return true;
        const auto timerId = static_cast<std::uint16_t>(message.Word(kTimerBytesOffset));
        Dispatch(UI_EVENT_TIMER, timerId, message.Bytes() + kTimerBytesOffset, kTimerBytes);
        return true;
    }
    default:
        return false;
    }
}

void UIHandlerRouter::Decode(const std::uint8_t* p, std::int32_t length)
{
    if (p == nullptr || length <= 0)
        return;
    std::uint8_t type = p[0];
    if (type == kChangeActiveMaskResponse)
        UIManager::TakeChangeActiveMaskResponse(p, length);
    std::uint16_t objectId = UI_ANY_ID;
    if (type == 0x00 || type == 0x01) {
        type = UI_EVENT_BUTTON_ACTIVATION;
        objectId = IdAt(p, length, 2);
    } else if (ObjectIdAfterCode(type)) {
        objectId = IdAt(p, length, 1);
    }
    if (type == UI_PAGE_SHOWN)
        m_shownPage = objectId;
    else if (type == UI_PAGE_LEFT_SHOWN)
        m_leftPage = objectId;
    Dispatch(type, objectId, p, length);
}

void UIHandlerRouter::Collect(const UIHandlerKey& key,
                              std::vector<std::pair<std::uint32_t, UIDelegate*>>& collected) const
{
    const auto [first, last] = m_registrations.equal_range(key);
    for (auto it = first; it != last; ++it)
        if (it->second)
            collected.emplace_back(it->first.GetRegistrationHandle(), it->second.get());
}

void UIHandlerRouter::Dispatch(std::uint8_t type, std::uint16_t objectId, const std::uint8_t* bytes,
                               std::int32_t length)
{
    std::vector<std::pair<std::uint32_t, UIDelegate*>> collected;
    const auto lookUp = [&](std::uint16_t object) {
        if (m_shownPage != UI_ANY_ID)
            Collect(UIHandlerKey(type, object, m_shownPage), collected);
        if (m_leftPage != UI_ANY_ID)
            Collect(UIHandlerKey(type, object, m_leftPage), collected);
        Collect(UIHandlerKey(type, object, UI_ANY_ID), collected);
    };
    if (objectId != UI_ANY_ID)
        lookUp(objectId);
    lookUp(UI_ANY_ID);
    if (collected.empty())
        return;
    std::stable_sort(collected.begin(), collected.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    ++m_dispatchDepth;
    for (const auto& [handle, delegate] : collected) {
        if (std::find(m_removedHandles.begin(), m_removedHandles.end(), handle) != m_removedHandles.end())
            continue;
        delegate->Invoke(bytes, length);
    }
    if (--m_dispatchDepth == 0) {
        m_removed.clear();
        m_removedHandles.clear();
    }
}

std::uint32_t UIHandlerRouter::Add(std::uint8_t type, std::uint16_t objectId, std::uint16_t pageHandle,
                                   std::unique_ptr<UIDelegate> delegate)
{
    const std::uint32_t handle = g_nextHandle.fetch_add(1);
    // Among equal keys a new registration goes last.
    m_byHandle.emplace(handle,
                       m_registrations.emplace(UIHandlerKey(type, objectId, pageHandle, handle), std::move(delegate)));
    return handle;
}

void UIHandlerRouter::RemoveHandler(std::uint32_t handle)
{
    if (handle == UIHandlerKey::kNoHandle)
        return;
    const auto found = m_byHandle.find(handle);
    if (found == m_byHandle.end())
        return;
    const Registrations::iterator it = found->second;
    m_byHandle.erase(found);
    if (m_dispatchDepth > 0) {
        // The dispatch under way may still hold the delegate in its list.
        m_removedHandles.push_back(handle);
        m_removed.push_back(std::move(it->second));
    }
    m_registrations.erase(it);
}

void UIHandlerRouter::SetQueue(std::uint32_t queue)
{
    m_queue = queue;
    CommandRouterSubscribe(queue);
}

UIHandlerRouter& TheUIHandlerRouter()
{
    static UIHandlerRouter router;
    return router;
}
