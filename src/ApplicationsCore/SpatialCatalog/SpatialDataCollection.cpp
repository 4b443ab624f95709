/*
 * Keeps records in a map keyed by item id and owns them through unique_ptr, so pointers handed out
 * stay valid only until the record is removed. Removal also records which catalog file has to be
 * rewritten.
 */
#include "SpatialCatalog/SpatialDataCollection.hpp"

#include <iterator>

#include "OSWrapper/Assert.hpp"
#include "SpatialCatalog/SpatialCatalogSystem.hpp"
#include "SpatialCatalog/SpatialItem.hpp"

namespace {
constexpr char kSource[] = "ApplicationsCore\\SpatialCatalog\\SpatialDataCollection";
}  // namespace

SpatialDataCollection::SpatialDataCollection(SpatialCatalogSystem* catalog) : m_catalog(catalog) {}

// The loop runs before the map is destroyed, because SpatialItem's destructor still reads its
// record.
SpatialDataCollection::~SpatialDataCollection()
{
    // An item never outlives its record.
    for (auto& [erid, record] : SpatialDataMap)
        delete record->SharedCopy;
}

SpatialData* SpatialDataCollection::GetDataAt(std::uint32_t index) const
{
    if (index >= SpatialDataMap.size()) {
        NRV_ASSERT(index < SpatialDataMap.size(), kSource);
        return nullptr;
    }
    // Walks the map from its start, so the cost grows with the index.
    return std::next(SpatialDataMap.begin(), index)->second.get();
}

SpatialData* SpatialDataCollection::FindData(const BDC_ERID& erid) const
{
    const auto found = SpatialDataMap.find(erid);
    return found != SpatialDataMap.end() ? found->second.get() : nullptr;
}

std::uint32_t SpatialDataCollection::AddData(std::unique_ptr<SpatialData>& record)
{
    if (!record || SpatialDataMap.count(record->erid) != 0)
        return 0;
    // Copied first, because the move empties the caller's pointer.
    const BDC_ERID erid = record->erid;
    SpatialDataMap.emplace(erid, std::move(record));
    return 1;
}

std::uint32_t SpatialDataCollection::RemoveData(const BDC_ERID& erid)
{
    const auto found = SpatialDataMap.find(erid);
    if (found == SpatialDataMap.end())
        return 0;
    // Field and type are copied because erase destroys the record.
    const BDC_ERID fieldId = found->second->fieldId;
    const std::uint8_t type = found->second->itemType;
    SpatialDataMap.erase(found);
    if (!SpatialDataMap.empty())
        modified = 1;
    else if (m_catalog != nullptr)
        m_catalog->MarkSiblingCollectionModified(fieldId, type);
    return 1;
}

std::uint32_t SpatialDataCollection::ChangeKey(const BDC_ERID& oldErid, const BDC_ERID& newErid)
{
    if (SpatialDataMap.count(newErid) != 0)
        return 0;
    // Moving the node keeps the record at its address. Its own erid is not touched here.
    auto node = SpatialDataMap.extract(oldErid);
    if (node.empty())
        return 0;
    node.key() = newErid;
    SpatialDataMap.insert(std::move(node));
    return 1;
}
