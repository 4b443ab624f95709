// Segment generation of the curve navigator: recorded segments into the chain
// it follows, translated one spacing aside for the next pass and cleaned of
// what translation breaks.
#include "CurvedTrack/NavigateCurvedTrack.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "CurvedTrack/CurvedSegmentGeometry.hpp"
#include "CurvedTrack/CurvedTrackLogs.hpp"
#include "CurvedTrack/GuidanceRecordedDataRead.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "RepresentationSystem/BaseNumber.hpp"
#include "SpatialLibrary/ILayerFactory.hpp"
#include "SpatialLibrary/IPoint.hpp"
#include "SpatialLibrary/LineSegment.hpp"
#include "SpatialLibrary/SpatialLibraryManager.hpp"

namespace {

// Numbers of segments asked of LoadSegments; on an initial load the start segment itself counts as
// one of the four.
constexpr std::uint32_t kInitialLoad = 4;
constexpr std::uint32_t kExtendLoad = 5;
// 300 ft per unit of the extension count.
constexpr double kExtensionUnit = 91440.0;
// The recording turned back on itself (also the zig-zag limit).
constexpr double kHairpinTurn = 135.0;
// Degrees. Used twice in BridgeHairpin: for how far a candidate may turn from the segment before
// the hairpin, and for how steep the bridge itself may be.
constexpr double kBridgeTurn = 45.0;
// Millimetres of recorded line searched past a hairpin, 20 m.
constexpr double kHairpinSearchLength = 20000.0;
constexpr double kBridgeLargestOffset = 5000.0;
// Five feet.
constexpr double kShortestSegment = 1524.0;
// Twenty feet.
constexpr double kShortZigZag = 6096.0;
// A short zig-zag is removed only when its middle turn is below this many degrees.
constexpr double kLargestMergedZigZagTurn = 10.0;
constexpr double kIntersectTolerance = 0.001;

// Signed turn from a to b; RemoveZigZags relies on the sign to tell one turning direction from the
// other.
double Difference(float a, float b) { return CurvedSegmentGeometry::HeadingDifference(a, b); }

double Turn(float a, float b) { return std::fabs(Difference(a, b)); }

// 0 for no turn at all, so a straight continuation never counts as half of a zig-zag.
int Sign(double value) { return value > 0.0 ? 1 : (value < 0.0 ? -1 : 0); }

// Library points for the clean-up passes, deleted with the scope.
class ScratchPoints {
public:
    // Creation can leave a null entry, so callers test Complete before they use a point.
    ScratchPoints(std::size_t count, const IProjection* projection) : m_library(SpatialLibraryManager::GetInstance())
    {
        for (std::size_t i = 0; i < count; ++i) {
            IPoint* point = nullptr;
            m_library->CreatePoint(0.0, 0.0, projection, point);
            m_points.push_back(point);
        }
    }
    ~ScratchPoints()
    {
        for (IPoint* point : m_points)
            m_library->DeletePoint(point);
    }
    // Two owners would delete the same library points twice.
    ScratchPoints(const ScratchPoints&) = delete;
    ScratchPoints& operator=(const ScratchPoints&) = delete;

    IPoint* operator[](std::size_t index) const { return m_points[index]; }
    bool Complete() const
    {
        return std::all_of(m_points.begin(), m_points.end(), [](IPoint* p) { return p != nullptr; });
    }

private:
    ILayerFactory* m_library;
    std::vector<IPoint*> m_points;
};

}  // namespace

