/*
 * Initialize finds or creates the field's catalog item, loads its layer and picks the part that
 * holds the points; Release gives back first the layer, then the item. AppendPoint writes into the
 * part, or into the buffer while a save runs or the track is kept in memory, so point indexes run
 * through the part first and on into the buffer. SaveField flushes the buffer and hands the layer
 * to the background task. The result is collected later by SettleBackgroundSave, and the
 * difference between m_pointCount and m_savedCount tells whether anything is left to save.
 */
#include "CurvedTrack/CurvedTrackSpatialInterface.hpp"

#include <bit>
#include <mutex>

#include "CurvedTrack/CurvedTrackLogs.hpp"
#include "CurvedTrack/RecordedTrackStorage.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "SpatialCatalog/CurveTrackSpatialItem.hpp"
#include "SpatialCatalog/SpatialCatalogManager.hpp"
#include "SpatialCatalog/SpatialItemsCollection.hpp"
#include "SpatialLibrary/SpatialLayers.hpp"
#include "SpatialLibrary/SpatialLibraryManager.hpp"
#include "SpatialLibrary/SpatialLibraryTask.hpp"
#include "SystemState/TimeBaseWait.hpp"

namespace {

constexpr std::uint8_t kCurveTrackItemType = 4;
constexpr std::uint32_t kRepresentationLatitude = 76;
constexpr std::uint32_t kRepresentationLongitude = 77;
constexpr std::uint32_t kSaveEvery = 20;
constexpr std::uint32_t kRequestRetryMs = 10;
// A full queue drains within a second; after that the layer is saved here.
constexpr std::uint32_t kRequestAttempts = 100;

DebugHistory& Log() { return CTSpatialInterfaceLog(); }

VariableNumber Number(std::uint32_t representation, const char* unit, double value)
{
    return RecordedTrackNumber(representation, unit, value);
}

void LogPosition(const char* text, double a, double b) { RecordedTrackLogPair(Log(), text, a, b); }

}  // namespace

CurvedTrackSpatialInterface::CurvedTrackSpatialInterface() : m_projection(0.0, "mm"), m_buffer(Log())
{
    // The log is shared by all instances, so it is registered once however many are constructed,
    // and from whichever thread comes first.
    static std::once_flag registered;
    std::call_once(registered, [] { DebugHistoryRegister(&Log()); });
    m_buffer.Clear();
    DebugHistoryLog(&Log(), "CurvedTrackSpatialInterface ctor");
}

CurvedTrackSpatialInterface::~CurvedTrackSpatialInterface() { Release(); }

bool CurvedTrackSpatialInterface::Initialize(const BDC_ERID& fieldId, double originLatitude, double originLongitude)
{
    DebugHistoryLog(&Log(), "Initialize Start");
    bool ok = false;
    {
        // Release takes the same lock again, as do other nested calls here, so the semaphore must
        // let the thread that owns it enter repeatedly.
        SemaphoreGuard guard(m_lock);
        Release();
        m_fieldId = fieldId;
        ok = CatalogSetup(originLatitude, originLongitude);
        if (!ok)
            CatalogRelease();
        else
            ok = LibrarySetup();
        if (!ok) {
            // LibrarySetup can fail after the layer was created, so both halves are undone. After
            // a failed CatalogSetup the item is already given back, and the second CatalogRelease
            // returns at its null test.
            LibraryRelease();
            CatalogRelease();
        }
        // Under the lock: the mapping task reads the points on its own thread
        // and must see the flag together with the layer it stands for.
        if (ok)
            m_initialized = true;
    }
    DebugHistoryLog(&Log(), "Initialize End rc, %u", ok ? 1u : 0u);
    return ok;
}

