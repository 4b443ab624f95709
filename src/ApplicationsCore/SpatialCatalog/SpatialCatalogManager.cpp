/*
 * Gives tasks one entry to the spatial catalog: shared item collections, walks over guidance
 * tracks, adding and deleting. A static pointer under g_instanceLock holds the manager, which
 * points to a catalog it does not own. Reads go through GetCollection, which counts holders and
 * builds the shared collection for the first of them; VisitTracks and the list methods sit on top
 * of it. Adds go through Add, which holds the catalog lock while GeneralAddLayer files a new
 * record and creates its layer files, then sets the type's own fields and has the catalog write
 * its file. Deletes are handed straight to the catalog.
 */
#include "SpatialCatalog/SpatialCatalogManager.hpp"

#include <cstdio>
#include <memory>
#include <mutex>

#include "BDC/BDC_UUID.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "OSWrapper/Assert.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "RepresentationSystem/VariableNumber.hpp"
#include "SpatialCatalog/ABCurveSpatialItem.hpp"
#include "SpatialCatalog/ABLineSpatialData.hpp"
#include "SpatialCatalog/ABLineSpatialItem.hpp"
#include "SpatialCatalog/CircleTrackSpatialData.hpp"
#include "SpatialCatalog/CircleTrackSpatialItem.hpp"
#include "SpatialCatalog/CurveTrackSpatialData.hpp"
#include "SpatialCatalog/FlagSessionSpatialData.hpp"
#include "SpatialCatalog/HeadlandSpatialData.hpp"
#include "SpatialCatalog/SpatialCatalogCommonFunctions.hpp"
#include "SpatialCatalog/SpatialCatalogPatterns.hpp"
#include "SpatialCatalog/SpatialCatalogSystem.hpp"
#include "SpatialCatalog/SpatialDataCollection.hpp"
#include "SpatialCatalog/SpatialItemsCollection.hpp"

namespace {
constexpr char kSource[] = "ApplicationsCore\\SpatialCatalog\\SpatialCatalogManager";

// Guards the manager pointer and the catalog made for a caller that came
// too early (see GetInstance). Both
// live to the end of the program: tasks may still reach them while the
// program's other static objects (histories, named objects) are destroyed.
std::mutex g_instanceLock;
// Null until Create or the fallback in GetInstance sets it, and null again after Destroy; read and
// written only under g_instanceLock.
SpatialCatalogManager* g_manager = nullptr;
// Set only by the fallback in GetInstance and freed only by Destroy. Create replaces the manager
// but leaves this catalog alone, so a catalog reference taken earlier stays valid until Destroy.
SpatialCatalogSystem* g_ownCatalog = nullptr;

// Layer file name prefixes; the other types have no layer files.
const char* FilePrefix(std::uint8_t itemType)
{
    // A null result tells GeneralAddLayer to leave the record's fileName and spatialGeometryType
    // untouched.
    switch (itemType) {
    case ITEM_TYPE_CURVE_TRACK: return "CurveTrack";
    case ITEM_TYPE_BOUNDARY: return "Boundary";
    case ITEM_TYPE_FLAG_SESSION: return "Flag";
    case ITEM_TYPE_AB_CURVE: return "ABCurve";
    default: return nullptr;
    }
}

std::int32_t GeometryOf(std::uint8_t itemType)
{
    // GeneralAddLayer asks only for types that have a file prefix, so of those four just the flag
    // session reaches the default and becomes a point layer.
    switch (itemType) {
    case ITEM_TYPE_CURVE_TRACK:
    case ITEM_TYPE_AB_CURVE: return GEOMETRY_LINE;
    case ITEM_TYPE_BOUNDARY: return GEOMETRY_POLYGON;
    default: return GEOMETRY_POINT;
    }
}

// Types that may be stored under the undefined field id. GeneralAddLayer refuses the others there:
// a boundary or a headland needs a field the catalog knows.
bool MayBeGlobal(std::uint8_t itemType)
{
    return itemType == ITEM_TYPE_AB_LINE || itemType == ITEM_TYPE_CURVE_TRACK || itemType == ITEM_TYPE_CIRCLE_TRACK ||
           itemType == ITEM_TYPE_AB_CURVE;
}

// What a walk over a field's guidance tracks logs when it fails.
struct TrackTexts {
    const char* collectionFailure;
    const char* useFailure;
};

// Null means VisitTracks cannot walk the type; it then returns false before it takes a collection
// or logs anything. Curve tracks are among these types, AB curves are not.
const TrackTexts* TextsOf(std::uint8_t itemType)
{
    // Static storage is needed because the caller receives the address of one of these and uses it
    // after this function has returned.
    static constexpr TrackTexts kABLine{"SpatialCatalogManager failed to get ABLine collection",
                                        "Cannot use the ABLine from SpatialCatalog"};
    static constexpr TrackTexts kCircle{"SpatialCatalogManager failed to get Circle collection",
                                        "Cannot use the Circle from SpatialCatalog"};
    static constexpr TrackTexts kABCurve{"SpatialCatalogManager failed to get ABCurve collection",
                                         "Cannot use the ABCurve from SpatialCatalog"};
    switch (itemType) {
    case ITEM_TYPE_AB_LINE:
        return &kABLine;
    case ITEM_TYPE_CIRCLE_TRACK:
        return &kCircle;
    case ITEM_TYPE_AB_CURVE:
        return &kABCurve;
    default:
        return nullptr;
    }
}
}  // namespace

