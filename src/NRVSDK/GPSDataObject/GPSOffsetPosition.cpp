#include "GPSDataObject/GPSOffsetPosition.hpp"

#include "NRVUtilities/RangeHelpers.hpp"

#include <cmath>

namespace {
constexpr double kPi = GPSPosition::PI;
constexpr double kQuarterTurn = 1.570796326795;

void SetByCode(float& offset, float value, std::uint32_t code)
{
    switch (code) {
    case GPSOffsetPosition::OFFSET_NEGATIVE:
        offset = -value;
        break;
    case GPSOffsetPosition::OFFSET_NONE:
        offset = 0.0f;
        break;
    case GPSOffsetPosition::OFFSET_POSITIVE:
        offset = value;
        break;
    default:
        break;
    }
}
} // namespace

GPSOffsetPosition::GPSOffsetPosition(std::uint16_t id, float lateral, std::uint32_t lateralCode,
                                     float foreAft, std::uint32_t foreAftCode, std::uint32_t headingSource,
                                     std::uint32_t reverse, float forwardShift)
    : m_id(id)
{
    SetLateralOffset(lateral, lateralCode);
    SetForeAftOffset(foreAft, foreAftCode);
    SetHeadingSource(headingSource);
    SetReverse(reverse);
    SetForwardShift(forwardShift);
}

void GPSOffsetPosition::SetLateralOffset(float value, std::uint32_t code)
{
    SetByCode(m_lateral, value, code);
}
void GPSOffsetPosition::SetForeAftOffset(float value, std::uint32_t code)
{
    SetByCode(m_foreAft, value, code);
}

void GPSOffsetPosition::SetHeadingSource(std::uint32_t source)
{
    if (source < 2)
        m_headingSource = source;
}

void GPSOffsetPosition::SetReverse(std::uint32_t reverse)
{
    if (reverse < 2)
        m_reverse = reverse;
}

void GPSOffsetPosition::SetPendingId(std::uint16_t id)
{
    if (id != m_id)
        m_pendingId = id;
}

double GPSOffsetPosition::HeadingToAngle(float heading)
{
    double u = 90.0 - double(heading);
    WrapDoubleIntoRange(u, 0.0, 360.0);
    return u / GPSPosition::DEGREES_PER_RADIAN;
}

float GPSOffsetPosition::AngleToHeading(double angle)
{
    double h = 90.0 - angle * GPSPosition::DEGREES_PER_RADIAN;
    WrapDoubleIntoRange(h, 0.0, 360.0);
    return float(h);
}

bool GPSOffsetPosition::Update(const GPSPosition& fix)
{
    double longitude = 0.0;
    double latitude = 0.0;
    float heading = 0.0f;
    double perLongitude = 0.0;
    double perLatitude = 0.0;
    if (!fix.GetLongitude(longitude) || !fix.GetLatitude(latitude) || !fix.GetHeading(heading) ||
        !fix.GetDistancePerDegreeLongitude(perLongitude) || !fix.GetDistancePerDegreeLatitude(perLatitude))
        return false;
    return UpdateFromFix(longitude, latitude, heading, perLongitude, perLatitude);
}

bool GPSOffsetPosition::UpdateFromValues(double longitude, double latitude, float heading)
{
    GPSPosition fix(GPSPosition::UNITS_CENTIMETRES);
    fix.SetLatitude(latitude);
    fix.SetLongitude(longitude);
    fix.SetHeading(heading);
    return Update(fix);
}

void GPSOffsetPosition::StoreFix(double longitude, double latitude, float heading)
{
    m_offsetPoint.SetLongitude(longitude);
    m_offsetPoint.SetLatitude(latitude);
    m_offsetPoint.SetHeading(heading);
}

bool GPSOffsetPosition::UpdateFromFix(double longitude, double latitude, float heading,
                                      double perDegreeLongitude, double perDegreeLatitude)
{
    if (longitude < -180.0 || longitude > 180.0 || latitude < -90.0 || latitude > 90.0) {
        m_initialised = false;
        m_valid = false;
        return false;
    }
    bool result = false;
    if (!m_initialised && m_headingSource == HEADING_FROM_FIX) {
        StoreFix(longitude, latitude, heading);
        m_initialised = true;
    }
    if (m_initialised) {
        double angle = HeadingToAngle(heading);
        double lineLongitude = 0.0;
        double lineLatitude = 0.0;
        float lineHeading = 0.0f;
        if (m_headingSource == HEADING_FROM_TRACK) {
            if (m_centreLine.GetLatitude(lineLatitude) && m_centreLine.GetLongitude(lineLongitude) &&
                m_centreLine.GetHeading(lineHeading)) {
                const double east = (longitude - lineLongitude) * perDegreeLongitude;
                const double north = (latitude - lineLatitude) * perDegreeLatitude;
                if (east != 0.0) {
                    angle = std::atan(north / east);
                    if (east < 0.0)
                        angle += kPi;
                    if (angle < 0.0)
                        angle += 2.0 * kPi;
                } else if (north > 0.0) {
                    angle = kPi / 2.0;
                } else if (north < 0.0) {
                    angle = 3.0 * kPi / 2.0;
                }
            }
        }
        if (m_headingSource == HEADING_FROM_FIX || m_headingSource == HEADING_FROM_TRACK) {
            m_offsetPoint.SetLongitude(longitude);
            m_offsetPoint.SetLatitude(latitude);
            const float travel = AngleToHeading(angle);
            m_offsetPoint.SetHeading(travel);
            m_centreLine.SetHeading(travel);
            ApplyOffsets(angle, perDegreeLongitude, perDegreeLatitude);
        } else {
            StoreFix(longitude, latitude, heading);
            m_centreLine = m_offsetPoint;
        }
        result = true;
    } else {
        StoreFix(longitude, latitude, heading);
        m_centreLine = m_offsetPoint;
        result = true;
    }
    // Seeding on this fix counts for heading source 0: its first fix already
    // places the point.
    m_valid = m_initialised && result;
    m_initialised = result;
    return m_valid;
}

void GPSOffsetPosition::ApplyOffsets(double theta, double perDegreeLongitude, double perDegreeLatitude)
{
    double longitude = 0.0;
    double latitude = 0.0;
    if (!m_offsetPoint.GetLatitude(latitude) || !m_offsetPoint.GetLongitude(longitude))
        return;
    if (m_forwardShift != 0.0f) {
        longitude += m_forwardShift * std::cos(theta) / perDegreeLongitude;
        latitude += m_forwardShift * std::sin(theta) / perDegreeLatitude;
    }
    if (m_reverse == 1) {
        theta += kPi;
        WrapDoubleIntoRange(theta, 0.0, 2.0 * kPi);
    }
    if (m_foreAft != 0.0f) {
        longitude -= m_foreAft * std::cos(theta) / perDegreeLongitude;
        latitude -= m_foreAft * std::sin(theta) / perDegreeLatitude;
    }
    m_centreLine.SetLongitude(longitude);
    m_centreLine.SetLatitude(latitude);
    if (m_lateral != 0.0f) {
        const double theta2 = theta - kQuarterTurn;
        longitude += m_lateral * std::cos(theta2) / perDegreeLongitude;
        latitude += m_lateral * std::sin(theta2) / perDegreeLatitude;
    }
    m_offsetPoint.SetLongitude(longitude);
    m_offsetPoint.SetLatitude(latitude);
}
