#include "ISO11783/ISOClient.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/MsgQBatch.hpp"
#include "OSWrapper/ServiceTask.hpp"
#include "TimerService/TimerService.hpp"

namespace {

// A slot is free while its task does not run; its thread handle is the
// receiver handle the client holds.
std::mutex g_receiverLock;
ServiceTask g_receivers[MAX_ISO_CLIENT_RECEIVERS];

ServiceTask* FindReceiver(ISOReceiverHandle handle)
{
    if (!handle)
        return nullptr;
    for (auto& r : g_receivers)
        if (r.Handle() == handle)
            return &r;
    return nullptr;
}

thread_local bool t_isReceiver = false;
thread_local std::uint32_t t_ownQueue = 0;

// Markers of ISOWaitForClientReceivers: each receiver runs its marker after
// everything queued before it.
std::mutex g_syncLock;
std::condition_variable g_syncCv;
std::uint64_t g_syncSeen = 0;

void OnSyncMarker(const CANFrame*)
{
    {
        std::lock_guard lock(g_syncLock);
        ++g_syncSeen;
    }
    g_syncCv.notify_all();
}

// Kinds 2 and 3 share one dropped count; each prints at most once per 5 s.
constexpr std::uint32_t DROP_PRINT_INTERVAL_MS = 5000;
std::mutex g_dropLock;
std::uint32_t g_droppedCount = 0;
bool g_printedOnce[2] = {false, false};
std::uint32_t g_lastPrint[2] = {0, 0};

// The time since the last text is taken unsigned: a signed difference turns
// negative once the last text is more than half the tick counter's range
// (about 25 days) old, and would then keep the next drops silent for as long.
bool DropPrintDue(int which)
{
    std::uint32_t now = TimerServiceGetTimestamp();
    if (g_printedOnce[which] && now - g_lastPrint[which] < DROP_PRINT_INTERVAL_MS)
        return false;
    g_printedOnce[which] = true;
    g_lastPrint[which] = now;
    return true;
}

// Events a batch has posted, gathered per receiver queue and handed over a
// run at a time: one lock of the queue per run instead of one per event, and
// one wake per receiver when the batch ends. A run is short enough that a
// receiver still busy with earlier events sees new ones soon.
constexpr std::uint32_t STAGE_EVENTS = 64;
constexpr std::size_t STAGE_BYTES = 4 * ISO_EVENT_MAX_SIZE;

std::size_t Aligned(std::size_t n)
{
    return (n + 7) & ~std::size_t(7);
}

struct Stage {
    std::uint32_t queue = 0;
    std::uint32_t count = 0;
    std::size_t used = 0;
    bool handedOver = false;  // since the receiver was last woken
    bool urgent = false;      // something it holds cannot wait for a later wake
    std::unique_ptr<std::uint8_t[]> bytes;
    std::uint32_t lengths[STAGE_EVENTS];
};

struct PendingWakes {
    int depth = 0;
    std::uint32_t count = 0;
    Stage stages[MAX_ISO_CLIENT_RECEIVERS];
    // 1 + the stage of each queue id, 0 for none: found without a search,
    // as every event of a burst looks its queue up.
    std::uint8_t stageOf[MAX_WIN32_MESSAGE_QUEUES] = {};
};
thread_local PendingWakes t_pending;
// The caller's batch while one is open: a plain pointer, as every event of a
// burst looks for it and the batch's own record has a destructor to run at
// the thread's end, which makes each use of it check that it exists.
thread_local PendingWakes* t_open = nullptr;

void ReportDrop(const std::uint8_t* event, std::uint32_t length, std::uint32_t queue);

// A receiver whose queue is nearly full is woken at once rather than when
// the batch ends: a burst longer than its queue would otherwise be dropped
// while it sleeps.
void HandOver(Stage& stage)
{
    std::uint32_t done = 0;
    std::size_t at = 0;
    std::uint32_t room = ~0u;
    while (done < stage.count) {
        int n = MsgQSendQuietMany(stage.queue, stage.bytes.get() + at, stage.lengths + done, stage.count - done,
                                  &room);
        for (int i = 0; i < n; ++i)
            at += Aligned(stage.lengths[done++]);
        if (n > 0)
            stage.handedOver = true;
        if (done < stage.count) {
            // Full for this one: it is dropped, as a post to a full queue is,
            // and the rest may still fit.
            ReportDrop(stage.bytes.get() + at, stage.lengths[done], stage.queue);
            at += Aligned(stage.lengths[done++]);
        }
    }
    stage.count = 0;
    stage.used = 0;
    if (room < 2 * STAGE_EVENTS)
        MsgQWake(stage.queue);
}

Stage* StageFor(PendingWakes& p, std::uint32_t queue)
{
    const std::uint32_t index = queue - MSGQ_FIRST_QUEUE_ID;
    if (index >= MAX_WIN32_MESSAGE_QUEUES)
        return nullptr;
    if (p.stageOf[index])
        return &p.stages[p.stageOf[index] - 1];
    if (p.count == MAX_ISO_CLIENT_RECEIVERS)
        return nullptr;
    Stage& s = p.stages[p.count];
    if (!s.bytes) {
        s.bytes.reset(new (std::nothrow) std::uint8_t[STAGE_BYTES]);
        if (!s.bytes)
            return nullptr;
    }
    p.stageOf[index] = std::uint8_t(++p.count);
    s.queue = queue;
    s.count = 0;
    s.used = 0;
    s.handedOver = false;
    s.urgent = false;
    return &s;
}

// Hands every gathered event over and wakes each receiver that got some.
void EndBatch(PendingWakes& p)
{
    for (std::uint32_t i = 0; i < p.count; ++i)
        HandOver(p.stages[i]);
    for (std::uint32_t i = 0; i < p.count; ++i) {
        if (p.stages[i].handedOver)
            MsgQWake(p.stages[i].queue);
        p.stageOf[p.stages[i].queue - MSGQ_FIRST_QUEUE_ID] = 0;
    }
    p.count = 0;
}

// Room for an event of length bytes gathered for its queue in the caller's
// batch; null outside a batch (or in one of more queues than receivers
// exist), where the event is posted at once.
std::uint8_t* Gather(std::uint32_t queue, std::uint32_t length)
{
    PendingWakes* open = t_open;
    if (!open)
        return nullptr;
    PendingWakes& p = *open;
    Stage* stage = StageFor(p, queue);
    if (!stage)
        return nullptr;
    if (stage->count == STAGE_EVENTS || stage->used + length > STAGE_BYTES)
        HandOver(*stage);
    if (ISOBroadcastEventsOpen() == 0)
        stage->urgent = true;
    std::uint8_t* at = stage->bytes.get() + stage->used;
    stage->lengths[stage->count++] = length;
    stage->used += Aligned(length);
    return at;
}

// 0 when the event is queued or gathered for its queue; 1 when it was
// dropped (and reported). A gathered event that finds its queue full when
// handed over is dropped and reported then.
int Post(std::uint32_t queue, const void* message, std::uint32_t length)
{
    if (std::uint8_t* at = Gather(queue, length)) {
        std::memcpy(at, message, length);
        return 0;
    }
    if (MsgQSend(queue, message, length, 0) == 0)
        return 0;
    ReportDrop(static_cast<const std::uint8_t*>(message), length, queue);
    return 1;
}

const char* QueueName(std::uint32_t queue, char* buffer, std::uint32_t size)
{
    if (MsgQGetName(queue, buffer, size) != 0 || buffer[0] == '\0')
        return "NOT FOUND";
    return buffer;
}

// Kinds 2 and 3 are counted and printed at most once per interval, as a
// client that cannot keep up drops them by the hundred; the rare others say
// so each time.
void ReportDrop(const std::uint8_t* event, std::uint32_t length, std::uint32_t queue)
{
    std::uint32_t kind = ~0u;
    if (length >= 4)
        std::memcpy(&kind, event, 4);
    char name[64];
    switch (kind) {
    case ISO_EVENT_RECEIVE_PGN: {
        ISOEventReceivePGN e{};
        std::memcpy(&e, event, std::min<std::size_t>(length, sizeof e));
        std::lock_guard lock(g_dropLock);
        ++g_droppedCount;
        if (DropPrintDue(0))
            DebugPrintf("ISO: ERROR - Receive PGN callback failed (queue id=%d, stack len=%d, client len=%d "
                        "Qname = %s) Messages Dropped = 0x%x\n",
                        int(queue), int(e.frame.dataLength), int(length), QueueName(queue, name, sizeof name),
                        g_droppedCount);
        return;
    }
    case ISO_EVENT_REQUEST: {
        ISOEventRequest e{};
        std::memcpy(&e, event, std::min<std::size_t>(length, sizeof e));
        std::lock_guard lock(g_dropLock);
        ++g_droppedCount;
        if (DropPrintDue(1))
            DebugPrintf("ISO: ERROR - Receive PGN callback failed (queue id = 0x%x, Qname = %s, PGN = 0x%x) total "
                        "dropped message DroppedMessageCount = 0x%x\n",
                        unsigned(queue), QueueName(queue, name, sizeof name), unsigned(e.pgn), g_droppedCount);
        return;
    }
    case ISO_EVENT_ADDRESS_CLAIM:
        DebugPrintf("ISO: ERROR - Address Claim callback failed (queue id = %d)\n", int(queue));
        return;
    case ISO_EVENT_ETP_DATA:
        DebugPrintf("ISO: ERROR - ETP Data callback failed (queue id = %d)\n", int(queue));
        return;
    case ISO_EVENT_ETP_CONNECTION:
        DebugPrintf("ISO: ERROR - ETP CM callback failed (queue id = %d)\n", int(queue));
        return;
    case ISO_EVENT_RAW_FRAME:
        DebugPrintf("ISO: ERROR - Receive Service callback failed (queue id = %d)\n", int(queue));
        return;
    case ISO_EVENT_TP_STATUS:
        DebugPrintf("ISO: ERROR - TP Result callback failed (queue id = %d)\n", int(queue));
        return;
    default:
        return;
    }
}

// Runs one event's callback; false for the exit event. Events are copied out
// of the byte buffer into aligned records before use.
bool RunEvent(const std::uint8_t* event, std::uint32_t length)
{
    if (length < 4)
        return true;
    std::uint32_t kind;
    std::memcpy(&kind, event, 4);
    if (kind == ISO_EVENT_EXIT)
        return false;
    auto take = [&](auto& record) {
        if (length < sizeof record)
            return false;
        std::memcpy(&record, event, sizeof record);
        return record.head.callback != nullptr;
    };
    const std::uint8_t* tail = nullptr;
    switch (kind) {
    case ISO_EVENT_ADDRESS_CLAIM: {
        ISOEventAddressClaim e;
        if (take(e))
            reinterpret_cast<ISOAddressClaimProc>(e.head.callback)(e.resultBits);
        break;
    }
    case ISO_EVENT_RECEIVE_PGN: {
        ISOEventReceivePGN e;
        if (!take(e))
            break;
        tail = event + sizeof e;
        const std::uint8_t* data = e.frame.dataLength <= 8 ? e.frame.data : tail;
        if (e.frame.dataLength > 8 && length < sizeof e + e.frame.dataLength)
            break;
        reinterpret_cast<ISOReceivePGNProc>(e.head.callback)(data, &e.frame);
        break;
    }
    case ISO_EVENT_REQUEST: {
        ISOEventRequest e;
        if (take(e))
            reinterpret_cast<ISORequestPGNProc>(e.head.callback)(e.pgn, e.addressToAnswer,
                                                                  std::uint8_t(e.node));
        break;
    }
    case ISO_EVENT_ETP_DATA: {
        ISOEventETPData e;
        if (!take(e))
            break;
        // A received window travels in the event; a window to be sent is
        // only announced (the client supplies its bytes).
        const std::uint8_t* data = static_cast<const std::uint8_t*>(e.buffer);
        if (e.direction == ISO_DIRECTION_RECEIVE) {
            if (length < sizeof e + e.frame.dataLength)
                break;
            data = event + sizeof e;
        }
        reinterpret_cast<ISOETPDataProc>(e.head.callback)(e.direction, data, &e.frame, e.windowNumber,
                                                          e.windowCount);
        break;
    }
    case ISO_EVENT_ETP_CONNECTION: {
        ISOEventETPConnection e;
        if (take(e))
            reinterpret_cast<ISOETPConnectionProc>(e.head.callback)(e.direction, e.pgn, e.totalSize,
                                                                    e.peerAddress);
        break;
    }
    case ISO_EVENT_RAW_FRAME: {
        ISOEventRawFrame e;
        if (take(e))
            reinterpret_cast<ISORawFrameProc>(e.head.callback)(&e.frame);
        break;
    }
    case ISO_EVENT_TP_STATUS: {
        ISOEventTPStatus e;
        if (take(e))
            reinterpret_cast<ISOTPStatusProc>(e.head.callback)(e.direction, e.pgn, e.failed);
        break;
    }
    default:
        DebugPrintf("ISO: WARNING - invalid event received in ISO_MessageReceiver() -- %d\n", int(kind));
        break;
    }
    return true;
}

void ISO_MessageReceiver(void* argument)
{
    t_isReceiver = true;
    const std::uint32_t queue = static_cast<const ServiceTask*>(argument)->QueueId();
    t_ownQueue = queue;
    // Room for many small events at once, and always for the largest: the
    // receiver takes all it has with one visit to its queue.
    constexpr std::uint32_t BATCH_BYTES = 16 * ISO_EVENT_MAX_SIZE;
    constexpr std::uint32_t BATCH_EVENTS = 512;
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[BATCH_BYTES + 8]);
    if (!buffer) {
        DebugPrintf("ISO: ERROR - out of memory in ISO_MessageReceiver()\n");
        return;
    }
    std::uint32_t lengths[BATCH_EVENTS];
    for (;;) {
        int n = MsgQReceiveMany(queue, buffer.get(), BATCH_BYTES, lengths, BATCH_EVENTS, MSGQ_WAIT_FOREVER);
        if (n < 0) {
            DebugPrintf("ISO: ERROR - queue receive failure in ISO_MessageReceiver()\n");
            continue;
        }
        std::size_t at = 0;
        for (int i = 0; i < n; ++i) {
            if (!RunEvent(buffer.get() + at, lengths[i]))
                return;
            at += (std::size_t(lengths[i]) + 7) & ~std::size_t(7);
        }
    }
}

