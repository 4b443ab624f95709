#include "IPC/IPCDataObjectManagerList.hpp"

#include <new>

#include "IPC/IPCDataObjectManager.hpp"

IPCDataObjectManagerList::~IPCDataObjectManagerList() { DeleteManagers(); }

const IPCDataObjectKey* IPCDataObjectManagerList::GetDataObjectKey(const IPCMessage& registration)
{
    m_key.SetValue(registration.Word(offsetof(IPCDataRegistrationMessage, SubscribedType)));
    return &m_key;
}

IPCDataObjectManager* IPCDataObjectManagerList::FindManager(const IPCDataObjectKey* key) const
{
    for (IPCDataObjectManager* m : m_managers)
        if (m != nullptr && m->HasKey(key))
            return m;
    return nullptr;
}

IPCDataObjectManager* IPCDataObjectManagerList::CreateManager(const IPCDataObjectKey& key, std::int32_t copyCount,
                                                              IPCDataObjectFactory* factory)
{
    auto* manager = new (std::nothrow) IPCDataObjectManager(key, copyCount, factory, true);
    if (manager != nullptr)
        m_managers.push_back(manager);
    return manager;
}

IPCDataObjectManager* IPCDataObjectManagerList::CreateManager(const IPCDataObjectKey& key, IPCDataObject* object,
                                                              MemoryPartition* partition)
{
    auto* manager = new (std::nothrow) IPCDataObjectManager(key, object, partition, true);
    if (manager != nullptr)
        m_managers.push_back(manager);
    return manager;
}

void IPCDataObjectManagerList::AddManager(IPCDataObjectManager* manager)
{
    if (manager != nullptr)
        m_managers.push_back(manager);
}

void IPCDataObjectManagerList::DeleteManagers()
{
    for (IPCDataObjectManager* m : m_managers)
        if (m != nullptr && m->IsOwnedByList())
            delete m;
    m_managers.clear();
}