// Leaves m_item in use and m_moniker set for LibrarySetup. An origin passed in matters only when
// the field has no curved track yet: for an existing one the stored origin is read back and kept,
// since its points are measured from it.
bool CurvedTrackSpatialInterface::CatalogSetup(double originLatitude, double originLongitude)
{
    SpatialCatalogManager& catalog = SpatialCatalogManager::GetInstance();
    if (catalog.FindCollection(m_fieldId, kCurveTrackItemType) != SC_SUCCESS) {
        DebugHistoryLog(&Log(), "CatalogSetup Add CT layer to catalog with new origin of:");
        LogPosition("%d.%07u, %d.%07u", originLatitude, originLongitude);
        // Without a real origin no item is added, and the lookup below decides whether setup
        // fails.
        if (originLatitude != kNoOrigin && originLongitude != kNoOrigin) {
            const VariableNumber latitude = Number(kRepresentationLatitude, "arcdeg", originLatitude);
            const VariableNumber longitude = Number(kRepresentationLongitude, "arcdeg", originLongitude);
            catalog.AddCurveTrack(m_fieldId, &latitude, &longitude, nullptr);
        }
    }
    SpatialItemsCollection* collection = nullptr;
    if (catalog.GetCurveTrackCollection(m_fieldId, collection) != SC_SUCCESS || collection == nullptr) {
        DebugHistoryLog(&Log(), "CatalogSetup Unable to GetCurveTrackLayers - FAIL");
        return false;
    }
    bool ok = false;
    // No path returns between Lock and Release: failures only leave ok false, so the collection is
    // let go in both branches.
    collection->Lock();
    collection->Reset();
    // A field has one curved track, so the first item of the collection is taken. The cast gives
    // null for an empty answer as well as for an item of another type.
    m_item = dynamic_cast<CurveTrackSpatialItem*>(collection->GetNext());
    if (m_item == nullptr) {
        DebugHistoryLog(&Log(), "CatalogSetup no CT data in catalog - FAIL");
    } else {
        m_item->GetERID(m_itemId);
        // The item is marked in use before its origin is checked; if the origin proves invalid,
        // CatalogRelease in Initialize gives it back.
        m_item->Use(USE_PURPOSE_CURVE_TRACK);
        m_moniker = m_item->GetLayerMoniker();
        // Both start as kNoOrigin, so values that GetOrigin does not fill in count as no origin.
        // The exact comparison works because the same constant is assigned and tested.
        double latitude = kNoOrigin, longitude = kNoOrigin;
        GetOrigin(latitude, longitude);
        if (latitude == kNoOrigin || longitude == kNoOrigin) {
            DebugHistoryLog(&Log(), "CatalogSetup stored origin INVALID - ERROR");
        } else {
            DebugHistoryLog(&Log(), "CatalogSetup CT data in catalog with origin of:");
            LogPosition("%d.%07u, %d.%07u", latitude, longitude);
            ok = true;
        }
    }
    collection->Release();
    return ok;
}

bool CurvedTrackSpatialInterface::LibrarySetup()
{
    m_manager = SpatialLibraryManager::GetInstance();
    double latitude = kNoOrigin, longitude = kNoOrigin;
    GetOrigin(latitude, longitude);
    // The projection needs its reference latitude before the layer is created with it.
    m_projection.SetReferenceLatitude(latitude);
    if (m_manager->CreateLineShapeLayer(&m_projection, m_layer) != SC_SUCCESS || m_layer == nullptr)
        return false;
    if (m_moniker == nullptr) {
        DebugHistoryLog(&Log(), "LibrarySetup FAIL - no layer moniker");
        return false;
    }
    DebugHistoryLog(&Log(), "LibrarySetup - load previous data");
    // A layer that cannot be loaded does not stop the setup: its files are set aside and recording
    // goes on with the layer just created.
    if (m_layer->LoadLayer(*m_moniker) != 0) {
        DebugHistoryLog(&Log(), "LibrarySetup LoadLayer failed");
        RecordedTrackSetAsideDamagedFiles(*m_moniker, Log());
        m_pointCount = 0;
        m_savedCount = 0;
    }
    // Takes the first shape, and below its first part, and adds one where a new layer has none.
    // The rest of the class then works on that single part.
    m_layer->ResetShapeCursor();
    if (m_layer->GetNextShape(m_shape) != 0 || m_shape == nullptr) {
        DebugHistoryLog(&Log(), "LibrarySetup Spatial Library AddShape");
        m_layer->AddShape(m_shape);
    }
    m_shape->ResetPartCursor();
    if (m_shape->GetNextPart(m_part) != 0 || m_part == nullptr) {
        DebugHistoryLog(&Log(), "LibrarySetup Spatial Library AddPart");
        m_shape->AddPart(m_part);
    }
    m_pointCount = m_part->GetPointCount();
    // What was just loaded counts as saved, so SaveField does nothing until a point is added.
    m_savedCount = m_pointCount;
    DebugHistoryLog(&Log(), "LibrarySetup loaded points %u", m_pointCount);
    return true;
}