// Most events are a few dozen bytes; a receiver queue keeps them packed,
// with room besides for a burst of the largest (whole TP messages and ETP
// windows: one per receive session, twice over).
std::size_t ISOClientQueueBytes(std::uint32_t depth)
{
    constexpr std::size_t TYPICAL_EVENT_BYTES = 64;
    constexpr std::size_t LARGE_EVENTS = 16;
    return std::size_t(depth) * TYPICAL_EVENT_BYTES + LARGE_EVENTS * ISO_EVENT_MAX_SIZE;
}

}  // namespace

ISOReceiverHandle ISOInitClientMsgReceiver(std::uint32_t taskDBGroup, std::uint32_t taskDBId, int instance,
                                           std::uint32_t queueDepth)
{
    std::lock_guard lock(g_receiverLock);
    ServiceTask* slot = nullptr;
    for (auto& r : g_receivers)
        if (!r.Running()) {
            slot = &r;
            break;
        }
    if (!slot) {
        DebugPrintf("ISO: ERROR - ISOInitClientMsgReceiver() failed, bump up MAX_ISO_CLIENT_RECEIVERS.\n");
        return nullptr;
    }
    std::string name;
    TaskDBRow row{};
    if (TaskDBGetTaskParams(taskDBGroup, taskDBId, &row) == SC_SUCCESS)
        name.append(row.name, strnlen(row.name, sizeof row.name)).append("Q");
    // The receiver reads its queue from its own slot, which outlives it.
    switch (slot->Start({taskDBGroup, taskDBId, instance},
                        {name.empty() ? nullptr : name.c_str(), queueDepth, ISO_EVENT_MAX_SIZE,
                         ISOClientQueueBytes(queueDepth)},
                        ISO_MessageReceiver, slot)) {
    case ServiceTask::StartResult::Started:
        return slot->Handle();
    case ServiceTask::StartResult::NoQueue:
        DebugPrintf("ISO: ERROR - ISOInitClientMsgReceiver() failed, couldn't create queue.\n");
        return nullptr;
    case ServiceTask::StartResult::NoTask:
        DebugPrintf("ISO: ERROR - ISOInitClientMsgReceiver() failed, couldn't create thread.\n");
        return nullptr;
    }
    return nullptr;
}

