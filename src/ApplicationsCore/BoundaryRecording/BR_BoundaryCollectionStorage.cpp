/*
 * Moves a field's boundaries between the collection in memory and the spatial catalog.
 * OpenBoundaryItem claims the field's boundary item, saves need it open, and ReleaseBoundaryItem
 * gives it up, deleting an item with nothing worth keeping. A save copies the boundaries into a
 * temporary layer with attribute columns, while names, flags and headland tags go into tables on
 * the item. A load adopts the stored shapes first and then links parents and groups through the
 * small ids in the columns. Layers that failed to load are remembered in damagedLayers, so that a
 * later save moves their files aside before writing.
 */
#include "BoundaryRecording/BR_BoundaryCollectionStorage.hpp"

#include <map>
#include <vector>

#include "BoundaryRecording/BR_BoundaryCollection.hpp"
#include "BoundaryRecording/BR_BoundaryCollectionUtils.hpp"
#include "BoundaryRecording/BR_DebugHistories.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSFiles.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "RepresentationSystem/VariableNumber.hpp"
#include "SpatialCatalog/BoundarySpatialItem.hpp"
#include "SpatialCatalog/HeadlandSpatialItem.hpp"
#include "SpatialCatalog/SpatialCatalogManager.hpp"
#include "SpatialCatalog/SpatialData.hpp"
#include "SpatialCatalog/SpatialItemsCollection.hpp"
#include "SpatialLibrary/SpatialLibraryManager.hpp"
#include "UnitSystem/UnitSystemManager.hpp"

namespace {

// The attribute columns of the boundary layer, in their order.
constexpr const char* kBoundaryType = "BoundaryType";
constexpr const char* kBoundaryNameID = "BoundaryNameID";
constexpr const char* kParentBoundaryID = "ParentBoundaryID";
constexpr const char* kHeadlandLookupID = "HeadlandLookupID";
constexpr const char* kSignalType = "SignalType";
struct ColumnLayout {
    const char* name;
    std::uint8_t type;
};
// SaveBoundaries fills the columns by position, so columns[0] is the type and columns[4] the
// signal; a new order here needs the same order there. LoadBoundaries finds them by name.
constexpr ColumnLayout kColumns[] = {{kBoundaryType, kColumnTypeU8},
                                   {kBoundaryNameID, kColumnTypeU8},
                                   {kParentBoundaryID, kColumnTypeU8},
                                   {kHeadlandLookupID, kColumnTypeU8},
                                   {kSignalType, kColumnTypeU16}};

// Marks an absent name, parent or headland group in the one-byte columns, which leaves 0 to 254
// for real ids.
constexpr std::uint8_t kNone = 255;
constexpr std::uint8_t kExteriorNameId = 0;
constexpr std::uint32_t kHeadlandOffsetDomain = 14;
constexpr std::int32_t kUseBoundaryRecording = USE_PURPOSE_BOUNDARY_RECORDING;

UnitOfMeasure* Feet() { return UnitSystemManager::GetManager()->FindUnitOfMeasure("ft"); }

// The name ids of a save: the exterior 0, interiors 1, 2, ... in the order
// the save first meets them, headlands none.
class NameIds {
public:
    // The map gives a boundary the same id whether it is met as a row of its own or as the parent
    // of another. If a headland comes before its interior, asking for the parent hands out id 1,
    // and the interior's own row later gets 1 again.
    std::uint8_t Of(const BR_Boundary* boundary)
    {
        if (boundary == nullptr)
            return kNone;
        if (boundary->GetBoundaryType() == BR_Boundary::BOUNDARY_TYPE_EXTERIOR)
            return kExteriorNameId;
        if (boundary->GetBoundaryType() != BR_Boundary::BOUNDARY_TYPE_INTERIOR)
            return kNone;
        const auto found = ids.find(boundary);
        if (found != ids.end())
            return found->second;
        // Ids past 254 would read back as "none".
        if (next == kNone)
            return kNone;
        return ids.emplace(boundary, next++).first->second;
    }

private:
    std::map<const BR_Boundary*, std::uint8_t> ids;
    std::uint8_t next = 1;
};

// The index matches the slot under which SaveBoundaries stores the group's tag, so a load can go
// from the byte back to the group. A null group, or one past index 254, gives kNone.
std::uint8_t GroupIndex(const BR_BoundaryCollection& collection, const BR_HeadlandGroup* group)
{
    const auto& groups = collection.GetHeadlandGroups();
    for (std::size_t i = 0; i < groups.size() && i < kNone; ++i)
        if (groups[i].get() == group)
            return std::uint8_t(i);
    return kNone;
}

// A field's shared collection of one item type for the length of a scope.
class HeldItems {
public:
    // Locks the collection and sets its walk back to the start, so Next begins with the first
    // item. When there is no collection, Next returns null at once and loops over it do nothing.
    HeldItems(const BDC_ERID& fieldId, std::uint8_t itemType)
    {
        if (SpatialCatalogManager::GetInstance().GetCollection(fieldId, itemType, items) != SC_SUCCESS)
            items = nullptr;
        if (items != nullptr) {
            items->Lock();
            items->Reset();
        }
    }
    ~HeldItems()
    {
        if (items != nullptr)
            items->Release();
    }
    HeldItems(const HeldItems&) = delete;
    HeldItems& operator=(const HeldItems&) = delete;

