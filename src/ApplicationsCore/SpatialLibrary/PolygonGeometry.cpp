/*
 * Measures, cleans and intersects a polygon ring held as a plain vertex list. The cleaning
 * functions edit the caller's ring, and the overloads that take projections work on a converted
 * copy. Crossing searches come in two kinds: the forward and backward walks stop at the first edge
 * hit, while FindCrossings collects a classified entry from each edge that is met and sorts them
 * by distance. No state is kept between calls.
 */
#include "SpatialLibrary/PolygonGeometry.hpp"

#include <algorithm>
#include <cmath>

#include "OSWrapper/StatusCodes.hpp"
#include "RepresentationSystem/BaseNumber.hpp"
#include "SpatialLibrary/IProjection.hpp"
#include "SpatialLibrary/LocalProjection.hpp"
#include "SpatialLibrary/PlanarGeometry.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"
#include "UnitSystem/UnitSystemManager.hpp"

namespace PolygonGeometry {

namespace {

std::size_t Next(std::size_t i, std::size_t n) { return i + 1 == n ? 0 : i + 1; }

// Expects i < j. The second case is the closing edge, which shares vertex 0 with edge 0; in a
// triangle all edges are therefore adjacent and no crossing can be found.
bool Adjacent(std::size_t i, std::size_t j, std::size_t n) { return j == i + 1 || (i == 0 && j == n - 1); }

// The first pair of edges (i < j) that do not follow each other but meet.
bool FindSelfCrossing(const Vertices& ring, std::size_t& first, std::size_t& second)
{
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            if (Adjacent(i, j, n))
                continue;
            if (planar::SegmentsCross(ring[i], ring[Next(i, n)], ring[j], ring[Next(j, n)])) {
                first = i;
                second = j;
                return true;
            }
        }
    }
    return false;
}

// Keeps the first vertex of each run of equal ones. Equality ignores the tag, so the tags of the
// dropped vertices are lost.
void DropDuplicates(Vertices& ring)
{
    Vertices kept;
    kept.reserve(ring.size());
    for (const PlanarPoint& p : ring)
        if (kept.empty() || !(kept.back() == p))
            kept.push_back(p);
    // The closing edge must not have zero length either, so trailing copies of the first vertex go
    // too; at least one vertex stays.
    while (kept.size() > 1 && kept.back() == kept.front())
        kept.pop_back();
    ring.swap(kept);
}

// Marks in keep the vertices between first and last that must stay; the caller marks the two ends
// itself. Distances are taken to the whole line through the ends, or to the first point when both
// ends coincide.
void DouglasPeucker(const Vertices& points, std::size_t first, std::size_t last, double tolerance,
                    std::vector<bool>& keep)
{
    if (last <= first + 1)
        return;
    // Starting below zero makes the first inner vertex a candidate even at distance 0.
    double farthest = -1.0;
    std::size_t index = first;
    for (std::size_t i = first + 1; i < last; ++i) {
        const double d = std::fabs(planar::SignedDistanceToLine(points[first], points[last], points[i]));
        if (d > farthest) {
            farthest = d;
            index = i;
        }
    }
    // A vertex exactly at the tolerance is dropped. Otherwise index lies strictly between first
    // and last, so both halves are shorter and the recursion ends.
    if (farthest <= tolerance)
        return;
    keep[index] = true;
    DouglasPeucker(points, first, index, tolerance, keep);
    DouglasPeucker(points, index, last, tolerance, keep);
}

UnitOfMeasure* SquareOf(UnitOfMeasure* unit)
{
    if (unit == nullptr)
        return nullptr;
    UnitSystemManager* units = UnitSystemManager::GetManager();
    // The square unit's id is the unit's id followed by 2, for example "ft2" for "ft"; it is
    // created when the lookup finds none.
    const std::string id = unit->GetDomainId() + "2";
    UnitOfMeasure* square = units->FindUnitOfMeasure(id);
    return square != nullptr ? square : units->CreateUnitOfMeasureFromId(id);
}

}  // namespace

bool RayCrossesEdge(const PlanarPoint& a, const PlanarPoint& b, double x, double y)
{
    // An end at height y counts as not above, so a ray through a vertex is not counted twice where
    // the boundary passes from one side to the other. A horizontal edge fails the first test,
    // which also keeps the division from being by zero. For the edge (0,0) to (4,4) and the point
    // (1,2), the edge is met at x = 2 and 1 < 2 counts.
    return ((a.y > y) != (b.y > y)) && (x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x);
}

