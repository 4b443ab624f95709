#pragma once

#include "MappingEngine/MELayer.hpp"
#include "VTGAL/VTGALWin32.hpp"

// A geo-referenced picture drawn under every map as its background. Each
// screen row is sampled along its own line through the image, so the picture
// lies right under any camera, perspective included.
class MERasterImageLayer : public MELayer {
public:
    // The one region the proxy hands pixels over in.
    static constexpr const char* kSharedRegion = "MEPShared";
    static constexpr std::uint8_t kTransparent = 255;

    void HandleMessage(const MapEngineRequest& request, MapEngineReply& reply) override;
    void Draw(MEView& view, VTGALWin32& surface) override;
    std::int32_t GetLayerType() const override { return ME_LAYER_RASTER_IMAGE; }
    void Dump() const override;

    const VTGALWin32& GetImage() const { return m_image; }

private:
    void OnCreate(const MapEngineRequest& request, MapEngineReply& reply);

    VTGALWin32 m_image;
    float m_west = 0.0f;
    float m_north = 0.0f;
    float m_east = 0.0f;
    float m_south = 0.0f;
    float m_pixelsPerUnitX = 1.0f;
    float m_pixelsPerUnitY = 1.0f;
    std::uint8_t m_replacementColour = kTransparent;
};
