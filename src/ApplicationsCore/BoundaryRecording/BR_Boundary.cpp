#include "BoundaryRecording/BR_Boundary.hpp"

#include "SpatialLibrary/PolygonGeometry.hpp"

BR_Boundary::BR_Boundary(std::uint32_t type, bool passable, const IPolygonPart* part)
    : m_boundaryType(type), m_passable(passable), m_part(part)
{
    // Any projection the part may be in keeps east to the right of north, so
    // the sign of the area is that of a local projection in feet.
    if (m_part != nullptr)
        m_positiveArea = PolygonGeometry::SignedArea(m_part->GetVertices()) > 0.0;
}

bool BR_Boundary::ContainsPoint(const IPoint* point) const
{
    return m_part != nullptr && point != nullptr && m_part->GetPointCount() >= 3 && m_part->IsPointInside(point);
}
