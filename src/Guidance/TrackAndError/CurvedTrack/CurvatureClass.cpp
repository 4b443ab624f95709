/*
 * Computes the curvature of a recorded curve at the vehicle's position, together with a sideways
 * offset and heading deviation from the current segment. Compute keeps a window of three points,
 * P1 and P2 from the current segment and P3 from the next, plus the length and heading of the
 * segment before. The getters convert the results of the last Compute, so they must be called
 * after it. Lengths are in millimetres and angles in radians inside.
 */
#include "CurvedTrack/CurvatureClass.hpp"

#include <algorithm>
#include <cmath>

#include "CurvedTrack/CurveConstants.hpp"

#include "CurvedTrack/CurvedTrackLineSegment.hpp"

namespace {

using namespace curve;

// 180 / pi degrees per radian times 1000 millimetres per metre. A radius of 10 m is 0.0001 radians
// per millimetre, which gives about 5.73 degrees per metre.
constexpr double kDegreesPerMetrePerRadianPerMm = 57295.77951307855;
// Farther off the segment than this the vehicle is not following the curve.
constexpr double kFarOffTrack = 99999.9;
constexpr double kLargestRadius = 100000000.0;

}  // namespace

void CurvatureClass::Reset()
{
    m_restart = true;
    m_vertexCurvature1 = m_vertexCurvature2 = 0.0;
    m_theta0 = m_theta1 = m_theta2 = 0.0;
    m_length0 = m_length1 = m_length2 = 0.0;
    m_curvature = m_headingDeviation = m_lateralOffset = m_radius = 0.0;
}

double CurvatureClass::CompassHeading(double dEast, double dNorth)
{
    const double t = std::atan2(dNorth, dEast);
    // Turns the angle counted anticlockwise from east into a heading clockwise from north, in the
    // range 0 to below 2 pi. East (t = 0) gives pi / 2; west (t = pi) gives -pi / 2 and, after the
    // correction below, 3 pi / 2.
    double heading = t > -kHalfPi ? kHalfPi - t : -(t + kThreeHalfPi);
    if (heading < 0.0)
        heading += kTwoPi;
    return heading;
}

void CurvatureClass::TakeWindow(const CurvedTrackLineSegment& current, const CurvedTrackLineSegment& next,
                                std::uint32_t count)
{
    m_p1East = current.GetStartEast();
    m_p1North = current.GetStartNorth();
    m_p2East = current.GetEndEast();
    m_p2North = current.GetEndNorth();
    if (count >= 2) {
        m_p3East = next.GetEndEast();
        m_p3North = next.GetEndNorth();
    } else {
        // Without a next segment P2 is mirrored: P1 (0, 0) and P2 (0, 5000) give P3 (0, 10000).
        // Length and heading repeat, so there is no turn at P2.
        m_p3East = 2.0 * m_p2East - m_p1East;
        m_p3North = 2.0 * m_p2North - m_p1North;
    }
    m_length1 = std::hypot(m_p2East - m_p1East, m_p2North - m_p1North);
    m_length2 = std::hypot(m_p3East - m_p2East, m_p3North - m_p2North);
    m_theta1 = CompassHeading(m_p2East - m_p1East, m_p2North - m_p1North);
    m_theta2 = CompassHeading(m_p3East - m_p2East, m_p3North - m_p2North);
}

