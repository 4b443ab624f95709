/*
 * Turns a guidance path into crossing records against the stored boundaries. SetBoundaries has to
 * come first, as FindIntersections returns false while the list is empty; it then picks the
 * straight or the turn search by path type, and both hand their raw crossings to Convert. The two
 * searches share one m_polygonIntersection that keeps its segments, latitude and polygon between
 * calls, so each search sets them before asking for crossings. Records are appended boundary by
 * boundary and are not sorted across boundaries.
 */
#include "TrackAndError/BoundaryIntersectionFinder.hpp"

#include <cmath>
#include <deque>

#include "DebugHistory/DebugHistory.hpp"
#include "TrackAndError/PathBoundaryTurn.hpp"
#include "TrackAndError/PathStraight.hpp"
#include "TrackAndError/TrackAndErrorLogs.hpp"

namespace {

struct LonLat {
    double longitude = 0.0;
    double latitude = 0.0;
};

LonLat LonLatOf(const GPSPosition& position)
{
    LonLat p;
    position.GetLongitude(p.longitude);
    position.GetLatitude(p.latitude);
    return p;
}

// The rectangle is the boundaries' own extent, so the extended line ends on
// their outermost edges, and whether a crossing there is found would hang on
// the last bits of the doubles that made the corners and the ends (which
// the build's choice of operations and the thread's rounding toward zero
// move). Each end goes on by a billionth of a degree, a tenth of a
// millimetre: far below what a receiver resolves, far above those bits
// (about 1e-14 degree near 93 degrees).
constexpr double kEdgeStretchDegrees = 1e-9;

// Works in plain degrees, since the stretch only has to clear rounding. A line running due north
// has sx = 0 and moves its ends by 1e-9 degree of latitude each. Ends that coincide have no
// direction and stay put, which also avoids a division by zero.
void StretchAcrossTheRectangleEdges(LonLat& e1, LonLat& e2)
{
    const double dx = e2.longitude - e1.longitude;
    const double dy = e2.latitude - e1.latitude;
    const double length = std::hypot(dx, dy);
    if (!(length > 0.0))
        return;
    const double sx = dx / length * kEdgeStretchDegrees;
    const double sy = dy / length * kEdgeStretchDegrees;
    e1 = {e1.longitude - sx, e1.latitude - sy};
    e2 = {e2.longitude + sx, e2.latitude + sy};
}

} // namespace

void BoundaryIntersectionFinder::Initialize() { m_polygonIntersection.Initialize(); }

void BoundaryIntersectionFinder::SetBoundaries(const BR_MinimumBoundingRectangle& rectangle,
                                               const std::vector<BR_Boundary*>& boundaries)
{
    // Entries that are null or have fewer than three points are dropped here, so the search loops
    // can use each boundary and its polygon part without testing again.
    m_boundaries.clear();
    for (BR_Boundary* boundary : boundaries) {
        if (boundary == nullptr)
            continue;
        const IPolygonPart* part = boundary->GetPolygonPart();
        if (part == nullptr || part->GetPointCount() < 3) {
            DebugHistoryLog(PathHandlingLog(), "Boundary of type %d without polygon left out of the crossing search",
                            int(boundary->GetBoundaryType()));
            continue;
        }
        m_boundaries.push_back(boundary);
    }
    m_boundingRectangle = rectangle;
}

bool BoundaryIntersectionFinder::FindIntersections(const PathBase* path, PathIntersectionList& out)
{
    if (path == nullptr || m_boundaries.empty())
        return false;
    // A curved path shares the turn's class but not its search.
    if (path->GetPathType() == PATH_STRAIGHT) {
        if (const auto* straight = dynamic_cast<const PathStraight*>(path))
            return FindStraight(*straight, out);
    } else if (path->GetPathType() == PATH_BOUNDARY_TURN) {
        if (const auto* turn = dynamic_cast<const PathBoundaryTurn*>(path))
            return FindTurn(*turn, out);
    }
    return false;
}

bool BoundaryIntersectionFinder::FindStraight(const PathStraight& path, PathIntersectionList& out)
{
    const LonLat a = LonLatOf(path.GetPointA());
    const LonLat b = LonLatOf(path.GetPointB());
    const LonLat c1 = LonLatOf(m_boundingRectangle.GetSouthWest());
    const LonLat c2 = LonLatOf(m_boundingRectangle.GetNorthEast());
    LonLat e1, e2;
    // The slope below is longitude per latitude, so a line along a parallel would divide by nearly
    // zero; it is run from the west edge to the east edge at the latitude of A instead.
    if (std::fabs(b.latitude - a.latitude) <= 1e-14) {
        e1 = {c1.longitude, a.latitude};
        e2 = {c2.longitude, a.latitude};
    } else {
        // With A at longitude 10, latitude 50 and B at 10.002, 50.001 the slope is 2; a rectangle
        // from latitude 49.99 to 50.02 then gives ends at longitude 9.98 and 10.04. e1 lies on the
        // southern edge whichever way the pass is driven.
        const double m = (b.longitude - a.longitude) / (b.latitude - a.latitude);
        e1 = {b.longitude - (b.latitude - c1.latitude) * m, c1.latitude};
        e2 = {a.longitude + (c2.latitude - a.latitude) * m, c2.latitude};
    }
    StretchAcrossTheRectangleEdges(e1, e2);
    m_polygonIntersection.SetTestSegment(e1.longitude, e1.latitude, e2.longitude, e2.latitude);
    // The long line is what gets tested, while A and B stay the reference. Neither changes between
    // boundaries, so the loop only swaps the polygon.
    m_polygonIntersection.SetReferenceSegment(a.longitude, a.latitude, b.longitude, b.latitude);
    m_polygonIntersection.SetReferenceLatitude(path.GetReferenceLatitude());

    bool found = false;
    for (BR_Boundary* boundary : m_boundaries) {
        m_polygonIntersection.SetPolygonPart(boundary->GetPolygonPart());
        if (!m_polygonIntersection.QuickTest())
            continue;
        std::vector<PolygonIntersectionCrossing> crossings;
        if (!m_polygonIntersection.FindCrossings(crossings))
            continue;
        Convert(crossings, path, boundary, path.IsForward(), out);
        found = true;
    }
    return found;
}