bool IsPointInside(const Vertices& ring, double x, double y)
{
    bool inside = false;
    const std::size_t n = ring.size();
    // j trails i by one and starts at the last vertex, so the closing edge is tested first. For an
    // empty ring n - 1 wraps around, but the loop never runs and j is not used.
    for (std::size_t i = 0, j = n - 1; i < n; j = i++)
        if (RayCrossesEdge(ring[j], ring[i], x, y))
            inside = !inside;
    return inside;
}

double SignedArea(const Vertices& ring)
{
    const std::size_t n = ring.size();
    if (n < 3)
        return 0.0;
    // Relative to the first vertex, so that far-from-origin coordinates keep
    // their precision.
    const PlanarPoint& o = ring[0];
    double twice = 0.0;
    // Sums a fan of triangles from vertex 0. The square (0,0), (2,0), (2,2), (0,2) adds 4 and 4,
    // which gives an area of 4.
    for (std::size_t i = 1; i + 1 < n; ++i)
        twice += planar::Cross(ring[i].x - o.x, ring[i].y - o.y, ring[i + 1].x - o.x, ring[i + 1].y - o.y);
    return twice * 0.5;
}

double Perimeter(const Vertices& ring)
{
    const std::size_t n = ring.size();
    if (n < 2)
        return 0.0;
    double total = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        total += planar::Distance(ring[i], ring[Next(i, n)]);
    return total;
}

bool IsSimple(const Vertices& ring)
{
    std::size_t i = 0;
    std::size_t j = 0;
    // A ring with consecutive equal vertices can fail here: the edges before and after the
    // zero-length one touch but do not count as adjacent.
    return ring.size() >= 3 && !FindSelfCrossing(ring, i, j);
}

std::uint32_t RemoveLoops(Vertices& ring)
{
    // Needed before the search, because the neighbours of a zero-length edge would be taken for a
    // crossing.
    DropDuplicates(ring);
    // Each cut leaves fewer vertices than before, so this ends.
    std::size_t i = 0;
    std::size_t j = 0;
    while (ring.size() >= 3 && FindSelfCrossing(ring, i, j)) {
        const std::size_t n = ring.size();
        PlanarPoint x;
        // The two tests compute differently and may disagree through rounding; the end of edge i
        // then serves as the cut point.
        if (!planar::SegmentIntersection(ring[i], ring[Next(i, n)], ring[j], ring[Next(j, n)], false, 0.0, x))
            x = ring[Next(i, n)];
        x.tag = -1;
        // Splits the ring at x into two closed loops. With 6 vertices, i = 1 and j = 4, inner is
        // x, 2, 3, 4 and outer is x, 5, 0, 1. The kept ring therefore starts at the cut, not at
        // the old first vertex.
        Vertices inner{x};
        inner.insert(inner.end(), ring.begin() + std::ptrdiff_t(i + 1), ring.begin() + std::ptrdiff_t(j + 1));
        Vertices outer{x};
        outer.insert(outer.end(), ring.begin() + std::ptrdiff_t(j + 1), ring.end());
        outer.insert(outer.end(), ring.begin(), ring.begin() + std::ptrdiff_t(i + 1));
        // When the edges meet at a vertex, x equals that vertex, and the repeat would be found as
        // a new crossing.
        DropDuplicates(inner);
        DropDuplicates(outer);
        // The lobes of a figure eight have opposite signs, so sizes are compared without them. On
        // a tie outer stays.
        ring.swap(std::fabs(SignedArea(inner)) > std::fabs(SignedArea(outer)) ? inner : outer);
    }
    return ring.size() >= 3 ? SC_SUCCESS : SC_FAIL;
}

std::uint32_t RemoveConsecutiveDuplicates(Vertices& ring)
{
    DropDuplicates(ring);
    return ring.size() >= 3 ? SC_SUCCESS : SC_FAIL;
}

std::uint32_t Simplify(Vertices& ring, double dpTolerance, double ssrTolerance)
{
    if (ring.size() < 3)
        return SC_FAIL;
    Vertices near;
    near.reserve(ring.size());
    near.push_back(ring[0]);
    // Measured from the last kept vertex, not the previous one, so that many short steps still add
    // up: with steps of 0.4 along a line and a tolerance of 1, the vertex at 1.2 is kept after the
    // one at 0.
    for (std::size_t i = 1; i < ring.size(); ++i)
        if (planar::Distance(near.back(), ring[i]) >= ssrTolerance)
            near.push_back(ring[i]);
    std::vector<bool> keep(near.size(), false);
    // The ring is treated as an open chain from its first to its last near vertex, and both ends
    // stay whatever the tolerance.
    keep.front() = true;
    keep.back() = true;
    DouglasPeucker(near, 0, near.size() - 1, dpTolerance, keep);
    Vertices simplified;
    for (std::size_t i = 0; i < near.size(); ++i)
        if (keep[i])
            simplified.push_back(near[i]);
    if (simplified.size() < 3)
        return SC_FAIL;
    ring.swap(simplified);
    return SC_SUCCESS;
}

