#include "CurvedTrack/NavigateCurvedTrack.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "CurvedTrack/CurveNavigatorMode.hpp"
#include "CurvedTrack/CurvedSegmentGeometry.hpp"
#include "CurvedTrack/CurvedTrackLogs.hpp"
#include "CurvedTrack/GuidanceRecordedDataRead.hpp"
#include "CurvedTrack/SegmentListMessage.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "OSWrapper/Assert.hpp"

namespace {

constexpr const char* kSource = "NavigateCurvedTrack";

// Look distances are the way travelled in 30 s ahead and 5 s behind, but never
// less than at 15 mph.
constexpr double kSlowestLookSpeed = 6705.6;
constexpr double kLookAheadSeconds = 30.0;
constexpr double kLookBehindSeconds = 5.0;
constexpr std::uint32_t kPreviousSegmentsKept = 5;
constexpr std::uint32_t kPredictedSegmentsHandedOn = 25;
// Fewer current segments than this, or less than the look-ahead distance of
// them, and more are loaded.
constexpr std::uint32_t kSegmentsWanted = 12;
// A vehicle this far (as a share of the segment) behind the start of its
// segment has left the line.
constexpr double kBehindStartShare = 0.1;
constexpr double kSharpestCorner = 90.0;
constexpr double kSharpCurveTurn = 30.0;
// A recording break is joined across when the line goes on in about the same
// direction within 300 ft.
constexpr double kGapJoinTurn = 20.0;
constexpr double kGapJoinDistance = 91440.0;
constexpr double kEndOfLineExtension = 91440.0;

double Turn(float a, float b) { return std::fabs(CurvedSegmentGeometry::HeadingDifference(a, b)); }

bool IsReserved(std::uint32_t id) { return id >= NavigateCurvedTrack::ConnectorSegmentId; }

}  // namespace

NavigateCurvedTrack::NavigateCurvedTrack() : m_projection(0.0, "mm") {}

NavigateCurvedTrack::~NavigateCurvedTrack() { DeletePoints(); }

bool NavigateCurvedTrack::LoadRecorded(CurvedTrackLineSegment& segment, std::int64_t id) const
{
    if (id < 0 || id > INT32_MAX)
        return false;
    segment.SetId(static_cast<std::int32_t>(id));
    return CurvedSegmentGeometry::LoadSegmentFromRecordedPoints(segment, m_recordedData, m_direction);
}

bool NavigateCurvedTrack::IsOffTrack(double cross, double spacing)
{
    return cross > spacing / 2.0 || cross < -spacing / 2.0;
}

double NavigateCurvedTrack::GetLookAheadDistance(double speed)
{
    return kLookAheadSeconds * std::max(speed, kSlowestLookSpeed);
}

double NavigateCurvedTrack::GetLookBehindDistance(double speed)
{
    return kLookBehindSeconds * std::max(speed, kSlowestLookSpeed);
}

bool NavigateCurvedTrack::IsPastSegmentStart(const CurvedTrackLineSegment& segment) const
{
    double along = 0.0;
    double cross = 0.0;
    if (!segment.ProjectPoint(m_north, m_east, along, cross))
        return false;
    return along > -kBehindStartShare * segment.GetLength();
}

void NavigateCurvedTrack::ResetEndOfLine()
{
    m_endOfLineDone = false;
    m_endOfLineAction = 0;
    m_endOfLineTargetId = NoSegmentId;
}

