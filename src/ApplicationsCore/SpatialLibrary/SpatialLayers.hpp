#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FileSystem/FSFiles.hpp"
#include "OSWrapper/MutualExclusionSemaphore.hpp"
#include "SpatialLibrary/Extent.hpp"
#include "SpatialLibrary/PolygonPartGrid.hpp"
#include "SpatialLibrary/SpatialPoint.hpp"

class BaseNumber;
class LayerMoniker;
class UnitOfMeasure;

// Geometry codes, also stored in the layer files.
enum class LayerGeometry : std::uint8_t { Point = 0, Line = 1, Polygon = 2, RasterGrid = 3 };

// Column type codes of the attribute columns.
constexpr std::uint8_t kColumnTypeU8 = 1;
constexpr std::uint8_t kColumnTypeU16 = 7;

// Answer of a raster grid load when there is no grid to load.
constexpr std::uint32_t kLayerNotLoaded = 3;

// One attribute column: a value per shape id (or per grid cell).
class SpatialColumn {
public:
    SpatialColumn(std::string name, std::uint8_t type, UnitOfMeasure* unit, std::string unitId)
        : m_name(std::move(name)), m_type(type), m_unit(unit), m_unitId(std::move(unitId))
    {
    }
    const std::string& GetName() const { return m_name; }
    std::uint8_t GetType() const { return m_type; }
    UnitOfMeasure* GetUnitOfMeasure() const { return m_unit; }
    const std::string& GetUnitId() const { return m_unitId; }
    void SetUnitOfMeasure(UnitOfMeasure* unit);
    std::uint32_t GetRowCount() const { return std::uint32_t(m_values.size()); }
    // Adds empty rows or drops rows at the end.
    void SetRowCount(std::uint32_t rows) { m_values.resize(rows, kEmpty); }

    // Non-zero for a row without a value or one that does not fit.
    std::uint32_t GetU8(std::uint32_t row, std::uint8_t& out) const;
    std::uint32_t GetU16(std::uint32_t row, std::uint16_t& out) const;
    // Sets the row, adding empty rows up to it; non-zero when the value does
    // not fit the column's type.
    std::uint32_t SetValue(std::uint32_t row, std::uint32_t value);
    bool HasValue(std::uint32_t row) const { return row < m_values.size() && m_values[row] != kEmpty; }
    std::uint32_t GetRaw(std::uint32_t row) const { return row < m_values.size() ? m_values[row] : kEmpty; }

    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
    static bool IsKnownType(std::uint8_t type) { return type == kColumnTypeU8 || type == kColumnTypeU16; }
    static std::uint32_t MaxValue(std::uint8_t type) { return type == kColumnTypeU8 ? 0xFFu : 0xFFFFu; }

private:
    friend class LayerFileCodec;
    std::string m_name;
    std::uint8_t m_type;
    UnitOfMeasure* m_unit;
    std::string m_unitId;
    std::vector<std::uint32_t> m_values;
};

// A sequence of points of a shape; in a polygon layer it is a ring with a
// search grid once finalised.
class SpatialPart {
public:
    explicit SpatialPart(const IProjection* projection) : m_projection(projection) {}

    std::uint32_t GetPointCount() const { return std::uint32_t(m_points.size()); }
    // 0 with the point; non-zero past the end.
    std::uint32_t GetPoint(std::uint32_t index, IPoint*& out) const;
    std::uint32_t AddPoint(IPoint*& out);
    std::uint32_t DeletePoint(std::uint32_t index);
    void DeleteAllPoints();
    void ResetPointCursor() { m_cursor = 0; }
    // 0 while there is a point, SC_FAIL at the end.
    std::uint32_t GetNextPoint(IPoint*& out);

