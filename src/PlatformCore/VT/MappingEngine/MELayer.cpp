/*
 * Gives the layer kinds their common commands, name, clip and dump. A kind passes on a command it
 * does not take itself; HandleMessage then calls the virtual handler for it, so an override in the
 * kind is reached from here. The default handlers report an unknown command.
 */
#include "MappingEngine/MELayer.hpp"

#include "MappingEngine/MEView.hpp"
#include "OSWrapper/DebugPrint.hpp"

void MELayer::HandleMessage(const MapEngineRequest& request, MapEngineReply& reply)
{
    switch (request.command) {
    case ME_CMD_STORE_LAYER: OnStoreLayer(request, reply); break;
    case ME_CMD_STORED_LAYER_EXISTS: OnStoredLayerExists(request, reply); break;
    case ME_CMD_LOAD_LAYER: OnLoadLayer(request, reply); break;
    case ME_CMD_CLEAR_LAYER: OnClearLayer(request, reply); break;
    case ME_CMD_SET_LAYER_NAME: {
        char name[kNameSize];
        // The text is limited to kNameSize - 1 characters, which leaves a byte of the buffer for
        // the terminator.
        request.Text(MAP_ENGINE_BODY_OFFSET, kNameSize - 1, name);
        SetName(name);
        break;
    }
    default: reply.status |= MEP_EC_UNKNOWN_COMMAND; break;
    }
}

void MELayer::SetName(const char* name)
{
    std::uint32_t n = 0;
    // A null name gives an empty one. n stops at 67 at the latest, so the terminator still fits in
    // the 68 bytes.
    for (; name != nullptr && n < kNameSize - 1 && name[n] != '\0'; ++n)
        m_name[n] = name[n];
    m_name[n] = '\0';
}

void MELayer::Dump() const
{
    DebugPrintf("\nLayer %s\n-----------------------------\n", m_name);
    DebugPrintf("References %d\n", m_referenceCount);
}

void MELayer::PrepareClip(MEView& view, VTGALWin32& surface)
{
    const std::int32_t sky = view.GetSkyHeight();
    surface.SetClipRect(0, sky, surface.GetWidth(), surface.GetHeight());
}

// Status bits are added with OR, so those set earlier stay. A clear sent to a grid layer ends
// here, while line and icon layers override it.
void MELayer::OnSetLegend(const MapEngineRequest&, MapEngineReply& reply) { reply.status |= MEP_EC_UNKNOWN_COMMAND; }
void MELayer::OnClearLayer(const MapEngineRequest&, MapEngineReply& reply) { reply.status |= MEP_EC_UNKNOWN_COMMAND; }
void MELayer::OnLoadLayer(const MapEngineRequest&, MapEngineReply& reply) { reply.status |= MEP_EC_UNKNOWN_COMMAND; }
void MELayer::OnStoreLayer(const MapEngineRequest&, MapEngineReply& reply) { reply.status |= MEP_EC_UNKNOWN_COMMAND; }
void MELayer::OnStoredLayerExists(const MapEngineRequest&, MapEngineReply& reply)
{
    reply.status |= MEP_EC_UNKNOWN_COMMAND;
}
