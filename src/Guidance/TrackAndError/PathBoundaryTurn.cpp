#include "TrackAndError/PathBoundaryTurn.hpp"

#include <algorithm>
#include <cmath>

#include "OSWrapper/Assert.hpp"

namespace {

constexpr const char* kSource = "Guidance/TrackAndError/PathBoundaryTurn";
// Segments bending less than this from the merged run are drawn as one.
constexpr double kMergeDegrees = 3.0;

CurvedTrackLineSegment ResetSegment()
{
    CurvedTrackLineSegment segment;
    segment.Reset();
    return segment;
}

}  // namespace

void PathBoundaryTurn::Reset()
{
    ResetBase();
    turnTracks = 0;
    turnDirection = 0;
    turnStart = BoundaryIntersection{};
    ClearAhead();
    ClearPassed();
}

void PathBoundaryTurn::ClearChangeFlags()
{
    ClearBaseChangeFlags();
    appendedCount = 0;
}

double PathBoundaryTurn::GetDistanceFromStart(double distance, int segmentIndex) const
{
    return GetDistanceBetween(0, static_cast<std::uint32_t>(segmentIndex)) + distance;
}

double PathBoundaryTurn::GetDistanceToEnd(double distance, int segmentIndex) const
{
    const auto last = static_cast<std::uint32_t>(passedSegments.size() + aheadSegments.size() - 1);
    return GetDistanceBetween(static_cast<std::uint32_t>(segmentIndex), last) + GetLastSegment().GetLength() -
           distance;
}

void PathBoundaryTurn::ClearAhead()
{
    aheadLength = 0.0;
    aheadSegments.clear();
    aheadPositions.clear();
    appendedCount = 0;
}

void PathBoundaryTurn::ClearPassed()
{
    passedLength = 0.0;
    passedSegments.clear();
    passedPositions.clear();
}

void PathBoundaryTurn::SetTurnStart(std::int32_t tracks, std::int32_t direction, const BoundaryIntersection& start)
{
    turnTracks = tracks;
    turnDirection = direction;
    turnStart = start;
}

bool PathBoundaryTurn::IsDifferentTurn(std::int32_t tracks, std::int32_t direction) const
{
    return tracks != turnTracks || direction != turnDirection;
}

bool PathBoundaryTurn::SegmentToPositions(const CurvedTrackLineSegment& segment, SegmentPositions& out) const
{
    const GPSPosition& reference = GetReferencePosition();
    double latitude = 0.0, longitude = 0.0, perDegreeLatitude = 0.0, perDegreeLongitude = 0.0;
    if (!reference.GetLatitude(latitude) || !reference.GetLongitude(longitude) ||
        !GetDistancePerDegreeLatitude(perDegreeLatitude) || !GetDistancePerDegreeLongitude(perDegreeLongitude) ||
        perDegreeLatitude == 0.0 || perDegreeLongitude == 0.0)
        return false;
    // Every end must land in range: a segment with one end unplaced would be
    // stored as if it were whole.
    const bool start = out.start.SetLatitude(segment.GetStartNorth() / perDegreeLatitude + latitude) &
                       out.start.SetLongitude(segment.GetStartEast() / perDegreeLongitude + longitude);
    const bool end = out.end.SetLatitude(segment.GetEndNorth() / perDegreeLatitude + latitude) &
                     out.end.SetLongitude(segment.GetEndEast() / perDegreeLongitude + longitude);
    return start && end;
}

bool PathBoundaryTurn::GetCurrentSegment(CurvedTrackLineSegment& out) const
{
    if (!ListsConsistent() || aheadSegments.empty())
        return false;
    out = aheadSegments.front();
    return true;
}

bool PathBoundaryTurn::GetNextSegment(CurvedTrackLineSegment& out) const
{
    if (!ListsConsistent() || aheadSegments.size() < 2)
        return false;
    out = aheadSegments[1];
    return true;
}

