#pragma once

#include <cstdint>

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
