#include "TimerService/TimerService.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "OSWrapper/ServiceTask.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/SemaphoreBase.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "TimerService/TimerClock.hpp"
#include "TimerService/TimerServiceInternal.hpp"

namespace {

constexpr std::uint32_t TASKDB_ID_TIMER_SERVICE = 1100;
constexpr std::uint32_t TASKDB_ID_CCD_TX = 500;
constexpr std::uint32_t TIMER_SERVICE_QUEUE_DEPTH = 20;
constexpr const char* TIMER_SERVICE_QUEUE_NAME = "TimerServiceQ";

enum : std::uint32_t {
    CMD_EXPIRY_CHECK = 1,
    CMD_ADD = 2,
    CMD_REMOVE = 3,
    CMD_QUIT = 4,
    // Our own: answers a stepped clock that waits for the service to catch up.
    CMD_SYNC = 5,
    // Our own: a clock was installed, so the next wait is measured afresh.
    CMD_CLOCK_CHANGED = 6,
};

// The command record. The target word carries an event's address, so it is
// pointer width; the other words keep their order.
struct TimerCommand {
    std::uint32_t command;
    std::uint32_t word1;  // timer id, or the time of an expiry check
    std::uint32_t reportingMethod;
    // Our own: a removal whose caller waits for the service to be done with
    // the target carries its sync number here (0: nobody waits).
    std::uint32_t syncNumber;
    TimerTarget target;  // queue id or event
    std::uint32_t timerType;
    std::uint32_t durationMs;
};
static_assert(sizeof(TimerCommand) == 32);
static_assert(offsetof(TimerCommand, word1) == 4);
static_assert(offsetof(TimerCommand, target) == 16);
static_assert(offsetof(TimerCommand, durationMs) == 28);

struct TimerEntry {
    std::uint32_t inUse;
    std::uint32_t timerId;
    std::uint32_t reportingMethod;
    TimerTarget target;
    std::uint32_t timerType;
    std::uint32_t durationMs;
    std::uint32_t armed;
    std::uint32_t nextExpiry;
    std::uint32_t sendOk;
    std::uint32_t numErrors;
};

// Next-expiry state, shared by a stepped clock's tick and the service task.
std::mutex g_expiryLock;
bool g_nextValid = false;
std::uint32_t g_nextExpiry = 0;

// The service's command queue; 0 while the service has none.
std::atomic<std::uint32_t> g_queueId{0};

// Start-up and shut-down of the service task.
std::mutex g_lifeLock;  // serialises Init and Exit
ServiceThread g_serviceThread;
std::mutex g_readyLock;
std::condition_variable g_readyCv;
enum class Readiness { Starting, Ready, Failed } g_readiness = Readiness::Starting;

// The expiry message: header, timer id, time.
std::mutex g_messageLock;
std::vector<std::uint8_t> g_expiryMessage;  // empty until defined
std::uint32_t g_headerSize = 0;

// Stepped clocks and removers of event timers wait here for the service to
// reach their command. Sync numbers count on across the wrap and are never 0.
std::mutex g_syncLock;
std::condition_variable g_syncCv;
std::uint32_t g_syncDone = 0;
std::atomic<std::uint32_t> g_syncNext{0};

bool SendCommand(const TimerCommand& cmd, std::uint32_t timeoutMs);

// Numbers are handed out and their commands queued under one lock, so the
// service meets them in order and reaching one means every earlier one is done.
std::mutex g_syncSendLock;

// Gives the command the next sync number and queues it; false when the
// service has no queue (the number is then left unused, which is harmless).
bool SendNumberedCommand(TimerCommand& cmd)
{
    std::lock_guard<std::mutex> lock(g_syncSendLock);
    std::uint32_t number = ++g_syncNext;
    if (number == 0)
        number = ++g_syncNext;
    cmd.syncNumber = number;
    return SendCommand(cmd, MSGQ_WAIT_FOREVER);
}

bool SyncReached(std::uint32_t number) { return TimestampDiff(g_syncDone, number) >= 0; }

void MarkSyncDone(std::uint32_t number)
{
    std::lock_guard<std::mutex> lock(g_syncLock);
    if (TimestampDiff(number, g_syncDone) > 0)
        g_syncDone = number;
    g_syncCv.notify_all();
}

void WaitForSync(std::uint32_t number)
{
    std::unique_lock<std::mutex> lock(g_syncLock);
    g_syncCv.wait(lock, [&] { return SyncReached(number); });
}

bool SendCommand(const TimerCommand& cmd, std::uint32_t timeoutMs)
{
    const std::uint32_t queue = g_queueId.load(std::memory_order_acquire);
    if (queue == 0)
        return false;
    return MsgQSend(queue, &cmd, sizeof(cmd), timeoutMs) == 0;
}

class TimerTable {
public:
    void Clear()
    {
        m_entries = {};
        m_count = 0;
    }

