#include "SpatialLibrary/LineSegment.hpp"

#include <algorithm>
#include <cmath>

#include "OSWrapper/StatusCodes.hpp"
#include "RepresentationSystem/BaseNumber.hpp"
#include "SpatialLibrary/IPoint.hpp"
#include "SpatialLibrary/IProjection.hpp"
#include "SpatialLibrary/PlanarGeometry.hpp"

namespace {

constexpr double kPi = 3.14159265359;
constexpr double kTwoPi = 2.0 * kPi;
// Arc points are this many units of arc length apart.
constexpr double kArcPointSpacing = 10.0;
// Radii and chord excesses up to this are treated as no arc and as a
// semicircle.
constexpr double kArcSlack = 0.01;

PlanarPoint At(const IPoint* point, const IProjection* projection)
{
    PlanarPoint p;
    point->GetXYIn(projection, p.x, p.y);
    return p;
}

void Write(IPoint* out, const IProjection* projection, const PlanarPoint& p)
{
    if (out != nullptr)
        out->SetXYFrom(projection, p.x, p.y);
}

// The circle of radius |r| through the guide's two points whose centre lies
// to the left of first -> second for r > 0 and to the right for r < 0, at the
// guide's midpoint when no such circle exists or |r| is below tolerance.
PlanarPoint ArcCentre(const PlanarPoint& g1, const PlanarPoint& g2, double r, double tolerance)
{
    const PlanarPoint mid{(g1.x + g2.x) * 0.5, (g1.y + g2.y) * 0.5, -1};
    const double length = planar::Distance(g1, g2);
    if (std::fabs(r) < tolerance || length == 0.0)
        return mid;
    const double half = length * 0.5;
    const double squared = r * r - half * half;
    const double offset = squared > 0.0 ? std::sqrt(squared) : 0.0;
    // The left normal of the direction (x east, y north).
    const double leftX = -(g2.y - g1.y) / length;
    const double leftY = (g2.x - g1.x) / length;
    const double side = r > 0.0 ? 1.0 : -1.0;
    return PlanarPoint{mid.x + side * offset * leftX, mid.y + side * offset * leftY, -1};
}

double NormalizedAngle(double angle)
{
    angle = std::fmod(angle, kTwoPi);
    return angle < 0.0 ? angle + kTwoPi : angle;
}

// The angle of p around c from start, counter-clockwise for r > 0 and
// clockwise for r < 0, in [0, 2 pi).
double SweepFrom(const PlanarPoint& c, const PlanarPoint& start, const PlanarPoint& p, double r)
{
    const double a = NormalizedAngle(std::atan2(p.y - c.y, p.x - c.x) - std::atan2(start.y - c.y, start.x - c.x));
    return r > 0.0 ? a : NormalizedAngle(-a);
}

bool SameWithin(const PlanarPoint& a, const PlanarPoint& b, double tolerance)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}

bool OnSegment(const PlanarPoint& s1, const PlanarPoint& s2, const PlanarPoint& p, double tolerance)
{
    return planar::WithinBox(s1, s2, p, tolerance) && std::fabs(planar::SignedDistanceToLine(s1, s2, p)) <= tolerance;
}

// The arc that the guide (g1 -> g2) defines with r: see ArcCentre; it runs
// the shorter way from g1 to g2.
struct Arc {
    PlanarPoint g1;
    PlanarPoint g2;
    double r;
    double tolerance;
    PlanarPoint centre;

    Arc(const PlanarPoint& first, const PlanarPoint& second, double radius, double tol)
        : g1(first), g2(second), r(radius), tolerance(tol), centre(ArcCentre(first, second, radius, tol))
    {
    }

    bool Contains(const PlanarPoint& p) const
    {
        if (SameWithin(p, g1, tolerance) || SameWithin(p, g2, tolerance))
            return true;
        if (std::fabs(planar::Distance(centre, p) - std::fabs(r)) > tolerance)
            return false;
        return SweepFrom(centre, g1, p, r) <= SweepFrom(centre, g1, g2, r);
    }
};

}  // namespace

bool LineSegment::GetEnds(const IProjection* projection, PlanarPoint& first, PlanarPoint& second) const
{
    if (m_point1 == nullptr || m_point2 == nullptr)
        return false;
    first = At(m_point1, projection);
    second = At(m_point2, projection);
    return true;
}

std::uint32_t LineSegment::GetLength(const IProjection* projection, BaseNumber& out) const
{
    PlanarPoint a, b;
    if (projection == nullptr || !GetEnds(projection, a, b))
        return SC_PARAMETER_ERROR;
    return out.SetValue(planar::Distance(a, b), projection->GetUnitOfMeasure());
}

std::uint32_t LineSegment::GetSignedDistance(const IPoint* point, const IProjection* projection, BaseNumber& out,
                                             bool isSigned) const
{
    PlanarPoint a, b;
    if (point == nullptr || projection == nullptr || !GetEnds(projection, a, b))
        return SC_PARAMETER_ERROR;
    const double distance = planar::SignedDistanceToLine(a, b, At(point, projection));
    return out.SetValue(isSigned ? distance : std::fabs(distance), projection->GetUnitOfMeasure());
}

bool LineSegment::Intersect(const LineSegment& other, const IProjection* projection, IPoint* out, bool extended,
                            double tolerance) const
{
    PlanarPoint a1, a2, b1, b2, crossing;
    if (!GetEnds(projection, a1, a2) || !other.GetEnds(projection, b1, b2))
        return false;
    if (!planar::SegmentIntersection(a1, a2, b1, b2, extended, tolerance, crossing))
        return false;
    Write(out, projection, crossing);
    return true;
}

