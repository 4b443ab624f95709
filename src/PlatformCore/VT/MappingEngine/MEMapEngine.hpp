#pragma once

#include "MappingEngine/MELayer.hpp"
#include "MappingEngine/MEMap.hpp"
#include "MappingEngineProxy/MapEngineRecords.hpp"
#include "OSWrapper/BinarySemaphore.hpp"
#include "OSWrapper/ServiceTask.hpp"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>

class DebugHistory;
class VTGALWin32;

// Makes the layer of one create command; null when it cannot be made.
using MELayerFactory = std::unique_ptr<MELayer> (*)();
// Removes a trash folder with all it holds.
using MEFolderRemover = bool (*)(const char* path);

// The one owner of every map and layer of the display. Requests come only
// through "Proxy2MEQ" and are run one at a time by the request pump
// ("MapMsgHnd"); the terminal's render thread draws maps into picture
// graphics. "MapEngineSem" keeps the two apart: it is held for every request
// and every drawing. A second thread ("MapDelete") removes stored-map folders
// that a request moved into a trash folder.
class MEMapEngine {
public:
    static constexpr const char* kRequestQueue = "Proxy2MEQ";
    static constexpr const char* kReplyQueue = "ME2ProxyQ";
    static constexpr const char* kDeleteQueue = "ME2DeleteQ";
    static constexpr const char* kSemaphore = "MapEngineSem";
    static constexpr std::uint32_t kTrashFolders = 10;

    ~MEMapEngine();
    MEMapEngine(const MEMapEngine&) = delete;
    MEMapEngine& operator=(const MEMapEngine&) = delete;

    // The terminal's resource initialisation, last: the engine and its two
    // threads. Null when an engine exists already or it cannot be made.
    static MEMapEngine* CreateEngine();
    // The terminal's destroy step: stops both threads, then frees every map
    // and layer. Later drawings draw nothing.
    static void DeleteEngine();
    static MEMapEngine* GetEngine();
    // From the render thread: draws the map of that id onto the surface;
    // nothing when there is no such map or no engine.
    static void RenderMap(std::int16_t mapId, VTGALWin32& surface);
    // Replaces the kind a create command (2 to 10, 55) makes; null restores
    // the built-in kind. A create without any kind is answered as a layer
    // that cannot be made.
    static void SetLayerFactory(std::uint32_t createCommand, MELayerFactory factory);
    static DebugHistory& DebugLog();
    // How the deleter removes a trash folder; null restores the file
    // system's recursive removal. Tests hold the deleter with it.
    static void SetFolderRemover(MEFolderRemover remover);

    MEMap* FindMap(std::int16_t mapId);
    MELayer* FindLayer(std::int32_t layerId);
    void UpdateActivePathLayers();
    // Runs one request under "MapEngineSem".
    void DispatchRequest(const MapEngineRequest& request, MapEngineReply& reply);

private:
    MEMapEngine();

    static void MapEngineMessagePump(void* engine);
    static void MapEngineDeleteTask(void* engine);
    void RunPump();
    void RunDeleter();
    // Looks a queue up by name until it exists or the engine quits (0).
    std::uint32_t WaitForQueue(const char* name, BinarySemaphore& wake, std::uint32_t pollMs);
    // Sends, waiting for room as long as the engine does not quit.
    bool SendWhileRunning(std::uint32_t queueId, const void* data, std::uint32_t size);
    void Stop();

    void Route(const MapEngineRequest& request, MapEngineReply& reply);
    void CreateMap(MapEngineReply& reply);
    void DeleteMap(std::int16_t mapId, MapEngineReply& reply);
    void CreateLayer(const MapEngineRequest& request, MapEngineReply& reply);
    void DeleteLayer(std::int32_t layerId, MapEngineReply& reply);
    void DeleteAllStoredLayers(const MapEngineRequest& request);
    void DumpLayers();
    // The next free id, skipping 0 and every id in use; false when none is
    // left. The counter advances only when the id is taken (TakeId).
    bool NextFreeId(std::int16_t& id) const;
    void TakeId(std::int16_t id);

    std::atomic<bool> m_quit{false};
    std::map<std::int16_t, std::unique_ptr<MEMap>> m_maps;
    std::map<std::int32_t, std::unique_ptr<MELayer>> m_layers;
    std::int16_t m_nextId = 1;
    std::atomic<std::uint32_t> m_deleteQueue{0};
    std::atomic<std::uint32_t> m_requestQueue{0};  // the queue the pump reads
    BinarySemaphore m_pumpWake;
    BinarySemaphore m_deleterWake;
    ServiceThread m_pump;
    ServiceThread m_deleter;
};
