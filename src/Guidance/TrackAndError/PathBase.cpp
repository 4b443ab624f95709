/*
 * Holds what the path kinds share: the reference position, the change flags, the track number and
 * the distance along. Derived classes build their local north/east frame on the reference position
 * and its millimetres per degree, so it has to be set before offsets or scale factors can be had.
 * Resetting raises both change flags, and they stay up until they are cleared.
 */
#include "TrackAndError/PathBase.hpp"

bool PathBase::GetDistancePerDegreeLongitude(double& value) const
{
    return m_referencePosition.GetDistancePerDegreeLongitude(value);
}

bool PathBase::GetDistancePerDegreeLatitude(double& value) const
{
    return m_referencePosition.GetDistancePerDegreeLatitude(value);
}

bool PathBase::SetReferencePosition(const GPSPosition& position)
{
    double latitude = 0.0;
    double longitude = 0.0;
    if (!position.GetLatitude(latitude) || !position.GetLongitude(longitude))
        return false;
    // A trial position takes the coordinates first, so a refused latitude or longitude leaves the
    // stored reference as it was.
    GPSPosition candidate(GPSPosition::UNITS_MILLIMETRES);
    if (!candidate.SetLatitude(latitude) || !candidate.SetLongitude(longitude))
        return false;
    // Assignment keeps the millimetre unit and converts the caller's factors
    // into it, so a centimetre position cannot scale the whole path tenfold.
    m_referencePosition = position;
    return true;
}

// Zero also stands for an unset reference, so the result alone can't tell that from the equator.
double PathBase::GetReferenceLatitude() const
{
    double latitude = 0.0;
    return m_referencePosition.GetLatitude(latitude) ? latitude : 0.0;
}

bool PathBase::GetOffsetFromReference(const GPSPosition& position, double& north, double& east) const
{
    double latitude = 0.0, longitude = 0.0, referenceLatitude = 0.0, referenceLongitude = 0.0;
    double perDegreeLatitude = 0.0, perDegreeLongitude = 0.0;
    if (!position.GetLatitude(latitude) || !position.GetLongitude(longitude) ||
        !m_referencePosition.GetLatitude(referenceLatitude) || !m_referencePosition.GetLongitude(referenceLongitude) ||
        !m_referencePosition.GetDistancePerDegreeLatitude(perDegreeLatitude) ||
        !m_referencePosition.GetDistancePerDegreeLongitude(perDegreeLongitude))
        return false;
    // The reference's own factors scale both axes: at 111,000,000 mm per degree, 0.001 degree
    // further north gives 111,000 mm. Both outputs stay untouched on failure.
    north = (latitude - referenceLatitude) * perDegreeLatitude;
    east = (longitude - referenceLongitude) * perDegreeLongitude;
    return true;
}

void PathBase::ResetBase()
{
    m_alongDistance = PATH_UNSET_DISTANCE;
    m_trackNumber = NO_TRACK;
    m_modified = true;
    m_isNew = true;
    m_referencePosition.Invalidate();
}

void PathBase::ClearBaseChangeFlags()
{
    m_isNew = false;
    m_modified = false;
}
