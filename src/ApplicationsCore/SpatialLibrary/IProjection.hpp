#pragma once

#include <string>

class UnitOfMeasure;

// A planar coordinate system of the spatial library. Every projection converts
// to and from geographic coordinates (longitude, latitude in degrees), which
// is how a point moves from one projection into another.
class IProjection {
public:
    virtual ~IProjection() = default;

    virtual void ToGeographic(double x, double y, double& longitude, double& latitude) const = 0;
    virtual void FromGeographic(double longitude, double latitude, double& x, double& y) const = 0;
    // The unit of the coordinates; null when the unit system does not know
    // the projection's unit id.
    virtual UnitOfMeasure* GetUnitOfMeasure() const = 0;
    virtual const std::string& GetUnitId() const = 0;
    // Two projections are the same when their coordinates mean the same:
    // converting between them is then the identity.
    virtual bool IsSameAs(const IProjection& other) const = 0;
};

// Converts (x, y) given in `from` into `to`; the identity for the same
// projection or when either is null.
void ProjectCoordinates(const IProjection* from, const IProjection* to, double& x, double& y);
