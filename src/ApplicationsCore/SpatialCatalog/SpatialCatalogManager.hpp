#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "BDC/BDC_ERID.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "SpatialCatalog/SpatialItemsCollection.hpp"

class DefinedTypeValue;
class VariableNumber;

// The catalog singleton: per field, the collections of its guidance lines
// (AB lines, circle tracks, AB curves). It is held in memory; the catalog
// files come with the catalog's own task. Until then there is nothing to
// load, so it is ready at once.
class SpatialCatalogManager {
public:
    static SpatialCatalogManager& GetInstance();

    // Blocks until the catalog is loaded.
    void WaitForCatalogReady() const {}

    // The field's collection of the type (made on first use): SC_SUCCESS.
    StatusCode GetABLineCollection(const BDC_ERID& fieldId, SpatialItemsCollection*& collection);
    StatusCode GetCircleCollection(const BDC_ERID& fieldId, SpatialItemsCollection*& collection);
    StatusCode GetABCurveCollection(const BDC_ERID& fieldId, SpatialItemsCollection*& collection);

    // A new item in the field with a new id: 1 when created, 0 when refused.
    std::uint32_t AddABLine(const BDC_ERID& fieldId, const DefinedTypeValue& saveMethod, BDC_ERID& id);
    std::uint32_t AddCircle(const BDC_ERID& fieldId, double centerLatitude, double centerLongitude,
                            const VariableNumber& radiusOffset, const std::string& name, BDC_ERID& id);
    std::uint32_t AddABCurve(const BDC_ERID& fieldId, BDC_ERID& id);

    // 1 when deleted; 0 when the field has no such item, the item is in use
    // or a client holds the collection.
    std::uint32_t DeleteABLine(const BDC_ERID& fieldId, const BDC_ERID& id);
    std::uint32_t DeleteCircle(const BDC_ERID& fieldId, const BDC_ERID& id);
    std::uint32_t DeleteABCurve(const BDC_ERID& fieldId, const BDC_ERID& id);

    // Forgets every field's items (a new card).
    void Clear();

private:
    SpatialCatalogManager() = default;
    SpatialItemsCollection& Collection(std::uint32_t type, const BDC_ERID& fieldId);
    std::uint32_t Add(std::uint32_t type, const BDC_ERID& fieldId, std::unique_ptr<SpatialItem> item, BDC_ERID& id);
    std::uint32_t Delete(std::uint32_t type, const BDC_ERID& fieldId, const BDC_ERID& id);

    // Guards the map; each collection guards its items.
    std::mutex m_lock;
    std::map<std::pair<std::uint32_t, BDC_ERID>, std::unique_ptr<SpatialItemsCollection>> m_collections;
};
