/*
 * Holds map layers in memory: shape layers own shapes, which own parts, which own points, while
 * raster layers hold one grid of cells. Both keep attribute values in columns, whose row is the
 * shape id or the cell number. Parts pass their geometry work to PolygonGeometry or, once
 * finalised, to their search grid; loading and saving go through LayerFileCodec. Getters hand out
 * borrowed pointers that last until the owner deletes the object. Success is 0, and a getter that
 * fails leaves its output argument as it was.
 */
#include "SpatialLibrary/SpatialLayers.hpp"

#include <cmath>

#include "OSWrapper/StatusCodes.hpp"
#include "RepresentationSystem/BaseNumber.hpp"
#include "SpatialLibrary/IProjection.hpp"
#include "SpatialLibrary/LayerFileCodec.hpp"
#include "SpatialLibrary/PolygonGeometry.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"

// --- Columns ---

void SpatialColumn::SetUnitOfMeasure(UnitOfMeasure* unit)
{
    m_unit = unit;
    // Clearing the unit keeps the last id, so the column still knows which unit its values were
    // in.
    if (unit != nullptr)
        m_unitId = unit->GetDomainId();
}

std::uint32_t SpatialColumn::GetU8(std::uint32_t row, std::uint8_t& out) const
{
    // The limit is on the stored value, not the column type: a U16 column holding 200 can be read
    // here, one holding 300 cannot.
    if (!HasValue(row) || m_values[row] > 0xFFu)
        return SC_FAIL;
    out = std::uint8_t(m_values[row]);
    return SC_SUCCESS;
}

std::uint32_t SpatialColumn::GetU16(std::uint32_t row, std::uint16_t& out) const
{
    if (!HasValue(row) || m_values[row] > 0xFFFFu)
        return SC_FAIL;
    out = std::uint16_t(m_values[row]);
    return SC_SUCCESS;
}

std::uint32_t SpatialColumn::SetValue(std::uint32_t row, std::uint32_t value)
{
    // Both known types end at 0xFFFF or below, so no accepted value can equal kEmpty, and a row
    // cannot be emptied through this method.
    if (value > MaxValue(m_type))
        return SC_PARAMETER_ERROR;
    // Writing row 5 of a column with 2 rows grows it to 6 and leaves rows 2 to 4 empty.
    if (row >= m_values.size())
        m_values.resize(std::size_t(row) + 1, kEmpty);
    m_values[row] = value;
    return SC_SUCCESS;
}

// --- Parts ---

std::uint32_t SpatialPart::GetPoint(std::uint32_t index, IPoint*& out) const
{
    if (index >= m_points.size())
        return SC_FAIL;
    out = m_points[index].get();
    return SC_SUCCESS;
}

std::uint32_t SpatialPart::AddPoint(IPoint*& out)
{
    // The point starts at 0, 0 in the part's projection, for the caller to fill in. Each point is
    // its own allocation, so pointers given out earlier survive growth of the vector.
    m_points.push_back(std::make_unique<SpatialPoint>(0.0, 0.0, m_projection));
    out = m_points.back().get();
    return SC_SUCCESS;
}

std::uint32_t SpatialPart::DeletePoint(std::uint32_t index)
{
    if (index >= m_points.size())
        return SC_FAIL;
    m_points.erase(m_points.begin() + index);
    return SC_SUCCESS;
}

void SpatialPart::DeleteAllPoints()
{
    m_points.clear();
    m_cursor = 0;
    // The grid has its own copy of the ring and would go on answering IsPointInside for the
    // deleted points.
    m_grid = PolygonPartGrid();
}

// The cursor belongs to the part, so two walks at once disturb each other. It stays at the end
// until ResetPointCursor.
std::uint32_t SpatialPart::GetNextPoint(IPoint*& out)
{
    if (m_cursor >= m_points.size())
        return SC_FAIL;
    out = m_points[m_cursor++].get();
    return SC_SUCCESS;
}

PolygonGeometry::Vertices SpatialPart::GetVertices() const
{
    PolygonGeometry::Vertices ring;
    ring.reserve(m_points.size());
    // The tag records the point's index, which SetVertices uses to find the value that belongs to
    // the vertex.
    for (std::size_t i = 0; i < m_points.size(); ++i)
        ring.push_back({m_points[i]->GetX(), m_points[i]->GetY(), std::int32_t(i)});
    return ring;
}

