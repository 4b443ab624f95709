#pragma once

#include "MappingEngine/MEView.hpp"
#include "MappingEngineProxy/MapEngineRecords.hpp"

#include <cstdint>
#include <vector>

class MELayer;

// A map's reference to one of the engine's layers.
class MELayerRef {
public:
    MELayerRef(std::int32_t order, std::int32_t layerId) : m_order(order), m_layerId(layerId) {}
    virtual ~MELayerRef() = default;

    bool operator==(const MELayerRef& other) const
    {
        return m_order == other.m_order && m_layerId == other.m_layerId && m_active == other.m_active;
    }

    std::int32_t GetOrder() const { return m_order; }
    void SetOrder(std::int32_t order) { m_order = order; }
    std::int32_t GetLayerId() const { return m_layerId; }
    bool IsActive() const { return m_active; }
    void SetActive(bool active) { m_active = active; }
    // Null when the engine or the layer is gone.
    MELayer* GetLayer() const;

private:
    std::int32_t m_order;
    std::int32_t m_layerId;
    bool m_active = true;
};

// One picture the engine can draw: an ordered list of layer references, the
// vehicle and implement cursors, a background colour and a view.
class MEMap {
public:
    static constexpr std::uint8_t kBackgroundColour = 145;
    static constexpr std::uint8_t kCursorColour = 10;
    static constexpr std::uint8_t kSkyColour = 45;

    MEMap() = default;
    virtual ~MEMap();
    MEMap(const MEMap&) = delete;
    MEMap& operator=(const MEMap&) = delete;

    void Draw(VTGALWin32& surface);
    void HandleMessage(const MapEngineRequest& request, MapEngineReply& reply);
    void SetVehicleLocation(float x, float y);
    void SetVehicleHeading(double heading);
    // False (and the empty extent) when no active layer has one.
    bool GetExtent(MEExtent& extent) const;
    void Dump() const;

    MEView& GetView() { return m_view; }
    const std::vector<MELayerRef>& GetLayerRefs() const { return m_refs; }
    // The id of the last active path layer in draw order, 0 when none; marks
    // their thumbnails for rebuilding.
    void UpdateActivePathLayer();

private:
    void AddLayerToMap(std::int32_t layerId, std::int32_t order, MapEngineReply& reply);
    void RemoveLayerFromMap(std::int32_t layerId);
    void SetLayerActive(std::int32_t layerId, bool active);
    void SetLayerOrder(std::int32_t layerId, std::int32_t order);
    void SetVehiclePosition(const MapEngineRequest& request);
    void SetVehicleAndImplementPosition(const MapEngineRequest& request);
    void CenterOnMapExtent();
    MELayerRef* FindRef(std::int32_t layerId);
    void DrawCursor(VTGALWin32& surface, MEPoint location, double heading, bool arrow);

    bool m_showVehicleCursor = true;
    bool m_showImplementCursor = false;
    std::int16_t m_mapCursorType = 0;
    std::uint8_t m_backgroundColour = kBackgroundColour;
    MEPoint m_vehicleLocation;
    double m_vehicleHeading = 0.0;
    float m_vehicleWidth = 0.0f;
    MEPoint m_implementLocation;
    double m_implementHeading = 0.0;
    float m_implementWidth = 0.0f;
    std::int32_t m_rasterLayerId = 0;
    std::vector<MELayerRef> m_refs;
    MEView m_view;
};
