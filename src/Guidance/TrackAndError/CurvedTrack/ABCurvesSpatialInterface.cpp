/*
 * Keeps one AB curve and its offset tracks open as a shape layer and moves points between that
 * layer and the callers. Initialize finds the curve's item in the catalog, then loads or creates
 * the layer behind the item's moniker; Release undoes both. Three positions into the layer share
 * the work: BeginTrack sets the write part that AppendPoint fills, SelectTrack the current part
 * and SelectReadTrack the read part that GetPoint reads. Comparing m_pointCount with m_savedCount
 * tells SaveField whether there is anything to write. A caller needs Initialize first, and
 * BeginTrack before the first AppendPoint.
 */
#include "CurvedTrack/ABCurvesSpatialInterface.hpp"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "CurvedTrack/CurvedTrackLogs.hpp"
#include "CurvedTrack/RecordedTrackStorage.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "SpatialCatalog/ABCurveSpatialItem.hpp"
#include "SpatialCatalog/SpatialCatalogManager.hpp"
#include "SpatialCatalog/SpatialItemsCollection.hpp"
#include "SpatialLibrary/SpatialLayers.hpp"
#include "SpatialLibrary/SpatialLibraryManager.hpp"

namespace {

constexpr std::uint32_t kRepresentationLatitude = 76;
constexpr std::uint32_t kRepresentationLongitude = 77;
constexpr std::uint32_t kRepresentationHeading = 73;
// The point of each track that the stored spacing is measured between.
constexpr std::uint32_t kSpacingPointIndex = 2;

DebugHistory& Log() { return ABCurvesSpatialInterfaceLog(); }

// Leaves x and y untouched on failure, so ComputeStoredTrackSpacing can try a second part with the
// same variables.
bool PointOf(const SpatialPart* part, std::uint32_t index, double& x, double& y)
{
    IPoint* point = nullptr;
    if (part == nullptr || part->GetPoint(index, point) != 0 || point == nullptr)
        return false;
    x = point->GetX();
    y = point->GetY();
    return true;
}

SpatialPart* FirstPart(SpatialShape* shape)
{
    SpatialPart* part = nullptr;
    if (shape == nullptr || shape->GetPart(0, part) != 0)
        return nullptr;
    return part;
}

}  // namespace

ABCurvesSpatialInterface::ABCurvesSpatialInterface() : m_projection(0.0, "mm"), m_buffer(Log())
{
    // The static flag is shared by all instances, so the first constructor alone registers the
    // log, even when several threads construct at once.
    static std::once_flag registered;
    std::call_once(registered, [] { DebugHistoryRegister(&Log()); });
    m_buffer.Clear();
    DebugHistoryLog(&Log(), "ABCurvesSpatialInterface ctor");
}

ABCurvesSpatialInterface::~ABCurvesSpatialInterface() { Release(); }

bool ABCurvesSpatialInterface::Initialize(const BDC_ERID& fieldId, const BDC_ERID& curveId)
{
    DebugHistoryLog(&Log(), "Initialize Start");
    bool ok = false;
    {
        SemaphoreGuard guard(m_lock);
        // Release takes m_lock again while this guard holds it, so the semaphore has to let its
        // owner enter a second time. Releasing first lets a second Initialize close the curve
        // opened before, instead of leaking its layer and its catalog use.
        Release();
        m_fieldId = fieldId;
        m_curveId = curveId;
        // The order matters: LibrarySetup needs the item for the A point and the moniker for the
        // files, and CatalogSetup sets both. When the catalog step fails, the library step is
        // skipped.
        ok = CatalogSetup() && LibrarySetup();
        if (!ok) {
            // m_initialized is still false here, so Release alone would skip the library and the
            // catalog and just null the pointers. These two calls give back whatever a
            // half-finished setup already took.
            LibraryRelease();
            CatalogRelease();
            Release();
        }
        // Also runs after a failed setup. The shapes are null then, so it returns early and the
        // spacing keeps the 0.0 that Release stored.
        ComputeStoredTrackSpacing();
    }
    DebugHistoryLog(&Log(), "Initialize End rc, %u", ok ? 1u : 0u);
    if (ok)
        m_initialized = true;
    return ok;
}

