#pragma once

#include "MappingEngine/MELayer.hpp"
#include "MappingEngine/MESegmentCellGrid.hpp"

#include <memory>

// A line or a polygon (an outline closed by EndLine) drawn through a segment
// grid; a polygon also shows its closing line while it grows.
class MELineLayer : public MELayer {
public:
    // Long plain lines are left out of views this wide (world units).
    static constexpr float kLongLineWidth = 250.0f;
    static constexpr std::int32_t kLongLinePoints = 99;

    void HandleMessage(const MapEngineRequest& request, MapEngineReply& reply) override;
    void Draw(MEView& view, VTGALWin32& surface) override;
    std::int32_t GetLayerType() const override { return ME_LAYER_LINE; }
    void Dump() const override;
    void OnClearLayer(const MapEngineRequest& request, MapEngineReply& reply) override;

    bool IsPolygon() const { return m_polygon; }
    const MESegmentCellGrid* GetGrid() const { return m_grid.get(); }

private:
    void OnNewLineLayer(const MapEngineRequest& request, MapEngineReply& reply);
    void OnNewPolygonLayer(const MapEngineRequest& request, MapEngineReply& reply);
    void MakeGrid(const MELineStyle& line, const MELineStyle* closing, float cellSize, std::int32_t cells,
                  std::int32_t intervals, std::int32_t points, MapEngineReply& reply);
    void OnEndLine(MapEngineReply& reply);
    void OnAddPoint(const MapEngineRequest& request, MapEngineReply& reply);

    bool m_polygon = false;
    std::unique_ptr<MESegmentCellGrid> m_grid;
    bool m_newPart = false;
};
