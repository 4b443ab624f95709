/*
 * Runs the mapping engine: a pump task takes requests from a queue, carries them out on the maps
 * and layers the engine owns and sends replies, while a second task removes stored maps from
 * flash. The pump and callers of RenderMap share those tables, so both hold the global semaphore
 * while using them. CreateEngine has to come first, as it makes the semaphore; the request and
 * reply queues may appear later, since the pump polls for them by name. Deletion stops the pump,
 * then the deleter, and clears the tables last.
 */
#include "MappingEngine/MEMapEngine.hpp"

#include "MappingEngine/MELayerKinds.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "MappingEngineProxy/MEPSender.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/LastError.hpp"
#include "OSWrapper/MsgQ.hpp"

#include <array>
#include <cstdio>
#include <mutex>
#include <new>
#include <string>

namespace {

constexpr std::uint32_t kPumpTaskId = 5300;
constexpr std::uint32_t kDeleteTaskId = 6650;
constexpr std::uint32_t kDeleteQueueDepth = 10;
constexpr std::uint32_t kRequestLookupMs = 100;
constexpr std::uint32_t kDeleteLookupMs = 50;
// Room for any message a wider queue may carry: a message larger than the
// buffer would stay queued for ever.
constexpr std::uint32_t kReceiveBufferSize = 1024;
// What the destructor sends to wake the pump. Should it outlive the engine
// in the queue, the next engine reads a command for layer 0, which no layer
// ever has: no reply, no effect.
constexpr std::uint32_t kWakeCommand = 0xFFFFFFFFu;

// Held while the destructor joins both tasks and takes the semaphore. Code that runs in the pump
// or under the semaphore must therefore not create or delete the engine, or it would wait for
// itself.
std::mutex g_lifeMutex;  // creation and deletion of the engine
std::atomic<BinarySemaphore*> g_semaphore{nullptr};
std::atomic<MEMapEngine*> g_engine{nullptr};
// Outlives the engine, so a new engine goes on with the next trash folder instead of starting
// over.
std::atomic<std::uint32_t> g_trashIndex{0};

std::atomic<MEFolderRemover> g_remover{nullptr};

std::mutex g_factoryMutex;

std::array<MELayerFactory, 64> BuiltInFactories()
{
    std::array<MELayerFactory, 64> factories{};
    for (std::uint32_t command = 0; command < factories.size(); ++command)
        factories[command] = MEBuiltInLayerFactory(command);
    return factories;
}

// Indexed by the number of the create command; once running, read and changed under
// g_factoryMutex.
std::array<MELayerFactory, 64> g_factories = BuiltInFactories();

std::string StoredMapsPath() { return FSGetPath(FS_MEDIUM_APPS_FLASH, FS_PATH_PERSISTENT, "StoredMaps", nullptr); }

std::string TrashPath(std::uint32_t index)
{
    // Folders are numbered from 1: index 0 gives DeleteMaps1.
    char folder[16];
    std::snprintf(folder, sizeof folder, "DeleteMaps%u", index + 1);
    return FSGetPath(FS_MEDIUM_APPS_FLASH, FS_PATH_PERSISTENT, folder, nullptr);
}

// Looks at the first character only, so any tag that begins with a star means all.
bool IsAll(const char* tag) { return tag[0] == '*'; }

void LogTag(DebugHistory& log, const char* label, const char* tag)
{
    // One log call per character, up to the tag's full length. The cast keeps a byte such as 0xE9
    // at 233, where a signed char would pass -23.
    DebugHistoryLog(log, label);
    for (std::uint32_t i = 0; i < MAP_ENGINE_TAG_LENGTH && tag[i] != '\0'; ++i)
        DebugHistoryLog(log, "%c", static_cast<int>(static_cast<unsigned char>(tag[i])));
}

}  // namespace

DebugHistory& MEMapEngine::DebugLog()
{
    // Written by the pump alone.
    static DebugHistory log("MEDebugLog", 2048, false, true);
    return log;
}