    bool Ok() const { return items != nullptr; }
    SpatialItem* Next() { return items != nullptr ? items->GetNext() : nullptr; }

private:
    SpatialItemsCollection* items = nullptr;
};

bool IsNonEmptyFile(const std::string& path) { return FSGetFileSize(path.c_str()) > 0; }

}  // namespace

BR_BoundaryCollectionStorage::BR_BoundaryCollectionStorage() = default;

BR_BoundaryCollectionStorage::~BR_BoundaryCollectionStorage() = default;

std::uint32_t BR_BoundaryCollectionStorage::OpenBoundaryItem(const BDC_ERID& fieldId)
{
    DebugHistoryLog(BR_DebugHistory(), "Using field: %08X-%08X-%08X-%08X", fieldId.GetWord(0), fieldId.GetWord(1),
                    fieldId.GetWord(2), fieldId.GetWord(3));
    // One item is open at a time; the earlier one has to go through ReleaseBoundaryItem first.
    if (openItem != nullptr)
        return SC_FAIL;
    SpatialCatalogManager& catalog = SpatialCatalogManager::GetInstance();
    if (catalog.FindCollection(fieldId, ITEM_TYPE_BOUNDARY) != SC_SUCCESS)
        catalog.AddBoundary(fieldId, nullptr);
    HeldItems items(fieldId, ITEM_TYPE_BOUNDARY);
    SpatialItem* item = items.Next();
    // The item pointer is kept after the HeldItems scope has ended. Use claims the item for
    // boundary recording until ReleaseBoundaryItem calls Unuse.
    if (item == nullptr || item->GetItemType() != ITEM_TYPE_BOUNDARY || item->Use(kUseBoundaryRecording) != SC_SUCCESS)
        return SC_FAIL;
    openItem = static_cast<BoundarySpatialItem*>(item);
    openField = fieldId;
    return SC_SUCCESS;
}

std::uint32_t BR_BoundaryCollectionStorage::ReleaseBoundaryItem(const BR_BoundaryCollection& collection)
{
    if (openItem == nullptr)
        return SC_FAIL;
    BDC_ERID itemId;
    openItem->GetERID(itemId);
    LayerMoniker* moniker = openItem->GetLayerMoniker();
    // The path is copied before the moniker is released, since it is needed further down as the
    // key into damagedLayers.
    const std::string stem = moniker != nullptr ? moniker->GetPath("") : std::string();
    if (moniker != nullptr)
        openItem->ReleaseLayerMoniker(moniker);
    openItem->Unuse(kUseBoundaryRecording);
    openItem = nullptr;
    bool keep = false;
    // One boundary that is large enough keeps the item. This is the same test SaveBoundaries
    // applies, so an item is deleted when none of the boundaries in memory would be stored.
    for (const auto& boundary : collection.GetAllBoundaries())
        keep = keep || boundary->IsLargeEnough();
    std::uint32_t status = SC_SUCCESS;
    if (!keep) {
        // Deleting the item deletes its files: unreadable ones are kept.
        if (damagedLayers.count(stem) != 0)
            SetAsideDamagedFiles(stem);
        if (SpatialCatalogManager::GetInstance().DeleteBoundary(openField, itemId) != 1)
            status = SC_FAIL;
    }
    damagedLayers.clear();
    return status;
}

