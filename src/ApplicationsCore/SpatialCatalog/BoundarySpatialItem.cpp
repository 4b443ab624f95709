#include "SpatialCatalog/BoundarySpatialItem.hpp"

#include "BDC/BDC_UUID.hpp"
#include "FileSystem/FSFiles.hpp"
#include "SpatialCatalog/SpatialCatalogCommonFunctions.hpp"
#include "SpatialCatalog/SpatialCatalogSystem.hpp"
#include "SpatialCatalog/SpatialDataCollection.hpp"

#include <utility>

namespace {
std::string PairName(const BDC_ERID& erid)
{
    return "Boundary" + ERIDToText(erid, false);
}
}  // namespace

bool BoundarySpatialItem::PrepareRenewal(LayerMoniker& moniker)
{
    if (&moniker != m_moniker.load() || !IsLayerFileStem(GetFileName()))
        return false;
    m_renewal = BDC_UUID().Generate().GetERID();
    moniker.SetFileName(PairName(*m_renewal));
    return true;
}

bool BoundarySpatialItem::RenewERID()
{
    if (m_moniker != nullptr || m_catalog == nullptr)
        return false;
    m_semaphore.Take();
    const std::optional<BDC_ERID> next = std::exchange(m_renewal, std::nullopt);
    BDC_ERID oldErid;
    BDC_ERID fieldId;
    GetERID(oldErid);
    GetFieldERID(fieldId);
    const std::string oldName = GetFileName();
    bool renewed = false;
    if (next) {
        const std::string newName = PairName(*next);
        bool complete = true;
        for (std::size_t extension = 0; extension < LayerFileExtensions.size(); ++extension)
            complete = complete && FSPathExists(PairFile(newName, extension).c_str());
        if (!complete) {
            DeletePair(newName);
        } else if (TakeIdentity(fieldId, oldErid, *next, newName)) {
            // The commit: once this file is in place it names the new pair.
            renewed = m_catalog->WriteFileOf(ITEM_TYPE_BOUNDARY, fieldId);
            if (renewed)
                DeletePair(oldName);
            else
                TakeIdentity(fieldId, *next, oldErid, oldName);
        }
    }
    m_semaphore.Give();
    return renewed;
}

void BoundarySpatialItem::DropRenewal()
{
    if (m_moniker != nullptr)
        return;
    m_semaphore.Take();
    if (const std::optional<BDC_ERID> next = std::exchange(m_renewal, std::nullopt)) {
        DeletePair(PairName(*next));
    }
    m_semaphore.Give();
}

bool BoundarySpatialItem::TakeIdentity(const BDC_ERID& fieldId, const BDC_ERID& from, const BDC_ERID& to,
                                       const std::string& name)
{
    Hold held(m_catalog);
    SpatialDataCollection* collection = nullptr;
    if (m_catalog->FindCollection(fieldId, ITEM_TYPE_BOUNDARY, collection) != SC_SUCCESS ||
        collection->ChangeKey(from, to) != 1)
        return false;
    m_record->erid = to;
    m_record->fileName = name;
    MarkModified();
    return true;
}

std::string BoundarySpatialItem::PairFile(const std::string& name, std::size_t extension) const
{
    return LayerFolder() + name + LayerFileExtensions[extension];
}

void BoundarySpatialItem::DeletePair(const std::string& name) const
{
    for (std::size_t extension = 0; extension < LayerFileExtensions.size(); ++extension) {
        const std::string path = PairFile(name, extension);
        if (FSPathExists(path.c_str()))
            FSDeleteFile(path.c_str());
    }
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