bool CurvedTrackSpatialInterface::AppendPoint(double x, double y, float rollCosine)
{
    bool ok = false;
    {
        SemaphoreGuard guard(m_lock);
        // Collects the result of a save that has ended before the choice below, so m_savedCount is
        // up to date.
        SettleBackgroundSave();
        if (!m_initialized) {
            DebugHistoryLog(&Log(), "AppendPoint %04u FAIL not initialized", m_pointCount);
        } else if (IsBackgroundSaveActive() || !m_persistent) {
            // A running save is still using the layer, so the part must not change; a track that
            // is not persistent keeps its new points here for good.
            ok = RecordedTrackBufferPoint(m_buffer, m_pointCount, Log(), x, y, rollCosine);
        } else if (FlushBuffer()) {
            // Older buffered points have just been flushed, so this one lands behind them and the
            // order holds. If the flush fails the point is refused. The cosine travels as its raw
            // 32 bits, not as a rounded integer: 1.0f is stored as 0x3F800000, and GetPoint casts
            // it back.
            const std::uint32_t status = RecordedTrackAddPoint(m_part, x, y, std::bit_cast<std::uint32_t>(rollCosine));
            if (status != 0)
                DebugHistoryLog(&Log(), "AppendPoint %04u FAIL %d", m_pointCount, int(status));
            ok = status == 0;
        }
        if (ok)
            ++m_pointCount;
    }
    // Done after the guard is gone, because SaveField waits for an earlier save before it takes
    // the lock and readers should not be held up by that wait. Saves are triggered at 20, 40, 60
    // points and so on.
    if (m_pointCount % kSaveEvery == 0 && m_persistent)
        SaveField();
    return ok;
}

bool CurvedTrackSpatialInterface::FlushBuffer()
{
    // Without a part (a track kept in memory only) the points stay buffered.
    return m_part == nullptr || RecordedTrackFlush(m_buffer, m_part, m_pointCount, Log());
}

bool CurvedTrackSpatialInterface::GetPoint(std::uint32_t index, double& x, double& y, float& rollCosine)
{
    SemaphoreGuard guard(m_lock);
    if (!m_initialized || index >= m_pointCount) {
        DebugHistoryLog(&Log(), "GetPoint %04u FAIL not initialized or invalid index", index);
        return false;
    }
    // The count covers both places. With 25 points of which 3 are buffered, inPart is 22: index 21
    // comes from the part and index 23 from buffer slot 1.
    const std::uint32_t inPart = m_pointCount - m_buffer.GetSize();
    if (index < inPart) {
        IPoint* point = nullptr;
        if (m_part == nullptr || m_part->GetPoint(index, point) != 0 || point == nullptr)
            return false;
        x = point->GetX();
        y = point->GetY();
        rollCosine = std::bit_cast<float>(point->GetValue());
        return true;
    }
    std::uint32_t bits = 0;
    if (!m_buffer.GetIndex(index - inPart, x, y, bits))
        return false;
    rollCosine = std::bit_cast<float>(bits);
    DebugHistoryLog(&Log(), "GetPoint BUFFERED %04u, %d.%07u, %d.%07u", index, DoubleIntegerPart(x),
                    DoubleFractionE7(x), DoubleIntegerPart(y), DoubleFractionE7(y));
    return true;
}

// Lets a track work without Initialize: with the flag on and persistence off, points go to the
// buffer and no layer is needed.
void CurvedTrackSpatialInterface::SetInitialized(bool on)
{
    SemaphoreGuard guard(m_lock);
    m_initialized = on;
}

bool CurvedTrackSpatialInterface::IsBackgroundSaveActive()
{
    // The layer is unavailable exactly while the library task holds it for a save. No lock is
    // taken here.
    return m_initialized && m_layer != nullptr && !m_layer->GetLayerAvailable();
}

void CurvedTrackSpatialInterface::WaitForBackgroundSave(const char* waitingText)
{
    // The wait is bounded, so the layer may still be busy afterwards; SettleBackgroundSave then
    // changes nothing.
    if (IsBackgroundSaveActive())
        RecordedTrackWaitForSave(*m_layer, Log(), waitingText);
    SettleBackgroundSave();
}