// Replaces an earlier manager, including one made by the fallback in GetInstance. Deleting a
// manager does not touch its catalog. References handed out before this call refer to the deleted
// object, so clients have to ask GetInstance again.
void SpatialCatalogManager::Create(SpatialCatalogSystem* catalog)
{
    std::lock_guard<std::mutex> guard(g_instanceLock);
    delete g_manager;
    g_manager = new SpatialCatalogManager(catalog);
}

void SpatialCatalogManager::Destroy()
{
    std::lock_guard<std::mutex> guard(g_instanceLock);
    // The manager goes before the catalog it may point to. Both pointers are cleared, so a later
    // GetInstance takes the fallback path and a second Destroy deletes only null pointers, which
    // does nothing. A catalog passed to Create is left to its owner.
    delete g_manager;
    g_manager = nullptr;
    delete g_ownCatalog;
    g_ownCatalog = nullptr;
}

SpatialCatalogManager& SpatialCatalogManager::GetInstance()
{
    {
        // This guard ends with the block, so the assertion below runs without the lock. std::mutex
        // is not recursive: a handler that called GetInstance again would otherwise block on its
        // own thread.
        std::lock_guard<std::mutex> guard(g_instanceLock);
        if (g_manager != nullptr)
            return *g_manager;
    }
    AssertionFailed("NULL != TheManager", kSource, __LINE__);
    std::lock_guard<std::mutex> guard(g_instanceLock);
    // Tested again because the lock was free in between: Create or another early caller may have
    // set a manager by now, and making a second one would overwrite that pointer.
    if (g_manager == nullptr) {
        const std::string root = FSGetPath(FS_MEDIUM_APPS_FLASH, FS_PATH_PERSISTENT, "", "");
        FSCreateDirectoryPath(root.c_str(), true, false);
        g_ownCatalog = new SpatialCatalogSystem(root);
        // Done before g_manager is set, so no client can get this manager while its catalog still
        // counts as not ready.
        g_ownCatalog->SetCatalogReady();
        g_manager = new SpatialCatalogManager(g_ownCatalog);
    }
    return *g_manager;
}

// Waits in the catalog without holding g_instanceLock, so other tasks can still call GetInstance
// meanwhile.
bool SpatialCatalogManager::WaitForCatalogReady()
{
    return m_catalog->WaitForCatalogReady();
}

bool SpatialCatalogManager::WaitForCatalogReady(std::uint32_t timeoutMs)
{
    return m_catalog->WaitForCatalogReady(timeoutMs);
}

bool SpatialCatalogManager::IsCatalogLoaded() const
{
    return m_catalog->IsReady();
}

// Not scoped: the caller has to reach UnlockCatalog on each of its own paths, early returns
// included. The methods here use a SemaphoreGuard on the catalog lock instead.
void SpatialCatalogManager::LockCatalog()
{
    m_catalog->Lock();
}

