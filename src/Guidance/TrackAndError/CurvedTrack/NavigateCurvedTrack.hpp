#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "CurvedTrack/CurvatureClass.hpp"
#include "CurvedTrack/CurveTrackSegmentContainer.hpp"
#include "SpatialLibrary/LocalProjection.hpp"

class BaseNumber;
class CurveNavigatorMode;
class GuidanceRecordedDataRead;
class IPoint;

// Follows the vehicle along a curved line that exists only as recorded
// points. Once per fix the owning mode gives it the position in the track's
// millimetre plane, the direction along the recording and the segment the
// search found or that was navigated last. The navigator keeps the chain of
// straight segments ahead (the current segments, the first being the one the
// vehicle is on), passes segments as the vehicle leaves them, loads more
// (one spacing aside for the next pass, cleaned of loops, slivers, zig-zags
// and corners too tight to drive), and tells its mode about the end of the
// line, sharp curves and the segments around the vehicle.
class NavigateCurvedTrack {
public:
    // A recorded segment has the id of its first recorded point; these ids
    // mark the segments the navigator makes itself.
    static constexpr std::uint32_t NoSegmentId = 999999;
    static constexpr std::uint32_t StartExtensionSegmentId = 999998;
    static constexpr std::uint32_t EndExtensionSegmentId = 999997;
    static constexpr std::uint32_t GapJoinSegmentId = 999996;
    static constexpr std::uint32_t ConnectorSegmentId = 999995;

    static constexpr std::size_t WorkPointCount = 18;

    NavigateCurvedTrack();
    NavigateCurvedTrack(const NavigateCurvedTrack&) = delete;
    NavigateCurvedTrack& operator=(const NavigateCurvedTrack&) = delete;
    virtual ~NavigateCurvedTrack();

    // One step. segmentId comes in as the segment navigated last or found by
    // the search and goes out as the one navigated now (NoSegmentId: the line
    // is lost). numTracksAway is 0 on the recorded pass, 1 beside it. endFlag
    // tells a line that ran out from one left for being off track.
    bool Navigate(double spacing, std::int8_t direction, double north, double east, std::uint32_t& segmentId,
                  bool newSearch, double speed, std::uint32_t numTracksAway, bool recordingActive, bool& endFlag);
    bool AdvanceSegments(double& along, double& cross);
    bool CheckEndOfPath(bool recordingActive);
    void FindContinuationAfterGap(std::uint32_t last);
    void AppendEndOfLineSegment(bool onRecordedTrack);
    bool CheckSharpCurveAhead(double distance);
    void SetEndOfPathState(bool state);
    void SetSharpCurveState(bool state);
    void UpdatePredictedSegments(double distance);
    float ComputeCurvature(double along, double cross, bool moved);
    static bool IsOffTrack(double cross, double spacing);
    static double GetLookAheadDistance(double speed);
    static double GetLookBehindDistance(double speed);
    bool IsPastSegmentStart(const CurvedTrackLineSegment& segment) const;
    void ResetNavigation();
    void ResetNavigator();
    void RequestReverse() { m_reverseRequested = true; }

    void SetRecordedData(GuidanceRecordedDataRead* reader) { m_recordedData = reader; }
    void SetMode(CurveNavigatorMode* mode) { m_mode = mode; }
    void SetSegmentCount(std::uint32_t count) { m_segmentCount = count; }
    std::uint32_t GetSegmentCount() const { return m_segmentCount; }
    void SetExtensionCount(std::uint8_t count) { m_extensionCount = count; }
    void SetEndOfLineExtension(bool on) { m_endOfLineExtension = on; }
    void SetCurvatureOption(std::uint8_t option) { m_curvatureCalculator.SetRestart(option != 0); }
    void SetTightTurnRadius(double radius);
    void SetTightTurns(bool on);
    // The work points of tight-turn smoothing live from the mode's start to
    // its stop; smoothing is skipped outside that window.
    void CreatePoints();
    void DeletePoints();

    float GetCurvature() const { return m_curvature; }
    double GetCurvatureHeadingChange() const { return m_curvatureHeadingChange; }
    double GetCurvatureOffset() const { return m_curvatureOffset; }
    void SetCurvatureHeadingChange(double value) { m_curvatureHeadingChange = value; }
    void SetCurvatureOffset(double value) { m_curvatureOffset = value; }
    CurvatureClass& GetCurvatureCalculator() { return m_curvatureCalculator; }
    const CurvedTrackLineSegment& GetCurrentSegment() const { return CurrentSegments.Front(); }
    CurveTrackSegmentContainer& GetCurrentSegments() { return CurrentSegments; }
    const CurveTrackSegmentContainer& GetPreviousSegments() const { return PreviousSegments; }
    void ClearLoadedSegments() { LoadedSegments.Clear(); }
    void ClearCurrentSegments() { CurrentSegments.Clear(); }

    bool GetEndOfPathState() const { return m_endOfPathState; }
    bool GetSharpCurveState() const { return m_sharpCurveState; }
    std::uint32_t GetSharpCurveSegmentId() const { return m_sharpCurveSegmentId; }
    std::uint32_t GetEndOfLineAction() const { return m_endOfLineAction; }
    std::uint32_t GetEndOfLineTargetId() const { return m_endOfLineTargetId; }
    double GetSideAngle() const { return m_sideAngle; }
    std::int8_t GetDirection() const { return m_direction; }
    void SetDirection(std::int8_t direction) { m_direction = direction; }
    void SetPosition(double north, double east)
    {
        m_north = north;
        m_east = east;
    }
    void SetTrackSpacing(double spacing) { m_trackSpacing = spacing; }
    bool HasUnresolvedHairpin() const { return m_unresolvedHairpin; }

