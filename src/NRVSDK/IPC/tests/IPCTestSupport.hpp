#pragma once

#include <atomic>
#include <cfenv>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "IPC/IPCLog.hpp"
#include "IPC/IPCTaskBase.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "TestSupport/SystemManagerStandIn.hpp"
#include "TestSupport/TaskThread.hpp"

namespace ipctest {

// Collects the IPC log lines while alive.
class LogCapture {
public:
    LogCapture()
    {
        m_previous = IPCSetLogObserver([this](std::string_view history, std::string_view line) {
            std::lock_guard<std::mutex> guard(m_lock);
            m_lines.emplace_back(std::string(history) + "|" + std::string(line));
        });
    }
    ~LogCapture() { IPCSetLogObserver(std::move(m_previous)); }

    std::vector<std::string> Lines() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_lines;
    }
    bool Contains(const std::string& historyAndLine) const
    {
        for (const auto& l : Lines())
            if (l == historyAndLine)
                return true;
        return false;
    }
    std::size_t CountContaining(const std::string& part) const
    {
        std::size_t n = 0;
        for (const auto& l : Lines())
            if (l.find(part) != std::string::npos)
                ++n;
        return n;
    }

private:
    mutable std::mutex m_lock;
    std::vector<std::string> m_lines;
    IPCLogObserver m_previous;
};

using testsupport::TaskThread;

inline std::vector<std::uint8_t> ReceiveRaw(std::uint32_t queueId, std::uint32_t timeoutMs = 0)
{
    std::vector<std::uint8_t> buf(2048);
    int n = MsgQReceive(queueId, buf.data(), std::uint32_t(buf.size()), timeoutMs);
    if (n < 0)
        return {};
    buf.resize(std::size_t(n));
    return buf;
}

// Little-endian bytes of 32-bit words, as a message is laid out on the queue.
inline std::vector<std::uint8_t> Words(std::initializer_list<std::uint32_t> words)
{
    std::vector<std::uint8_t> b;
    for (std::uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            b.push_back(std::uint8_t(w >> (8 * i)));
    return b;
}

// The system manager's stand-in, which can also take a consumer that never
// registered through the queue (so the count does not know it).
class TestDriver : public testsupport::SystemManagerStandIn {
public:
    void AddConsumerDirectly(std::uint32_t queueId, std::uint32_t type)
    {
        SimpleDataConsumers().AddConsumer(queueId, type, 0);
    }
};

}  // namespace ipctest