void SpatialCatalogManager::UnlockCatalog()
{
    m_catalog->Unlock();
}

// Tells only whether records exist: the collection found is dropped, no use is counted and there
// is nothing to Release. The answer holds for the moment of the call, as the lock is given back on
// return.
StatusCode SpatialCatalogManager::FindCollection(const BDC_ERID& fieldId, std::uint8_t itemType)
{
    if (itemType >= TypeCount) {
        // The condition is already known to be false here, so this reports the bad type; the
        // return below covers an assertion handler that comes back.
        NRV_ASSERT(itemType < TypeCount, kSource);
        return SC_FAIL;
    }
    SemaphoreGuard held(m_catalog->CatalogLock());
    SpatialDataCollection* collection = nullptr;
    return m_catalog->FindCollection(fieldId, itemType, collection);
}

// Holders are counted on the field's data collection. The first call takes useCount from 0 to 1
// and builds the shared collection; the second takes it to 2 and receives SharedCopy without
// building. The catalog lock is held throughout, so another caller cannot meet a count of 1 while
// the build is still running.
StatusCode SpatialCatalogManager::GetCollection(const BDC_ERID& fieldId, std::uint8_t itemType,
                                                SpatialItemsCollection*& collection)
{
    // Cleared first, so that each failing return leaves the caller with null.
    collection = nullptr;
    SemaphoreGuard held(m_catalog->CatalogLock());
    SpatialDataCollection* dataCollection = nullptr;
    if (m_catalog->FindCollection(fieldId, itemType, dataCollection) != SC_SUCCESS || dataCollection == nullptr)
        return SC_FAIL;
    if (++dataCollection->useCount > 1) {
        NRV_ASSERT(NULL != dataCollection->SharedCopy, kSource);
        collection = dataCollection->SharedCopy;
        // A use that hands out nothing is taken back, because a caller that gets SC_FAIL does not
        // call Release.
        if (collection == nullptr)
            --dataCollection->useCount;
        return collection != nullptr ? SC_SUCCESS : SC_FAIL;
    }
    NRV_ASSERT(NULL == dataCollection->SharedCopy, kSource);
    auto* shared = new SpatialItemsCollection();
    // After a failed build the count goes back from 1 to 0, so the next caller tries to build
    // again instead of taking the branch for later holders.
    if (shared->Build(dataCollection, itemType) != SC_SUCCESS) {
        shared->Dismantle();
        delete shared;
        --dataCollection->useCount;
        return SC_FAIL;
    }
    // Sorted once, by the first holder and still under the catalog lock, so later holders find the
    // order settled. Variety locators, curve tracks, boundaries and flag sessions keep the order
    // that Build gave them.
    switch (itemType) {
    case ITEM_TYPE_PRESCRIPTION:
    case ITEM_TYPE_REFERENCE:
    case ITEM_TYPE_AB_LINE:
    case ITEM_TYPE_HEADLAND:
    case ITEM_TYPE_CIRCLE_TRACK:
    case ITEM_TYPE_AB_CURVE: shared->SortByName(); break;
    default: break;
    }
    collection = shared;
    return SC_SUCCESS;
}

// This wrapper and those below only fix the item type; the counting, the null on failure and the
// duty to Release are those of GetCollection.
StatusCode SpatialCatalogManager::GetPrescriptionCollection(const BDC_ERID& fieldId, SpatialItemsCollection*& collection)
{
    return GetCollection(fieldId, ITEM_TYPE_PRESCRIPTION, collection);
}

StatusCode SpatialCatalogManager::GetVarietyLocatorCollection(const BDC_ERID& fieldId,
                                                              SpatialItemsCollection*& collection)
{
    return GetCollection(fieldId, ITEM_TYPE_VARIETY_LOCATOR, collection);
}

StatusCode SpatialCatalogManager::GetReferenceCollection(const BDC_ERID& fieldId, SpatialItemsCollection*& collection)
{
    return GetCollection(fieldId, ITEM_TYPE_REFERENCE, collection);
}

StatusCode SpatialCatalogManager::GetABLineCollection(const BDC_ERID& fieldId, SpatialItemsCollection*& collection)
{
    return GetCollection(fieldId, ITEM_TYPE_AB_LINE, collection);
}