std::uint32_t Simplify(Vertices& ring, const IProjection* source, const BaseNumber& dpTolerance,
                       const BaseNumber& ssrTolerance)
{
    if (ring.size() < 3 || source == nullptr || !dpTolerance.IsValid() || !ssrTolerance.IsValid())
        return SC_FAIL;
    // The unit of dpTolerance becomes the working unit, so its source value can be used as it is
    // and only ssrTolerance needs converting.
    const std::string unitId = dpTolerance.GetSourceUnitOfMeasure()->GetDomainId();
    double ssr = 0.0;
    if (ssrTolerance.GetValueInUnit(&ssr, unitId) != SC_SUCCESS)
        return SC_FAIL;
    double longitude = 0.0;
    double latitude = 0.0;
    source->ToGeographic(ring[0].x, ring[0].y, longitude, latitude);
    const LocalProjection local(latitude, unitId);
    Vertices projected = ring;
    for (PlanarPoint& p : projected)
        ProjectCoordinates(source, &local, p.x, p.y);
    // The vertices kept are the ring's own, not their projected copies.
    for (std::size_t i = 0; i < projected.size(); ++i)
        projected[i].tag = std::int32_t(i);
    // Works on the copy alone, so on failure the caller's ring is still unchanged.
    const std::uint32_t status = Simplify(projected, dpTolerance.GetSourceValue(), ssr);
    if (status != SC_SUCCESS)
        return status;
    Vertices kept;
    kept.reserve(projected.size());
    // The tag carried through the simplification is the index in the original ring; copying from
    // there keeps the exact coordinates and the caller's own tags.
    for (const PlanarPoint& p : projected)
        kept.push_back(ring[std::size_t(p.tag)]);
    ring.swap(kept);
    return SC_SUCCESS;
}

std::uint32_t Measure(const Vertices& ring, const IProjection* source, const IProjection* target, BaseNumber& area,
                      BaseNumber& perimeter)
{
    if (source == nullptr || target == nullptr || ring.size() < 3)
        return SC_FAIL;
    Vertices projected = ring;
    for (PlanarPoint& p : projected)
        ProjectCoordinates(source, target, p.x, p.y);
    UnitOfMeasure* unit = target->GetUnitOfMeasure();
    // Written before the area, so a failure on the area leaves perimeter already changed.
    if (perimeter.SetValue(Perimeter(projected), unit) != SC_SUCCESS)
        return SC_FAIL;
    // The area keeps its sign: a ring that is clockwise in target gives a negative value.
    if (area.SetValue(SignedArea(projected), SquareOf(unit)) != SC_SUCCESS)
        return SC_FAIL;
    return SC_SUCCESS;
}

int FindIntersectionForward(const Vertices& ring, const PlanarPoint& a, const PlanarPoint& b, int from, int to,
                            PlanarPoint& crossing, double& along)
{
    const int n = int(ring.size());
    if (n < 2 || from < 0 || from >= n || to < 0 || to >= n)
        return -1;
    // With 5 vertices, from = 3 and to = 1, the count is 3 and edges 4, 0 and 1 are tested. When
    // from equals to, the count is 0 and the result is -1.
    const int count = (n + to - from) % n;
    const double length = planar::Distance(a, b);
    for (int k = 0; k < count; ++k) {
        const int edge = (from + 1 + k) % n;
        // The first hit in walking order ends the search; it need not be the one nearest to a.
        // Without a hit, crossing and along stay as they were.
        if (planar::SegmentIntersection(a, b, ring[std::size_t(edge)], ring[std::size_t((edge + 1) % n)], false, 0.0,
                                        crossing)) {
            along = length > 0.0 ? planar::Distance(a, crossing) / length : 0.0;
            return edge;
        }
    }
    return -1;
}

int FindIntersectionBackward(const Vertices& ring, const PlanarPoint& a, const PlanarPoint& b, int from, int to,
                             PlanarPoint& crossing, double& along)
{
    const int n = int(ring.size());
    if (n < 2 || from < 0 || from >= n || to < 0 || to >= n)
        return -1;
    // With 5 vertices, from = 1 and to = 3, the count is 3 and the edges with lower vertices 0, 4
    // and 3 are tested.
    const int count = (n + from - to) % n;
    const double length = planar::Distance(a, b);
    for (int k = 0; k < count; ++k) {
        // from - k turns negative once the walk passes vertex 0, and % keeps that sign, so n is
        // added before the second remainder.
        const int upper = ((from - k) % n + n) % n;
        const int lower = (upper - 1 + n) % n;
        if (planar::SegmentIntersection(a, b, ring[std::size_t(upper)], ring[std::size_t(lower)], false, 0.0,
                                        crossing)) {
            along = length > 0.0 ? planar::Distance(a, crossing) / length : 0.0;
            return lower;
        }
    }
    return -1;
}

