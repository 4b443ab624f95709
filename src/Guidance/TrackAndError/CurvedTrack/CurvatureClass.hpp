#pragma once

#include <cstdint>

class CurvedTrackLineSegment;

// The curvature of a curved track at the vehicle, from the segment it is on
// and its neighbours, with the heading deviation and lateral offset of a
// smooth curve through the segment ends. Local millimetre frame; radians
// inside, positive curvature for a left turn.
class CurvatureClass {
public:
    CurvatureClass() = default;
    virtual ~CurvatureClass() = default;

    void Reset();
    void SetRestart(bool restart) { m_restart = restart; }
    // 1 when computed; 0 (outputs 0, window restarted) with fewer than two
    // segments or 99999.9 mm or more off the segment.
    int Compute(std::uint32_t segmentCount, const CurvedTrackLineSegment& current, const CurvedTrackLineSegment& next,
                double along, double cross, bool moved);

    // Degrees per metre.
    float GetCurvature() const;
    // Degrees.
    double GetHeadingDeviation() const;
    double GetLateralOffset() const { return m_lateralOffset; }
    // 0 beyond 1e8 mm either way.
    double GetRadius() const;
    double GetOffsetPointEast() const;
    double GetOffsetPointNorth() const;
    // a2 - a1 (radians in [0, 2 pi]) brought into (-pi, pi]; positive for a
    // clockwise turn from a1 to a2.
    static void HeadingDifference(double a1, double a2, double& difference);

private:
    void TakeWindow(const CurvedTrackLineSegment& current, const CurvedTrackLineSegment& next, std::uint32_t count);
    static double CompassHeading(double dEast, double dNorth);

    bool m_restart = true;
    double m_vertexCurvature1 = 0.0;
    double m_vertexCurvature2 = 0.0;
    double m_referenceEast = 0.0;
    double m_referenceNorth = 0.0;
    double m_p1East = 0.0, m_p1North = 0.0;
    double m_p2East = 0.0, m_p2North = 0.0;
    double m_p3East = 0.0, m_p3North = 0.0;
    double m_theta0 = 0.0;
    double m_theta1 = 0.0;
    double m_theta2 = 0.0;
    double m_length0 = 0.0;
    double m_length1 = 0.0;
    double m_length2 = 0.0;
    double m_curvature = 0.0;
    double m_headingDeviation = 0.0;
    double m_lateralOffset = 0.0;
    double m_radius = 0.0;
};
