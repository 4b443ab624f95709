#include "ISO11783/CANBypass.hpp"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include "ISO11783/ISOStack.hpp"
#include "OSWrapper/BinarySemaphore.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/ServiceTask.hpp"
#include "OSWrapper/SharedMemory.hpp"
#include "OSWrapper/TaskDB.hpp"

struct CANBypassPumpArgs {
    std::uint8_t destination;
    CANBypassCallback callback;
    // Set by the pump as it starts; the registration waits for it.
    std::mutex startLock;
    std::condition_variable startChanged;
    bool started = false;
    const ServiceTask* task;  // the pump's own queue is the task's
    // The pump gives back what large senders took. It keeps its own pointer:
    // closing clears the slot's before the pump ends.
    BinarySemaphore* semaphore = nullptr;
};

namespace {

constexpr std::uint32_t BYPASS_TASK_ID = 4000;

std::uint32_t g_infoRegion = 0;
// Senders read it without the attach lock.
std::atomic<CANBypassSlot*> g_slots = nullptr;
// Serialises attaching and closing; sends read the slots without it, as the
// design's senders do.
std::mutex g_attachLock;

// Senders may wait without end inside a send (for the semaphore, for room in
// the queue) and only the pump ends those waits. Closing therefore detaches
// the slot first, then lets every send already inside it finish while the
// pump still runs, and only then deletes what those sends use.
std::atomic<unsigned> g_sending[CAN_BYPASS_SLOTS];
std::mutex g_sendingLock;
std::condition_variable g_sendingDone;

class Sending {
public:
    explicit Sending(std::uint8_t destination) : m_destination(destination) { g_sending[destination].fetch_add(1); }
    ~Sending()
    {
        if (g_sending[m_destination].fetch_sub(1) == 1) {
            std::lock_guard lock(g_sendingLock);
            g_sendingDone.notify_all();
        }
    }
    Sending(const Sending&) = delete;
    Sending& operator=(const Sending&) = delete;

private:
    std::uint8_t m_destination;
};

// A send counts itself before it looks at the slot, and closing clears the
// slot before it looks at the count: one of them sees the other.
void WaitForSenders(std::uint8_t destination)
{
    std::unique_lock lock(g_sendingLock);
    g_sendingDone.wait(lock, [&] { return g_sending[destination].load() == 0; });
}
struct Pump {
    ServiceTask task;
    CANBypassPumpArgs args;
};
Pump g_pumps[CAN_BYPASS_SLOTS];

std::string Name(const char* format, unsigned index)
{
    char text[32];
    std::snprintf(text, sizeof text, format, index);
    return text;
}

CANBypassSlot* Slot(std::uint8_t destination)
{
    CANBypassSlot* slots = g_slots.load();
    return slots ? &slots[destination] : nullptr;
}

// Attaching publishes a slot's semaphore last and senders look at it without
// the attach lock, so the pointer is only read and written whole.
BinarySemaphore* SemaphoreOf(CANBypassSlot* s)
{
    return std::atomic_ref<BinarySemaphore*>(s->semaphore).load();
}

void SetSemaphore(CANBypassSlot* s, BinarySemaphore* semaphore)
{
    std::atomic_ref<BinarySemaphore*>(s->semaphore).store(semaphore);
}

void FillHead(CANBypassMessage& m, std::uint32_t length, std::uint8_t sender, std::uint8_t destination)
{
    std::memset(&m, 0, sizeof m);
    m.sourceAddress = ISOGetNodeAddress(sender);
    m.destination = destination;
    m.dataLength = length;
    m.senderNode = sender;
    m.senderNode2 = sender;
}

// Under the attach lock.
void CloseSlot(std::uint8_t destination)
{
    CANBypassSlot* s = Slot(destination);
    if (!s)
        return;
    BinarySemaphore* semaphore = SemaphoreOf(s);
    SetSemaphore(s, nullptr);
    WaitForSenders(destination);
    // The pump reads the flag after each message, so one more wakes it to end.
    std::atomic_ref<std::uint8_t>(s->stop).store(1);
    const CANBypassMessage wake{};
    g_pumps[destination].task.Stop(&wake, sizeof wake);
    s->pumpThread = nullptr;
    s->queue = 0;
    delete semaphore;
    if (s->regionId)
        SharedData_RegionDelete(s->regionId);
    s->regionId = 0;
    s->regionSize = 0;
}

}  // namespace

