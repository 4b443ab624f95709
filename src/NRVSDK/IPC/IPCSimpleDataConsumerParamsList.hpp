#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "IPC/IPCConsumerParams.hpp"
#include "OSWrapper/MutualExclusionSemaphore.hpp"

// The consumers of a task's simple data, and the last message of each type the
// task declared, which a consumer gets the moment it registers (so a task that
// starts late still receives the start command). Any thread may publish.
class IPCSimpleDataConsumerParamsList {
public:
    IPCSimpleDataConsumerParamsList() = default;
    IPCSimpleDataConsumerParamsList(const IPCSimpleDataConsumerParamsList&) = delete;
    IPCSimpleDataConsumerParamsList& operator=(const IPCSimpleDataConsumerParamsList&) = delete;

    // The sender id stamped on every message published.
    void SetQueueId(std::uint32_t queueId);
    std::uint32_t GetQueueId() const;

    void AddMessageTypes(const std::uint32_t* types, std::uint32_t count);
    std::uint32_t AddConsumer(std::uint32_t queueId, std::uint32_t messageType, std::uint32_t minimumPeriod);
    std::uint32_t RemoveConsumer(std::uint32_t queueId, std::uint32_t messageType, bool deleteIt);
    // Stamps the sender and the time into message, posts it to every consumer
    // of its type and keeps it when the type is declared. The status of the
    // last consumer sent to (0 when none).
    std::uint32_t SendToConsumers(void* message, std::int32_t timeout, std::uint32_t priority);

    std::size_t ConsumerCount() const;
    // The stored copy of the last message of a declared type: its buffer size
    // (0 when nothing is stored yet) and, when out is given, its bytes.
    std::uint32_t LastMessageBufferSize(std::uint32_t messageType) const;

private:
    struct LastMessage {
        std::unique_ptr<std::uint8_t[]> buf;
        std::uint32_t length = 0;  // size of buf; it only grows
    };
    void StoreLastMessage(const void* message);

    std::vector<std::unique_ptr<IPCSimpleDataConsumerParams>> m_consumers;
    std::map<std::uint32_t, LastMessage> m_lastMessages;
    std::uint32_t m_queueId = 0;
    // Guards the consumers and the stored messages: publishers on several
    // threads and a registration replaying the stored copy touch both.
    mutable MutualExclusionSemaphore m_lock;
};