void CurvedTrackSpatialInterface::SettleBackgroundSave()
{
    if (!m_savePending || m_layer == nullptr || !m_layer->GetLayerAvailable())
        return;
    m_savePending = false;
    const std::uint32_t status = m_layer->GetLastSaveStatus();
    // On failure m_savedCount keeps its old value, so the counts still differ and the next
    // SaveField tries the same points again.
    if (status == 0) {
        m_savedCount = m_pendingCount;
    } else {
        DebugHistoryLog(&Log(), "SaveField background save FAILED %u - points kept unsaved", status);
    }
}

// Called with m_lock held, so appends and reads on other threads wait while it retries. The limit
// is 100 tries 10 ms apart, about one second; after that SaveField writes the layer itself.
bool CurvedTrackSpatialInterface::RequestBackgroundSave()
{
    for (std::uint32_t attempt = 0; attempt < kRequestAttempts; ++attempt) {
        if (SaveLayerInBackground(m_layer, m_moniker, 1) == SC_SUCCESS)
            return true;
        DebugHistoryLog(&Log(), "SaveField SaveLayer request FAILED, waiting 10ms to resubmit");
        TimeBaseSleep(kRequestRetryMs);
    }
    return false;
}

// False also means that there was nothing new to save, so it is not always a failure. True from
// the background path means only that the save was accepted; its outcome shows in m_savedCount
// once settled.
bool CurvedTrackSpatialInterface::SaveField()
{
    DebugHistoryLog(&Log(), "SaveField");
    // Outside the lock: the save task needs no lock of ours to finish.
    WaitForBackgroundSave("SaveField waiting %u for Background save to complete");
    SemaphoreGuard guard(m_lock);
    // A save may end between the wait and the lock, so its result is taken again before the counts
    // are compared.
    SettleBackgroundSave();
    if (!m_initialized || m_pointCount == m_savedCount || m_layer == nullptr || m_moniker == nullptr) {
        DebugHistoryLog(&Log(), "SaveField FAIL not initialized or no new points");
        return false;
    }
    // Buffered points must be in the part before the layer is handed over, or this save would
    // leave them out.
    FlushBuffer();
    DebugHistoryLog(&Log(), "SaveField with points %u", m_part != nullptr ? m_part->GetPointCount() : 0u);
    if (m_backgroundSave) {
        if (RequestBackgroundSave()) {
            if (!IsBackgroundSaveActive())
                DebugHistoryLog(&Log(), "SaveField Spatial Library background save should be active!");
            DebugHistoryLog(&Log(), "SaveField Spatial Library save layer backgrounded");
            m_savePending = true;
            // Remembers how far this save reaches. If it is requested at 40 points and 3 more
            // arrive while it runs, settling sets m_savedCount to 40 and leaves 43 in
            // m_pointCount, so the 3 are still due.
            m_pendingCount = m_pointCount;
            return true;
        }
        DebugHistoryLog(&Log(), "SaveField background save refused %u times - saving directly", kRequestAttempts);
    }
    const std::uint32_t status = m_layer->SaveLayer(*m_moniker, 0);
    DebugHistoryLog(&Log(), "SaveField Spatial Library save layer status %u", status);
    if (status != 0)
        return false;
    m_savedCount = m_pointCount;
    return true;
}

// Shape and part belong to the layer, so their pointers are cleared along with it and only the
// layer is deleted.
void CurvedTrackSpatialInterface::LibraryRelease()
{
    if (m_manager == nullptr) {
        DebugHistoryLog(&Log(), "LibraryRelease FAIL - CtSpatialLibManager is NULL");
        return;
    }
    DebugHistoryLog(&Log(), "LibraryRelease");
    if (m_layer != nullptr)
        m_manager->DeleteLayer(m_layer);
    m_layer = nullptr;
    m_shape = nullptr;
    m_part = nullptr;
}

void CurvedTrackSpatialInterface::CatalogRelease()
{
    if (m_item == nullptr)
        return;
    DebugHistoryLog(&Log(), "CatalogRelease LayerMoniker & Unuse CtSpatialCatalogItem");
    // m_item is cleared before the item is given back, which makes a second call return at once.
    SpatialItem* item = m_item;
    m_item = nullptr;
    RecordedTrackReleaseItem(item, m_moniker, USE_PURPOSE_CURVE_TRACK);
}

