#include "GuidanceData/Circle.hpp"

Circle::Circle() : center(GPSPosition::UNITS_MILLIMETRES) {}

void Circle::Reset()
{
    center.Invalidate();
    centerLatitude = centerLongitude = radiusOffset = 0.0;
    radialHeading = 0.0f;
}