bool ABCurvesSpatialInterface::CatalogSetup()
{
    SpatialItemsCollection* collection = nullptr;
    if (SpatialCatalogManager::GetInstance().GetABCurveCollection(m_fieldId, collection) != SC_SUCCESS ||
        collection == nullptr) {
        DebugHistoryLog(&Log(), "CatalogSetup Unable to GetABCurveLayers - FAIL");
        return false;
    }
    collection->Lock();
    collection->Reset();
    m_item = nullptr;
    for (SpatialItem* item = collection->GetNext(); item != nullptr; item = collection->GetNext()) {
        item->GetERID(m_itemId);
        if (m_itemId == m_curveId) {
            // An item with the right id but another type gives null here. The search still ends,
            // and the curve is reported as not in the catalog.
            m_item = dynamic_cast<ABCurveSpatialItem*>(item);
            break;
        }
    }
    if (m_item != nullptr) {
        // CatalogRelease ends this use with the same purpose constant, so the two must stay
        // paired.
        m_item->Use(USE_PURPOSE_AB_CURVE_TRACKING);
        m_moniker = m_item->GetLayerMoniker();
    } else {
        DebugHistoryLog(&Log(), "CatalogSetup this AB Curve not in catalog - FAIL");
    }
    collection->Release();
    return m_item != nullptr;
}

bool ABCurvesSpatialInterface::LibrarySetup()
{
    m_manager = SpatialLibraryManager::GetInstance();
    // The reference latitude has to be in the projection before the layer is created with it.
    // Without a stored A point the projection keeps the latitude it had, which is 0.0 on a new
    // object.
    double latitude = 0.0, longitude = 0.0;
    if (GetAPoint(latitude, longitude))
        m_projection.SetReferenceLatitude(latitude);
    if (m_manager->CreateLineShapeLayer(&m_projection, m_layer) != SC_SUCCESS || m_layer == nullptr)
        return false;
    if (m_moniker == nullptr) {
        DebugHistoryLog(&Log(), "LibrarySetup FAIL - no layer moniker");
        return false;
    }
    DebugHistoryLog(&Log(), "LibrarySetup - load previous data");
    const std::uint32_t loadStatus = m_layer->LoadLayer(*m_moniker);
    const std::uint32_t shapeCount = m_layer->GetShapeCount();
    // Three outcomes are told apart. A failed load with no shapes counts as a new curve, and an
    // empty layer is built and saved. A clean load with exactly three shapes goes on below.
    // Everything else is refused, such as status 0 with 0 shapes, or a failed load that still
    // brought 2 shapes, because the sides could not be told apart by position.
    if (loadStatus != 0 && shapeCount == 0) {
        DebugHistoryLog(&Log(), "LibrarySetup LoadLayer failed, new field need to add shapes");
        RecordedTrackSetAsideDamagedFiles(*m_moniker, Log());
        AddTrackShapes();
        m_layer->SaveLayer(*m_moniker, 0);
        m_pointCount = 0;
        m_savedCount = 0;
    } else if (loadStatus != 0 || shapeCount != 3) {
        DebugHistoryLog(&Log(), "LibrarySetup Spatial Library Load or shape count problem, loadStatus = %d, shapeCount = %d",
                        int(loadStatus), int(shapeCount));
        return false;
    }
    if (!TakeTrackShapes())
        return false;
    // Both counts start equal, so SaveField finds nothing to write until a point is appended or
    // the counts are made to differ.
    m_pointCount = m_currentPart->GetPointCount();
    m_savedCount = m_pointCount;
    DebugHistoryLog(&Log(), "LibrarySetup loaded points in Track 0 %u", m_pointCount);
    return true;
}

// The shapes carry no mark of their side. TakeTrackShapes gives them their meaning by position, so
// their number and the order there must stay as they are for stored layers to be read correctly.
void ABCurvesSpatialInterface::AddTrackShapes()
{
    SpatialShape* shape = nullptr;
    for (int i = 0; i < 3; ++i)
        m_layer->AddShape(shape);
}

