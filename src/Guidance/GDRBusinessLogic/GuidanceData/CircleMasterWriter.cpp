#include "GuidanceData/CircleMasterWriter.hpp"

#include "GuidanceData/GuidanceTypes.hpp"
#include "NRVUtilities/NumericHelpers.hpp"

namespace {

constexpr int kSetPointDecimals = 8;

bool LatitudeInRange(double latitude) { return latitude >= -90.0 && latitude <= 90.0; }
bool LongitudeInRange(double longitude) { return longitude >= -180.0 && longitude <= 180.0; }

}  // namespace

CircleMasterWriter::CircleMasterWriter(CircleMaster* master) : CircleMasterReader(master) {}
CircleMasterWriter::CircleMasterWriter(const std::uint8_t* message) : CircleMasterReader(message) {}

int CircleMasterWriter::SetMethod(std::uint32_t method)
{
    if (m_master == nullptr)
        return CIRCLE_ERROR_INVALID_CIRCLE;
    if (method != CIRCLE_METHOD_DRIVING && method != CIRCLE_METHOD_CENTER_ENTRY)
        return CIRCLE_ERROR_INVALID_METHOD;
    m_master->m_method = method;
    m_master->m_changed = 1;
    return CIRCLE_SUCCESS;
}

void CircleMasterWriter::StoreCenter(double latitude, double longitude)
{
    Circle& circle = m_master->m_circle;
    circle.center.SetLatitude(latitude);
    circle.center.SetLongitude(longitude);
    circle.centerLatitude = latitude;
    circle.centerLongitude = longitude;
}

int CircleMasterWriter::SetCenter(const GPSPosition& position)
{
    if (m_master == nullptr)
        return CIRCLE_ERROR_INVALID_CIRCLE;
    m_master->m_changed = 1;
    if (!position.IsLatLonSet())
        return CIRCLE_ERROR_NO_GPS;
    double latitude = 0.0;
    double longitude = 0.0;
    position.GetLatitude(latitude);
    position.GetLongitude(longitude);
    RoundToDecimals(latitude, kSetPointDecimals);
    RoundToDecimals(longitude, kSetPointDecimals);
    // The centre takes the position's factors (in its own unit) and then the
    // rounded coordinates.
    m_master->m_circle.center = position;
    StoreCenter(latitude, longitude);
    return CIRCLE_SUCCESS;
}

int CircleMasterWriter::SetCenterLatitude(double latitude)
{
    if (m_master == nullptr)
        return CIRCLE_ERROR_INVALID_CIRCLE;
    m_master->m_changed = 1;
    if (!LatitudeInRange(latitude))
        return CIRCLE_ERROR_SET_DATA_VALUE;
    StoreCenter(latitude, m_master->m_circle.centerLongitude);
    return CIRCLE_SUCCESS;
}

int CircleMasterWriter::SetCenterLongitude(double longitude)
{
    if (m_master == nullptr)
        return CIRCLE_ERROR_INVALID_CIRCLE;
    m_master->m_changed = 1;
    if (!LongitudeInRange(longitude))
        return CIRCLE_ERROR_SET_DATA_VALUE;
    StoreCenter(m_master->m_circle.centerLatitude, longitude);
    return CIRCLE_SUCCESS;
}

int CircleMasterWriter::SetCenterLatLon(double latitude, double longitude)
{
    if (m_master == nullptr)
        return CIRCLE_ERROR_INVALID_CIRCLE;
    if (!LatitudeInRange(latitude) || !LongitudeInRange(longitude) || latitude == 0.0 || longitude == 0.0)
        return CIRCLE_ERROR_SET_DATA_VALUE;
    StoreCenter(latitude, longitude);
    m_master->m_changed = 1;
    return CIRCLE_SUCCESS;
}

void CircleMasterWriter::SetRadiusOffset(double value)
{
    if (m_master != nullptr)
        m_master->m_circle.radiusOffset = value;
}

int CircleMasterWriter::SetRadialHeading(float heading)
{
    if (m_master == nullptr)
        return CIRCLE_ERROR_INVALID_CIRCLE;
    if (!(heading >= 0.0f && heading < 360.0f))
        return CIRCLE_ERROR_SET_DATA_VALUE;
    m_master->m_circle.radialHeading = heading;
    return CIRCLE_SUCCESS;
}

int CircleMasterWriter::Complete()
{
    if (m_master == nullptr || !m_master->m_circle.IsValid())
        return CIRCLE_ERROR_INVALID_CIRCLE;
    if (m_master->m_method == 0)
        return CIRCLE_ERROR_INVALID_METHOD;
    m_master->m_changed = 0;
    return CIRCLE_SUCCESS;
}

void CircleMasterWriter::CopyFrom(const CircleMaster& other)
{
    if (m_master == nullptr || m_master == &other)
        return;
    m_master->m_changed = other.m_changed;
    m_master->m_method = other.m_method;
    m_master->m_circle = other.m_circle;
}
