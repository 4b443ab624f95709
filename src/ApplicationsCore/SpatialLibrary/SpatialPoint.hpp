/*
 * Stores a coordinate pair together with the projection it is expressed in. The plain accessors
 * work on the raw numbers, while the methods that take a projection or another point convert as
 * needed.
 */
#pragma once

#include "SpatialLibrary/IPoint.hpp"

// The library's point. Created and deleted through the SpatialLibraryManager;
// other modules see it as an IPoint.
class SpatialPoint : public IPoint {
public:
    SpatialPoint(double x, double y, const IProjection* projection) : m_x(x), m_y(y), m_projection(projection) {}

    double GetX() const override { return m_x; }
    double GetY() const override { return m_y; }
    // The numbers are taken as already being in the point's own projection; SetXYFrom is the one
    // that converts.
    void SetXY(double x, double y) override
    {
        m_x = x;
        m_y = y;
    }
    std::int32_t GetValue() const override { return m_value; }
    void SetValue(std::int32_t value) override { m_value = value; }
    const IProjection* GetSourceProjection() const override { return m_projection; }
    // Swaps the projection without converting: the same numbers then mean a position in the new
    // one.
    void SetSourceProjection(const IProjection* projection) override { m_projection = projection; }

    void GetXYIn(const IProjection* projection, double& x, double& y) const override;
    void SetXYFrom(const IProjection* projection, double x, double y) override;
    std::uint32_t GetDistance(const IPoint* other, const IProjection* projection, BaseNumber& out) const override;
    std::uint32_t GetVectorTo(const IPoint* other, const IProjection* projection, Vector& out) const override;
    void MoveAlong(const IPoint* basis, const Vector& heading, double distance) override;
    std::uint32_t ProjectTo(IPoint* target) const override;

private:
    // other minus this point, both in projection; false without either.
    bool OffsetTo(const IPoint* other, const IProjection* projection, Vector& offset) const;

    // Both coordinates are in m_projection and have meaning only together with it.
    double m_x;
    double m_y;
    std::int32_t m_value = 0;
    // Not owned: the point never deletes it, so it must outlive the point's use of it.
    const IProjection* m_projection;
};
