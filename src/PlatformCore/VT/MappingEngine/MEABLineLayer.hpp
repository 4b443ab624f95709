#pragma once

#include "MappingEngine/MELayer.hpp"

// A guidance line with its parallels one track spacing apart. A and B give
// only the direction; the drawn line passes through the current line's
// reference point, shifted by its offset.
class MEABLineLayer : public MELayer {
public:
    // Parallels are left out when more spacings than this fit the view.
    static constexpr float kMaxSpacings = 50.0f;
    static constexpr std::int32_t kMaxParallels = 50;

    enum ChangeMask : std::uint32_t {
        CHANGE_A = 0x1,
        CHANGE_B = 0x2,
        CHANGE_STORED = 0x4,
        CHANGE_SPACING = 0x8,
        CHANGE_MAIN_STYLE = 0x10,
        CHANGE_PARALLEL_STYLE = 0x20,
    };

    void HandleMessage(const MapEngineRequest& request, MapEngineReply& reply) override;
    void Draw(MEView& view, VTGALWin32& surface) override;
    std::int32_t GetLayerType() const override { return ME_LAYER_AB_LINE; }
    void Dump() const override;

    MEPoint GetUnitVector() const { return {m_unitX, m_unitY}; }
    std::uint8_t GetParallelWidth() const { return m_parallelWidth; }
    // How many parallels on each side the last drawing tried.
    std::int32_t GetParallelsPerSide() const { return m_parallelsPerSide; }

private:
    void Modify(const MapEngineRequest& request, std::uint32_t mask);
    void UpdateUnitVector();
    void DrawSegment(MEView& view, VTGALWin32& surface, double x0, double y0, double x1, double y1,
                     std::uint8_t colour, std::uint8_t width, std::uint32_t pattern) const;

    float m_ax = 0.0f, m_ay = 0.0f, m_bx = 0.0f, m_by = 0.0f;
    float m_stored = 1.0f;  // kept from the request, never drawn
    float m_spacing = 1.0f;
    std::uint8_t m_mainWidth = 0;
    std::uint32_t m_mainPattern = 0;
    std::uint8_t m_mainColour = 0;
    std::uint8_t m_parallelWidth = 0;
    std::uint32_t m_parallelPattern = 0;
    std::uint8_t m_parallelColour = 0;
    std::int32_t m_selectedLine = 0;
    float m_currentOffset = 0.0f;
    float m_referenceX = 0.0f;
    float m_referenceY = 0.0f;
    float m_unitX = 0.0f;
    float m_unitY = 1.0f;
    std::int32_t m_parallelsPerSide = 0;
};