    void Add(const TimerCommand& cmd)
    {
        if (m_count >= MAX_TIMERS) {
            DebugPrintf("TimerService: DESIGN ERROR - can't add another timer. Need to bump up the MAX_TIMERS define.\n");
            return;
        }
        TimerEntry* entry = Find(cmd.word1, cmd.reportingMethod, cmd.target);
        if (entry == nullptr) {
            for (auto& e : m_entries) {
                if (!e.inUse) {
                    entry = &e;
                    break;
                }
            }
            entry->inUse = 1;
            entry->timerId = cmd.word1;
            entry->reportingMethod = cmd.reportingMethod;
            entry->target = cmd.target;
            entry->sendOk = 1;
            entry->numErrors = 0;
            ++m_count;
        }
        entry->timerType = cmd.timerType;
        entry->durationMs = cmd.durationMs;
        entry->nextExpiry = FirstExpiry(*entry);
        entry->armed = 1;
        Recompute();
    }

    void Remove(const TimerCommand& cmd)
    {
        if (m_count == 0)
            return;
        if (TimerEntry* entry = Find(cmd.word1, cmd.reportingMethod, cmd.target)) {
            *entry = {};
            --m_count;
        }
        Recompute();
    }

    void Check(std::uint32_t t)
    {
        for (auto& e : m_entries) {
            if (!e.inUse || TimestampDiff(t, e.nextExpiry) < 0)
                continue;
            Report(e, t);
            if (e.timerType == TIMER_ONE_SHOT) {
                e = {};
                --m_count;
            } else if (e.armed) {
                // Keep the grid: a late check reports once and the next expiry
                // stays on the timer's own phase.
                e.nextExpiry += e.durationMs;
                if (TimestampDiff(t, e.nextExpiry) >= 0) {
                    // Missed whole periods are skipped, not reported in a burst.
                    const std::uint32_t behind = static_cast<std::uint32_t>(TimestampDiff(t, e.nextExpiry));
                    e.nextExpiry += (behind / e.durationMs + 1) * e.durationMs;
                }
            } else {
                e.nextExpiry = TimerServiceGetTimestamp() + e.durationMs;
            }
        }
        Recompute();
    }

    // False when no timer is in use.
    bool GroupedWake(std::uint32_t& wake) const
    {
        std::array<std::uint32_t, MAX_TIMERS> expiries{};
        std::size_t count = 0;
        for (const auto& e : m_entries)
            if (e.inUse)
                expiries[count++] = e.nextExpiry;
        if (count == 0)
            return false;
        wake = TimerServiceGroupedWake(expiries.data(), count);
        return true;
    }

private:
    // A periodic timer joins the phase of one already running with its
    // period (else of the most frequent one whose period divides its own or
    // is a multiple of it), at its first expiry not before a whole period
    // from now: their expiries then fall on the same checks, where a phase
    // of its own would add a wake-up of the idle program per period.
    std::uint32_t FirstExpiry(const TimerEntry& added) const
    {
        const std::uint32_t duration = added.durationMs;
        const std::uint32_t due = TimerServiceGetTimestamp() + duration;
        if (added.timerType != TIMER_PERIODIC)
            return due;
        const TimerEntry* phase = nullptr;
        std::uint32_t step = 0;
        for (const auto& e : m_entries) {
            if (&e == &added || !e.inUse || !e.armed || e.timerType != TIMER_PERIODIC)
                continue;
            const std::uint32_t shared = std::min(e.durationMs, duration);
            if (std::max(e.durationMs, duration) % shared != 0)
                continue;
            const bool samePeriod = e.durationMs == duration;
            const bool phaseSamePeriod = phase != nullptr && phase->durationMs == duration;
            if (phase == nullptr || (samePeriod && !phaseSamePeriod) || (!phaseSamePeriod && shared < step)) {
                phase = &e;
                step = shared;
            }
        }
        if (phase == nullptr)
            return due;
        // The first point of the shared grid at or after the due time.
        const std::int64_t ahead = TimestampDiff(phase->nextExpiry, due);
        const std::int64_t into = ((ahead % step) + step) % step;
        return due + static_cast<std::uint32_t>(into);
    }

