#include "IPC/IPCDataObjectManager.hpp"

#include <new>

#include "IPC/IPCDataObject.hpp"
#include "IPC/IPCDataObjectFactory.hpp"
#include "IPC/IPCLog.hpp"
#include "OSWrapper/MemoryPartition.hpp"
#include "OSWrapper/SharedMemory.hpp"
#include "OSWrapper/StatusCodes.hpp"

namespace {
// Rotation needs a copy to write while another is read.
constexpr std::int32_t kMinimumFactoryCopies = 2;
// The domain word of a data-update consumer.
constexpr std::uint32_t kSelfDomain = SELF_DOMAIN_ID;
}  // namespace

IPCDataObjectManager::IPCDataObjectManager(const IPCDataObjectKey& key, std::int32_t copyCount,
                                           IPCDataObjectFactory* factory, bool ownedByList)
    : m_key(key), m_consumers(&m_key), m_factory(factory), m_ownedByList(ownedByList)
{
    if (factory == nullptr) {
        IPCSevereLog("IPC: ERROR - IPCDataObjectManager constructor failed, DataObjectFactory == NULL\n");
        return;
    }
    if (copyCount <= 0) {
        IPCSevereLog("IPC: ERROR - IPCDataObjectManager constructor failed, NumManagedDataObjects < %d "
                     "(NumManagedDataObjects=%d)\n",
                     kMinimumFactoryCopies, 0);
        return;
    }
    std::unique_ptr<IPCDataObject*[]> copies(new (std::nothrow) IPCDataObject*[std::size_t(copyCount)]());
    if (!copies) {
        IPCSevereLog("IPC: ERROR - IPCDataObjectManager constructor failed, out of memory for "
                     "ManagedDataObjects[] (numObjects=%d)\n",
                     copyCount);
        return;
    }
    std::int32_t made = 0;
    while (made < copyCount) {
        IPCDataObject* copy = factory->Create(this);
        if (copy == nullptr) {
            IPCSevereLog("IPC: ERROR - IPCDataObjectManager constructor failed, out of room in "
                         "ManagedDataObjects[] (NumManagedDataObjects=%d)\n",
                         made);
            break;
        }
        copies[std::size_t(made++)] = copy;
    }
    if (made < kMinimumFactoryCopies) {
        IPCSevereLog("IPC: ERROR - IPCDataObjectManager constructor failed, NumManagedDataObjects < %d "
                     "(NumManagedDataObjects=%d)\n",
                     kMinimumFactoryCopies, made);
        for (std::int32_t i = 0; i < made; ++i)
            factory->Destroy(copies[std::size_t(i)]);
        return;
    }
    m_copies = std::move(copies);
    m_copyCount = made;
    m_ownsArray = true;
    m_ownsCopies = true;
    SelectWriteObject(0);
}

IPCDataObjectManager::IPCDataObjectManager(const IPCDataObjectKey& key, IPCDataObject* object,
                                           MemoryPartition* partition, bool ownedByList)
    : m_key(key), m_consumers(&m_key), m_partition(partition), m_ownedByList(ownedByList)
{
    if (object == nullptr) {
        IPCSevereLog("IPC: ERROR - IPCDataObjectManager constructor failed, object == NULL\n");
        return;
    }
    m_copies.reset(new (std::nothrow) IPCDataObject*[1]);
    if (!m_copies) {
        IPCSevereLog("IPC: ERROR - IPCDataObjectManager constructor failed, out of memory for "
                     "ManagedDataObjects[] (NumManagedDataObjects=%d)\n",
                     1);
        return;
    }
    m_copies[0] = object;
    m_copyCount = 1;
    m_ownsArray = true;
    object->SetOwner(this);
    // A single copy is never re-prepared, but its update message must carry
    // a length and its address before it is first posted.
    object->Lock();
    if (IPCMessage(object->UpdateMessageBytes(), IPC_UPDATE_MESSAGE_BUFFER_SIZE).Length() == 0)
        object->PrepareUpdateMessage();
    object->Unlock();
    SelectWriteObject(0);
}

IPCDataObjectManager::IPCDataObjectManager(const IPCDataObjectKey& key, bool ownedByList)
    : m_key(key), m_consumers(&m_key), m_ownedByList(ownedByList)
{
}

bool IPCDataObjectManager::SetManagedObjects(std::int32_t count, IPCDataObject** objects)
{
    if (m_copyCount > 0 || count <= 0 || objects == nullptr)
        return false;
    m_copies.reset(new (std::nothrow) IPCDataObject*[std::size_t(count)]);
    if (!m_copies)
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        m_copies[std::size_t(i)] = objects[i];
        objects[i]->SetOwner(this);
    }
    m_copyCount = count;
    m_ownsArray = true;
    SelectWriteObject(0);
    return true;
}

