/*
 * Decides whether segments touch and where they cross, using cross products and their signs.
 * SegmentsCross answers yes or no with exact orientation tests, while SegmentIntersection solves
 * for the point with a tolerance and passes zero-length and collinear input to the local helpers.
 * The functions keep no state, and an output point is written only on success.
 */
#include "SpatialLibrary/PlanarGeometry.hpp"

#include <algorithm>
#include <cmath>

namespace planar {

bool WithinBox(const PlanarPoint& p, const PlanarPoint& q, const PlanarPoint& r, double widen)
{
    return r.x >= std::min(p.x, q.x) - widen && r.x <= std::max(p.x, q.x) + widen &&
           r.y >= std::min(p.y, q.y) - widen && r.y <= std::max(p.y, q.y) + widen;
}

bool SegmentsCross(const PlanarPoint& a1, const PlanarPoint& a2, const PlanarPoint& b1, const PlanarPoint& b2)
{
    const double o1 = Orientation(a1, a2, b1);
    const double o2 = Orientation(a1, a2, b2);
    const double o3 = Orientation(b1, b2, a1);
    const double o4 = Orientation(b1, b2, a2);
    // Both segments must straddle the other's line. For a from (0,0) to (4,0) and b from (2,-1) to
    // (2,3), o1 and o2 are -4 and 12, o3 and o4 are 8 and -8, so they cross.
    if (((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0)))
        return true;
    // A zero orientation only puts the end on the other's infinite line; the box test then tells
    // whether it lies between the ends.
    return (o1 == 0 && WithinBox(a1, a2, b1)) || (o2 == 0 && WithinBox(a1, a2, b2)) ||
           (o3 == 0 && WithinBox(b1, b2, a1)) || (o4 == 0 && WithinBox(b1, b2, a2));
}

double Distance(const PlanarPoint& a, const PlanarPoint& b) { return std::hypot(b.x - a.x, b.y - a.y); }

double SignedDistanceToLine(const PlanarPoint& a, const PlanarPoint& b, const PlanarPoint& p)
{
    const double length = Distance(a, b);
    if (length == 0.0)
        return Distance(a, p);
    // Orientation is twice the triangle's area, so dividing by the base gives the height. For a
    // (0,0), b (10,0) and p (3,-2) it is -20, and the result is 2: p lies to the right.
    return -Orientation(a, b, p) / length;
}

namespace {

// Where the point p, known to lie on the line of b, meets segment b widened
// by tolerance.
bool PointOnSegment(const PlanarPoint& p, const PlanarPoint& b1, const PlanarPoint& b2, double tolerance)
{
    const double length = Distance(b1, b2);
    if (length == 0.0)
        return Distance(b1, p) <= tolerance;
    if (std::fabs(SignedDistanceToLine(b1, b2, p)) > tolerance)
        return false;
    // The distance of p's foot from b1, measured along b in coordinate units, so the tolerance
    // applies to it directly.
    const double along = ((p.x - b1.x) * (b2.x - b1.x) + (p.y - b1.y) * (b2.y - b1.y)) / length;
    return along >= -tolerance && along <= length + tolerance;
}

bool CollinearOverlap(const PlanarPoint& a1, const PlanarPoint& a2, const PlanarPoint& b1, const PlanarPoint& b2,
                      bool extendA, double tolerance, PlanarPoint& out)
{
    // Positions are fractions of a: 0 at a1, 1 at a2. Segment a must have some length, which
    // SegmentIntersection checks before it calls.
    const double dx = a2.x - a1.x;
    const double dy = a2.y - a1.y;
    const double lengthSquared = dx * dx + dy * dy;
    const double slack = tolerance / std::sqrt(lengthSquared);
    auto along = [&](const PlanarPoint& p) { return ((p.x - a1.x) * dx + (p.y - a1.y) * dy) / lengthSquared; };
    const double sb1 = along(b1);
    const double sb2 = along(b2);
    double lo = std::min(sb1, sb2) - slack;
    double hi = std::max(sb1, sb2) + slack;
    if (!extendA) {
        lo = std::max(lo, -slack);
        hi = std::min(hi, 1.0 + slack);
    }
    if (lo > hi)
        return false;
    // The overlap point nearest a1 is 0 clamped into the range; lo <= hi is required by
    // std::clamp. With a from 0 to 10, b from 4 to 6 and no tolerance, the range is 0.4 to 0.6 and
    // the point lies at 4.
    const double s = std::clamp(0.0, lo, hi);
    out = PlanarPoint{a1.x + s * dx, a1.y + s * dy, -1};
    return true;
}

}  // namespace

bool SegmentIntersection(const PlanarPoint& a1, const PlanarPoint& a2, const PlanarPoint& b1, const PlanarPoint& b2,
                         bool extendA, double tolerance, PlanarPoint& out)
{
    const double d1x = a2.x - a1.x;
    const double d1y = a2.y - a1.y;
    const double d2x = b2.x - b1.x;
    const double d2y = b2.y - b1.y;
    const double wx = b1.x - a1.x;
    const double wy = b1.y - a1.y;
    const double length1 = std::hypot(d1x, d1y);
    const double length2 = std::hypot(d2x, d2y);

    // A segment of no length is a point: it crosses where it lies.
    if (length1 == 0.0) {
        if (!PointOnSegment(a1, b1, b2, tolerance))
            return false;
        out = PlanarPoint{a1.x, a1.y, -1};
        return true;
    }
    if (length2 == 0.0) {
        // The foot of b1 on a's line, used only to test the position along a; the point reported
        // is b1 itself.
        const PlanarPoint on{a1.x + d1x * ((wx * d1x + wy * d1y) / (length1 * length1)),
                             a1.y + d1y * ((wx * d1x + wy * d1y) / (length1 * length1)), -1};
        if (std::fabs(SignedDistanceToLine(a1, a2, b1)) > tolerance)
            return false;
        if (!extendA && !PointOnSegment(on, a1, a2, tolerance))
            return false;
        out = PlanarPoint{b1.x, b1.y, -1};
        return true;
    }

    const double denominator = Cross(d1x, d1y, d2x, d2y);
    if (denominator == 0.0) {
        // Parallel directions: b1 off a's line means two separate lines, otherwise both segments
        // share one line.
        if (Cross(wx, wy, d1x, d1y) != 0.0)
            return false;
        return CollinearOverlap(a1, a2, b1, b2, extendA, tolerance, out);
    }
    // Solves a1 + t * d1 = b1 + u * d2. For a from (0,0) to (4,0) and b from (2,-1) to (2,3) the
    // denominator is 16, t is 0.5 and u is 0.25, which gives (2,0).
    const double t = Cross(wx, wy, d2x, d2y) / denominator;
    const double u = Cross(wx, wy, d1x, d1y) / denominator;
    // t and u are fractions, so the tolerance is divided by the segment's length before it is
    // compared with them.
    const double slack2 = tolerance / length2;
    if (u < -slack2 || u > 1.0 + slack2)
        return false;
    if (!extendA) {
        const double slack1 = tolerance / length1;
        if (t < -slack1 || t > 1.0 + slack1)
            return false;
    }
    out = PlanarPoint{a1.x + t * d1x, a1.y + t * d1y, -1};
    return true;
}

}  // namespace planar
