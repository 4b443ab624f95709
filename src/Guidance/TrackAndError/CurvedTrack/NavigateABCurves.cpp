/*
 * Follows a recorded AB curve and generates the offset tracks beside it. The inherited navigation
 * code works on CurrentSegments, so Navigate swaps the AB list in for the length of a call, while
 * GenerateTrack uses CurrentSegments unswapped as its queue of segments to write. Past either end
 * of the recording the list is continued with straight extensions, first by ExtendABSegments and
 * then one at a time through UpdateExtensions. A written track starts with an end marker, so
 * recorded segments are numbered from 1.
 */
#include "CurvedTrack/NavigateABCurves.hpp"

#include <cmath>

#include "CurvedTrack/ABCurvesRecordedDataInterface.hpp"
#include "CurvedTrack/CurvedSegmentGeometry.hpp"
#include "CurvedTrack/CurvedTrackLogs.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "RepresentationSystem/BaseNumber.hpp"
#include "SpatialLibrary/Vector.hpp"

namespace {

constexpr std::uint32_t kNoSegment = NavigateCurvedTrack::NoSegmentId;
constexpr std::uint32_t kInitialLoad = 4;
constexpr std::uint32_t kExtendLoad = 5;
constexpr std::size_t kSegmentsWanted = 12;
// A generated track is written ten segments at a time once fifteen wait, so
// the list never runs dry while it is written.
constexpr std::size_t kWriteThreshold = 15;
constexpr std::uint32_t kWriteBatch = 10;
constexpr double kExtensionPredicted = 182880.0;

DebugHistory& Log() { return ABCurvesLog(); }

void LogSegment(const char* format, std::uint32_t id, double east, double north)
{
    DebugHistoryLog(Log(), format, id, DoubleIntegerPart(east), DoubleFractionE7(east), DoubleIntegerPart(north),
                    DoubleFractionE7(north));
}

}  // namespace

// Exchanges the two lists on construction and again on destruction, so they return to their places
// on every way out of the scope. Two of these must not be alive at once for one navigator: the
// second would swap the lists back too early.
class NavigateABCurves::UsingABSegments {
public:
    explicit UsingABSegments(NavigateABCurves& navigator) : m_navigator(navigator)
    {
        m_navigator.CurrentSegments.Swap(m_navigator.ABSegments);
    }
    ~UsingABSegments() { m_navigator.CurrentSegments.Swap(m_navigator.ABSegments); }
    UsingABSegments(const UsingABSegments&) = delete;
    UsingABSegments& operator=(const UsingABSegments&) = delete;

private:
    NavigateABCurves& m_navigator;
};

NavigateABCurves::~NavigateABCurves()
{
    // The recorded data is not owned here; only the pointer is dropped.
    m_abRecordedData = nullptr;
    ABSegments.Clear();
}

bool NavigateABCurves::Navigate(double spacing, std::int8_t direction, double north, double east,
                                std::uint32_t& segmentId, bool newSearch, double speed, bool recordingActive)
{
    const UsingABSegments swapped(*this);
    return NavigateSwapped(spacing, direction, north, east, segmentId, newSearch, speed, recordingActive);
}

