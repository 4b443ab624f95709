/*
 * Fills a guidance line's points and heading, checking the input before anything is written. Both
 * point setters go through StorePoint, which updates the position and its two doubles together so
 * that they agree.
 */
#include "GuidanceData/ABLine.hpp"

#include "GuidanceData/GuidanceTypes.hpp"

namespace {

int StorePoint(GPSPosition& point, double& latitude, double& longitude, const GPSPosition& position)
{
    if (!position.IsLatLonSet())
        return ABLINE_SAVE_ERROR_NO_GPS;
    point = position;
    point.GetLatitude(latitude);
    point.GetLongitude(longitude);
    return ABLINE_SAVE_SUCCESS;
}

}  // namespace

ABLine::ABLine() : aPoint(GPSPosition::UNITS_MILLIMETRES), bPoint(GPSPosition::UNITS_MILLIMETRES) {}

void ABLine::Reset()
{
    aPoint.Invalidate();
    bPoint.Invalidate();
    aLatitude = aLongitude = bLatitude = bLongitude = 0.0;
    heading = 0.0f;
}

int ABLine::SetAPoint(const GPSPosition& position) { return StorePoint(aPoint, aLatitude, aLongitude, position); }

int ABLine::SetBPoint(const GPSPosition& position) { return StorePoint(bPoint, bLatitude, bLongitude, position); }

int ABLine::SetHeading(float value)
{
    // Negating the range test also refuses NaN, which fails both comparisons; 359.5 passes, 360
    // does not.
    if (!(value >= 0.0f && value < 360.0f))
        return ABLINE_SAVE_ERROR_SET_DATA_VALUE;
    heading = value;
    return ABLINE_SAVE_SUCCESS;
}