    // Builds the search grid over the points as they are now; SC_FAIL below 3.
    std::uint32_t Finalize();
    const PolygonPartGrid& GetPolygonPartGrid() const { return m_grid; }
    // Through the grid once finalised, over every edge otherwise.
    bool IsPointInside(const IPoint* point) const;
    std::uint32_t GetAreaAndPerimeter(const IProjection* target, BaseNumber& area, BaseNumber& perimeter) const;
    bool IsSimplePolygon() const;
    std::uint32_t RemoveLoops();
    std::uint32_t Simplify(const BaseNumber& dpTolerance, const BaseNumber& ssrTolerance);
    int FindIntersectionForward(const PlanarPoint& a, const PlanarPoint& b, int from, int to, PlanarPoint& out,
                                double& value) const;
    int FindIntersectionBackward(const PlanarPoint& a, const PlanarPoint& b, int from, int to, PlanarPoint& out,
                                 double& value) const;
    PolygonGeometry::Vertices GetVertices() const;
    const IProjection* GetProjection() const { return m_projection; }

private:
    void SetVertices(const PolygonGeometry::Vertices& ring);

    const IProjection* m_projection;
    std::vector<std::unique_ptr<SpatialPoint>> m_points;
    std::size_t m_cursor = 0;
    PolygonPartGrid m_grid;
};

class SpatialShape {
public:
    SpatialShape(std::uint32_t id, const IProjection* projection) : m_id(id), m_projection(projection) {}
    // The shape's row in the attribute columns.
    std::uint32_t GetId() const { return m_id; }
    std::uint32_t GetPartCount() const { return std::uint32_t(m_parts.size()); }
    std::uint32_t GetPart(std::uint32_t index, SpatialPart*& out) const;
    std::uint32_t AddPart(SpatialPart*& out);
    std::uint32_t DeletePart(std::uint32_t index);
    void DeleteAllParts() { m_parts.clear(); }
    void ResetPartCursor() { m_cursor = 0; }
    std::uint32_t GetNextPart(SpatialPart*& out);

private:
    std::uint32_t m_id;
    const IProjection* m_projection;
    std::vector<std::unique_ptr<SpatialPart>> m_parts;
    std::size_t m_cursor = 0;
};

using IShape = SpatialShape;
using IPart = SpatialPart;
using IPolygonPart = SpatialPart;

// What every layer offers: its files and its availability, which a
// background save takes away until the layer is written.
class ISpatialLayer {
public:
    ISpatialLayer(LayerGeometry geometry, const IProjection* projection);
    virtual ~ISpatialLayer() = default;
    ISpatialLayer(const ISpatialLayer&) = delete;
    ISpatialLayer& operator=(const ISpatialLayer&) = delete;

    LayerGeometry GetGeometryType() const { return m_geometry; }
    const IProjection* GetProjection() const { return m_projection; }

    // 0 when loaded; non-zero (and the layer empty) otherwise. SC_FAIL for a
    // moniker without the shape file.
    virtual std::uint32_t LoadLayer(const LayerMoniker& moniker) = 0;
    // Flag 0 writes the columns too where the moniker has them.
    virtual std::uint32_t SaveLayer(LayerMoniker& moniker, std::uint32_t flag) = 0;

    void SetLayerAvailable(bool available);
    bool GetLayerAvailable();
    // What the last background save of the layer gave (0: saved), set by the
    // saving task before it makes the layer available again: an owner that
    // counts its points as saved must know that they were.
    void SetLastSaveStatus(std::uint32_t status);
    std::uint32_t GetLastSaveStatus();

    // Columns (a value per shape id or per cell).
    std::uint32_t AddColumn(const std::string& name, std::uint8_t type, UnitOfMeasure* unit, SpatialColumn*& out);
    std::uint32_t FindColumn(const std::string& name, SpatialColumn*& out) const;
    std::uint32_t GetColumn(std::uint32_t index, SpatialColumn*& out) const;
    std::uint32_t GetColumnCount() const { return std::uint32_t(m_columns.size()); }

protected:
    friend class LayerFileCodec;
    LayerGeometry m_geometry;
    const IProjection* m_projection;
    std::vector<std::unique_ptr<SpatialColumn>> m_columns;

private:
    MutualExclusionSemaphore m_availabilityLock;
    bool m_available = true;
    std::uint32_t m_lastSaveStatus = 0;
};

// Line or polygon shapes with their parts and points, in the layer's projection.
class SpatialShapeLayer : public ISpatialLayer {
public:
    SpatialShapeLayer(LayerGeometry geometry, const IProjection* projection) : ISpatialLayer(geometry, projection) {}

