#pragma once

#include <cstdint>

#include "SpatialLibrary/PlanarPoint.hpp"

class BaseNumber;
class IPoint;
class IProjection;

// A segment between two library points that it keeps but does not own. Every
// measurement converts the points into the projection it is given; points
// that receive a result are written in their own projection.
class LineSegment {
public:
    LineSegment() = default;
    LineSegment(IPoint* point1, IPoint* point2) : m_point1(point1), m_point2(point2) {}
    virtual ~LineSegment() = default;

    void SetPoints(IPoint* point1, IPoint* point2)
    {
        m_point1 = point1;
        m_point2 = point2;
    }
    void SetPoint1(IPoint* point) { m_point1 = point; }
    void SetPoint2(IPoint* point) { m_point2 = point; }
    IPoint* GetPoint1() const { return m_point1; }
    IPoint* GetPoint2() const { return m_point2; }

    // The two points in projection; false when a point is missing.
    bool GetEnds(const IProjection* projection, PlanarPoint& first, PlanarPoint& second) const;

    std::uint32_t GetLength(const IProjection* projection, BaseNumber& out) const;
    // Perpendicular distance of point from the line through the two points,
    // in the projection's unit; when isSigned, positive to the right of the
    // direction from the first point to the second.
    std::uint32_t GetSignedDistance(const IPoint* point, const IProjection* projection, BaseNumber& out,
                                    bool isSigned) const;
    // True, with the crossing written into out (when given), when this segment
    // (its whole line when extended) crosses other; each end may be missed by
    // up to tolerance. Parallel segments do not cross; collinear overlapping
    // ones cross at the overlap point nearest this segment's first point.
    bool Intersect(const LineSegment& other, const IProjection* projection, IPoint* out, bool extended,
                   double tolerance) const;
    // The extents first (a cheap refusal), then Intersect.
    bool Intersects(const LineSegment& other, const IProjection* projection, IPoint* out) const;
    // The crossings (0 to 2) of this segment with the arc of radius |r| that
    // belongs to guide; see the implementation for the rules.
    int IntersectWithArc(const LineSegment& guide, IPoint* out[2], double r, const IProjection* projection,
                         float tolerance) const;
    // Points along the arc of radius |r| from the first point to the second,
    // at most count of them; the number written.
    int GetArcPoints(IPoint** out, double r, const IProjection* projection, int count) const;

private:
    IPoint* m_point1 = nullptr;
    IPoint* m_point2 = nullptr;
};

// The ends of each segment lie on opposite sides of the other's line, or an
// end of one lies on the other (coordinates as stored in the points).
bool SegmentsCross(const IPoint* a1, const IPoint* a2, const IPoint* b1, const IPoint* b2);
