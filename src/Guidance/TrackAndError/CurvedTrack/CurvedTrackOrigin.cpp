#include "CurvedTrack/CurvedTrackOrigin.hpp"

#include <cmath>

#include "CurvedTrack/CurveConstants.hpp"

namespace {

using namespace curve;
}

void CurvedTrackOrigin::Reset()
{
    ClearOffsets();
    m_reference.Invalidate();
}

void CurvedTrackOrigin::ClearOffsets()
{
    m_northOffset = 0.0;
    m_eastOffset = 0.0;
}

bool CurvedTrackOrigin::ShiftSideways(double distance, GPSPosition& out, float heading)
{
    const double h = static_cast<double>(heading) / kDegreesPerRadian;
    m_northOffset = m_northOffset - distance * std::sin(h);
    m_eastOffset = distance * std::cos(h) + m_eastOffset;
    return ToGeographic(out);
}

bool CurvedTrackOrigin::ToGeographic(GPSPosition& out) const
{
    double latitude = 0.0, longitude = 0.0;
    m_reference.GetLatitude(latitude);
    m_reference.GetLongitude(longitude);
    double perLongitude = 0.0, perLatitude = 0.0;
    m_reference.ComputeDistancePerDegree(latitude, perLongitude, perLatitude);
    if (!m_reference.IsLatLonSet() || perLatitude == 0.0 || perLongitude == 0.0)
        return false;
    out.SetLatitude(m_northOffset / perLatitude + latitude);
    out.SetLongitude(m_eastOffset / perLongitude + longitude);
    return true;
}
