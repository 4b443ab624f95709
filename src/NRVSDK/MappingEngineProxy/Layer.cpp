#include "MappingEngineProxy/Layer.hpp"

#include "MappingEngineProxy/MEPSender.hpp"

#include <cstring>

std::string Layer::GetName() const
{
    MEPLockGuard guard(MEPSender::LayerNameLock());
    return m_name;
}

void Layer::StoreName(const char* name)
{
    MEPLockGuard guard(MEPSender::LayerNameLock());
    m_name = name;
}

bool Layer::SetLayerName(const char* name)
{
    const std::size_t length = name != nullptr ? std::strlen(name) : 0;
    const char* sent = length >= 1 && length <= kMaxNameLength ? name : kInvalidName;
    MapEngineRequest request = Make(ME_CMD_SET_LAYER_NAME);
    MEPSetText(request, MAP_ENGINE_BODY_OFFSET, sent, kMaxNameLength);
    const bool ok = Send(request);
    StoreName(ok ? sent : kInvalidName);
    return ok;
}

bool Layer::Clear()
{
    MapEngineRequest request = Make(ME_CMD_CLEAR_LAYER);
    return Send(request);
}

bool Layer::Send(MapEngineRequest& request) const
{
    MapEngineReply reply;
    return MEPSender::SendMessage(request, reply);
}

bool Layer::SendLocked(MapEngineRequest& request, MapEngineReply& reply) const
{
    MEPLockGuard guard(MEPSender::Lock());
    return MEPSender::SendMessage(request, reply);
}
