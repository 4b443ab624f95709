/*
 * Keeps the application's handles of the engine's maps and layers and turns calls on them into
 * requests. A method fills a request at the offsets of its command, sends it through MEPSender,
 * and changes m_maps or m_layers only after the send has succeeded. Creations wait for the
 * engine's reply, which brings the id for the new handle; deletions get no reply and drop the
 * handle once the request is queued. MEPSender::Lock() guards both containers and keeps the waits
 * for replies one at a time. The pointers handed out belong to the proxy and end with the deletion
 * or with DestroyInstance.
 */
#include "MappingEngineProxy/MappingEngineProxyAPI.hpp"

#include "MappingEngineProxy/MEPSender.hpp"
#include "OSWrapper/DebugPrint.hpp"

#include <atomic>
#include <cstring>
#include <new>

namespace {

std::atomic<MappingEngineProxyAPI*> g_instance{nullptr};

// Sends and discards the reply record. The commands sent this way here have no reply, so the call
// does not touch the reply queue and needs no lock for it; DeleteMap and DeleteLayer hold the lock
// for the sake of their containers.
bool SendWithoutLock(const MapEngineRequest& request)
{
    MapEngineReply reply;
    return MEPSender::SendMessage(request, reply);
}

// Writes five fields of 4 bytes, 20 in all, so a grid placed at 28 ends before 48.
void SetGrid(MapEngineRequest& request, std::uint32_t offset, const MEPGridCapacities& grid)
{
    request.SetF32(offset, grid.cellSize);
    request.SetI32(offset + 4, grid.cells);
    request.SetI32(offset + 8, grid.intervals);
    request.SetI32(offset + 12, grid.points);
    request.SetU32(offset + 16, grid.further);
}

}  // namespace

MappingEngineProxyAPI* MappingEngineProxyAPI::GetInstance()
{
    MEPLockGuard guard(MEPSender::Lock());
    // When the allocation fails the slot stays null, the caller gets null, and the next call tries
    // again.
    if (g_instance.load() == nullptr)
        g_instance = new (std::nothrow) MappingEngineProxyAPI;
    return g_instance.load();
}

// The pointer is taken out of the slot before the delete, so a later GetInstance makes a new
// proxy. Map and layer pointers got from the old one are dangling afterwards.
void MappingEngineProxyAPI::DestroyInstance()
{
    MEPLockGuard guard(MEPSender::Lock());
    delete g_instance.exchange(nullptr);
}

void MappingEngineProxyAPI::Release() { DestroyInstance(); }

MappingEngineProxyAPI::~MappingEngineProxyAPI()
{
    m_maps.clear();
    m_layers.clear();
}

// Clears what is stored under the farm and field tags; the handles in m_layers are left alone.
// True means only that the request was queued.
bool MappingEngineProxyAPI::DeleteAllStoredLayers(const char* farmTag, const char* fieldTag)
{
    MapEngineRequest request = MEPMakeRequest(ME_CMD_DELETE_ALL_STORED_LAYERS);
    DebugPrintf("MappingEngineProxyAPI::DeleteAllStoredLayers: MessageNumber %d\n",
                static_cast<int>(request.messageNumber));
    MEPSetTags(request, farmTag, fieldTag);
    return SendWithoutLock(request);
}

bool MappingEngineProxyAPI::DumpLayers() { return SendWithoutLock(MEPMakeRequest(ME_CMD_DUMP_LAYERS)); }

// Blocks until the engine has replied to this request, which makes it a way to wait for the
// engine. The lock is held for the whole wait, so other calls that need it wait as well.
bool MappingEngineProxyAPI::Synchronize()
{
    const MapEngineRequest request = MEPMakeRequest(ME_CMD_SYNCHRONIZE);
    MapEngineReply reply;
    MEPLockGuard guard(MEPSender::Lock());
    return MEPSender::SendMessage(request, reply);
}

MEPMap* MappingEngineProxyAPI::CreateMap(std::int32_t width, std::int32_t height, const char* name)
{
    MapEngineRequest request = MEPMakeRequest(ME_CMD_CREATE_MAP);
    request.SetI32(16, width);
    request.SetI32(20, height);
    MapEngineReply reply;
    MEPLockGuard guard(MEPSender::Lock());
    if (!MEPSender::SendMessage(request, reply))
        return nullptr;
    const auto id = static_cast<std::int16_t>(reply.result);
    // Id 0 is refused as a map: requests that concern no map carry 0 in that field.
    if (id == 0) {
        DebugPrintf("Invalid Map Action\n");
        return nullptr;
    }
    auto map = std::make_unique<MEPMap>(id, name != nullptr ? name : "");
    MEPMap* made = map.get();
    // Should the engine hand out an id that is still in the table, the assignment destroys the
    // earlier handle.
    m_maps[id] = std::move(map);
    return made;
}

