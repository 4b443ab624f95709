/*
 * Converts a test segment from longitude and latitude into the polygon part's own projection and
 * collects where it meets the part's ring. Each meeting point goes back to longitude and latitude
 * and then into a flat local projection, where its distance along a reference segment and the
 * headings are worked out. The segment ends are stored unconverted until a query runs, so the
 * setters may come in any order. Both queries need a part, and FindCrossings also needs
 * Initialize.
 */
#include "SpatialLibrary/PolygonIntersection.hpp"

#include <cmath>

#include "SpatialLibrary/PlanarGeometry.hpp"
#include "SpatialLibrary/PolygonGeometry.hpp"
#include "SpatialLibrary/SpatialLayers.hpp"
#include "SpatialLibrary/Vector.hpp"

PolygonIntersection::PolygonIntersection() : m_local(0.0, "mm") {}

PolygonIntersection::~PolygonIntersection() = default;

void PolygonIntersection::Initialize() { m_initialized = true; }

bool PolygonIntersection::SetPolygonPart(const SpatialPart* part)
{
    // A null replaces the earlier part, after which both queries answer false.
    m_part = part;
    return part != nullptr;
}

void PolygonIntersection::SetReferenceLatitude(double latitude) { m_local.SetReferenceLatitude(latitude); }

void PolygonIntersection::SetTestSegment(double longitude1, double latitude1, double longitude2, double latitude2)
{
    m_test[0] = {longitude1, latitude1, -1};
    m_test[1] = {longitude2, latitude2, -1};
}

void PolygonIntersection::SetReferenceSegment(double longitude1, double latitude1, double longitude2,
                                              double latitude2)
{
    m_reference[0] = {longitude1, latitude1, -1};
    m_reference[1] = {longitude2, latitude2, -1};
}

PlanarPoint PolygonIntersection::InPart(const PlanarPoint& geographic) const
{
    PlanarPoint p = geographic;
    ProjectCoordinates(&m_geographic, m_part->GetProjection(), p.x, p.y);
    return p;
}

PlanarPoint PolygonIntersection::GeographicOf(const PlanarPoint& inPart) const
{
    PlanarPoint p = inPart;
    ProjectCoordinates(m_part->GetProjection(), &m_geographic, p.x, p.y);
    return p;
}

PlanarPoint PolygonIntersection::Local(const PlanarPoint& geographic) const
{
    PlanarPoint p = geographic;
    m_local.FromGeographic(geographic.x, geographic.y, p.x, p.y);
    return p;
}

// A segment lying wholly inside the rectangle meets none of its four sides and gives false, so
// false does not rule out crossings with the ring itself.
bool PolygonIntersection::QuickTest() const
{
    if (m_part == nullptr || m_part->GetPointCount() == 0)
        return false;
    const PolygonGeometry::Vertices ring = m_part->GetVertices();
    const Extent e = Extent::Around(ring.data(), ring.size());
    const PlanarPoint corners[4] = {{e.GetWest(), e.GetSouth(), -1},
                                    {e.GetEast(), e.GetSouth(), -1},
                                    {e.GetEast(), e.GetNorth(), -1},
                                    {e.GetWest(), e.GetNorth(), -1}};
    const PlanarPoint a = InPart(m_test[0]);
    const PlanarPoint b = InPart(m_test[1]);
    for (int i = 0; i < 4; ++i)
        if (planar::SegmentsCross(a, b, corners[i], corners[(i + 1) % 4]))
            return true;
    return false;
}

bool PolygonIntersection::FindCrossings(std::vector<PolygonIntersectionCrossing>& out) const
{
    if (!m_initialized || m_part == nullptr || m_part->GetPointCount() < 2)
        return false;
    const PlanarPoint a = InPart(m_test[0]);
    const PlanarPoint b = InPart(m_test[1]);
    const PolygonGeometry::Vertices ring = m_part->GetVertices();
    std::vector<PolygonCrossing> crossings;
    // The grid is valid only once the part has been finalised; until then every edge is tested.
    // Both ways fill the same list.
    if (m_part->GetPolygonPartGrid().IsValid())
        m_part->GetPolygonPartGrid().GetSegmentCrossings(a, b, crossings);
    else
        PolygonGeometry::FindCrossings(ring, a, b, crossings);
    if (crossings.empty())
        return false;

    const PlanarPoint r1 = Local(m_reference[0]);
    const Vector reference(r1, Local(m_reference[1]));
    const double length = reference.GetLength();
    for (const PolygonCrossing& c : crossings) {
        if (c.kind == PolygonCrossing::RunAlongEdge)
            continue;
        PolygonIntersectionCrossing record;
        const PlanarPoint g = GeographicOf(c.first);
        record.valid = 1;
        record.x = g.x;
        record.y = g.y;
        const Vector offset(r1, Local(g));
        // Dot product over length gives the signed distance along the reference: offset (3, 4) on
        // reference (10, 0) gives 30 / 10 = 3, and a point behind the first end comes out
        // negative. A reference of zero length gives 0 instead of a division by zero.
        record.distance =
            length > 0.0 ? (offset.GetX() * reference.GetX() + offset.GetY() * reference.GetY()) / length : 0.0;
        record.edgeIndex = c.edge;
        const std::size_t from = std::size_t(c.edge);
        // The last edge closes the ring: with 4 vertices, edge 3 runs from vertex 3 to vertex 0.
        const std::size_t to = (from + 1) % ring.size();
        record.edgeHeading = Vector(Local(GeographicOf(ring[from])), Local(GeographicOf(ring[to]))).GetHeading();
        record.referenceHeading = reference.GetHeading();
        out.push_back(record);
    }
    return true;
}