std::uint32_t BR_BoundaryCollectionStorage::AddHeadlandItem(const BDC_ERID& fieldId, const std::string& name,
                                                           BDC_ERID& tag)
{
    return SpatialCatalogManager::GetInstance().AddHeadland(fieldId, name, &tag) == 1 ? SC_SUCCESS : SC_FAIL;
}

// ---- Save --------------------------------------------------------------------------

std::uint32_t BR_BoundaryCollectionStorage::SaveCollection(BR_BoundaryCollection& collection)
{
    // The modified flag is cleared only after both parts were saved. After a failure it stays as
    // it was, so a changed collection still counts as changed at the next attempt.
    if (openItem == nullptr || SaveHeadlandItems(collection) != SC_SUCCESS ||
        SaveBoundaries(collection) != SC_SUCCESS)
        return SC_FAIL;
    SaveExtent(collection);
    collection.SetModified(false);
    return SC_SUCCESS;
}

std::uint32_t BR_BoundaryCollectionStorage::SaveHeadlandItems(const BR_BoundaryCollection& collection)
{
    HeldItems items(openField, ITEM_TYPE_HEADLAND);
    // A field without a headland collection is fine as long as there are no groups to store in it.
    if (!items.Ok())
        return collection.GetHeadlandGroups().empty() ? SC_SUCCESS : SC_FAIL;
    while (SpatialItem* item = items.Next()) {
        BDC_ERID id;
        item->GetERID(id);
        const BR_HeadlandGroup* group = collection.FindHeadlandGroupByTag(id);
        // Items without a matching group keep their stored values; this loop updates items and
        // creates none.
        if (group == nullptr || item->GetItemType() != ITEM_TYPE_HEADLAND)
            continue;
        auto* headland = static_cast<HeadlandSpatialItem*>(item);
        VariableNumber offset;
        // An offset that is not valid or cannot be converted leaves the item's stored offset
        // alone, while the two flags below are still written.
        if (group->GetOffset().IsValid() &&
            offset.SetValueFromBaseNumber(kHeadlandOffsetDomain, &group->GetOffset()) == SC_SUCCESS)
            headland->SetHeadlandOffset(offset);
        headland->SetUseAsTurnPredictor(std::uint8_t(group->GetUseAsTurnPredictor() != 0 ? 1 : 0));
        headland->SetUseDrivenExteriorHeadland(
            group->GetMode() != BR_HeadlandGroup::MODE_NO_EXTERIOR_HEADLAND ? 1 : 0);
    }
    return SC_SUCCESS;
}