bool NavigateCurvedTrack::Navigate(double spacing, std::int8_t direction, double north, double east,
                                   std::uint32_t& segmentId, bool newSearch, double speed,
                                   std::uint32_t numTracksAway, bool recordingActive, bool& endFlag)
{
    NRV_ASSERT((numTracksAway == 0) | (numTracksAway == 1), kSource);
    DebugHistory& log = TrackAndErrorCurvedTrackLog();
    m_north = north;
    m_east = east;
    m_trackSpacing = spacing;
    m_direction = direction;
    endFlag = false;
    const bool translate = numTracksAway != 0;
    const std::uint32_t givenId = segmentId;

    bool skip = false;
    bool previousCleared = false;
    if (m_reverseRequested) {
        m_reverseRequested = false;
        // A connector belongs to the corner it bridges in the old direction:
        // there is nothing to keep of it when turning round.
        if (segmentId == ConnectorSegmentId) {
            skip = true;
        } else {
            KeepSegmentsOnReverse();
            LoadedSegments.Clear();
            CurrentSegments.Clear();
            SetEndOfPathState(false);
            SetSharpCurveState(false);
            ResetEndOfLine();
            newSearch = true;
            previousCleared = true;
        }
        DebugHistoryLog(log, "DSGCV028 %i", static_cast<int>(direction));
    }

    bool moved = false;
    double along = 0.0;
    double cross = 0.0;
    std::uint32_t h = NoSegmentId;
    bool lost = false;
    if (skip) {
        endFlag = true;
        lost = true;
    } else {
        if (newSearch) {
            if (!previousCleared)
                ClearPreviousSegments();
            DebugHistoryLog(log, "DSGCV029 %i", static_cast<int>(direction));
            m_unresolvedHairpin = false;
            GenerateSegments(true, segmentId, translate);
            if (CurrentSegments.Size() > 0)
                CurrentSegments.ProjectPointAt(0, m_north, m_east, along, cross);
            moved = true;
        } else {
            moved = AdvanceSegments(along, cross);
        }
        h = CurrentSegments.Size() > 0 ? static_cast<std::uint32_t>(CurrentSegments.FrontId()) : NoSegmentId;
        if (h == NoSegmentId) {
            endFlag = true;
            lost = true;
        }
    }

    if (!lost) {
        const bool offTrack = IsOffTrack(cross, spacing);
        if (offTrack) {
            DebugHistoryLog(log, "DSGCV030 %d.%07u", DoubleIntegerPart(cross), DoubleFractionE7(cross));
            h = NoSegmentId;
            moved = true;
        }
        if (!offTrack && !newSearch && m_segmentCount > 0 &&
            (m_segmentCount < kSegmentsWanted || CurrentSegments.TotalLength() < GetLookAheadDistance(speed))) {
            const auto w = static_cast<std::uint32_t>(CurrentSegments.BackId());
            if (w < ConnectorSegmentId)
                GenerateSegments(false, static_cast<std::uint32_t>(static_cast<std::int64_t>(w) + m_direction),
                                 translate);
            else if (w == GapJoinSegmentId)
                GenerateSegments(false, GapJoinSegmentId, translate);
            CheckEndOfPath(recordingActive);
            AppendEndOfLineSegment(numTracksAway == 0);
        }
        if (m_segmentCount > 0)
            m_curvature = ComputeCurvature(along, cross, moved);
        AssignSequenceNumbers();
        if (moved) {
            DebugHistoryLog(log, "DSGCV031, %u -> %u, %i, %u", givenId, h, static_cast<int>(direction),
                            m_segmentCount);
            UpdatePredictedSegments(GetLookAheadDistance(speed));
            const CurvedTrackLineSegment& first = CurrentSegments.Front();
            DebugHistoryLog(log, "DSGCV037,%u,%d.%07u,%d.%07u", h, DoubleIntegerPart(first.GetStartEast()),
                            DoubleFractionE7(first.GetStartEast()), DoubleIntegerPart(first.GetStartNorth()),
                            DoubleFractionE7(first.GetStartNorth()));
            DebugHistoryLog(log, "DSGCV038,%u,%d.%07u,%d.%07u", h, DoubleIntegerPart(first.GetEndEast()),
                            DoubleFractionE7(first.GetEndEast()), DoubleIntegerPart(first.GetEndNorth()),
                            DoubleFractionE7(first.GetEndNorth()));
            DebugHistoryLog(log, "DSGCV039,%d.%07u", DoubleIntegerPart(first.GetLength()),
                            DoubleFractionE7(first.GetLength()));
            const bool pastSharpCurve =
                h != ConnectorSegmentId &&
                ((m_direction == 1 && h >= m_sharpCurveSegmentId) ||
                 (m_direction == -1 && h <= m_sharpCurveSegmentId) || m_sharpCurveSegmentId == ConnectorSegmentId);
            if (h != NoSegmentId && !newSearch && (!m_sharpCurveState || pastSharpCurve))
                SetSharpCurveState(CheckSharpCurveAhead(GetLookBehindDistance(speed)));
            if (!m_sharpCurveState && h != NoSegmentId &&
                CurrentSegments.TotalLength() - CurrentSegments.Back().GetLength() <= GetLookAheadDistance(speed) &&
                !m_endOfPathState)
                SetEndOfPathState(CheckEndOfPath(recordingActive));
        }
        if (h != NoSegmentId) {
            segmentId = h;
            return moved;
        }
    }

    const CurvedTrackLineSegment& first = CurrentSegments.Front();
    DebugHistoryLog(log, "DSGCV035,%u,%d.%07u,%d.%07u", NoSegmentId, DoubleIntegerPart(first.GetEndEast()),
                    DoubleFractionE7(first.GetEndEast()), DoubleIntegerPart(first.GetEndNorth()),
                    DoubleFractionE7(first.GetEndNorth()));
    ResetNavigation();
    segmentId = NoSegmentId;
    return moved;
}

