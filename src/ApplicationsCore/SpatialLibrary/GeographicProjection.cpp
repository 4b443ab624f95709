#include "SpatialLibrary/GeographicProjection.hpp"

#include "UnitSystem/UnitSystemManager.hpp"

GeographicProjection::GeographicProjection() : m_unitId("arcdeg") {}

void GeographicProjection::ToGeographic(double x, double y, double& longitude, double& latitude) const
{
    longitude = x;
    latitude = y;
}

void GeographicProjection::FromGeographic(double longitude, double latitude, double& x, double& y) const
{
    x = longitude;
    y = latitude;
}

UnitOfMeasure* GeographicProjection::GetUnitOfMeasure() const
{
    return UnitSystemManager::GetManager()->FindUnitOfMeasure(m_unitId);
}

bool GeographicProjection::IsSameAs(const IProjection& other) const
{
    return dynamic_cast<const GeographicProjection*>(&other) != nullptr;
}