IPCDataObjectManager::~IPCDataObjectManager()
{
    for (std::int32_t i = 0; i < m_copyCount; ++i) {
        IPCDataObject* copy = m_copies[std::size_t(i)];
        if (m_ownsCopies && m_factory != nullptr)
            m_factory->Destroy(copy);
        else if (copy != nullptr)
            copy->SetOwner(nullptr);
    }
    m_copies.reset();
    m_consumers.RemoveAllConsumers(true);
}

IPCDataObject* IPCDataObjectManager::GetCopy(std::int32_t index) const
{
    return (index >= 0 && index < m_copyCount) ? m_copies[std::size_t(index)] : nullptr;
}

IPCDataObject* IPCDataObjectManager::GetCurrentObject() const { return GetCopy(m_writeIndex); }
IPCDataObject* IPCDataObjectManager::GetPublishedObject() const { return GetCopy(m_publishedIndex); }

void IPCDataObjectManager::SelectWriteObject(std::int32_t index)
{
    if (m_copyCount == 0)
        return;
    if (index >= m_copyCount || index < 0)
        index = 0;
    m_writeIndex = index;
    if (m_copyCount > 1) {
        // Waits for readers still holding this copy: they finish reading the
        // version they hold before it is recycled.
        IPCDataObject* copy = m_copies[std::size_t(index)];
        copy->Lock();
        copy->PrepareUpdateMessage();
        copy->SetChangeCount(m_nextChangeCount++);
        copy->Unlock();
    }
}

std::uint32_t IPCDataObjectManager::Publish(IPCDataObject* copy, std::int32_t timeout, std::uint32_t priority)
{
    if (Publish(copy) == nullptr)
        return SC_PARAMETER_ERROR;
    return m_consumers.PostToConsumers(copy, timeout, priority);
}

IPCConsumerParamsList* IPCDataObjectManager::Publish(IPCDataObject* copy)
{
    if (copy == nullptr || m_copyCount == 0 || copy != GetCurrentObject())
        return nullptr;
    if (IPCDataObject* published = GetPublishedObject(); published != nullptr && published != copy) {
        published->Lock();
        published->MarkInvalid();
        published->Unlock();
    }
    copy->Lock();
    copy->MarkValid();
    copy->Unlock();
    m_publishedIndex = m_writeIndex;
    SelectWriteObject(m_writeIndex + 1);
    return &m_consumers;
}

bool IPCDataObjectManager::HasKey(const IPCDataObjectKey* key) const { return m_consumers.HasKey(key); }

MemoryPartition* IPCDataObjectManager::CopiesPartition() const
{
    if (m_factory != nullptr)
        return m_factory->GetPartition();
    return m_partition;
}

void IPCDataObjectManager::PostPublishedTo(IPCConsumerParams* consumer)
{
    IPCDataObject* published = GetPublishedObject();
    if (published != nullptr && consumer != nullptr)
        (void)IPCConsumerParamsList::PostTo(*consumer, *published, 0, 0);
}

std::uint32_t IPCDataObjectManager::AddCommonDataConsumer(const IPCMessage& registration)
{
    MemoryPartition* partition = CopiesPartition();
    const auto reg = registration.As<IPCCommonDataRegistrationMessage>();
    // Copies kept in the producer's own object (not in a partition) can be
    // read in place only inside this address space.
    if (partition == nullptr && std::uint32_t(reg.DomainId) != kSelfDomain)
        return SC_NO_OBJECT_FACTORY_ERROR;
    std::uint32_t status = m_consumers.AddConsumer(
        reg.ConsumerQueueId, reg.MinimumPeriod, partition ? partition->GetRegionId() : 0,
        partition ? partition->GetPartitionId() : 0, std::uint32_t(reg.DomainId), 0xFFFFFFFFu, partition != nullptr);
    if (status == SC_SUCCESS)
        PostPublishedTo(m_consumers.Last());
    return status;
}

std::uint32_t IPCDataObjectManager::AddDataConsumer(const IPCMessage& registration)
{
    const auto reg = registration.As<IPCDataRegistrationMessage>();
    std::uint32_t status = m_consumers.AddConsumer(reg.ConsumerQueueId, reg.MinimumPeriod, reg.RegionId,
                                                   reg.PartitionId, kSelfDomain, reg.FurtherWord, true);
    if (status == SC_SUCCESS)
        PostPublishedTo(m_consumers.Last());
    return status;
}

std::uint32_t IPCDataObjectManager::RemoveCommonDataConsumer(const IPCMessage& registration)
{
    MemoryPartition* partition = CopiesPartition();
    const auto reg = registration.As<IPCCommonDataRegistrationMessage>();
    return m_consumers.RemoveConsumer(reg.ConsumerQueueId, partition ? partition->GetRegionId() : 0,
                                      partition ? partition->GetPartitionId() : 0, std::uint32_t(reg.DomainId), true);
}

std::uint32_t IPCDataObjectManager::RemoveDataConsumer(const IPCMessage& registration)
{
    const auto reg = registration.As<IPCDataRegistrationMessage>();
    return m_consumers.RemoveConsumer(reg.ConsumerQueueId, reg.RegionId, reg.PartitionId, kSelfDomain, true);
}