bool BoundaryIntersectionFinder::FindTurn(const PathBoundaryTurn& path, PathIntersectionList& out)
{
    m_polygonIntersection.SetReferenceLatitude(path.GetReferenceLatitude());
    std::deque<SegmentPositions> aheadPositions, passedPositions;
    CurveTrackSegmentContainer aheadSegments, passedSegments;
    // Positions and segments are parallel lists, matched by index below; if one of the four copies
    // fails, the turn is not searched at all.
    if (!path.CopyAheadPositions(aheadPositions) || !path.CopyAheadSegments(aheadSegments) ||
        !path.CopyPassedPositions(passedPositions) || !path.CopyPassedSegments(passedSegments))
        return false;

    // Appends the crossings of one segment, marked with it; true when its search succeeded.
    const auto searchSegment = [this](const SegmentPositions& ends, const CurvedTrackLineSegment& segment,
                                      std::vector<PolygonIntersectionCrossing>& crossings) {
        const LonLat s = LonLatOf(ends.start);
        const LonLat e = LonLatOf(ends.end);
        m_polygonIntersection.SetTestSegment(s.longitude, s.latitude, e.longitude, e.latitude);
        m_polygonIntersection.SetReferenceSegment(s.longitude, s.latitude, e.longitude, e.latitude);
        // The list may already hold crossings of earlier segments; only those from this index on
        // get this segment's id.
        const std::size_t before = crossings.size();
        const bool ok = m_polygonIntersection.FindCrossings(crossings);
        for (std::size_t i = before; i < crossings.size(); ++i)
            crossings[i].pathSegmentIndex = segment.GetId();
        return ok;
    };

    bool found = false;
    for (BR_Boundary* boundary : m_boundaries) {
        m_polygonIntersection.SetPolygonPart(boundary->GetPolygonPart());
        std::vector<PolygonIntersectionCrossing> working;
        bool searched = false;
        for (std::size_t i = 0; i < aheadPositions.size() && i < aheadSegments.Size(); ++i)
            searched |= searchSegment(aheadPositions[i], aheadSegments.At(i), working);
        // The passed part holds the most recently passed segment first: each
        // segment's crossings go in front, as a block, to end in path order.
        for (std::size_t i = 0; i < passedPositions.size() && i < passedSegments.Size(); ++i) {
            std::vector<PolygonIntersectionCrossing> segmentCrossings;
            searched |= searchSegment(passedPositions[i], passedSegments.At(i), segmentCrossings);
            // With segment 4 ahead and the passed list holding 3, 2, 1, the list grows from 4 to 3
            // 4, then 2 3 4, then 1 2 3 4. The separate vector keeps the order within one
            // segment's block.
            working.insert(working.begin(), segmentCrossings.begin(), segmentCrossings.end());
        }
        if (searched) {
            Convert(working, path, boundary, true, out);
            found = true;
        }
    }
    return found;
}

// The crossings carry x as longitude and y as latitude. Both distance fields of a record get the
// same value. The boundary pointer is passed on unowned, so a record must not outlive its
// boundary.
void BoundaryIntersectionFinder::Convert(const std::vector<PolygonIntersectionCrossing>& crossings,
                                         const PathBase& path, BR_Boundary* boundary, bool forward,
                                         PathIntersectionList& out) const
{
    for (const PolygonIntersectionCrossing& c : crossings) {
        PathIntersection record;
        record.valid = c.valid;
        record.boundary = boundary;
        record.position.SetLatitude(c.y);
        record.position.SetLongitude(c.x);
        record.distance = c.distance;
        record.alongDistance = c.distance;
        record.boundaryEdgeIndex = c.edgeIndex;
        record.pathId = std::int32_t(path.GetPathId());
        record.segmentIndex = c.pathSegmentIndex;
        record.pathHeading = c.referenceHeading;
        record.boundaryEdgeHeading = c.edgeHeading;
        record.forward = forward ? 1 : 0;
        out.push_back(record);
    }
}
