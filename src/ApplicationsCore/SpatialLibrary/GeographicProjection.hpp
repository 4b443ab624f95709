#pragma once

#include "SpatialLibrary/IProjection.hpp"

// Longitude as x and latitude as y, in degrees ("arcdeg").
class GeographicProjection : public IProjection {
public:
    GeographicProjection();

    void ToGeographic(double x, double y, double& longitude, double& latitude) const override;
    void FromGeographic(double longitude, double latitude, double& x, double& y) const override;
    UnitOfMeasure* GetUnitOfMeasure() const override;
    const std::string& GetUnitId() const override { return m_unitId; }
    bool IsSameAs(const IProjection& other) const override;

private:
    std::string m_unitId;
};
