/*
 * Keeps a chain of short segments split at the point reached: those ahead in travel order, those
 * passed newest first, so that crossing the split takes one pop and one push at the fronts. Beside
 * each segment list runs a list of geographic ends, and both must stay equally long; methods that
 * depend on the pairing refuse when they differ. Appending converts a segment through the
 * reference position, which therefore has to be set first. The ahead and passed lengths are
 * running sums, corrected as segments are added, moved or replaced.
 */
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

// The reference position goes too, so no segment can be appended again until a new one is set.
void PathBoundaryTurn::Reset()
{
    ResetBase();
    m_turnTracks = 0;
    m_turnDirection = 0;
    m_turnStart = BoundaryIntersection{};
    ClearAhead();
    ClearPassed();
}

void PathBoundaryTurn::ClearChangeFlags()
{
    ClearBaseChangeFlags();
    m_appendedCount = 0;
}

// Zero is the start of the oldest segment still kept, and the distance counts from the start of
// the given segment. With three segments of 1000 mm, 200 mm into segment 1 gives 1000 + 200 =
// 1200.
double PathBoundaryTurn::GetDistanceFromStart(double distance, int segmentIndex) const
{
    return GetDistanceBetween(0, static_cast<std::uint32_t>(segmentIndex)) + distance;
}

// The path must hold at least one segment. GetDistanceBetween stops at the start of the last
// segment, so that segment's length is added separately. With three segments of 1000 mm, 200 mm
// into segment 1 gives 1000 + 1000 - 200 = 1800.
double PathBoundaryTurn::GetDistanceToEnd(double distance, int segmentIndex) const
{
    const auto last = static_cast<std::uint32_t>(m_passedSegments.size() + m_aheadSegments.size() - 1);
    return GetDistanceBetween(static_cast<std::uint32_t>(segmentIndex), last) + GetLastSegment().GetLength() -
           distance;
}

void PathBoundaryTurn::ClearAhead()
{
    m_aheadLength = 0.0;
    m_aheadSegments.clear();
    m_aheadPositions.clear();
    m_appendedCount = 0;
}

void PathBoundaryTurn::ClearPassed()
{
    m_passedLength = 0.0;
    m_passedSegments.clear();
    m_passedPositions.clear();
}

void PathBoundaryTurn::SetTurnStart(std::int32_t tracks, std::int32_t direction, const BoundaryIntersection& start)
{
    m_turnTracks = tracks;
    m_turnDirection = direction;
    m_turnStart = start;
}

// The stored start crossing is not compared: a start that moved while tracks and direction stayed
// the same still counts as the same turn.
bool PathBoundaryTurn::IsDifferentTurn(std::int32_t tracks, std::int32_t direction) const
{
    return tracks != m_turnTracks || direction != m_turnDirection;
}

// Turns local millimetres back into degrees, the inverse of GetOffsetFromReference: at 111,000,000
// mm per degree, 111,000 mm north adds 0.001 degree of latitude. Zero factors are refused because
// they divide. After a failure the output may be partly written and must not be used.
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
    const bool start = out.start.SetLatitude(segment.GetStartNorth() / perDegreeLatitude + latitude) &&
                       out.start.SetLongitude(segment.GetStartEast() / perDegreeLongitude + longitude);
    const bool end = out.end.SetLatitude(segment.GetEndNorth() / perDegreeLatitude + latitude) &&
                     out.end.SetLongitude(segment.GetEndEast() / perDegreeLongitude + longitude);
    return start && end;
}

bool PathBoundaryTurn::GetCurrentSegment(CurvedTrackLineSegment& out) const
{
    if (!ListsConsistent() || m_aheadSegments.empty())
        return false;
    out = m_aheadSegments.front();
    return true;
}

bool PathBoundaryTurn::GetNextSegment(CurvedTrackLineSegment& out) const
{
    if (!ListsConsistent() || m_aheadSegments.size() < 2)
        return false;
    out = m_aheadSegments[1];
    return true;
}

bool PathBoundaryTurn::GetPreviousSegment(CurvedTrackLineSegment& out) const
{
    if (!ListsConsistent() || m_passedSegments.empty())
        return false;
    out = m_passedSegments.front();
    return true;
}

bool PathBoundaryTurn::GetLastAheadSegment(CurvedTrackLineSegment& out) const
{
    if (m_aheadSegments.empty())
        return false;
    out = m_aheadSegments.back();
    return true;
}

CurvedTrackLineSegment PathBoundaryTurn::GetFirstSegment() const
{
    // Passed segments are stored newest first, so the oldest one, where the kept path begins, is
    // at the back.
    if (!m_passedSegments.empty())
        return m_passedSegments.back();
    if (!m_aheadSegments.empty())
        return m_aheadSegments.front();
    AssertionFailed("!allListsIsEmpty", kSource, __LINE__);
    return ResetSegment();
}

