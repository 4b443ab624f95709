#include "IPC/IPCConsumerParams.hpp"

#include <cstring>

#include "IPC/IPCLog.hpp"
#include "IPC/IPCMessage.hpp"
#include "OSWrapper/LastError.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "TimerService/TimerService.hpp"

namespace {
// Repeated failures are logged at most once a second, and only every 20th.
constexpr std::uint32_t kFailureLogIntervalMs = 1000;
constexpr std::uint32_t kFailureLogEvery = 20;
}  // namespace

std::uint32_t IPCConsumerParamsBase::PostToQueue(const void* message, std::int32_t timeout, std::uint32_t priority)
{
    IPCMessageHeader header;
    std::memcpy(&header, message, sizeof(header));

    // Compared as a signed difference: the counter wraps after 49.7 days and
    // an unsigned compare would then skip this consumer until it wraps again.
    if (m_nextDueValid && TimestampDiff(header.TimeStamp, m_nextDueTime) < 0)
        return SC_SUCCESS;
    if (m_minimumPeriod != 0) {
        m_nextDueTime = header.TimeStamp + m_minimumPeriod;
        m_nextDueValid = true;
    }

    if (MsgQSend(m_consumerQueueId, message, header.MessageLength, static_cast<std::uint32_t>(timeout), priority) == 0)
        return SC_SUCCESS;

    const std::uint32_t error = GetLastErrorCE();
    if (header.TimeStamp - m_lastLoggedFailure > kFailureLogIntervalMs && m_failureCount % kFailureLogEvery == 0) {
        m_lastLoggedFailure = header.TimeStamp;
        IPCSevereLog("IPC: ERROR - queue send failed in IPCConsumerParamsBase::PostToQueue (queueId=%p(%u), "
                     "MessageType=0x%08x, timeout=%d, priority=%d, errno=0x%08x, cnt=%u)\n",
                     reinterpret_cast<void*>(std::uintptr_t(m_consumerQueueId)), m_consumerQueueId,
                     header.MessageType, timeout, int(priority), error, m_failureCount);
    }
    ++m_failureCount;
    return SC_QUEUE_SEND_ERROR;
}
