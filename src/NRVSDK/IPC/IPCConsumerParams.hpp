#pragma once

#include <cstdint>

// One consumer registered at a producer: where to send, how often at most,
// and the bookkeeping that throttles the log of a dead or full consumer queue.
class IPCConsumerParamsBase {
public:
    IPCConsumerParamsBase(std::uint32_t consumerQueueId, std::uint32_t minimumPeriodMs)
        : m_consumerQueueId(consumerQueueId), m_minimumPeriod(minimumPeriodMs)
    {
    }
    virtual ~IPCConsumerParamsBase() = default;

    // Sends MessageLength bytes of message unless the consumer's period has not
    // elapsed since the last message sent to it (then 0, nothing sent). A failed
    // send returns SC_QUEUE_SEND_ERROR and is logged throttled; the consumer
    // stays registered.
    virtual std::uint32_t PostToQueue(const void* message, std::int32_t timeout, std::uint32_t priority);

    std::uint32_t GetConsumerQueueId() const { return m_consumerQueueId; }
    std::uint32_t GetMinimumPeriod() const { return m_minimumPeriod; }
    std::uint32_t GetFailureCount() const { return m_failureCount; }

protected:
    std::uint32_t m_consumerQueueId;
    std::uint32_t m_minimumPeriod;  // ms; 0 = every message
    std::uint32_t m_nextDueTime = 0;
    // The due time means nothing until a message has been sent with a period:
    // comparing against an initial 0 would skip every stamp past half the
    // counter's range.
    bool m_nextDueValid = false;
    std::uint32_t m_lastLoggedFailure = 0;
    std::uint32_t m_failureCount = 0;
};

// A consumer of one simple-data message type.
class IPCSimpleDataConsumerParams : public IPCConsumerParamsBase {
public:
    IPCSimpleDataConsumerParams(std::uint32_t consumerQueueId, std::uint32_t messageType, std::uint32_t minimumPeriodMs)
        : IPCConsumerParamsBase(consumerQueueId, minimumPeriodMs), m_messageType(messageType)
    {
    }

    std::uint32_t GetMessageType() const { return m_messageType; }
    // A queue id of 0 matches any consumer of the type.
    bool Matches(std::uint32_t queueId, std::uint32_t messageType) const
    {
        return messageType == m_messageType && (queueId == 0 || queueId == m_consumerQueueId);
    }

private:
    std::uint32_t m_messageType;
};

// A consumer of a data object's updates, attached to the producer's region.
class IPCConsumerParams : public IPCConsumerParamsBase {
public:
    IPCConsumerParams(std::uint32_t consumerQueueId, std::uint32_t minimumPeriodMs, std::uint32_t regionId,
                      std::uint32_t partitionId, std::uint32_t domainId, std::uint32_t furtherWord)
        : IPCConsumerParamsBase(consumerQueueId, minimumPeriodMs),
          m_domainId(domainId),
          m_regionId(regionId),
          m_partitionId(partitionId),
          m_furtherWord(furtherWord)
    {
    }

    // Every given non-zero value must be equal.
    bool Matches(std::uint32_t queueId, std::uint32_t regionId, std::uint32_t partitionId,
                 std::uint32_t domainId) const
    {
        return (queueId == 0 || queueId == m_consumerQueueId) && (regionId == 0 || regionId == m_regionId) &&
               (partitionId == 0 || partitionId == m_partitionId) && (domainId == 0 || domainId == m_domainId);
    }

    std::uint32_t GetDomainId() const { return m_domainId; }
    std::uint32_t GetRegionId() const { return m_regionId; }
    std::uint32_t GetPartitionId() const { return m_partitionId; }
    std::uint32_t GetFurtherWord() const { return m_furtherWord; }

private:
    std::uint32_t m_domainId;
    std::uint32_t m_regionId;
    std::uint32_t m_partitionId;
    std::uint32_t m_furtherWord;
};
