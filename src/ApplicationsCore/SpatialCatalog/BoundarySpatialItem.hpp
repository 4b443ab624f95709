#pragma once

#include <string>

#include "SpatialCatalog/BoundarySpatialData.hpp"
#include "SpatialCatalog/RemovableMediaSpatialItem.hpp"

// A field's boundaries: the polygons are the layer; the item keeps the two
// tables that name the layer's codes. Boundary name ids: 0 exterior, 1, 2,
// ... interiors, 255 headlands; headland group indexes: 0, 1, 2, ...
class BoundarySpatialItem : public RemovableMediaSpatialItem {
public:
    using RemovableMediaSpatialItem::RemovableMediaSpatialItem;

    // Keeps the layer files with the identity: on any failed move the old
    // identity stays, a file already moved goes back, and the answer is false.
    bool RenewERID() override;

    // "Unknown" for an id without an entry; getters never add entries.
    std::string GetBoundaryName(std::uint8_t id) const;
    void SetBoundaryName(std::uint8_t id, const std::string& name);
    std::uint8_t GetPassable(std::uint8_t id) const;
    void SetPassable(std::uint8_t id, std::uint8_t value);
    std::uint8_t GetUseDrivenHeadland(std::uint8_t id) const;
    void SetUseDrivenHeadland(std::uint8_t id, std::uint8_t value);
    // All zero for a group without an entry.
    void GetHeadlandERID(std::uint8_t group, BDC_ERID& erid) const;
    void SetHeadlandERID(std::uint8_t group, const BDC_ERID& erid);
    // Removes the number from both tables: the number of headland entries removed.
    std::uint32_t RemoveBoundaryId(std::uint8_t id);
    void ClearBoundaryTables();

private:
    BoundarySpatialData& Record() const { return *static_cast<BoundarySpatialData*>(m_record); }
    const BoundarySpatialData::BoundaryNameEntry* FindName(std::uint8_t id) const;
};
