#pragma once

#include "MappingEngine/MELayer.hpp"

// A square grid of lines at origin + k x size in both directions.
class MEGridLayer : public MELayer {
public:
    static constexpr std::uint8_t kLineColour = 245;
    // No grid when this many lines or more would cross the visible width.
    static constexpr float kMaxLines = 50.0f;

    void HandleMessage(const MapEngineRequest& request, MapEngineReply& reply) override;
    void Draw(MEView& view, VTGALWin32& surface) override;
    std::int32_t GetLayerType() const override { return ME_LAYER_GRID; }
    void Dump() const override;

private:
    float m_size = 0.0f;
    float m_stored = 0.0f;  // kept from the request, never drawn
    float m_originX = 0.0f;
    float m_originY = 0.0f;
};