// Finds the segment under the position, keeps the list filled ahead of it and refreshes curvature,
// prediction and warning states. The result tells whether the segment changed; segmentId returns
// the current one or NoSegmentId when the track is lost.
bool NavigateABCurves::NavigateSwapped(double spacing, std::int8_t direction, double north, double east,
                                       std::uint32_t& segmentId, bool newSearch, double speed, bool recordingActive)
{
    SetPosition(north, east);
    SetTrackSpacing(spacing);
    SetDirection(direction);
    const std::uint32_t givenId = segmentId;

    bool previousCleared = false;
    if (TakeReverseRequest()) {
        // The segments must be kept before the list is cleared. previousCleared then stops the new
        // search below from clearing what was just kept.
        KeepSegmentsOnReverse();
        CurrentSegments.Clear();
        SetEndOfPathState(false);
        SetSharpCurveState(false);
        DebugHistoryLog(Log(), "DSGCV028 %i", static_cast<int>(direction));
        newSearch = true;
        previousCleared = true;
    }

    bool moved = false;
    double along = 0.0;
    double cross = 0.0;
    if (newSearch) {
        if (!previousCleared)
            ClearPreviousSegments();
        DebugHistoryLog(Log(), "DSGCV029 %i", static_cast<int>(direction));
        ClearUnresolvedHairpin();
        moved = true;
        LoadSegments(segmentId, CurrentSegments, kInitialLoad, false, true);
        SetSegmentCount(static_cast<std::uint32_t>(CurrentSegments.Size()));
    } else if (IsPastSegmentStart(CurrentSegments.Front())) {
        moved = AdvanceSegments(along, cross);
    }

    std::uint32_t h = kNoSegment;
    // Only the front segment is projected on; loading or advancing has already brought the right
    // one to the front. An empty list or a failed projection leaves h at kNoSegment.
    if (CurrentSegments.Size() > 0 && CurrentSegments.ProjectPointAt(0, north, east, along, cross))
        h = static_cast<std::uint32_t>(CurrentSegments.FrontId());
    if (h != kNoSegment) {
        if (IsOffTrack(cross, spacing)) {
            DebugHistoryLog(Log(), "DSGCV030 %d.%07u", DoubleIntegerPart(cross), DoubleFractionE7(cross));
            // Too far to the side counts as lost: the id is withdrawn and moved is set, so the
            // result reports a change and the reset at the end of the method runs.
            h = kNoSegment;
            moved = true;
        } else if (!newSearch) {
            // A list just loaded by a new search is not extended in the same call; the following
            // ones fill it up.
            ExtendABSegments(speed);
        }
        SetSegmentCount(static_cast<std::uint32_t>(CurrentSegments.Size()));
        if (GetSegmentCount() != 0)
            ComputeCurvature(along, cross, moved);
        if (moved) {
            DebugHistoryLog(Log(), "DSGCV031, %u -> %u, %i, %u", givenId, h, static_cast<int>(direction),
                            GetSegmentCount());
            UpdatePredictedSegments(GetLookAheadDistance(speed));
            if (h != kNoSegment) {
                const CurvedTrackLineSegment& first = CurrentSegments.Front();
                LogSegment("DSGCV037,%u,%d.%07u,%d.%07u", h, first.GetStartEast(), first.GetStartNorth());
                LogSegment("DSGCV038,%u,%d.%07u,%d.%07u", h, first.GetEndEast(), first.GetEndNorth());
                DebugHistoryLog(Log(), "DSGCV039,%d.%07u", DoubleIntegerPart(first.GetLength()),
                                DoubleFractionE7(first.GetLength()));
                const std::uint32_t sharp = GetSharpCurveSegmentId();
                // With the sharp curve at segment 40, it is reached at 40 or higher in direction 1
                // and at 40 or lower in direction -1. A connector has no place in that order, so
                // being on one does not count, while a sharp curve on a connector counts as passed
                // on the next ordinary segment.
                const bool pastSharpCurve = h != ConnectorSegmentId &&
                                            ((direction == 1 && h >= sharp) || (direction == -1 && h <= sharp) ||
                                             sharp == ConnectorSegmentId);
                // A warning already given stands until its curve is reached; only then is the path
                // ahead checked again.
                if (!newSearch && (!GetSharpCurveState() || pastSharpCurve))
                    SetSharpCurveState(CheckSharpCurveAhead(GetLookBehindDistance(speed)));
                // The last segment is left out of the length, so the check starts before it is
                // needed. With 100000 in total, 60000 in the last segment and a look-ahead of
                // 50000, 40000 remains and the end is checked.
                if (!GetSharpCurveState() &&
                    CurrentSegments.TotalLength() - CurrentSegments.Back().GetLength() <= GetLookAheadDistance(speed) &&
                    !GetEndOfPathState())
                    SetEndOfPathState(CheckEndOfPath(recordingActive));
            }
        }
    }

    // Numbering comes after loading, advancing and extending, so that segments added in this call
    // get their numbers too.
    NumberSegments(CurrentSegments);
    if (h != kNoSegment) {
        segmentId = h;
        return moved;
    }
    const CurvedTrackLineSegment& first = CurrentSegments.Front();
    LogSegment("DSGCV035,%u,%d.%07u,%d.%07u", kNoSegment, first.GetEndEast(), first.GetEndNorth());
    DebugHistoryLog(Log(), "DSGCV036");
    // The track is lost: count, previous segments, prediction and both warning states are reset
    // together, so that nothing of the old path affects the next search.
    SetSegmentCount(0);
    ClearPreviousSegments();
    UpdatePredictedSegments(0.0);
    SetEndOfPathState(false);
    SetSharpCurveState(false);
    segmentId = kNoSegment;
    return moved;
}

