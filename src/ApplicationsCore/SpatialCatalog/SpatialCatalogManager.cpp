#include "SpatialCatalog/SpatialCatalogManager.hpp"

#include "BDC/BDC_UUID.hpp"
#include "SpatialCatalog/ABCurveSpatialItem.hpp"
#include "SpatialCatalog/ABLineSpatialItem.hpp"
#include "SpatialCatalog/CircleSpatialItem.hpp"

SpatialCatalogManager& SpatialCatalogManager::GetInstance()
{
    static SpatialCatalogManager s_instance;
    return s_instance;
}

SpatialItemsCollection& SpatialCatalogManager::Collection(std::uint32_t type, const BDC_ERID& fieldId)
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto& slot = m_collections[{type, fieldId}];
    if (!slot)
        slot = std::make_unique<SpatialItemsCollection>();
    return *slot;
}

StatusCode SpatialCatalogManager::GetABLineCollection(const BDC_ERID& fieldId, SpatialItemsCollection*& collection)
{
    collection = &Collection(SpatialItem::TYPE_AB_LINE, fieldId);
    return SC_SUCCESS;
}

StatusCode SpatialCatalogManager::GetCircleCollection(const BDC_ERID& fieldId, SpatialItemsCollection*& collection)
{
    collection = &Collection(SpatialItem::TYPE_CIRCLE, fieldId);
    return SC_SUCCESS;
}

StatusCode SpatialCatalogManager::GetABCurveCollection(const BDC_ERID& fieldId, SpatialItemsCollection*& collection)
{
    collection = &Collection(SpatialItem::TYPE_AB_CURVE, fieldId);
    return SC_SUCCESS;
}

std::uint32_t SpatialCatalogManager::Add(std::uint32_t type, const BDC_ERID& fieldId,
                                         std::unique_ptr<SpatialItem> item, BDC_ERID& id)
{
    SpatialItemsCollection& collection = Collection(type, fieldId);
    id = item->GetERID();
    std::lock_guard<std::mutex> guard(collection.m_lock);
    collection.m_items.push_back(std::move(item));
    return 1;
}

std::uint32_t SpatialCatalogManager::AddABLine(const BDC_ERID& fieldId, const DefinedTypeValue& saveMethod, BDC_ERID& id)
{
    auto item = std::make_unique<ABLineSpatialItem>(BDC_UUID().Generate().GetERID());
    item->SetABLineSaveMethod(saveMethod);
    return Add(SpatialItem::TYPE_AB_LINE, fieldId, std::move(item), id);
}

std::uint32_t SpatialCatalogManager::AddCircle(const BDC_ERID& fieldId, double centerLatitude, double centerLongitude,
                                               const VariableNumber& radiusOffset, const std::string& name,
                                               BDC_ERID& id)
{
    auto item = std::make_unique<CircleSpatialItem>(BDC_UUID().Generate().GetERID());
    item->SetCenterLatitude(centerLatitude);
    item->SetCenterLongitude(centerLongitude);
    item->SetRadiusOffset(radiusOffset);
    item->SetName(name);
    return Add(SpatialItem::TYPE_CIRCLE, fieldId, std::move(item), id);
}

std::uint32_t SpatialCatalogManager::AddABCurve(const BDC_ERID& fieldId, BDC_ERID& id)
{
    return Add(SpatialItem::TYPE_AB_CURVE, fieldId,
               std::make_unique<ABCurveSpatialItem>(BDC_UUID().Generate().GetERID()), id);
}

std::uint32_t SpatialCatalogManager::Delete(std::uint32_t type, const BDC_ERID& fieldId, const BDC_ERID& id)
{
    SpatialItemsCollection& collection = Collection(type, fieldId);
    std::unique_lock<std::mutex> held(collection.m_lock, std::try_to_lock);
    if (!held.owns_lock())
        return 0;
    for (auto at = collection.m_items.begin(); at != collection.m_items.end(); ++at) {
        if ((*at)->GetERID() != id)
            continue;
        if ((*at)->IsInUse())
            return 0;
        collection.m_items.erase(at);
        collection.m_next = 0;
        return 1;
    }
    return 0;
}

std::uint32_t SpatialCatalogManager::DeleteABLine(const BDC_ERID& fieldId, const BDC_ERID& id)
{
    return Delete(SpatialItem::TYPE_AB_LINE, fieldId, id);
}

std::uint32_t SpatialCatalogManager::DeleteCircle(const BDC_ERID& fieldId, const BDC_ERID& id)
{
    return Delete(SpatialItem::TYPE_CIRCLE, fieldId, id);
}

std::uint32_t SpatialCatalogManager::DeleteABCurve(const BDC_ERID& fieldId, const BDC_ERID& id)
{
    return Delete(SpatialItem::TYPE_AB_CURVE, fieldId, id);
}

void SpatialCatalogManager::Clear()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_collections.clear();
}
