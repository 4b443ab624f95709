#include "GuidanceData/ABLineMasterWriter.hpp"

#include <cmath>

#include "GuidanceData/GuidanceTypes.hpp"
#include "NRVUtilities/NumericHelpers.hpp"

namespace {

// A B point must lie farther than this from the A point (ten feet).
constexpr double kMinimumPointDistanceMm = 3048.0;
// Where a heading-defined line puts its B point: 1 mm beyond the minimum.
constexpr double kHeadingBPointDistanceMm = 3049.0;
constexpr double kDegreesPerRadian = 57.29577951307855;
constexpr int kSetPointDecimals = 8;

// ABLINE_SAVE_SUCCESS when the points are far enough apart,
// ABLINE_SAVE_ERROR_B_PT_TOO_CLOSE when not, ABLINE_SAVE_ERROR_INVALID_LINE
// when either is not set (the caller then goes on).
int CheckPointDistance(const GPSPosition& first, const GPSPosition& second)
{
    if (!first.IsLatLonSet() || !second.IsLatLonSet())
        return ABLINE_SAVE_ERROR_INVALID_LINE;
    return first.GetDistanceTo(second) > kMinimumPointDistanceMm ? ABLINE_SAVE_SUCCESS
                                                                  : ABLINE_SAVE_ERROR_B_PT_TOO_CLOSE;
}

// The position with its coordinates rounded as they will be shown and stored.
GPSPosition RoundedPosition(const GPSPosition& position)
{
    GPSPosition rounded(position);
    double latitude = 0.0;
    double longitude = 0.0;
    position.GetLatitude(latitude);
    position.GetLongitude(longitude);
    RoundToDecimals(latitude, kSetPointDecimals);
    RoundToDecimals(longitude, kSetPointDecimals);
    rounded.SetLatitude(latitude);
    rounded.SetLongitude(longitude);
    return rounded;
}

bool InRange(double latitude, double longitude)
{
    return latitude >= -90.0 && latitude <= 90.0 && longitude >= -180.0 && longitude <= 180.0;
}

}  // namespace

ABLineMasterWriter::ABLineMasterWriter(ABLineMaster* master) : ABLineMasterReader(master) {}
ABLineMasterWriter::ABLineMasterWriter(const std::uint8_t* message) : ABLineMasterReader(message) {}

void ABLineMasterWriter::MarkChanged()
{
    m_master->m_changed = 1;
    m_master->m_northShift = 0.0;
    m_master->m_eastShift = 0.0;
}

int ABLineMasterWriter::SetMethod(std::uint32_t method)
{
    if (m_master == nullptr)
        return ABLINE_SAVE_ERROR_NO_MASTER;
    if (method < ABLINE_METHOD_B_POINT || method > ABLINE_METHOD_MANUAL_A_HEADING)
        return ABLINE_SAVE_ERROR_INVALID_METHOD;
    m_master->m_method = method;
    MarkChanged();
    return ABLINE_SAVE_SUCCESS;
}

int ABLineMasterWriter::SetPoint(End end, const GPSPosition& position)
{
    if (m_master == nullptr)
        return ABLINE_SAVE_ERROR_NO_MASTER;
    if (!position.IsLatLonSet())
        return ABLINE_SAVE_ERROR_NO_GPS;
    ABLine& line = m_master->m_line;
    if (end == End::B && CheckPointDistance(line.aPoint, position) == ABLINE_SAVE_ERROR_B_PT_TOO_CLOSE)
        return ABLINE_SAVE_ERROR_B_PT_TOO_CLOSE;
    const GPSPosition rounded = RoundedPosition(position);
    if (end == End::A) {
        line.SetAPoint(rounded);
        ClearBPoint();
    } else {
        line.SetBPoint(rounded);
    }
    MarkChanged();
    return ABLINE_SAVE_SUCCESS;
}

int ABLineMasterWriter::SetAPoint(const GPSPosition& position) { return SetPoint(End::A, position); }
int ABLineMasterWriter::SetBPoint(const GPSPosition& position) { return SetPoint(End::B, position); }

int ABLineMasterWriter::SetPointLatLon(End end, double latitude, double longitude)
{
    if (m_master == nullptr)
        return ABLINE_SAVE_ERROR_NO_MASTER;
    if (!InRange(latitude, longitude))
        return ABLINE_SAVE_ERROR_SET_DATA_VALUE;
    ABLine& line = m_master->m_line;
    GPSPosition& point = end == End::A ? line.aPoint : line.bPoint;
    GPSPosition candidate(point);
    candidate.SetLatitude(latitude);
    candidate.SetLongitude(longitude);
    const GPSPosition& a = end == End::A ? candidate : line.aPoint;
    const GPSPosition& b = end == End::A ? line.bPoint : candidate;
    if (CheckPointDistance(a, b) == ABLINE_SAVE_ERROR_B_PT_TOO_CLOSE)
        return ABLINE_SAVE_ERROR_B_PT_TOO_CLOSE;
    point = candidate;
    (end == End::A ? line.aLatitude : line.bLatitude) = latitude;
    (end == End::A ? line.aLongitude : line.bLongitude) = longitude;
    MarkChanged();
    return ABLINE_SAVE_SUCCESS;
}

