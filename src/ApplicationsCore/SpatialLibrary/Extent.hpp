#pragma once

#include "SpatialLibrary/IExtent.hpp"
#include "SpatialLibrary/PlanarPoint.hpp"

// An extent value: 0.0 on every side and no unit until set.
class Extent : public IExtent {
public:
    Extent() = default;
    Extent(double north, double south, double east, double west)
        : m_north(north), m_south(south), m_east(east), m_west(west)
    {
    }
    Extent(const Extent&) = default;
    Extent& operator=(const Extent&) = default;

    double GetNorth() const override { return m_north; }
    double GetSouth() const override { return m_south; }
    double GetEast() const override { return m_east; }
    double GetWest() const override { return m_west; }
    void SetNorth(double value) override { m_north = value; }
    void SetSouth(double value) override { m_south = value; }
    void SetEast(double value) override { m_east = value; }
    void SetWest(double value) override { m_west = value; }
    UnitOfMeasure* GetUnitOfMeasure() const override { return m_unit; }
    void SetUnitOfMeasure(UnitOfMeasure* unit) override { m_unit = unit; }
    void SetUnitOfMeasureById(const std::string& domainId) override;
    bool HasUnitOfMeasure() const override { return m_unit != nullptr; }

    // The smallest extent around the points (0.0 everywhere for none).
    static Extent Around(const PlanarPoint* points, std::size_t count);
    bool Contains(double x, double y) const { return x >= m_west && x <= m_east && y >= m_south && y <= m_north; }
    bool Overlaps(const Extent& other) const
    {
        return other.m_west <= m_east && other.m_east >= m_west && other.m_south <= m_north &&
               other.m_north >= m_south;
    }

private:
    double m_north = 0.0;
    double m_south = 0.0;
    double m_east = 0.0;
    double m_west = 0.0;
    UnitOfMeasure* m_unit = nullptr;
};
