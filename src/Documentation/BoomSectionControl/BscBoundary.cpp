/*
 * Copies what a boundary needs out of a spatial part. CopyProjection picks the copy by the
 * projection's dynamic type, and the constructor then builds the grid on that copy. A null or
 * unrecognised projection gives null, and the grid stays default-constructed.
 */
#include "BoomSectionControl/BscBoundary.hpp"

#include "SpatialLibrary/GeographicProjection.hpp"
#include "SpatialLibrary/LocalProjection.hpp"
#include "SpatialLibrary/SpatialLayers.hpp"

BscBoundary::BscBoundary(const BDC_ERID& fieldId, std::uint32_t kind, const SpatialPart& part)
    : m_fieldId(fieldId), m_kind(kind), m_projection(CopyProjection(part.GetProjection())),
      m_pointCount(part.GetPointCount())
{
    // The grid gets the raw pointer of the copy, so m_projection has to be filled before this
    // point.
    if (m_projection != nullptr && part.GetPolygonPartGrid().IsValid())
        m_grid = PolygonPartGrid(part.GetVertices(), m_projection.get());
}

std::unique_ptr<IProjection> BscBoundary::CopyProjection(const IProjection* projection)
{
    if (const auto* geographic = dynamic_cast<const GeographicProjection*>(projection))
        return std::make_unique<GeographicProjection>(*geographic);
    if (const auto* local = dynamic_cast<const LocalProjection*>(projection))
        return std::make_unique<LocalProjection>(*local);
    return nullptr;
}
