#include "TimerService/NRVTimer.hpp"

#include <array>
#include <chrono>
#include <mutex>
#include <thread>

#include "OSWrapper/StatusCodes.hpp"
#include "TimerService/TimerService.hpp"

namespace {

// The program defines the expiry header once; the service forgets it when it
// ends, so a later timer (a restarted service) defines it again.
void DefineExpiryHeader()
{
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    if (TimerServiceExpiryMessageDefined())
        return;
    // Type, length of the header, time stamp, sender, reserved.
    const std::array<std::uint32_t, 5> header{MT_TIMER_EXPIRED, 20, 0, 0, 0};
    TimerServiceDefineExpiryMessage(header.data(), sizeof(header));
}

}  // namespace

NRVTimer::NRVTimer() = default;

NRVTimer::NRVTimer(std::uint32_t ownerQueueId) : m_ownerQueueId(ownerQueueId)
{
    DefineExpiryHeader();
}

NRVTimer::~NRVTimer()
{
    Stop();
}

void NRVTimer::SetOwnerQueue(std::uint32_t ownerQueueId)
{
    m_ownerQueueId = ownerQueueId;
    if (ownerQueueId != 0)
        DefineExpiryHeader();
}

std::uint32_t NRVTimer::Start(std::uint32_t type, std::uint32_t durationMs, std::uint32_t timerId)
{
    if (m_ownerQueueId == 0)
        return SC_PARAMETER_ERROR;
    const std::uint32_t timerType = type == TIMER_ONE_SHOT ? TIMER_ONE_SHOT : TIMER_PERIODIC;
    // The header may have been forgotten by a service that ended meanwhile.
    DefineExpiryHeader();
    // A restart under a new id must not leave the old one running.
    if (m_type != 0 && timerId != m_timerId)
        Stop();
    std::uint32_t result;
    // The service may not have created its queue yet during start-up.
    while ((result = TimerServiceAddTimer(timerId, TIMER_REPORT_QUEUE, m_ownerQueueId, timerType, durationMs)) ==
           SC_FAIL) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (result != SC_SUCCESS)
        return result;
    m_type = timerType;
    m_timerId = timerId;
    m_durationMs = durationMs;
    return SC_SUCCESS;
}

std::uint32_t NRVTimer::Stop()
{
    if (m_type == 0)
        return SC_SUCCESS;
    const std::uint32_t result = TimerServiceRemoveTimer(m_timerId, TIMER_REPORT_QUEUE, m_ownerQueueId);
    if (result == SC_SUCCESS) {
        m_type = 0;
        m_timerId = 0;
        m_durationMs = 0;
    }
    return result;
}
