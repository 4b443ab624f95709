#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "IPC/IPCConsumerParams.hpp"
#include "IPC/IPCDataObjectKey.hpp"

class IPCDataObject;

// The consumers of one data-object manager. Used on the producer task's
// thread only, so it takes no lock.
class IPCConsumerParamsList {
public:
    explicit IPCConsumerParamsList(const IPCDataObjectKey* key = nullptr) : m_key(key) {}
    ~IPCConsumerParamsList();
    IPCConsumerParamsList(const IPCConsumerParamsList&) = delete;
    IPCConsumerParamsList& operator=(const IPCConsumerParamsList&) = delete;

    // Appends a consumer (no duplicate check) and, with attach, attaches it to
    // the region; the status is that of the attach.
    std::uint32_t AddConsumer(std::uint32_t queueId, std::uint32_t minimumPeriod, std::uint32_t regionId,
                              std::uint32_t partitionId, std::uint32_t domainId, std::uint32_t furtherWord,
                              bool attach);
    std::uint32_t RemoveConsumer(std::uint32_t queueId, std::uint32_t regionId, std::uint32_t partitionId,
                                 std::uint32_t domainId, bool deleteIt);
    void RemoveAllConsumers(bool deleteThem);
    std::uint32_t PostToConsumers(IPCDataObject* object, std::int32_t timeout, std::uint32_t priority);
    // One consumer: the object checks the size (a common data object writes
    // its key then) and hears of a failed post. The last failure's status.
    static std::uint32_t PostTo(IPCConsumerParams& consumer, IPCDataObject& object, std::int32_t timeout,
                                std::uint32_t priority);
    bool HasKey(const IPCDataObjectKey* key) const;

    std::size_t Size() const { return m_consumers.size(); }
    IPCConsumerParams* Last() { return m_consumers.empty() ? nullptr : m_consumers.back().get(); }
    IPCConsumerParams* At(std::size_t i) { return m_consumers[i].get(); }

private:
    std::vector<std::unique_ptr<IPCConsumerParams>> m_consumers;
    const IPCDataObjectKey* m_key;
};
