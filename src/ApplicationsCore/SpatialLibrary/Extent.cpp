#include "SpatialLibrary/Extent.hpp"

#include <algorithm>

#include "UnitSystem/UnitSystemManager.hpp"

void Extent::SetUnitOfMeasureById(const std::string& domainId)
{
    m_unit = UnitSystemManager::GetManager()->FindUnitOfMeasure(domainId);
}

Extent Extent::Around(const PlanarPoint* points, std::size_t count)
{
    if (points == nullptr || count == 0)
        return Extent();
    Extent e(points[0].y, points[0].y, points[0].x, points[0].x);
    for (std::size_t i = 1; i < count; ++i) {
        e.m_north = std::max(e.m_north, points[i].y);
        e.m_south = std::min(e.m_south, points[i].y);
        e.m_east = std::max(e.m_east, points[i].x);
        e.m_west = std::min(e.m_west, points[i].x);
    }
    return e;
}
