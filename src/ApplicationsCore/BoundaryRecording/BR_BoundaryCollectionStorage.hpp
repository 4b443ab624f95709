#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "BDC/BDC_ERID.hpp"

class BR_BoundaryCollection;
class BoundarySpatialItem;

// Keeps a field's boundary collection in the spatial catalog: the field's
// boundary item, whose layer holds one polygon shape per stored boundary
// with five attribute columns, and one headland item per headland group.
//
// A layer that could not be read is never written over: the next save first
// sets its files aside under a ".bad-" name, so that a damaged or foreign
// file stays for whoever looks into it.
class BR_BoundaryCollectionStorage {
public:
    BR_BoundaryCollectionStorage();
    virtual ~BR_BoundaryCollectionStorage();
    BR_BoundaryCollectionStorage(const BR_BoundaryCollectionStorage&) = delete;
    BR_BoundaryCollectionStorage& operator=(const BR_BoundaryCollectionStorage&) = delete;

    // Takes (making it when the field has none) the field's boundary item
    // and keeps it for boundary recording.
    std::uint32_t OpenBoundaryItem(const BDC_ERID& fieldId);
    // Gives the item back; a field left without any boundary large enough to
    // keep loses its boundary item.
    std::uint32_t ReleaseBoundaryItem(const BR_BoundaryCollection& collection);
    bool HasOpenItem() const { return openItem != nullptr; }
    BoundarySpatialItem* GetOpenItem() const { return openItem; }

    std::uint32_t SaveCollection(BR_BoundaryCollection& collection);
    // Replaces the collection's content; on failure the collection is left
    // empty and modified, so that the field starts afresh.
    std::uint32_t LoadCollection(BR_BoundaryCollection& collection);
    // A new headland item of the field; its id becomes the group's tag.
    std::uint32_t AddHeadlandItem(const BDC_ERID& fieldId, const std::string& name, BDC_ERID& tag);

private:
    std::uint32_t SaveHeadlandItems(const BR_BoundaryCollection& collection);
    std::uint32_t SaveBoundaries(BR_BoundaryCollection& collection);
    void SaveExtent(const BR_BoundaryCollection& collection);
    void LoadHeadlandGroups(BR_BoundaryCollection& collection);
    std::uint32_t LoadBoundaries(BR_BoundaryCollection& collection);
    void SetAsideDamagedFiles(const std::string& stemPath);

    BoundarySpatialItem* openItem = nullptr;
    BDC_ERID openField;
    // Layer files (device path without extension) that failed to load.
    std::set<std::string> damagedLayers;
};
