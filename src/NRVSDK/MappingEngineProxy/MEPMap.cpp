#include "MappingEngineProxy/MEPMap.hpp"

#include "MappingEngineProxy/Layer.hpp"
#include "MappingEngineProxy/MEPSender.hpp"

MapEngineRequest MEPMap::Make(std::uint32_t command, std::int32_t layerId) const
{
    return MEPMakeRequest(command, layerId, m_mapId);
}

bool MEPMap::Send(const MapEngineRequest& request)
{
    MapEngineReply reply;
    return MEPSender::SendMessage(request, reply);
}

bool MEPMap::SetViewMode(std::int32_t mode)
{
    MapEngineRequest request = Make(ME_CMD_SET_VIEW_MODE);
    request.SetI32(16, mode);
    return Send(request);
}

bool MEPMap::SetScreenWidth(float width)
{
    MapEngineRequest request = Make(ME_CMD_SET_SCREEN_WIDTH);
    request.SetF32(16, width);
    return Send(request);
}

bool MEPMap::SetZoom(float zoom)
{
    MapEngineRequest request = Make(ME_CMD_SET_ZOOM);
    request.SetF32(16, zoom);
    return Send(request);
}

bool MEPMap::SetCursorVisibility(bool vehicle, bool implement)
{
    MapEngineRequest request = Make(ME_CMD_SET_CURSOR_VISIBILITY);
    request.SetU8(16, vehicle ? 1 : 0);
    request.SetU8(17, implement ? 1 : 0);
    return Send(request);
}

bool MEPMap::SetVehicleLocation(float x, float y)
{
    MapEngineRequest request = Make(ME_CMD_SET_VEHICLE_LOCATION);
    request.SetF32(16, x);
    request.SetF32(20, y);
    return Send(request);
}

bool MEPMap::SetMapCursorType(std::int32_t type)
{
    MapEngineRequest request = Make(ME_CMD_SET_MAP_CURSOR_TYPE);
    request.SetI32(16, type);
    return Send(request);
}

bool MEPMap::SetImplementWidth(float width)
{
    MapEngineRequest request = Make(ME_CMD_SET_VEHICLE_POSITION);
    request.SetF32(32, width);
    request.SetU8(36, 1);
    return Send(request);
}

bool MEPMap::SetVehiclePosition(float x, float y, float headingX, float headingY, float width)
{
    MapEngineRequest request = Make(ME_CMD_SET_VEHICLE_POSITION);
    request.SetF32(16, x);
    request.SetF32(20, y);
    request.SetF32(24, headingX);
    request.SetF32(28, headingY);
    request.SetF32(32, width);
    return Send(request);
}

bool MEPMap::SetVehicleAndImplementPosition(const Pose& vehicle, const Pose& implement)
{
    MapEngineRequest request = Make(ME_CMD_SET_VEHICLE_AND_IMPLEMENT_POSITION);
    std::uint32_t offset = 16;
    for (const Pose* pose : {&vehicle, &implement}) {
        request.SetF32(offset, pose->x);
        request.SetF32(offset + 4, pose->y);
        request.SetF32(offset + 8, pose->headingX);
        request.SetF32(offset + 12, pose->headingY);
        request.SetF32(offset + 16, pose->width);
        offset += 20;
    }
    return Send(request);
}

bool MEPMap::Pan(float right, float up)
{
    MapEngineRequest request = Make(ME_CMD_PAN);
    request.SetF32(16, right);
    request.SetF32(20, up);
    return Send(request);
}

bool MEPMap::SetOffsets(float right, float up)
{
    MapEngineRequest request = Make(ME_CMD_SET_OFFSETS);
    request.SetF32(16, right);
    request.SetF32(20, up);
    return Send(request);
}

bool MEPMap::AddLayerToMap(const Layer& layer, std::int32_t order)
{
    MapEngineRequest request = Make(ME_CMD_ADD_LAYER_TO_MAP, layer.GetLayerId());
    request.SetI32(16, order);
    return Send(request);
}

bool MEPMap::RemoveLayerFromMap(const Layer& layer)
{
    return Send(Make(ME_CMD_REMOVE_LAYER_FROM_MAP, layer.GetLayerId()));
}

bool MEPMap::SetLayerActive(const Layer& layer, bool active)
{
    MapEngineRequest request = Make(ME_CMD_SET_LAYER_ACTIVE, layer.GetLayerId());
    request.SetU8(16, active ? 1 : 0);
    return Send(request);
}

bool MEPMap::SetLayerOrder(const Layer& layer, std::int32_t order)
{
    MapEngineRequest request = Make(ME_CMD_SET_LAYER_ORDER, layer.GetLayerId());
    request.SetI32(16, order);
    return Send(request);
}

bool MEPMap::ResetBackgroundColor() { return Send(Make(ME_CMD_RESET_BACKGROUND_COLOR)); }

MEPExtent MEPMap::GetMapExtent()
{
    const MapEngineRequest request = Make(ME_CMD_GET_MAP_EXTENT);
    MapEngineReply reply;
    MEPLockGuard guard(MEPSender::Lock());
    if (!MEPSender::SendMessage(request, reply))
        return MEPExtent{};
    return MEPExtent{reply.extent[0], reply.extent[1], reply.extent[2], reply.extent[3]};
}

bool MEPMap::CenterOnMapExtent() { return Send(Make(ME_CMD_CENTER_ON_MAP_EXTENT)); }