void ISOCloseClientMsgReceiver(ISOReceiverHandle handle)
{
    std::lock_guard lock(g_receiverLock);
    ServiceTask* receiver = FindReceiver(handle);
    if (!receiver)
        return;
    const std::uint32_t queue = receiver->QueueId();
    const std::uint32_t kind = ISO_EVENT_EXIT;
    if (!receiver->Stop(&kind, sizeof kind))
        DebugPrintf("ISO: ERROR - Exit callback failed (queue id = %d)\n", int(queue));
}

std::uint32_t ISOGetClientMsgQueue(ISOReceiverHandle handle)
{
    std::lock_guard lock(g_receiverLock);
    const ServiceTask* receiver = FindReceiver(handle);
    return receiver ? receiver->QueueId() : 0;
}

ISOClientEventBatch::ISOClientEventBatch()
{
    ++t_pending.depth;
    t_open = &t_pending;
}

ISOClientEventBatch::~ISOClientEventBatch()
{
    PendingWakes& p = t_pending;
    if (--p.depth == 0) {
        t_open = nullptr;
        EndBatch(p);
    }
}

bool ISOClientEventBatch::WakeUrgent()
{
    PendingWakes& p = t_pending;
    bool held = false;
    for (std::uint32_t i = 0; i < p.count; ++i) {
        Stage& s = p.stages[i];
        HandOver(s);
        if (s.urgent && s.handedOver) {
            MsgQWake(s.queue);
            s.handedOver = s.urgent = false;
        }
        held = held || s.handedOver;
    }
    return held;
}

