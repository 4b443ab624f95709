#include "SystemState/TimeBaseWait.hpp"

#include <chrono>
#include <thread>

#include "OSWrapper/LastError.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "TimerService/TimerClock.hpp"
#include "TimerService/TimerService.hpp"

namespace {

// A hand-stepped clock does not move while we wait, so the wait is cut into
// short host slices and the time base read again after each.
constexpr std::uint32_t kSliceMs = 2;

std::uint32_t HostWait(std::uint32_t remaining)
{
    if (TimerServiceGetClock().RunsByItself())
        return remaining + 1;  // the time base moves in 2 ms steps; never wake a step early for good
    return remaining < kSliceMs ? remaining : kSliceMs;
}

}  // namespace

std::int32_t TimeBaseLeft(std::uint32_t ms, std::uint32_t start)
{
    return static_cast<std::int32_t>(ms) - TimestampDiff(TimerServiceGetTimestamp(), start);
}

std::uint32_t TimeBaseHostSlice(std::uint32_t left) { return HostWait(left); }

int TimeBaseReceive(std::uint32_t queueId, void* buffer, std::uint32_t size, std::uint32_t start,
                    std::uint32_t timeoutMs)
{
    if (timeoutMs == TIME_BASE_WAIT_FOREVER)
        return MsgQReceive(queueId, buffer, size, MSGQ_WAIT_FOREVER);
    for (;;) {
        const std::int32_t left = static_cast<std::int32_t>(timeoutMs) - TimestampDiff(TimerServiceGetTimestamp(), start);
        const std::uint32_t wait = left <= 0 ? 0 : HostWait(static_cast<std::uint32_t>(left));
        const int n = MsgQReceive(queueId, buffer, size, wait);
        if (n >= 0)
            return n;
        if (!MsgQIsTimeout(GetLastErrorCE()))
            return n;
        if (left <= 0) {
            SetLastErrorCE(SC_IPC_TIMEOUT_STATUS);
            return -1;
        }
    }
}

void TimeBaseSleep(std::uint32_t ms)
{
    TimeBaseSleep(ms, TimerServiceGetTimestamp());
}

void TimeBaseSleep(std::uint32_t ms, std::uint32_t start)
{
    for (;;) {
        const std::int32_t left = static_cast<std::int32_t>(ms) - TimestampDiff(TimerServiceGetTimestamp(), start);
        if (left <= 0)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(HostWait(static_cast<std::uint32_t>(left))));
    }
}
