/*
 * Implements planar vectors with compass headings, measured clockwise from north. Vectors come
 * from coordinate differences, and Rotate goes through GetHeading and back by sine and cosine,
 * which is why it loses the old length.
 */
#include "SpatialLibrary/Vector.hpp"

#include <cmath>

#include "OSWrapper/Assert.hpp"
#include "RepresentationSystem/BaseNumber.hpp"
#include "SpatialLibrary/IPoint.hpp"
#include "SpatialLibrary/LineSegment.hpp"
#include "SpatialLibrary/PlanarPoint.hpp"

namespace {
constexpr const char* kSource = "ApplicationsCore\\SpatialLibrary\\Vector";
constexpr double kDegreesPerRadian = 180.0 / 3.14159265359;
}  // namespace

PlanarPoint PlanarPoint::operator+(const Vector& v) const { return PlanarPoint{x + v.GetX(), y + v.GetY(), -1}; }

Vector::Vector(const PlanarPoint& start, const PlanarPoint& end) : m_x(end.x - start.x), m_y(end.y - start.y) {}

Vector::Vector(const LineSegment& segment)
{
    const IPoint* first = segment.GetPoint1();
    const IPoint* second = segment.GetPoint2();
    // With an end missing, both components keep their default of 0.
    if (first != nullptr && second != nullptr) {
        double x2 = 0.0;
        double y2 = 0.0;
        // Brings the second point into the first one's projection, so the subtraction uses one
        // coordinate system.
        second->GetXYIn(first->GetSourceProjection(), x2, y2);
        m_x = x2 - first->GetX();
        m_y = y2 - first->GetY();
    }
}

double Vector::GetLength() const { return std::sqrt(m_x * m_x + m_y * m_y); }

double Vector::GetHeading() const
{
    // Settled up front because atan2 of signed zeroes can yield 180 degrees.
    if (m_x == 0.0 && m_y == 0.0)
        return 0.0;
    // East comes first in atan2, so north is 0 and east 90. West gives -90, which the next step
    // turns into 270.
    double heading = std::atan2(m_x, m_y) * kDegreesPerRadian;
    if (heading < 0.0)
        heading += 360.0;
    // A tiny negative heading plus 360 can round to exactly 360, which must become 0.
    if (heading >= 360.0)
        heading -= 360.0;
    return heading;
}

void Vector::Rotate(const BaseNumber& angle) { Rotate(angle.GetSourceValue()); }

void Vector::Rotate(double degrees)
{
    NRV_ASSERT(degrees >= 0.0 && degrees < 360.0, kSource);
    // Written as a negation so that NaN is refused too; the vector then stays as it was.
    if (!(degrees >= 0.0 && degrees < 360.0))
        return;
    // The sum can pass north: 350 + 20 gives 370, which fmod brings to 10.
    const double heading = std::fmod(GetHeading() + degrees, 360.0) / kDegreesPerRadian;
    m_x = std::sin(heading);
    m_y = std::cos(heading);
}

void Vector::SetLength(double length)
{
    m_x *= length;
    m_y *= length;
}

Vector Vector::Unit() const
{
    // The zero vector has no direction, so it is answered before any division.
    const double length = GetLength();
    return length == 0.0 ? Vector() : *this / length;
}

Vector Vector::operator/(double divisor) const
{
    if (divisor == 0.0)
        return Vector();
    const double inverse = 1.0 / divisor;
    return Vector(m_x * inverse, m_y * inverse);
}
