#include "SpatialCatalog/BoundarySpatialItem.hpp"

#include "BDC/BDC_UUID.hpp"
#include "FileSystem/FSFiles.hpp"
#include "SpatialCatalog/SpatialCatalogCommonFunctions.hpp"
#include "SpatialCatalog/SpatialCatalogSystem.hpp"
#include "SpatialCatalog/SpatialDataCollection.hpp"

bool BoundarySpatialItem::RenewERID()
{
    if (m_moniker != nullptr || m_catalog == nullptr)
        return false;
    m_semaphore.Take();
    BDC_ERID oldErid;
    BDC_ERID fieldId;
    GetERID(oldErid);
    GetFieldERID(fieldId);
    const BDC_ERID newErid = BDC_UUID().Generate().GetERID();
    const std::string oldName = GetFileName();
    const std::string newName = "Boundary" + ERIDToText(newErid, false);
    const std::string folder = m_catalog->FieldFolder(fieldId);

    // The record takes the new name only once both files carry it; a file
    // moved before a failure goes back, so name and files always agree.
    if (!IsLayerFileStem(oldName)) {
        m_semaphore.Give();
        return false;
    }
    const auto path = [&folder](const std::string& name, std::size_t extension) {
        return folder + name + LayerFileExtensions[extension];
    };
    bool moved = false;
    if (FSMoveFileNoReplace(path(oldName, 0).c_str(), path(newName, 0).c_str())) {
        if (FSMoveFileNoReplace(path(oldName, 1).c_str(), path(newName, 1).c_str())) {
            Hold held(m_catalog);
            SpatialDataCollection* collection = nullptr;
            moved = m_catalog->FindCollection(fieldId, ITEM_TYPE_BOUNDARY, collection) == SC_SUCCESS &&
                    collection->ChangeKey(oldErid, newErid) == 1;
            if (moved) {
                m_record->erid = newErid;
                m_record->fileName = newName;
                MarkModified();
            } else {
                FSMoveFileNoReplace(path(newName, 1).c_str(), path(oldName, 1).c_str());
            }
        }
        if (!moved)
            FSMoveFileNoReplace(path(newName, 0).c_str(), path(oldName, 0).c_str());
    }
    m_semaphore.Give();
    return moved;
}

const BoundarySpatialData::BoundaryNameEntry* BoundarySpatialItem::FindName(std::uint8_t id) const
{
    const auto found = Record().boundaryNames.find(id);
    return found != Record().boundaryNames.end() ? &found->second : nullptr;
}

std::string BoundarySpatialItem::GetBoundaryName(std::uint8_t id) const
{
    Hold held(m_catalog);
    const auto* entry = FindName(id);
    return entry != nullptr ? entry->name : "Unknown";
}

void BoundarySpatialItem::SetBoundaryName(std::uint8_t id, const std::string& name)
{
    Hold held(m_catalog);
    Record().boundaryNames[id].name = name;
    MarkModified();
}

std::uint8_t BoundarySpatialItem::GetPassable(std::uint8_t id) const
{
    Hold held(m_catalog);
    const auto* entry = FindName(id);
    return entry != nullptr ? entry->passable : 0;
}

void BoundarySpatialItem::SetPassable(std::uint8_t id, std::uint8_t value)
{
    Hold held(m_catalog);
    Record().boundaryNames[id].passable = value;
    MarkModified();
}

std::uint8_t BoundarySpatialItem::GetUseDrivenHeadland(std::uint8_t id) const
{
    Hold held(m_catalog);
    const auto* entry = FindName(id);
    return entry != nullptr ? entry->useDrivenHeadland : 0;
}

void BoundarySpatialItem::SetUseDrivenHeadland(std::uint8_t id, std::uint8_t value)
{
    Hold held(m_catalog);
    Record().boundaryNames[id].useDrivenHeadland = value;
    MarkModified();
}

void BoundarySpatialItem::GetHeadlandERID(std::uint8_t group, BDC_ERID& erid) const
{
    Hold held(m_catalog);
    const auto found = Record().headlandRefs.find(group);
    erid = found != Record().headlandRefs.end() ? found->second : BDC_ERID();
}

void BoundarySpatialItem::SetHeadlandERID(std::uint8_t group, const BDC_ERID& erid)
{
    Hold held(m_catalog);
    Record().headlandRefs[group] = erid;
    MarkModified();
}

std::uint32_t BoundarySpatialItem::RemoveBoundaryId(std::uint8_t id)
{
    Hold held(m_catalog);
    Record().boundaryNames.erase(id);
    const auto removed = static_cast<std::uint32_t>(Record().headlandRefs.erase(id));
    MarkModified();
    return removed;
}

void BoundarySpatialItem::ClearBoundaryTables()
{
    Hold held(m_catalog);
    Record().boundaryNames.clear();
    Record().headlandRefs.clear();
    MarkModified();
}