    std::uint32_t LoadLayer(const LayerMoniker& moniker) override;
    std::uint32_t SaveLayer(LayerMoniker& moniker, std::uint32_t flag) override;

    std::uint32_t GetShapeCount() const { return std::uint32_t(m_shapes.size()); }
    std::uint32_t AddShape(SpatialShape*& out);
    std::uint32_t GetShape(std::uint32_t index, SpatialShape*& out) const;
    void ResetShapeCursor() { m_cursor = 0; }
    std::uint32_t GetNextShape(SpatialShape*& out);
    void DeleteAllShapes();

    // The columns' value for a shape id.
    std::uint32_t GetU8(const SpatialColumn* column, std::uint32_t shapeId, std::uint8_t& out) const;
    std::uint32_t GetU16(const SpatialColumn* column, std::uint32_t shapeId, std::uint16_t& out) const;
    std::uint32_t SetU8(SpatialColumn* column, std::uint32_t shapeId, std::uint8_t value);
    std::uint32_t SetU16(SpatialColumn* column, std::uint32_t shapeId, std::uint16_t value);

    // The extent of every point in "arcdeg".
    Extent GetGeographicExtent() const;

private:
    friend class LayerFileCodec;
    std::vector<std::unique_ptr<SpatialShape>> m_shapes;
    std::size_t m_cursor = 0;
};

using ISpatialShapeLayer = SpatialShapeLayer;

// A grid of equal cells, a column value per cell, cells counted row by row
// from the origin (the south-west corner) in the layer's projection.
class RasterGridLayer : public ISpatialLayer {
public:
    explicit RasterGridLayer(const IProjection* projection) : ISpatialLayer(LayerGeometry::RasterGrid, projection) {}

    // 0 loaded; kLayerNotLoaded when the files are missing or hold no grid;
    // SC_FAIL for a damaged file.
    std::uint32_t LoadLayer(const LayerMoniker& moniker) override;
    std::uint32_t SaveLayer(LayerMoniker& moniker, std::uint32_t flag) override;

    // Cell sizes must be positive; resizes every column (cells empty).
    std::uint32_t SetGrid(double originX, double originY, double cellWidth, double cellHeight, std::uint32_t columns,
                          std::uint32_t rows);
    std::uint32_t GetColumnCountOfGrid() const { return m_gridColumns; }
    std::uint32_t GetRowCountOfGrid() const { return m_gridRows; }
    std::uint32_t SetCellValue(SpatialColumn* column, std::uint32_t gridColumn, std::uint32_t gridRow,
                               std::uint32_t value);
    // Non-zero outside the grid or for an empty cell; the value carries the
    // column's unit.
    std::uint32_t GetValueAt(const IPoint* point, const SpatialColumn* column, BaseNumber& out) const;
    Extent GetGeographicExtent() const;

private:
    friend class LayerFileCodec;
    void Clear();
    double m_originX = 0.0;
    double m_originY = 0.0;
    double m_cellWidth = 0.0;
    double m_cellHeight = 0.0;
    std::uint32_t m_gridColumns = 0;
    std::uint32_t m_gridRows = 0;
};

using IRasterGridSpatialLayer = RasterGridLayer;

// Writes ".fdData" files column by column, for callers that make attribute
// files without a layer. The file is written whole (crash-safe) at Close.
class ColumnWriter {
public:
    ColumnWriter();
    ~ColumnWriter();
    ColumnWriter(const ColumnWriter&) = delete;
    ColumnWriter& operator=(const ColumnWriter&) = delete;

    // stem: a device path without ".fdData"; append keeps the columns that
    // are there already.
    std::uint32_t Open(const std::string& stem, bool append);
    std::uint32_t AddColumn(const std::string& name, std::uint8_t type);
    // A value of the last column's type.
    std::uint32_t WriteValue(std::uint32_t value);
    std::uint32_t Close();

private:
    std::vector<std::unique_ptr<SpatialColumn>> m_columns;
    std::string m_path;
    SpatialColumn* m_last = nullptr;
    bool m_open = false;
};

// Lets a test stop the layer and column writes at one of their steps, as a
// power loss would; an empty hook restores plain writes.
void SpatialLayerSetWriteHook(FSSafeWriteHook hook);