bool ABCurvesSpatialInterface::TakeTrackShapes()
{
    m_layer->ResetShapeCursor();
    const struct {
        SpatialShape** shape;
        const char* missing;
    } order[] = {
        {&m_leftShape, "LibrarySetup Spatial Library failed to get shape left"},
        {&m_rightShape, "LibrarySetup Spatial Library failed to get shape right"},
        {&m_trackZeroShape, "LibrarySetup Spatial Library failed to get shape track 0"},
    };
    for (const auto& o : order) {
        *o.shape = nullptr;
        if (m_layer->GetNextShape(*o.shape) != 0 || *o.shape == nullptr) {
            *o.shape = nullptr;
            DebugHistoryLog(&Log(), o.missing);
            return false;
        }
    }
    m_trackZeroShape->ResetPartCursor();
    // The first part is reused when the layer has one, and a part is added just for a layer
    // without it. Track 0 is therefore found at part index 0, where FirstPart and PartOf look for
    // it.
    if (m_trackZeroShape->GetNextPart(m_currentPart) != 0 || m_currentPart == nullptr) {
        DebugHistoryLog(&Log(), "LibrarySetup Spatial Library Track0 AddPart");
        m_trackZeroShape->AddPart(m_currentPart);
    }
    return m_currentPart != nullptr;
}

bool ABCurvesSpatialInterface::InitializeForEditing(const BDC_ERID& fieldId, const BDC_ERID& curveId)
{
    // The ids are used only when no curve is open yet. With one open, its item and moniker are
    // kept, and just the layer is exchanged for an empty one.
    if (!m_initialized && !Initialize(fieldId, curveId))
        return false;
    DebugHistoryLog(&Log(), "InitializeForEditing Start");
    SemaphoreGuard guard(m_lock);
    LibraryRelease();
    double latitude = 0.0, longitude = 0.0;
    if (GetAPoint(latitude, longitude))
        m_projection.SetReferenceLatitude(latitude);
    m_manager = SpatialLibraryManager::GetInstance();
    if (m_manager->CreateLineShapeLayer(&m_projection, m_layer) != SC_SUCCESS || m_layer == nullptr) {
        m_layer = nullptr;
        return false;
    }
    AddTrackShapes();
    // With both counts at 0 an immediate SaveField does nothing, so the stored files stay as they
    // are until a new point is recorded. LibraryRelease has cleared the write part, so BeginTrack
    // must come before AppendPoint.
    m_pointCount = 0;
    m_savedCount = 0;
    // Whatever waited for the old layer belongs to the curve being replaced.
    m_buffer.Clear();
    return TakeTrackShapes();
}

void ABCurvesSpatialInterface::LibraryRelease()
{
    if (m_manager == nullptr) {
        DebugHistoryLog(&Log(), "LibraryRelease FAIL - AbSpatialLibManager is NULL");
    } else {
        DebugHistoryLog(&Log(), "LibraryRelease");
        if (m_layer != nullptr)
            m_manager->DeleteLayer(m_layer);
    }
    // The shapes and parts belong to the layer that was just deleted, so no pointer to them may
    // survive it.
    m_layer = nullptr;
    m_trackZeroShape = m_leftShape = m_rightShape = nullptr;
    m_currentPart = m_writePart = m_readPart = nullptr;
}

void ABCurvesSpatialInterface::CatalogRelease()
{
    if (m_item == nullptr)
        return;
    DebugHistoryLog(&Log(), "CatalogRelease LayerMoniker & Unuse AbSpatialCatalogItem");
    SpatialItem* item = m_item;
    // Cleared before the item is handed over, so a second call returns at the check above and the
    // use is not ended twice.
    m_item = nullptr;
    RecordedTrackReleaseItem(item, m_moniker, USE_PURPOSE_AB_CURVE_TRACKING);
}