CurvedTrackLineSegment PathBoundaryTurn::GetLastSegment() const
{
    if (!m_aheadSegments.empty())
        return m_aheadSegments.back();
    // With nothing ahead, the path ends at the newest passed segment, which is at the front.
    if (!m_passedSegments.empty())
        return m_passedSegments.front();
    AssertionFailed("!allListsIsEmpty", kSource, __LINE__);
    return ResetSegment();
}

// Shifting both indexes by the passed count puts the current segment at 0 and passed ones below
// it. With two passed and three ahead, i = 1 and j = 3 become -1 and 1, so the newest passed and
// the current segment are summed. The segment at the higher index is not included, and swapping i
// and j only changes the sign. Indexes beyond the last segment add nothing.
double PathBoundaryTurn::GetDistanceBetween(std::uint32_t i, std::uint32_t j) const
{
    if (i == j)
        return 0.0;
    const auto passed = static_cast<std::int64_t>(m_passedSegments.size());
    const std::int64_t lo = static_cast<std::int64_t>(std::min(i, j)) - passed;
    const std::int64_t hi = static_cast<std::int64_t>(std::max(i, j)) - passed;
    double sum = 0.0;
    // Negative shifted indexes walk back through the passed part, newest
    // first (-1 is the newest passed segment).
    for (std::int64_t k = std::max<std::int64_t>(lo, -passed); k < std::min<std::int64_t>(hi, 0); ++k)
        sum += m_passedSegments[static_cast<std::size_t>(-k - 1)].GetLength();
    const auto ahead = static_cast<std::int64_t>(m_aheadSegments.size());
    for (std::int64_t k = std::max<std::int64_t>(lo, 0); k < std::min(hi, ahead); ++k)
        sum += m_aheadSegments[static_cast<std::size_t>(k)].GetLength();
    return j < i ? -sum : sum;
}

bool PathBoundaryTurn::GetMergedAheadSegments(CurveTrackSegmentContainer& out) const
{
    if (!ListsConsistent() || m_aheadSegments.empty())
        return false;
    out.Clear();
    CurvedTrackLineSegment run = m_aheadSegments.front();
    for (auto it = std::next(m_aheadSegments.begin()); it != m_aheadSegments.end(); ++it) {
        // Headings wrap at north, so the difference is brought into -180 to 180 before the test:
        // from 359 to 1 degree it is -358, which becomes 2, and the segments are joined.
        double d = static_cast<double>(it->GetHeading() - run.GetHeading());
        if (d < -180.0)
            d += 360.0;
        if (d > 180.0)
            d -= 360.0;
        if (std::fabs(d) < kMergeDegrees) {
            run.SetEndEast(it->GetEndEast());
            run.SetEndNorth(it->GetEndNorth());
        } else {
            // A sharper bend closes the run, and this segment starts the next one.
            out.PushBack(run);
            run = *it;
        }
    }
    // The last run is still open when the loop ends, so it is added here; a single segment ahead
    // is output by this line alone.
    out.PushBack(run);
    return true;
}

bool PathBoundaryTurn::CopyAheadSegments(CurveTrackSegmentContainer& out) const
{
    if (!ListsConsistent())
        return false;
    out.Clear();
    for (const auto& segment : m_aheadSegments)
        out.PushBack(segment);
    return true;
}

bool PathBoundaryTurn::CopyAheadPositions(std::deque<SegmentPositions>& out) const
{
    if (!ListsConsistent())
        return false;
    out = m_aheadPositions;
    return true;
}

bool PathBoundaryTurn::CopyPassedSegments(CurveTrackSegmentContainer& out) const
{
    if (!ListsConsistent())
        return false;
    out.Clear();
    for (const auto& segment : m_passedSegments)
        out.PushBack(segment);
    return true;
}

bool PathBoundaryTurn::CopyPassedPositions(std::deque<SegmentPositions>& out) const
{
    if (!ListsConsistent())
        return false;
    out = m_passedPositions;
    return true;
}

bool PathBoundaryTurn::AppendSegment(const CurvedTrackLineSegment& segment, bool renumber)
{
    SegmentPositions positions;
    // The ends are converted before anything is stored, so a refused segment leaves lists, length
    // and flags unchanged.
    if (!ListsConsistent() || !SegmentToPositions(segment, positions))
        return false;
    CurvedTrackLineSegment copy = segment;
    // The new id equals the segment's index along the kept path: with two passed and three ahead
    // it becomes 5.
    if (renumber)
        copy.SetId(static_cast<std::int32_t>(m_passedSegments.size() + m_aheadSegments.size()));
    m_aheadLength += copy.GetLength();
    m_aheadSegments.push_back(copy);
    m_aheadPositions.push_back(positions);
    m_modified = true;
    ++m_appendedCount;
    return true;
}

