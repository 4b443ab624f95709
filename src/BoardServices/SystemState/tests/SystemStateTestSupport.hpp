/*
 * Helpers for tests that watch tasks on other threads: the lit LEDs as one value, a short pause,
 * and a power manager whose suspend the test controls. Its counters share one mutex, since the
 * task changes them while the test reads them.
 */
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "Board/BoardSim.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "SystemState/PowerManagement.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/PlatformEnvironment.hpp"
#include "TestSupport/WaitFor.hpp"

using testsupport::WaitFor;

// Gives a task the chance to do what it must not do yet.
inline void LetTasksRun()
{
    // Real time, not the stepped clock, whose movement could itself make a wait run out.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

enum class Led { Dark, A, B, Both };

inline Led LedShown()
{
    // One snapshot for both outputs, so the two tests below agree.
    const BoardLedOutputs o = BoardSimGetLedOutputs();
    if (o.a && o.b)
        return Led::Both;
    if (o.a)
        return Led::A;
    if (o.b)
        return Led::B;
    return Led::Dark;
}

inline std::ostream& operator<<(std::ostream& os, Led led)
{
    // Indexed by the enum value, so the order must match Led.
    const char* names[] = {"dark", "A", "B", "both"};
    return os << names[static_cast<int>(led)];
}

// Records the power requests; a suspend lasts until the test ends it.
class FakePowerManager : public IPowerManager {
public:
    void Suspend() override
    {
        std::unique_lock<std::mutex> lock(m_lock);
        ++m_suspends;
        m_changed.notify_all();
        // Waiting releases the lock, so Suspends() can be read meanwhile. Comparing counts keeps
        // an early Wake() from being lost: one wake stored beforehand satisfies the first suspend
        // at once.
        m_changed.wait(lock, [this] { return m_wakes >= m_suspends; });
    }
    void PowerOff() override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_powerOffs;
    }
    void Reboot() override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_reboots;
    }
    // Ends the current suspend with the reason the ignition controller reports.
    void Wake(std::uint32_t reason)
    {
        // The reason is in place before the task can resume and read it.
        BoardSimSetWakeReason(reason);
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_wakes;
        m_changed.notify_all();
    }
    // Every suspend from now on ends at once.
    void WakeForGood()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // More than a test can suspend, with room left in an int for later Wake() calls.
        m_wakes = 1 << 30;
        m_changed.notify_all();
    }
    int Suspends()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_suspends;
    }
    int PowerOffs()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_powerOffs;
    }
    int Reboots()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_reboots;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_suspends = 0;
    int m_wakes = 0;
    int m_powerOffs = 0;
    int m_reboots = 0;
};
