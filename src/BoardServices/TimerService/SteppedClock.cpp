#include "TimerService/SteppedClock.hpp"

#include "TimerService/TimerService.hpp"
#include "TimerService/TimerServiceInternal.hpp"

SteppedClock::SteppedClock(std::uint32_t startMs) : m_now(startMs) {}

SteppedClock::~SteppedClock()
{
    if (&TimerServiceGetClock() == this)
        TimerServiceSetClock(nullptr);
}

std::uint32_t SteppedClock::NowMs()
{
    return m_now.load(std::memory_order_acquire);
}

void SteppedClock::Tick(std::uint32_t ms)
{
    const std::uint32_t now = m_now.load(std::memory_order_relaxed) + ms;
    m_now.store(now, std::memory_order_release);
    if (&TimerServiceGetClock() != this)
        return;
    // A check is handled before time moves on, so the reports carry the time
    // at which each timer fell due.
    if (TimerServiceTick(now))
        TimerServiceSync();
}

void SteppedClock::Advance(std::uint32_t ms)
{
    std::lock_guard<std::mutex> lock(m_stepLock);
    // Timers started just before the step must be in the table first.
    TimerServiceSync();
    while (ms > 0) {
        const std::uint32_t step = ms < TIMER_SERVICE_TICK_MS ? ms : TIMER_SERVICE_TICK_MS;
        Tick(step);
        ms -= step;
    }
}

void SteppedClock::Jump(std::uint32_t ms)
{
    std::lock_guard<std::mutex> lock(m_stepLock);
    TimerServiceSync();
    Tick(ms);
}

void SteppedClock::Settle()
{
    TimerServiceSync();
}
