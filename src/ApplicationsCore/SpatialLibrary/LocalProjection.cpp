/*
 * Turns degrees into flat x and y with one factor per axis, and back by division. The constructor
 * settles the unit's scale and then has SetReferenceLatitude derive both factors, which the two
 * conversions and the comparison read. No origin is subtracted, so x and y count from longitude 0
 * and latitude 0 whatever the reference latitude is.
 */
#include "SpatialLibrary/LocalProjection.hpp"

#include <cmath>

#include "GPSDataObject/GPSPosition.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"
#include "UnitSystem/UnitSystemManager.hpp"


LocalProjection::LocalProjection(double referenceLatitude, const std::string& unitId) : m_unitId(unitId)
{
    UnitSystemManager* units = UnitSystemManager::GetManager();
    m_unit = units->FindUnitOfMeasure(unitId);
    // The system's positions give their factors in millimetres; the unit
    // system takes them on from there.
    UnitOfMeasure* millimetre = units->FindUnitOfMeasure("mm");
    double perMillimetre = 1.0;
    if (m_unit != nullptr && millimetre != nullptr && millimetre->Convert(m_unit, 1.0, perMillimetre) == SC_SUCCESS)
        m_unitsPerMillimetre = perMillimetre;
    else
        m_unit = nullptr;
    // Must come last: the factors are multiplied by m_unitsPerMillimetre, which is settled above.
    SetReferenceLatitude(referenceLatitude);
}

// Coordinates made before a change belong to the old factors and do not convert back correctly
// with the new ones.
void LocalProjection::SetReferenceLatitude(double referenceLatitude)
{
    m_referenceLatitude = referenceLatitude;
    double perLongitude = 0.0;
    double perLatitude = 0.0;
    GPSPosition(GPSPosition::UNITS_MILLIMETRES).ComputeDistancePerDegree(referenceLatitude, perLongitude, perLatitude);
    m_perDegreeLongitude = perLongitude * m_unitsPerMillimetre;
    m_perDegreeLatitude = perLatitude * m_unitsPerMillimetre;
}

void LocalProjection::ToGeographic(double x, double y, double& longitude, double& latitude) const
{
    // A zero factor yields 0 degrees instead of a division by zero.
    longitude = m_perDegreeLongitude != 0.0 ? x / m_perDegreeLongitude : 0.0;
    latitude = m_perDegreeLatitude != 0.0 ? y / m_perDegreeLatitude : 0.0;
}

void LocalProjection::FromGeographic(double longitude, double latitude, double& x, double& y) const
{
    x = longitude * m_perDegreeLongitude;
    y = latitude * m_perDegreeLatitude;
}

bool LocalProjection::IsSameAs(const IProjection& other) const
{
    // The two factors decide, compared exactly; the reference latitude and the unit id are not
    // looked at.
    const auto* local = dynamic_cast<const LocalProjection*>(&other);
    return local != nullptr && local->m_perDegreeLongitude == m_perDegreeLongitude &&
           local->m_perDegreeLatitude == m_perDegreeLatitude;
}
