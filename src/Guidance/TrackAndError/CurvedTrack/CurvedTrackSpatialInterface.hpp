#pragma once

#include <cstdint>

#include "BDC/BDC_ERID.hpp"
#include "CurvedTrack/PointBufferClass.hpp"
#include "OSWrapper/MutualExclusionSemaphore.hpp"
#include "SpatialLibrary/LocalProjection.hpp"

class CurveTrackSpatialItem;
class LayerMoniker;
class SpatialLibraryManager;
class SpatialPart;
class SpatialShape;
class SpatialShapeLayer;

// The points of a field's one adaptive curved track: X and Y in millimetres
// of a local projection round the track's origin, with the roll cosine's
// bits in each point's value. They live in one part of one shape of a line
// layer that belongs to the field's curved-track item in the spatial catalog.
// While the spatial library task saves the layer in the background, appended
// points wait in a fixed buffer, so the guidance cycle never waits for files.
//
// Written from the track-and-error task's thread; the guidance mapping task
// reads the points on its own, under the same lock as every write. The
// spatial library task saves the layer and then marks it available.
class CurvedTrackSpatialInterface {
public:
    // The origin's value that stands for none.
    static constexpr double kNoOrigin = 999.9;

    CurvedTrackSpatialInterface();
    ~CurvedTrackSpatialInterface();
    CurvedTrackSpatialInterface(const CurvedTrackSpatialInterface&) = delete;
    CurvedTrackSpatialInterface& operator=(const CurvedTrackSpatialInterface&) = delete;

    bool Initialize(const BDC_ERID& fieldId, double originLatitude, double originLongitude);
    bool AppendPoint(double x, double y, float rollCosine);
    bool GetPoint(std::uint32_t index, double& x, double& y, float& rollCosine);
    bool SaveField();
    void Release();
    bool DeleteCurrentField();
    bool DeleteAllFields();
    bool GetShifts(double& east, double& north);
    bool SetShifts(double east, double north);
    bool GetOrigin(double& latitude, double& longitude);
    bool SetOrigin(double latitude, double longitude);
    void SetBackgroundSave(bool on) { m_backgroundSave = on; }
    void SetPersistent(bool on) { m_persistent = on; }
    void SetInitialized(bool on);
    bool IsBackgroundSaveActive();

    std::uint32_t GetPointCount() const { return m_pointCount; }

private:
    bool CatalogSetup(double originLatitude, double originLongitude);
    bool LibrarySetup();
    void CatalogRelease();
    void LibraryRelease();
    bool FlushBuffer();
    // Waits while the spatial library task saves the layer; the wait ends
    // when the save is over, when the task is gone or after a bound.
    void WaitForBackgroundSave(const char* waitingText);
    // Takes the result of a background save that has ended: its points count
    // as saved only when the save succeeded.
    void SettleBackgroundSave();
    bool RequestBackgroundSave();

    BDC_ERID m_fieldId;
    SpatialShapeLayer* m_layer = nullptr;
    SpatialShape* m_shape = nullptr;
    SpatialPart* m_part = nullptr;
    SpatialLibraryManager* m_manager = nullptr;
    LayerMoniker* m_moniker = nullptr;
    CurveTrackSpatialItem* m_item = nullptr;
    BDC_ERID m_itemId;
    LocalProjection m_projection;
    std::uint32_t m_pointCount = 0;
    std::uint32_t m_savedCount = 0;
    MutualExclusionSemaphore m_lock;
    bool m_initialized = false;
    bool m_persistent = true;
    bool m_backgroundSave = true;
    PointBufferClass m_buffer;
    // A background save asked for and not yet settled, and the point count
    // it will have saved.
    bool m_savePending = false;
    std::uint32_t m_pendingCount = 0;
};
