#pragma once

#include <atomic>
#include <cfenv>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "IPC/IPCLog.hpp"
#include "IPC/IPCObjectNames.hpp"
#include "IPC/IPCTaskBase.hpp"
#include "OSWrapper/Assert.hpp"
#include "OSWrapper/MsgQ.hpp"

namespace ipctest {

// Waits for something another thread does; the bound only keeps a broken
// build from hanging, it is never what a test waits for.
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = std::chrono::seconds(10))
{
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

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

// Collects assertion reports instead of stopping the thread.
class AssertCapture {
public:
    AssertCapture() { m_previous = SetAssertionHandler(&Record); }
    ~AssertCapture()
    {
        SetAssertionHandler(m_previous);
        std::lock_guard<std::mutex> guard(Lock());
        Reports().clear();
    }
    static std::vector<std::string> Get()
    {
        std::lock_guard<std::mutex> guard(Lock());
        return Reports();
    }

private:
    static void Record(const char* expression, const char*, int)
    {
        std::lock_guard<std::mutex> guard(Lock());
        Reports().emplace_back(expression);
    }
    static std::mutex& Lock()
    {
        static std::mutex m;
        return m;
    }
    static std::vector<std::string>& Reports()
    {
        static std::vector<std::string> r;
        return r;
    }
    AssertionHandler m_previous;
};

// Runs a task's loop on its own thread, as its thread function would, and
// joins it.
class TaskThread {
public:
    explicit TaskThread(IPCTaskBase& task)
        : m_thread([this, &task] {
              std::fesetround(FE_TOWARDZERO);
              m_result = task.Run();
              m_done = true;
          })
    {
    }
    ~TaskThread() { Join(); }
    void Join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    bool Done() const { return m_done; }
    std::uint32_t Result() const { return m_result; }

private:
    std::atomic<bool> m_done{false};
    std::atomic<std::uint32_t> m_result{0};
    std::thread m_thread;
};

inline std::vector<std::uint8_t> ReceiveRaw(std::uint32_t queueId, std::uint32_t timeoutMs = 0)
{
    std::vector<std::uint8_t> buf(2048);
    int n = MsgQReceive(queueId, buf.data(), std::uint32_t(buf.size()), timeoutMs);
    if (n < 0)
        return {};
    buf.resize(std::size_t(n));
    return buf;
}

// Stands in for the system manager: owns "SystemManagerQ", keeps the last
// task command and broadcasts start, stop and quit to the tasks subscribed.
class TestDriver : public IPCTaskBase {
public:
    TestDriver() : IPCTaskBase(COMP_SYSTEM_MANAGER, 250, 0, IPCGetObjectName(IPC_SYSTEM_MANAGER_QUEUE_ID), -1, 64) {}

    std::uint32_t InitializeTask() override
    {
        std::uint32_t status = Initialize(0);
        const std::uint32_t commands[] = {MT_TASK_START_COMMAND, MT_TASK_STOP_COMMAND, MT_TASK_QUIT_COMMAND};
        AddSimpleDataMessageTypes(commands, 3);
        return status;
    }
    // A consumer that never registered through the queue (so the count does
    // not know it).
    void AddConsumerDirectly(std::uint32_t queueId, std::uint32_t type)
    {
        SimpleDataConsumers().AddConsumer(queueId, type, 0);
    }
    // Ends the driver once every task has unregistered from it.
    void End()
    {
        IPCMessageHeader quit{MT_TASK_QUIT_COMMAND, 20, 0, 0, 0};
        MsgQSend(GetQueueId(), &quit, 20, MSGQ_WAIT_FOREVER);
    }
};

}  // namespace ipctest
