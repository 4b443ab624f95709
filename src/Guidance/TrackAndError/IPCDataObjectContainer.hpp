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
    explicit IPCDataObjectContainer(std::uint32_t messageId) : m_key(messageId), m_manager(m_key, false)
    {
        for (std::size_t i = 0; i < m_copies.size(); ++i)
            m_pointers[i] = &m_copies[i];
        m_manager.SetManagedObjects(N, m_pointers.data());
    }
    IPCDataObjectContainer(const IPCDataObjectContainer&) = delete;
    IPCDataObjectContainer& operator=(const IPCDataObjectContainer&) = delete;

    T* GetCurrentObject() const { return static_cast<T*>(m_manager.GetCurrentObject()); }
    IPCDataObjectManager& GetManager() { return m_manager; }
    // The manager stays the container's.
    void RegisterWith(IPCDataObjectManagerList& list) { list.AddManager(&m_manager); }
    static constexpr std::int32_t GetCount() { return N; }

private:
    std::array<T, N> m_copies;
    std::array<IPCDataObject*, N> m_pointers{};
    IPCDataObjectKey m_key;
    IPCDataObjectManager m_manager;
};