// Loads the next recorded segments into LoadedSegments, brings them into CurrentSegments either as
// recorded or one spacing aside, and then runs the clean-up passes over the list. Returns false
// when nothing was loaded: an initial load then empties both lists, while an extension leaves the
// chain as it stands. The passes return the new list size, and m_segmentCount has to take it each
// time because they remove segments.
bool NavigateCurvedTrack::GenerateSegments(bool initial, std::uint32_t startId, bool translate)
{
    std::uint32_t loaded = 0;
    if (initial) {
        loaded = LoadSegments(startId, LoadedSegments, kInitialLoad, false, false);
    } else {
        const auto n = static_cast<std::uint32_t>(CurrentSegments.Size());
        // The upper bound also keeps the unsigned 15 - n from wrapping. With 12 segments 3 are
        // loaded, and with 9 the usual 5.
        m_segmentCount = n;
        // Keep the list near 15 segments once it is long enough.
        const std::uint32_t count = n >= 10 && n <= 15 ? 15 - n : kExtendLoad;
        loaded = LoadSegments(startId, LoadedSegments, count, true, false);
    }
    if (loaded == 0) {
        if (initial) {
            LoadedSegments.Clear();
            CurrentSegments.Clear();
            m_segmentCount = 0;
            ClearPreviousSegments();
        }
        return false;
    }
    DebugHistoryLog(TrackAndErrorCurvedTrackLog(), "DSGCV033, %u", loaded);

    if (!translate) {
        if (initial) {
            CurrentSegments.Clear();
            AppendSegments(LoadedSegments, loaded, CurrentSegments, 0, true);
            m_segmentCount = loaded;
        } else {
            // A non-zero existing count makes AppendSegments move the end of the chain's last
            // segment to the start of the first new one, which closes any gap between them.
            AppendSegments(LoadedSegments, loaded, CurrentSegments, m_segmentCount, true);
            m_segmentCount += loaded;
        }
        m_segmentCount = MergeShortSegments(CurrentSegments);
        m_segmentCount = RemoveZigZags(CurrentSegments);
        return true;
    }

    std::uint32_t added = 0;
    std::uint32_t firstNew = 0;
    if (initial) {
        CurrentSegments.Clear();
        added = TranslateSegments(LoadedSegments, CurrentSegments, nullptr, m_trackSpacing, 0.0);
        m_segmentCount = added;
    } else {
        CurveTrackSegmentContainer translated;
        // The chain's last segment is passed by pointer because its end may have to move to meet
        // the first translated one. That edit bypasses the container's total, which the following
        // AppendSegments recomputes.
        added = TranslateSegments(LoadedSegments, translated,
                                  CurrentSegments.Size() > 0 ? &*CurrentSegments.Last() : nullptr, m_trackSpacing, 0.0);
        AppendSegments(translated, added, CurrentSegments, m_segmentCount, true);
        firstNew = m_segmentCount;
        m_segmentCount += added;
    }
    const std::uint32_t before = m_segmentCount;
    // Only crossings with the newly added segments are sought: before - added is the index of the
    // first of them, and 0 on an initial load, where the whole list is new.
    m_segmentCount = EliminateLoops(CurrentSegments, before - added);
    m_segmentCount = MergeShortSegments(CurrentSegments);
    m_segmentCount = RemoveZigZags(CurrentSegments);
    if (m_segmentCount != before) {
        const std::uint32_t removed = before > m_segmentCount ? before - m_segmentCount : 0;
        // Removals shift the new segments towards the front. If 15 segments became 12, a first new
        // index of 10 becomes 7; the result is held at 0 rather than wrapping.
        firstNew = removed < firstNew ? firstNew - removed : 0;
    }
    if (m_tightTurns && m_tightTurnRadius > 0.0) {
        bool applied = false;
        m_segmentCount = SmoothTightTurns(CurrentSegments, firstNew, m_tightTurnRadius, applied);
        if (applied) {
            // Smoothing changes the shape of the chain, so crossings are sought again over the
            // whole list, not just its new part, and short segments are merged once more.
            m_segmentCount = EliminateLoops(CurrentSegments, 0);
            m_segmentCount = MergeShortSegments(CurrentSegments);
        }
    }
    return true;
}