void ABCurvesSpatialInterface::Release()
{
    DebugHistoryLog(&Log(), "Release start");
    SemaphoreGuard guard(m_lock);
    if (m_initialized) {
        // A running save still works on the layer, so it has to finish before LibraryRelease
        // deletes that layer.
        if (IsBackgroundSaveActive())
            RecordedTrackWaitForSave(*m_layer, Log(), "Release waiting %u ms for Background save to complete");
        DebugHistoryLog(&Log(), "Release Library");
        LibraryRelease();
        DebugHistoryLog(&Log(), "Release Catalog");
        CatalogRelease();
    }
    // Points still buffered belong to the curve given back.
    m_buffer.Clear();
    m_pointCount = 0;
    m_savedCount = 0;
    // The destructor calls Release as well. With the flag cleared, a repeated call skips the
    // library and the catalog and just resets the fields again.
    m_initialized = false;
    m_manager = nullptr;
    m_layer = nullptr;
    m_trackZeroShape = m_leftShape = m_rightShape = nullptr;
    m_currentPart = m_writePart = m_readPart = nullptr;
    m_storedTrackSpacing = 0.0;
    DebugHistoryLog(&Log(), "Release complete");
}

bool ABCurvesSpatialInterface::IsBackgroundSaveActive()
{
    // A layer that is not available is held by a save. Before m_initialized is set the answer is
    // false, whatever state the layer is in.
    return m_initialized && m_layer != nullptr && !m_layer->GetLayerAvailable();
}

bool ABCurvesSpatialInterface::AppendPoint(double x, double y, float rollCosine)
{
    SemaphoreGuard guard(m_lock);
    if (!m_initialized) {
        DebugHistoryLog(&Log(), "AppendPoint %04u FAIL not initialized", m_pointCount);
        return false;
    }
    bool ok = false;
    // While a save holds the layer, the point waits in the buffer. Otherwise the buffer is emptied
    // first, so that the points reach the write part in the order they were recorded; if that
    // fails, the new point is refused too.
    if (IsBackgroundSaveActive()) {
        ok = RecordedTrackBufferPoint(m_buffer, m_pointCount, Log(), x, y, rollCosine);
    } else if (FlushBuffer()) {
        // The point's value is a 32-bit integer, so the float is stored bit for bit and GetPoint
        // turns it back the same way. A numeric conversion would cut a roll cosine of 0.98 down to
        // 0.
        const std::uint32_t status = RecordedTrackAddPoint(m_writePart, x, y, std::bit_cast<std::uint32_t>(rollCosine));
        if (status != 0)
            DebugHistoryLog(&Log(), "AppendPoint %04u FAIL %d", m_pointCount, int(status));
        ok = status == 0;
    }
    // Buffered points count as well, and the count runs on over all tracks. With 120 points loaded
    // and 30 appended to track 1 it is 150 against 120 saved, so SaveField has work to do.
    if (ok)
        ++m_pointCount;
    return ok;
}

bool ABCurvesSpatialInterface::FlushBuffer()
{
    return RecordedTrackFlush(m_buffer, m_writePart, m_pointCount, Log());
}

bool ABCurvesSpatialInterface::GetPoint(std::uint32_t index, double& x, double& y, float& rollCosine,
                                        bool useReadPart)
{
    SemaphoreGuard guard(m_lock);
    const SpatialPart* part = useReadPart ? m_readPart : m_currentPart;
    if (part == nullptr) {
        DebugHistoryLog(&Log(), "GetPoint %04u FAIL thePart is NULL", index);
        return false;
    }
    IPoint* point = nullptr;
    // The index starts at 0 and must be below the part's point count. On failure x, y and
    // rollCosine keep their old values, so the caller has to test the result.
    if (!m_initialized || index >= part->GetPointCount() || part->GetPoint(index, point) != 0 || point == nullptr) {
        DebugHistoryLog(&Log(), "GetPoint %04u FAIL not initialized or invalid index", index);
        return false;
    }
    x = point->GetX();
    y = point->GetY();
    rollCosine = std::bit_cast<float>(point->GetValue());
    return true;
}