    TimerEntry* Find(std::uint32_t timerId, std::uint32_t method, TimerTarget target)
    {
        for (auto& e : m_entries) {
            if (e.inUse && e.timerId == timerId && e.reportingMethod == method && e.target == target)
                return &e;
        }
        return nullptr;
    }

    void Recompute()
    {
        bool found = false;
        std::uint32_t earliest = 0;
        for (const auto& e : m_entries) {
            if (e.inUse && (!found || TimestampDiff(e.nextExpiry, earliest) < 0)) {
                earliest = e.nextExpiry;
                found = true;
            }
        }
        std::lock_guard<std::mutex> lock(g_expiryLock);
        g_nextExpiry = earliest;
        g_nextValid = found;
    }

    static void Report(TimerEntry& e, std::uint32_t t)
    {
        if (e.reportingMethod == TIMER_REPORT_EVENT) {
            reinterpret_cast<SemaphoreBase*>(e.target)->Give();
            return;
        }
        bool sent;
        {
            std::lock_guard<std::mutex> lock(g_messageLock);
            std::uint8_t* message = g_expiryMessage.empty() ? nullptr : g_expiryMessage.data();
            std::array<std::uint8_t, 8> bare{};
            if (message == nullptr)
                message = bare.data();
            std::memcpy(message + g_headerSize, &e.timerId, 4);
            std::memcpy(message + g_headerSize + 4, &t, 4);
            sent = MsgQSend(static_cast<std::uint32_t>(e.target), message, g_headerSize + 8, 0) == 0;
        }
        if (sent) {
            e.sendOk = 1;
        } else if (e.sendOk) {
            e.sendOk = 0;
            ++e.numErrors;
            DebugPrintf("ERROR: queue send failed, timerId=0x%08d, queue:0x%08x(%u), numErrors:%d\n",
                        static_cast<int>(e.timerId), static_cast<unsigned>(e.target),
                        static_cast<unsigned>(e.target), static_cast<int>(e.numErrors));
        }
    }

    std::array<TimerEntry, MAX_TIMERS> m_entries{};
    std::uint32_t m_count = 0;
};

void SetReadiness(Readiness r)
{
    std::lock_guard<std::mutex> lock(g_readyLock);
    g_readiness = r;
    g_readyCv.notify_all();
}

void TimerServiceTask(void*)
{
    // The service notices the expiries itself, as the device's multimedia
    // timer does: one step more urgent than the CCD transmit task, so that a
    // loaded machine does not make the timers late. Best effort on this host.
    TaskDBRow ccdTx{};
    if (TaskDBGetTaskParams(TASKDB_GROUP_PLATFORM, TASKDB_ID_CCD_TX, &ccdTx) == SC_SUCCESS && ccdTx.priority > 0)
        SetThreadPriorityCE(GetCurrentThreadHandle(), ccdTx.priority - 1u);
    const std::uint32_t queue = MsgQCreate(TIMER_SERVICE_QUEUE_DEPTH, sizeof(TimerCommand));
    if (queue == 0 || MsgQSetName(queue, TIMER_SERVICE_QUEUE_NAME) != 0) {
        DebugPrintf("TimerService: ERROR - couldn't create command queue\n");
        SetReadiness(Readiness::Failed);
        return;
    }

    {
        std::lock_guard<std::mutex> lock(g_expiryLock);
        g_nextValid = false;
    }
    DebugPrintf("TimerService: Interrupt started\n");

    static TimerTable table;  // 50 entries: kept off the task's stack
    table.Clear();
    g_queueId.store(queue, std::memory_order_release);
    SetReadiness(Readiness::Ready);

    for (;;) {
        // With a clock that runs by itself the service sleeps until its
        // timers are due, or until a command comes, and checks then: no
        // wake-up while nothing is due, and one for timers that fall due
        // within one tick of each other, none of them later than one tick,
        // the time base's own step. Every timer keeps its grid. A stepped
        // clock sends its checks as commands, on the exact tick.
        std::uint32_t timeoutMs = MSGQ_WAIT_FOREVER;
        TimerClock& clock = TimerServiceGetClock();
        std::uint32_t wake = 0;
        if (clock.RunsByItself() && table.GroupedWake(wake)) {
            const std::uint32_t now = clock.NowMs();
            if (TimestampDiff(now, wake) >= 0) {
                table.Check(now);
                continue;
            }
            timeoutMs = clock.MsUntil(wake);
        }
        TimerCommand cmd{};
        const int n = MsgQReceive(queue, &cmd, sizeof(cmd), timeoutMs);
        if (n != static_cast<int>(sizeof(cmd)))
            continue;
        if (cmd.command == CMD_QUIT)
            break;
        switch (cmd.command) {
        case CMD_EXPIRY_CHECK:
            table.Check(cmd.word1);
            break;
        case CMD_ADD:
            table.Add(cmd);
            break;
        case CMD_REMOVE:
            table.Remove(cmd);
            if (cmd.syncNumber != 0)
                MarkSyncDone(cmd.syncNumber);
            break;
        case CMD_CLOCK_CHANGED:
            break;
        case CMD_SYNC:
            MarkSyncDone(cmd.syncNumber);
            break;
        default:
            DebugPrintf("TimerService: WARNING - invalid command received (cmd=%d)\n", static_cast<int>(cmd.command));
            break;
        }
    }

    g_queueId.store(0, std::memory_order_release);
    {
        std::lock_guard<std::mutex> lock(g_expiryLock);
        g_nextValid = false;
    }
    {
        std::lock_guard<std::mutex> lock(g_messageLock);
        g_expiryMessage.clear();
        g_expiryMessage.shrink_to_fit();
        g_headerSize = 0;
    }
    table.Clear();
    // Wake stepped clocks still waiting: nobody will answer them now.
    MarkSyncDone(g_syncNext.load());
    MsgQDelete(queue);
}

}  // namespace

