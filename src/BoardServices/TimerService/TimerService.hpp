#pragma once

#include <cstdint>

// The program's millisecond time base and its timers.
//
// The time base comes from one clock (TimerClock.hpp): a steady clock that
// ticks every 2 ms by default, or a hand-stepped clock installed by tests.
// The timer service task "TmrService" keeps up to MAX_TIMERS one-shot or
// periodic timers and reports each expiry either as a message on the owner's
// queue or by giving an event. Adds and removes from any thread pass through
// the service's command queue "TimerServiceQ", so they apply in the order sent.

constexpr std::uint32_t MAX_TIMERS = 50;
constexpr std::uint32_t TIMER_SERVICE_TICK_MS = 2;

// Reporting methods.
constexpr std::uint32_t TIMER_REPORT_QUEUE = 1;
constexpr std::uint32_t TIMER_REPORT_EVENT = 2;

// Timer types.
constexpr std::uint32_t TIMER_ONE_SHOT = 1;
constexpr std::uint32_t TIMER_PERIODIC = 2;

// The message an NRVTimer's expiry arrives as: the 20-byte IPC header (type,
// length 20, time stamp 0, sender 0, reserved 0), then the timer id at byte 20
// and the time of the expiry check at byte 24; 28 bytes in all.
constexpr std::uint32_t MT_TIMER_EXPIRED = 0x02040023;
constexpr std::uint32_t TIMER_EXPIRED_MESSAGE_SIZE = 28;
constexpr std::uint32_t TIMER_EXPIRED_TIMER_ID_OFFSET = 20;
constexpr std::uint32_t TIMER_EXPIRED_TIME_OFFSET = 24;

// Where an expiry is reported: a queue id (method 1) or, for method 2, the
// address of the SemaphoreBase (normally a BinarySemaphore) that is given at
// every expiry. Pointer width, because it may carry an address.
using TimerTarget = std::uintptr_t;

// Spawns the service task once (row 0/1100 "TmrService") and returns when it
// has its command queue. 0, or 79 (SC_TASK_SPAWN_ERROR) with
// "TimerService: ERROR - failed to initialize.\n". Needs OSWrapperInit and the
// platform task rows loaded.
std::uint32_t TimerServiceInit();
// Sends the quit command and waits for the task to end. Timers are forgotten;
// TimerServiceInit may start the service again.
void TimerServiceExit();

// The time base: u32 milliseconds, 2 ms steps, wraps after about 49.7 days.
std::uint32_t TimerServiceGetTimestamp();
// a minus b as a signed 32-bit number: correct across the wrap as long as the
// two stamps are less than about 24.8 days apart.
std::int32_t TimestampDiff(std::uint32_t a, std::uint32_t b);
// Time base minus t.
std::uint32_t TimerServiceElapsed(std::uint32_t t);

// 0, 37 (bad argument, with a "DESIGN ERROR" text), or 81 when the service's
// queue does not exist yet. Adding a timer with the same (timerId,
// reportingMethod, target) restarts it with the new type and duration.
std::uint32_t TimerServiceAddTimer(std::uint32_t timerId, std::uint32_t reportingMethod, TimerTarget target,
                                   std::uint32_t timerType, std::uint32_t durationMs);
// 0, or 81 when the service is not running. Removing an event timer returns
// once the service has let go of the event, so it may be destroyed then.
std::uint32_t TimerServiceRemoveTimer(std::uint32_t timerId, std::uint32_t reportingMethod, TimerTarget target);

// Defines the header put in front of the timer id and time of every queue
// report (size: a non-zero multiple of 4). 0; 37 for no header or a bad size;
// 81 when already defined; 23 when out of memory. The service forgets it when
// it ends.
std::uint32_t TimerServiceDefineExpiryMessage(const void* header, std::uint32_t size);
bool TimerServiceExpiryMessageDefined();
