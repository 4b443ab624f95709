#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class Layer;
class MappingEngineProxyAPI;
class MEPMap;
class PathLayer;

// How one view of a map is placed: zoom, pan and the width of ground shown
// at zoom 1.0, and whether it must be fitted to the map data again.
struct MapViewState {
    float ZoomLevel = 1.0f;
    float LeftRight = 0.0f;
    float UpDown = 0.0f;
    float VisibleWidth = 60.0f;
    std::uint8_t FitPending = 0;
};

// Owns one map of the map engine and switches its standard layers on and
// off by bit mask. A boundary layer and its preview bit act as one switch;
// the map itself only ever holds the base layer of such a pair.
class KXMapView {
public:
    enum LayerBit : std::uint32_t {
        kGuidanceGrid = 0x0001,
        kExteriorBoundary = 0x0002,
        kInteriorPassableBoundary = 0x0004,
        kCoverage = 0x0008,
        kGuidanceABLine = 0x0010,
        kGuidanceCircle = 0x0020,
        kGuidanceRecordedLine = 0x0040,
        kGuidancePredictedLine = 0x0080,
        kGuidanceExtensionLine = 0x0100,
        kVehicle = 0x0200,
        kExteriorBoundaryPreview = 0x0400,
        kInteriorPassableBoundaryPreview = 0x0800,
        kGuidanceIcon = 0x1000,
        kInteriorImpassableBoundary = 0x2000,
        kInteriorImpassableBoundaryPreview = 0x4000,
    };
    static constexpr std::int32_t kMapWidth = 640;
    static constexpr std::int32_t kMapHeight = 480;

    KXMapView(const std::string& mapName, std::uint32_t visibleMask, std::uint32_t wantedMask);
    virtual ~KXMapView();
    KXMapView(const KXMapView&) = delete;
    KXMapView& operator=(const KXMapView&) = delete;

    // Adds wanted layers not yet on the map (never removes one), then sends
    // only the visibility changes, so agreeing masks cost no request.
    void Update();
    void ShowLayers(std::uint32_t bits);
    void HideLayers(std::uint32_t bits);
    void SetWantedLayers(std::uint32_t bits) { m_wanted = bits; }
    Layer* FindLayer(const char* name) const;
    bool SetLayerVisible(const char* name, bool on);
    bool ShowLayer(const char* name) { return SetLayerVisible(name, true); }
    bool HideLayer(const char* name) { return SetLayerVisible(name, false); }

    const std::string& GetMapName() const { return m_mapName; }
    MEPMap* GetMap() const { return m_map; }
    std::int16_t GetMapId() const { return m_mapId; }
    std::uint32_t GetWantedLayers() const { return m_wanted; }
    std::uint32_t GetVisibleMask() const { return m_visible; }
    std::uint32_t GetCreatedLayers() const { return m_created; }
    std::uint32_t GetAppliedMask() const { return m_applied; }
    bool IsPositioned() const { return m_positioned; }

    // The coverage layer a client made for one of its maps; null until made.
    static constexpr std::size_t kMaps = 16;
    PathLayer* GetPathLayer(std::size_t map) const { return map < kMaps ? m_pathLayers[map] : nullptr; }
    void SetPathLayer(std::size_t map, PathLayer* layer)
    {
        if (map < kMaps)
            m_pathLayers[map] = layer;
    }

private:
    void ApplyPairs();
    void AddLayers();
    void ApplyVisibility();
    void Position();

    std::string m_mapName;
    MappingEngineProxyAPI* m_proxy = nullptr;
    MEPMap* m_map = nullptr;
    std::int16_t m_mapId = 0;
    std::uint32_t m_created = 0;
    std::uint32_t m_wanted = 0;
    std::uint32_t m_visible = 0;
    std::uint32_t m_applied = 0;
    bool m_positioned = false;
    std::array<PathLayer*, kMaps> m_pathLayers{};
};
