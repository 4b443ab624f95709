#pragma once

#include <cstdint>
#include <vector>

#include "BDC/BDC_ERID.hpp"
#include "MappingUtilities/MapCoordinates.hpp"

class BR_Boundary;
class GPSPosition;
class MappingEngineProxyAPI;
class PolygonLayer;
class SpatialPart;

// Draws the current field's boundaries on three polygon layers of the map
// engine: exteriors, passable interiors, impassable interiors. Headlands are
// not drawn. While a boundary is recorded its points go live into the layer
// of its kind; after every change of the collection all three are drawn
// afresh. The engine owns the layers; without a proxy or with a layer the
// engine refused, the calls for it do nothing.
class BR_MapLayers {
public:
    BR_MapLayers();
    virtual ~BR_MapLayers();
    BR_MapLayers(const BR_MapLayers&) = delete;
    BR_MapLayers& operator=(const BR_MapLayers&) = delete;

    void CreateLayers();
    void SelectLayer(std::uint32_t boundaryType, bool passable);
    void AddPoint(const GPSPosition& position);
    void MovePoint(const GPSPosition& position);
    // True when at least one boundary was drawn.
    bool RedrawField(const BDC_ERID& fieldId, const std::vector<BR_Boundary*>& boundaries);
    bool Redraw(PolygonLayer* exterior, PolygonLayer* passable, PolygonLayer* impassable,
                const std::vector<BR_Boundary*>& boundaries);
    void DrawPolygon(const SpatialPart* part, PolygonLayer* layer);

    PolygonLayer* GetExteriorLayer() const { return exteriorLayer; }
    PolygonLayer* GetPassableInteriorLayer() const { return passableInteriorLayer; }
    PolygonLayer* GetImpassableInteriorLayer() const { return impassableInteriorLayer; }
    PolygonLayer* GetPreviewLayer() const { return previewLayer; }
    // The limits the layers were made with.
    std::uint32_t GetIntervalLimit() const { return intervalLimit; }
    std::uint32_t GetPointLimit() const { return pointLimit; }

    static constexpr std::uint32_t kDefaultLimit = 25000;

private:
    MapCoordinates::Point Convert(const GPSPosition& position);

    MappingEngineProxyAPI* proxy = nullptr;
    MapCoordinates coordinates;
    PolygonLayer* exteriorLayer = nullptr;
    PolygonLayer* passableInteriorLayer = nullptr;
    PolygonLayer* impassableInteriorLayer = nullptr;
    PolygonLayer* previewLayer = nullptr;
    BDC_ERID currentFieldId;
    std::uint32_t intervalLimit = kDefaultLimit;
    std::uint32_t pointLimit = kDefaultLimit;
};
