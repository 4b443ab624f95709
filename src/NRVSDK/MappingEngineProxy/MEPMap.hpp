#pragma once

#include "MappingEngineProxy/MEPRequest.hpp"

#include <cstdint>
#include <string>

class Layer;

// Told when a layer is made or deleted through the proxy.
class MEPMapObserver {
public:
    virtual ~MEPMapObserver() = default;
    virtual void OnLayerAdded(Layer* layer, const char* name) = 0;
    virtual void OnLayerRemoved(Layer* layer, const char* name) = 0;
};

// A caller's handle of one map of the engine. Its actions go out without a
// reply, except GetMapExtent.
class MEPMap {
public:
    MEPMap(std::int16_t mapId, std::string name) : m_mapId(mapId), m_name(std::move(name)) {}
    virtual ~MEPMap() = default;
    MEPMap(const MEPMap&) = delete;
    MEPMap& operator=(const MEPMap&) = delete;

    std::int16_t GetMapId() const { return m_mapId; }
    const std::string& GetName() const { return m_name; }
    MEPMapObserver* GetObserver() const { return m_observer; }
    void SetObserver(MEPMapObserver* observer) { m_observer = observer; }

    // 0 and 3 fixed aerial, 1 moving aerial, 2 perspective.
    bool SetViewMode(std::int32_t mode);
    bool SetScreenWidth(float width);
    bool SetZoom(float zoom);
    bool SetCursorVisibility(bool vehicle, bool implement);
    bool SetVehicleLocation(float x, float y);
    bool SetMapCursorType(std::int32_t type);
    bool SetImplementWidth(float width);
    bool SetVehiclePosition(float x, float y, float headingX, float headingY, float width);
    struct Pose {
        float x = 0.0f, y = 0.0f, headingX = 0.0f, headingY = 0.0f, width = 0.0f;
    };
    bool SetVehicleAndImplementPosition(const Pose& vehicle, const Pose& implement);
    bool Pan(float right, float up);
    bool SetOffsets(float right, float up);
    bool AddLayerToMap(const Layer& layer, std::int32_t order);
    bool RemoveLayerFromMap(const Layer& layer);
    bool SetLayerActive(const Layer& layer, bool active);
    bool SetLayerOrder(const Layer& layer, std::int32_t order);
    bool ResetBackgroundColor();
    // The union of the map's active layers; the empty extent when the call
    // failed.
    MEPExtent GetMapExtent();
    bool CenterOnMapExtent();

private:
    MapEngineRequest Make(std::uint32_t command, std::int32_t layerId = 0) const;
    static bool Send(const MapEngineRequest& request);

    std::int16_t m_mapId;
    std::string m_name;
    MEPMapObserver* m_observer = nullptr;
};