bool MappingEngineProxyAPI::DeleteMap(MEPMap* map)
{
    if (map == nullptr)
        return false;
    const MapEngineRequest request = MEPMakeRequest(ME_CMD_DELETE_MAP, 0, map->GetMapId());
    MEPLockGuard guard(MEPSender::Lock());
    // On failure the handle stays in the table, so the caller may go on using it and try again.
    if (!SendWithoutLock(request))
        return false;
    const auto it = m_maps.find(map->GetMapId());
    // The address is compared as well as the id, so that another handle registered under the same
    // id is not destroyed. After the erase the caller's pointer is invalid.
    if (it != m_maps.end() && it->second.get() == map)
        m_maps.erase(it);
    return true;
}

MEPMap* MappingEngineProxyAPI::FindMapByName(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return nullptr;
    MEPLockGuard guard(MEPSender::Lock());
    // If several maps share a name, the first in the container's order is returned.
    for (const auto& [id, map] : m_maps)
        if (map->GetName() == name)
            return map.get();
    return nullptr;
}

// Common end of the layer creations. The handle is allocated by the caller before anything is
// sent, so a failed allocation creates no layer in the engine. If the send or the reply fails, the
// handle is destroyed with its unique_ptr and the result is null. The request must already be
// complete.
template <typename Handle>
Handle* MappingEngineProxyAPI::CreateLayer(MapEngineRequest& request, std::unique_ptr<Handle> handle,
                                           const char* name, bool holdSharedData)
{
    Handle* made = nullptr;
    {
        // Lock comes first and the shared data lock second, and they are released in reverse. The
        // block ends before TellObservers, which takes Lock again itself.
        MEPLockGuard guard(MEPSender::Lock());
        // The engine reads the shared pixels while it handles the request;
        // nobody may write the area before the reply.
        MEPLockGuard shared(holdSharedData ? MEPSender::SharedDataLock() : nullptr);
        MapEngineReply reply;
        if (handle && MEPSender::SendMessage(request, reply)) {
            handle->SetLayerId(reply.result);
            handle->SetLayerName(name);
            // The raw pointer is taken before the move, which leaves handle empty.
            made = handle.get();
            m_layers.push_back(std::move(handle));
        }
    }
    if (made != nullptr)
        TellObservers(made, true);
    return made;
}

// Goes through all maps, whether or not the layer belongs to them, so an observer set on two maps
// is called twice. The callbacks run with Lock held and must not call proxy methods that take it.
void MappingEngineProxyAPI::TellObservers(Layer* layer, bool added)
{
    MEPLockGuard guard(MEPSender::Lock());
    for (const auto& [id, map] : m_maps) {
        MEPMapObserver* observer = map->GetObserver();
        if (observer == nullptr)
            continue;
        // The local copy keeps the characters alive for the length of the callback.
        const std::string name = layer->GetName();
        if (added)
            observer->OnLayerAdded(layer, name.c_str());
        else
            observer->OnLayerRemoved(layer, name.c_str());
    }
}

GridLayer* MappingEngineProxyAPI::CreateGridLayer(float gridSize, float second, float originX, float originY,
                                                  const char* name)
{
    MapEngineRequest request = MEPMakeRequest(ME_CMD_CREATE_GRID_LAYER);
    request.SetF32(16, gridSize);
    request.SetF32(20, second);
    request.SetF32(24, originX);
    request.SetF32(28, originY);
    return CreateLayer(request, std::unique_ptr<GridLayer>(new (std::nothrow) GridLayer), name);
}

LineLayer* MappingEngineProxyAPI::CreateLineLayer(const MEPLineStyle& style, const char* name,
                                                  const MEPGridCapacities& grid)
{
    MapEngineRequest request = MEPMakeRequest(ME_CMD_CREATE_LINE_LAYER);
    MEPSetStyle(request, 16, style);
    // A line style takes 12 bytes, 16 to 27, so the grid follows at 28.
    SetGrid(request, 28, grid);
    return CreateLayer(request, std::unique_ptr<LineLayer>(new (std::nothrow) LineLayer), name);
}

