#pragma once

#include "SpatialLibrary/PlanarPoint.hpp"

// The planar primitives under segments, arcs and polygons. All coordinates
// are in one projection.
namespace planar {

inline double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// > 0 when r lies to the left of the direction p -> q, < 0 to the right, 0 on
// the line.
inline double Orientation(const PlanarPoint& p, const PlanarPoint& q, const PlanarPoint& r)
{
    return Cross(q.x - p.x, q.y - p.y, r.x - p.x, r.y - p.y);
}

// r, known to lie on the line through p and q, lies within the segment.
bool WithinBox(const PlanarPoint& p, const PlanarPoint& q, const PlanarPoint& r, double widen = 0.0);

// The ends of each segment lie on opposite sides of the other's line, or an
// end of one lies on the other. Parallel segments that do not touch do not.
bool SegmentsCross(const PlanarPoint& a1, const PlanarPoint& a2, const PlanarPoint& b1, const PlanarPoint& b2);

// Where segment a crosses segment b (a as a whole line when extendA). Each end
// may be missed by up to tolerance along its segment. Parallel segments do
// not cross; collinear overlapping ones cross at the overlap point nearest
// a1.
bool SegmentIntersection(const PlanarPoint& a1, const PlanarPoint& a2, const PlanarPoint& b1, const PlanarPoint& b2,
                         bool extendA, double tolerance, PlanarPoint& out);

// Distance of p from the line through a and b (from a when they coincide);
// positive to the right of a -> b.
double SignedDistanceToLine(const PlanarPoint& a, const PlanarPoint& b, const PlanarPoint& p);

double Distance(const PlanarPoint& a, const PlanarPoint& b);

}  // namespace planar
