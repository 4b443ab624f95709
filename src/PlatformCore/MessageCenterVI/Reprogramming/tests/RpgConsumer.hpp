#pragma once

#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "IPC/IPCMessage.hpp"
#include "IPC/IPCTaskBase.hpp"
#include "TimerService/TimerService.hpp"

namespace rpg_test {

// One message as a consumer got it, with the time base when it came.
struct Heard {
    std::uint32_t type;
    std::vector<std::uint8_t> bytes;
    std::uint32_t at = 0;
    std::uint32_t Word(std::size_t offset) const
    {
        std::uint32_t w = 0;
        std::memcpy(&w, bytes.data() + offset, 4);
        return w;
    }
    std::string Text(std::size_t offset) const { return reinterpret_cast<const char*>(bytes.data() + offset); }
};

// Stands for the user interface (or any consumer) of the reprogramming
// tasks: subscribes to the given producers' types and keeps what it hears.
// It keeps listening while the test stops the tasks.
class RpgConsumer : public IPCTaskBase {
public:
    using Subscriptions = std::vector<std::pair<const char*, std::uint32_t>>;

    RpgConsumer(const char* queue, Subscriptions subscriptions)
        : IPCTaskBase(COMP_PLATFORM_UI, 10, 1, queue, -1, 72), m_subscriptions(std::move(subscriptions))
    {
    }
    std::vector<Heard> Take()
    {
        std::lock_guard guard(m_lock);
        return std::exchange(m_heard, {});
    }
    std::vector<Heard> Peek()
    {
        std::lock_guard guard(m_lock);
        return m_heard;
    }

protected:
    // The manager's start goes to its consumers one after another, so a task
    // started first can publish before this consumer has its own start, when
    // a task would turn the message away: the tests read what every start
    // publishes, so this one listens from its initialisation on.
    bool AcceptMessage(const IPCMessage* message) override
    {
        return (message != nullptr && Subscribed(message->Type())) || IPCTaskBase::AcceptMessage(message);
    }
    std::uint32_t InitializeTask() override
    {
        const std::uint32_t status = IPCTaskBase::InitializeTask();
        for (const auto& [producer, type] : m_subscriptions)
            RegisterForSimpleData(producer, type, 0);
        return status;
    }
    void ProcessMessage(const IPCMessage& message) override
    {
        if (message.Type() == MT_TASK_STOP_COMMAND)
            return;
        if (Subscribed(message.Type())) {
            std::lock_guard guard(m_lock);
            m_heard.push_back({message.Type(),
                               std::vector<std::uint8_t>(message.Bytes(), message.Bytes() + message.Size()),
                               TimerServiceGetTimestamp()});
            return;
        }
        IPCTaskBase::ProcessMessage(message);
    }

private:
    bool Subscribed(std::uint32_t type) const
    {
        for (const auto& subscription : m_subscriptions)
            if (type == subscription.second)
                return true;
        return false;
    }

    Subscriptions m_subscriptions;
    std::mutex m_lock;
    std::vector<Heard> m_heard;
};

}  // namespace rpg_test