MEMapEngine* MEMapEngine::CreateEngine()
{
    std::lock_guard<std::mutex> life(g_lifeMutex);
    if (g_semaphore.load() == nullptr)
        g_semaphore = new BinarySemaphore(true, kSemaphore);  // lives as long as the program
    // A second call gets null, not the running engine; callers who want that one use GetEngine.
    if (g_engine.load() != nullptr)
        return nullptr;
    auto* engine = new (std::nothrow) MEMapEngine;
    return engine;
}

void MEMapEngine::DeleteEngine()
{
    std::lock_guard<std::mutex> life(g_lifeMutex);
    // Does nothing when there is no engine. The destructor itself clears g_engine.
    delete g_engine.load();
}

// Takes no lock, so the pointer is good only while the engine can't be deleted. Map code calls
// this with the semaphore held, which keeps the destructor from clearing the tables meanwhile.
MEMapEngine* MEMapEngine::GetEngine() { return g_engine.load(); }

void MEMapEngine::SetFolderRemover(MEFolderRemover remover) { g_remover = remover; }

void MEMapEngine::SetLayerFactory(std::uint32_t createCommand, MELayerFactory factory)
{
    std::lock_guard<std::mutex> guard(g_factoryMutex);
    // A null factory puts the built-in one back; a command beyond the table is ignored.
    if (createCommand < g_factories.size())
        g_factories[createCommand] = factory != nullptr ? factory : MEBuiltInLayerFactory(createCommand);
}

MEMapEngine::MEMapEngine()
{
    // Published before the tasks start, because the requests they run reach the engine through
    // GetEngine.
    g_engine = this;
    MEPSender::EngineStarted();
    m_pump.Spawn(TASKDB_GROUP_PLATFORM, kPumpTaskId, TASKDB_NO_INDEX, &MapEngineMessagePump, this);
    m_deleter.Spawn(TASKDB_GROUP_PLATFORM, kDeleteTaskId, TASKDB_NO_INDEX, &MapEngineDeleteTask, this);
    // The static makes the registration happen once per program, however many engines are created.
    static const bool registered = (DebugHistoryRegister(&DebugLog()), true);
    (void)registered;
}

MEMapEngine::~MEMapEngine()
{
    // Must run before the semaphore is taken: the pump may need it to finish its current request,
    // and joining the pump while holding it would never end.
    Stop();
    // Whoever still waits for a reply would wait for ever.
    MEPSender::EngineStopped();
    // No request runs and no map is drawn while the tables go.
    SemaphoreGuard guard(*g_semaphore.load());
    // Maps go first, while the engine is published and the layers exist, since their destructor
    // looks the layers up to lower their counts.
    m_maps.clear();
    m_layers.clear();
    g_engine = nullptr;
}

void MEMapEngine::Stop()
{
    // Set before the semaphores are given, so that a task woken by them sees it and doesn't go
    // back to waiting.
    m_quit = true;
    m_pumpWake.Give();
    m_deleterWake.Give();
    // The pump waits in its receive; any message wakes it to see the quit.
    // It goes to the queue the pump reads, which still delivers after its
    // owner deleted it, and by name only while the pump has none yet.
    std::uint32_t requests = m_requestQueue.load();
    if (requests == MSGQ_NULL_ID)
        requests = MsgQFindByName(kRequestQueue);
    if (requests != MSGQ_NULL_ID) {
        MapEngineRequest wake;
        wake.command = kWakeCommand;
        std::uint8_t bytes[MAP_ENGINE_REQUEST_SIZE];
        MapEngineRequestToBytes(wake, bytes);
        // A full queue wakes the pump by itself.
        MsgQSend(requests, bytes, sizeof bytes, 0);
    }
    // The pump creates the delete queue and sends to it, so it has to be gone before that queue is
    // read here and closed below.
    m_pump.Join();
    // The pump is gone, so the delete queue is what it is: the stop message
    // queues behind the deletions still pending, which run first.
    if (const std::uint32_t deletes = m_deleteQueue.load(); deletes != MSGQ_NULL_ID) {
        MapEngineDeleteMessage stop;
        stop.stop = 1;
        std::uint8_t bytes[MAP_ENGINE_DELETE_MESSAGE_SIZE];
        MapEngineDeleteMessageToBytes(stop, bytes);
        // A full queue times out and the send is tried again, as long as there is a deleter task
        // to empty it; any other error ends the loop.
        while (MsgQSend(deletes, bytes, sizeof bytes, kDeleteLookupMs) != 0 && m_deleter.Started() &&
               MsgQIsTimeout(GetLastErrorCE())) {
        }
    }
    m_deleter.Join();
    // Closed only after the deleter has ended, as it may be waiting on this queue until then.
    if (const std::uint32_t deletes = m_deleteQueue.exchange(MSGQ_NULL_ID); deletes != MSGQ_NULL_ID)
        MsgQDelete(deletes);
}

