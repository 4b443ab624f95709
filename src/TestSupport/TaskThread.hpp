#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class IPCTaskBase;

namespace testsupport {

// Runs a task's loop on a thread of its own, as its task-table row would, and
// joins it. A task only ends when told to quit, so a test that returns early
// (a failed ASSERT) would otherwise block for ever in the join. Joining
// therefore waits for the task to end by itself only while the test has not
// failed fatally and for a few seconds at most; then every task thread still
// alive is sent the quit command, and a task that ignores it aborts the test
// program with its name rather than hang until ctest's time-out.
class TaskThread {
public:
    explicit TaskThread(IPCTaskBase& task);
    ~TaskThread();
    TaskThread(const TaskThread&) = delete;
    TaskThread& operator=(const TaskThread&) = delete;

    void Join();
    bool Done() const;
    std::uint32_t Result() const;

private:
    bool WaitDone(std::chrono::milliseconds bound);
    static void QuitAllRunning();

    IPCTaskBase& m_task;
    mutable std::mutex m_lock;
    std::condition_variable m_ended;
    bool m_done = false;
    std::uint32_t m_result = 0;
    std::thread m_thread;
};

} // namespace testsupport
