#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "TimerService/TimerClock.hpp"

// A clock that moves only when a test steps it. Stepping runs the service's
// 2 ms tick for every step and returns only after the service has applied
// every command sent before the step and reported every timer that fell due,
// so the expiry messages are already in their queues: no test has to sleep.
//
//     SteppedClock clock;
//     TimerServiceSetClock(&clock);
//     ... start timers ...
//     clock.Advance(200);   // timers due within 200 ms have been reported
class SteppedClock final : public TimerClock {
public:
    explicit SteppedClock(std::uint32_t startMs = 0);
    // Restores the steady clock when this one is still installed.
    ~SteppedClock() override;
    SteppedClock(const SteppedClock&) = delete;
    SteppedClock& operator=(const SteppedClock&) = delete;

    std::uint32_t NowMs() override;
    bool RunsByItself() const override { return false; }

    // Moves time on by ms in 2 ms ticks (an odd last millisecond is one short
    // tick), checking for due timers at every tick.
    void Advance(std::uint32_t ms);
    // Moves time on by ms in one single tick, as a late tick would: a timer
    // that fell due anywhere within is checked once, at the new time.
    void Jump(std::uint32_t ms);
    // Waits until the service has applied every command sent so far.
    void Settle();

private:
    void Tick(std::uint32_t ms);

    std::mutex m_stepLock;               // one stepper at a time
    std::atomic<std::uint32_t> m_now;    // written under m_stepLock, read by any thread
};
