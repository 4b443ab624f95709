#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "BDC/BDC_ERID.hpp"
#include "BDC/BDC_NameIDPair.hpp"
#include "OSWrapper/StatusCodes.hpp"

class DebugHistory;
class DefinedTypeValue;
class SpatialCatalogSystem;
class SpatialData;
class SpatialItem;
class SpatialItemsCollection;
class VariableNumber;

// The one door of every task to the spatial catalog, called in the task's
// own thread. A client waits for the catalog once, takes a field's shared
// collection of a type, registers its use purpose on the items it keeps and
// releases the collection; it adds and deletes items here.
//
// The all-zero field id names no field: AB lines, curve tracks, circle
// tracks and AB curves may be kept there (global items, files in the catalog
// root).
class SpatialCatalogManager {
public:
    // The manager over the catalog; Destroy ends it.
    static void Create(SpatialCatalogSystem* catalog);
    static void Destroy();
    // The manager the catalog task made. Called before the task made it, or
    // after it quit, it asserts "NULL != TheManager" (which stops the
    // calling task); should the assertion handler return, the caller gets a
    // manager over an empty catalog of its own, ready at once, so that it
    // neither waits for ever nor touches freed memory.
    static SpatialCatalogManager& GetInstance();

    SpatialCatalogSystem& GetCatalog() { return *m_catalog; }

    // True once the catalog has been loaded for the first time; false when a
    // quit ends the wait, as the catalog may then never come.
    bool WaitForCatalogReady();
    // True when the catalog became ready within the time, so that a waiter
    // can also hear a quit.
    bool WaitForCatalogReady(std::uint32_t timeoutMs);
    bool IsCatalogLoaded() const;
    void LockCatalog();
    void UnlockCatalog();

    // SC_SUCCESS when the field has records of the type, SC_PROG_NO_DATA_TYPE
    // when not, SC_FAIL for a type that does not exist.
    StatusCode FindCollection(const BDC_ERID& fieldId, std::uint8_t itemType);
    // SC_SUCCESS and the field's shared collection of the type (the same one
    // for every holder until the last Release); SC_FAIL and null when the
    // field has no records of the type. Pair each success with one Release.
    StatusCode GetCollection(const BDC_ERID& fieldId, std::uint8_t itemType, SpatialItemsCollection*& collection);
    StatusCode GetPrescriptionCollection(const BDC_ERID& fieldId, SpatialItemsCollection*& collection);
    StatusCode GetVarietyLocatorCollection(const BDC_ERID& fieldId, SpatialItemsCollection*& collection);
    StatusCode GetReferenceCollection(const BDC_ERID& fieldId, SpatialItemsCollection*& collection);
    StatusCode GetABLineCollection(const BDC_ERID& fieldId, SpatialItemsCollection*& collection);
    StatusCode GetCurveTrackCollection(const BDC_ERID& fieldId, SpatialItemsCollection*& collection);
    StatusCode GetHeadlandCollection(const BDC_ERID& fieldId, SpatialItemsCollection*& collection);
    StatusCode GetBoundaryCollection(const BDC_ERID& fieldId, SpatialItemsCollection*& collection);
    StatusCode GetFlagSessionCollection(const BDC_ERID& fieldId, SpatialItemsCollection*& collection);
    StatusCode GetCircleCollection(const BDC_ERID& fieldId, SpatialItemsCollection*& collection);
    StatusCode GetABCurveCollection(const BDC_ERID& fieldId, SpatialItemsCollection*& collection);