std::uint32_t BR_BoundaryCollectionStorage::SaveBoundaries(BR_BoundaryCollection& collection)
{
    ISpatialShapeLayer* source = collection.GetLayer();
    LayerMoniker* moniker = openItem->GetLayerMoniker();
    if (moniker == nullptr)
        return SC_FAIL;
    // The tables are refilled from scratch, so entries of boundaries that are gone do not linger
    // under an id that is now given to another.
    openItem->ClearBoundaryTables();
    const auto& groups = collection.GetHeadlandGroups();
    for (std::size_t i = 0; i < groups.size() && i < kNone; ++i)
        openItem->SetHeadlandERID(std::uint8_t(i), groups[i]->GetTag());

    SpatialLibraryManager* library = SpatialLibraryManager::GetInstance();
    ISpatialShapeLayer* layer = nullptr;
    // The shapes go into a fresh layer rather than the collection's own, so boundaries too small
    // to store can be left out and the shapes in memory stay untouched. Without a source layer the
    // status is SC_FAIL from the start, and the steps below are skipped down to the clean-up.
    std::uint32_t status =
        source != nullptr ? library->CreatePolygonShapeLayer(source->GetProjection(), layer) : SC_FAIL;
    SpatialColumn* columns[std::size(kColumns)] = {};
    for (std::size_t i = 0; status == SC_SUCCESS && i < std::size(kColumns); ++i)
        status = layer->AddColumn(kColumns[i].name, kColumns[i].type, Feet(), columns[i]);

    NameIds nameIds;
    for (const auto& boundary : collection.GetAllBoundaries()) {
        if (status != SC_SUCCESS)
            break;
        if (!boundary->IsLargeEnough())
            continue;
        IShape* shape = nullptr;
        status = layer->AddShape(shape);
        // When AddShape fails, this continue leads back to the status check at the top of the
        // loop, which ends it.
        if (status != SC_SUCCESS || BR_BoundaryCollectionUtils::CopyShapeParts(*boundary->GetShape(), *shape) == 0)
            continue;
        const std::uint32_t id = shape->GetId();
        const std::uint8_t nameId = nameIds.Of(boundary.get());
        // Parents are stored by name id, not by shape id. A headland around the exterior gets 0
        // here and 255 as its own name id.
        const std::uint8_t parentId = nameIds.Of(boundary->GetParent());
        layer->SetU8(columns[0], id, boundary->GetTypeCode());
        layer->SetU8(columns[1], id, nameId);
        layer->SetU8(columns[2], id, parentId);
        layer->SetU8(columns[3], id, GroupIndex(collection, boundary->GetHeadlandGroup()));
        layer->SetU16(columns[4], id, boundary->GetSignalCode());
        // The tables are indexed by name id, so an interior that got none has no slot to write to.
        if (boundary->GetBoundaryType() == BR_Boundary::BOUNDARY_TYPE_INTERIOR && nameId != kNone) {
            openItem->SetBoundaryName(nameId, boundary->GetName());
            openItem->SetPassable(nameId, boundary->IsPassable() ? 1 : 0);
            openItem->SetUseDrivenHeadland(nameId, boundary->GetUseDrivenHeadland() ? 1 : 0);
        }
    }
    const std::string stem = moniker->GetPath("");
    if (status == SC_SUCCESS && damagedLayers.count(stem) != 0) {
        SetAsideDamagedFiles(stem);
        // A stem still listed means that a file could not be moved aside. The save is given up
        // then, since writing would replace data that may yet be recovered.
        if (damagedLayers.count(stem) != 0)
            status = SC_FAIL;
    }
    // A changed collection goes under a new identity: its layer is saved
    // beside the old pair, which the catalog file names until RenewERID has
    // written it anew.
    const bool renew = collection.IsModified();
    if (status == SC_SUCCESS && renew && !openItem->PrepareRenewal(*moniker))
        status = SC_FAIL;
    if (status == SC_SUCCESS)
        status = layer->SaveLayer(*moniker, 0);
    // The temporary layer is deleted after a failure as well as after a save.
    if (layer != nullptr)
        library->DeleteLayer(layer);
    if (!openItem->ReleaseLayerMoniker(moniker) && status == SC_SUCCESS)
        status = SC_FAIL;
    // The new identity is settled last, when the layer's save and the moniker's release have both
    // reported. Any failure until then drops the renewal; otherwise RenewERID makes it take
    // effect, and its own failure still fails the save.
    if (renew && status != SC_SUCCESS)
        openItem->DropRenewal();
    else if (renew && !openItem->RenewERID())
        status = SC_FAIL;
    return status == SC_SUCCESS ? SC_SUCCESS : SC_FAIL;
}

void BR_BoundaryCollectionStorage::SaveExtent(const BR_BoundaryCollection& collection)
{
    BR_MinimumBoundingRectangle rectangle;
    for (const auto& boundary : collection.GetAllBoundaries())
        rectangle.Include(boundary->GetBoundingRectangle());
    double north = 0.0, south = 0.0, east = 0.0, west = 0.0;
    // Two opposite corners are enough: north and east come from one, south and west from the
    // other. They are degrees, as the layer's points are.
    const GPSPosition northEast = rectangle.GetNorthEast();
    const GPSPosition southWest = rectangle.GetSouthWest();
    northEast.GetLatitude(north);
    northEast.GetLongitude(east);
    southWest.GetLatitude(south);
    southWest.GetLongitude(west);
    Extent extent;
    extent.SetNorth(north);
    extent.SetSouth(south);
    extent.SetEast(east);
    extent.SetWest(west);
    extent.SetUnitOfMeasureById("arcdeg");
    openItem->SetExtent(extent);
}