std::uint32_t CANBypass_CreateInfo()
{
    std::lock_guard lock(g_attachLock);
    if (g_slots)
        return 0;
    const std::uint32_t size = sizeof(CANBypassSlot) * CAN_BYPASS_SLOTS;
    void* address = nullptr;
    g_infoRegion = SharedData_RegionCreate("CANBypassInfo", size, false, 0, nullptr, nullptr, &address);
    if (!g_infoRegion) {
        DebugPrintf("CANBypass: ERROR - couldn't create BypassInfo shared data\n");
        return 81;
    }
    void* attached = SharedData_RegionAttach(SELF_DOMAIN_ID, g_infoRegion);
    if (!attached) {
        DebugPrintf("CANBypass: ERROR - couldn't attach to BypassInfo shared data\n");
        SharedData_RegionDelete(g_infoRegion);
        g_infoRegion = 0;
        return 81;
    }
    std::memset(attached, 0, size);
    g_slots.store(static_cast<CANBypassSlot*>(attached));
    return 0;
}

void CANBypass_DeleteInfo()
{
    std::lock_guard lock(g_attachLock);
    if (!g_infoRegion)
        return;
    // A pump still attached reads its slot after every message: it ends
    // before the slots go, whoever forgot to close it.
    CANBypassSlot* slots = g_slots.load();
    for (unsigned d = 0; d < CAN_BYPASS_SLOTS; ++d)
        if (g_pumps[d].task.Running() || SemaphoreOf(&slots[d]) || slots[d].regionId)
            CloseSlot(std::uint8_t(d));
    // A send may still be looking at a slot it found detached.
    g_slots.store(nullptr);
    for (unsigned d = 0; d < CAN_BYPASS_SLOTS; ++d)
        WaitForSenders(std::uint8_t(d));
    SharedData_RegionDetach(SELF_DOMAIN_ID, g_infoRegion);
    SharedData_RegionDelete(g_infoRegion);
    g_infoRegion = 0;
}

bool CANBypass_IsAttached(std::uint8_t destination)
{
    const Sending sending(destination);
    CANBypassSlot* s = Slot(destination);
    return s && SemaphoreOf(s);
}

std::uint32_t CANBypass_RegisterCallback(CANBypassCallback callback, std::uint8_t destination,
                                         std::uint32_t largeDataSize)
{
    std::lock_guard lock(g_attachLock);
    CANBypassSlot* s = Slot(destination);
    if (!s) {
        DebugPrintf("CANBypass: ERROR - can't register callback until CANBypass has been attached.\n");
        return 81;
    }
    if (!s->regionId) {
        if (largeDataSize == 0)
            return 81;
        void* out = nullptr;
        s->regionId = SharedData_RegionCreate(Name("sd%XCANbypass", destination).c_str(), largeDataSize, false, 0,
                                              nullptr, nullptr, &out);
        if (!s->regionId)
            return 81;
        s->regionSize = largeDataSize;
    }
    Pump& pump = g_pumps[destination];
    if (pump.task.Running() || SemaphoreOf(s)) {
        // A second pump on the same queue would take half the messages, and
        // closing could stop only one of them.
        DebugPrintf("CANBypass: ERROR - destination %d is attached already\n", int(destination));
        return 81;
    }
    // The semaphore registers itself in the list of named objects.
    auto* semaphore = new (std::nothrow) BinarySemaphore(true, Name("sem%XCANbypass", destination).c_str());
    if (!semaphore)
        return 81;
    pump.args.destination = destination;
    pump.args.callback = callback;
    {
        std::lock_guard started(pump.args.startLock);
        pump.args.started = false;
    }
    pump.args.task = &pump.task;
    pump.args.semaphore = semaphore;
    std::atomic_ref<std::uint8_t>(s->stop).store(0);
    const std::string queueName = Name("mq%XCANbypass", destination);
    if (pump.task.Start({TASKDB_GROUP_PLATFORM, BYPASS_TASK_ID, destination},
                        {queueName.c_str(), CAN_BYPASS_QUEUE_DEPTH, sizeof(CANBypassMessage)}, CANBypass_MessagePump,
                        &pump.args) != ServiceTask::StartResult::Started) {
        delete semaphore;
        return 81;
    }
    s->queue = pump.task.QueueId();
    s->pumpThread = pump.task.Handle();
    // Senders take an attached slot's queue as it is: the semaphore comes last.
    SetSemaphore(s, semaphore);
    // The pump's thread exists by now and sets the flag first thing.
    std::unique_lock started(pump.args.startLock);
    pump.args.startChanged.wait(started, [&] { return pump.args.started; });
    return 0;
}

