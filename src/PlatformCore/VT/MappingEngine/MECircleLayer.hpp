#pragma once

#include "MappingEngine/MELayer.hpp"
#include "MappingEngine/MESegmentCellGrid.hpp"

#include <memory>

// Concentric circle tracks around A, one track spacing apart from the inner
// radius out to the outer one. The selected track has a grid of its own; the
// others are tessellated lazily, a few per frame, outward and inward from
// the selected one.
class MECircleLayer : public MELayer {
public:
    // Other tracks are left out when this many spacings or more fit the view.
    static constexpr float kMaxSpacings = 10.0f;
    static constexpr std::int32_t kLinesPerFrame = 4;
    static constexpr std::int32_t kSelectedCells = 502;
    static constexpr std::int32_t kSelectedIntervals = 1000;
    static constexpr std::int32_t kSelectedPoints = 502;

    void HandleMessage(const MapEngineRequest& request, MapEngineReply& reply) override;
    void Draw(MEView& view, VTGALWin32& surface) override;
    std::int32_t GetLayerType() const override { return ME_LAYER_CIRCLE; }
    void Dump() const override;

    // The angle step in tenths of a degree that keeps the chord within 0.2
    // world units of a circle of that radius.
    static std::int32_t StepFor(float radius);

    const MESegmentCellGrid* GetAllLinesGrid() const { return m_allLines.get(); }
    const MESegmentCellGrid* GetSelectedGrid() const { return m_selected.get(); }
    std::int32_t GetNextInward() const { return m_nextInward; }
    std::int32_t GetNextOutward() const { return m_nextOutward; }
    std::int32_t GetLastLine() const { return m_lastLine; }

private:
    void OnCreate(const MapEngineRequest& request, MapEngineReply& reply);
    void OnModify(const MapEngineRequest& request);
    void OnSelectLine(std::int32_t line);
    void ComputeLastLine();
    void RestartAt(std::int32_t line);
    void BuildSelectedLine();
    // False at the first point the grid refuses.
    bool BuildLine(MESegmentCellGrid& grid, std::int32_t line) const;
    void GenerateLazily();

    float m_ax = 0.0f, m_ay = 0.0f, m_bx = 0.0f, m_by = 0.0f;
    float m_stored = 1.0f;  // kept from the request, never used
    float m_spacing = 1.0f;
    float m_innerRadius = 1.0f;
    float m_outerRadius = 1.0f;
    MELineStyle m_selectedStyle;
    MELineStyle m_otherStyle;
    std::int32_t m_selectedLine = 0;
    float m_xFactor = 1.0f;
    float m_yFactor = 1.0f;
    std::int32_t m_nextInward = 0;
    std::int32_t m_nextOutward = 0;
    std::int32_t m_lastLine = 0;
    std::unique_ptr<MESegmentCellGrid> m_allLines;
    std::unique_ptr<MESegmentCellGrid> m_selected;
};