bool ISOWaitForClientReceivers(unsigned guardMs)
{
    // The caller's own gathered events go first, so the markers follow them.
    if (t_pending.depth > 0)
        EndBatch(t_pending);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(guardMs);
    std::uint64_t target;
    {
        std::lock_guard receivers(g_receiverLock);
        std::uint32_t posted = 0;
        CANFrame marker{};
        ISOEventRawFrame e{};
        e.head = {ISO_EVENT_RAW_FRAME, 0, reinterpret_cast<void*>(&OnSyncMarker)};
        e.frame = marker;
        {
            std::lock_guard lock(g_syncLock);
            target = g_syncSeen;
        }
        for (const auto& receiver : g_receivers)
            if (receiver.Running() && receiver.QueueId() != t_ownQueue &&
                MsgQSend(receiver.QueueId(), &e, sizeof e, guardMs) == 0)
                ++posted;
        target += posted;
    }
    std::unique_lock lock(g_syncLock);
    return g_syncCv.wait_until(lock, until, [&] { return g_syncSeen >= target; });
}

bool ISOIsClientReceiverThread()
{
    return t_isReceiver;
}

std::uint32_t ISOGetDroppedMessageCount()
{
    std::lock_guard lock(g_dropLock);
    return g_droppedCount;
}

int ISOPostAddressClaimEvent(ISOAddressClaimProc callback, std::uint32_t resultBits, std::uint32_t queue)
{
    ISOEventAddressClaim e{};
    e.head = {ISO_EVENT_ADDRESS_CLAIM, 0, reinterpret_cast<void*>(callback)};
    e.resultBits = resultBits;
    return Post(queue, &e, sizeof e);
}

