#pragma once

#include <new>

#include "OSWrapper/MemoryPartition.hpp"
#include "OSWrapper/PlacementOperators.hpp"

class IPCDataObject;
class IPCDataObjectManager;

// Builds the copies of one data object kind in its memory partition.
class IPCDataObjectFactory {
public:
    explicit IPCDataObjectFactory(MemoryPartition* partition = nullptr) : m_partition(partition) {}
    virtual ~IPCDataObjectFactory() = default;

    // A new copy owned by manager, or null (partition exhausted).
    virtual IPCDataObject* Create(IPCDataObjectManager* manager) = 0;
    virtual void Destroy(IPCDataObject* copy) = 0;

    MemoryPartition* GetPartition() const { return m_partition; }
    void SetPartition(MemoryPartition* partition) { m_partition = partition; }

protected:
    MemoryPartition* m_partition;
};

// The usual factory: copies of T (constructed with the manager as owner)
// placed in the partition, or on the heap when there is none.
template <typename T>
class IPCDataObjectFactoryT : public IPCDataObjectFactory {
public:
    using IPCDataObjectFactory::IPCDataObjectFactory;

    IPCDataObject* Create(IPCDataObjectManager* manager) override
    {
        if (m_partition != nullptr)
            return new (*m_partition) T(manager);
        return new (std::nothrow) T(manager);
    }
    void Destroy(IPCDataObject* copy) override
    {
        if (copy == nullptr)
            return;
        T* object = static_cast<T*>(copy);
        if (m_partition != nullptr) {
            object->~T();
            m_partition->Free(object);
        } else {
            delete object;
        }
    }
};
