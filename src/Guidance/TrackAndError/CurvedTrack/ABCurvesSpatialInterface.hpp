#pragma once

#include <cstdint>

#include "BDC/BDC_ERID.hpp"
#include "CurvedTrack/PointBufferClass.hpp"
#include "OSWrapper/MutualExclusionSemaphore.hpp"
#include "SpatialLibrary/LocalProjection.hpp"

class ABCurveSpatialItem;
class LayerMoniker;
class SpatialLibraryManager;
class SpatialPart;
class SpatialShape;
class SpatialShapeLayer;

// One AB curve of a field: the recorded curve (track 0) and the offset
// tracks on both of its sides, as parts of a line layer of three shapes
// (left, right, track 0 in that order) that belongs to the curve's item in
// the spatial catalog. Part k of the left shape is track +k, part k of the
// right shape track -k. Points are in millimetres of a local projection
// round the A point, with the roll cosine's bits in each point's value.
//
// Unlike the curved track the layer is always saved directly; points wait
// in the buffer only while some other save holds the layer. Used from the
// track-and-error task's thread.
class ABCurvesSpatialInterface {
public:
    ABCurvesSpatialInterface();
    ~ABCurvesSpatialInterface();
    ABCurvesSpatialInterface(const ABCurvesSpatialInterface&) = delete;
    ABCurvesSpatialInterface& operator=(const ABCurvesSpatialInterface&) = delete;

    bool Initialize(const BDC_ERID& fieldId, const BDC_ERID& curveId);
    // An empty layer for the same item, for recording the curve again; the
    // next SaveField writes it over the old files.
    bool InitializeForEditing(const BDC_ERID& fieldId, const BDC_ERID& curveId);
    // To the write part (see BeginTrack).
    bool AppendPoint(double x, double y, float rollCosine);
    // From the current part, or the read part with useReadPart; buffered
    // points are not visible.
    bool GetPoint(std::uint32_t index, double& x, double& y, float& rollCosine, bool useReadPart);
    bool SaveField();
    void Release();
    bool GetShifts(double& east, double& north);
    bool SetShifts(double east, double north);
    bool IsBackgroundSaveActive();

    // Track n > 0 is on the left, n < 0 on the right, 0 the recorded curve.
    // SelectTrack positions the current part, SelectReadTrack the read part.
    bool SelectTrack(std::int32_t track);
    bool SelectReadTrack(std::int32_t track);
    // Positions the write part: track 0's part, or a new part behind the
    // |n| - 1 stored ones of the side; tracks of a side are written in the
    // order 1, 2, 3 ...
    bool BeginTrack(std::int32_t track);
    bool TrackExists(std::int32_t track);
    std::uint32_t GetLeftTrackCount() const;
    std::uint32_t GetRightTrackCount() const;
    bool DeleteTrack(std::int32_t track);
    bool DeleteTracks(bool keepTrackZero);
    bool DeleteWritePoint(std::uint32_t index);
    void MarkUnsaved() { m_savedCount = 0; }
    std::int32_t GetSelectedTrack() const { return m_selectedTrack; }
    std::int32_t GetWriteTrack() const { return m_writeTrack; }
    double GetStoredTrackSpacing() const { return m_storedTrackSpacing; }
    void SetTrackShapes(SpatialShape* trackZero, SpatialShape* left, SpatialShape* right);

    bool SetAPoint(double latitude, double longitude);
    bool GetAPoint(double& latitude, double& longitude);
    bool SetBPoint(double latitude, double longitude);
    bool GetBPoint(double& latitude, double& longitude);
    bool SetHeading(float degrees);
    bool SetNumberOfSegments(std::uint32_t count);
    bool GetNumberOfSegments(std::uint32_t& count);
    bool IsInitialized() const { return m_initialized; }

    // The point counts of the current and of the write part; false (and 0)
    // without that part.
    bool GetCurrentPartPointCount(std::uint32_t& count) const;
    bool GetWritePartPointCount(std::uint32_t& count) const;

private:
    bool CatalogSetup();
    bool LibrarySetup();
    // Adds the three shapes to an empty layer.
    void AddTrackShapes();
    // Takes the three shapes and track 0's first part (added when missing).
    bool TakeTrackShapes();
    void CatalogRelease();
    void LibraryRelease();
    bool FlushBuffer();
    void ComputeStoredTrackSpacing();
    SpatialShape* SideOf(std::int32_t track) const;
    // Part |track| of the track's side (the first part of track 0); null
    // when the side holds fewer parts or a shape is missing.
    SpatialPart* PartOf(std::int32_t track) const;
    void ForgetPart(const SpatialPart* part);

    BDC_ERID m_fieldId;
    BDC_ERID m_curveId;
    SpatialShapeLayer* m_layer = nullptr;
    SpatialShape* m_trackZeroShape = nullptr;
    SpatialShape* m_leftShape = nullptr;
    SpatialShape* m_rightShape = nullptr;
    SpatialPart* m_currentPart = nullptr;
    SpatialPart* m_writePart = nullptr;
    SpatialPart* m_readPart = nullptr;
    SpatialLibraryManager* m_manager = nullptr;
    LayerMoniker* m_moniker = nullptr;
    ABCurveSpatialItem* m_item = nullptr;
    BDC_ERID m_itemId;
    LocalProjection m_projection;
    std::uint32_t m_pointCount = 0;
    std::uint32_t m_savedCount = 0;
    MutualExclusionSemaphore m_lock;
    bool m_initialized = false;
    PointBufferClass m_buffer;
    std::int32_t m_selectedTrack = 0;
    std::int32_t m_writeTrack = 0;
    double m_storedTrackSpacing = 0.0;
};