// Fills out with up to count segments from startId in the direction of travel and returns how many
// it holds. startId is a recorded id or one of the special ids for an extension or a gap join; 0
// loads nothing. The list is emptied first, so a failed load leaves no older segments behind.
// Loading ends early at a recorded id that cannot be loaded or at a hairpin that cannot be
// bridged.
std::uint32_t NavigateCurvedTrack::LoadSegments(std::uint32_t startId, CurveTrackSegmentContainer& out,
                                                std::uint32_t count, bool continueList, bool allowExtensions)
{
    DebugHistory& log = TrackAndErrorCurvedTrackLog();
    const int d = m_direction;
    // An extension count of 2 gives 182880 mm, or 600 ft.
    const double extension = kExtensionUnit * m_extensionCount;
    out.Clear();
    if (startId == 0)
        return 0;

    CurvedTrackLineSegment first;
    std::int64_t base = 0;
    bool loaded = false;
    if (startId == StartExtensionSegmentId) {
        CurvedTrackLineSegment source;
        loaded = LoadRecorded(source, 1);
        if (loaded) {
            CurvedSegmentGeometry::ExtendSegment(first, source, d == 1, extension, false);
            first.SetId(static_cast<std::int32_t>(StartExtensionSegmentId));
        }
        // base is chosen so that base + d, the first id the loop tries, follows the extension: 1
        // when travelling forwards, 0 backwards, where the line has already ended.
        base = d == 1 ? 0 : 1;
    } else if (startId == EndExtensionSegmentId) {
        std::uint32_t n = 0;
        // Three points are the least for which n - 2, the id of the last segment used here, is at
        // least 1.
        if (m_recordedData == nullptr || m_recordedData->GetPointCount(n) != 1 || n < 3)
            return 0;
        CurvedTrackLineSegment source;
        loaded = LoadRecorded(source, static_cast<std::int64_t>(n) - 2);
        if (loaded) {
            CurvedSegmentGeometry::ExtendSegment(first, source, d != 1, extension, true);
            first.SetId(static_cast<std::int32_t>(EndExtensionSegmentId));
        }
        // With n = 10 the first id tried after the extension is 9 going forwards, which is past
        // the last segment, and 8 going backwards, which is the last segment itself.
        base = d == 1 ? static_cast<std::int64_t>(n) - 2 : static_cast<std::int64_t>(n) - 1;
    } else if (startId == GapJoinSegmentId) {
        loaded = LoadRecorded(first, m_endOfLineTargetId);
        if (loaded) {
            // The pending end-of-line state is cleared only once its target has loaded, so a
            // failed load keeps the target id. The id must be read before it is reset.
            m_endOfLineDone = false;
            m_endOfLineTargetId = NoSegmentId;
            m_endOfLineAction = 0;
        }
        // Nothing loads after the target from here: its successors follow
        // when the list is extended from the target's own id.
        base = GapJoinSegmentId;
    } else {
        loaded = LoadRecorded(first, startId);
        base = startId;
    }
    if (!loaded)
        return 0;

    out.PushBack(first);
    CurvedTrackLineSegment previous = first;
    std::uint32_t i = 1;
    std::uint32_t counted = 1;
    if (continueList) {
        // Start again from the real predecessor so that the first segment is
        // turn-tested against it too.
        CurvedTrackLineSegment before;
        // With a predecessor the list starts empty and i at 0, so the loop loads the start segment
        // again as its first. Without one the start segment stays in place and i starts at 1.
        // Either way count limits the total, the start included.
        if (LoadRecorded(before, base - d)) {
            out.Clear();
            previous = before;
            i = 0;
            counted = 0;
        }
    }

    std::int64_t skipped = 0;
    std::int64_t failedId = 0;
    bool failed = false;
    while (i < count) {
        // skipped carries the recorded segments a bridge has swallowed, so that i can go on
        // counting list entries. With base 10, d 1 and i 3 the id is 13; if BridgeHairpin consumes
        // 2, the bridge takes id 15, and the next round gives 10 + (2 + 4) = 16.
        const std::int64_t id = base + d * (skipped + i);
        CurvedTrackLineSegment next;
        if (!LoadRecorded(next, id)) {
            failed = true;
            failedId = id;
            break;
        }
        if (Turn(previous.GetHeading(), next.GetHeading()) > kHairpinTurn) {
            DebugHistoryLog(log, "DSGCV058, %u, %u,  %d.%07u, %d.%07u", static_cast<unsigned>(previous.GetId()),
                            static_cast<unsigned>(continueList), DoubleIntegerPart(previous.GetHeading()),
                            DoubleFractionE7(previous.GetHeading()), DoubleIntegerPart(next.GetHeading()),
                            DoubleFractionE7(next.GetHeading()));
            // On success next is overwritten with the bridge, which then takes the place of the
            // segment that turned back.
            const std::uint32_t consumed = BridgeHairpin(static_cast<std::uint32_t>(id), d, previous, next);
            if (consumed == 0) {
                DebugHistoryLog(log, "DSGCV061");
                // The segments gathered before the hairpin are still returned, and the flag
                // records why the list stops there.
                m_unresolvedHairpin = true;
                return counted;
            }
            out.PushBack(next);
            DebugHistoryLog(log, "DSGCV059, %u, %d.%07u, %d.%07u", static_cast<unsigned>(next.GetId()),
                            DoubleIntegerPart(next.GetStartNorth()), DoubleFractionE7(next.GetStartNorth()),
                            DoubleIntegerPart(next.GetStartEast()), DoubleFractionE7(next.GetStartEast()));
            DebugHistoryLog(log, "DSGCV060, %u, Bn, %d.%07u, %d.%07u", i, DoubleIntegerPart(next.GetEndNorth()),
                            DoubleFractionE7(next.GetEndNorth()), DoubleIntegerPart(next.GetEndEast()),
                            DoubleFractionE7(next.GetEndEast()));
            skipped += consumed;
        } else {
            out.PushBack(next);
        }
        // After a hairpin this is the bridge, so the next turn is measured from the chain as
        // built, not from the recording.
        previous = next;
        ++counted;
        ++i;
    }
    if (!failed)
        return counted;

    const auto lastId = static_cast<std::uint32_t>(out.BackId());
    // An extension is never added behind another one. Both calls in GenerateSegments pass false
    // for allowExtensions, so there the chain simply ends with the last recorded segment.
    if (!allowExtensions || lastId == StartExtensionSegmentId || lastId == EndExtensionSegmentId)
        return counted;
    std::uint32_t n = 0;
    const bool countKnown = m_recordedData != nullptr && m_recordedData->GetPointCount(n) == 1;
    CurvedTrackLineSegment source;
    CurvedTrackLineSegment added;
    if (failedId == 0) {
        // The line's start was passed going backwards.
        if (!LoadRecorded(source, 1))
            return counted;
        CurvedSegmentGeometry::ExtendSegment(added, source, d == 1, extension, false);
        // With n = 10 the last segment is 8, so running off the end shows as a failure at 9, and
        // the extension is made from segment 8. A failure at another id is a gap within the line
        // and gets no extension.
        added.SetId(static_cast<std::int32_t>(StartExtensionSegmentId));
    } else if (countKnown && n >= 3 && failedId == static_cast<std::int64_t>(n) - 1) {
        if (!LoadRecorded(source, static_cast<std::int64_t>(n) - 2))
            return counted;
        CurvedSegmentGeometry::ExtendSegment(added, source, d != 1, extension, true);
        added.SetId(static_cast<std::int32_t>(EndExtensionSegmentId));
    } else {
        return counted;
    }
    out.PushBack(added);
    return counted + 1;
}