void MEMapEngine::MapEngineMessagePump(void* engine) { static_cast<MEMapEngine*>(engine)->RunPump(); }
void MEMapEngine::MapEngineDeleteTask(void* engine) { static_cast<MEMapEngine*>(engine)->RunDeleter(); }

std::uint32_t MEMapEngine::WaitForQueue(const char* name, BinarySemaphore& wake, std::uint32_t pollMs)
{
    // Null comes back only once quit is set. The semaphore cuts the wait short; otherwise the name
    // is looked up again after pollMs.
    while (!m_quit.load()) {
        if (const std::uint32_t id = MsgQFindByName(name); id != MSGQ_NULL_ID)
            return id;
        wake.Take(pollMs);
    }
    return MSGQ_NULL_ID;
}

bool MEMapEngine::SendWhileRunning(std::uint32_t queueId, const void* data, std::uint32_t size)
{
    for (;;) {
        if (MsgQSend(queueId, data, size, kRequestLookupMs) == 0)
            return true;
        // The error is read straight after the failed send, before another call can replace it.
        // Only a timeout is worth another try, and quit is checked after each one, so a full queue
        // delays stopping by about one timeout.
        if (!MsgQIsTimeout(GetLastErrorCE()) || m_quit.load())
            return false;
    }
}

void MEMapEngine::RunPump()
{
    std::uint32_t requests = WaitForQueue(kRequestQueue, m_pumpWake, kRequestLookupMs);
    // Stored before the wait for the reply queue, so that Stop can already address its wake
    // message to this queue.
    m_requestQueue = requests;
    const std::uint32_t replies = WaitForQueue(kReplyQueue, m_pumpWake, kRequestLookupMs);
    // Past this point both ids are valid, because WaitForQueue gives null only after quit.
    if (m_quit.load())
        return;
    const std::uint32_t deletes = MsgQCreate(kDeleteQueueDepth, MAP_ENGINE_REQUEST_SIZE);
    if (deletes != MSGQ_NULL_ID) {
        MsgQSetName(deletes, kDeleteQueue);
        m_deleteQueue = deletes;
        // The queue gets its name first, then the deleter is woken, so its next lookup by name can
        // succeed.
        m_deleterWake.Give();
    }
    std::uint8_t buffer[kReceiveBufferSize];
    while (!m_quit.load()) {
        const int length = MsgQReceive(requests, buffer, sizeof buffer, MSGQ_WAIT_FOREVER);
        if (length < 0) {
            // The proxy's queue was closed: look for it again at the lookup pace.
            m_pumpWake.Take(kRequestLookupMs);
            if (const std::uint32_t again = MsgQFindByName(kRequestQueue); again != MSGQ_NULL_ID) {
                requests = again;
                m_requestQueue = requests;
            }
            continue;
        }
        // A message of the wrong length is dropped without a reply.
        if (length != static_cast<int>(MAP_ENGINE_REQUEST_SIZE))
            continue;
        // Stop's wake message has the full request size and passes the length test; this check
        // keeps it from being dispatched.
        if (m_quit.load())
            break;
        const MapEngineRequest request = MapEngineRequestFromBytes(buffer);
        MapEngineReply reply;
        // Number and command are copied back so that the reply can be matched to its request.
        reply.messageNumber = request.messageNumber;
        reply.command = request.command;
        DispatchRequest(request, reply);
        // The request has already run; for these commands its status and result are dropped.
        if (!MapEngineCommandHasReply(request.command))
            continue;
        std::uint8_t bytes[MAP_ENGINE_REPLY_SIZE];
        MapEngineReplyToBytes(reply, bytes);
        if (!SendWhileRunning(replies, bytes, sizeof bytes))
            DebugPrintf("MapEngineMessagePump Q_SEND_MSG!!!!!!!!!!!!!!!\n");
    }
}