// Stops at the first refused segment; those appended before it stay in the path.
bool PathBoundaryTurn::AppendSegments(const CurveTrackSegmentContainer& segments, bool renumber)
{
    for (const auto& segment : segments.Items())
        if (!AppendSegment(segment, renumber))
            return false;
    return true;
}

bool PathBoundaryTurn::Advance()
{
    if (!ListsConsistent() || m_aheadSegments.empty())
        return false;
    // The length moves from one sum to the other, so GetLength gives the same total before and
    // after. Since trimming below leaves the sum alone, 105 passed segments of 500 mm count as
    // 52,500 mm although only 100 are kept.
    const double length = m_aheadSegments.front().GetLength();
    m_aheadLength -= length;
    m_passedLength += length;
    m_passedSegments.push_front(m_aheadSegments.front());
    m_passedPositions.push_front(m_aheadPositions.front());
    m_aheadSegments.pop_front();
    m_aheadPositions.pop_front();
    // The oldest segments leave the look-back; their length stays passed.
    while (m_passedSegments.size() > MaxPassedSegments || m_passedPositions.size() > MaxPassedSegments) {
        m_passedSegments.pop_back();
        m_passedPositions.pop_back();
    }
    m_modified = true;
    --m_appendedCount;
    return true;
}

// Undoes Advance for the newest passed segment, taking segment, ends and length back together. It
// can go back only as far as the look-back reaches, since segments trimmed by Advance are gone.
bool PathBoundaryTurn::StepBack()
{
    if (!ListsConsistent() || m_passedSegments.empty())
        return false;
    const double length = m_passedSegments.front().GetLength();
    m_passedLength -= length;
    m_aheadLength += length;
    m_aheadSegments.push_front(m_passedSegments.front());
    m_aheadPositions.push_front(m_passedPositions.front());
    m_passedSegments.pop_front();
    m_passedPositions.pop_front();
    m_modified = true;
    ++m_appendedCount;
    return true;
}

bool PathBoundaryTurn::ReplaceLastAheadSegment(const CurvedTrackLineSegment& segment)
{
    SegmentPositions positions;
    if (!ListsConsistent() || m_aheadSegments.empty() || !SegmentToPositions(segment, positions))
        return false;
    // Only the difference enters the sum, and it must be taken before the old segment is
    // overwritten: replacing 1000 mm by 1400 mm adds 400.
    m_aheadLength += segment.GetLength() - m_aheadSegments.back().GetLength();
    m_aheadSegments.back() = segment;
    m_aheadPositions.back() = positions;
    return true;
}

bool PathBoundaryTurn::ReplaceLastSegment(const CurvedTrackLineSegment& segment)
{
    bool rc = false;
    if (m_aheadSegments.empty() && m_passedSegments.empty()) {
        AssertionFailed("!allListsIsEmpty", kSource, __LINE__);
    } else if (!m_aheadSegments.empty()) {
        rc = ReplaceLastAheadSegment(segment);
    } else {
        // Nothing is ahead here, so the path's last segment is the newest passed one, and the
        // correction goes to the passed length instead.
        SegmentPositions positions;
        if (ListsConsistent() && SegmentToPositions(segment, positions)) {
            m_passedLength += segment.GetLength() - m_passedSegments.front().GetLength();
            m_passedSegments.front() = segment;
            m_passedPositions.front() = positions;
            rc = true;
        }
    }
    if (!rc)
        AssertionFailed("rc", kSource, __LINE__);
    return rc;
}

bool PathBoundaryTurn::ReplaceFirstSegment(const CurvedTrackLineSegment& segment)
{
    if (!ListsConsistent() || m_aheadSegments.empty())
        return false;
    // The path begins at the back of the passed list, or at the current segment when nothing has
    // been passed. Segment, ends and length sum must all come from the same side. At least one
    // segment must still be ahead, even when the one replaced lies in the passed part.
    const bool inPassed = !m_passedSegments.empty();
    CurvedTrackLineSegment& first = inPassed ? m_passedSegments.back() : m_aheadSegments.front();
    SegmentPositions& firstPositions = inPassed ? m_passedPositions.back() : m_aheadPositions.front();
    (inPassed ? m_passedLength : m_aheadLength) += segment.GetLength() - first.GetLength();
    SegmentPositions positions;
    const bool rc = SegmentToPositions(segment, positions);
    first = segment;
    firstPositions = positions;
    return rc;
}