bool TimerServiceTick(std::uint32_t now)
{
    bool due = false;
    {
        std::lock_guard<std::mutex> lock(g_expiryLock);
        if (g_nextValid && TimestampDiff(now, g_nextExpiry) >= 0) {
            g_nextValid = false;
            due = true;
        }
    }
    if (due) {
        TimerCommand cmd{};
        cmd.command = CMD_EXPIRY_CHECK;
        cmd.word1 = now;
        if (SendCommand(cmd, 0))
            return true;
        // The check is lost with a full command queue; arm again so that the
        // next tick retries instead of the timers stopping for good.
        std::lock_guard<std::mutex> lock(g_expiryLock);
        g_nextValid = true;
    }
    return false;
}

std::uint32_t TimerServiceGroupedWake(const std::uint32_t* expiries, std::size_t count)
{
    std::uint32_t earliest = expiries[0];
    for (std::size_t i = 1; i < count; ++i)
        if (TimestampDiff(expiries[i], earliest) < 0)
            earliest = expiries[i];
    std::uint32_t wake = earliest;
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t after = TimestampDiff(expiries[i], earliest);
        if (after <= static_cast<std::int32_t>(TIMER_SERVICE_TICK_MS) && TimestampDiff(expiries[i], wake) > 0)
            wake = expiries[i];
    }
    return wake;
}

void TimerServiceClockChanged()
{
    TimerCommand cmd{};
    cmd.command = CMD_CLOCK_CHANGED;
    SendCommand(cmd, 0);
}

void TimerServiceSync()
{
    if (g_queueId.load(std::memory_order_acquire) == 0)
        return;
    TimerCommand cmd{};
    cmd.command = CMD_SYNC;
    if (!SendNumberedCommand(cmd))
        return;
    WaitForSync(cmd.syncNumber);
}

std::uint32_t TimerServiceInit()
{
    std::lock_guard<std::mutex> life(g_lifeLock);
    if (g_serviceThread.Started())
        return SC_SUCCESS;
    {
        std::lock_guard<std::mutex> lock(g_readyLock);
        g_readiness = Readiness::Starting;
    }
    if (!g_serviceThread.Spawn(TASKDB_GROUP_PLATFORM, TASKDB_ID_TIMER_SERVICE, TASKDB_NO_INDEX, TimerServiceTask)) {
        DebugPrintf("TimerService: ERROR - failed to initialize.\n");
        return SC_TASK_SPAWN_ERROR;
    }
    // Callers may add timers as soon as this returns.
    std::unique_lock<std::mutex> lock(g_readyLock);
    g_readyCv.wait(lock, [] { return g_readiness != Readiness::Starting; });
    if (g_readiness == Readiness::Failed) {
        lock.unlock();
        g_serviceThread.Join();
        DebugPrintf("TimerService: ERROR - failed to initialize.\n");
        return SC_TASK_SPAWN_ERROR;
    }
    return SC_SUCCESS;
}

