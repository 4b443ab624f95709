#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "BDC/BDC_ERID.hpp"
#include "OSWrapper/MutualExclusionSemaphore.hpp"
#include "OSWrapper/StatusCodes.hpp"

class SpatialDataCollection;
class SpatialItem;

// The shared copy of one field's records of one type, handed out by the
// manager: every client that asks for the same field and type meanwhile gets
// this one, and the last Release destroys it. A client holds the lock from
// Lock to Release and walks the items with Reset and GetNext. The item list
// is built once: records added or removed meanwhile are not seen.
class SpatialItemsCollection {
public:
    SpatialItemsCollection();
    ~SpatialItemsCollection();
    SpatialItemsCollection(const SpatialItemsCollection&) = delete;
    SpatialItemsCollection& operator=(const SpatialItemsCollection&) = delete;

    // Called with the catalog lock held. Makes or reuses each record's item
    // and keeps it with purpose 0; SC_FAIL when an item could not be made
    // (the caller then destroys the collection through its last release).
    StatusCode Build(SpatialDataCollection* dataCollection, std::uint8_t itemType);
    // Called with the catalog lock held: the items by display name, byte by
    // byte; equal names keep their id order.
    void SortByName();

    void Lock();
    void Reset();
    SpatialItem* GetNext();
    std::uint32_t GetCount() const;
    // The item of the record with that id, or null (also for a record added
    // after the collection was built).
    SpatialItem* GetItem(const BDC_ERID& erid) const;
    // Ends the caller's hold and gives the lock back; the last holder's
    // release destroys the collection.
    void Release();

    // Called with the catalog lock held by a last release or a failed build.
    void Dismantle();

private:
    MutualExclusionSemaphore m_lock;
    std::vector<SpatialItem*> m_items;
    std::size_t m_next = 0;
    SpatialDataCollection* m_dataCollection = nullptr;
};
