#pragma once

#include <cstdint>
#include <memory>

#include "IPC/IPCConsumerParamsList.hpp"
#include "IPC/IPCDataObjectKey.hpp"
#include "IPC/IPCMessage.hpp"

class IPCDataObject;
class IPCDataObjectFactory;
class MemoryPartition;

// Keeps the copies of one data object kind and rotates them, so the producer
// writes the next version while consumers still read the last: write copy ->
// published -> superseded -> write copy again with a new change count.
class IPCDataObjectManager {
public:
    // Copies built by the factory; a manager with a factory needs at least two.
    IPCDataObjectManager(const IPCDataObjectKey& key, std::int32_t copyCount, IPCDataObjectFactory* factory,
                         bool ownedByList);
    // One copy given by the caller (which keeps owning it).
    IPCDataObjectManager(const IPCDataObjectKey& key, IPCDataObject* object, MemoryPartition* partition,
                         bool ownedByList);
    // Copies handed over later with SetManagedObjects.
    IPCDataObjectManager(const IPCDataObjectKey& key, bool ownedByList);
    virtual ~IPCDataObjectManager();
    IPCDataObjectManager(const IPCDataObjectManager&) = delete;
    IPCDataObjectManager& operator=(const IPCDataObjectManager&) = delete;

    bool SetManagedObjects(std::int32_t count, IPCDataObject** objects);

    IPCDataObject* GetCurrentObject() const;
    IPCDataObject* GetPublishedObject() const;
    // Publishes the write copy: it becomes the published one, the next copy is
    // prepared for writing, and its update message goes to every consumer.
    // SC_PARAMETER_ERROR, with nothing rotated or posted, for any other copy.
    std::uint32_t Publish(IPCDataObject* copy, std::int32_t timeout, std::uint32_t priority);
    // The rotation alone, for a producer that sends the update message by its
    // own means: the consumer list, or null for a copy that is not the write copy.
    IPCConsumerParamsList* Publish(IPCDataObject* copy);
    bool HasKey(const IPCDataObjectKey* key) const;

    std::uint32_t AddCommonDataConsumer(const IPCMessage& registration);
    std::uint32_t AddDataConsumer(const IPCMessage& registration);
    std::uint32_t RemoveCommonDataConsumer(const IPCMessage& registration);
    std::uint32_t RemoveDataConsumer(const IPCMessage& registration);

    const IPCDataObjectKey& GetKey() const { return m_key; }
    bool IsOwnedByList() const { return m_ownedByList; }
    std::int32_t GetCopyCount() const { return m_copyCount; }
    IPCDataObject* GetCopy(std::int32_t index) const;
    std::int32_t GetWriteIndex() const { return m_writeIndex; }
    std::int32_t GetPublishedIndex() const { return m_publishedIndex; }
    IPCConsumerParamsList& Consumers() { return m_consumers; }

private:
    void SelectWriteObject(std::int32_t index);
    void PostPublishedTo(IPCConsumerParams* consumer);
    MemoryPartition* CopiesPartition() const;

    IPCDataObjectKey m_key;
    IPCConsumerParamsList m_consumers;
    IPCDataObjectFactory* m_factory = nullptr;
    std::int32_t m_copyCount = 0;
    std::int32_t m_writeIndex = -1;
    std::int32_t m_publishedIndex = -1;
    std::uint32_t m_nextChangeCount = 1;
    std::unique_ptr<IPCDataObject*[]> m_copies;
    MemoryPartition* m_partition = nullptr;
    bool m_ownsArray = false;
    bool m_ownsCopies = false;
    bool m_ownedByList;
};