bool NavigateCurvedTrack::AdvanceSegments(double& along, double& cross)
{
    DebugHistory& log = TrackAndErrorCurvedTrackLog();
    bool result = false;
    const bool projected = CurrentSegments.Size() > 0 && CurrentSegments.ProjectPointAt(0, m_north, m_east, along, cross);
    const double behindLimit = -kBehindStartShare * CurrentSegments.Front().GetLength();
    if (!projected || along < behindLimit) {
        DebugHistoryLog(log, "DSGCV053, %d.%07u < %d.%07u", DoubleIntegerPart(along), DoubleFractionE7(along),
                        DoubleIntegerPart(behindLimit), DoubleFractionE7(behindLimit));
        m_segmentCount = 0;
    } else {
        while (along > CurrentSegments.Front().GetLength()) {
            if (!CurrentSegments.ProjectPointAt(0, m_north, m_east, along, cross) || m_segmentCount <= 1 ||
                CurrentSegments.Size() < 2) {
                m_segmentCount = 0;
                break;
            }
            if (Turn(CurrentSegments.HeadingAt(0), CurrentSegments.HeadingAt(1)) > kSharpestCorner) {
                DebugHistoryLog(log, "DSGCV054");
                m_segmentCount = 0;
                break;
            }
            double along2 = 0.0;
            double cross2 = 0.0;
            if (!CurrentSegments.ProjectPointAt(1, m_north, m_east, along2, cross2)) {
                DebugHistoryLog(log, "DSGCV055");
                m_segmentCount = 0;
                break;
            }
            if (along2 < 0.0) {
                // In the gap outside a corner: still on the first segment.
                DebugHistoryLog(log, "DSGCV057");
                break;
            }
            const double length = CurrentSegments.Front().GetLength();
            DebugHistoryLog(log, "DSGCV056, %d.%07u > %d.%07u", DoubleIntegerPart(along), DoubleFractionE7(along),
                            DoubleIntegerPart(length), DoubleFractionE7(length));
            AddPreviousSegment(CurrentSegments.Front());
            CurrentSegments.PopFront();
            along = along2;
            cross = cross2;
            --m_segmentCount;
            result = true;
            if (m_segmentCount == 0)
                break;
        }
    }
    if (m_segmentCount == 0) {
        if (CurrentSegments.Size() > 0)
            CurrentSegments.SetIdAt(0, static_cast<std::int32_t>(NoSegmentId));
        result = true;
    }
    return result;
}