bool LineSegment::Intersects(const LineSegment& other, const IProjection* projection, IPoint* out) const
{
    PlanarPoint a1, a2, b1, b2;
    if (!GetEnds(projection, a1, a2) || !other.GetEnds(projection, b1, b2))
        return false;
    if (std::max(a1.x, a2.x) < std::min(b1.x, b2.x) || std::max(b1.x, b2.x) < std::min(a1.x, a2.x) ||
        std::max(a1.y, a2.y) < std::min(b1.y, b2.y) || std::max(b1.y, b2.y) < std::min(a1.y, a2.y))
        return false;
    return Intersect(other, projection, out, false, 0.0);
}

int LineSegment::IntersectWithArc(const LineSegment& guide, IPoint* out[2], double r, const IProjection* projection,
                                  float tolerance) const
{
    PlanarPoint s1, s2, g1, g2;
    if (out == nullptr || !GetEnds(projection, s1, s2) || !guide.GetEnds(projection, g1, g2))
        return 0;
    const double t = tolerance;
    const Arc arc(g1, g2, r, t);

    // (1) The infinite line of this segment against the circle.
    PlanarPoint roots[2];
    int rootCount = 0;
    const double dx = s2.x - s1.x;
    const double dy = s2.y - s1.y;
    const double a = dx * dx + dy * dy;
    if (a > 0.0) {
        const double fx = s1.x - arc.centre.x;
        const double fy = s1.y - arc.centre.y;
        const double b = 2.0 * (dx * fx + dy * fy);
        const double c = fx * fx + fy * fy - r * r;
        const double discriminant = b * b - 4.0 * a * c;
        if (discriminant > 0.0) {
            const double root = std::sqrt(discriminant);
            for (double k : {(-b - root) / (2.0 * a), (-b + root) / (2.0 * a)})
                roots[rootCount++] = PlanarPoint{s1.x + k * dx, s1.y + k * dy, -1};
        } else if (discriminant == 0.0) {
            const double k = -b / (2.0 * a);
            roots[rootCount++] = PlanarPoint{s1.x + k * dx, s1.y + k * dy, -1};
        }
    }

    // (2) A root counts on this segment and on the arc, once.
    PlanarPoint counted[2];
    int written = 0;
    for (int i = 0; i < rootCount; ++i) {
        const PlanarPoint& p = roots[i];
        if (!OnSegment(s1, s2, p, t) || !arc.Contains(p))
            continue;
        if (written == 1 && SameWithin(p, counted[0], t))
            continue;
        counted[written] = p;
        Write(out[written], projection, p);
        ++written;
    }
    if (written > 0)
        return written;

    // (3) The fall-backs: the ends of this segment on the guide's arc, then
    // the guide's ends on the arc this segment defines.
    const Arc own(s1, s2, r, t);
    auto onOwn = [&](const PlanarPoint& p) {
        return std::fabs(r) < t ? OnSegment(s1, s2, p, t) : own.Contains(p);
    };
    for (const PlanarPoint* candidate : {&s1, &s2}) {
        if (arc.Contains(*candidate)) {
            Write(out[0], projection, *candidate);
            return 1;
        }
    }
    for (const PlanarPoint* candidate : {&g1, &g2}) {
        if (onOwn(*candidate)) {
            Write(out[0], projection, *candidate);
            return 1;
        }
    }
    return 0;
}

int LineSegment::GetArcPoints(IPoint** out, double r, const IProjection* projection, int count) const
{
    PlanarPoint p1, p2;
    if (out == nullptr || count <= 0 || !GetEnds(projection, p1, p2))
        return 0;
    const double radius = std::fabs(r);
    const double chord = planar::Distance(p1, p2);
    const double half = chord * 0.5;
    if (radius <= kArcSlack || half - radius > kArcSlack) {
        Write(out[0], projection, p1);
        if (count == 1)
            return 1;
        Write(out[1], projection, p2);
        return 2;
    }
    const double angle = half >= radius ? kPi : 2.0 * std::asin(chord / (2.0 * radius));
    const PlanarPoint centre = ArcCentre(p1, p2, r, 0.0);
    const double start = std::atan2(p1.y - centre.y, p1.x - centre.x);
    const double direction = r > 0.0 ? 1.0 : -1.0;

    Write(out[0], projection, p1);
    if (count == 1)
        return 1;
    // Steps of 10 units of arc length, unless that would take more points
    // than the caller has room for: then count - 1 equal steps.
    double step = kArcPointSpacing / radius;
    int steps = static_cast<int>(std::ceil(angle / step - 1e-9));
    if (steps > count - 1) {
        steps = count - 1;
        step = angle / steps;
    }
    for (int k = 1; k <= steps; ++k) {
        if (k == steps) {
            Write(out[k], projection, p2);
            return k + 1;
        }
        const double a = start + direction * k * step;
        Write(out[k], projection, PlanarPoint{centre.x + radius * std::cos(a), centre.y + radius * std::sin(a), -1});
    }
    return steps + 1;
}

bool SegmentsCross(const IPoint* a1, const IPoint* a2, const IPoint* b1, const IPoint* b2)
{
    if (a1 == nullptr || a2 == nullptr || b1 == nullptr || b2 == nullptr)
        return false;
    const IProjection* projection = a1->GetSourceProjection();
    return planar::SegmentsCross(At(a1, projection), At(a2, projection), At(b1, projection), At(b2, projection));
}
