#pragma once

#include <cstdint>
#include <string>

// One subscription a consumer task holds at a producer's queue. The producer
// is found by name on the first send, so a subscription may be made before the
// producer exists; the task loop retries it until it is through.
class IPCProducerParams {
public:
    enum State : std::int32_t { STATE_NEW = 0, STATE_REGISTERED = 1, STATE_UNREGISTER_PENDING = 2, STATE_UNREGISTERED = 3 };

    IPCProducerParams(std::uint32_t consumerQueueId, const char* producerQueueName, std::uint32_t messageType,
                      std::uint32_t minimumPeriod, std::int32_t domainId, std::uint32_t regionId,
                      std::uint32_t partitionId, std::uint32_t furtherWord, std::uint32_t registerType,
                      std::uint32_t unregisterType);
    // Sends the unregistration when registered or pending.
    virtual ~IPCProducerParams();
    IPCProducerParams(const IPCProducerParams&) = delete;
    IPCProducerParams& operator=(const IPCProducerParams&) = delete;

    std::uint32_t FormatAndSendMessage(std::uint32_t messageType);
    std::uint32_t SendRegistration();
    std::uint32_t SendUnregistration();
    std::uint32_t ProcessPending();
    // A subscription that never reached its producer has nothing to undo: it
    // is marked unregistered so that the loop drops it instead of sending it.
    void AbandonIfNew()
    {
        if (m_state == STATE_NEW)
            m_state = STATE_UNREGISTERED;
    }

    // Same producer name, consumer queue, type and message pair; period and the
    // other words do not count.
    bool IsEqual(const IPCProducerParams& other) const;

    void SetConsumerQueueId(std::uint32_t queueId) { m_consumerQueueId = queueId; }
    std::uint32_t GetConsumerQueueId() const { return m_consumerQueueId; }
    std::uint32_t GetProducerQueueId() const { return m_producerQueueId; }
    const std::string& GetProducerQueueName() const { return m_producerQueueName; }
    std::uint32_t GetMessageType() const { return m_messageType; }
    std::int32_t GetState() const { return m_state; }

private:
    std::uint32_t FindProducer();

    std::uint32_t m_consumerQueueId;
    std::string m_producerQueueName;
    std::uint32_t m_producerQueueId = 0;
    std::uint32_t m_messageType;
    std::uint32_t m_minimumPeriod;
    std::int32_t m_domainId;
    std::uint32_t m_regionId;
    std::uint32_t m_partitionId;
    std::uint32_t m_furtherWord;
    std::int32_t m_state = STATE_NEW;
    std::uint32_t m_registerType;
    std::uint32_t m_unregisterType;
};
