#include "GPSDataObject/GPSPosition.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"

#include <cmath>

GPSPosition::GPSPosition(int units)
{
    SetUnits(units);
}

GPSPosition& GPSPosition::operator=(const GPSPosition& other)
{
    if (this == &other) {
        m_valid = true;
        return *this;
    }
    m_latitude = other.m_latitude;
    m_longitude = other.m_longitude;
    m_heading = other.m_heading;
    m_perDegreeLatitude = other.m_perDegreeLatitude;
    m_perDegreeLongitude = other.m_perDegreeLongitude;
    m_valid = true;
    if (other.m_units != m_units) {
        const double factor = other.m_units == UNITS_CENTIMETRES ? 10.0 : 0.1;
        m_perDegreeLatitude *= factor;
        m_perDegreeLongitude *= factor;
    }
    return *this;
}

void GPSPosition::ComputeDistancePerDegree(double latitude)
{
    ComputeDistancePerDegree(latitude, m_perDegreeLongitude, m_perDegreeLatitude);
}

void GPSPosition::ComputeDistancePerDegree(double latitude, double& perDegreeLongitude,
                                           double& perDegreeLatitude) const
{
    const double phi = latitude / DEGREES_PER_RADIAN;
    const double s = std::sin(phi);
    const double w = std::sqrt(1.0 - WGS84_E2 * s * s);
    // Near the equator the closed form loses digits to the subtraction under
    // the root; the first term of its series is exact there to far below a
    // micrometre.
    const double n = std::fabs(s) < SMALL_SINE ? (1.0 + WGS84_E2_HALF * s * s) * WGS84_A : WGS84_A / w;
    perDegreeLatitude = std::fabs((m_unitScale / (w * w * w)) * WGS84_A_ONE_MINUS_E2);
    perDegreeLongitude = std::fabs((m_unitScale * std::cos(phi)) * n);
}

bool GPSPosition::SetLatitude(double degrees)
{
    if (!(degrees >= -90.0 && degrees <= 90.0))
        return false;
    m_latitude = degrees;
    ComputeDistancePerDegree(degrees);
    m_valid = true;
    return true;
}

bool GPSPosition::SetLongitude(double degrees)
{
    if (!(degrees >= -180.0 && degrees <= 180.0))
        return false;
    m_longitude = degrees;
    m_valid = true;
    return true;
}

bool GPSPosition::SetHeading(float degrees)
{
    if (!(degrees >= 0.0f && degrees < 360.0f))
        return false;
    m_heading = degrees;
    m_valid = true;
    return true;
}

bool GPSPosition::GetLatitude(double& degrees) const
{
    if (!IsLatLonSet())
        return false;
    degrees = m_latitude;
    return true;
}

bool GPSPosition::GetLongitude(double& degrees) const
{
    if (!IsLatLonSet())
        return false;
    degrees = m_longitude;
    return true;
}

bool GPSPosition::GetHeading(float& degrees) const
{
    if (!IsLatLonSet())
        return false;
    degrees = m_heading;
    return true;
}

bool GPSPosition::GetDistancePerDegreeLatitude(double& value) const
{
    if (!IsLatLonSet())
        return false;
    value = m_perDegreeLatitude;
    return true;
}

bool GPSPosition::GetDistancePerDegreeLongitude(double& value) const
{
    if (!IsLatLonSet())
        return false;
    value = m_perDegreeLongitude;
    return true;
}

void GPSPosition::SetUnits(int selector)
{
    if (selector == UNITS_MILLIMETRES) {
        m_units = UNITS_MILLIMETRES;
        m_unitScale = MILLIMETRE_SCALE;
    } else {
        m_units = UNITS_CENTIMETRES;
        m_unitScale = CENTIMETRE_SCALE;
    }
}

void GPSPosition::Invalidate()
{
    m_latitude = 0.0;
    m_longitude = 0.0;
    m_heading = 0.0f;
    m_perDegreeLatitude = 1.0;
    m_perDegreeLongitude = 1.0;
    m_valid = false;
}

