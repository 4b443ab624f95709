#include "TestSupport/TaskThread.hpp"

#include <algorithm>
#include <cfenv>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "IPC/IPCIds.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/IPCTaskBase.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "TestSupport/WaitFor.hpp"

namespace testsupport {

namespace {

// How long a passing test's task may take to end after the test told it to.
constexpr std::chrono::milliseconds kEndBound = kWaitBound;
// How long a task may take to end once it was sent the quit command.
constexpr std::chrono::seconds kQuitBound{5};
constexpr std::uint32_t kQuitSendTimeoutMs = 100;

std::mutex g_runningLock;
std::vector<IPCTaskBase*> g_running;

} // namespace

TaskThread::TaskThread(IPCTaskBase& task) : m_task(task)
{
    {
        std::lock_guard<std::mutex> guard(g_runningLock);
        g_running.push_back(&task);
    }
    m_thread = std::thread([this] {
        std::fesetround(FE_TOWARDZERO);
        const std::uint32_t result = m_task.Run();
        {
            std::lock_guard<std::mutex> guard(g_runningLock);
            std::erase(g_running, &m_task);
        }
        std::lock_guard<std::mutex> guard(m_lock);
        m_result = result;
        m_done = true;
        m_ended.notify_all();
    });
}

TaskThread::~TaskThread() { Join(); }

bool TaskThread::Done() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_done;
}

std::uint32_t TaskThread::Result() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_result;
}

bool TaskThread::WaitDone(std::chrono::milliseconds bound)
{
    std::unique_lock<std::mutex> guard(m_lock);
    return m_ended.wait_for(guard, bound, [this] { return m_done; });
}

void TaskThread::QuitAllRunning()
{
    std::lock_guard<std::mutex> guard(g_runningLock);
    for (IPCTaskBase* task : g_running) {
        const std::uint32_t queue = task->GetQueueId();
        if (queue == 0)
            continue;
        const auto quit = IPCMakeMessage<IPCTaskCommandMessage>(MT_TASK_QUIT_COMMAND);
        MsgQSend(queue, &quit, sizeof quit, kQuitSendTimeoutMs);
    }
}

void TaskThread::Join()
{
    if (!m_thread.joinable())
        return;
    const bool failed = ::testing::Test::HasFatalFailure();
    if (!WaitDone(failed ? std::chrono::milliseconds(0) : kEndBound)) {
        if (!failed)
            ADD_FAILURE() << "task " << (m_task.GetQueueName() ? m_task.GetQueueName() : "(unnamed)")
                          << " did not end; every test task is told to quit";
        QuitAllRunning();
        if (!WaitDone(kQuitBound)) {
            std::fprintf(stderr, "task %s did not quit when told to; the test program ends here\n",
                         m_task.GetQueueName() ? m_task.GetQueueName() : "(unnamed)");
            std::fflush(stderr);
            std::abort();
        }
    }
    m_thread.join();
}

} // namespace testsupport