// Saves nothing itself: callers that want to keep the latest points must call SaveField first. It
// may be called at any time, as the library and catalog steps run only when initialized and the
// rest merely resets state.
void CurvedTrackSpatialInterface::Release()
{
    DebugHistoryLog(&Log(), "Release start");
    SemaphoreGuard guard(m_lock);
    if (m_initialized) {
        // The layer is deleted next, so a save still working on it has to end first. Waiting under
        // the lock is possible because the save task does not need it.
        WaitForBackgroundSave("Release waiting %u ms for Background save to complete");
        DebugHistoryLog(&Log(), "Release Library");
        LibraryRelease();
        DebugHistoryLog(&Log(), "Release Catalog");
        // Noted now because CatalogRelease clears m_item. A field that never got a point is
        // removed from the catalog, so no empty tracks pile up there.
        const bool itemHeld = m_item != nullptr;
        CatalogRelease();
        if (m_pointCount == 0 && itemHeld) {
            const bool deleted = SpatialCatalogManager::GetInstance().DeleteCurveTrack(m_fieldId, m_itemId) == 1;
            DebugHistoryLog(&Log(), deleted ? "Release deleted 0 point field success"
                                            : "Release deleted 0 point field FAIL");
        }
    }
    // Points still buffered belong to the field given back: they must never
    // reach the layer of the next one.
    m_buffer.Clear();
    m_savePending = false;
    m_pointCount = 0;
    m_savedCount = 0;
    m_initialized = false;
    m_manager = nullptr;
    DebugHistoryLog(&Log(), "Release complete");
}

bool CurvedTrackSpatialInterface::DeleteCurrentField()
{
    DebugHistoryLog(&Log(), "DeleteCurrentField");
    if (!m_initialized) {
        DebugHistoryLog(&Log(), "DeleteCurrentField FAIL not initialized");
        return false;
    }
    // A track kept in memory has no stored field to delete. Its points are dropped, it stays
    // initialized for new ones, and the answer is false.
    if (!m_persistent) {
        SemaphoreGuard guard(m_lock);
        m_buffer.Clear();
        m_pointCount = 0;
        return false;
    }
    // Release sets m_pointCount to 0, so the count must be copied before the call.
    const BDC_ERID field = m_fieldId;
    const std::uint32_t count = m_pointCount;
    Release();
    // With no points Release has already removed the item from the catalog, so there is nothing
    // left to delete.
    if (count == 0)
        return false;
    const bool deleted = SpatialCatalogManager::GetInstance().DeleteCurveTrack(field, m_itemId) == 1;
    DebugHistoryLog(&Log(), deleted ? "DeleteCurrentField success" : "DeleteCurrentField FAIL");
    return deleted;
}

bool CurvedTrackSpatialInterface::DeleteAllFields()
{
    DebugHistoryLog(&Log(), "DeleteAllFields");
    // The current layer and item are let go before the catalog deletes what they stand for.
    Release();
    const bool deleted = SpatialCatalogManager::GetInstance().DeleteAllCurveTracks();
    DebugHistoryLog(&Log(), deleted ? "DeleteAllFields All CurvedTrack data deleted"
                                    : "DeleteAllFields All CurvedTrack data delete FAILED");
    return deleted;
}

bool CurvedTrackSpatialInterface::SetShifts(double east, double north)
{
    return RecordedTrackSetShifts(m_item, m_initialized, Log(), east, north);
}

bool CurvedTrackSpatialInterface::GetShifts(double& east, double& north)
{
    return RecordedTrackGetShifts(m_item, m_initialized, Log(), east, north);
}

// Answers false without a catalog item. CatalogSetup and LibrarySetup call it before m_initialized
// is set, so it does not test that flag.
bool CurvedTrackSpatialInterface::GetOrigin(double& latitude, double& longitude)
{
    return m_item != nullptr && RecordedTrackPosition(m_item->GetReferenceLatitude(), m_item->GetReferenceLongitude(),
                                                      latitude, longitude);
}

bool CurvedTrackSpatialInterface::SetOrigin(double latitude, double longitude)
{
    if (m_item == nullptr)
        return false;
    // The longitude is set only if the latitude was accepted.
    const bool ok = m_item->SetReferenceLatitude(Number(kRepresentationLatitude, "arcdeg", latitude)) &&
                    m_item->SetReferenceLongitude(Number(kRepresentationLongitude, "arcdeg", longitude));
    m_item->SaveCatalogFile();
    return ok;
}
