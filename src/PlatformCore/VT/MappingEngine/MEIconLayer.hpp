#pragma once

#include "MappingEngine/MELayer.hpp"

#include <vector>

// Flags: a pole with two squares per icon, sized to 20 world units at the
// icon's place and never under 8 pixels.
class MEIconLayer : public MELayer {
public:
    // Capacities from here on are refused: the array would not fit in 2 GiB.
    static constexpr std::int32_t kCapacityLimit = 214748365;

    struct Icon {
        float x = 0.0f;
        float y = 0.0f;
        std::uint8_t colour = 0;
        std::uint32_t word = 0;  // kept from the request, never drawn
        std::uint8_t byte = 0;   // likewise
    };

    void HandleMessage(const MapEngineRequest& request, MapEngineReply& reply) override;
    void Draw(MEView& view, VTGALWin32& surface) override;
    std::int32_t GetLayerType() const override { return ME_LAYER_ICON; }
    void Dump() const override;
    void PrepareClip(MEView& view, VTGALWin32& surface) override;
    void OnClearLayer(const MapEngineRequest& request, MapEngineReply& reply) override;

    bool IsMade() const { return m_made; }
    std::int32_t GetCount() const { return m_count; }
    const Icon& GetIcon(std::int32_t index) const { return m_icons[static_cast<std::size_t>(index)]; }

private:
    void OnCreate(std::int32_t capacity, MapEngineReply& reply);
    void OnAddIcon(const MapEngineRequest& request, MapEngineReply& reply);
    Icon* Find(std::int32_t index);

    bool m_made = false;
    std::vector<Icon> m_icons;
    std::int32_t m_capacity = 0;
    std::int32_t m_count = 0;
};
