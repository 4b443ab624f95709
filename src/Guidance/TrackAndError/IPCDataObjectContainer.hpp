#pragma once

#include <array>
#include <cstdint>

#include "IPC/IPCDataObjectKey.hpp"
#include "IPC/IPCDataObjectManager.hpp"
#include "IPC/IPCDataObjectManagerList.hpp"

// N copies of a data object owned in place, with the manager that cycles the
// producer through them: the copy being written, the one published, and the
// ones readers may still hold. The manager is declared after the copies so
// that it goes first.
template <typename T, std::int32_t N>
class IPCDataObjectContainer {
    static_assert(N >= 2, "a producer needs a copy to write while one is published");

public:
    explicit IPCDataObjectContainer(std::uint32_t messageId) : key(messageId), manager(key, false)
    {
        for (std::size_t i = 0; i < copies.size(); ++i)
            pointers[i] = &copies[i];
        manager.SetManagedObjects(N, pointers.data());
    }
    IPCDataObjectContainer(const IPCDataObjectContainer&) = delete;
    IPCDataObjectContainer& operator=(const IPCDataObjectContainer&) = delete;

    T* GetCurrentObject() const { return static_cast<T*>(manager.GetCurrentObject()); }
    IPCDataObjectManager& GetManager() { return manager; }
    // The manager stays the container's.
    void RegisterWith(IPCDataObjectManagerList& list) { list.AddManager(&manager); }
    static constexpr std::int32_t GetCount() { return N; }

private:
    std::array<T, N> copies;
    std::array<IPCDataObject*, N> pointers{};
    IPCDataObjectKey key;
    IPCDataObjectManager manager;
};