PolygonLayer* MappingEngineProxyAPI::CreatePolygonLayer(const MEPLineStyle& style, const MEPLineStyle& closing,
                                                        const char* name, const MEPGridCapacities& grid)
{
    MapEngineRequest request = MEPMakeRequest(ME_CMD_CREATE_POLYGON_LAYER);
    MEPSetStyle(request, 16, style);
    MEPSetStyle(request, 28, closing);
    // Two styles of 12 bytes come first: 16 + 2 * 12 = 40.
    SetGrid(request, 40, grid);
    return CreateLayer(request, std::unique_ptr<PolygonLayer>(new (std::nothrow) PolygonLayer), name);
}

PathLayer* MappingEngineProxyAPI::CreatePathLayer(const char* name, const MEPPathParameters& path)
{
    MapEngineRequest request = MEPMakeRequest(ME_CMD_CREATE_PATH_LAYER);
    request.SetF32(16, path.swathWidth);
    // The colour is a single byte; 21 to 23 stay 0 and the next field starts at the 4-byte
    // boundary 24.
    request.SetU8(20, path.colour);
    request.SetF32(24, path.cellSize);
    request.SetI32(28, path.cells);
    request.SetI32(32, path.intervals);
    request.SetI32(36, path.pointsPerSection);
    request.SetU32(40, path.further2);
    request.SetU32(44, path.further1);
    return CreateLayer(request, std::unique_ptr<PathLayer>(new (std::nothrow) PathLayer), name);
}

SectionalPathLayer* MappingEngineProxyAPI::CreateSectionalPathLayer(const char* name, const MEPPathParameters& path,
                                                                    std::uint32_t sections,
                                                                    const MEPSectionOffset* offsets)
{
    if (sections > kMaxSections) {
        DebugPrintf("MappingEngineProxyAPI:  Maximum number of supported sections exceeded (%u > %u)\n", sections,
                    kMaxSections);
        // A larger count is cut down, not refused, so the layer is created with the first sections
        // only. The count sent below is the reduced one.
        sections = kMaxSections;
    }
    MapEngineRequest request = MEPMakeRequest(ME_CMD_CREATE_SECTIONAL_PATH_LAYER);
    request.SetF32(16, path.swathWidth);
    request.SetU32(20, sections);
    MEPSetSections(request, offsets, sections);
    // The section table of 16 entries ends at 24 + 16 * 8 = 152, whatever the count.
    request.SetU8(152, path.colour);
    request.SetF32(156, path.cellSize);
    request.SetI32(160, path.cells);
    request.SetI32(164, path.intervals);
    request.SetI32(168, path.pointsPerSection);
    // Fills the last 4 bytes, 172 to 175, of the record; further1, which CreatePathLayer also
    // sends, has no place here.
    request.SetU32(172, path.further2);
    return CreateLayer(request, std::unique_ptr<SectionalPathLayer>(new (std::nothrow) SectionalPathLayer), name);
}

ABLineLayer* MappingEngineProxyAPI::CreateABLineLayer(const MEPABLine& line, const char* name)
{
    MapEngineRequest request = MEPMakeRequest(ME_CMD_CREATE_AB_LINE_LAYER);
    MEPSetABLine(request, line);
    return CreateLayer(request, std::unique_ptr<ABLineLayer>(new (std::nothrow) ABLineLayer), name);
}

CircleLayer* MappingEngineProxyAPI::CreateCircleLayer(const MEPCircle& circle, const char* name,
                                                      const MEPGridCapacities& grid)
{
    MapEngineRequest request = MEPMakeRequest(ME_CMD_CREATE_CIRCLE_LAYER);
    request.SetF32(16, circle.a.x);
    request.SetF32(20, circle.a.y);
    request.SetF32(24, circle.b.x);
    request.SetF32(28, circle.b.y);
    // Sent as a float, unlike the integer counts of the grid, so the receiver has to read it with
    // F32.
    request.SetF32(32, static_cast<float>(circle.kept));
    request.SetF32(36, circle.spacing);
    request.SetF32(40, circle.innerRadius);
    request.SetF32(44, circle.outerRadius);
    MEPSetStyle(request, 48, circle.selected);
    MEPSetStyle(request, 60, circle.others);
    request.SetF32(72, circle.xFactor);
    request.SetF32(76, circle.yFactor);
    SetGrid(request, 80, grid);
    return CreateLayer(request, std::unique_ptr<CircleLayer>(new (std::nothrow) CircleLayer), name);
}

