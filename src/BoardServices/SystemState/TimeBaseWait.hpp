#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

// Waits measured on the program's time base rather than the host's clock, so
// that a hand-stepped clock drives the board tasks' time-outs as it drives the
// timers. With the steady clock these are ordinary timed waits.

constexpr std::uint32_t TIME_BASE_WAIT_FOREVER = 0xFFFFFFFFu;

// Receives one message from the queue, waiting at most timeoutMs of the time
// base counted from start (a time-base stamp taken by the caller). Returns the
// byte count, or -1 with the thread's last error set (SC_IPC_TIMEOUT_STATUS
// for a time-out).
int TimeBaseReceive(std::uint32_t queueId, void* buffer, std::uint32_t size, std::uint32_t start,
                    std::uint32_t timeoutMs);
// Sleeps until ms of the time base have passed since start (a stamp the
// caller took before doing what others may see, so that a stepped clock
// cannot move on unnoticed in between).
void TimeBaseSleep(std::uint32_t ms, std::uint32_t start);
void TimeBaseSleep(std::uint32_t ms);

// What is left of a wait of ms counted from start (0 or less: over), and how
// much of it the host may sleep at once: all of it on the steady clock, a
// short slice on a hand-stepped one, which moves only between looks.
std::int32_t TimeBaseLeft(std::uint32_t ms, std::uint32_t start);
std::uint32_t TimeBaseHostSlice(std::uint32_t left);

// Waits on `changed`, with `lock` held, until done() holds or ms of the time
// base have passed since start (TIME_BASE_WAIT_FOREVER: no limit). Whoever
// makes done() true notifies `changed` after changing it under `lock`, so the
// waiter wakes on the change itself. True when done() holds.
template <typename Done>
bool TimeBaseWaitUntil(std::condition_variable& changed, std::unique_lock<std::mutex>& lock, std::uint32_t ms,
                       std::uint32_t start, Done done)
{
    if (ms == TIME_BASE_WAIT_FOREVER) {
        changed.wait(lock, done);
        return true;
    }
    for (;;) {
        if (done())
            return true;
        const std::int32_t left = TimeBaseLeft(ms, start);
        if (left <= 0)
            return false;
        changed.wait_for(lock, std::chrono::milliseconds(TimeBaseHostSlice(static_cast<std::uint32_t>(left))));
    }
}

// Marks a task's end for whoever must outlive it. Launched is set before the
// spawn, as the task may be running before its handle is stored.
class TaskEndLatch {
public:
    void SetLaunched(bool launched)
    {
        std::lock_guard guard(m_lock);
        m_launched = launched;
    }
    void MarkEnded()
    {
        std::lock_guard guard(m_lock);
        m_ended = true;
        m_changed.notify_all();
    }
    // True at once for a task never launched, else once it has ended, waiting
    // at most ms of the time base counted from start.
    bool WaitForEnd(std::uint32_t ms, std::uint32_t start)
    {
        std::unique_lock lock(m_lock);
        if (!m_launched)
            return true;
        return TimeBaseWaitUntil(m_changed, lock, ms, start, [this] { return m_ended; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_launched = false;
    bool m_ended = false;
};
