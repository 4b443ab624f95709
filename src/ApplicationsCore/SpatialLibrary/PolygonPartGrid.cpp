/*
 * Sorts the edges of a ring into a square grid of cells, so that queries test only the edges near
 * them. The constructor copies the ring and builds one flat edge list with a start offset per
 * cell; the queries turn coordinates into cells with Column and Row and hand the listed edges to
 * PolygonGeometry. An edge is listed in each cell its bounding box covers, so both kinds of query
 * must take care to use it once. Nothing changes after construction, so a changed ring needs a new
 * grid.
 */
#include "SpatialLibrary/PolygonPartGrid.hpp"

#include <algorithm>
#include <cmath>

#include "SpatialLibrary/IPoint.hpp"
#include "SpatialLibrary/LineSegment.hpp"

PolygonPartGrid::PolygonPartGrid(const PolygonGeometry::Vertices& ring, const IProjection* projection)
    : m_ring(ring), m_projection(projection)
{
    const std::size_t n = m_ring.size();
    if (n < 3)
        return;
    // With fewer than 3 vertices this point is not reached, and the grid stays invalid and answers
    // false to every query.
    m_valid = true;
    m_extent = Extent::Around(m_ring.data(), n);
    // About one edge per cell on average.
    const int side = std::max(1, int(std::ceil(std::sqrt(double(n)))));
    // For 10 edges the root is 3.16, rounded up to 4, which makes 16 cells.
    m_columns = side;
    m_rows = side;
    const double width = m_extent.GetEast() - m_extent.GetWest();
    const double height = m_extent.GetNorth() - m_extent.GetSouth();
    // A ring without width or height gets cells of size 1, which keeps Column and Row from
    // dividing by zero.
    m_cellWidth = width > 0.0 ? width / m_columns : 1.0;
    m_cellHeight = height > 0.0 ? height / m_rows : 1.0;

    // Two passes: count the edges of each cell, then place them.
    const std::size_t cells = std::size_t(m_columns) * std::size_t(m_rows);
    std::vector<std::uint32_t> counts(cells + 1, 0);
    auto forEachCell = [&](std::size_t i, auto&& visit) {
        const PlanarPoint& a = m_ring[i];
        const PlanarPoint& b = m_ring[i + 1 == n ? 0 : i + 1];
        const int c0 = Column(std::min(a.x, b.x));
        const int c1 = Column(std::max(a.x, b.x));
        const int r0 = Row(std::min(a.y, b.y));
        const int r1 = Row(std::max(a.y, b.y));
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                visit(std::size_t(r) * std::size_t(m_columns) + std::size_t(c));
    };
    for (std::size_t i = 0; i < n; ++i)
        forEachCell(i, [&](std::size_t cell) { ++counts[cell + 1]; });
    // Counting one slot ahead makes the running sum give start offsets: cells with 2, 0 and 3
    // edges hold 0, 2, 0, 3 before and 0, 2, 2, 5 after.
    for (std::size_t c = 0; c < cells; ++c)
        counts[c + 1] += counts[c];
    // The offsets must be copied before the second pass, which moves each entry of counts forward
    // as it places edges.
    m_cellStart = counts;
    m_edges.resize(counts[cells]);
    for (std::size_t i = 0; i < n; ++i)
        forEachCell(i, [&](std::size_t cell) { m_edges[counts[cell]++] = std::uint32_t(i); });
    m_firstColumn.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        m_firstColumn[i] = Column(std::min(m_ring[i].x, m_ring[i + 1 == n ? 0 : i + 1].x));
}

int PolygonPartGrid::Column(double x) const
{
    const int c = int(std::floor((x - m_extent.GetWest()) / m_cellWidth));
    // The far border falls one past the end: with 4 columns of width 2 from 0, x = 8 gives 4 and
    // is clamped to 3.
    return std::clamp(c, 0, m_columns - 1);
}

int PolygonPartGrid::Row(double y) const
{
    const int r = int(std::floor((y - m_extent.GetSouth()) / m_cellHeight));
    return std::clamp(r, 0, m_rows - 1);
}

void PolygonPartGrid::EdgesIn(int column0, int column1, int row0, int row1, std::vector<std::uint32_t>& edges) const
{
    edges.clear();
    for (int r = row0; r <= row1; ++r) {
        for (int c = column0; c <= column1; ++c) {
            const std::size_t cell = std::size_t(r) * std::size_t(m_columns) + std::size_t(c);
            edges.insert(edges.end(), m_edges.begin() + m_cellStart[cell], m_edges.begin() + m_cellStart[cell + 1]);
        }
    }
    // Neighbouring cells can list the same edge, and unique drops only adjacent repeats, so the
    // sort has to come first. It also puts the edges back in ring order.
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
}

bool PolygonPartGrid::IsPointInside(const IPoint* point) const
{
    if (point == nullptr)
        return false;
    double x = 0.0;
    double y = 0.0;
    point->GetXYIn(m_projection, x, y);
    return IsPointInside(x, y);
}

bool PolygonPartGrid::IsPointInside(double x, double y) const
{
    // Column and Row clamp, so a point outside has to be refused here before it is taken for one
    // in a border cell.
    if (!m_valid || !m_extent.Contains(x, y))
        return false;
    // A ray towards +x meets only edges listed in the cells of its row from
    // the point's column on; one column more on the left covers an edge whose
    // computed crossing lands a rounding error beyond its own extent.
    const int row = Row(y);
    const std::size_t n = m_ring.size();
    const int start = std::max(0, Column(x) - 1);
    bool inside = false;
    for (int c = start; c < m_columns; ++c) {
        const std::size_t cell = std::size_t(row) * std::size_t(m_columns) + std::size_t(c);
        for (std::uint32_t k = m_cellStart[cell]; k < m_cellStart[cell + 1]; ++k) {
            const std::uint32_t edge = m_edges[k];
            // An edge that spans several columns is listed in each; count it
            // only in the first column of the walk that lists it.
            if (c != std::max(start, m_firstColumn[edge]))
                continue;
            // Each crossed edge flips the answer, so an odd number means inside. With start 2, an
            // edge listed in columns 1 to 4 is tested in column 2 only; testing it three times
            // would spoil the parity.
            if (PolygonGeometry::RayCrossesEdge(m_ring[edge], m_ring[edge + 1 == n ? 0 : edge + 1], x, y))
                inside = !inside;
        }
    }
    return inside;
}

bool PolygonPartGrid::GetSegmentCrossings(const LineSegment& line, std::vector<PolygonCrossing>& out) const
{
    PlanarPoint a, b;
    out.clear();
    if (!line.GetEnds(m_projection, a, b))
        return false;
    return GetSegmentCrossings(a, b, out);
}

bool PolygonPartGrid::GetSegmentCrossings(const PlanarPoint& a, const PlanarPoint& b,
                                          std::vector<PolygonCrossing>& out) const
{
    out.clear();
    if (!m_valid)
        return false;
    // The temporary vector lives until the end of this statement, long enough for Around to read
    // it.
    const Extent box = Extent::Around(std::vector<PlanarPoint>{a, b}.data(), 2);
    // Without this test a box beside the grid would be clamped onto border cells and their edges
    // tested for nothing.
    if (!m_extent.Overlaps(box))
        return false;
    std::vector<std::uint32_t> edges;
    EdgesIn(Column(box.GetWest()), Column(box.GetEast()), Row(box.GetSouth()), Row(box.GetNorth()), edges);
    for (std::uint32_t edge : edges)
        PolygonGeometry::CrossingsWithEdge(m_ring, edge, a, b, out);
    PolygonGeometry::SortCrossings(a, out);
    return !out.empty();
}