bool PathBoundaryTurn::GetPreviousSegment(CurvedTrackLineSegment& out) const
{
    if (!ListsConsistent() || passedSegments.empty())
        return false;
    out = passedSegments.front();
    return true;
}

bool PathBoundaryTurn::GetLastAheadSegment(CurvedTrackLineSegment& out) const
{
    if (aheadSegments.empty())
        return false;
    out = aheadSegments.back();
    return true;
}

CurvedTrackLineSegment PathBoundaryTurn::GetFirstSegment() const
{
    if (!passedSegments.empty())
        return passedSegments.back();
    if (!aheadSegments.empty())
        return aheadSegments.front();
    AssertionFailed("!allListsIsEmpty", kSource, __LINE__);
    return ResetSegment();
}

CurvedTrackLineSegment PathBoundaryTurn::GetLastSegment() const
{
    if (!aheadSegments.empty())
        return aheadSegments.back();
    if (!passedSegments.empty())
        return passedSegments.front();
    AssertionFailed("!allListsIsEmpty", kSource, __LINE__);
    return ResetSegment();
}

double PathBoundaryTurn::GetDistanceBetween(std::uint32_t i, std::uint32_t j) const
{
    if (i == j)
        return 0.0;
    const auto passed = static_cast<std::int64_t>(passedSegments.size());
    const std::int64_t lo = static_cast<std::int64_t>(std::min(i, j)) - passed;
    const std::int64_t hi = static_cast<std::int64_t>(std::max(i, j)) - passed;
    double sum = 0.0;
    // Negative shifted indexes walk back through the passed part, newest
    // first (-1 is the newest passed segment).
    for (std::int64_t k = std::max<std::int64_t>(lo, -passed); k < std::min<std::int64_t>(hi, 0); ++k)
        sum += passedSegments[static_cast<std::size_t>(-k - 1)].GetLength();
    const auto ahead = static_cast<std::int64_t>(aheadSegments.size());
    for (std::int64_t k = std::max<std::int64_t>(lo, 0); k < std::min(hi, ahead); ++k)
        sum += aheadSegments[static_cast<std::size_t>(k)].GetLength();
    return j < i ? -sum : sum;
}

bool PathBoundaryTurn::GetMergedAheadSegments(CurveTrackSegmentContainer& out) const
{
    if (!ListsConsistent() || aheadSegments.empty())
        return false;
    out.Clear();
    CurvedTrackLineSegment run = aheadSegments.front();
    for (auto it = std::next(aheadSegments.begin()); it != aheadSegments.end(); ++it) {
        double d = static_cast<double>(it->GetHeading() - run.GetHeading());
        if (d < -180.0)
            d += 360.0;
        if (d > 180.0)
            d -= 360.0;
        if (std::fabs(d) < kMergeDegrees) {
            run.SetEndEast(it->GetEndEast());
            run.SetEndNorth(it->GetEndNorth());
        } else {
            out.PushBack(run);
            run = *it;
        }
    }
    out.PushBack(run);
    return true;
}

bool PathBoundaryTurn::CopyAheadSegments(CurveTrackSegmentContainer& out) const
{
    if (!ListsConsistent())
        return false;
    out.Clear();
    for (const auto& segment : aheadSegments)
        out.PushBack(segment);
    return true;
}

bool PathBoundaryTurn::CopyAheadPositions(std::deque<SegmentPositions>& out) const
{
    if (!ListsConsistent())
        return false;
    out = aheadPositions;
    return true;
}

bool PathBoundaryTurn::CopyPassedSegments(CurveTrackSegmentContainer& out) const
{
    if (!ListsConsistent())
        return false;
    out.Clear();
    for (const auto& segment : passedSegments)
        out.PushBack(segment);
    return true;
}

bool PathBoundaryTurn::CopyPassedPositions(std::deque<SegmentPositions>& out) const
{
    if (!ListsConsistent())
        return false;
    out = passedPositions;
    return true;
}

