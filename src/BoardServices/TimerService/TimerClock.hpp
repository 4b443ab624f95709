#pragma once

#include <cstdint>

// The one source of the program's time base. The default is a steady clock;
// tests install a SteppedClock (SteppedClock.hpp) and move time by hand.
class TimerClock {
public:
    virtual ~TimerClock() = default;
    // The time base in milliseconds (a multiple of the 2 ms tick).
    virtual std::uint32_t NowMs() = 0;
    // True when time moves by itself, so the service must run its own 2 ms tick
    // to notice due timers; a hand-stepped clock runs the tick when stepped.
    virtual bool RunsByItself() const = 0;
    // For a clock that runs by itself: milliseconds to wait from now until the
    // time base has reached timeBase (at least 1 while it has not). Without a
    // finer view of the clock, one tick more than the difference is safe.
    virtual std::uint32_t MsUntil(std::uint32_t timeBase);
};

// The host's steady clock in 2 ms steps, counted from its first use in the
// program (so the time base starts at 0).
class SteadyTimerClock final : public TimerClock {
public:
    std::uint32_t NowMs() override;
    bool RunsByItself() const override { return true; }
    // To the instant the time base turns to timeBase, rounded up to the
    // millisecond: a wait ends on that tick, not one later.
    std::uint32_t MsUntil(std::uint32_t timeBase) override;
};

// Installs the clock every time-base read and every timer uses from now on;
// nullptr restores the steady clock. Returns the clock that was installed
// (nullptr when it was the steady one). Install it while no timers run: the
// time base jumps to the new clock's value.
TimerClock* TimerServiceSetClock(TimerClock* clock);
TimerClock& TimerServiceGetClock();
