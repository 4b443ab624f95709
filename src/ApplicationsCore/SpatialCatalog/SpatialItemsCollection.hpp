#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "SpatialCatalog/SpatialItem.hpp"

// The items of one type of one field, shared by the catalog's clients. A
// client locks the collection, walks it with Reset and GetNext and releases
// it; while a client holds it the catalog deletes nothing from it.
class SpatialItemsCollection {
public:
    SpatialItemsCollection() = default;
    SpatialItemsCollection(const SpatialItemsCollection&) = delete;
    SpatialItemsCollection& operator=(const SpatialItemsCollection&) = delete;

    // Waits until no other client holds the collection.
    void Lock() { m_lock.lock(); }
    void Release() { m_lock.unlock(); }
    void Reset() { m_next = 0; }
    // The next item, none at the end.
    SpatialItem* GetNext() { return m_next < m_items.size() ? m_items[m_next++].get() : nullptr; }

private:
    friend class SpatialCatalogManager;

    std::mutex m_lock;
    std::vector<std::unique_ptr<SpatialItem>> m_items;
    std::size_t m_next = 0;
};