StatusCode SpatialCatalogManager::GetCurveTrackCollection(const BDC_ERID& fieldId, SpatialItemsCollection*& collection)
{
    return GetCollection(fieldId, ITEM_TYPE_CURVE_TRACK, collection);
}

StatusCode SpatialCatalogManager::GetHeadlandCollection(const BDC_ERID& fieldId, SpatialItemsCollection*& collection)
{
    return GetCollection(fieldId, ITEM_TYPE_HEADLAND, collection);
}

StatusCode SpatialCatalogManager::GetBoundaryCollection(const BDC_ERID& fieldId, SpatialItemsCollection*& collection)
{
    return GetCollection(fieldId, ITEM_TYPE_BOUNDARY, collection);
}

StatusCode SpatialCatalogManager::GetFlagSessionCollection(const BDC_ERID& fieldId, SpatialItemsCollection*& collection)
{
    return GetCollection(fieldId, ITEM_TYPE_FLAG_SESSION, collection);
}

StatusCode SpatialCatalogManager::GetCircleCollection(const BDC_ERID& fieldId, SpatialItemsCollection*& collection)
{
    return GetCollection(fieldId, ITEM_TYPE_CIRCLE_TRACK, collection);
}

StatusCode SpatialCatalogManager::GetABCurveCollection(const BDC_ERID& fieldId, SpatialItemsCollection*& collection)
{
    return GetCollection(fieldId, ITEM_TYPE_AB_CURVE, collection);
}

// A collection without items gives true and no call to visit. If the second of three lines cannot
// be used, visit still runs for the first and third and the result is false, so false does not
// mean that nothing was handed over.
bool SpatialCatalogManager::VisitTracks(std::uint8_t itemType, const BDC_ERID& fieldId, DebugHistory* log,
                                        const std::function<void(SpatialItem*)>& visit)
{
    const TrackTexts* texts = TextsOf(itemType);
    if (texts == nullptr)
        return false;
    SpatialItemsCollection* collection = nullptr;
    if (GetCollection(fieldId, itemType, collection) != SC_SUCCESS) {
        DebugHistoryLog(log, texts->collectionFailure);
        return false;
    }
    if (collection == nullptr)
        return false;
    bool failed = false;
    collection->Lock();
    // GetNext takes no position from the caller, so the walk's position belongs to the shared
    // collection and an earlier walk may have left it anywhere. Hence the lock first, then the
    // reset.
    collection->Reset();
    for (SpatialItem* item = collection->GetNext(); item != nullptr; item = collection->GetNext()) {
        // Use comes before visit so that the visitor receives an item already registered. A failed
        // Use gets no Unuse, as the visitor that would withdraw it is not called.
        if (item->Use(USE_PURPOSE_GUIDANCE_BUSINESS_LOGIC) != SC_SUCCESS) {
            DebugHistoryLog(log, texts->useFailure);
            failed = true;
            continue;
        }
        visit(item);
    }
    // Gives back the use counted by GetCollection. The collection is not touched afterwards, since
    // this may have been its last holder.
    collection->Release();
    return !failed;
}

// Appends without clearing, so earlier entries of list stay, and on false the list may still have
// gained the tracks that could be used.
bool SpatialCatalogManager::ListFieldTracks(std::uint8_t itemType, const BDC_ERID& fieldId,
                                            std::vector<BDC_NameIDPair>& list, DebugHistory* log)
{
    return VisitTracks(itemType, fieldId, log, [&list](SpatialItem* item) {
        BDC_ERID id;
        item->GetERID(id);
        list.emplace_back(TrackName(item), id);
        // Withdrawn only after the name and id have been read, and with the same purpose that
        // VisitTracks registered.
        item->Unuse(USE_PURPOSE_GUIDANCE_BUSINESS_LOGIC);
    });
}

bool SpatialCatalogManager::ListFieldABLines(const BDC_ERID& fieldId, std::vector<BDC_NameIDPair>& list,
                                             DebugHistory* log)
{
    return ListFieldTracks(ITEM_TYPE_AB_LINE, fieldId, list, log);
}

