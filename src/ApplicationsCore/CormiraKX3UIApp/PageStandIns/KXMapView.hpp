#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class PathLayer;

// How one view of a map is placed: zoom, pan and the width of ground shown,
// and whether it must be drawn again.
struct KXMapViewSettings {
    float ZoomLevel = 1.0f;
    float LeftRight = 0.0f;
    float UpDown = 0.0f;
    float VisibleWidth = 60.0f;
    std::uint32_t Update = 0;
};

// Stands in for the helper that draws a map's layers into a map page: the
// layers wanted and those visible, and how often it was asked to update.
class KXMapView {
public:
    KXMapView(const std::string& mapName, std::uint32_t wantedLayers, std::uint32_t visibleMask)
        : m_mapName(mapName), m_wantedLayers(wantedLayers), m_visibleMask(visibleMask)
    {
    }
    virtual ~KXMapView() = default;

    void SetLayerBits(std::uint32_t bits) { m_wantedLayers |= bits; }
    void ClearLayerBits(std::uint32_t bits) { m_wantedLayers &= ~bits; }
    void Update() { ++m_updates; }

    const std::string& GetMapName() const { return m_mapName; }
    std::uint32_t GetWantedLayers() const { return m_wantedLayers; }
    std::uint32_t GetVisibleMask() const { return m_visibleMask; }
    std::uint32_t GetUpdates() const { return m_updates; }
    // The engine's layer the view made for one of its maps; null until
    // made.
    static constexpr std::size_t kMaps = 16;
    PathLayer* GetPathLayer(std::size_t map) const { return map < kMaps ? m_pathLayers[map] : nullptr; }
    void SetPathLayer(std::size_t map, PathLayer* layer)
    {
        if (map < kMaps)
            m_pathLayers[map] = layer;
    }

private:
    std::string m_mapName;
    std::uint32_t m_wantedLayers;
    std::uint32_t m_visibleMask;
    std::uint32_t m_updates = 0;
    std::array<PathLayer*, kMaps> m_pathLayers{};
};