void SpatialPart::SetVertices(const PolygonGeometry::Vertices& ring)
{
    std::vector<std::unique_ptr<SpatialPoint>> points;
    points.reserve(ring.size());
    for (const PlanarPoint& v : ring) {
        auto p = std::make_unique<SpatialPoint>(v.x, v.y, m_projection);
        // A tag within the old points carries that point's value over; a vertex tagged -1 has no
        // source and keeps the value of a new point. The old points must stay in place until this
        // loop is done.
        if (v.tag >= 0 && std::size_t(v.tag) < m_points.size())
            p->SetValue(m_points[std::size_t(v.tag)]->GetValue());
        points.push_back(std::move(p));
    }
    m_points = std::move(points);
    m_cursor = 0;
    // The old grid describes the former ring, so the part needs Finalize again to get a fast
    // search.
    m_grid = PolygonPartGrid();
}

std::uint32_t SpatialPart::Finalize()
{
    // The grid works on a copy of the vertices, so call this again after changing points.
    m_grid = PolygonPartGrid(GetVertices(), m_projection);
    return m_grid.IsValid() ? SC_SUCCESS : SC_FAIL;
}

bool SpatialPart::IsPointInside(const IPoint* point) const
{
    if (point == nullptr)
        return false;
    if (m_grid.IsValid())
        return m_grid.IsPointInside(point);
    double x = 0.0, y = 0.0;
    point->GetXYIn(m_projection, x, y);
    // Without a grid each call copies all vertices and tests every edge, which is slow for many
    // points.
    return PolygonGeometry::IsPointInside(GetVertices(), x, y);
}

std::uint32_t SpatialPart::GetAreaAndPerimeter(const IProjection* target, BaseNumber& area,
                                               BaseNumber& perimeter) const
{
    return PolygonGeometry::Measure(GetVertices(), m_projection, target, area, perimeter);
}

bool SpatialPart::IsSimplePolygon() const { return PolygonGeometry::IsSimple(GetVertices()); }

std::uint32_t SpatialPart::RemoveLoops()
{
    PolygonGeometry::Vertices ring = GetVertices();
    const std::uint32_t status = PolygonGeometry::RemoveLoops(ring);
    // The work is done on a copy, so a failure leaves the points and the grid alone. Success
    // replaces the points, which invalidates pointers to them and drops the grid.
    if (status == SC_SUCCESS)
        SetVertices(ring);
    return status;
}

std::uint32_t SpatialPart::Simplify(const BaseNumber& dpTolerance, const BaseNumber& ssrTolerance)
{
    PolygonGeometry::Vertices ring = GetVertices();
    const std::uint32_t status = PolygonGeometry::Simplify(ring, m_projection, dpTolerance, ssrTolerance);
    // As in RemoveLoops, only a success touches the part, and Finalize is then needed again.
    if (status == SC_SUCCESS)
        SetVertices(ring);
    return status;
}

int SpatialPart::FindIntersectionForward(const PlanarPoint& a, const PlanarPoint& b, int from, int to,
                                         PlanarPoint& out, double& value) const
{
    // The vertices are copied on each call, so the cost grows with the ring even when the range
    // from from to to is short.
    return PolygonGeometry::FindIntersectionForward(GetVertices(), a, b, from, to, out, value);
}

int SpatialPart::FindIntersectionBackward(const PlanarPoint& a, const PlanarPoint& b, int from, int to,
                                          PlanarPoint& out, double& value) const
{
    return PolygonGeometry::FindIntersectionBackward(GetVertices(), a, b, from, to, out, value);
}

// --- Shapes ---

std::uint32_t SpatialShape::GetPart(std::uint32_t index, SpatialPart*& out) const
{
    if (index >= m_parts.size())
        return SC_FAIL;
    out = m_parts[index].get();
    return SC_SUCCESS;
}

std::uint32_t SpatialShape::AddPart(SpatialPart*& out)
{
    // The part takes over the shape's projection, and its points in turn take the part's.
    m_parts.push_back(std::make_unique<SpatialPart>(m_projection));
    out = m_parts.back().get();
    return SC_SUCCESS;
}

std::uint32_t SpatialShape::DeletePart(std::uint32_t index)
{
    if (index >= m_parts.size())
        return SC_FAIL;
    // This destroys the part with its points, and the indexes of later parts drop by one.
    m_parts.erase(m_parts.begin() + index);
    return SC_SUCCESS;
}

