#pragma once

#include <cstdint>
#include <vector>

#include "IPC/IPCDataObjectKey.hpp"
#include "IPC/IPCMessage.hpp"

class IPCDataObject;
class IPCDataObjectFactory;
class IPCDataObjectManager;
class MemoryPartition;

// A task's data-object managers, found by key when a consumer registers.
class IPCDataObjectManagerList {
public:
    IPCDataObjectManagerList() = default;
    virtual ~IPCDataObjectManagerList();
    IPCDataObjectManagerList(const IPCDataObjectManagerList&) = delete;
    IPCDataObjectManagerList& operator=(const IPCDataObjectManagerList&) = delete;

    // The key a registration asks for (the word at byte 24).
    virtual const IPCDataObjectKey* GetDataObjectKey(const IPCMessage& registration);

    IPCDataObjectManager* FindManager(const IPCDataObjectKey* key) const;
    IPCDataObjectManager* CreateManager(const IPCDataObjectKey& key, std::int32_t copyCount,
                                        IPCDataObjectFactory* factory);
    IPCDataObjectManager* CreateManager(const IPCDataObjectKey& key, IPCDataObject* object,
                                        MemoryPartition* partition);
    // A manager the caller keeps owning.
    void AddManager(IPCDataObjectManager* manager);
    void DeleteManagers();

private:
    IPCDataObjectKey m_key;
    std::vector<IPCDataObjectManager*> m_managers;
};
