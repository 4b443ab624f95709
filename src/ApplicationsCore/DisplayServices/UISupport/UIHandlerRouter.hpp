#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "UISupport/UIDelegate.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIHandlerKey.hpp"

class IPCMessage;

// Hands the user interface task's UI support messages and timer expiries to
// the delegates registered for them. Lives in the user interface task's
// thread only; no lock.
class UIHandlerRouter {
public:
    UIHandlerRouter() = default;
    UIHandlerRouter(const UIHandlerRouter&) = delete;
    UIHandlerRouter& operator=(const UIHandlerRouter&) = delete;
    virtual ~UIHandlerRouter();

    // True for a UI support message or a timer expiry, handled or not; the
    // caller passes any other message on.
    bool ProcessMessage(const IPCMessage& message);

    template <class Owner, class Event, class Result>
    std::uint32_t AddHandler(std::type_identity_t<Owner>* owner, Result (Owner::*member)(Event*), std::uint16_t objectId,
                             std::uint16_t pageHandle)
    {
        return Add(Event::kEventType, objectId, pageHandle,
                   std::make_unique<UITypedDelegate<Owner, Event, Result>>(owner, member));
    }
    template <class Event>
    std::uint32_t AddHandler(int (*function)(Event*), std::uint16_t objectId, std::uint16_t pageHandle)
    {
        return Add(Event::kEventType, objectId, pageHandle, std::make_unique<UINonTypedDelegate<Event>>(function));
    }
    // Page events (and data mask events) are registered by their code; id is
    // a page handle (a mask id) or 0xFFFF.
    template <class Owner, class Event, class Result>
    std::uint32_t AddPageEventHandler(std::type_identity_t<Owner>* owner, Result (Owner::*member)(Event*), std::uint8_t code,
                                      std::uint16_t id)
    {
        return Add(code, id, UI_ANY_ID, std::make_unique<UITypedDelegate<Owner, Event, Result>>(owner, member));
    }
    template <class Owner, class Result>
    std::uint32_t AddTimerHandler(std::type_identity_t<Owner>* owner, Result (Owner::*member)(UITimerEvent*), std::uint16_t timerId)
    {
        return Add(UI_EVENT_TIMER, timerId, UI_ANY_ID,
                   std::make_unique<UITypedDelegate<Owner, UITimerEvent, Result>>(owner, member));
    }

    // Nothing for 0x0FFFFFFF or a handle not registered. A handler may remove
    // registrations (its own too) while it runs: a removed delegate is not
    // called again and is freed once the dispatch ends.
    void RemoveHandler(std::uint32_t handle);

    // The user interface task's queue, subscribed at the command router.
    void SetQueue(std::uint32_t queue);
    std::uint32_t GetQueue() const { return m_queue; }

    std::uint16_t GetShownPageHandle() const { return m_shownPage; }
    std::uint16_t GetLeftPageHandle() const { return m_leftPage; }
    std::size_t GetRegistrationCount() const { return m_registrations.size(); }

    // Decodes one payload (a terminal message, page or data mask event) and
    // dispatches it; what ProcessMessage does with a UI support message.
    void Decode(const std::uint8_t* payload, std::int32_t length);
    void Dispatch(std::uint8_t type, std::uint16_t objectId, const std::uint8_t* bytes, std::int32_t length);

private:
    std::uint32_t Add(std::uint8_t type, std::uint16_t objectId, std::uint16_t pageHandle,
                      std::unique_ptr<UIDelegate> delegate);
    void Collect(const UIHandlerKey& key, std::vector<std::pair<std::uint32_t, UIDelegate*>>& collected) const;

    using Registrations = std::multimap<UIHandlerKey, std::unique_ptr<UIDelegate>>;
    Registrations m_registrations;
    // Each registration by its handle: pages come and go by the hundred at
    // the task's start and stop, and a removal does not walk the map.
    std::unordered_map<std::uint32_t, Registrations::iterator> m_byHandle;
    // Delegates removed during a dispatch, freed when it ends, and their
    // handles, which are skipped in the collected list.
    std::vector<std::unique_ptr<UIDelegate>> m_removed;
    std::vector<std::uint32_t> m_removedHandles;
    int m_dispatchDepth = 0;
    std::uint16_t m_shownPage = 0xFFFF;
    std::uint16_t m_leftPage = 0xFFFF;
    std::uint32_t m_queue = 0;
};

// The one router of the program, passed to every page, field and coordinator.
UIHandlerRouter& TheUIHandlerRouter();