bool ABCurvesSpatialInterface::GetCurrentPartPointCount(std::uint32_t& count) const
{
    count = m_currentPart != nullptr ? m_currentPart->GetPointCount() : 0;
    return m_currentPart != nullptr;
}

bool ABCurvesSpatialInterface::GetWritePartPointCount(std::uint32_t& count) const
{
    count = m_writePart != nullptr ? m_writePart->GetPointCount() : 0;
    return m_writePart != nullptr;
}

bool ABCurvesSpatialInterface::SaveField()
{
    DebugHistoryLog(&Log(), "SaveField");
    if (!m_initialized) {
        DebugHistoryLog(&Log(), "SaveField FAIL not initialized");
        return false;
    }
    // False therefore does not always mean a failed write; it is also the answer when nothing
    // changed since the last save. MarkUnsaved forces a difference as long as m_pointCount is not
    // 0.
    if (m_pointCount == m_savedCount) {
        DebugHistoryLog(&Log(), "SaveField FAIL no new points");
        return false;
    }
    // The wait happens before m_lock is taken, so AppendPoint can go on buffering points
    // meanwhile.
    if (IsBackgroundSaveActive())
        RecordedTrackWaitForSave(*m_layer, Log(), "SaveField waiting %u for Background save to complete");
    SemaphoreGuard guard(m_lock);
    // Checked under the lock, because the layer may have been released during the wait.
    if (m_layer == nullptr || m_moniker == nullptr)
        return false;
    // Points buffered during the earlier save must be in their part before the layer is written.
    FlushBuffer();
    const std::uint32_t status = m_layer->SaveLayer(*m_moniker, 0);
    DebugHistoryLog(&Log(), "SaveField Spatial Library save layer status, saved number of points, %u, %d", status,
                    int(m_pointCount));
    // Points of a failed save stay unsaved, so that the next save writes them.
    if (status != 0)
        return false;
    m_savedCount = m_pointCount;
    return true;
}

SpatialShape* ABCurvesSpatialInterface::SideOf(std::int32_t track) const
{
    // All three shapes are required even when one is asked for, so a half-taken layer gives no
    // track at all.
    if (m_trackZeroShape == nullptr || m_leftShape == nullptr || m_rightShape == nullptr)
        return nullptr;
    return track > 0 ? m_leftShape : track < 0 ? m_rightShape : m_trackZeroShape;
}

SpatialPart* ABCurvesSpatialInterface::PartOf(std::int32_t track) const
{
    SpatialShape* side = SideOf(track);
    if (side == nullptr)
        return nullptr;
    // Turns the signed track number into a position counted from 1. Track 0 gives 1 and so part 0
    // of its own shape; track -3 gives 3 and so part 2 of the right shape. The absolute value is
    // taken in 64 bits because the smallest 32-bit number has no positive counterpart in 32 bits.
    const std::uint32_t ordinal = track == 0 ? 1u : std::uint32_t(std::abs(std::int64_t(track)));
    SpatialPart* part = nullptr;
    if (side->GetPart(ordinal - 1, part) != 0)
        return nullptr;
    return part;
}

bool ABCurvesSpatialInterface::SelectTrack(std::int32_t track)
{
    // A track that is not stored leaves no current part: reading on would
    // read another track's points.
    m_currentPart = PartOf(track);
    // Recorded even when the track is not stored, so GetSelectedTrack tells what was asked for
    // last and not that it can be read.
    m_selectedTrack = track;
    return m_currentPart != nullptr;
}

bool ABCurvesSpatialInterface::SelectReadTrack(std::int32_t track)
{
    SemaphoreGuard guard(m_lock);
    // Kept apart from the current part, so another track can be read without moving the selection.
    // A failed call drops the previous read track.
    m_readPart = PartOf(track);
    return m_readPart != nullptr;
}

