#pragma once

#include <cstdint>
#include <vector>

#include "SpatialLibrary/PlanarPoint.hpp"

class BaseNumber;
class IProjection;

// Where a line meets a polygon's boundary.
struct PolygonCrossing {
    enum Kind : std::int32_t {
        // An edge crossed at one point (first).
        EdgeCrossed = 1,
        // A run along an edge: first and second are the overlap's ends, in the
        // line's direction.
        RunAlongEdge = 2,
        // A vertex touched (first).
        VertexTouched = 3,
    };
    std::int32_t kind = EdgeCrossed;
    PlanarPoint first;
    PlanarPoint second;
    // The boundary edge met: it runs from vertex edge to vertex edge + 1.
    std::int32_t edge = -1;
};

// The geometry of one polygon ring given as its vertex sequence in one planar
// projection; the edge from the last vertex back to the first is implied.
// Polygon parts of layers run these on their vertices.
namespace PolygonGeometry {

using Vertices = std::vector<PlanarPoint>;

// Even-odd rule over every edge.
bool IsPointInside(const Vertices& ring, double x, double y);
// The even-odd rule's test of one edge: a ray from (x, y) towards +x crosses
// the edge from a to b. Shared with the grid so that both always agree.
bool RayCrossesEdge(const PlanarPoint& a, const PlanarPoint& b, double x, double y);

// Positive for counter-clockwise rings.
double SignedArea(const Vertices& ring);
// Including the closing edge.
double Perimeter(const Vertices& ring);
// False below 3 vertices or when two edges that do not share a vertex of the
// sequence meet.
bool IsSimple(const Vertices& ring);

// Cuts the ring at each self-crossing and keeps the loop of larger area.
// SC_FAIL (ring left as it was cut) when fewer than 3 vertices remain.
std::uint32_t RemoveLoops(Vertices& ring);
// Drops each vertex equal to the one before it (the first counts as after the
// last). SC_FAIL when fewer than 3 remain.
std::uint32_t RemoveConsecutiveDuplicates(Vertices& ring);
// Drops vertices nearer than ssrTolerance to the last kept one, then those
// within dpTolerance of the Douglas-Peucker line. Both tolerances in the
// ring's unit. SC_FAIL, leaving the ring unchanged, when fewer than 3 would
// remain.
std::uint32_t Simplify(Vertices& ring, double dpTolerance, double ssrTolerance);
// The same for a ring in source (any projection): measured in a local
// projection at the ring's first latitude, in the unit of dpTolerance.
std::uint32_t Simplify(Vertices& ring, const IProjection* source, const BaseNumber& dpTolerance,
                       const BaseNumber& ssrTolerance);
// Area (in the square of target's unit) and perimeter (in target's unit) of a
// ring given in source.
std::uint32_t Measure(const Vertices& ring, const IProjection* source, const IProjection* target, BaseNumber& area,
                      BaseNumber& perimeter);

// Walks the edges upward from edge from + 1, testing (n + to - from) mod n of
// them against the segment a -> b; the index of the first edge hit (with the
// crossing and its fraction along a -> b written), or -1. A range outside the
// ring, or a ring of fewer than 2 vertices, is refused with -1.
int FindIntersectionForward(const Vertices& ring, const PlanarPoint& a, const PlanarPoint& b, int from, int to,
                            PlanarPoint& crossing, double& along);
// The same downward: (n + from - to) mod n edges, the first from vertex from
// to vertex from - 1; the edge's lower vertex index, or -1.
int FindIntersectionBackward(const Vertices& ring, const PlanarPoint& a, const PlanarPoint& b, int from, int to,
                             PlanarPoint& crossing, double& along);

// Where the segment a -> b meets edge i of the ring, appended to out.
void CrossingsWithEdge(const Vertices& ring, std::size_t i, const PlanarPoint& a, const PlanarPoint& b,
                       std::vector<PolygonCrossing>& out);
// Every meeting of a -> b with the boundary, by testing every edge, in the
// order of their distance from a (ties by edge).
void FindCrossings(const Vertices& ring, const PlanarPoint& a, const PlanarPoint& b, std::vector<PolygonCrossing>& out);
// Puts crossings in the order FindCrossings reports them.
void SortCrossings(const PlanarPoint& a, std::vector<PolygonCrossing>& crossings);

}  // namespace PolygonGeometry
