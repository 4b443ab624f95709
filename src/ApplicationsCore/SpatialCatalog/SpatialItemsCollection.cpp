/*
 * Builds and serves the shared list of items over one record collection. Build ties the record
 * collection and its records to their shared objects through the SharedCopy pointers and registers
 * the collection purpose that keeps the items alive; Dismantle withdraws both. The walk uses one
 * cursor kept in the object, so clients sharing it must walk between Lock and Release. Release
 * lowers the record collection's useCount under the catalog lock, and the call that leaves it at
 * zero dismantles and deletes the object.
 */
#include "SpatialCatalog/SpatialItemsCollection.hpp"

#include <map>
#include <new>
#include <string>

#include "OSWrapper/Assert.hpp"
#include "SpatialCatalog/ABCurveSpatialItem.hpp"
#include "SpatialCatalog/ABLineSpatialItem.hpp"
#include "SpatialCatalog/BoundarySpatialItem.hpp"
#include "SpatialCatalog/CircleTrackSpatialItem.hpp"
#include "SpatialCatalog/CurveTrackSpatialItem.hpp"
#include "SpatialCatalog/FlagSessionSpatialItem.hpp"
#include "SpatialCatalog/HeadlandSpatialItem.hpp"
#include "SpatialCatalog/PrescriptionSpatialItem.hpp"
#include "SpatialCatalog/ReferenceSpatialItem.hpp"
#include "SpatialCatalog/RemovableMediaSpatialData.hpp"
#include "SpatialCatalog/SpatialCatalogSystem.hpp"
#include "SpatialCatalog/SpatialDataCollection.hpp"
#include "SpatialCatalog/VarietyLocatorSpatialItem.hpp"

namespace {
constexpr char kSource[] = "ApplicationsCore\\SpatialCatalog\\SpatialItemsCollection";

// The nothrow form covers the allocation, and created covers the semaphore made in the
// constructor. An item without its semaphore is deleted here, so callers need to test for null
// only.
template <typename Item>
SpatialItem* Make(SpatialData* record)
{
    bool created = false;
    Item* item = new (std::nothrow) Item(record, created);
    if (item != nullptr && !created) {
        delete item;
        item = nullptr;
    }
    return item;
}

SpatialItem* CreateSpatialItem(std::uint8_t itemType, SpatialData* record)
{
    switch (itemType) {
    case ITEM_TYPE_PRESCRIPTION: return Make<PrescriptionSpatialItem>(record);
    case ITEM_TYPE_VARIETY_LOCATOR: return Make<VarietyLocatorSpatialItem>(record);
    case ITEM_TYPE_REFERENCE: return Make<ReferenceSpatialItem>(record);
    case ITEM_TYPE_AB_LINE: return Make<ABLineSpatialItem>(record);
    case ITEM_TYPE_CURVE_TRACK: return Make<CurveTrackSpatialItem>(record);
    case ITEM_TYPE_HEADLAND: return Make<HeadlandSpatialItem>(record);
    case ITEM_TYPE_BOUNDARY: return Make<BoundarySpatialItem>(record);
    case ITEM_TYPE_FLAG_SESSION: return Make<FlagSessionSpatialItem>(record);
    case ITEM_TYPE_CIRCLE_TRACK: return Make<CircleTrackSpatialItem>(record);
    case ITEM_TYPE_AB_CURVE: return Make<ABCurveSpatialItem>(record);
    default: return nullptr;
    }
}

// The name a list of the type is ordered by; types listed by id have none.
std::string DisplayName(SpatialItem* item)
{
    if (auto* prescription = dynamic_cast<PrescriptionSpatialItem*>(item))
        return prescription->GetName();
    if (auto* reference = dynamic_cast<ReferenceSpatialItem*>(item))
        return reference->GetName();
    if (auto* line = dynamic_cast<ABLineSpatialItem*>(item))
        return line->GetName();
    if (auto* headland = dynamic_cast<HeadlandSpatialItem*>(item))
        return headland->GetName();
    if (auto* circle = dynamic_cast<CircleTrackSpatialItem*>(item))
        return circle->GetName();
    if (auto* curve = dynamic_cast<ABCurveSpatialItem*>(item))
        return curve->GetName();
    // Items that match none of the casts share the empty name, so SortByName leaves them in their
    // existing order.
    return std::string();
}

// std::string compares its characters as unsigned bytes, a prefix first.
struct ByteOrder {
    // Digits are not read as numbers: "Track 10" comes before "Track 2", because '1' is less than
    // '2'.
    bool operator()(const std::string& a, const std::string& b) const { return a < b; }
};
}  // namespace

