#pragma once

#include <cstdint>

#include "CurvedTrack/CurveTrackSegmentContainer.hpp"
#include "CurvedTrack/NavigateCurvedTrack.hpp"

class ABCurvesRecordedDataInterface;

// The navigator of the AB curves mode. It follows one stored track of an AB
// curve (the recorded curve or one of its offset tracks) as it is stored,
// without moving it aside, and makes straight 300 ft extensions as the
// vehicle drives past the track's ends. It also builds the offset tracks: the
// segments of a reference track moved one spacing aside and written as the
// points of a new stored track, a few segments per fix.
//
// The segments navigated (the AB segments) are kept apart from the base's
// current segments, which hold only a track being generated; the base's
// helpers run on the AB segments while a navigation step lasts.
class NavigateABCurves : public NavigateCurvedTrack {
public:
    static constexpr double kExtensionLength = 91440.0;
    static constexpr double kStartPointOffset = 305.0;

    NavigateABCurves() = default;
    ~NavigateABCurves() override;

    void SetABRecordedData(ABCurvesRecordedDataInterface* data) { m_abRecordedData = data; }
    bool Navigate(double spacing, std::int8_t direction, double north, double east, std::uint32_t& segmentId,
                  bool newSearch, double speed, bool recordingActive);
    // One step of writing the offset track of the selected reference track
    // on the side of (north, east); true while more is to come.
    bool GenerateTrack(double spacing, double north, double east);
    // A point 305 mm beside the selected track's first segment: right of it
    // for negative track numbers, left for the others.
    bool GetTrackStartPoint(double& east, double& north, std::int32_t track);
    bool WriteSegmentsToTrack(bool all);
    void UpdateABPredictedSegments(double distance);
    void CreateExtension();
    void UpdateExtensions(std::uint32_t lastNavigated, std::uint32_t newId, bool moved);
    void AssignABSequenceNumbers();
    void ResetAB();
    const CurvedTrackLineSegment& GetCurrentABSegment() const { return ABSegments.Front(); }
    const CurveTrackSegmentContainer& GetABSegments() const { return ABSegments; }
    std::uint8_t GetABExtensionCount() const { return m_abExtensionCount; }

private:
    // The base's helpers work on its current segments: the AB segments take
    // their place for the length of one call.
    class UsingABSegments;

    bool NavigateSwapped(double spacing, std::int8_t direction, double north, double east, std::uint32_t& segmentId,
                         bool newSearch, double speed, bool recordingActive);
    void ExtendABSegments(double speed);
    // Numbers the segments after the newest numbered one, unless the list
    // is numbered to its end already.
    void NumberSegments(CurveTrackSegmentContainer& list) const;

    CurveTrackSegmentContainer ABSegments;
    std::uint8_t m_abExtensionCount = 1;
    ABCurvesRecordedDataInterface* m_abRecordedData = nullptr;
};
