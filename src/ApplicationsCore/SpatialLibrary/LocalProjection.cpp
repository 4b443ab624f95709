#include "SpatialLibrary/LocalProjection.hpp"

#include <cmath>

#include "UnitSystem/UnitOfMeasure.hpp"
#include "UnitSystem/UnitSystemManager.hpp"

namespace {

// The WGS-84 distance per degree of the system's positions, in metres, with
// the same constants and the same eleven-decimal pi, so that a local
// projection and a position at the same latitude scale alike.
constexpr double kPi = 3.14159265359;
constexpr double kDegreesPerRadian = 180.0 / kPi;
constexpr double kSemiMajorAxis = 6378137.0;
constexpr double kEccentricitySquared = 0.00669437999014132;
constexpr double kHalfEccentricitySquared = 0.0033471899950706587;
constexpr double kSemiMajorTimesOneMinusE2 = 6335439.3272928195;
constexpr double kSmallSine = 0.0001;
constexpr double kMetreScale = kPi / 180.0;

void DistancePerDegreeMetres(double latitude, double& perDegreeLongitude, double& perDegreeLatitude)
{
    const double phi = latitude / kDegreesPerRadian;
    const double s = std::sin(phi);
    const double w = std::sqrt(1.0 - kEccentricitySquared * s * s);
    const double n = std::fabs(s) < kSmallSine ? (1.0 + kHalfEccentricitySquared * s * s) * kSemiMajorAxis
                                               : kSemiMajorAxis / w;
    perDegreeLatitude = std::fabs(kMetreScale / (w * w * w) * kSemiMajorTimesOneMinusE2);
    perDegreeLongitude = std::fabs(kMetreScale * std::cos(phi) * n);
}

}  // namespace

LocalProjection::LocalProjection(double referenceLatitude, const std::string& unitId) : m_unitId(unitId)
{
    UnitSystemManager* units = UnitSystemManager::GetManager();
    m_unit = units->FindUnitOfMeasure(unitId);
    UnitOfMeasure* metre = units->FindUnitOfMeasure("m");
    double perMetre = 1.0;
    if (m_unit != nullptr && metre != nullptr && metre->Convert(m_unit, 1.0, perMetre) == SC_SUCCESS)
        m_unitsPerMetre = perMetre;
    else
        m_unit = nullptr;
    SetReferenceLatitude(referenceLatitude);
}

void LocalProjection::SetReferenceLatitude(double referenceLatitude)
{
    m_referenceLatitude = referenceLatitude;
    double perLongitude = 0.0;
    double perLatitude = 0.0;
    DistancePerDegreeMetres(referenceLatitude, perLongitude, perLatitude);
    m_perDegreeLongitude = perLongitude * m_unitsPerMetre;
    m_perDegreeLatitude = perLatitude * m_unitsPerMetre;
}

void LocalProjection::ToGeographic(double x, double y, double& longitude, double& latitude) const
{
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
    const auto* local = dynamic_cast<const LocalProjection*>(&other);
    return local != nullptr && local->m_perDegreeLongitude == m_perDegreeLongitude &&
           local->m_perDegreeLatitude == m_perDegreeLatitude;
}
