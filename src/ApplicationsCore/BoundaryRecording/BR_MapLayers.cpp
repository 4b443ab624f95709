/*
 * Draws field boundaries on three map layers: exterior, passable interior and impassable interior.
 * CreateLayers has to run first, then SelectLayer picks the layer that AddPoint and MovePoint
 * write the live preview to. RedrawField replaces the content of all three layers from a list of
 * boundaries. It also sets the field id that Convert uses for both preview and stored points, so
 * preview points depend on the last field drawn.
 */
#include "BoundaryRecording/BR_MapLayers.hpp"

#include "BoundaryRecording/BR_Boundary.hpp"
#include "GPSDataObject/GPSPosition.hpp"
#include "MappingEngineProxy/MappingEngineProxyAPI.hpp"
#include "SpatialLibrary/SpatialLayers.hpp"

namespace {

struct LayerSettings {
    const char* name;
    std::int32_t colour;
};
// Exterior and impassable interiors share one colour; passable interiors differ.
constexpr LayerSettings kExterior{"ExteriorBoundaryLayer", 13};
constexpr LayerSettings kPassableInterior{"InteriorPassableBoundaryLayer", 14};
constexpr LayerSettings kImpassableInterior{"InteriorImpassableBoundaryLayer", 13};
constexpr std::int32_t kLineWidth = 3;
constexpr float kCellSize = 50.0f;
constexpr std::int32_t kCells = 2000;
constexpr std::uint32_t kFurther = 2048;

}  // namespace

BR_MapLayers::BR_MapLayers() = default;

BR_MapLayers::~BR_MapLayers() = default;

void BR_MapLayers::CreateLayers()
{
    proxy = MappingEngineProxyAPI::GetInstance();
    if (proxy == nullptr)
        return;
    std::uint32_t intervals = 0;
    std::uint32_t points = 0;
    // Both limits are read into locals and taken over together, so a failed read gives the default
    // for both and never a mix of the two.
    if (MapCoordinates::ReadHardwareLimits("MaxNumberOfIntervalsEB", &intervals, sizeof intervals,
                                           "MaxNumberOfPointsEB", &points, sizeof points)) {
        intervalLimit = intervals;
        pointLimit = points;
    } else {
        intervalLimit = kDefaultLimit;
        pointLimit = kDefaultLimit;
    }
    MEPGridCapacities grid;
    grid.cellSize = kCellSize;
    grid.cells = kCells;
    grid.intervals = static_cast<std::int32_t>(intervalLimit);
    grid.points = static_cast<std::int32_t>(pointLimit);
    grid.further = kFurther;
    auto create = [&](const LayerSettings& settings) {
        MEPLineStyle style;
        style.width = kLineWidth;
        style.pattern = 0xFFFFFFFFu;
        style.colour = settings.colour;
        return proxy->CreatePolygonLayer(style, style, settings.name, grid);
    };
    exteriorLayer = create(kExterior);
    passableInteriorLayer = create(kPassableInterior);
    impassableInteriorLayer = create(kImpassableInterior);
}

// Headland types select no layer, which turns AddPoint and MovePoint into no-ops. The pointer is
// copied here, so a selection made before CreateLayers does not pick up the new layers.
void BR_MapLayers::SelectLayer(std::uint32_t boundaryType, bool passable)
{
    if (boundaryType == BR_Boundary::BOUNDARY_TYPE_EXTERIOR)
        previewLayer = exteriorLayer;
    else if (boundaryType == BR_Boundary::BOUNDARY_TYPE_INTERIOR)
        previewLayer = passable ? passableInteriorLayer : impassableInteriorLayer;
    else
        previewLayer = nullptr;
}

MapCoordinates::Point BR_MapLayers::Convert(const GPSPosition& position)
{
    MapCoordinates::Point point;
    MapCoordinates::Point direction;
    // The direction is a required output of the conversion and is dropped here.
    coordinates.ConvertPosition(currentFieldId, position, point, direction, true);
    return point;
}

void BR_MapLayers::AddPoint(const GPSPosition& position)
{
    if (previewLayer == nullptr)
        return;
    const MapCoordinates::Point point = Convert(position);
    previewLayer->AddPoint(point.x, point.y);
}

void BR_MapLayers::MovePoint(const GPSPosition& position)
{
    if (previewLayer == nullptr)
        return;
    const MapCoordinates::Point point = Convert(position);
    previewLayer->MovePoint(point.x, point.y);
}

bool BR_MapLayers::RedrawField(const BDC_ERID& fieldId, const std::vector<BR_Boundary*>& boundaries)
{
    // Stored before drawing, because Convert reads it for every point; otherwise the polygons
    // would be converted for the previous field.
    currentFieldId = fieldId;
    return Redraw(exteriorLayer, passableInteriorLayer, impassableInteriorLayer, boundaries);
}

bool BR_MapLayers::Redraw(PolygonLayer* exterior, PolygonLayer* passable, PolygonLayer* impassable,
                          const std::vector<BR_Boundary*>& boundaries)
{
    // All three layers are cleared before drawing, so with an empty list the old polygons vanish
    // and the result is false.
    for (PolygonLayer* layer : {exterior, passable, impassable})
        if (layer != nullptr)
            layer->Clear();
    bool drawn = false;
    for (const BR_Boundary* boundary : boundaries) {
        const SpatialPart* part = boundary != nullptr ? boundary->GetPolygonPart() : nullptr;
        if (part == nullptr)
            continue;
        PolygonLayer* layer = nullptr;
        if (boundary->GetBoundaryType() == BR_Boundary::BOUNDARY_TYPE_EXTERIOR)
            layer = exterior;
        else if (boundary->GetBoundaryType() == BR_Boundary::BOUNDARY_TYPE_INTERIOR)
            layer = boundary->IsPassable() ? passable : impassable;
        else
            continue;
        // Set once an exterior or interior has a polygon part, before DrawPolygon applies its own
        // tests: a part of two points counts as drawn though nothing reaches the layer.
        drawn = true;
        DrawPolygon(part, layer);
    }
    return drawn;
}

void BR_MapLayers::DrawPolygon(const SpatialPart* part, PolygonLayer* layer)
{
    const std::uint32_t count = part->GetPointCount();
    if (count <= 2 || layer == nullptr)
        return;
    // The whole ring is gathered before the layer is touched, so a point that cannot be read drops
    // this polygon and leaves no half-drawn one.
    std::vector<MEPPoint> points(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        IPoint* point = nullptr;
        if (part->GetPoint(i, point) != 0 || point == nullptr)
            return;
        GPSPosition position;
        // Stored shapes keep longitude in X and latitude in Y; swapping them would misplace the
        // polygon.
        position.SetLongitude(point->GetX());
        position.SetLatitude(point->GetY());
        const MapCoordinates::Point mapPoint = Convert(position);
        points[i].x = mapPoint.x;
        points[i].y = mapPoint.y;
    }
    layer->AddPoints(points);
    layer->EndPolygon();
}