void MEMapEngine::RunDeleter()
{
    // Null when the engine stops before the queue is found; the loop is then skipped and the task
    // ends.
    const std::uint32_t deletes = WaitForQueue(kDeleteQueue, m_deleterWake, kDeleteLookupMs);
    std::uint8_t buffer[kReceiveBufferSize];
    while (deletes != MSGQ_NULL_ID) {
        // The stop message queues behind the deletions still pending and
        // ends the wait; a receive fails only on a closed queue.
        const int length = MsgQReceive(deletes, buffer, sizeof buffer, MSGQ_WAIT_FOREVER);
        if (length < 0) {
            if (m_quit.load())
                break;
            m_deleterWake.Take(kDeleteLookupMs);
            continue;
        }
        if (length != static_cast<int>(MAP_ENGINE_DELETE_MESSAGE_SIZE))
            continue;
        const MapEngineDeleteMessage message = MapEngineDeleteMessageFromBytes(buffer);
        if (message.stop != 0)
            break;
        // An index outside the ring would name a folder that DeleteAllStoredLayers never fills.
        if (message.trashIndex >= kTrashFolders)
            continue;
        const std::string path = TrashPath(message.trashIndex);
        if (path.empty())
            DebugPrintf("Error getting the path to delete\n");
        else if (const MEFolderRemover remover = g_remover.load())
            remover(path.c_str());
        else
            FSRemoveDirectory(path.c_str(), false);
    }
    DebugPrintf("Exiting mapping delete task\n");
}

// --- Requests ---

void MEMapEngine::DispatchRequest(const MapEngineRequest& request, MapEngineReply& reply)
{
    // Held for the whole request, so RenderMap never sees a map or layer half changed.
    SemaphoreGuard guard(*g_semaphore.load());
    reply.status = 0;
    Route(request, reply);
}

void MEMapEngine::Route(const MapEngineRequest& request, MapEngineReply& reply)
{
    // The range tests depend on the numbering of the commands: one inserted inside a range goes to
    // that range's handler. What matches none of the tests goes to the layer named in the request,
    // and fails as not found if there is none.
    const std::uint32_t command = request.command;
    if (command == ME_CMD_CREATE_MAP) {
        CreateMap(reply);
    } else if (command == ME_CMD_DELETE_MAP) {
        DeleteMap(request.mapId, reply);
    } else if ((command >= ME_CMD_CREATE_GRID_LAYER && command <= ME_CMD_CREATE_ICON_LAYER) ||
               command == ME_CMD_CREATE_MOVING_ICON_LAYER) {
        CreateLayer(request, reply);
    } else if (command == ME_CMD_DELETE_LAYER) {
        DeleteLayer(request.layerId, reply);
    } else if (command == ME_CMD_DELETE_ALL_STORED_LAYERS) {
        DeleteAllStoredLayers(request);
    } else if ((command >= ME_CMD_SET_VIEW_MODE && command <= ME_CMD_RESET_BACKGROUND_COLOR) ||
               command == ME_CMD_GET_MAP_EXTENT || command == ME_CMD_CENTER_ON_MAP_EXTENT) {
        if (MEMap* map = FindMap(request.mapId))
            map->HandleMessage(request, reply);
        else
            reply.status |= MEP_EC_NOT_FOUND;
    } else if (command == ME_CMD_DUMP_LAYERS) {
        DumpLayers();
    } else if (command == ME_CMD_SYNCHRONIZE) {
        // Nothing to do: the reply says every earlier request has run.
    } else if (MELayer* layer = FindLayer(request.layerId)) {
        layer->HandleMessage(request, reply);
    } else {
        reply.status |= MEP_EC_NOT_FOUND;
    }
}