// Looks past a segment that turned back for one that runs on roughly as previous did, and joins
// the two. startId is the segment that turned back, so the search begins one beyond it. Returns
// how many ids beyond startId were used up, or 0 when no bridge was made; segment is written only
// on success.
std::uint32_t NavigateCurvedTrack::BridgeHairpin(std::uint32_t startId, int direction,
                                                 const CurvedTrackLineSegment& previous,
                                                 CurvedTrackLineSegment& segment)
{
    DebugHistory& log = TrackAndErrorCurvedTrackLog();
    const float hp = previous.GetHeading();
    const double endNorth = previous.GetEndNorth();
    const double endEast = previous.GetEndEast();
    std::int64_t j = 0;
    double walked = 0.0;
    bool found = false;
    std::uint32_t result = 0;
    // The limit is tested before each candidate is loaded, so the last may reach beyond it: with
    // segments of 9000 mm three are examined, starting at 0, 9000 and 18000.
    while (!found && walked < kHairpinSearchLength) {
        ++j;
        CurvedTrackLineSegment target;
        target.SetId(static_cast<std::int32_t>(static_cast<std::int64_t>(startId) + direction * j));
        if (!target.LoadFromRecordedPoints(m_recordedData, direction)) {
            DebugHistoryLog(log, "DSGCV068, %u", static_cast<unsigned>(target.GetId()));
            found = true;
            result = 0;
            break;
        }
        double along = 0.0;
        double cross = 0.0;
        // The candidate must head within 45 degrees of previous, and the end of previous must
        // project strictly between its ends, so that the line passes alongside that point.
        // ProjectPoint takes north before east, whereas SetStart and SetEnd take east first.
        if (Turn(hp, target.GetHeading()) < kBridgeTurn && target.ProjectPoint(endNorth, endEast, along, cross) &&
            along > 0.0 && along < target.GetLength()) {
            found = true;
            // The first candidate that fits decides: if it lies more than 5 m to the side the
            // search ends without a bridge, and later segments are not tried.
            if (std::fabs(cross) > kBridgeLargestOffset) {
                DebugHistoryLog(log, "DSGCV064, %u", 0u);
                result = 0;
            } else {
                CurvedTrackLineSegment bridge = target;
                // The bridge runs from the end of previous to the end of the target and keeps the
                // target's id, so loading resumes at the segment after it.
                bridge.SetStart(endEast, endNorth);
                DebugHistoryLog(log, "DSGCV065, %u", static_cast<unsigned>(bridge.GetId()));
                // The sideways step tilts the bridge. Over a 3000 mm run an offset of 4000 mm
                // tilts it by about 53 degrees, which is too steep.
                if (Turn(hp, bridge.GetHeading()) > kBridgeTurn) {
                    // Too steep a bridge: aim at the end of the next segment.
                    ++j;
                    CurvedTrackLineSegment further;
                    further.SetId(static_cast<std::int32_t>(static_cast<std::int64_t>(startId) + direction * j));
                    DebugHistoryLog(log, "DSGCV066, %u", static_cast<unsigned>(further.GetId()));
                    if (further.LoadFromRecordedPoints(m_recordedData, direction)) {
                        // The bridge takes the further segment's id along with its end, and j
                        // already counts that segment, so the caller skips it too.
                        bridge.SetId(further.GetId());
                        bridge.SetEnd(further.GetEndEast(), further.GetEndNorth());
                        result = static_cast<std::uint32_t>(j);
                    } else {
                        DebugHistoryLog(log, "DSGCV067, %u", static_cast<unsigned>(further.GetId()));
                        result = 0;
                    }
                } else {
                    result = static_cast<std::uint32_t>(j);
                }
                if (result > 0)
                    segment = bridge;
            }
        }
        walked += target.GetLength();
    }
    DebugHistoryLog(log, "DSGCV069, %u, %d.%07u", result, DoubleIntegerPart(walked), DoubleFractionE7(walked));
    return result;
}