// Tops up the AB list until it has both 12 segments and the look-ahead distance. It continues from
// the last id in the direction of travel, with recorded segments first and one extension after the
// end.
void NavigateABCurves::ExtendABSegments(double speed)
{
    if (CurrentSegments.Size() == 0 ||
        (CurrentSegments.Size() >= kSegmentsWanted && CurrentSegments.TotalLength() >= GetLookAheadDistance(speed)))
        return;
    // Ids from ConnectorSegmentId upwards are not recorded segments, so there is no neighbour to
    // continue with; further extensions come from CreateExtension.
    const auto last = static_cast<std::uint32_t>(CurrentSegments.BackId());
    if (last >= ConnectorSegmentId)
        return;
    // Signed and wider than the id, so that going back from 0 gives -1, which matches no branch
    // below, instead of wrapping to a huge index.
    const std::int64_t next = static_cast<std::int64_t>(last) + GetDirection();
    std::uint32_t count = 0;
    GuidanceRecordedDataRead* reader = GetRecordedData();
    if (reader == nullptr || reader->GetPointCount(count) != 1)
        count = 0;
    CurveTrackSegmentContainer added;
    std::uint32_t made = 0;
    CurvedTrackLineSegment source;
    CurvedTrackLineSegment extension;
    if (next == 0) {
        // Against the recording, past its first segment.
        if (LoadRecorded(source, 1)) {
            CurvedSegmentGeometry::ExtendSegment(extension, source, GetDirection() == 1, kExtensionLength, true);
            extension.SetId(static_cast<std::int32_t>(StartExtensionSegmentId));
            added.PushBack(extension);
            made = 1;
        }
    } else if (count > 2 && next == static_cast<std::int64_t>(count) - 1) {
        // Forward, past the last segment.
        if (LoadRecorded(source, static_cast<std::int64_t>(count) - 2)) {
            // With 50 points the recorded segments end at 48, so next is 49 here and segment 48 is
            // the one extended.
            CurvedSegmentGeometry::ExtendSegment(extension, source, GetDirection() == -1, kExtensionLength, true);
            extension.SetId(static_cast<std::int32_t>(EndExtensionSegmentId));
            added.PushBack(extension);
            made = 1;
        }
    } else if (next > 0) {
        made = LoadSegments(static_cast<std::uint32_t>(next), added, kExtendLoad, true, true);
    }
    if (made > 0)
        AppendSegments(added, made, CurrentSegments, static_cast<std::uint32_t>(CurrentSegments.Size()), true);
}

// Adds another extension each time the vehicle moves onto one at the end it is heading for, so the
// path keeps going. Returning to a recorded segment starts the count again.
void NavigateABCurves::UpdateExtensions(std::uint32_t lastNavigated, std::uint32_t newId, bool moved)
{
    if (!moved)
        return;
    const bool fromRecordedOrExtension =
        lastNavigated < ConnectorSegmentId || lastNavigated == EndExtensionSegmentId ||
        lastNavigated == StartExtensionSegmentId;
    if (fromRecordedOrExtension && GetDirection() == 1 && newId == EndExtensionSegmentId) {
        CreateExtension();
    } else if (GetDirection() == -1 && newId == StartExtensionSegmentId) {
        CreateExtension();
    } else if ((lastNavigated == EndExtensionSegmentId || lastNavigated == StartExtensionSegmentId) &&
               newId < ConnectorSegmentId) {
        // The count restarts at 1, not 0, because the first extension is added by
        // ExtendABSegments, which does not count it; the next CreateExtension makes it 2.
        m_abExtensionCount = 1;
        SetExtensionCount(1);
        DebugHistoryLog(Log(), "Found a non-extension index, reset extension count");
    }
}

void NavigateABCurves::CreateExtension()
{
    CurvedTrackLineSegment extension;
    // Continues from the back of ABSegments, so it must run outside Navigate: during the swap that
    // name holds the other list.
    CurvedSegmentGeometry::ExtendSegment(extension, ABSegments.Back(), false, kExtensionLength, GetDirection() == 1);
    ABSegments.PushBack(extension);
    ++m_abExtensionCount;
    SetExtensionCount(m_abExtensionCount);
    UpdateABPredictedSegments(kExtensionPredicted);
    DebugHistoryLog(Log(), "Create extension %d", static_cast<int>(m_abExtensionCount));
}

void NavigateABCurves::UpdateABPredictedSegments(double distance)
{
    const UsingABSegments swapped(*this);
    // The segment count is shared by both lists. It is set to the AB list's size for the
    // prediction and put back before the swap ends.
    const std::uint32_t count = GetSegmentCount();
    SetSegmentCount(static_cast<std::uint32_t>(CurrentSegments.Size()));
    UpdatePredictedSegments(distance);
    SetSegmentCount(count);
}

void NavigateABCurves::AssignABSequenceNumbers() { NumberSegments(ABSegments); }