bool SpatialCatalogManager::ListFieldCircles(const BDC_ERID& fieldId, std::vector<BDC_NameIDPair>& list,
                                             DebugHistory* log)
{
    return ListFieldTracks(ITEM_TYPE_CIRCLE_TRACK, fieldId, list, log);
}

bool SpatialCatalogManager::ListFieldABCurves(const BDC_ERID& fieldId, std::vector<BDC_NameIDPair>& list,
                                              DebugHistory* log)
{
    return ListFieldTracks(ITEM_TYPE_AB_CURVE, fieldId, list, log);
}

// The names of the three kinds live in their own item classes.
std::string SpatialCatalogManager::TrackName(const SpatialItem* item)
{
    // A null item passes through all three casts as null and gives the empty name too.
    if (const auto* line = dynamic_cast<const ABLineSpatialItem*>(item))
        return line->GetName();
    if (const auto* circle = dynamic_cast<const CircleTrackSpatialItem*>(item))
        return circle->GetName();
    if (const auto* curve = dynamic_cast<const ABCurveSpatialItem*>(item))
        return curve->GetName();
    return std::string();
}

// After a false result GeneralAddLayer returns without reading the record again. That matters
// because the delete below is given this very record's id.
bool SpatialCatalogManager::CreateLayerFile(const BDC_ERID& fieldId, const SpatialData& record, const std::string& path)
{
    if (FSPathExists(path.c_str())) {
        // Stale files of an earlier item with the same id: the new item
        // would adopt them, so it is given up (and they go with it).
        m_catalog->DeleteSpatialItems(record.erid, fieldId, record.itemType);
        DebugPrintf("SpatialCatalogManager::GeneralAddLayer : ERID Overlap detected\n");
        return false;
    }
    // Append mode creates a missing file and would not cut an existing one short; closing it
    // unwritten leaves it empty.
    std::FILE* file = FSOpenFile(path.c_str(), "ab");
    if (file == nullptr) {
        DebugPrintf("SpatialCatalogManager::GeneralAddLayer : Unable to create fdData File\n");
        return false;
    }
    std::fclose(file);
    return true;
}

// The order counts: the record is filed in the catalog before its layer files are made, because
// CreateLayerFile answers a name clash by deleting the item through the catalog by its id.
SpatialData* SpatialCatalogManager::GeneralAddLayer(const BDC_ERID& fieldId, std::uint8_t itemType,
                                                    std::int32_t flagMode)
{
    // With the undefined id the type alone decides: an AB line passes, a boundary does not, and
    // IsKnownField is not asked. With a real id the field must be known, whatever the type.
    if (fieldId.IsUndefined() ? !MayBeGlobal(itemType) : !m_catalog->IsKnownField(fieldId))
        return nullptr;
    // Types numbered below ITEM_TYPE_AB_LINE cannot be added here. The upper bound also keeps
    // values from TypeCount on away from the LayerFilesMask lookup.
    if (itemType < ITEM_TYPE_AB_LINE || itemType >= TypeCount) {
        NRV_ASSERT(false, kSource);
        return nullptr;
    }
    std::unique_ptr<SpatialData> created = CreateSpatialData(itemType, 1);
    if (!created)
        return nullptr;
    created->erid = BDC_UUID().Generate().GetERID();
    created->fieldId = fieldId;
    // The plain pointer is taken first because created is handed to GeneralAddData; everything
    // after that, the return value included, goes through record.
    SpatialData* record = created.get();
    {
        // Add already holds the catalog lock at this point, so this relies on a lock that the same
        // thread can take twice.
        SemaphoreGuard held(m_catalog->CatalogLock());
        if (m_catalog->GeneralAddData(fieldId, created, itemType) != 1)
            return nullptr;
    }
    record->MBR = Extent(0.0, 0.0, 0.0, 0.0);
    record->MBR.SetUnitOfMeasureById("m");
    SpatialCatalogSystem::StampLastModified(&record->lastModified);
    record->sourceNode = m_catalog->nodeId;
    // The name is the prefix followed by the id as text, without extension; a boundary gets
    // "Boundary" and its id, and the loop below appends the extensions.
    if (const char* prefix = FilePrefix(itemType)) {
        record->spatialGeometryType = GeometryOf(itemType);
        record->fileName = prefix + ERIDToText(record->erid, false);
    }
    if (itemType == ITEM_TYPE_FLAG_SESSION)
        static_cast<FlagSessionSpatialData*>(record)->session = m_catalog->sessionId;
    if (itemType == ITEM_TYPE_CIRCLE_TRACK)
        static_cast<CircleTrackSpatialData*>(record)->active = 1;

    const std::string folder = m_catalog->FieldFolder(fieldId);
    // The directory call gets the folder without its last character, which the file paths below
    // still need because they join the file name directly to it. The result is not looked at;
    // without the folder, opening the layer file fails.
    if (!fieldId.IsUndefined())
        FSCreateDirectory(folder.substr(0, folder.size() - 1).c_str(), false);
    // Bit n of the mask asks for the file with LayerFileExtensions[n]. A flag session in area mode
    // gets both files, whatever the table says.
    std::uint8_t mask = LayerFilesMask[itemType].mask;
    if (itemType == ITEM_TYPE_FLAG_SESSION && flagMode == FLAG_MODE_AREA)
        mask = 3;
    // Bit 1 comes before bit 0. Mask 3 gives two files, as 3 & 2 and 3 & 1 are both non-zero; mask
    // 2 gives only the one with extension 1; mask 0 gives none and the add still succeeds.
    for (const std::size_t bit : {std::size_t(1), std::size_t(0)}) {
        if ((mask & (1u << bit)) == 0)
            continue;
        if (!CreateLayerFile(fieldId, *record, folder + record->fileName + LayerFileExtensions[bit]))
            return nullptr;
    }
    return record;
}

