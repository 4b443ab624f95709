#include "SpatialCatalog/SpatialCatalogSystem.hpp"

#include <mutex>

#include "BDC/BDC_XMLLoaderUtility.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSFiles.hpp"
#include "NRVUtilities/DateTime.hpp"
#include "MfgInfo/BuildInfo.hpp"
#include "OSWrapper/Assert.hpp"
#include "RepresentationSystem/RepresentationManager.hpp"
#include "SpatialCatalog/RemovableMediaSpatialData.hpp"
#include "SpatialCatalog/SpatialCatalogCommonFunctions.hpp"
#include "UnitSystem/UnitSystemManager.hpp"

namespace {
constexpr char kSource[] = "ApplicationsCore\\SpatialCatalog\\SpatialCatalogSystem";

constexpr std::uint8_t kSourceApplicationId[16] = {0xB0, 0x2E, 0x1C, 0x5E, 0x8B, 0x4F, 0x82, 0x95,
                                                   0x0A, 0xFA, 0xA6, 0x8A, 0x2F, 0xA2, 0x2C, 0xCF};

std::int32_t VersionNumber(const std::string& text)
{
    return BDC_ParseDecimal(text.c_str());
}

bool InUse(const SpatialData& record)
{
    const auto* removable = dynamic_cast<const RemovableMediaSpatialData*>(&record);
    return removable != nullptr && !removable->usePurposes.empty();
}

const char* TypeName(std::uint8_t itemType)
{
    return itemType < TypeCount ? SpatialItemTypeNames[itemType].name : "";
}
}  // namespace

const std::array<SpatialItemTypeName, TypeCount> SpatialItemTypeNames{{
    {ITEM_TYPE_PRESCRIPTION, "Prescription"},
    {ITEM_TYPE_VARIETY_LOCATOR, "Variety"},
    {ITEM_TYPE_REFERENCE, "Reference"},
    {ITEM_TYPE_AB_LINE, "ABLine"},
    {ITEM_TYPE_CURVE_TRACK, "CurveTrack"},
    {ITEM_TYPE_HEADLAND, "Headland"},
    {ITEM_TYPE_BOUNDARY, "Boundary"},
    {ITEM_TYPE_FLAG_SESSION, "FlagSession"},
    {ITEM_TYPE_CIRCLE_TRACK, "CircleTrack"},
    {ITEM_TYPE_AB_CURVE, "ABCurves"},
}};

DebugHistory& SpatialCatalogHistory()
{
    // Histories stay on the list of all until the program ends, so the one
    // history outlives every catalog that logs into it. Its entries are
    // appended under the catalog lock.
    static DebugHistory history("Spatial Catalog", 1024, false, true);
    static std::once_flag registered;
    std::call_once(registered, [] { DebugHistoryRegister(&history); });
    return history;
}

SpatialCatalogSystem::SpatialCatalogSystem(std::string catalogRoot)
    : m_catalogRoot(std::move(catalogRoot)),
      m_catalogLock("semSpatialCatalogData"),
      m_readinessGate(false, "semCatalogSynchLock")
{
    if (!m_catalogRoot.empty() && m_catalogRoot.back() == '\\')
        m_catalogRoot.pop_back();
    sourceApplicationId.SetID(kSourceApplicationId);
    SpatialCatalogHistory();
    if (UnitSystemManager* units = UnitSystemManager::GetManager()) {
        unitVersionMajor = VersionNumber(units->GetContentVersionMajor());
        unitVersionMinor = VersionNumber(units->GetContentVersionMinor());
    }
    if (RepresentationManager* representations = RepresentationManager::GetManager()) {
        representationVersionMajor = VersionNumber(representations->GetVersionMajor());
        representationVersionMinor = VersionNumber(representations->GetVersionMinor());
    }
    sourceMajor = std::to_string(GetVersionMajor());
    sourceMinor = std::to_string(GetVersionMinor());
    sourceBuild = std::to_string(static_cast<std::uint16_t>(GetVersionBuild()));
}

SpatialCatalogSystem::~SpatialCatalogSystem() = default;

std::uint32_t SpatialCatalogSystem::GeneralAddData(const BDC_ERID& fieldId, std::unique_ptr<SpatialData>& record,
                                                   std::uint8_t itemType)
{
    if (!record || itemType >= TypeCount || itemType != record->itemType) {
        NRV_ASSERT(record && itemType == record->itemType, kSource);
        return 0;
    }
    FieldEntry& entry = m_fields[fieldId];
    if (!entry[itemType])
        entry[itemType] = std::make_unique<SpatialDataCollection>(this);
    const BDC_ERID erid = record->erid;
    const std::uint32_t added = entry[itemType]->AddData(record);
    DebugHistoryLog(SpatialCatalogHistory(), "SpatialCatalogSystem::GeneralAddData : Adding %s %08x-%08x-08%x-%08x Status: %d\n",
                    TypeName(itemType), erid.GetWord(0), erid.GetWord(1), erid.GetWord(2), erid.GetWord(3), added);
    return added;
}

StatusCode SpatialCatalogSystem::FindCollection(const BDC_ERID& fieldId, std::uint8_t itemType,
                                                SpatialDataCollection*& collection)
{
    collection = nullptr;
    const auto field = m_fields.find(fieldId);
    if (field == m_fields.end() || itemType >= TypeCount || !field->second[itemType])
        return SC_PROG_NO_DATA_TYPE;
    collection = field->second[itemType].get();
    return SC_SUCCESS;
}

