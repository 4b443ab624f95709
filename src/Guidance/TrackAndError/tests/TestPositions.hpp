#pragma once

#include "GPSDataObject/GPSPosition.hpp"

// A set millimetre position, as every path is built from.
inline GPSPosition MillimetrePosition(double latitude, double longitude)
{
    GPSPosition p(GPSPosition::UNITS_MILLIMETRES);
    p.SetLatitude(latitude);
    p.SetLongitude(longitude);
    return p;
}