bool PathBoundaryTurn::AppendSegment(const CurvedTrackLineSegment& segment, bool renumber)
{
    SegmentPositions positions;
    if (!ListsConsistent() || !SegmentToPositions(segment, positions))
        return false;
    CurvedTrackLineSegment copy = segment;
    if (renumber)
        copy.SetId(static_cast<std::int32_t>(passedSegments.size() + aheadSegments.size()));
    aheadLength += copy.GetLength();
    aheadSegments.push_back(copy);
    aheadPositions.push_back(positions);
    modified = true;
    ++appendedCount;
    return true;
}

bool PathBoundaryTurn::AppendSegments(const CurveTrackSegmentContainer& segments, bool renumber)
{
    for (const auto& segment : segments.Items())
        if (!AppendSegment(segment, renumber))
            return false;
    return true;
}

bool PathBoundaryTurn::Advance()
{
    if (!ListsConsistent() || aheadSegments.empty())
        return false;
    const double length = aheadSegments.front().GetLength();
    aheadLength -= length;
    passedLength += length;
    passedSegments.push_front(aheadSegments.front());
    passedPositions.push_front(aheadPositions.front());
    aheadSegments.pop_front();
    aheadPositions.pop_front();
    // The oldest segments leave the look-back; their length stays passed.
    while (passedSegments.size() > MaxPassedSegments || passedPositions.size() > MaxPassedSegments) {
        passedSegments.pop_back();
        passedPositions.pop_back();
    }
    modified = true;
    --appendedCount;
    return true;
}

bool PathBoundaryTurn::StepBack()
{
    if (!ListsConsistent() || passedSegments.empty())
        return false;
    const double length = passedSegments.front().GetLength();
    passedLength -= length;
    aheadLength += length;
    aheadSegments.push_front(passedSegments.front());
    aheadPositions.push_front(passedPositions.front());
    passedSegments.pop_front();
    passedPositions.pop_front();
    modified = true;
    ++appendedCount;
    return true;
}

bool PathBoundaryTurn::ReplaceLastAheadSegment(const CurvedTrackLineSegment& segment)
{
    SegmentPositions positions;
    if (!ListsConsistent() || aheadSegments.empty() || !SegmentToPositions(segment, positions))
        return false;
    aheadLength += segment.GetLength() - aheadSegments.back().GetLength();
    aheadSegments.back() = segment;
    aheadPositions.back() = positions;
    return true;
}

bool PathBoundaryTurn::ReplaceLastSegment(const CurvedTrackLineSegment& segment)
{
    bool rc = false;
    if (aheadSegments.empty() && passedSegments.empty()) {
        AssertionFailed("!allListsIsEmpty", kSource, __LINE__);
    } else if (!aheadSegments.empty()) {
        rc = ReplaceLastAheadSegment(segment);
    } else {
        SegmentPositions positions;
        if (ListsConsistent() && SegmentToPositions(segment, positions)) {
            passedLength += segment.GetLength() - passedSegments.front().GetLength();
            passedSegments.front() = segment;
            passedPositions.front() = positions;
            rc = true;
        }
    }
    if (!rc)
        AssertionFailed("rc", kSource, __LINE__);
    return rc;
}

bool PathBoundaryTurn::ReplaceFirstSegment(const CurvedTrackLineSegment& segment)
{
    if (!ListsConsistent() || aheadSegments.empty())
        return false;
    const bool inPassed = !passedSegments.empty();
    CurvedTrackLineSegment& first = inPassed ? passedSegments.back() : aheadSegments.front();
    SegmentPositions& firstPositions = inPassed ? passedPositions.back() : aheadPositions.front();
    (inPassed ? passedLength : aheadLength) += segment.GetLength() - first.GetLength();
    SegmentPositions positions;
    const bool rc = SegmentToPositions(segment, positions);
    first = segment;
    firstPositions = positions;
    return rc;
}