void CANBypass_MessagePump(void* raw)
{
    auto* args = static_cast<CANBypassPumpArgs*>(raw);
    const std::uint8_t destination = args->destination;
    const CANBypassCallback callback = args->callback;
    CANBypassSlot* s = Slot(destination);
    const std::uint32_t queue = args->task->QueueId();
    BinarySemaphore* const semaphore = args->semaphore;
    {
        std::lock_guard started(args->startLock);
        args->started = true;
    }
    args->startChanged.notify_all();
    if (!s || !queue || !callback) {
        DebugPrintf("CANBypass: ERROR - Invalid parameter to CANBypass_MessagePump(), destination=%d\n",
                    int(destination));
        return;
    }
    CANBypassMessage m;
    std::atomic_ref<std::uint8_t> stop(s->stop);
    while (!stop.load()) {
        int n = MsgQReceive(queue, &m, sizeof m, MSGQ_WAIT_FOREVER);
        if (stop.load())
            break;
        if (n != int(sizeof m))
            continue;
        ISOTheStack().CountReceived(ISOGetNodeBus(m.senderNode), m.sourceAddress);
        if (m.largeLength == 0) {
            callback(m.data, &m);
            continue;
        }
        auto* region = static_cast<const std::uint8_t*>(SharedData_RegionAttach(SELF_DOMAIN_ID, s->regionId));
        if (region && m.largeLength <= s->regionSize)
            callback(region, &m);
        SharedData_RegionDetach(SELF_DOMAIN_ID, s->regionId);
        // The sender took the semaphore before writing the region; only now
        // may the next large message overwrite it.
        semaphore->Give();
    }
}

std::uint32_t CANBypass_SendMessage(const std::uint8_t* data, std::uint32_t length, std::uint8_t senderNode,
                                    std::uint8_t destination)
{
    if (length && !data)
        return 81;
    // The head is made before the send counts itself, so that a counted send
    // waits for nothing but the pump.
    CANBypassMessage m;
    FillHead(m, length, senderNode, destination);
    const Sending sending(destination);
    CANBypassSlot* s = Slot(destination);
    BinarySemaphore* const semaphore = s ? SemaphoreOf(s) : nullptr;
    if (!semaphore)
        return 81;
    if (length <= CAN_BYPASS_INLINE_MAX) {
        if (length)
            std::memcpy(m.data, data, length);
        if (MsgQSend(s->queue, &m, sizeof m, MSGQ_WAIT_FOREVER) != 0) {
            DebugPrintf("CANBypass_SendMessage msgQSend failed.\n");
            return 81;
        }
        return 0;
    }
    if (!s->regionId || s->regionSize < length)
        return 81;
    semaphore->Take(SEMAPHORE_WAIT_FOREVER);
    auto* region = static_cast<std::uint8_t*>(SharedData_RegionAttach(SELF_DOMAIN_ID, s->regionId));
    if (!region) {
        semaphore->Give();
        return 81;
    }
    std::memcpy(region, data, length);
    SharedData_RegionDetach(SELF_DOMAIN_ID, s->regionId);
    m.largeLength = length;
    if (MsgQSend(s->queue, &m, sizeof m, MSGQ_WAIT_FOREVER) != 0) {
        DebugPrintf("CANBypass_SendMessage msgQSend failed.\n");
        // Nobody will read this message, so nobody would give the semaphore
        // back: every later large message to this destination would wait.
        semaphore->Give();
        return 81;
    }
    return 0;
}

std::uint32_t CANByPass_SendGlobalMessage(const std::uint8_t* data, std::uint32_t length, std::uint8_t senderNode)
{
    if (length > CAN_BYPASS_INLINE_MAX) {
        DebugPrintf("CANByPass_SendGlobalMessage failed - Large Msg not supported");
        return 81;
    }
    if (length && !data)
        return 81;
    CANBypassMessage m;
    FillHead(m, length, senderNode, CAN_BYPASS_GLOBAL);
    if (length)
        std::memcpy(m.data, data, length);
    for (std::uint32_t d = 0; d < CAN_BYPASS_SLOTS; ++d) {
        const Sending sending{std::uint8_t(d)};
        CANBypassSlot* s = Slot(std::uint8_t(d));
        if (!s || !SemaphoreOf(s))
            continue;
        if (MsgQSend(s->queue, &m, sizeof m, MSGQ_WAIT_FOREVER) != 0)
            DebugPrintf("CANByPass_SendGlobalMessage msgQSend failed.\n");
    }
    return 0;
}

std::uint32_t CANBypass_Close(std::uint8_t destination)
{
    std::lock_guard lock(g_attachLock);
    CloseSlot(destination);
    return 0;
}
