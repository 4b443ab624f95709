/*
 * Carries requests to the map engine and brings its replies back to the calling task. SendMessage
 * turns a request into bytes, queues it and, for a command that is answered, waits until a reply
 * with the same message number arrives. Both waits run in steps of 50 ms, between which the stop
 * count and the running flag show whether an engine is left to serve them. SendMessage takes no
 * lock itself: callers that expect a reply have to hold Lock(), since two waiters on the one reply
 * queue would drop each other's replies as stale.
 */
#include "MappingEngineProxy/MEPSender.hpp"

#include "OSWrapper/BinarySemaphore.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/LastError.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/SharedMemory.hpp"

#include <atomic>
#include <mutex>

namespace {

// The reply preset: command 70 is no command, so a reply that never came
// cannot pass for the answer to anything.
constexpr std::uint32_t kNoCommand = 70;
// A waiting caller looks this often whether the engine has gone away.
constexpr std::uint32_t kReplyPollMs = 50;

std::mutex g_lifeMutex;  // Initialize and Shutdown
std::atomic<std::uint32_t> g_requestQueue{MSGQ_NULL_ID};
std::atomic<std::uint32_t> g_replyQueue{MSGQ_NULL_ID};
std::atomic<BinarySemaphore*> g_lock{nullptr};
std::atomic<BinarySemaphore*> g_sharedDataLock{nullptr};
std::atomic<BinarySemaphore*> g_layerNameLock{nullptr};
std::uint32_t g_sharedRegion = 0;
std::atomic<void*> g_sharedData{nullptr};
std::atomic<std::uint32_t> g_messageNumber{0};

// Every stop of an engine counts up; a caller that sent under one count and
// sees another knows its request will not be answered.
std::atomic<std::uint32_t> g_engineStops{0};
std::atomic<bool> g_engineRunning{false};

// Before the first stop (count 0) an engine that is not running counts as still to come, so early
// callers keep waiting for it. After that, a request sent under count 1 is given up when the count
// reaches 2, or at once while no engine runs.
bool EngineGoneSince(std::uint32_t stops)
{
    const std::uint32_t now = g_engineStops.load();
    return now != stops || (now != 0 && !g_engineRunning.load());
}

BinarySemaphore* MakeLock(std::atomic<BinarySemaphore*>& slot, const char* name)
{
    if (slot.load() == nullptr)
        slot = new BinarySemaphore(true, name);
    return slot.load();
}

// The slot is emptied before the delete, so later readers get null; an empty slot is harmless,
// since deleting null does nothing.
void DeleteLock(std::atomic<BinarySemaphore*>& slot) { delete slot.exchange(nullptr); }

// A failed creation leaves MSGQ_NULL_ID in the slot, so a later Initialize tries again.
std::uint32_t MakeQueue(std::atomic<std::uint32_t>& slot, std::uint32_t width, const char* name)
{
    if (slot.load() == MSGQ_NULL_ID) {
        const std::uint32_t id = MsgQCreate(MEPSender::kQueueDepth, width);
        if (id != MSGQ_NULL_ID)
            MsgQSetName(id, name);
        slot = id;
    }
    return slot.load();
}

void DeleteQueue(std::atomic<std::uint32_t>& slot)
{
    if (const std::uint32_t id = slot.exchange(MSGQ_NULL_ID); id != MSGQ_NULL_ID)
        MsgQDelete(id);
}

// Waits for room as long as an engine may still read the queue: once the
// engine is gone a full queue never drains.
bool SendRequest(std::uint32_t requests, const std::uint8_t* bytes, std::uint32_t stopsAtSend)
{
    for (;;) {
        if (MsgQSend(requests, bytes, MAP_ENGINE_REQUEST_SIZE, kReplyPollMs) == 0)
            return true;
        // Only a timeout is tried again; another error ends the send at once, even with a live
        // engine.
        if (!MsgQIsTimeout(GetLastErrorCE()) || EngineGoneSince(stopsAtSend))
            return false;
    }
}

// Waits for the reply to this request; a reply to an earlier request whose
// caller gave up is dropped.
void ReceiveReply(const MapEngineRequest& request, std::uint32_t replies, std::uint32_t stopsAtSend,
                  MapEngineReply& reply)
{
    // Room for more than one reply, so that a message of the wrong length can be refused by the
    // length check below.
    std::uint8_t bytes[MAP_ENGINE_REPLY_SIZE * 2];
    for (;;) {
        const int length = MsgQReceive(replies, bytes, sizeof bytes, kReplyPollMs);
        if (length < 0 && MsgQIsTimeout(GetLastErrorCE())) {
            if (!EngineGoneSince(stopsAtSend))
                continue;
            DebugPrintf("MEPSender::SendMessage the map engine is gone, no reply to message %u\n",
                        request.messageNumber);
            reply.status |= MEPSender::kSendFailed;
            return;
        }
        if (length != static_cast<int>(MAP_ENGINE_REPLY_SIZE)) {
            DebugPrintf("MEPSender::SendMessage Q_RECEIVE_MSG failed!!!!!!!!!!!!!!!\n");
            reply.status |= MEPSender::kSendFailed;
            return;
        }
        const MapEngineReply received = MapEngineReplyFromBytes(bytes);
        if (received.messageNumber != request.messageNumber) {
            DebugPrintf("MEPSender::SendMessage dropped a stale reply to message %u (command %u)\n",
                        received.messageNumber, received.command);
            continue;
        }
        reply = received;
        return;
    }
}

}  // namespace