SpatialItemsCollection::SpatialItemsCollection() = default;

SpatialItemsCollection::~SpatialItemsCollection() = default;

StatusCode SpatialItemsCollection::Build(SpatialDataCollection* dataCollection, std::uint8_t itemType)
{
    m_next = 0;
    m_dataCollection = dataCollection;
    // m_dataCollection is null by now, so a later Release counts as the last one and deletes the
    // object.
    if (dataCollection == nullptr)
        return SC_FAIL;
    NRV_ASSERT(NULL == dataCollection->SharedCopy, kSource);
    dataCollection->SharedCopy = this;
    for (std::uint32_t index = 0; index < dataCollection->GetCount(); ++index) {
        SpatialData* record = dataCollection->GetDataAt(index);
        const auto& purposes = static_cast<RemovableMediaSpatialData*>(record)->usePurposes;
        SpatialData* data = record;
        // An item exists exactly while a purpose is registered on its record.
        if (!purposes.empty())
            NRV_ASSERT(NULL != data->SharedCopy, kSource);
        else
            NRV_ASSERT(NULL == data->SharedCopy, kSource);
        // Another purpose may already keep an item for this record; it is reused, so the record
        // does not get a second one.
        SpatialItem* item = record->SharedCopy;
        if (item == nullptr) {
            item = CreateSpatialItem(itemType, record);
            if (item == nullptr) {
                // Items gathered so far stay in m_items with their purpose registered; Dismantle
                // must still run to withdraw it.
                dataCollection->SharedCopy = nullptr;
                return SC_FAIL;
            }
            record->SharedCopy = item;
        }
        m_items.push_back(item);
        if (purposes.count(USE_PURPOSE_COLLECTION) == 0)
            item->Use(USE_PURPOSE_COLLECTION);
    }
    return SC_SUCCESS;
}

void SpatialItemsCollection::SortByName()
{
    // A multimap keeps equal keys in insertion order, which leaves items of the same name as they
    // were. Names are read once here, so a later rename does not move an item.
    std::multimap<std::string, SpatialItem*, ByteOrder> byName;
    for (SpatialItem* item : m_items)
        byName.emplace(DisplayName(item), item);
    m_items.clear();
    for (const auto& [name, item] : byName)
        m_items.push_back(item);
    m_next = 0;
}

void SpatialItemsCollection::Lock()
{
    m_lock.Take();
}

void SpatialItemsCollection::Reset()
{
    m_next = 0;
}

SpatialItem* SpatialItemsCollection::GetNext()
{
    return m_next < m_items.size() ? m_items[m_next++] : nullptr;
}

std::uint32_t SpatialItemsCollection::GetCount() const
{
    return static_cast<std::uint32_t>(m_items.size());
}

SpatialItem* SpatialItemsCollection::GetItem(const BDC_ERID& erid) const
{
    SpatialCatalogSystem* catalog = SpatialCatalogSystem::Current();
    if (catalog == nullptr || m_dataCollection == nullptr)
        return nullptr;
    SemaphoreGuard held(catalog->CatalogLock());
    const SpatialData* record = m_dataCollection->FindData(erid);
    return record != nullptr ? record->SharedCopy : nullptr;
}

void SpatialItemsCollection::Dismantle()
{
    // Unuse may destroy the item, so the pointers left in the list must not be followed before it
    // is cleared.
    for (SpatialItem* item : m_items)
        item->Unuse(USE_PURPOSE_COLLECTION);
    m_items.clear();
    m_next = 0;
    // After a failed Build the link is already null, so it is cleared only while it still points
    // here.
    if (m_dataCollection != nullptr && m_dataCollection->SharedCopy == this)
        m_dataCollection->SharedCopy = nullptr;
}

void SpatialItemsCollection::Release()
{
    SpatialCatalogSystem* catalog = SpatialCatalogSystem::Current();
    SemaphoreGuard held(catalog->CatalogLock());
    if (m_dataCollection != nullptr && m_dataCollection->useCount > 0)
        --m_dataCollection->useCount;
    // With two holders, the first Release takes useCount from 2 to 1 and keeps the object; the
    // second takes it to 0 and is the last.
    const bool last = m_dataCollection == nullptr || m_dataCollection->useCount == 0;
    if (last)
        Dismantle();
    // The lock goes back before the last holder destroys it.
    m_lock.Give();
    // The guard refers to the catalog's lock, not to a member, so it can still give that lock back
    // after the object is gone.
    if (last)
        delete this;
}
