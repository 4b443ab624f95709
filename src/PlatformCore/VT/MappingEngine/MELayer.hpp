#pragma once

#include "MappingEngine/MEGeometry.hpp"
#include "MappingEngineProxy/MapEngineRecords.hpp"

#include <cstdint>

class MEView;
class VTGALWin32;

// What a map draws: the base of every layer kind. The engine owns layers in
// its table; maps refer to them by id and count their references, and a
// layer with references cannot be deleted. Each kind takes its own commands
// first and hands the rest to HandleMessage here.
class MELayer {
public:
    static constexpr std::uint32_t kNameSize = 68;

    MELayer() = default;
    virtual ~MELayer() = default;
    MELayer(const MELayer&) = delete;
    MELayer& operator=(const MELayer&) = delete;

    virtual void HandleMessage(const MapEngineRequest& request, MapEngineReply& reply);
    virtual void Draw(MEView& view, VTGALWin32& surface) = 0;
    virtual std::int32_t GetLayerType() const = 0;
    virtual void Dump() const;
    // Clips the surface to the rows below the sky band.
    virtual void PrepareClip(MEView& view, VTGALWin32& surface);
    virtual void OnSetLegend(const MapEngineRequest& request, MapEngineReply& reply);
    virtual void OnClearLayer(const MapEngineRequest& request, MapEngineReply& reply);
    virtual void OnLoadLayer(const MapEngineRequest& request, MapEngineReply& reply);
    virtual void OnStoreLayer(const MapEngineRequest& request, MapEngineReply& reply);
    virtual void OnStoredLayerExists(const MapEngineRequest& request, MapEngineReply& reply);
    // A path layer that became a map's active one rebuilds its thumbnail.
    virtual void InvalidateThumbnail() {}

    std::int32_t GetReferenceCount() const { return m_referenceCount; }
    void AddReference() { ++m_referenceCount; }
    void RemoveReference() { --m_referenceCount; }
    const char* GetName() const { return m_name; }
    // Names longer than the field are cut.
    void SetName(const char* name);
    const MEExtent& GetExtent() const { return m_extent; }

protected:
    MEExtent m_extent;

private:
    std::int32_t m_referenceCount = 0;
    char m_name[kNameSize] = {};
};