bool MEMapEngine::NextFreeId(std::int16_t& id) const
{
    // Ids wrap within 16 bits; 0 means none, and a live map or layer keeps
    // its id for as long as it lives.
    auto candidate = static_cast<std::uint16_t>(m_nextId);
    // Tries each 16-bit value at most once, starting at m_nextId: with 7 next and 7 and 8 live,
    // the result is 9. False means that all are taken, and id is then left unset.
    for (std::uint32_t tries = 0; tries < 0x10000; ++tries, ++candidate) {
        const auto value = static_cast<std::int16_t>(candidate);
        if (value != 0 && !m_maps.contains(value) && !m_layers.contains(value)) {
            id = value;
            return true;
        }
    }
    return false;
}

// Counting on from the last id keeps a deleted one from coming back at once. The sum wraps: 32767
// is followed by -32768, and -1 by 0, which NextFreeId skips. Called only after a successful
// creation, so a failed one uses up no id.
void MEMapEngine::TakeId(std::int16_t id) { m_nextId = static_cast<std::int16_t>(static_cast<std::uint16_t>(id) + 1); }

void MEMapEngine::CreateMap(MapEngineReply& reply)
{
    std::int16_t id;
    auto map = NextFreeId(id) ? std::unique_ptr<MEMap>(new (std::nothrow) MEMap) : nullptr;
    // Covers both failures, no free id and no memory; in either case nothing has been stored.
    if (!map) {
        reply.status |= MEP_EC_FAILED;
        return;
    }
    m_maps.emplace(id, std::move(map));
    TakeId(id);
    reply.result = id;
}

void MEMapEngine::DeleteMap(std::int16_t mapId, MapEngineReply& reply)
{
    const auto it = m_maps.find(mapId);
    if (it == m_maps.end()) {
        reply.status |= MEP_EC_MAP_NOT_FOUND;
        return;
    }
    // Its references let go of their layers as it goes.
    m_maps.erase(it);
}

void MEMapEngine::CreateLayer(const MapEngineRequest& request, MapEngineReply& reply)
{
    MELayerFactory factory = nullptr;
    {
        // The lock covers only the copy of the pointer; the factory itself runs without it.
        std::lock_guard<std::mutex> guard(g_factoryMutex);
        factory = g_factories[request.command];
    }
    std::int16_t id;
    // A layer exists only if NextFreeId succeeded, so id is set wherever it is read below.
    std::unique_ptr<MELayer> layer = factory != nullptr && NextFreeId(id) ? factory() : nullptr;
    if (!layer) {
        DebugPrintf("MEMapEngine::AddLayer pLayer is NULL!!!!!!!!!\n");
        reply.status |= MEP_EC_FAILED;
        return;
    }
    MELayer* made = layer.get();
    // In the table before its create body runs, so a lookup by id already finds it. The plain
    // pointer is kept because the move empties the unique_ptr.
    m_layers.emplace(id, std::move(layer));
    reply.result = id;
    // A layer that rejects its own create body keeps its id; the failure
    // shows in the same reply.
    made->HandleMessage(request, reply);
    TakeId(id);
}

void MEMapEngine::DeleteLayer(std::int32_t layerId, MapEngineReply& reply)
{
    const auto it = m_layers.find(layerId);
    if (it == m_layers.end()) {
        reply.status |= MEP_EC_NOT_FOUND;
        return;
    }
    // Maps hold references by id, one count each; a layer shown in two maps can go only after both
    // have let go of it.
    if (it->second->GetReferenceCount() != 0) {
        reply.status |= MEP_EC_LAYER_IN_USE;
        return;
    }
    m_layers.erase(it);
}

MEMap* MEMapEngine::FindMap(std::int16_t mapId)
{
    const auto it = m_maps.find(mapId);
    return it != m_maps.end() ? it->second.get() : nullptr;
}