void SpatialCatalogSystem::MarkSiblingCollectionModified(const BDC_ERID& fieldId, std::uint8_t itemType)
{
    const auto field = m_fields.find(fieldId);
    if (field == m_fields.end())
        return;
    // The collections that share a catalog file with the emptied one, in the
    // order the file's writer lists them; boundaries share only a field's file.
    for (const std::uint8_t sibling : {ITEM_TYPE_AB_LINE, ITEM_TYPE_CURVE_TRACK, ITEM_TYPE_CIRCLE_TRACK,
                                       ITEM_TYPE_AB_CURVE, ITEM_TYPE_BOUNDARY}) {
        if (sibling == ITEM_TYPE_BOUNDARY && fieldId.IsUndefined())
            return;
        if (field->second[sibling] && sibling != itemType) {
            field->second[sibling]->modified = 1;
            return;
        }
    }
}

bool SpatialCatalogSystem::IsCollectionModified(SpatialDataCollection* collection, bool clear)
{
    if (collection == nullptr)
        return false;
    bool modified = false;
    for (auto& [erid, record] : collection->SpatialDataMap) {
        if (record->modified == 0)
            continue;
        modified = true;
        if (!clear)
            break;
        record->modified = 0;
    }
    if (collection->modified != 0) {
        modified = true;
        if (clear)
            collection->modified = 0;
    }
    return modified;
}

std::string SpatialCatalogSystem::FieldFolder(const BDC_ERID& fieldId) const
{
    std::string folder = m_catalogRoot + '\\';
    if (!fieldId.IsUndefined())
        folder += ERIDToText(fieldId, false) + '\\';
    return folder;
}

void SpatialCatalogSystem::DeleteLayerFiles(const std::string& folder, const SpatialData& record)
{
    if (record.itemType >= TypeCount || !IsLayerFileStem(record.fileName))
        return;
    const std::uint8_t mask = LayerFilesMask[record.itemType].mask;
    for (std::size_t bit = 0; bit < LayerFileExtensions.size(); ++bit) {
        if ((mask & (1u << bit)) == 0)
            continue;
        const std::string path = folder + record.fileName + LayerFileExtensions[bit];
        if (!FSDeleteFile(path.c_str()))
            DebugHistoryLog(SpatialCatalogHistory(),
                            "SpatialCatalogSystem::DeleteSpatialItems could not delete data file\n");
    }
}

void SpatialCatalogSystem::DropFieldIfEmpty(std::map<BDC_ERID, FieldEntry>::iterator field)
{
    for (const auto& slot : field->second)
        if (slot)
            return;
    const std::string file =
        FieldFolder(field->first) + (field->first.IsUndefined() ? "Global.SpatialCatalog" : "ImportExport.SpatialCatalog");
    FSDeleteFile(file.c_str());
    m_fields.erase(field);
}

std::uint32_t SpatialCatalogSystem::DeleteSpatialItems(const BDC_ERID& erid, const BDC_ERID& fieldId,
                                                       std::uint8_t itemType)
{
    SemaphoreGuard held(m_catalogLock);
    const auto field = m_fields.find(fieldId);
    if (field == m_fields.end() || itemType >= TypeCount || !field->second[itemType])
        return 0;
    auto& collection = field->second[itemType];
    const SpatialData* record = collection->FindData(erid);
    if (collection->SharedCopy != nullptr || record == nullptr || InUse(*record))
        return 0;
    DeleteLayerFiles(FieldFolder(fieldId), *record);
    const std::uint32_t removed = collection->RemoveData(erid);
    if (collection->GetCount() == 0)
        collection.reset();
    DropFieldIfEmpty(field);
    return removed;
}

bool SpatialCatalogSystem::DeleteSpatialItems(std::uint8_t itemType)
{
    if (itemType >= TypeCount)
        return false;
    SemaphoreGuard held(m_catalogLock);
    bool allRemoved = true;
    for (auto field = m_fields.begin(); field != m_fields.end();) {
        auto& collection = field->second[itemType];
        if (!collection || collection->SharedCopy != nullptr) {
            allRemoved = false;
            ++field;
            continue;
        }
        const std::string folder = FieldFolder(field->first);
        for (auto at = collection->SpatialDataMap.begin(); at != collection->SpatialDataMap.end();) {
            const SpatialData& record = *at->second;
            const BDC_ERID erid = at->first;
            ++at;
            if (InUse(record)) {
                allRemoved = false;
                continue;
            }
            DeleteLayerFiles(folder, record);
            if (collection->RemoveData(erid) == 0)
                allRemoved = false;
        }
        if (collection->GetCount() == 0)
            collection.reset();
        const auto next = std::next(field);
        DropFieldIfEmpty(field);
        field = next;
    }
    return allRemoved;
}

void SpatialCatalogSystem::SetCatalogReady()
{
    if (!m_ready.exchange(true))
        m_readinessGate.Give();
}

void SpatialCatalogSystem::ClearCatalog()
{
    // The gate is open exactly while the catalog is ready; taking it when it
    // is closed would wait for ever.
    if (m_ready.exchange(false))
        m_readinessGate.Take();
    m_fields.clear();
}

void SpatialCatalogSystem::WaitForCatalogReady()
{
    m_readinessGate.Take();
    m_readinessGate.Give();
}

void SpatialCatalogSystem::StampLastModified(DateTime* time)
{
    if (time != nullptr)
        *time = DateTime::Now();
}
