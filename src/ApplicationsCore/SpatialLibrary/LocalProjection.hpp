#pragma once

#include "SpatialLibrary/IProjection.hpp"

// A flat projection around a reference latitude: x is the longitude and y the
// latitude, each times the distance per degree at the reference latitude on
// the WGS-84 ellipsoid, in the projection's unit ("mm", "ft", ...). Good for
// the few kilometres of a field, like every position of the system.
class LocalProjection : public IProjection {
public:
    LocalProjection(double referenceLatitude, const std::string& unitId);

    void SetReferenceLatitude(double referenceLatitude);
    double GetReferenceLatitude() const { return m_referenceLatitude; }
    // Units per degree of longitude and of latitude at the reference latitude.
    double GetLongitudeFactor() const { return m_perDegreeLongitude; }
    double GetLatitudeFactor() const { return m_perDegreeLatitude; }
    // False when the unit system does not know the unit; the coordinates are
    // then in metres.
    bool HasKnownUnit() const { return m_unit != nullptr; }

    void ToGeographic(double x, double y, double& longitude, double& latitude) const override;
    void FromGeographic(double longitude, double latitude, double& x, double& y) const override;
    UnitOfMeasure* GetUnitOfMeasure() const override { return m_unit; }
    const std::string& GetUnitId() const override { return m_unitId; }
    bool IsSameAs(const IProjection& other) const override;

private:
    double m_referenceLatitude = 0.0;
    std::string m_unitId;
    UnitOfMeasure* m_unit = nullptr;
    double m_unitsPerMillimetre = 1000.0;
    double m_perDegreeLongitude = 0.0;
    double m_perDegreeLatitude = 0.0;
};
