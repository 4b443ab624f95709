#pragma once

#include "MappingEngineProxy/LineLayer.hpp"
#include "MappingEngineProxy/MEPMap.hpp"
#include "MappingEngineProxy/MovingIconLayer.hpp"
#include "MappingEngineProxy/PathLayer.hpp"
#include "MappingEngineProxy/SimpleLayers.hpp"

#include <cstdint>
#include <list>
#include <map>
#include <memory>

// Segment-grid sizes of a line, polygon or circle layer.
struct MEPGridCapacities {
    float cellSize = 50.0f;
    std::int32_t cells = 0;
    std::int32_t intervals = 0;
    std::int32_t points = 0;
    std::uint32_t further = 0;  // passed on, not read by the engine
};

// What a coverage path layer is made with.
struct MEPPathParameters {
    float swathWidth = 0.0f;
    std::uint8_t colour = 9;
    float cellSize = 50.0f;
    std::int32_t cells = 0;
    std::int32_t intervals = 0;
    std::int32_t pointsPerSection = 0;
    std::uint32_t further1 = 0;  // passed on, not read by the engine
    std::uint32_t further2 = 0;
};

// The one process-wide entry to the map engine: makes, finds and deletes the
// handles of maps and layers and owns them all.
class MappingEngineProxyAPI {
public:
    static constexpr std::uint32_t kMaxSections = 16;

    virtual ~MappingEngineProxyAPI();
    MappingEngineProxyAPI(const MappingEngineProxyAPI&) = delete;
    MappingEngineProxyAPI& operator=(const MappingEngineProxyAPI&) = delete;

    static MappingEngineProxyAPI* GetInstance();
    // Deletes every handle; sends nothing to the engine.
    static void DestroyInstance();
    // The system manager's name for it at shut-down.
    static void Release();

    // A tag beginning with "*" means all.
    bool DeleteAllStoredLayers(const char* farmTag, const char* fieldTag);
    bool DumpLayers();
    bool Synchronize();

    MEPMap* CreateMap(std::int32_t width, std::int32_t height, const char* name = "");
    bool DeleteMap(MEPMap* map);
    MEPMap* FindMapByName(const char* name);

    GridLayer* CreateGridLayer(float gridSize, float second, float originX, float originY, const char* name);
    LineLayer* CreateLineLayer(const MEPLineStyle& style, const char* name, const MEPGridCapacities& grid);
    PolygonLayer* CreatePolygonLayer(const MEPLineStyle& style, const MEPLineStyle& closing, const char* name,
                                     const MEPGridCapacities& grid);
    PathLayer* CreatePathLayer(const char* name, const MEPPathParameters& path);
    // More than 16 sections are cut to the first 16, with a log line.
    SectionalPathLayer* CreateSectionalPathLayer(const char* name, const MEPPathParameters& path,
                                                 std::uint32_t sections, const MEPSectionOffset* offsets);
    ABLineLayer* CreateABLineLayer(const MEPABLine& line, const char* name);
    CircleLayer* CreateCircleLayer(const MEPCircle& circle, const char* name, const MEPGridCapacities& grid);
    // The pixels are in the shared area ("MEPShared"), width bytes per row,
    // northern row first; the area stays locked until the engine has read
    // them.
    RasterImageLayer* CreateRasterImageLayer(std::uint8_t colourFor255, std::int16_t width, std::int16_t height,
                                             float west, float south, float east, float north, const char* name);
    IconLayer* CreateIconLayer(const char* name, std::int32_t capacity);
    MovingIconLayer* CreateMovingIconLayer(const char* name, std::uint32_t capacity);
    bool DeleteLayer(Layer* layer);
    Layer* FindLayerByName(const char* name);
    Layer* FindLayerById(std::int32_t layerId);

private:
    MappingEngineProxyAPI() = default;

    // Sends the create request and, when the engine made the layer, enters
    // the handle with the engine's id and the name.
    template <typename Handle>
    Handle* CreateLayer(MapEngineRequest& request, std::unique_ptr<Handle> handle, const char* name,
                        bool holdSharedData = false);
    void TellObservers(Layer* layer, bool added);

    std::map<std::int16_t, std::unique_ptr<MEPMap>> m_maps;
    std::list<std::unique_ptr<Layer>> m_layers;
};

// The debug command and the debug dump's mapping section: the engine prints
// every layer and map.
void GDMappingHelp();