void MEPSender::Initialize()
{
    std::lock_guard<std::mutex> life(g_lifeMutex);
    MakeQueue(g_replyQueue, MAP_ENGINE_REPLY_SIZE, kReplyQueue);
    MakeLock(g_lock, kLockName);
    MakeLock(g_sharedDataLock, kSharedDataLockName);
    MakeLock(g_layerNameLock, kLayerNameLockName);
    if (g_sharedRegion == 0) {
        g_sharedRegion = SharedData_RegionCreate(kSharedRegionName, kSharedRegionSize, false, 0, nullptr, nullptr,
                                                 nullptr);
        if (g_sharedRegion != 0)
            g_sharedData = SharedData_RegionAttach(SELF_DOMAIN_ID, g_sharedRegion);
    }
    // Made last and deleted first in Shutdown: SendMessage tests this queue before anything else,
    // so a request is accepted only once the creation of the rest has been attempted.
    MakeQueue(g_requestQueue, MAP_ENGINE_REQUEST_SIZE, kRequestQueue);
}

void MEPSender::Shutdown()
{
    std::lock_guard<std::mutex> life(g_lifeMutex);
    DeleteQueue(g_requestQueue);
    if (g_sharedRegion != 0) {
        g_sharedData = nullptr;
        SharedData_RegionDetach(SELF_DOMAIN_ID, g_sharedRegion);
        SharedData_RegionDelete(g_sharedRegion);
        g_sharedRegion = 0;
    }
    DeleteLock(g_layerNameLock);
    DeleteLock(g_sharedDataLock);
    DeleteLock(g_lock);
    DeleteQueue(g_replyQueue);
}

// Returns the count before the increment, so the first request gets 0. Numbers are given when a
// request is made, not when it is sent, so they may reach the queue out of order.
std::uint32_t MEPSender::NextMessageNumber() { return g_messageNumber.fetch_add(1); }

SemaphoreBase* MEPSender::Lock() { return g_lock.load(); }
SemaphoreBase* MEPSender::SharedDataLock() { return g_sharedDataLock.load(); }
SemaphoreBase* MEPSender::LayerNameLock() { return g_layerNameLock.load(); }
void* MEPSender::SharedData() { return g_sharedData.load(); }

void MEPSender::EngineStarted() { g_engineRunning = true; }

bool MEPSender::IsEngineRunning() { return g_engineRunning.load(); }

// The flag falls before the count rises, so a caller that reads the new count does not take the
// stopped engine for a running one.
void MEPSender::EngineStopped()
{
    g_engineRunning = false;
    ++g_engineStops;
}

bool MEPSender::SendMessage(const MapEngineRequest& request, MapEngineReply& reply)
{
    reply = MapEngineReply{};
    reply.command = kNoCommand;
    reply.result = 1;
    const std::uint32_t requests = g_requestQueue.load();
    if (requests == MSGQ_NULL_ID) {
        DebugPrintf("MEPSender::SendMessage MEP_EC_FAILED_TO_CREATE_A_QUEUE appToEngineQueue!!!!!!!!!!!!!!!\n");
        reply.status |= kNoQueue;
        return false;
    }
    // Read before the request is queued, so that a stop during the send or the wait shows up as a
    // changed count.
    const std::uint32_t stopsAtSend = g_engineStops.load();
    std::uint8_t bytes[MAP_ENGINE_REQUEST_SIZE];
    MapEngineRequestToBytes(request, bytes);
    if (!SendRequest(requests, bytes, stopsAtSend)) {
        DebugPrintf("MEPSender::SendMessage Q_SEND_MSG failed!!!!!!!!!!!!!!!\n");
        reply.status |= kSendFailed;
        return false;
    }
    const std::uint32_t replies = g_replyQueue.load();
    if (replies == MSGQ_NULL_ID) {
        DebugPrintf("MEPSender::SendMessage MEP_EC_FAILED_TO_CREATE_A_QUEUE engineToAppQueue!!!!!!!!!!!!!!!\n");
        reply.status = kNoQueue;
        return false;
    }
    reply.command = request.command;
    // Without a reply, success means only that the request was queued; whether the engine carried
    // it out is not known here.
    if (MapEngineCommandHasReply(request.command))
        ReceiveReply(request, replies, stopsAtSend, reply);
    else
        reply.result = 0;
    return reply.status == 0;
}

void MEPSenderInit(void*) { MEPSender::Initialize(); }
void MEPSenderExit() { MEPSender::Shutdown(); }

// A null lock or a failed Take leaves m_owned false, and the destructor then gives nothing back.
// The guarded scope runs either way.
MEPLockGuard::MEPLockGuard(SemaphoreBase* lock) : m_lock(lock), m_owned(lock != nullptr && lock->Take() == SC_SUCCESS)
{
}

MEPLockGuard::~MEPLockGuard()
{
    if (m_owned)
        m_lock->Give();
}