bool ABCurvesSpatialInterface::BeginTrack(std::int32_t track)
{
    SemaphoreGuard guard(m_lock);
    // Starting a track may add a part to the layer, which must not happen while a save is using
    // it.
    if (IsBackgroundSaveActive()) {
        DebugHistoryLog(&Log(), "Error - Save is already in progress %d", int(track));
        return false;
    }
    // Buffered points still go to the track they were recorded for.
    if (!FlushBuffer())
        return false;
    SpatialShape* side = SideOf(track);
    if (side == nullptr)
        return false;
    // Track 0 keeps its one part, so new points go behind those it already holds.
    if (track == 0) {
        m_writePart = FirstPart(side);
        if (m_writePart == nullptr) {
            DebugHistoryLog(&Log(), "Error TrackNumber %d", int(track));
            return false;
        }
        return true;
    }
    // The number of tracks that must come before this one on its side. Track 4 needs 3 parts on
    // the left; with 2 there it is refused, since a gap would shift the numbering. The new part
    // goes to the end, so it becomes track n when exactly |n| - 1 parts are stored.
    const std::uint32_t stored = std::uint32_t(std::abs(std::int64_t(track))) - 1;
    if (side->GetPartCount() < stored) {
        m_writePart = nullptr;
        DebugHistoryLog(&Log(), "Error - Found EOL before writing %d", int(track));
        return false;
    }
    m_writePart = nullptr;
    if (side->AddPart(m_writePart) != 0 || m_writePart == nullptr) {
        m_writePart = nullptr;
        return false;
    }
    m_writeTrack = track;
    return true;
}

bool ABCurvesSpatialInterface::TrackExists(std::int32_t track)
{
    SpatialShape* side = SideOf(track);
    if (side == nullptr)
        return false;
    if (track == 0) {
        const SpatialPart* part = FirstPart(side);
        // Setup gives track 0 a part even when nothing was recorded, so the part alone proves
        // nothing and at least one point is required. A side track counts as existing as soon as
        // its part does.
        return part != nullptr && part->GetPointCount() >= 1;
    }
    return side->GetPartCount() >= std::uint64_t(std::abs(std::int64_t(track)));
}

std::uint32_t ABCurvesSpatialInterface::GetLeftTrackCount() const
{
    return m_leftShape != nullptr ? m_leftShape->GetPartCount() : 0;
}

std::uint32_t ABCurvesSpatialInterface::GetRightTrackCount() const
{
    return m_rightShape != nullptr ? m_rightShape->GetPartCount() : 0;
}

void ABCurvesSpatialInterface::ForgetPart(const SpatialPart* part)
{
    // The library frees a deleted part: no position may keep pointing at it.
    for (SpatialPart** held : {&m_currentPart, &m_writePart, &m_readPart})
        if (*held == part)
            *held = nullptr;
}

bool ABCurvesSpatialInterface::DeleteTrack(std::int32_t track)
{
    // The recorded curve cannot be deleted singly; DeleteTracks with keepTrackZero false clears it
    // together with both sides.
    if (track == 0)
        return false;
    SemaphoreGuard guard(m_lock);
    SpatialPart* part = PartOf(track);
    if (part == nullptr)
        return false;
    // Has to come before DeletePart, while the address still identifies the part. The counts
    // SaveField compares are not changed here; MarkUnsaved makes them differ when there are
    // points.
    ForgetPart(part);
    return SideOf(track)->DeletePart(std::uint32_t(std::abs(std::int64_t(track))) - 1) == 0;
}

bool ABCurvesSpatialInterface::DeleteTracks(bool keepTrackZero)
{
    SemaphoreGuard guard(m_lock);
    if (m_trackZeroShape == nullptr || m_leftShape == nullptr || m_rightShape == nullptr)
        return false;
    if (!keepTrackZero) {
        m_trackZeroShape->DeleteAllParts();
        // Unequal counts, so that the next SaveField writes the empty curve.
        m_savedCount = 1;
        m_pointCount = 0;
    }
    m_leftShape->DeleteAllParts();
    m_rightShape->DeleteAllParts();
    // The positions are dropped even when track 0 is kept, so SelectTrack has to be called again
    // before points of the current track can be read.
    m_currentPart = m_writePart = m_readPart = nullptr;
    return true;
}

