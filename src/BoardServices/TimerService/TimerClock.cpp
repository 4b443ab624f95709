#include "TimerService/TimerClock.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "TimerService/TimerService.hpp"
#include "TimerService/TimerServiceInternal.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// Never destroyed: threads still running while the program's statics go at
// exit (the timer task among them) read the time base through it.
SteadyTimerClock& SteadyClock()
{
    static SteadyTimerClock* const clock = new SteadyTimerClock;
    return *clock;
}

std::atomic<TimerClock*> g_clock{nullptr};

// The epoch is the first read, so the time base starts at 0 like the
// device's tick counter does at power-on.
Clock::time_point Epoch()
{
    static const Clock::time_point epoch = Clock::now();
    return epoch;
}

// Now, read after the epoch is fixed, so never before it.
Clock::time_point Now()
{
    Epoch();
    return Clock::now();
}

// Whole ticks since the epoch, in milliseconds, not yet wrapped to 32 bits.
std::uint64_t TickMsAt(Clock::time_point t)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t - Epoch()).count();
    return static_cast<std::uint64_t>(ms) / TIMER_SERVICE_TICK_MS * TIMER_SERVICE_TICK_MS;
}

}  // namespace

std::uint32_t TimerClock::MsUntil(std::uint32_t timeBase)
{
    const std::int32_t until = TimestampDiff(timeBase, NowMs());
    return until <= 0 ? 1u : static_cast<std::uint32_t>(until) + TIMER_SERVICE_TICK_MS - 1;
}

std::uint32_t SteadyTimerClock::NowMs() { return static_cast<std::uint32_t>(TickMsAt(Now())); }

std::uint32_t SteadyTimerClock::MsUntil(std::uint32_t timeBase)
{
    const Clock::time_point now = Now();
    const std::uint64_t base = TickMsAt(now);
    const std::int32_t ahead = TimestampDiff(timeBase, static_cast<std::uint32_t>(base));
    if (ahead <= 0)
        return 1;
    // The time base moves in whole ticks: an odd target is reached by the
    // tick after it.
    const std::uint64_t target = base + static_cast<std::uint64_t>(ahead);
    const std::uint64_t tickMs = (target + TIMER_SERVICE_TICK_MS - 1) / TIMER_SERVICE_TICK_MS * TIMER_SERVICE_TICK_MS;
    const Clock::time_point reached = Epoch() + std::chrono::milliseconds(tickMs);
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(reached - now).count();
    return static_cast<std::uint32_t>(std::max<std::int64_t>(1, wait));
}

TimerClock* TimerServiceSetClock(TimerClock* clock)
{
    if (clock == &SteadyClock())
        clock = nullptr;
    TimerClock* previous = g_clock.exchange(clock, std::memory_order_acq_rel);
    TimerServiceClockChanged();
    return previous;
}

TimerClock& TimerServiceGetClock()
{
    TimerClock* clock = g_clock.load(std::memory_order_acquire);
    return clock != nullptr ? *clock : SteadyClock();
}

std::uint32_t TimerServiceGetTimestamp()
{
    return TimerServiceGetClock().NowMs();
}

std::int32_t TimestampDiff(std::uint32_t a, std::uint32_t b)
{
    // Unsigned subtraction wraps modulo 2^32; reading the result as two's
    // complement gives the signed distance across the wrap.
    return static_cast<std::int32_t>(a - b);
}

std::uint32_t TimerServiceElapsed(std::uint32_t t)
{
    return TimerServiceGetTimestamp() - t;
}
