#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "BDC/BDC_ERID.hpp"
#include "SpatialCatalog/SpatialData.hpp"

class SpatialCatalogSystem;
class SpatialItemsCollection;

// The catalog's own store of one field's records of one item type, in item
// id order. It owns the records. While clients hold the shared copy of it,
// SharedCopy points there and useCount counts them.
class SpatialDataCollection {
public:
    explicit SpatialDataCollection(SpatialCatalogSystem* catalog);
    ~SpatialDataCollection();
    SpatialDataCollection(const SpatialDataCollection&) = delete;
    SpatialDataCollection& operator=(const SpatialDataCollection&) = delete;

    std::uint32_t GetCount() const { return static_cast<std::uint32_t>(SpatialDataMap.size()); }
    // In item id order; null (a programming error) past the end.
    SpatialData* GetDataAt(std::uint32_t index) const;
    SpatialData* FindData(const BDC_ERID& erid) const;
    // 1 when taken under the record's id; 0 when that id is present, and the
    // caller keeps the record.
    std::uint32_t AddData(std::unique_ptr<SpatialData>& record);
    // Destroys the record of that id: 1, or 0 when there is none. The file
    // that listed it must be written again: a collection that keeps records
    // is marked modified, one left empty has a sibling marked instead.
    std::uint32_t RemoveData(const BDC_ERID& erid);
    // 1, or 0 (nothing changed) when the old id is absent or the new one taken.
    std::uint32_t ChangeKey(const BDC_ERID& oldErid, const BDC_ERID& newErid);

    std::map<BDC_ERID, std::unique_ptr<SpatialData>> SpatialDataMap;
    std::uint32_t useCount = 0;
    SpatialItemsCollection* SharedCopy = nullptr;
    std::uint8_t modified = 0;

private:
    SpatialCatalogSystem* m_catalog;
};