void BR_BoundaryCollectionStorage::SetAsideDamagedFiles(const std::string& stemPath)
{
    // The result is left in damagedLayers: the stem is removed only if no file failed to move. A
    // missing or empty file has nothing to keep and does not count as a failure. The second file
    // is tried even when the first one failed.
    bool keptAll = true;
    for (const char* extension : {".fdShape", ".fdData"}) {
        const std::string path = stemPath + extension;
        if (!IsNonEmptyFile(path))
            continue;
        const std::string kept = FSSetAsideDamagedFile(path.c_str());
        if (kept.empty()) {
            keptAll = false;
            DebugPrintf("BR_BoundaryCollectionStorage::SaveCollection : ERROR - could not set aside %s; not "
                        "replaced\n",
                        path.c_str());
        } else {
            DebugPrintf("BR_BoundaryCollectionStorage::SaveCollection : %s could not be read; kept as %s\n",
                        path.c_str(), kept.c_str());
        }
    }
    if (keptAll) {
        DebugHistoryLog(BR_DebugHistory(), "ERROR: unreadable boundary layer files kept under a .bad- name\n");
        damagedLayers.erase(stemPath);
    }
}

// ---- Load --------------------------------------------------------------------------

std::uint32_t BR_BoundaryCollectionStorage::LoadCollection(BR_BoundaryCollection& collection)
{
    // Loading replaces the layer's shapes: no boundary may keep pointing at one.
    collection.Clear();
    // Groups come first, because LoadBoundaries looks them up by tag when it links headlands.
    LoadHeadlandGroups(collection);
    if (LoadBoundaries(collection) != SC_SUCCESS) {
        // Boundaries adopted before the failure are dropped along with the groups. Marking the
        // empty collection as modified makes a later save go under a new identity.
        collection.Clear();
        collection.SetModified(true);
        return SC_FAIL;
    }
    collection.SetModified(false);
    return SC_SUCCESS;
}

void BR_BoundaryCollectionStorage::LoadHeadlandGroups(BR_BoundaryCollection& collection)
{
    // Without an open item the collection's own field id is used; Clear does not reset it, so it
    // is still there after LoadCollection has emptied the rest.
    const BDC_ERID fieldId = openItem != nullptr ? openField : collection.GetFieldId();
    HeldItems items(fieldId, ITEM_TYPE_HEADLAND);
    while (SpatialItem* item = items.Next()) {
        if (item->GetItemType() != ITEM_TYPE_HEADLAND)
            continue;
        const auto* headland = static_cast<const HeadlandSpatialItem*>(item);
        BR_HeadlandGroup* group = collection.CreateHeadlandGroup();
        BDC_ERID id;
        headland->GetERID(id);
        group->SetTag(id);
        group->SetOffset(headland->GetHeadlandOffset().GetBaseNumber());
        group->SetUseAsTurnPredictor(headland->GetUseAsTurnPredictor());
        group->SetName(headland->GetName());
        group->SetMode(headland->GetUseDrivenExteriorHeadland() == 1 ? BR_HeadlandGroup::MODE_DRIVEN_EXTERIOR_HEADLAND
                                                                       : BR_HeadlandGroup::MODE_NO_EXTERIOR_HEADLAND);
    }
}