std::uint32_t SpatialShape::GetNextPart(SpatialPart*& out)
{
    if (m_cursor >= m_parts.size())
        return SC_FAIL;
    out = m_parts[m_cursor++].get();
    return SC_SUCCESS;
}

// --- Layers ---

ISpatialLayer::ISpatialLayer(LayerGeometry geometry, const IProjection* projection)
    : m_geometry(geometry), m_projection(projection)
{
}

void ISpatialLayer::SetLayerAvailable(bool available)
{
    // The lock covers the flag alone, not the layer's contents, so a task that reads false has to
    // keep away from the layer by itself.
    m_availabilityLock.Take();
    m_available = available;
    m_availabilityLock.Give();
}

bool ISpatialLayer::GetLayerAvailable()
{
    m_availabilityLock.Take();
    const bool available = m_available;
    m_availabilityLock.Give();
    return available;
}

void ISpatialLayer::SetLastSaveStatus(std::uint32_t status)
{
    // Status and availability are set under separate takes of the lock, not as one step. That is
    // why the status has to be written before the layer is made available.
    m_availabilityLock.Take();
    m_lastSaveStatus = status;
    m_availabilityLock.Give();
}

std::uint32_t ISpatialLayer::GetLastSaveStatus()
{
    m_availabilityLock.Take();
    const std::uint32_t status = m_lastSaveStatus;
    m_availabilityLock.Give();
    return status;
}

std::uint32_t ISpatialLayer::AddColumn(const std::string& name, std::uint8_t type, UnitOfMeasure* unit,
                                       SpatialColumn*& out)
{
    SpatialColumn* existing = nullptr;
    // FindColumn returning 0 means the name is taken, so names stay unique within a layer;
    // existing is needed only for the call.
    if (name.empty() || name.size() > 0xFFFF || !SpatialColumn::IsKnownType(type) || FindColumn(name, existing) == 0)
        return SC_FAIL;
    m_columns.push_back(std::make_unique<SpatialColumn>(name, type, unit, unit ? unit->GetDomainId() : ""));
    out = m_columns.back().get();
    return SC_SUCCESS;
}

std::uint32_t ISpatialLayer::FindColumn(const std::string& name, SpatialColumn*& out) const
{
    for (const auto& column : m_columns) {
        if (column->GetName() == name) {
            out = column.get();
            return SC_SUCCESS;
        }
    }
    return SC_FAIL;
}

std::uint32_t ISpatialLayer::GetColumn(std::uint32_t index, SpatialColumn*& out) const
{
    if (index >= m_columns.size())
        return SC_FAIL;
    out = m_columns[index].get();
    return SC_SUCCESS;
}

std::uint32_t SpatialShapeLayer::AddShape(SpatialShape*& out)
{
    // The id is the shape's position, and since this class removes shapes only all together, id
    // and index stay equal. Ids start again at 0 after DeleteAllShapes.
    m_shapes.push_back(std::make_unique<SpatialShape>(std::uint32_t(m_shapes.size()), m_projection));
    out = m_shapes.back().get();
    return SC_SUCCESS;
}

std::uint32_t SpatialShapeLayer::GetShape(std::uint32_t index, SpatialShape*& out) const
{
    if (index >= m_shapes.size())
        return SC_FAIL;
    out = m_shapes[index].get();
    return SC_SUCCESS;
}

std::uint32_t SpatialShapeLayer::GetNextShape(SpatialShape*& out)
{
    if (m_cursor >= m_shapes.size())
        return SC_FAIL;
    out = m_shapes[m_cursor++].get();
    return SC_SUCCESS;
}

void SpatialShapeLayer::DeleteAllShapes()
{
    // The columns and their values stay; LoadLayer clears those in a step of its own.
    m_shapes.clear();
    m_cursor = 0;
}

std::uint32_t SpatialShapeLayer::GetU8(const SpatialColumn* column, std::uint32_t shapeId, std::uint8_t& out) const
{
    return column == nullptr ? SC_PARAMETER_ERROR : column->GetU8(shapeId, out);
}

std::uint32_t SpatialShapeLayer::GetU16(const SpatialColumn* column, std::uint32_t shapeId, std::uint16_t& out) const
{
    return column == nullptr ? SC_PARAMETER_ERROR : column->GetU16(shapeId, out);
}