template <typename Record, typename Fill>
std::uint32_t SpatialCatalogManager::Add(const BDC_ERID& fieldId, std::uint8_t itemType, std::int32_t flagMode,
                                         BDC_ERID* id, Fill fill)
{
    // Held from the filing to the write, so others who take the catalog lock do not meet a record
    // whose own fields are still unset.
    SemaphoreGuard held(m_catalog->CatalogLock());
    SpatialData* record = GeneralAddLayer(fieldId, itemType, flagMode);
    if (record == nullptr)
        return 0;
    // Optional; on a return of 0 the caller's id keeps its old value.
    if (id != nullptr)
        *id = record->erid;
    // The cast is unchecked: Record must be the class that CreateSpatialData makes for itemType,
    // or a base of it. It runs before the write so that these fields reach the file.
    fill(*static_cast<Record*>(record));
    m_catalog->WriteFileOf(itemType, fieldId);
    return 1;
}

std::uint32_t SpatialCatalogManager::AddABLine(const BDC_ERID& fieldId, const DefinedTypeValue& saveMethod, BDC_ERID* id)
{
    return Add<ABLineSpatialData>(fieldId, ITEM_TYPE_AB_LINE, FLAG_MODE_LINE, id, [&](ABLineSpatialData& line) {
        // An invalid save method is skipped, and the record keeps the one it was constructed with.
        if (saveMethod.IsValid())
            line.saveMethod = saveMethod;
    });
}

std::uint32_t SpatialCatalogManager::AddCurveTrack(const BDC_ERID& fieldId, const VariableNumber* referenceLat,
                                                   const VariableNumber* referenceLon, BDC_ERID* id)
{
    NRV_ASSERT(NULL != referenceLat, kSource);
    NRV_ASSERT(NULL != referenceLon, kSource);
    return Add<CurveTrackSpatialData>(fieldId, ITEM_TYPE_CURVE_TRACK, FLAG_MODE_LINE, id,
                                      [&](CurveTrackSpatialData& track) {
                                          // Tested again despite the assertions above, for the
                                          // case that their handler returns. Each coordinate is
                                          // judged alone, so one may be set and the other left.
                                          if (referenceLat != nullptr && referenceLat->IsValid())
                                              track.referenceLatitude = *referenceLat;
                                          if (referenceLon != nullptr && referenceLon->IsValid())
                                              track.referenceLongitude = *referenceLon;
                                      });
}

