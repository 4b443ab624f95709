/*
 * Does point arithmetic across projections. Each point keeps its coordinates in its own
 * projection, and operations on two points first bring both into a common one, through GetXYIn,
 * before subtracting or adding.
 */
#include "SpatialLibrary/SpatialPoint.hpp"

#include <cmath>

#include "OSWrapper/StatusCodes.hpp"
#include "RepresentationSystem/BaseNumber.hpp"
#include "SpatialLibrary/IProjection.hpp"
#include "SpatialLibrary/Vector.hpp"

void SpatialPoint::GetXYIn(const IProjection* projection, double& x, double& y) const
{
    x = m_x;
    y = m_y;
    // Converts in place, which is why the stored values are copied out first.
    ProjectCoordinates(m_projection, projection, x, y);
}

void SpatialPoint::SetXYFrom(const IProjection* projection, double x, double y)
{
    // The parameters are by-value copies, so converting them in place leaves the caller's numbers
    // alone.
    ProjectCoordinates(projection, m_projection, x, y);
    m_x = x;
    m_y = y;
}

bool SpatialPoint::OffsetTo(const IPoint* other, const IProjection* projection, Vector& offset) const
{
    if (other == nullptr || projection == nullptr)
        return false;
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
    GetXYIn(projection, x1, y1);
    other->GetXYIn(projection, x2, y2);
    // With (100, 200) and (103, 204) after conversion the offset is (3, 4), which GetDistance
    // turns into 5.
    offset = Vector(x2 - x1, y2 - y1);
    return true;
}

std::uint32_t SpatialPoint::GetDistance(const IPoint* other, const IProjection* projection, BaseNumber& out) const
{
    Vector offset;
    if (!OffsetTo(other, projection, offset))
        return SC_PARAMETER_ERROR;
    // The length is in the projection's unit, so that unit goes along with it; a failure of
    // SetValue is passed on.
    return out.SetValue(offset.GetLength(), projection->GetUnitOfMeasure());
}

std::uint32_t SpatialPoint::GetVectorTo(const IPoint* other, const IProjection* projection, Vector& out) const
{
    Vector offset;
    if (!OffsetTo(other, projection, offset))
        return SC_PARAMETER_ERROR;
    // Coinciding points give the zero vector and still SC_SUCCESS.
    out = offset.Unit();
    return SC_SUCCESS;
}

void SpatialPoint::MoveAlong(const IPoint* basis, const Vector& heading, double distance)
{
    if (basis == nullptr)
        return;
    double x = 0.0, y = 0.0;
    // The basis is read completely before this point is written, so it may be this very point.
    basis->GetXYIn(m_projection, x, y);
    // The heading's length does not matter: from (10, 20), heading (0, 5) and distance 3 lead to
    // (10, 23). A zero heading lands on the basis.
    const Vector step = heading.Unit() * distance;
    m_x = x + step.GetX();
    m_y = y + step.GetY();
}

std::uint32_t SpatialPoint::ProjectTo(IPoint* target) const
{
    if (target == nullptr)
        return SC_PARAMETER_ERROR;
    target->SetXYFrom(m_projection, m_x, m_y);
    return SC_SUCCESS;
}