int ABLineMasterWriter::SetALatitude(double latitude)
{
    return SetPointLatLon(End::A, latitude, GetALongitude());
}

int ABLineMasterWriter::SetALongitude(double longitude)
{
    return SetPointLatLon(End::A, GetALatitude(), longitude);
}

int ABLineMasterWriter::SetAPointLatLon(double latitude, double longitude)
{
    if (latitude == 0.0 || longitude == 0.0)
        return m_master == nullptr ? ABLINE_SAVE_ERROR_NO_MASTER : ABLINE_SAVE_ERROR_SET_DATA_VALUE;
    return SetPointLatLon(End::A, latitude, longitude);
}

int ABLineMasterWriter::SetBLatitude(double latitude)
{
    return SetPointLatLon(End::B, latitude, GetBLongitude());
}

int ABLineMasterWriter::SetBLongitude(double longitude)
{
    return SetPointLatLon(End::B, GetBLatitude(), longitude);
}

int ABLineMasterWriter::SetBPointLatLon(double latitude, double longitude)
{
    if (latitude == 0.0 || longitude == 0.0)
        return m_master == nullptr ? ABLINE_SAVE_ERROR_NO_MASTER : ABLINE_SAVE_ERROR_SET_DATA_VALUE;
    return SetPointLatLon(End::B, latitude, longitude);
}

int ABLineMasterWriter::SetHeading(float heading)
{
    if (m_master == nullptr)
        return ABLINE_SAVE_ERROR_NO_MASTER;
    const int result = m_master->m_line.SetHeading(heading);
    if (result == ABLINE_SAVE_SUCCESS)
        MarkChanged();
    return result;
}

int ABLineMasterWriter::Complete()
{
    if (m_master == nullptr)
        return ABLINE_SAVE_ERROR_NO_MASTER;
    const ABLine& line = m_master->m_line;
    int result = ABLINE_SAVE_ERROR_INVALID_METHOD;
    switch (m_master->m_method) {
    case ABLINE_METHOD_B_POINT:
    case ABLINE_METHOD_MANUAL_ENTRY:
    case ABLINE_METHOD_AUTOMATIC_B:
        if (!line.IsValid())
            return ABLINE_SAVE_ERROR_INVALID_LINE;
        result = SetHeading(line.aPoint.GetHeadingTo(line.bPoint));
        break;
    case ABLINE_METHOD_HEADING:
    case ABLINE_METHOD_MANUAL_A_HEADING: {
        if (!line.aPoint.IsLatLonSet())
            return ABLINE_SAVE_ERROR_INVALID_LINE;
        double angle = 90.0 - line.heading;
        if (angle < 0.0)
            angle += 360.0;
        else if (angle >= 360.0)
            angle -= 360.0;
        angle /= kDegreesPerRadian;
        double perLatitude = 0.0;
        double perLongitude = 0.0;
        line.aPoint.GetDistancePerDegreeLatitude(perLatitude);
        line.aPoint.GetDistancePerDegreeLongitude(perLongitude);
        const double latitude = line.aLatitude + kHeadingBPointDistanceMm * std::sin(angle) / perLatitude;
        const double longitude = line.aLongitude + kHeadingBPointDistanceMm * std::cos(angle) / perLongitude;
        // The B point is rebuilt from scratch: an earlier B point left next to
        // A must not refuse the first of the two coordinate steps.
        ClearBPoint();
        result = SetBLatitude(latitude);
        if (result == ABLINE_SAVE_SUCCESS)
            result = SetBLongitude(longitude);
        break;
    }
    default:
        break;
    }
    if (result == ABLINE_SAVE_SUCCESS)
        m_master->m_changed = 0;
    return result;
}

void ABLineMasterWriter::ClearBPoint()
{
    if (m_master == nullptr)
        return;
    ABLine& line = m_master->m_line;
    line.bPoint.Invalidate();
    line.bLatitude = 0.0;
    line.bLongitude = 0.0;
}

void ABLineMasterWriter::SetNorthShift(double shift)
{
    if (m_master != nullptr)
        m_master->m_northShift = shift;
}

void ABLineMasterWriter::SetEastShift(double shift)
{
    if (m_master != nullptr)
        m_master->m_eastShift = shift;
}

void ABLineMasterWriter::ClearShifts()
{
    SetNorthShift(0.0);
    SetEastShift(0.0);
}

int ABLineMasterWriter::Shift(double distance, ABLine* out)
{
    if (m_master == nullptr)
        return 0;
    const double radians = m_master->m_line.heading / kDegreesPerRadian;
    m_master->m_northShift -= distance * std::sin(radians);
    m_master->m_eastShift += distance * std::cos(radians);
    return GetShiftedLine(out);
}

void ABLineMasterWriter::CopyFrom(const ABLineMaster& other)
{
    if (m_master == nullptr || m_master == &other)
        return;
    m_master->m_changed = other.m_changed;
    m_master->m_method = other.m_method;
    m_master->m_line = other.m_line;
    m_master->m_northShift = other.m_northShift;
    m_master->m_eastShift = other.m_eastShift;
}
