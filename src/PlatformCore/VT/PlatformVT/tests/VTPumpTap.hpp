#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "MessageLibrary/VTMessagePump.hpp"

// Takes everything a pump delivers, in place of the terminal thread that
// would, and keeps copies: a history of what came, and a queue from which the
// test takes messages to run the stage itself, one at a time. A message of no
// kind ends it.
class VTPumpTap {
public:
    struct Posted {
        std::vector<std::uint8_t> bytes;
        std::int32_t kind;
        std::uint32_t source;
    };

    explicit VTPumpTap(VTMessagePump& pump) : m_pump(pump), m_thread([this] { Run(); }) {}
    ~VTPumpTap()
    {
        const std::uint8_t stop[8] = {};
        m_pump.Post(VTMessage::kNoSource, stop, sizeof stop, VT_MSG_KIND_NONE);
        m_thread.join();
    }
    VTPumpTap(const VTPumpTap&) = delete;
    VTPumpTap& operator=(const VTPumpTap&) = delete;

    // The next message not taken yet (real time, a guard only); null when
    // none came.
    std::unique_ptr<VTMessage> Next()
    {
        std::unique_lock lock(m_lock);
        if (!m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return !m_queue.empty(); }))
            return nullptr;
        std::unique_ptr<VTMessage> next = std::move(m_queue.front());
        m_queue.pop_front();
        return next;
    }

    // Sends a marker through the pump and checks that it comes next: nothing
    // else had been posted before it.
    bool NothingBefore(std::uint8_t marker = 0x7E)
    {
        const std::uint8_t bytes[8] = {marker, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        m_pump.Post(VTMessage::kNoSource, bytes, sizeof bytes, VT_MSG_KIND_PROPRIETARY);
        const std::unique_ptr<VTMessage> next = Next();
        return next != nullptr && next->GetCommand() == marker && next->GetSource() == VTMessage::kNoSource;
    }

    // Everything posted and not yet taken: a marker sent through the pump
    // closes the list. Null at the end when the marker never came.
    std::vector<std::unique_ptr<VTMessage>> TakeAll(std::uint8_t marker = 0x7E)
    {
        const std::uint8_t bytes[8] = {marker, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        m_pump.Post(VTMessage::kNoSource, bytes, sizeof bytes, VT_MSG_KIND_PROPRIETARY);
        std::vector<std::unique_ptr<VTMessage>> taken;
        for (;;) {
            std::unique_ptr<VTMessage> next = Next();
            if (next != nullptr && next->GetCommand() == marker && next->GetSource() == VTMessage::kNoSource)
                return taken;
            const bool lost = next == nullptr;
            taken.push_back(std::move(next));
            if (lost)
                return taken;
        }
    }

    // What a message holds, as the history keeps it.
    static Posted Copy(const VTMessage& message)
    {
        const std::uint8_t* b = message.GetBuffer();
        return {std::vector<std::uint8_t>(b, b + message.GetMessageLength()), message.GetKind(), message.GetSource()};
    }

    // Waits (real time, a guard only) until count messages have come.
    bool WaitForCount(std::size_t count)
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_all.size() >= count; });
    }
    std::vector<Posted> All()
    {
        std::lock_guard lock(m_lock);
        return m_all;
    }

private:
    void Run()
    {
        for (;;) {
            VTMessage* message = m_pump.Receive();
            if (message == nullptr)
                return;
            if (message->GetKind() == VT_MSG_KIND_NONE) {
                m_pump.ReleaseMessage(message);
                return;
            }
            auto copy = std::make_unique<VTLargeMessage>();
            copy->CopyFrom(*message);
            m_pump.ReleaseMessage(message);
            std::lock_guard lock(m_lock);
            m_all.push_back(Copy(*copy));
            m_queue.push_back(std::move(copy));
            m_changed.notify_all();
        }
    }

    VTMessagePump& m_pump;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Posted> m_all;
    std::deque<std::unique_ptr<VTMessage>> m_queue;
    std::thread m_thread;
};