// Joins added to the end of target. An existing count of 0 appends without touching any ends. With
// stretch the old last segment is altered to meet the new ones; without it the first segment of
// added is altered, so the caller's list changes as well.
bool NavigateCurvedTrack::AppendSegments(CurveTrackSegmentContainer& added, std::uint32_t count,
                                         CurveTrackSegmentContainer& target, std::uint32_t existing, bool stretch)
{
    if (existing > 0 && count > 0 && added.Size() > 0 && target.Size() > 0) {
        if (stretch) {
            CurvedTrackLineSegment last = target.Back();
            last.SetEnd(added.Front().GetStartEast(), added.Front().GetStartNorth());
            // Edited as a copy and put back through ReplaceAt, which also brings the container's
            // total up to date.
            target.ReplaceAt(target.Size() - 1, last);
        } else {
            CurvedTrackLineSegment first = added.Front();
            first.SetStart(target.Back().GetEndEast(), target.Back().GetEndNorth());
            added.ReplaceAt(0, first);
        }
    }
    target.AppendAll(added);
    return true;
}

// Puts an offset copy of each source segment into target and makes neighbours meet again, either
// at a common corner or through an extra connector segment. predecessor is the segment already
// ahead of the new ones and may be changed in place; null means that a new chain begins. Returns
// the number of segments put, connectors included: four source segments with one connector give 5.
std::uint32_t NavigateCurvedTrack::TranslateSegments(const CurveTrackSegmentContainer& source,
                                                     CurveTrackSegmentContainer& target,
                                                     CurvedTrackLineSegment* predecessor, double distance,
                                                     double angle)
{
    DebugHistory& perf = TrackAndErrorPerformanceLog();
    DebugHistoryLog(perf, "CrvNv, TranslateSegments Start, %u", static_cast<unsigned>(source.Size()));
    if (source.Size() == 0)
        return 0;
    BaseNumber offsetAngle;
    // The side is worked out only when a chain begins; an extension reuses m_sideAngle, so the
    // chain does not change sides partway.
    GetOffsetAngle(offsetAngle, source.Front(), predecessor == nullptr, angle);
    std::uint32_t put = 0;
    auto connector = [&](CurvedTrackLineSegment& join) {
        join.SetId(static_cast<std::int32_t>(ConnectorSegmentId));
        target.PushBack(join);
        ++put;
    };

    auto it = source.Items().begin();
    CurvedTrackLineSegment moved;
    CurvedTrackLineSegment::MakeOffsetCopy(*it, offsetAngle, distance, moved);
    if (predecessor != nullptr) {
        double east = 0.0;
        double north = 0.0;
        CurvedTrackLineSegment join;
        const bool crossing = predecessor->IntersectWith(moved, east, north);
        const bool smooth = CurvedSegmentGeometry::IsSmoothJoin(*predecessor, moved, join);
        // A corner moves both ends to the point given by IntersectWith. Otherwise the ends stay
        // where they are and join fills the space between them.
        if (crossing || !smooth) {
            predecessor->SetEnd(east, north);
            moved.SetStart(east, north);
        } else {
            connector(join);
        }
    }
    // Each segment is held back one round, because its end is not settled until it has been
    // matched with its successor. The last one is therefore put after the loop.
    CurvedTrackLineSegment previous = moved;
    for (++it; it != source.Items().end(); ++it) {
        CurvedTrackLineSegment::MakeOffsetCopy(*it, offsetAngle, distance, moved);
        double east = 0.0;
        double north = 0.0;
        CurvedTrackLineSegment join;
        const bool crossing = previous.IntersectWith(moved, east, north);
        const bool smooth = CurvedSegmentGeometry::IsSmoothJoin(previous, moved, join);
        if (crossing || !smooth) {
            previous.SetEnd(east, north);
            target.PushBack(previous);
            ++put;
            moved.SetStart(east, north);
        } else {
            target.PushBack(previous);
            ++put;
            connector(join);
        }
        previous = moved;
    }
    target.PushBack(previous);
    ++put;
    DebugHistoryLog(perf, "CrvNv, TranslateSegments End, %u", put);
    return put;
}