void NavigateABCurves::NumberSegments(CurveTrackSegmentContainer& list) const
{
    // Numbers are given from front to back, so a numbered last segment means that the list is
    // done.
    if (list.Size() == 0 || list.Back().GetSequenceNumber() != CurvedTrackLineSegment::NoSequenceNumber)
        return;
    // Numbering runs on from the previous segments: if the last of them is 7, three new ones
    // become 8, 9 and 10. With no number to follow it starts at 0, and a segment that already has
    // one sets the count for those behind it.
    const CurveTrackSegmentContainer& previous = GetPreviousSegments();
    std::int32_t running =
        previous.Size() > 0 ? previous.Back().GetSequenceNumber() : CurvedTrackLineSegment::NoSequenceNumber;
    auto it = list.Begin();
    for (std::size_t i = 0; i < list.Size(); ++i, ++it) {
        if (it->GetSequenceNumber() == CurvedTrackLineSegment::NoSequenceNumber)
            it->SetSequenceNumber(running == CurvedTrackLineSegment::NoSequenceNumber ? 0 : running + 1);
        running = it->GetSequenceNumber();
    }
}

void NavigateABCurves::ResetAB()
{
    ABSegments.Clear();
    m_abExtensionCount = 1;
    SetExtensionCount(1);
}

// ---- Offset tracks -----------------------------------------------------------

bool NavigateABCurves::GenerateTrack(double spacing, double north, double east)
{
    // Does one step of the work and is called again for as long as it answers true. Offset tracks
    // are made in the order of the recording, hence direction 1.
    SetPosition(north, east);
    SetTrackSpacing(spacing);
    SetDirection(1);
    bool more = false;
    if (CurrentSegments.Size() == 0) {
        more = GenerateSegments(true, 1, true);
    } else {
        // Writing 10 of at least 15 leaves 5 or more, so the back segment whose id gives the next
        // start is still there.
        if (CurrentSegments.Size() >= kWriteThreshold)
            WriteSegmentsToTrack(false);
        more = GenerateSegments(false, static_cast<std::uint32_t>(CurrentSegments.BackId()) + 1, true);
    }
    // Nothing more will come, so the rest of the queue is written whatever its size.
    if (!more && CurrentSegments.Size() > 0)
        WriteSegmentsToTrack(true);
    return more;
}

bool NavigateABCurves::WriteSegmentsToTrack(bool all)
{
    if (m_abRecordedData == nullptr || GetRecordedData() == nullptr) {
        DebugHistoryLog(Log(), "DSGAB017");
        return false;
    }
    const std::size_t n = all ? CurrentSegments.Size() : std::min<std::size_t>(kWriteBatch, CurrentSegments.Size());
    std::uint32_t written = 0;
    m_abRecordedData->GetWritePartPointCount(written);
    // A new part opens with an end marker at index 0 and the start of the first segment at index
    // 1. After that each segment adds only its end, since its start is the end before it. Three
    // segments thus make 5 points.
    if (written == 0 && CurrentSegments.Size() > 0) {
        m_abRecordedData->AppendEndMarker();
        const CurvedTrackLineSegment& first = CurrentSegments.Front();
        m_abRecordedData->AppendPoint(first.GetStartEast(), first.GetStartNorth(), 0.0f);
    }
    for (std::size_t i = 0; i < n; ++i) {
        // This refers to the front element itself, so its values must be used before PopFront
        // removes it.
        const CurvedTrackLineSegment& first = CurrentSegments.Front();
        m_abRecordedData->AppendPoint(first.GetEndEast(), first.GetEndNorth(), 0.0f);
        CurrentSegments.PopFront();
    }
    return true;
}

// Gives a point beside the start of the recorded track, on the side chosen by the sign of track.
// Without a first segment it answers false and leaves east and north alone.
bool NavigateABCurves::GetTrackStartPoint(double& east, double& north, std::int32_t track)
{
    CurvedTrackLineSegment first;
    first.SetId(1);
    if (!CurvedSegmentGeometry::LoadSegmentFromRecordedPoints(first, GetRecordedData(), 1))
        return false;
    // Degrees to radians. Headings run clockwise from north, so the sine is the east part and the
    // cosine the north part: heading 90 gives (1, 0).
    const double radians = first.GetHeading() / 57.29577951307855;
    Vector beside(std::sin(radians), std::cos(radians));
    BaseNumber angle;
    // The two angles are half a turn apart and so give opposite sides; track 0 goes with the
    // positive ones.
    angle.SetValueWithUnitId(track < 0 ? 90.0 : 270.0, "arcdeg");
    beside.Rotate(angle);
    beside.SetLength(kStartPointOffset);
    east = first.GetStartEast() + beside.GetX();
    north = first.GetStartNorth() + beside.GetY();
    return true;
}
