#pragma once

#include "GPSDataObject/GPSPosition.hpp"

// A fix with only a place and a heading set.
inline GPSPosition Fix(double latitude, double longitude, float heading)
{
    GPSPosition p;
    p.SetLatitude(latitude);
    p.SetLongitude(longitude);
    p.SetHeading(heading);
    return p;
}

// How far one degree of latitude and of longitude reaches at a fix, as the
// offset computations take them.
struct DegreeDistances {
    double latitude = 0.0;
    double longitude = 0.0;
};

inline DegreeDistances DistancesPerDegree(const GPSPosition& at)
{
    DegreeDistances d;
    at.GetDistancePerDegreeLatitude(d.latitude);
    at.GetDistancePerDegreeLongitude(d.longitude);
    return d;
}