int ISOPostReceivePGNEvent(ISOReceivePGNProc callback, const void* sourceBuffer, const CANFrame& frame,
                           const std::uint8_t* data, std::uint32_t length, std::uint32_t queue)
{
    if (length > ISO_EVENT_MAX_PGN_DATA)
        length = ISO_EVENT_MAX_PGN_DATA;
    const bool tail = length > 8 && data;
    const std::uint32_t total = sizeof(ISOEventReceivePGN) + (tail ? length : 0);
    // Every frame of a burst makes one per client: the event is written
    // where it is gathered, field by field, when it can be.
    if (std::uint8_t* at = Gather(queue, total)) {
        auto* e = new (at) ISOEventReceivePGN;
        e->head = {ISO_EVENT_RECEIVE_PGN, 0, reinterpret_cast<void*>(callback)};
        e->sourceBuffer = sourceBuffer;
        e->frame = frame;
        e->frame.dataLength = length;
        if (tail)
            std::memcpy(at + sizeof *e, data, length);
        return 0;
    }
    ISOEventReceivePGN e{};
    e.head = {ISO_EVENT_RECEIVE_PGN, 0, reinterpret_cast<void*>(callback)};
    e.sourceBuffer = sourceBuffer;
    e.frame = frame;
    e.frame.dataLength = length;
    // Head, frame record, then the data.
    alignas(8) std::uint8_t message[ISO_EVENT_MAX_SIZE];
    std::memcpy(message, &e, sizeof e);
    if (tail)
        std::memcpy(message + sizeof e, data, length);
    return Post(queue, message, total);
}

