/*
 * Declares the layer as the owner of one icon list: commands enter through HandleMessage, reach an
 * icon by its index and leave their outcome in the reply, and Draw walks the same list.
 */
#pragma once

#include "MappingEngine/MELayer.hpp"
#include "MappingEngine/MEMovingIconList.hpp"

// The layer that holds a list of moving icons and routes the icon commands
// to them.
class MEMovingIconLayer : public MELayer {
public:
    void HandleMessage(const MapEngineRequest& request, MapEngineReply& reply) override;
    void Draw(MEView& view, VTGALWin32& surface) override;
    std::int32_t GetLayerType() const override { return ME_LAYER_MOVING_ICON; }
    void PrepareClip(MEView& view, VTGALWin32& surface) override;
    void OnClearLayer(const MapEngineRequest& request, MapEngineReply& reply) override;

    // Callers get the live list itself, so an icon pointer taken from it ends with the next
    // Replace of that icon or with Clear.
    MEMovingIconList& GetList() { return m_list; }

private:
    void OnAddMovingIcon(const MapEngineRequest& request, MapEngineReply& reply);
    void OnChangeType(const MapEngineRequest& request, MapEngineReply& reply);
    void OnAttach(std::int32_t index, std::int32_t attachIndex, MapEngineReply& reply);
    void OnSwitchTractor(const MapEngineRequest& request, MapEngineReply& reply);
    void ToIcon(std::int32_t index, const MapEngineRequest& request, MapEngineReply& reply);

    MEMovingIconList m_list;
};