bool NavigateCurvedTrack::CheckEndOfPath(bool recordingActive)
{
    DebugHistory& log = TrackAndErrorCurvedTrackLog();
    const std::int32_t lastId = CurrentSegments.BackId();
    const auto last = static_cast<std::uint32_t>(lastId);
    DebugHistoryLog(log, "DSGCV043, %u, %d", last, static_cast<int>(m_direction));
    bool result = false;
    if (m_unresolvedHairpin) {
        m_unresolvedHairpin = false;
        result = true;
    } else if (last == ConnectorSegmentId || m_mode == nullptr || m_mode->IsExtensionTrack(&lastId)) {
        result = false;
    } else if (last == StartExtensionSegmentId || last == EndExtensionSegmentId || last == GapJoinSegmentId) {
        DebugHistoryLog(log, "DSGCV045");
        ResetEndOfLine();
        result = true;
    } else {
        // The first recorded point beyond the last segment.
        const std::int64_t next = m_direction == 1 ? static_cast<std::int64_t>(last) + 2 : static_cast<std::int64_t>(last) - 1;
        DebugHistoryLog(log, "DSGCV044, %d", static_cast<int>(next));
        if (next < 0) {
            DebugHistoryLog(log, "DSGCV045");
            m_endOfLineAction = 2;
            result = true;
        }
        if ((!result || m_endOfLineAction != 0) && m_recordedData != nullptr && next >= 0) {
            double east = 0.0;
            double north = 0.0;
            float cosine = 0.0f;
            std::uint8_t unusable = 0;
            if (m_recordedData->ReadPointWithEndTest(static_cast<std::uint32_t>(next), east, north, cosine,
                                                     unusable) == 1 &&
                unusable != 0) {
                DebugHistoryLog(log, "DSGCV046");
                FindContinuationAfterGap(last);
                result = true;
            }
            if ((!result || m_endOfLineAction != 0) && !recordingActive && m_direction == 1) {
                std::uint32_t n = 0;
                if (m_recordedData->GetPointCount(n) == 1 && static_cast<std::int64_t>(n) - 1 < next) {
                    DebugHistoryLog(log, "DSGCV047");
                    m_endOfLineAction = 2;
                    result = true;
                }
            }
        }
    }
    if (m_mode != nullptr && m_mode->IsExtensionEndTrack(&lastId))
        m_endOfLineAction = 0;
    return result;
}

void NavigateCurvedTrack::FindContinuationAfterGap(std::uint32_t last)
{
    m_endOfLineAction = 2;
    // The marker point lies right beyond the last segment; the line goes on
    // with the segment that begins at the first point beyond the marker.
    const std::int64_t b = m_direction == 1 ? static_cast<std::int64_t>(last) + 3 : static_cast<std::int64_t>(last) - 3;
    CurvedTrackLineSegment before;
    CurvedTrackLineSegment after;
    if (!LoadRecorded(before, last) || !LoadRecorded(after, b))
        return;
    const double gap = std::hypot(after.GetStartEast() - before.GetEndEast(), after.GetStartNorth() - before.GetEndNorth());
    if (Turn(before.GetHeading(), after.GetHeading()) <= kGapJoinTurn && gap <= kGapJoinDistance) {
        m_endOfLineAction = 1;
        m_endOfLineTargetId = static_cast<std::uint32_t>(b);
    }
}