int CurvatureClass::Compute(std::uint32_t segmentCount, const CurvedTrackLineSegment& current,
                            const CurvedTrackLineSegment& next, double along, double cross, bool moved)
{
    // 1. The window of three points.
    if (m_restart) {
        TakeWindow(current, next, segmentCount);
        // No earlier segment is known after a restart. Copying the current one makes the turn at
        // P1 zero.
        m_length0 = m_length1;
        m_theta0 = m_theta1;
        m_restart = false;
    } else if (moved) {
        // The old values must be saved before TakeWindow overwrites them. The caller has to pass
        // moved whenever the current segment changes, or the window stays on the old points.
        m_theta0 = m_theta1;
        m_length0 = m_length1;
        TakeWindow(current, next, segmentCount);
    }

    // 3. The vehicle's foot point on the current segment.
    const double length = current.GetLength();
    // The foot point is held at the segment's ends, and a segment of length 0 takes this branch so
    // that nothing is divided by it.
    if (along < 0.0 || length == 0.0) {
        m_referenceEast = m_p1East;
        m_referenceNorth = m_p1North;
    } else if (along > length) {
        m_referenceEast = m_p2East;
        m_referenceNorth = m_p2North;
    } else {
        m_referenceEast = m_p1East + (m_p2East - m_p1East) * along / length;
        m_referenceNorth = m_p1North + (m_p2North - m_p1North) * along / length;
    }

    // The negated comparison also catches a cross that is not a number. The foot point is already
    // set, so the offset point then equals it. The next call builds a new window.
    if (segmentCount <= 1 || !(std::fabs(cross) < kFarOffTrack) || m_length1 == 0.0) {
        m_restart = true;
        m_curvature = m_headingDeviation = m_lateralOffset = 0.0;
        return 0;
    }

    // Curvature: the turns at both ends spread over the mean of the lengths
    // beside them, interpolated along the segment.
    const double dE = static_cast<double>(static_cast<float>(m_referenceEast - m_p1East));
    const double dN = static_cast<double>(static_cast<float>(m_referenceNorth - m_p1North));
    const double s = std::clamp((dE * (m_p2East - m_p1East) + dN * (m_p2North - m_p1North)) / m_length1, 0.0, m_length1);
    double delta01 = 0.0;
    double delta12 = 0.0;
    HeadingDifference(m_theta0, m_theta1, delta01);
    HeadingDifference(m_theta1, m_theta2, delta12);
    // The turn divided by the mean of the two lengths. A turn of 0.1 between segments of 1000 and
    // 3000 gives 0.2 / 4000 = 0.00005, a radius of 20 m.
    const double kappa01 = 2.0 * delta01 / (m_length0 + m_length1);
    const double kappa12 = 2.0 * delta12 / (m_length1 + m_length2);
    const double kappa = kappa01 + (kappa12 - kappa01) * s / m_length1;
    // A clockwise turn has a positive heading difference, so right turns get a negative curvature.
    m_curvature = -kappa;
    m_vertexCurvature1 = -kappa01;
    m_vertexCurvature2 = -kappa12;
    m_radius = m_curvature != 0.0 ? 1.0 / m_curvature : 0.0;

    // Offset: a cubic through P1 and P2 whose end tangents bisect the turns.
    const double alpha1 = delta01 / 2.0;
    const double alpha2 = delta12 / 2.0;
    const double l = m_length1;
    m_headingDeviation = alpha1 - (4.0 * alpha1 + 2.0 * alpha2) * s / l + 3.0 * (alpha1 + alpha2) * s * s / (l * l);
    m_lateralOffset = alpha1 * s - (2.0 * alpha1 + alpha2) * s * s / l + (alpha1 + alpha2) * s * s * s / (l * l);
    return 1;
}

float CurvatureClass::GetCurvature() const
{
    return static_cast<float>(m_curvature * kDegreesPerMetrePerRadianPerMm);
}

double CurvatureClass::GetHeadingDeviation() const { return m_headingDeviation * kDegreesPerRadian; }

double CurvatureClass::GetRadius() const
{
    // A result of 0 stands for straight: here for radii beyond 100 km, and in Compute for zero
    // curvature.
    return (m_radius > kLargestRadius || m_radius < -kLargestRadius) ? 0.0 : m_radius;
}

// A positive offset lies to the right of the segment's heading: heading north, 50 moves the point
// 50 mm east.
double CurvatureClass::GetOffsetPointEast() const { return m_referenceEast + m_lateralOffset * std::cos(m_theta1); }

double CurvatureClass::GetOffsetPointNorth() const { return m_referenceNorth - m_lateralOffset * std::sin(m_theta1); }

// Gives the shorter turn from a1 to a2, positive clockwise, for headings from 0 to 2 pi; outside
// that range it stays 0. In degrees, 350 to 10 gives 20 and 10 to 350 gives -20, where plain
// subtraction would give -340 and 340.
void CurvatureClass::HeadingDifference(double a1, double a2, double& difference)
{
    difference = 0.0;
    if (a1 >= 0.0 && a1 <= kPi) {
        if (a2 >= a1 && a2 <= a1 + kPi)
            difference = a2 - a1;
        else if (a2 >= 0.0 && a2 < a1)
            difference = -(a1 - a2);
        else if (a2 > a1 + kPi && a2 <= kTwoPi)
            difference = -((kTwoPi - a2) + a1);
    } else if (a1 > kPi && a1 <= kTwoPi) {
        if (a2 >= a1 - kPi && a2 <= a1)
            difference = -(a1 - a2);
        else if (a2 >= 0.0 && a2 < a1 - kPi)
            difference = (kTwoPi - a1) + a2;
        else if (a2 > a1 && a2 <= kTwoPi)
            difference = a2 - a1;
    }
}