// An angle of exactly 0 means that none was given and selects m_sideAngle; any other angle is used
// as it is and leaves the stored side alone.
double NavigateCurvedTrack::GetOffsetAngle(BaseNumber& out, const CurvedTrackLineSegment& segment, bool determineSide,
                                           double angle)
{
    if (angle == 0.0) {
        if (determineSide)
            DetermineOffsetSide(segment);
        angle = m_sideAngle;
    }
    out.SetValueWithUnitId(angle, "arcdeg");
    return angle;
}

// Chooses the side of the segment's line on which the vehicle stands. If the scratch points cannot
// be created, the earlier side is kept.
void NavigateCurvedTrack::DetermineOffsetSide(const CurvedTrackLineSegment& segment)
{
    const ScratchPoints points(3, &m_projection);
    if (!points.Complete())
        return;
    points[0]->SetXY(m_east, m_north);
    points[1]->SetXY(segment.GetStartEast(), segment.GetStartNorth());
    points[2]->SetXY(segment.GetEndEast(), segment.GetEndNorth());
    const LineSegment line(points[1], points[2]);
    BaseNumber distance;
    // A distance of exactly 0 counts as the right-hand side, 90 degrees.
    line.GetSignedDistance(points[0], &m_projection, distance, true);
    // Positive on the right of the recorded direction.
    m_sideAngle = distance.GetSourceValue() < 0.0 ? 270.0 : 90.0;
}