bool ABCurvesSpatialInterface::DeleteWritePoint(std::uint32_t index)
{
    SemaphoreGuard guard(m_lock);
    // Works on the part that BeginTrack positioned, not on the selected track.
    return m_writePart != nullptr && m_writePart->DeletePoint(index) == 0;
}

void ABCurvesSpatialInterface::SetTrackShapes(SpatialShape* trackZero, SpatialShape* left, SpatialShape* right)
{
    m_trackZeroShape = trackZero;
    m_leftShape = left;
    m_rightShape = right;
    ComputeStoredTrackSpacing();
}

void ABCurvesSpatialInterface::ComputeStoredTrackSpacing()
{
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
    if (!PointOf(FirstPart(m_trackZeroShape), kSpacingPointIndex, x0, y0))
        return;
    // The first left track is preferred, and the right one is used when the left has no such
    // point. With neither, or with too few points in track 0, the spacing keeps its former value.
    if (!PointOf(FirstPart(m_leftShape), kSpacingPointIndex, x1, y1) &&
        !PointOf(FirstPart(m_rightShape), kSpacingPointIndex, x1, y1))
        return;
    // The straight distance between points of equal index, in the layer's millimetres. Points 3000
    // east and 4000 north of each other give 5000.
    m_storedTrackSpacing = std::hypot(x1 - x0, y1 - y0);
}

bool ABCurvesSpatialInterface::SetShifts(double east, double north)
{
    return RecordedTrackSetShifts(m_item, m_initialized, Log(), east, north);
}

bool ABCurvesSpatialInterface::GetShifts(double& east, double& north)
{
    return RecordedTrackGetShifts(m_item, m_initialized, Log(), east, north);
}

bool ABCurvesSpatialInterface::SetAPoint(double latitude, double longitude)
{
    if (m_item == nullptr)
        return false;
    const bool ok =
        m_item->SetAPointLatitude(RecordedTrackNumber(kRepresentationLatitude, "arcdeg", latitude)) &&
        m_item->SetAPointLongitude(RecordedTrackNumber(kRepresentationLongitude, "arcdeg", longitude));
    // Keeps the projection in step with the A point. LibrarySetup and InitializeForEditing later
    // take the same latitude back from the item through GetAPoint.
    m_projection.SetReferenceLatitude(latitude);
    return ok;
}

bool ABCurvesSpatialInterface::GetAPoint(double& latitude, double& longitude)
{
    return m_item != nullptr &&
           RecordedTrackPosition(m_item->GetAPointLatitude(), m_item->GetAPointLongitude(), latitude, longitude);
}

bool ABCurvesSpatialInterface::SetBPoint(double latitude, double longitude)
{
    if (m_item == nullptr)
        return false;
    // The projection is left alone, since its reference comes from the A point. A latitude that is
    // refused stops the longitude from being set.
    return m_item->SetBPointLatitude(RecordedTrackNumber(kRepresentationLatitude, "arcdeg", latitude)) &&
           m_item->SetBPointLongitude(RecordedTrackNumber(kRepresentationLongitude, "arcdeg", longitude));
}

bool ABCurvesSpatialInterface::GetBPoint(double& latitude, double& longitude)
{
    return m_item != nullptr &&
           RecordedTrackPosition(m_item->GetBPointLatitude(), m_item->GetBPointLongitude(), latitude, longitude);
}

bool ABCurvesSpatialInterface::SetHeading(float degrees)
{
    return m_item != nullptr &&
           m_item->SetHeading(RecordedTrackNumber(kRepresentationHeading, "arcdeg", double(degrees)));
}

bool ABCurvesSpatialInterface::SetNumberOfSegments(std::uint32_t count)
{
    if (m_item == nullptr)
        return false;
    m_item->SetNumberOfSegments(count);
    return true;
}

bool ABCurvesSpatialInterface::GetNumberOfSegments(std::uint32_t& count)
{
    // Stricter than the setter, which needs just the item: the count is not given out before
    // Initialize has succeeded.
    if (!m_initialized || m_item == nullptr)
        return false;
    count = m_item->GetNumberOfSegments();
    return true;
}