    // The guidance tracks of a field (ITEM_TYPE_AB_LINE, ITEM_TYPE_CIRCLE_TRACK
    // or ITEM_TYPE_AB_CURVE), walked under the collection's lock: each item is
    // handed to visit once it is registered as used by the guidance business
    // logic, and the visitor keeps that registration or withdraws it. False
    // when the field has no collection of the type or an item could not be
    // used (it is left out, the walk goes on); each failure is logged in log,
    // which may be null. The business logic and the guidance pages walk from
    // their own threads: the collection lock and the use registrations keep
    // them apart.
    bool VisitTracks(std::uint8_t itemType, const BDC_ERID& fieldId, DebugHistory* log,
                     const std::function<void(SpatialItem*)>& visit);
    // The track catalogue readers: the name and id of each of a field's AB
    // lines, circles or AB curves appended to list, nothing left in use; the
    // result is that of VisitTracks.
    bool ListFieldABLines(const BDC_ERID& fieldId, std::vector<BDC_NameIDPair>& list, DebugHistory* log);
    bool ListFieldCircles(const BDC_ERID& fieldId, std::vector<BDC_NameIDPair>& list, DebugHistory* log);
    bool ListFieldABCurves(const BDC_ERID& fieldId, std::vector<BDC_NameIDPair>& list, DebugHistory* log);
    // The name of an AB line, circle or AB curve; empty for any other item.
    static std::string TrackName(const SpatialItem* item);

    // A new item of the field with its empty layer files: 1 added, and its
    // new id in id when given; 0 when the field may not hold the type, the
    // setup data do not know the field, or the layer files could not be made.
    std::uint32_t AddABLine(const BDC_ERID& fieldId, const DefinedTypeValue& saveMethod, BDC_ERID* id);
    std::uint32_t AddCurveTrack(const BDC_ERID& fieldId, const VariableNumber* referenceLatitude,
                                const VariableNumber* referenceLongitude, BDC_ERID* id);
    std::uint32_t AddCircleTrack(const BDC_ERID& fieldId, double centerLatitude, double centerLongitude,
                                 const VariableNumber& radiusOffset, const std::string& name, BDC_ERID* id);
    std::uint32_t AddABCurve(const BDC_ERID& fieldId, BDC_ERID* id);
    std::uint32_t AddHeadland(const BDC_ERID& fieldId, const std::string& name, BDC_ERID* id);
    std::uint32_t AddBoundary(const BDC_ERID& fieldId, BDC_ERID* id);
    std::uint32_t AddFlagSession(const BDC_ERID& fieldId, const BDC_ERID& flagType, std::int32_t flagMode,
                                 BDC_ERID* id);

    // 1 when the item and its layer files are gone; 0 when the field has no
    // such item, a client holds the field's collection of the type or a use
    // purpose is registered on the item.
    std::uint32_t DeleteABLine(const BDC_ERID& fieldId, const BDC_ERID& id);
    std::uint32_t DeleteCurveTrack(const BDC_ERID& fieldId, const BDC_ERID& id);
    std::uint32_t DeleteCircleTrack(const BDC_ERID& fieldId, const BDC_ERID& id);
    std::uint32_t DeleteABCurve(const BDC_ERID& fieldId, const BDC_ERID& id);
    std::uint32_t DeleteBoundary(const BDC_ERID& fieldId, const BDC_ERID& id);
    // Every curve track of every field; false when anything was kept or a
    // field had no curve tracks to remove.
    bool DeleteAllCurveTracks();

private:
    explicit SpatialCatalogManager(SpatialCatalogSystem* catalog) : m_catalog(catalog) {}

    // Called with the catalog lock held: the new record, filed and with its
    // layer files, or null.
    SpatialData* GeneralAddLayer(const BDC_ERID& fieldId, std::uint8_t itemType, std::int32_t flagMode);
    // The common frame of every add: the record's own fields are set by fill.
    template <typename Record, typename Fill>
    std::uint32_t Add(const BDC_ERID& fieldId, std::uint8_t itemType, std::int32_t flagMode, BDC_ERID* id, Fill fill);
    // Creates the empty layer file; false (and the message) when it could not.
    bool CreateLayerFile(const BDC_ERID& fieldId, const SpatialData& record, const std::string& path);
    bool ListFieldTracks(std::uint8_t itemType, const BDC_ERID& fieldId, std::vector<BDC_NameIDPair>& list,
                         DebugHistory* log);

    SpatialCatalogSystem* m_catalog;
};