void ISOPostReceivePGNEvents(const CANFrame& frame, const ISOReceivePGNDelivery* to, std::uint32_t count,
                             bool broadcast)
{
    ISOEventReceivePGN e;
    e.head = {ISO_EVENT_RECEIVE_PGN, 0, nullptr};
    e.sourceBuffer = nullptr;
    e.frame = frame;
    if (e.frame.dataLength > 8)
        e.frame.dataLength = 8;
    PendingWakes* const open = t_open;
    const bool urgent = !broadcast && ISOBroadcastEventsOpen() == 0;
    constexpr std::size_t CALLBACK_AT = offsetof(ISOEventReceivePGN, head) + offsetof(ISOEventHead, callback);
    constexpr std::size_t NODE_AT = offsetof(ISOEventReceivePGN, frame) + offsetof(CANFrame, bus);
    for (std::uint32_t i = 0; i < count; ++i) {
        void* const callback = reinterpret_cast<void*>(to[i].callback);
        Stage* stage = open ? StageFor(*open, to[i].queue) : nullptr;
        if (!stage) {
            ISOEventReceivePGN one = e;
            one.head.callback = callback;
            one.frame.bus = to[i].node;
            Post(to[i].queue, &one, sizeof one);
            continue;
        }
        if (stage->count == STAGE_EVENTS || stage->used + sizeof e > STAGE_BYTES)
            HandOver(*stage);
        if (urgent)
            stage->urgent = true;
        // The shared record is copied as it stands and the receiver's own
        // fields written over it in place: changing the record first and
        // copying it then would read back narrower stores just made.
        std::uint8_t* const at = stage->bytes.get() + stage->used;
        std::memcpy(at, &e, sizeof e);
        std::memcpy(at + CALLBACK_AT, &callback, sizeof callback);
        at[NODE_AT] = to[i].node;
        stage->lengths[stage->count++] = sizeof e;
        stage->used += Aligned(sizeof e);
    }
}

int ISOPostRequestEvent(ISORequestPGNProc callback, std::uint32_t pgn, std::uint8_t addressToAnswer,
                        std::uint8_t node, std::uint32_t queue)
{
    ISOEventRequest e{};
    e.head = {ISO_EVENT_REQUEST, 0, reinterpret_cast<void*>(callback)};
    e.pgn = pgn;
    e.addressToAnswer = addressToAnswer;
    e.node = node;
    return Post(queue, &e, sizeof e);
}

int ISOPostETPDataEvent(ISOETPDataProc callback, std::uint32_t direction, const void* buffer, const CANFrame& frame,
                        std::uint16_t windowNumber, std::uint16_t windowCount, const std::uint8_t* data,
                        std::uint32_t length, std::uint32_t queue)
{
    alignas(8) std::uint8_t message[ISO_EVENT_MAX_SIZE];
    if (length > ISO_EVENT_MAX_ETP_DATA)
        length = ISO_EVENT_MAX_ETP_DATA;
    ISOEventETPData e{};
    e.head = {ISO_EVENT_ETP_DATA, 0, reinterpret_cast<void*>(callback)};
    e.direction = direction;
    e.buffer = buffer;
    e.frame = frame;
    if (data)
        e.frame.dataLength = length;
    else
        length = 0;
    e.windowNumber = windowNumber;
    e.windowCount = windowCount;
    std::memcpy(message, &e, sizeof e);
    if (data && length)
        std::memcpy(message + sizeof e, data, length);
    return Post(queue, message, sizeof e + length);
}

int ISOPostETPConnectionEvent(ISOETPConnectionProc callback, std::uint32_t direction, std::uint32_t pgn,
                              std::uint32_t totalSize, std::uint8_t peerAddress, std::uint32_t queue)
{
    ISOEventETPConnection e{};
    e.head = {ISO_EVENT_ETP_CONNECTION, 0, reinterpret_cast<void*>(callback)};
    e.direction = direction;
    e.pgn = pgn;
    e.totalSize = totalSize;
    e.peerAddress = peerAddress;
    return Post(queue, &e, sizeof e);
}

int ISOPostRawFrameEvent(ISORawFrameProc callback, const CANFrame& frame, std::uint32_t queue)
{
    ISOEventRawFrame e{};
    e.head = {ISO_EVENT_RAW_FRAME, 0, reinterpret_cast<void*>(callback)};
    e.frame = frame;
    return Post(queue, &e, sizeof e);
}

int ISOPostTPStatusEvent(ISOTPStatusProc callback, std::uint32_t direction, std::uint32_t pgn, std::uint32_t failed,
                         std::uint32_t queue)
{
    ISOEventTPStatus e{};
    e.head = {ISO_EVENT_TP_STATUS, 0, reinterpret_cast<void*>(callback)};
    e.direction = direction;
    e.pgn = pgn;
    e.failed = failed;
    return Post(queue, &e, sizeof e);
}