MELayer* MEMapEngine::FindLayer(std::int32_t layerId)
{
    const auto it = m_layers.find(layerId);
    return it != m_layers.end() ? it->second.get() : nullptr;
}

void MEMapEngine::UpdateActivePathLayers()
{
    // Runs over all maps, not just the one that changed, because the background raster is shared
    // between them.
    for (auto& [id, map] : m_maps)
        map->UpdateActivePathLayer();
}

void MEMapEngine::DumpLayers()
{
    for (const auto& [id, layer] : m_layers)
        layer->Dump();
    for (const auto& [id, map] : m_maps)
        map->Dump();
}

void MEMapEngine::DeleteAllStoredLayers(const MapEngineRequest& request)
{
    DebugHistory& log = DebugLog();
    DebugHistoryLog(log, "MEMapEngine::HandleMessage: Cmd=%d MsgNum=%d", static_cast<int>(request.command),
                    static_cast<int>(request.messageNumber));
    char farm[MAP_ENGINE_TAG_LENGTH + 1];
    char field[MAP_ENGINE_TAG_LENGTH + 1];
    request.Text(16, MAP_ENGINE_TAG_LENGTH, farm);
    request.Text(80, MAP_ENGINE_TAG_LENGTH, field);
    LogTag(log, "MEMapEngine::HandleMessage: farmTag=", farm);
    LogTag(log, "MEMapEngine::HandleMessage: fieldTag=", field);

    // A tag names one folder below StoredMaps and nothing else.
    if ((!IsAll(farm) && !FSIsPathPart(farm)) || (!IsAll(field) && !FSIsPathPart(field)))
        return;
    // Farm A with field * gives StoredMaps\A, and A with B gives StoredMaps\A\B. A star for the
    // farm with a named field matches no case; source stays empty and the request ends at the test
    // below.
    std::string source;
    if (IsAll(farm) && IsAll(field))
        source = StoredMapsPath();
    else if (!IsAll(farm) && IsAll(field))
        source = StoredMapsPath() + "\\" + farm;
    else if (!IsAll(farm))
        source = StoredMapsPath() + "\\" + farm + "\\" + field;
    // The folder is renamed here, which is quick, and removed later by the deleter, so the pump
    // does not wait while its files are deleted.
    const std::uint32_t index = g_trashIndex.load();
    const std::string trash = TrashPath(index);
    if (trash.empty())
        return;
    // The trash folder must be free: its last deletion has been removed.
    if (source.empty() || !FSMoveFileNoReplace(source.c_str(), trash.c_str())) {
        DebugPrintf("Could not rename directory %s to %s\n", source.c_str(), trash.c_str());
        return;
    }
    // Advances only after a successful rename, so a failed request leaves the same folder for the
    // next one. The index wraps to 0 after the last trash folder.
    g_trashIndex = (index + 1) % kTrashFolders;
    MapEngineDeleteMessage message;
    message.trashIndex = index;
    std::uint8_t bytes[MAP_ENGINE_DELETE_MESSAGE_SIZE];
    MapEngineDeleteMessageToBytes(message, bytes);
    const std::uint32_t deletes = m_deleteQueue.load();
    if (deletes == MSGQ_NULL_ID || !SendWhileRunning(deletes, bytes, sizeof bytes))
        DebugPrintf("Error sending delete message\n");
}

void MEMapEngine::RenderMap(std::int16_t mapId, VTGALWin32& surface)
{
    // Null until CreateEngine has run for the first time; there is nothing to draw then.
    BinarySemaphore* semaphore = g_semaphore.load();
    if (semaphore == nullptr)
        return;
    SemaphoreGuard guard(*semaphore);
    // Read only once the semaphore is held: the destructor clears g_engine under the same
    // semaphore, so the engine seen here keeps its tables until the drawing is done. Read earlier,
    // it could be gone by the time the wait ends.
    MEMapEngine* engine = g_engine.load();
    if (engine == nullptr)
        return;
    if (MEMap* map = engine->FindMap(mapId))
        map->Draw(surface);
}