// Removes loops where the chain crosses itself: both crossing segments are cut back to the
// crossing point and everything between them is erased. Pairs whose later segment lies before
// firstIndex are not tested at first, which spares an extension the work of comparing old segments
// with each other. Returns the new list size.
std::uint32_t NavigateCurvedTrack::EliminateLoops(CurveTrackSegmentContainer& list, std::uint32_t firstIndex)
{
    DebugHistory& log = TrackAndErrorCurvedTrackLog();
    DebugHistory& perf = TrackAndErrorPerformanceLog();
    DebugHistoryLog(log, "DSGCV062, %u", static_cast<unsigned>(list.Size()));
    DebugHistoryLog(perf, "CrvNv, EliminateLoops Start, %u", static_cast<unsigned>(list.Size()));
    auto count = static_cast<std::uint32_t>(list.Size());
    {
        // The enclosing block ends the points' lifetime before the log entry that reports them
        // deleted.
        const ScratchPoints points(5, &m_projection);
        DebugHistoryLog(perf, "CrvNv, EliminateLoops Points created, %u", count);
        std::uint32_t s = firstIndex;
        if (points.Complete() && count >= 3) {
            std::uint32_t i = 0;
            while (i + 2 < count) {
                DebugHistoryLog(perf, "CrvNv, EliminateLoops check %u, %u", i, count);
                DebugHistoryLog(perf, "CrvNv, EliminateLoops check array index %u", i);
                bool cut = false;
                const CurvedTrackLineSegment& a = list.At(i);
                points[0]->SetXY(a.GetStartEast(), a.GetStartNorth());
                points[1]->SetXY(a.GetEndEast(), a.GetEndNorth());
                auto it = list.Items().begin();
                // Direct neighbours share an end point and would always seem to cross, so the scan
                // starts two segments on.
                const std::uint32_t jFirst = std::max(i + 2, s);
                // jFirst can lie beyond the list, and advancing a list iterator past end() is not
                // allowed.
                std::advance(it, std::min<std::uint32_t>(jFirst, count));
                for (std::uint32_t j = jFirst; j < count; ++j, ++it) {
                    DebugHistoryLog(perf, "CrvNv, EliminateLoops %u vs %u", i, j);
                    points[2]->SetXY(it->GetStartEast(), it->GetStartNorth());
                    points[3]->SetXY(it->GetEndEast(), it->GetEndNorth());
                    if (!SegmentsCross(points[0], points[1], points[2], points[3]))
                        continue;
                    const LineSegment first(points[0], points[1]);
                    const LineSegment second(points[2], points[3]);
                    if (!first.Intersect(second, &m_projection, points[4], false, kIntersectTolerance))
                        continue;
                    DebugHistoryLog(perf, "CrvNv, EliminateLoops found intersection %u -> %u", i, j);
                    const double east = points[4]->GetX();
                    const double north = points[4]->GetY();
                    CurvedTrackLineSegment before = list.At(i);
                    before.SetEnd(east, north);
                    // Keeps the part of segment i before the crossing and the part of segment j
                    // after it, so the chain stays connected and runs in the same direction.
                    CurvedTrackLineSegment after = *it;
                    after.SetStart(east, north);
                    list.ReplaceAt(i, before);
                    list.ReplaceAt(j, after);
                    // Must follow the replacements, because erasing shifts the index j. With i = 2
                    // and j = 5, segments 3 and 4 go, the count falls by 2 and the old segment 5
                    // becomes 3.
                    list.EraseRange(i + 1, j - 1);
                    count -= j - i - 1;
                    cut = true;
                    break;
                }
                // i moves on only when nothing was cut, so a shortened segment is tested again for
                // further crossings. Each cut removes at least one segment, so the loop ends.
                if (!cut) {
                    ++i;
                    continue;
                }
                if (count < 3)
                    break;
                if (s >= count) {
                    DebugHistoryLog(log, "DSGCV093, %u, %u, %d\n", count, s, static_cast<int>(i));
                    s = i;
                }
            }
        }
        DebugHistoryLog(perf, "CrvNv, EliminateLoops before deleting points");
    }
    DebugHistoryLog(perf, "CrvNv, EliminateLoops after deleting points");
    DebugHistoryLog(log, "DSGCV063, %u", count);
    DebugHistoryLog(perf, "CrvNv, EliminateLoops End, %u", count);
    return count;
}

// Joins segments shorter than 1524 mm to their successors, keeping the start of the first and the
// end of the last. a and b are always neighbouring indexes. On a straight line, lengths 1000,
// 1000, 3000 and 5000 become 2000, 3000 and 5000. Returns the new list size.
std::uint32_t NavigateCurvedTrack::MergeShortSegments(CurveTrackSegmentContainer& list)
{
    DebugHistory& log = TrackAndErrorCurvedTrackLog();
    if (list.Size() <= 1)
        return static_cast<std::uint32_t>(list.Size());
    // a takes over b: b's id and end.
    auto absorb = [&list](std::size_t a, std::size_t b) {
        CurvedTrackLineSegment merged = list.At(a);
        const CurvedTrackLineSegment& next = list.At(b);
        // With b's id the list's BackId is unchanged when the last pair is joined.
        merged.SetId(next.GetId());
        merged.SetEnd(next.GetEndEast(), next.GetEndNorth());
        list.ReplaceAt(a, merged);
        list.EraseAt(b);
    };
    std::size_t a = 0;
    std::size_t b = 1;
    for (;;) {
        if (b == list.Size() - 1) {
            // The last segment has no successor to take over, so here a short b is joined
            // backwards as well.
            if (list.LengthAt(a) < kShortestSegment || list.LengthAt(b) < kShortestSegment) {
                // Read for the log before the merge, which erases b.
                const double length = list.LengthAt(b);
                const auto id = static_cast<unsigned>(list.IdAt(b));
                absorb(a, b);
                DebugHistoryLog(log, "DSGCV090, %u, %d.%07u", id, DoubleIntegerPart(length), DoubleFractionE7(length));
            }
            break;
        }
        // b need not advance: after each merge the same index names the following segment. The
        // loop goes on until a is long enough or b is the last, which the branch above then
        // handles.
        while (list.LengthAt(a) < kShortestSegment && b != list.Size() - 1) {
            const double length = list.LengthAt(b);
            DebugHistoryLog(log, "DSGCV088, %u, %d.%07u", static_cast<unsigned>(list.IdAt(b)), DoubleIntegerPart(length),
                            DoubleFractionE7(length));
            absorb(a, b);
        }
        DebugHistoryLog(log, "DSGCV089, %u, %d.%07u", static_cast<unsigned>(list.IdAt(a)),
                        DoubleIntegerPart(list.LengthAt(a)), DoubleFractionE7(list.LengthAt(a)));
        if (b != list.Size() - 1) {
            a = b;
            b = a + 1;
        }
    }
    return static_cast<std::uint32_t>(list.Size());
}