void TimerServiceExit()
{
    std::lock_guard<std::mutex> life(g_lifeLock);
    if (!g_serviceThread.Started())
        return;
    TimerCommand cmd{};
    cmd.command = CMD_QUIT;
    SendCommand(cmd, MSGQ_WAIT_FOREVER);
    g_serviceThread.Join();
}

std::uint32_t TimerServiceAddTimer(std::uint32_t timerId, std::uint32_t reportingMethod, TimerTarget target,
                                   std::uint32_t timerType, std::uint32_t durationMs)
{
    if (reportingMethod != TIMER_REPORT_QUEUE && reportingMethod != TIMER_REPORT_EVENT) {
        DebugPrintf("TimerService: DESIGN ERROR - invalid reportingMethod (%d) in add timer.\n",
                    static_cast<int>(reportingMethod));
        return SC_PARAMETER_ERROR;
    }
    if (timerType != TIMER_ONE_SHOT && timerType != TIMER_PERIODIC) {
        DebugPrintf("TimerService: DESIGN ERROR - invalid timerType (%d) in add timer.\n", static_cast<int>(timerType));
        return SC_PARAMETER_ERROR;
    }
    if (durationMs == 0) {
        DebugPrintf("TimerService: DESIGN ERROR - timer duration must be at least %d.\n", 1);
        return SC_PARAMETER_ERROR;
    }
    if (target == 0) {
        if (reportingMethod == TIMER_REPORT_QUEUE)
            DebugPrintf("TimerService: DESIGN ERROR - invalid queue ID (%d) in add timer.\n", 0);
        else
            DebugPrintf("TimerService: DESIGN ERROR - invalid event ID (%d) in add timer.\n", 0);
        return SC_PARAMETER_ERROR;
    }
    TimerCommand cmd{};
    cmd.command = CMD_ADD;
    cmd.word1 = timerId;
    cmd.reportingMethod = reportingMethod;
    cmd.target = target;
    cmd.timerType = timerType;
    cmd.durationMs = durationMs;
    return SendCommand(cmd, MSGQ_WAIT_FOREVER) ? SC_SUCCESS : SC_FAIL;
}

std::uint32_t TimerServiceRemoveTimer(std::uint32_t timerId, std::uint32_t reportingMethod, TimerTarget target)
{
    TimerCommand cmd{};
    cmd.command = CMD_REMOVE;
    cmd.word1 = timerId;
    cmd.reportingMethod = reportingMethod;
    cmd.target = target;
    // An event target is an object's address: the caller may destroy it as
    // soon as this returns, so an expiry check queued before the removal must
    // have been handled by then. The removal itself says when it is done, so
    // the service wakes once for it. (A queue id stays harmless: ids are
    // never reused.)
    if (reportingMethod != TIMER_REPORT_EVENT)
        return SendCommand(cmd, MSGQ_WAIT_FOREVER) ? SC_SUCCESS : SC_FAIL;
    if (!SendNumberedCommand(cmd))
        return SC_FAIL;
    WaitForSync(cmd.syncNumber);
    return SC_SUCCESS;
}

std::uint32_t TimerServiceDefineExpiryMessage(const void* header, std::uint32_t size)
{
    if (header == nullptr) {
        DebugPrintf("TimerService: DESIGN ERROR - invalid headerData pointer in message header definition.\n");
        return SC_PARAMETER_ERROR;
    }
    if (size == 0 || size % 4 != 0) {
        DebugPrintf("TimerService: DESIGN ERROR - invalid headerSize (%d) in message header definition.\n",
                    static_cast<int>(size));
        return SC_PARAMETER_ERROR;
    }
    std::lock_guard<std::mutex> lock(g_messageLock);
    if (!g_expiryMessage.empty()) {
        DebugPrintf("TimerService: DESIGN ERROR - attempt to define message data more than once.\n");
        return SC_FAIL;
    }
    std::vector<std::uint8_t> message;
    try {
        message.resize(static_cast<std::size_t>(size) + 8);
    } catch (const std::bad_alloc&) {
        return SC_MALLOC_ERROR;
    }
    std::memcpy(message.data(), header, size);
    g_expiryMessage = std::move(message);
    g_headerSize = size;
    return SC_SUCCESS;
}

bool TimerServiceExpiryMessageDefined()
{
    std::lock_guard<std::mutex> lock(g_messageLock);
    return !g_expiryMessage.empty();
}
