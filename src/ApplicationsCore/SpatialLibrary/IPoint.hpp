#pragma once

#include <cstdint>

class BaseNumber;
class IProjection;
class Vector;

// A point of the spatial library: coordinates in its source projection and a
// 32-bit value its user may attach. Measurements convert both points into the
// projection they are asked in; a point that receives a result is written in
// its own projection.
class IPoint {
public:
    virtual ~IPoint() = default;

    virtual double GetX() const = 0;
    virtual double GetY() const = 0;
    virtual void SetXY(double x, double y) = 0;
    virtual std::int32_t GetValue() const = 0;
    virtual void SetValue(std::int32_t value) = 0;
    virtual const IProjection* GetSourceProjection() const = 0;
    virtual void SetSourceProjection(const IProjection* projection) = 0;

    // This point's coordinates converted into projection (its own without one).
    virtual void GetXYIn(const IProjection* projection, double& x, double& y) const = 0;
    // Sets this point to (x, y) given in projection, converted into its own.
    virtual void SetXYFrom(const IProjection* projection, double x, double y) = 0;

    // The distance to other in projection's unit; SC_PARAMETER_ERROR without
    // another point or a projection.
    virtual std::uint32_t GetDistance(const IPoint* other, const IProjection* projection, BaseNumber& out) const = 0;
    // The unit vector towards other in projection (zero for the same place).
    virtual std::uint32_t GetVectorTo(const IPoint* other, const IProjection* projection, Vector& out) const = 0;
    // Becomes basis plus the unit vector of heading times distance, the
    // vector and the distance taken in this point's projection.
    virtual void MoveAlong(const IPoint* basis, const Vector& heading, double distance) = 0;
    // Writes this point's position into target, in target's projection.
    virtual std::uint32_t ProjectTo(IPoint* target) const = 0;
};
