#pragma once

#include <cstddef>
#include <cstdint>

// Between the service and the clocks that drive it; not for other modules.

// The 2 ms tick: when the earliest timer is due at `now`, asks the service
// for an expiry check (without waiting). True when it asked.
bool TimerServiceTick(std::uint32_t now);
// Lets the service measure its wait for the next expiry on a newly
// installed clock.
void TimerServiceClockChanged();
// Waits until the service has handled every command sent before this call;
// returns at once when the service is not running.
void TimerServiceSync();

// Where a service that watches a clock running by itself wakes for its
// timers, given the next expiry of every timer in use (count above 0): at
// the earliest, or, when more timers fall due within one tick after it, at
// the last of those, so that one check reports them all and none is reported
// more than a tick after it fell due.
std::uint32_t TimerServiceGroupedWake(const std::uint32_t* expiries, std::size_t count);