std::uint32_t SpatialCatalogManager::AddCircleTrack(const BDC_ERID& fieldId, double centerLatitude,
                                                    double centerLongitude, const VariableNumber& radiusOffset,
                                                    const std::string& name, BDC_ERID* id)
{
    return Add<CircleTrackSpatialData>(fieldId, ITEM_TYPE_CIRCLE_TRACK, FLAG_MODE_LINE, id,
                                       [&](CircleTrackSpatialData& circle) {
                                           // Centre and name are stored as given; only the radius
                                           // offset has to be valid. GeneralAddLayer has already
                                           // marked the circle active.
                                           circle.centerLatitude = centerLatitude;
                                           circle.centerLongitude = centerLongitude;
                                           circle.name = name;
                                           if (radiusOffset.IsValid())
                                               circle.radiusOffset = radiusOffset;
                                       });
}

std::uint32_t SpatialCatalogManager::AddABCurve(const BDC_ERID& fieldId, BDC_ERID* id)
{
    // The base type is enough here because nothing is filled in; the same goes for boundaries.
    return Add<SpatialData>(fieldId, ITEM_TYPE_AB_CURVE, FLAG_MODE_LINE, id, [](SpatialData&) {});
}

std::uint32_t SpatialCatalogManager::AddHeadland(const BDC_ERID& fieldId, const std::string& name, BDC_ERID* id)
{
    return Add<HeadlandSpatialData>(fieldId, ITEM_TYPE_HEADLAND, FLAG_MODE_LINE, id,
                                    [&](HeadlandSpatialData& headland) { headland.name = name; });
}

std::uint32_t SpatialCatalogManager::AddBoundary(const BDC_ERID& fieldId, BDC_ERID* id)
{
    return Add<SpatialData>(fieldId, ITEM_TYPE_BOUNDARY, FLAG_MODE_LINE, id, [](SpatialData&) {});
}

std::uint32_t SpatialCatalogManager::AddFlagSession(const BDC_ERID& fieldId, const BDC_ERID& flagType,
                                                    std::int32_t flagMode, BDC_ERID* id)
{
    return Add<FlagSessionSpatialData>(fieldId, ITEM_TYPE_FLAG_SESSION, flagMode, id,
                                       [&](FlagSessionSpatialData& session) {
                                           session.flagTypeRef = flagType;
                                           session.flagMode = flagMode;
                                           // The mode acts twice: GeneralAddLayer picks the layer
                                           // files by it, and here it decides whether the session
                                           // names a width plane.
                                           session.widthDataPlaneID = flagMode == FLAG_MODE_AREA ? "Width" : "";
                                       });
}

// The catalog takes the item id before the field id, the reverse of the order here. Both are
// BDC_ERID, so the compiler would not notice a swap.
std::uint32_t SpatialCatalogManager::DeleteABLine(const BDC_ERID& fieldId, const BDC_ERID& id)
{
    return m_catalog->DeleteSpatialItems(id, fieldId, ITEM_TYPE_AB_LINE);
}

std::uint32_t SpatialCatalogManager::DeleteCurveTrack(const BDC_ERID& fieldId, const BDC_ERID& id)
{
    return m_catalog->DeleteSpatialItems(id, fieldId, ITEM_TYPE_CURVE_TRACK);
}

std::uint32_t SpatialCatalogManager::DeleteCircleTrack(const BDC_ERID& fieldId, const BDC_ERID& id)
{
    return m_catalog->DeleteSpatialItems(id, fieldId, ITEM_TYPE_CIRCLE_TRACK);
}

std::uint32_t SpatialCatalogManager::DeleteABCurve(const BDC_ERID& fieldId, const BDC_ERID& id)
{
    return m_catalog->DeleteSpatialItems(id, fieldId, ITEM_TYPE_AB_CURVE);
}

std::uint32_t SpatialCatalogManager::DeleteBoundary(const BDC_ERID& fieldId, const BDC_ERID& id)
{
    return m_catalog->DeleteSpatialItems(id, fieldId, ITEM_TYPE_BOUNDARY);
}

bool SpatialCatalogManager::DeleteAllCurveTracks()
{
    // The overload without ids takes only the type and returns a bool instead of a count.
    return m_catalog->DeleteSpatialItems(ITEM_TYPE_CURVE_TRACK);
}
