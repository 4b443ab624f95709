#pragma once

#include <optional>
#include <string>

#include "SpatialCatalog/BoundarySpatialData.hpp"
#include "SpatialCatalog/RemovableMediaSpatialItem.hpp"

// A field's boundaries: the polygons are the layer; the item keeps the two
// tables that name the layer's codes. Boundary name ids: 0 exterior, 1, 2,
// ... interiors, 255 headlands; headland group indexes: 0, 1, 2, ...
class BoundarySpatialItem : public RemovableMediaSpatialItem {
public:
    using RemovableMediaSpatialItem::RemovableMediaSpatialItem;

    // A changed layer is saved under a new identity as one commit with the
    // catalog file, so that a power loss at any moment leaves a catalog file
    // naming a complete pair of layer files:
    // 1. PrepareRenewal, by the holder of the layer moniker, picks the new
    //    identity and names the moniker's files after it; the layer is then
    //    saved under the new name while the old pair stays as it is.
    // 2. RenewERID, once the moniker is back, gives the record the new
    //    identity when the new pair is complete and writes the catalog file
    //    that lists it; only once that file is written does the old pair go.
    //    False when nothing was prepared, the new pair is not complete (what
    //    there is of it goes) or the catalog file could not be written (the
    //    old identity stays, and both pairs, as the file on the medium may
    //    name either).
    // DropRenewal forgets a prepared renewal whose save failed, with the
    // files of its name.
    bool PrepareRenewal(LayerMoniker& moniker);
    bool RenewERID() override;
    void DropRenewal();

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
    // Moves the record to the identity and layer file name, under the
    // catalog lock; false when the collection refuses the key.
    bool TakeIdentity(const BDC_ERID& fieldId, const BDC_ERID& from, const BDC_ERID& to, const std::string& name);
    // The device path of one file of the pair of that name.
    std::string PairFile(const std::string& name, std::size_t extension) const;
    void DeletePair(const std::string& name) const;

    // The identity PrepareRenewal picked; set and read by the moniker's
    // holder, under the item semaphore.
    std::optional<BDC_ERID> m_renewal;
};