    // Segment generation: from the recording into the current segments.
    bool GenerateSegments(bool initial, std::uint32_t startId, bool translate);
    std::uint32_t LoadSegments(std::uint32_t startId, CurveTrackSegmentContainer& out, std::uint32_t count,
                               bool continueList, bool allowExtensions);
    std::uint32_t BridgeHairpin(std::uint32_t startId, int direction, const CurvedTrackLineSegment& previous,
                                CurvedTrackLineSegment& segment);
    bool AppendSegments(CurveTrackSegmentContainer& added, std::uint32_t count, CurveTrackSegmentContainer& target,
                        std::uint32_t existing, bool stretch);
    std::uint32_t TranslateSegments(const CurveTrackSegmentContainer& source, CurveTrackSegmentContainer& target,
                                    CurvedTrackLineSegment* predecessor, double distance, double angle);
    double GetOffsetAngle(BaseNumber& out, const CurvedTrackLineSegment& segment, bool determineSide, double angle);
    void DetermineOffsetSide(const CurvedTrackLineSegment& segment);
    std::uint32_t EliminateLoops(CurveTrackSegmentContainer& list, std::uint32_t firstIndex);
    std::uint32_t MergeShortSegments(CurveTrackSegmentContainer& list);
    std::uint32_t RemoveZigZags(CurveTrackSegmentContainer& list);

    // Tight-turn smoothing: corners tighter than the turn radius become arcs.
    std::uint32_t SmoothTightTurns(CurveTrackSegmentContainer& list, std::uint32_t firstNew, double radius,
                                   bool& applied);
    std::uint32_t SmoothTightTurnAt(CurveTrackSegmentContainer& list, std::uint32_t checkIndex, double radius,
                                    bool& applied);
    void PlaceTurnCircle(double radius, double sideAngle, double& signedRadius, bool keepSide);
    void ShiftTurnConstruction(double distance, bool forward);
    double DistanceBetweenPoints(const IPoint* a, const IPoint* b) const;
    static std::uint32_t ArcPointCount(double radius);
    std::uint32_t InsertArc(CurveTrackSegmentContainer& list, std::uint32_t first, std::uint32_t last,
                            std::uint32_t pointCount);

protected:
    bool LoadRecorded(CurvedTrackLineSegment& segment, std::int64_t id) const;
    void ClearPreviousSegments();
    void KeepSegmentsOnReverse();
    GuidanceRecordedDataRead* GetRecordedData() const { return m_recordedData; }
    bool TakeReverseRequest() { return std::exchange(m_reverseRequested, false); }
    void ClearUnresolvedHairpin() { m_unresolvedHairpin = false; }
    double GetNorth() const { return m_north; }
    double GetEast() const { return m_east; }

    // Only while a line is being navigated or generated.
    CurveTrackSegmentContainer CurrentSegments;

private:
    enum WorkPoint : std::size_t {
        SegmentEnd,
        SegmentStart,
        CandidateStart,
        CandidateEnd,
        Tangent,
        Stub,
        Centre,
        Quarter,
        Crossing1,
        Crossing2,
        ClosestInside,
        Spare,
        ArcPoint1,
    };
    static constexpr std::size_t kArcPoints = 6;

    void AddPreviousSegment(const CurvedTrackLineSegment& segment);
    void AssignSequenceNumbers();
    void ResetEndOfLine();
    IPoint* Work(std::size_t index) const { return m_workPoints[index]; }
    void SetWork(std::size_t index, double east, double north) const;
    void LogChain(const CurveTrackSegmentContainer& list, std::uint32_t count) const;

    CurveTrackSegmentContainer LoadedSegments;
    CurveTrackSegmentContainer PreviousSegments;
    std::uint32_t m_previousCount = 0;
    std::int8_t m_direction = 1;
    bool m_reverseRequested = false;
    std::uint32_t m_segmentCount = 0;
    double m_north = 0.0;
    double m_east = 0.0;
    double m_trackSpacing = 0.0;
    bool m_endOfPathState = false;
    bool m_sharpCurveState = false;
    std::uint32_t m_sharpCurveSegmentId = NoSegmentId;
    bool m_unresolvedHairpin = false;
    float m_curvature = 0.0f;
    GuidanceRecordedDataRead* m_recordedData = nullptr;
    CurveNavigatorMode* m_mode = nullptr;
    std::uint8_t m_extensionCount = 1;
    bool m_endOfLineExtension = false;
    double m_curvatureHeadingChange = 0.0;
    double m_curvatureOffset = 0.0;
    double m_sideAngle = 90.0;
    CurvatureClass m_curvatureCalculator;
    bool m_tightTurns = false;
    double m_tightTurnRadius = 0.0;
    std::array<IPoint*, WorkPointCount> m_workPoints{};
    LocalProjection m_projection;
    bool m_endOfLineDone = false;
    std::uint32_t m_endOfLineTargetId = NoSegmentId;
    std::uint32_t m_endOfLineAction = 0;
};