void NavigateCurvedTrack::AppendEndOfLineSegment(bool onRecordedTrack)
{
    if (m_endOfLineDone || !m_endOfLineExtension)
        return;
    CurvedTrackLineSegment added;
    if (m_endOfLineAction == 2) {
        m_endOfLineDone = true;
        CurvedTrackLineSegment last;
        if (!LoadRecorded(last, CurrentSegments.BackId()))
            return;
        CurvedSegmentGeometry::ExtendSegment(added, last, false, kEndOfLineExtension, true);
    } else if (m_endOfLineAction == 1) {
        m_endOfLineDone = true;
        CurvedTrackLineSegment last;
        CurvedTrackLineSegment target;
        if (!LoadRecorded(last, CurrentSegments.BackId()) || !LoadRecorded(target, m_endOfLineTargetId))
            return;
        CurvedSegmentGeometry::MakeJoinSegment(added, last, false, target);
        added.SetId(static_cast<std::int32_t>(GapJoinSegmentId));
    } else {
        return;
    }
    CurveTrackSegmentContainer appended;
    if (onRecordedTrack) {
        appended.PushBack(added);
    } else {
        CurveTrackSegmentContainer source;
        source.PushBack(added);
        TranslateSegments(source, appended, CurrentSegments.Size() > 0 ? &*CurrentSegments.Last() : nullptr,
                          m_trackSpacing, 0.0);
    }
    AppendSegments(appended, 1, CurrentSegments, m_segmentCount, false);
    ++m_segmentCount;
}

bool NavigateCurvedTrack::CheckSharpCurveAhead(double distance)
{
    if (m_segmentCount <= 1 || CurrentSegments.Size() < 2)
        return false;
    const float h0 = CurrentSegments.HeadingAt(0);
    std::int32_t remembered = CurrentSegments.IdAt(1);
    double walked = 0.0;
    std::uint32_t count = 0;
    auto it = std::next(CurrentSegments.Items().begin());
    for (; it != CurrentSegments.Items().end() && walked < distance && count < m_segmentCount - 1; ++it, ++count) {
        if (!IsReserved(static_cast<std::uint32_t>(it->GetId())))
            remembered = it->GetId();
        if (Turn(h0, it->GetHeading()) > kSharpCurveTurn) {
            m_sharpCurveSegmentId = static_cast<std::uint32_t>(remembered);
            DebugHistoryLog(TrackAndErrorCurvedTrackLog(), "DSGCV042, %d", static_cast<int>(remembered));
            return true;
        }
        walked += it->GetLength();
    }
    return false;
}

void NavigateCurvedTrack::SetEndOfPathState(bool state)
{
    if (state == m_endOfPathState)
        return;
    m_endOfPathState = state;
    if (m_mode != nullptr)
        m_mode->SetEndOfPathState(state);
    DebugHistoryLog(TrackAndErrorCurvedTrackLog(), "DSGCV040, %u", static_cast<unsigned>(state));
}

void NavigateCurvedTrack::SetSharpCurveState(bool state)
{
    if (state == m_sharpCurveState || m_mode == nullptr)
        return;
    m_sharpCurveState = state;
    m_mode->SetSharpCurveState(state);
    if (!state)
        m_sharpCurveSegmentId = NoSegmentId;
    DebugHistoryLog(TrackAndErrorCurvedTrackLog(), "DSGCV041, %u", static_cast<unsigned>(state));
}

void NavigateCurvedTrack::AddPreviousSegment(const CurvedTrackLineSegment& segment)
{
    DebugHistory& log = TrackAndErrorCurvedTrackLog();
    if (m_previousCount >= kPreviousSegmentsKept) {
        DebugHistoryLog(log, "PREVIOUSSEGMENTSADD, %u, %u", static_cast<unsigned>(PreviousSegments.BackId()),
                        kPreviousSegmentsKept);
        PreviousSegments.PopFront();
        --m_previousCount;
    }
    PreviousSegments.PushBack(segment);
    ++m_previousCount;
    DebugHistoryLog(log, "DSGCV072, %u, %u", static_cast<unsigned>(PreviousSegments.BackId()), m_previousCount);
}

void NavigateCurvedTrack::ClearPreviousSegments()
{
    PreviousSegments.Clear();
    m_previousCount = 0;
}

