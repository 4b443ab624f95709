/*
 * Measures from a curve's stored A coordinates to a position, building a temporary millimetre
 * point for each call.
 */
#include "GDRBusinessLogic/GuidanceCurveSummary.hpp"

#include "GPSDataObject/GPSPosition.hpp"

double GuidanceCurveSummary::DistanceFromA(const GPSPosition& position) const
{
    if (!valid || !position.IsLatLonSet())
        return 0.0;
    GPSPosition a(GPSPosition::UNITS_MILLIMETRES);
    a.SetLatitude(aLatitude);
    a.SetLongitude(aLongitude);
    return a.GetDistanceTo(position);
}