std::uint32_t SpatialShapeLayer::SetU8(SpatialColumn* column, std::uint32_t shapeId, std::uint8_t value)
{
    // The column's own type sets the limit here too: SetU16 with 300 on a U8 column gives
    // SC_PARAMETER_ERROR and changes nothing.
    return column == nullptr ? SC_PARAMETER_ERROR : column->SetValue(shapeId, value);
}

std::uint32_t SpatialShapeLayer::SetU16(SpatialColumn* column, std::uint32_t shapeId, std::uint16_t value)
{
    return column == nullptr ? SC_PARAMETER_ERROR : column->SetValue(shapeId, value);
}

Extent SpatialShapeLayer::GetGeographicExtent() const
{
    std::vector<PlanarPoint> corners;
    for (const auto& shape : m_shapes) {
        SpatialPart* part = nullptr;
        // There is no count to check: GetPart and GetPoint return non-zero past the end, which
        // ends both loops. Shapes without parts and parts without points add nothing.
        for (std::uint32_t i = 0; shape->GetPart(i, part) == 0; ++i) {
            IPoint* point = nullptr;
            for (std::uint32_t j = 0; part->GetPoint(j, point) == 0; ++j) {
                PlanarPoint g;
                m_projection->ToGeographic(point->GetX(), point->GetY(), g.x, g.y);
                corners.push_back(g);
            }
        }
    }
    Extent extent = Extent::Around(corners.data(), corners.size());
    extent.SetUnitOfMeasureById("arcdeg");
    return extent;
}

std::uint32_t SpatialShapeLayer::LoadLayer(const LayerMoniker& moniker)
{
    // The check comes before anything is deleted, so a refused moniker leaves the present shapes
    // and columns alone. A load that fails later has already lost them.
    if (!LayerFileCodec::Accepts(moniker))
        return SC_FAIL;
    DeleteAllShapes();
    m_columns.clear();
    return LayerFileCodec::Load(*this, moniker);
}

std::uint32_t SpatialShapeLayer::SaveLayer(LayerMoniker& moniker, std::uint32_t flag)
{
    return LayerFileCodec::Save(*this, moniker, flag);
}

// --- Raster grids ---

void RasterGridLayer::Clear()
{
    m_columns.clear();
    m_originX = m_originY = m_cellWidth = m_cellHeight = 0.0;
    // Zero columns and rows stand for no grid, which makes GetValueAt return before it divides by
    // the zero cell size.
    m_gridColumns = m_gridRows = 0;
}

std::uint32_t RasterGridLayer::SetGrid(double originX, double originY, double cellWidth, double cellHeight,
                                       std::uint32_t columns, std::uint32_t rows)
{
    // The negated comparisons also refuse NaN, which a plain test for <= 0 would let through. The
    // cell count is formed in 64 bits, since 65536 by 65536 would wrap to 0 in 32 and pass the
    // limit; 8192 by 8192 is just allowed. On an error the earlier grid is kept.
    if (!(cellWidth > 0.0) || !(cellHeight > 0.0) || !std::isfinite(originX) || !std::isfinite(originY) ||
        !std::isfinite(cellWidth) || !std::isfinite(cellHeight) || std::uint64_t(columns) * rows > (1u << 26))
        return SC_PARAMETER_ERROR;
    m_originX = originX;
    m_originY = originY;
    m_cellWidth = cellWidth;
    m_cellHeight = cellHeight;
    m_gridColumns = columns;
    m_gridRows = rows;
    return SC_SUCCESS;
}

std::uint32_t RasterGridLayer::SetCellValue(SpatialColumn* column, std::uint32_t gridColumn, std::uint32_t gridRow,
                                            std::uint32_t value)
{
    if (column == nullptr || gridColumn >= m_gridColumns || gridRow >= m_gridRows)
        return SC_PARAMETER_ERROR;
    // Cells are numbered row by row: in a grid of 10 columns, column 3 of row 2 is cell 23. The
    // limit in SetGrid keeps this product within 32 bits.
    return column->SetValue(gridRow * m_gridColumns + gridColumn, value);
}

