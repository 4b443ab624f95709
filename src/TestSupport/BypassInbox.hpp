#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "ISO11783/CANBypass.hpp"
#include "TestSupport/WaitFor.hpp"

namespace testsupport {

// What reaches the nodes a test attaches to the bypass with OnMessage; one
// inbox for all of them (the bypass's callbacks carry no context).
class BypassInbox {
public:
    using Bytes = std::vector<std::uint8_t>;

    static BypassInbox& Instance()
    {
        static BypassInbox inbox;
        return inbox;
    }
    static void OnMessage(const std::uint8_t* data, const CANBypassMessage* message)
    {
        BypassInbox& self = Instance();
        std::lock_guard lock(self.m_lock);
        self.m_messages.emplace_back(data, data + message->dataLength);
        self.m_changed.notify_all();
    }
    void Clear()
    {
        std::lock_guard lock(m_lock);
        m_messages.clear();
    }
    // What came so far, left in the inbox.
    std::vector<Bytes> Peek()
    {
        std::lock_guard lock(m_lock);
        return m_messages;
    }
    // Waits (real time, a guard only) for a message with that function code;
    // takes it and the ones before it. Empty when none came.
    Bytes Take(std::uint8_t code)
    {
        std::unique_lock lock(m_lock);
        Bytes found;
        m_changed.wait_for(lock, kWaitBound, [&] {
            for (auto it = m_messages.begin(); it != m_messages.end(); ++it)
                if (!it->empty() && (*it)[0] == code) {
                    found = *it;
                    m_messages.erase(m_messages.begin(), it + 1);
                    return true;
                }
            return false;
        });
        return found;
    }
    // Waits (real time, a guard only) until count messages are in; takes
    // them all. Fewer when they did not come.
    std::vector<Bytes> TakeCount(std::size_t count)
    {
        std::unique_lock lock(m_lock);
        m_changed.wait_for(lock, kWaitBound, [&] { return m_messages.size() >= count; });
        std::vector<Bytes> taken;
        taken.swap(m_messages);
        return taken;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Bytes> m_messages;
};

} // namespace testsupport