std::uint32_t BR_BoundaryCollectionStorage::LoadBoundaries(BR_BoundaryCollection& collection)
{
    ISpatialShapeLayer* layer = collection.GetLayer();
    if (layer == nullptr)
        return SC_FAIL;
    // No open item means there is no stored layer to read, and the load succeeds with no
    // boundaries.
    if (openItem == nullptr) {
        layer->DeleteAllShapes();
        return SC_SUCCESS;
    }
    LayerMoniker* moniker = openItem->GetLayerMoniker();
    if (moniker == nullptr)
        return SC_FAIL;
    const std::string stem = moniker->GetPath("");
    // A new item's files are empty: there is nothing stored yet.
    const bool stored = IsNonEmptyFile(stem + ".fdShape");
    LayerMoniker::ColumnUnits units(std::size(kColumns), Feet());
    moniker->SetColumnUnits(&units);
    std::uint32_t status = SC_SUCCESS;
    if (stored)
        status = layer->LoadLayer(*moniker);
    else
        layer->DeleteAllShapes();
    // The moniker was given the address of a local object, so it has to forget it before this
    // function ends.
    moniker->SetColumnUnits(nullptr);

    SpatialColumn* typeColumn = nullptr;
    SpatialColumn* nameColumn = nullptr;
    // Type and name are the two columns a stored layer cannot do without; the other three are
    // looked up later and may be missing.
    if (stored && status == SC_SUCCESS &&
        (layer->FindColumn(kBoundaryType, typeColumn) != SC_SUCCESS ||
         layer->FindColumn(kBoundaryNameID, nameColumn) != SC_SUCCESS))
        status = SC_FAIL;

    // Linking needs a second pass, since a parent's shape may come after its child's. emplace
    // keeps the first boundary of a name id: the headlands share 255, but that entry is never
    // asked for, as a parent id of 255 means none.
    std::map<std::uint32_t, BR_Boundary*> byShape;
    std::map<std::uint8_t, BR_Boundary*> byName;
    for (std::uint32_t i = 0; stored && status == SC_SUCCESS && i < layer->GetShapeCount(); ++i) {
        IShape* shape = nullptr;
        std::uint8_t typeCode = 0;
        std::uint8_t nameId = 0;
        if (layer->GetShape(i, shape) != SC_SUCCESS ||
            layer->GetU8(typeColumn, shape->GetId() % 256, typeCode) != SC_SUCCESS ||
            layer->GetU8(nameColumn, shape->GetId() % 256, nameId) != SC_SUCCESS)
            continue;
        BR_Boundary* boundary = collection.AdoptShape(shape);
        boundary->SetBoundaryType(BR_Boundary::TypeFromCode(typeCode));
        boundary->SetName(openItem->GetBoundaryName(nameId));
        // Headlands are passable whatever the table says; for the others the table decides.
        boundary->SetPassable(boundary->IsHeadland() || openItem->GetPassable(nameId) != 0);
        boundary->SetUseDrivenHeadland(openItem->GetUseDrivenHeadland(nameId) != 0);
        byShape.emplace(shape->GetId(), boundary);
        byName.emplace(nameId, boundary);
        if (boundary->Finalize() != SC_SUCCESS)
            status = SC_FAIL;
    }

    SpatialColumn* parentColumn = nullptr;
    SpatialColumn* lookupColumn = nullptr;
    SpatialColumn* signalColumn = nullptr;
    // A layer that lacks one of these columns still loads, but its boundaries get no parent, no
    // group and no signal type.
    const bool linked = stored && status == SC_SUCCESS &&
                        layer->FindColumn(kParentBoundaryID, parentColumn) == SC_SUCCESS &&
                        layer->FindColumn(kHeadlandLookupID, lookupColumn) == SC_SUCCESS &&
                        layer->FindColumn(kSignalType, signalColumn) == SC_SUCCESS;
    for (const auto& [shapeId, boundary] : byShape) {
        if (!linked)
            break;
        const std::uint32_t row = shapeId % 256;
        std::uint8_t lookup = kNone;
        if (layer->GetU8(lookupColumn, row, lookup) != SC_SUCCESS)
            continue;
        if (lookup != kNone) {
            BDC_ERID tag;
            openItem->GetHeadlandERID(lookup, tag);
            // A tag that matches no loaded group leaves the boundary with a null group.
            boundary->SetHeadlandGroup(collection.FindHeadlandGroupByTag(tag));
        }
        std::uint8_t parentId = kNone;
        if (layer->GetU8(parentColumn, row, parentId) != SC_SUCCESS)
            continue;
        if (parentId != kNone) {
            // A parent byte of 0 finds the exterior, which was saved under name id 0, and 1 finds
            // the first interior that was numbered.
            const auto parent = byName.find(parentId);
            if (parent == byName.end())
                continue;
            boundary->SetParent(parent->second);
        }
        std::uint16_t signalCode = BR_Boundary::SIGNAL_CODE_UNKNOWN;
        // An unreadable signal counts as unknown, which SetSignalFromCode turns into type 9
        // without the flag.
        if (layer->GetU16(signalColumn, row, signalCode) != SC_SUCCESS)
            signalCode = BR_Boundary::SIGNAL_CODE_UNKNOWN;
        boundary->SetSignalFromCode(signalCode);
    }

    if (!openItem->ReleaseLayerMoniker(moniker))
        status = SC_FAIL;
    // Only a layer that had data is marked. SaveBoundaries then moves its files aside before it
    // writes to the same stem, and ReleaseBoundaryItem forgets the mark.
    if (status != SC_SUCCESS && stored)
        damagedLayers.insert(stem);
    return status == SC_SUCCESS ? SC_SUCCESS : SC_FAIL;
}