RasterImageLayer* MappingEngineProxyAPI::CreateRasterImageLayer(std::uint8_t colourFor255, std::int16_t width,
                                                                std::int16_t height, float west, float south,
                                                                float east, float north, const char* name)
{
    MapEngineRequest request = MEPMakeRequest(ME_CMD_CREATE_RASTER_IMAGE_LAYER);
    // The product of two 16-bit values fits in 32 bits: 32767 * 32767 is 1073676289.
    request.SetI32(16, static_cast<std::int32_t>(width) * height);
    request.SetU8(20, colourFor255);
    // The record has no 16-bit setter, so the low and high bytes are written singly, in the order
    // I16 reads them: 640 is 0x0280 and puts 0x80 at 22 and 0x02 at 23.
    request.SetU8(22, static_cast<std::uint8_t>(width));
    request.SetU8(23, static_cast<std::uint8_t>(static_cast<std::uint16_t>(width) >> 8));
    request.SetU8(24, static_cast<std::uint8_t>(height));
    request.SetU8(25, static_cast<std::uint8_t>(static_cast<std::uint16_t>(height) >> 8));
    request.SetF32(28, west);
    request.SetF32(32, south);
    request.SetF32(36, east);
    request.SetF32(40, north);
    // Only the address of the shared area travels, not the pixels, so they have to be in place
    // before this call. The bytes go out low first, as MapEngineRequest::Address reads them; with
    // 64-bit pointers they fill 44 to 51.
    const auto address = reinterpret_cast<std::uintptr_t>(MEPSender::SharedData());
    for (std::uint32_t i = 0; i < sizeof address; ++i)
        request.SetU8(44 + i, static_cast<std::uint8_t>(address >> (8 * i)));
    return CreateLayer(request, std::unique_ptr<RasterImageLayer>(new (std::nothrow) RasterImageLayer), name, true);
}

IconLayer* MappingEngineProxyAPI::CreateIconLayer(const char* name, std::int32_t capacity)
{
    MapEngineRequest request = MEPMakeRequest(ME_CMD_CREATE_ICON_LAYER);
    request.SetI32(16, capacity);
    return CreateLayer(request, std::unique_ptr<IconLayer>(new (std::nothrow) IconLayer), name);
}

MovingIconLayer* MappingEngineProxyAPI::CreateMovingIconLayer(const char* name, std::uint32_t capacity)
{
    MapEngineRequest request = MEPMakeRequest(ME_CMD_CREATE_MOVING_ICON_LAYER);
    // The capacity goes to the handle and not into the request, unlike in CreateIconLayer.
    return CreateLayer(request, std::unique_ptr<MovingIconLayer>(new (std::nothrow) MovingIconLayer(capacity)),
                       name);
}

bool MappingEngineProxyAPI::DeleteLayer(Layer* layer)
{
    if (layer == nullptr)
        return false;
    // Observers are told first, while the handle still exists, and before Lock is taken below,
    // because TellObservers takes it itself.
    TellObservers(layer, false);
    const MapEngineRequest request = MEPMakeRequest(ME_CMD_DELETE_LAYER, layer->GetLayerId());
    MEPLockGuard guard(MEPSender::Lock());
    if (!SendWithoutLock(request))
        return false;
    // Destroys the handle, so the caller's pointer is invalid from here on. A layer that is not in
    // the list removes nothing, and the result is still true.
    m_layers.remove_if([layer](const std::unique_ptr<Layer>& held) { return held.get() == layer; });
    return true;
}

Layer* MappingEngineProxyAPI::FindLayerByName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    MEPLockGuard guard(MEPSender::Lock());
    // With equal names the oldest layer wins, since new ones are appended.
    for (const auto& layer : m_layers)
        if (layer->GetName() == name)
            return layer.get();
    return nullptr;
}

Layer* MappingEngineProxyAPI::FindLayerById(std::int32_t layerId)
{
    MEPLockGuard guard(MEPSender::Lock());
    for (const auto& layer : m_layers)
        if (layer->GetLayerId() == layerId)
            return layer.get();
    return nullptr;
}

void GDMappingHelp()
{
    // The debug dump calls this from the window's thread, which must not wait
    // for an engine that is not there.
    MappingEngineProxyAPI* api = MappingEngineProxyAPI::GetInstance();
    // Before the first engine start MEPSender does not count the engine as gone, so without this
    // test Synchronize would wait until one appears.
    if (api == nullptr || !MEPSender::IsEngineRunning()) {
        DebugPrintf("GDMappingHelp: no map engine is running\n");
        return;
    }
    // Waiting for the engine to finish keeps its listing ahead of whatever
    // the caller prints next (the debug dump's next section).
    if (!api->DumpLayers() || !api->Synchronize())
        DebugPrintf("GDMappingHelp: no answer from the map engine\n");
}