// Takes out zig-zags, meaning three turns in a row whose directions alternate, by replacing middle
// and next with one straight segment. This happens when a turn exceeds 135 degrees, or when both
// segments are short and the turn between them is slight. Turns of 5, -6 and 5 degrees with both
// segments under 6096 mm qualify. Returns the new list size.
std::uint32_t NavigateCurvedTrack::RemoveZigZags(CurveTrackSegmentContainer& list)
{
    DebugHistory& log = TrackAndErrorCurvedTrackLog();
    auto n = static_cast<std::uint32_t>(list.Size());
    if (n <= 2)
        return n;
    // Indexes stay put after a removal: the next segment moves into the
    // middle's place and becomes the previous one of the next triple.
    for (std::uint32_t j = 1; j < n - 1; ++j) {
        const CurvedTrackLineSegment& previous = list.At(j - 1);
        const CurvedTrackLineSegment& middle = list.At(j);
        const CurvedTrackLineSegment& next = list.At(j + 1);
        const double d1 = Difference(previous.GetHeading(), middle.GetHeading());
        const double d2 = Difference(middle.GetHeading(), next.GetHeading());
        if (Sign(d1) * Sign(d2) >= 0)
            continue;
        // The third turn needs a segment beyond next. At the end of the list the pattern stays
        // undecided; GenerateSegments passes the whole list again when the chain is extended.
        if (j + 2 >= n) {
            DebugHistoryLog(log, "DSGCV071, %u", static_cast<unsigned>(middle.GetId()));
            continue;
        }
        const double d3 = Difference(next.GetHeading(), list.HeadingAt(j + 2));
        if (Sign(d3) != Sign(d1))
            continue;
        const char* removal = nullptr;
        // A turn this sharp is removed whatever the lengths of the segments.
        if (std::fabs(d2) > kHairpinTurn || std::fabs(d3) > kHairpinTurn)
            removal = "DSGCV091,%u,%d.%07u,%d.%07u";
        else if (middle.GetLength() < kShortZigZag && next.GetLength() < kShortZigZag &&
                 std::fabs(d2) < kLargestMergedZigZagTurn)
            removal = "DSGCV070,%u,%d.%07u,%d.%07u";
        if (removal == nullptr) {
            DebugHistoryLog(log, "DSGCV086,%d.%07u,%d.%07u,%d.%07u", DoubleIntegerPart(middle.GetLength()),
                            DoubleFractionE7(middle.GetLength()), DoubleIntegerPart(next.GetLength()),
                            DoubleFractionE7(next.GetLength()), DoubleIntegerPart(d2), DoubleFractionE7(d2));
            continue;
        }
        CurvedTrackLineSegment straightened = next;
        // The result runs from middle's start to next's end and keeps next's id, so both
        // neighbours still connect.
        straightened.SetStart(middle.GetStartEast(), middle.GetStartNorth());
        DebugHistoryLog(log, removal, static_cast<unsigned>(middle.GetId()), DoubleIntegerPart(middle.GetStartEast()),
                        DoubleFractionE7(middle.GetStartEast()), DoubleIntegerPart(middle.GetStartNorth()),
                        DoubleFractionE7(middle.GetStartNorth()));
        // Replacing comes before erasing, because the erase shifts next down to j and ends the
        // life of middle, which the log above still reads.
        list.ReplaceAt(j + 1, straightened);
        list.EraseAt(j);
        --n;
    }
    return n;
}