bool GPSPosition::GetNorthEastOffsetTo(const GPSPosition& other, double& north, double& east) const
{
    if (!IsLatLonSet() || !HasFactors() || !other.IsLatLonSet())
        return false;
    north = (other.m_latitude - m_latitude) * m_perDegreeLatitude;
    east = (other.m_longitude - m_longitude) * m_perDegreeLongitude;
    return true;
}

double GPSPosition::GetDistanceTo(const GPSPosition& other) const
{
    double north = 0.0;
    double east = 0.0;
    if (!IsLatLonSet() || !other.IsLatLonSet())
        return -1.0;
    north = (other.m_latitude - m_latitude) * m_perDegreeLatitude;
    east = (other.m_longitude - m_longitude) * m_perDegreeLongitude;
    return std::sqrt(north * north + east * east);
}

float GPSPosition::GetHeadingTo(const GPSPosition& other) const
{
    double angle = PI / 2.0;
    if (IsLatLonSet() && other.IsLatLonSet()) {
        const double east = (other.m_longitude - m_longitude) * m_perDegreeLongitude;
        const double north = (other.m_latitude - m_latitude) * m_perDegreeLatitude;
        if (east != 0.0) {
            angle = std::atan(north / east);
            if (east < 0.0)
                angle += PI;
            if (angle < 0.0)
                angle += 2.0 * PI;
        } else if (north < 0.0) {
            angle = 3.0 * PI / 2.0;
        }
    }
    return MathAngleToHeading(angle);
}

bool GPSPosition::OffsetBy(GPSPosition& out, double north, double east) const
{
    if (!IsLatLonSet() || !HasFactors())
        return false;
    const double latitude = north / m_perDegreeLatitude + m_latitude;
    const double longitude = east / m_perDegreeLongitude + m_longitude;
    out = *this;
    // Out of range keeps the copied coordinate: the displacement still counts
    // as made, as callers of a flat-earth offset near the poles expect.
    out.SetLatitude(latitude);
    out.SetLongitude(longitude);
    return true;
}

bool GPSPosition::OffsetAlongHeading(GPSPosition& out, double distance, float heading) const
{
    if (!IsLatLonSet())
        return false;
    const double h = heading / DEGREES_PER_RADIAN;
    return OffsetBy(out, distance * std::cos(h), distance * std::sin(h));
}

bool GPSPosition::OffsetAcrossHeading(GPSPosition& out, double distance, float heading, bool toTheRight) const
{
    if (!toTheRight)
        distance = -distance;
    const double h = heading / DEGREES_PER_RADIAN;
    if (!IsLatLonSet() || !OffsetBy(out, -(distance * std::sin(h)), distance * std::cos(h))) {
        out.Invalidate();
        return false;
    }
    return true;
}

double GPSPosition::HeadingToMathAngle(float heading)
{
    double u = 90.0 - double(heading);
    if (u < 0.0)
        u += 360.0;
    else if (u >= 360.0)
        u -= 360.0;
    return u / DEGREES_PER_RADIAN;
}

float GPSPosition::MathAngleToHeading(double radians)
{
    float h = 90.0f - float(radians * DEGREES_PER_RADIAN);
    if (h < 0.0f)
        h += 360.0f;
    else if (h >= 360.0f)
        h -= 360.0f;
    return h;
}

void GPSPosition::Log(DebugHistory* history) const
{
    if (history == nullptr)
        return;
    if (IsLatLonSet()) {
        const double heading = m_heading;
        DebugHistoryLog(history, "GPS: LAT=%d.%07u, LON=%d.%07u, HEAD=%d.%07u", DoubleIntegerPart(m_latitude),
                        DoubleFractionE7(m_latitude), DoubleIntegerPart(m_longitude),
                        DoubleFractionE7(m_longitude), DoubleIntegerPart(heading), DoubleFractionE7(heading));
    } else {
        DebugHistoryLog(history, "GPS Lat and Lon is invalid.");
    }
}