std::uint32_t RasterGridLayer::GetValueAt(const IPoint* point, const SpatialColumn* column, BaseNumber& out) const
{
    if (point == nullptr || column == nullptr || m_gridColumns == 0 || m_gridRows == 0)
        return SC_PARAMETER_ERROR;
    double x = 0.0, y = 0.0;
    point->GetXYIn(m_projection, x, y);
    const double c = std::floor((x - m_originX) / m_cellWidth);
    const double r = std::floor((y - m_originY) / m_cellHeight);
    // The range is tested on doubles because converting a negative or too large one to an unsigned
    // integer is undefined; NaN fails as well. With origin 100 and width 10, x = 125 gives column
    // 2 and x = 95 gives -1, which is outside. The far borders belong to no cell.
    if (!(c >= 0.0 && c < m_gridColumns && r >= 0.0 && r < m_gridRows))
        return SC_FAIL;
    const std::uint32_t cell = std::uint32_t(r) * m_gridColumns + std::uint32_t(c);
    if (!column->HasValue(cell))
        return SC_FAIL;
    out.SetValue(double(column->GetRaw(cell)), column->GetUnitOfMeasure());
    return SC_SUCCESS;
}

Extent RasterGridLayer::GetGeographicExtent() const
{
    PlanarPoint corners[2];
    m_projection->ToGeographic(m_originX, m_originY, corners[0].x, corners[0].y);
    // The corner opposite the origin: origin 100 with 20 columns of width 10 gives x = 300.
    m_projection->ToGeographic(m_originX + m_cellWidth * m_gridColumns, m_originY + m_cellHeight * m_gridRows,
                               corners[1].x, corners[1].y);
    Extent extent = Extent::Around(corners, 2);
    extent.SetUnitOfMeasureById("arcdeg");
    return extent;
}

std::uint32_t RasterGridLayer::LoadLayer(const LayerMoniker& moniker)
{
    if (!LayerFileCodec::Accepts(moniker))
        return SC_FAIL;
    // Only an accepted moniker clears the grid and its columns, as in the shape layer's load.
    Clear();
    return LayerFileCodec::Load(*this, moniker);
}

std::uint32_t RasterGridLayer::SaveLayer(LayerMoniker& moniker, std::uint32_t flag)
{
    return LayerFileCodec::Save(*this, moniker, flag);
}

// --- Column writer ---

ColumnWriter::ColumnWriter() = default;

ColumnWriter::~ColumnWriter()
{
    // A writer left open still writes its file, but the status is lost here; call Close to learn
    // whether the write worked.
    if (m_open)
        Close();
}

std::uint32_t ColumnWriter::Open(const std::string& stem, bool append)
{
    // Opening again without Close would throw away the columns still waiting to be written.
    if (m_open)
        return SC_FAIL;
    m_columns.clear();
    // No column is current after Open, even when appending, so WriteValue fails until AddColumn
    // has been called.
    m_last = nullptr;
    m_path = stem + ".fdData";
    if (!LayerFileCodec::CheckPath(m_path))
        return SC_FAIL;
    if (append) {
        const std::uint32_t status = LayerFileCodec::ReadColumnFile(m_path, m_columns);
        // A file that does not exist yet is fine for append and gives an empty start. Any other
        // read error stops here, so that Close does not replace a file whose columns could not be
        // read.
        if (status != 0 && status != LayerFileCodec::kMissing)
            return SC_FAIL;
    }
    m_open = true;
    return SC_SUCCESS;
}

std::uint32_t ColumnWriter::AddColumn(const std::string& name, std::uint8_t type)
{
    if (!m_open || name.empty() || name.size() > 0xFFFF || !SpatialColumn::IsKnownType(type))
        return SC_FAIL;
    // When appending, this includes the columns read from the file, so an existing column cannot
    // be added again or extended.
    for (const auto& column : m_columns)
        if (column->GetName() == name)
            return SC_FAIL;
    m_columns.push_back(std::make_unique<SpatialColumn>(name, type, nullptr, ""));
    m_last = m_columns.back().get();
    return SC_SUCCESS;
}

std::uint32_t ColumnWriter::WriteValue(std::uint32_t value)
{
    if (!m_open || m_last == nullptr)
        return SC_FAIL;
    // The row count is the next free row, so values follow one another. A value that does not fit
    // adds no row, and the next one takes its place.
    return m_last->SetValue(m_last->GetRowCount(), value) == 0 ? SC_SUCCESS : SC_FAIL;
}

std::uint32_t ColumnWriter::Close()
{
    if (!m_open)
        return SC_FAIL;
    // The writer is closed whatever the write gives: the columns are dropped below, a second Close
    // fails, and the destructor does not write again. After a failed write the caller has to start
    // over from Open.
    m_open = false;
    const std::uint32_t status = LayerFileCodec::WriteColumnFile(m_path, m_columns);
    m_columns.clear();
    m_last = nullptr;
    return status;
}