void CrossingsWithEdge(const Vertices& ring, std::size_t i, const PlanarPoint& a, const PlanarPoint& b,
                       std::vector<PolygonCrossing>& out)
{
    const std::size_t n = ring.size();
    const PlanarPoint& p = ring[i];
    const PlanarPoint& q = ring[Next(i, n)];
    const double o1 = planar::Orientation(a, b, p);
    const double o2 = planar::Orientation(a, b, q);
    const std::int32_t edge = std::int32_t(i);
    if (o1 == 0.0 && o2 == 0.0) {
        // Collinear: the overlap of the edge with the line, if any.
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        const double lengthSquared = dx * dx + dy * dy;
        if (lengthSquared == 0.0)
            return;
        auto along = [&](const PlanarPoint& v) { return ((v.x - a.x) * dx + (v.y - a.y) * dy) / lengthSquared; };
        // The edge's range along a -> b, cut to the segment's own range of 0 to 1. Using the
        // smaller and larger value puts start and end in the line's direction even when the edge
        // runs against it.
        const double lo = std::max(0.0, std::min(along(p), along(q)));
        const double hi = std::min(1.0, std::max(along(p), along(q)));
        if (lo > hi)
            return;
        const PlanarPoint start{a.x + lo * dx, a.y + lo * dy, -1};
        const PlanarPoint end{a.x + hi * dx, a.y + hi * dy, -1};
        // A single shared point is reported only at the edge's start p; at q it is left to the
        // next edge, which starts there, so a vertex is not reported twice.
        if (lo < hi)
            out.push_back(PolygonCrossing{PolygonCrossing::RunAlongEdge, start, end, edge});
        else if (start == p)
            out.push_back(PolygonCrossing{PolygonCrossing::VertexTouched, p, p, edge});
        return;
    }
    if (o1 == 0.0) {
        // The edge starts on the line: a vertex touched when it lies on the
        // segment. An edge ending on the line leaves that vertex to the next.
        if (planar::WithinBox(a, b, p))
            out.push_back(PolygonCrossing{PolygonCrossing::VertexTouched, p, p, edge});
        return;
    }
    // Ends on the same side cannot be crossed.
    if (o2 == 0.0 || (o1 > 0.0) == (o2 > 0.0))
        return;
    const double o3 = planar::Orientation(p, q, a);
    const double o4 = planar::Orientation(p, q, b);
    // Only a and b strictly on one side of the edge's line are refused, so a segment that merely
    // ends on the edge counts as a crossing.
    if ((o3 > 0.0 && o4 > 0.0) || (o3 < 0.0 && o4 < 0.0))
        return;
    // o1 and o2 differ in sign, so the edge's ends are on both sides.
    const double s = o1 / (o1 - o2);
    // The orientations are proportional to the distances from the line: o1 = 3 and o2 = -1 give s
    // = 0.75, three quarters of the way from p to q.
    const PlanarPoint at{p.x + s * (q.x - p.x), p.y + s * (q.y - p.y), -1};
    out.push_back(PolygonCrossing{PolygonCrossing::EdgeCrossed, at, at, edge});
}

void SortCrossings(const PlanarPoint& a, std::vector<PolygonCrossing>& crossings)
{
    // A run along an edge is placed by its first point, the end nearer to a. The edge index
    // settles equal distances, since std::sort does not preserve the order of ties.
    std::sort(crossings.begin(), crossings.end(), [&](const PolygonCrossing& l, const PolygonCrossing& r) {
        const double dl = planar::Distance(a, l.first);
        const double dr = planar::Distance(a, r.first);
        return dl != dr ? dl < dr : l.edge < r.edge;
    });
}

void FindCrossings(const Vertices& ring, const PlanarPoint& a, const PlanarPoint& b, std::vector<PolygonCrossing>& out)
{
    // Cleared before the size check, so a ring that is too small yields an empty list and no
    // earlier results; CrossingsWithEdge itself only appends.
    out.clear();
    if (ring.size() < 2)
        return;
    for (std::size_t i = 0; i < ring.size(); ++i)
        CrossingsWithEdge(ring, i, a, b, out);
    SortCrossings(a, out);
}

}  // namespace PolygonGeometry
