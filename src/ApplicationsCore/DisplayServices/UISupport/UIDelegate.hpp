#pragma once

#include <cstdint>

// Binds a handler to an event class: the router hands a delegate the raw
// bytes, the delegate builds its own event from them and calls the handler.
class UIDelegate {
public:
    UIDelegate() = default;
    UIDelegate(const UIDelegate&) = delete;
    UIDelegate& operator=(const UIDelegate&) = delete;
    virtual ~UIDelegate() = default;
    virtual int Invoke(const std::uint8_t* bytes, std::int32_t length) = 0;
};

template <class Event> class UINonTypedDelegate final : public UIDelegate {
public:
    using Function = int (*)(Event* event);
    explicit UINonTypedDelegate(Function function) : m_function(function) {}

    int Invoke(const std::uint8_t* bytes, std::int32_t length) override
    {
        Event event(bytes, length);
        return m_function != nullptr ? m_function(&event) : 0;
    }

private:
    Function m_function;
};

template <class Owner, class Event, class Result = void> class UITypedDelegate final : public UIDelegate {
public:
    using Member = Result (Owner::*)(Event* event);
    UITypedDelegate(Owner* owner, Member member) : m_owner(owner), m_member(member) {}

    int Invoke(const std::uint8_t* bytes, std::int32_t length) override
    {
        Event event(bytes, length);
        (m_owner->*m_member)(&event);
        return 0;
    }

private:
    Owner* m_owner;
    Member m_member;
};