void NavigateCurvedTrack::KeepSegmentsOnReverse()
{
    ClearPreviousSegments();
    const std::size_t current = std::min<std::size_t>(m_segmentCount, CurrentSegments.Size());
    if (current > 2)
        AddPreviousSegment(CurrentSegments.At(2));
    if (current > 1)
        AddPreviousSegment(CurrentSegments.At(1));
}

void NavigateCurvedTrack::UpdatePredictedSegments(double distance)
{
    SegmentListMessage message;
    const std::size_t previous = PreviousSegments.Size();
    if (previous > 0) {
        std::size_t oldest = 0;
        double sum = 0.0;
        for (std::size_t i = previous; i-- > 0;) {
            sum += PreviousSegments.LengthAt(i);
            if (sum >= distance) {
                oldest = i;
                break;
            }
        }
        for (std::size_t i = oldest; i < previous; ++i)
            message.segments.PushBack(PreviousSegments.At(i));
    }
    if (distance > 0.0) {
        const std::size_t current = std::min<std::size_t>(m_segmentCount, CurrentSegments.Size());
        double sum = 0.0;
        auto it = CurrentSegments.Items().begin();
        for (std::size_t i = 0; i < current; ++i, ++it) {
            message.segments.PushBack(*it);
            sum += it->GetLength();
            if (sum >= distance)
                break;
        }
    }
    message.count = static_cast<std::uint32_t>(std::min<std::size_t>(message.segments.Size(), kPredictedSegmentsHandedOn));
    DebugHistoryLog(TrackAndErrorCurvedTrackLog(), "DSGCV052, %u", message.count);
    if (m_mode != nullptr)
        m_mode->SetPredictedSegments(message);
}

float NavigateCurvedTrack::ComputeCurvature(double along, double cross, bool moved)
{
    const CurvedTrackLineSegment& first = CurrentSegments.Front();
    const CurvedTrackLineSegment& next =
        m_segmentCount < 2 || CurrentSegments.Size() < 2 ? first : CurrentSegments.At(1);
    m_curvatureCalculator.Compute(m_segmentCount, first, next, along, cross, moved);
    m_curvatureHeadingChange = m_curvatureCalculator.GetHeadingDeviation();
    m_curvatureOffset = m_curvatureCalculator.GetLateralOffset();
    m_curvature = m_curvatureCalculator.GetCurvature();
    return m_curvature;
}

void NavigateCurvedTrack::AssignSequenceNumbers()
{
    std::int32_t running =
        PreviousSegments.Size() > 0 ? PreviousSegments.Back().GetSequenceNumber() : CurvedTrackLineSegment::NoSequenceNumber;
    auto it = CurrentSegments.Begin();
    for (std::size_t i = 0; i < CurrentSegments.Size(); ++i, ++it) {
        running = running == CurvedTrackLineSegment::NoSequenceNumber ? 0 : running + 1;
        it->SetSequenceNumber(running);
    }
}

void NavigateCurvedTrack::ResetNavigation()
{
    DebugHistoryLog(TrackAndErrorCurvedTrackLog(), "DSGCV036");
    m_segmentCount = 0;
    ClearPreviousSegments();
    UpdatePredictedSegments(0.0);
    SetEndOfPathState(false);
    SetSharpCurveState(false);
    ResetEndOfLine();
}

void NavigateCurvedTrack::ResetNavigator()
{
    CurrentSegments.Clear();
    ClearPreviousSegments();
    m_sideAngle = 90.0;
    m_curvatureHeadingChange = 0.0;
    m_curvatureOffset = 0.0;
    m_curvature = 0.0f;
    m_direction = 1;
    m_reverseRequested = false;
    m_segmentCount = 0;
    LoadedSegments.Clear();
    m_curvatureCalculator.Reset();
    SetEndOfPathState(false);
    SetSharpCurveState(false);
    m_unresolvedHairpin = false;
    UpdatePredictedSegments(0.0);
    m_north = 0.0;
    m_east = 0.0;
    ResetEndOfLine();
}
