#pragma once

#include <cstdint>
#include <vector>

#include "SpatialLibrary/Extent.hpp"
#include "SpatialLibrary/PolygonGeometry.hpp"

class IPoint;
class IProjection;
class LineSegment;

// A uniform grid of cells over a polygon ring's extent, each cell listing the
// edges whose extent covers it, so that point-inside tests and line crossings
// look at the few edges near the query instead of all of them. Answers are
// those of the plain tests over every edge (PolygonGeometry), in the same
// order.
class PolygonPartGrid {
public:
    PolygonPartGrid() = default;
    // The ring in projection, which must outlive the grid.
    PolygonPartGrid(const PolygonGeometry::Vertices& ring, const IProjection* projection);
    PolygonPartGrid(const PolygonPartGrid&) = default;
    PolygonPartGrid& operator=(const PolygonPartGrid&) = default;

    // At least 3 vertices.
    bool IsValid() const { return m_valid; }
    const IProjection* GetProjection() const { return m_projection; }
    const Extent& GetExtent() const { return m_extent; }

    // The point is converted into the grid's projection; false outside the
    // grid's extent.
    bool IsPointInside(const IPoint* point) const;
    bool IsPointInside(double x, double y) const;
    // The crossings of the line with the ring (coordinates in the grid's
    // projection); true when there is at least one.
    bool GetSegmentCrossings(const LineSegment& line, std::vector<PolygonCrossing>& out) const;
    bool GetSegmentCrossings(const PlanarPoint& a, const PlanarPoint& b, std::vector<PolygonCrossing>& out) const;

private:
    int Column(double x) const;
    int Row(double y) const;
    // The edges listed in the cells of the rectangle, each once.
    void EdgesIn(int column0, int column1, int row0, int row1, std::vector<std::uint32_t>& edges) const;

    PolygonGeometry::Vertices m_ring;
    const IProjection* m_projection = nullptr;
    Extent m_extent;
    bool m_valid = false;
    int m_columns = 0;
    int m_rows = 0;
    double m_cellWidth = 1.0;
    double m_cellHeight = 1.0;
    // Cell c's edges are m_edges[m_cellStart[c] .. m_cellStart[c + 1]).
    std::vector<std::uint32_t> m_cellStart;
    std::vector<std::uint32_t> m_edges;
    // The first column each edge is listed in.
    std::vector<int> m_firstColumn;
};
