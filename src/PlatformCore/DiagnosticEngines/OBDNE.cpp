#include "DiagnosticEngines/OBDNE.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

#include "DiagnosticEngines/DiagIsoLink.hpp"
#include "ISO11783/ISOStack.hpp"
#include "OSWrapper/BinarySemaphore.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "TimerService/TimerService.hpp"

namespace {

constexpr std::uint16_t kTaskId = 1900;
constexpr std::uint32_t kTimerId = 1;
constexpr std::uint32_t kDm1PeriodCycles = 1000 / DIAG_CYCLE_MS;
constexpr std::uint32_t kIdleCycles = 1000 / DIAG_CYCLE_MS;
constexpr std::uint32_t kDataWaitCycles = 1250 / DIAG_CYCLE_MS;
constexpr std::uint8_t kMaxOccurrences = 126;
constexpr std::uint32_t kLargestWrite = 30;
constexpr std::uint32_t kLargestValue = 31;
// A request is answered within the response time of J1939-21 / ISO 11783-3,
// or refused: a tool takes a message of filler bytes for "no codes". A
// request to all cannot be refused: it waits for the sender as long as its
// requesters wait for an answer.
constexpr std::uint32_t kAnswerWithinMs = 200;
constexpr std::uint32_t kGlobalAnswerWithinMs = 1250;
constexpr std::size_t kPendingAnswers = 4;

constexpr std::uint32_t PGN_DM1 = DiagPgnOf(DiagPgn::DM1);
constexpr std::uint32_t PGN_DM2 = DiagPgnOf(DiagPgn::DM2);
constexpr std::uint32_t PGN_DM3 = DiagPgnOf(DiagPgn::DM3);
constexpr std::uint32_t PGN_DM5 = DiagPgnOf(DiagPgn::DM5);
constexpr std::uint32_t PGN_DM11 = DiagPgnOf(DiagPgn::DM11);
constexpr std::uint32_t PGN_DM14 = DiagPgnOf(DiagPgn::DM14);
constexpr std::uint32_t PGN_DM15 = DiagPgnOf(DiagPgn::DM15);
constexpr std::uint32_t PGN_DM16 = DiagPgnOf(DiagPgn::DM16);
constexpr std::uint32_t PGN_TLA = DiagPgnOf(DiagPgn::Tla);

// DM15 status values and the node's refusals (error indicators).
constexpr std::uint8_t DM15_PROCEED = 0;
constexpr std::uint8_t DM15_BUSY = 1;
constexpr std::uint8_t DM15_COMPLETED = 4;
constexpr std::uint8_t DM15_FAILED = 5;
constexpr std::uint32_t REFUSE_NO_SESSION = 1;
constexpr std::uint32_t REFUSE_BUSY = 2;
constexpr std::uint32_t REFUSE_NOT_ALLOWED = 0x100;
constexpr std::uint8_t REFUSE_EXTENSION = 6;

constexpr std::uint8_t DM14_READ = 1;
constexpr std::uint8_t DM14_WRITE = 2;

// Fault status flags.
constexpr std::uint8_t F_ACTIVE_AT_POWER_OFF = 0x02;
constexpr std::uint8_t F_CLEARED = 0x20;
constexpr std::uint8_t F_OCCURRED = 0x40;

struct Fault {
    bool enabled = false;
    std::uint32_t spn = 0;
    std::uint8_t fmi = 0;
    std::uint8_t lampBits = 0;
    std::uint8_t latchMode = 0;
    std::uint32_t delayLimit = 0;  // cycles
    std::uint16_t delayMs = 0;
    std::uint16_t blankMs = 0;
    bool store = false;

    std::uint8_t counter = 0;
    bool active = false;
    std::uint32_t delay = 0;
    std::int32_t blankLeft = 0;
    std::uint8_t flags = 0;
    bool reportedActive = false;
    std::atomic<bool> requested{false};
};

struct Address {
    std::uint8_t address = 0;
    std::uint8_t type = 0;
    std::uint8_t level = 0;
    std::uint8_t cls = 0;
    std::uint8_t status = 0;
    std::uint8_t format = 0;
};

struct ToolSession {
    std::uint8_t tool = DIAG_GLOBAL;
    std::uint8_t command = 0;
    std::uint16_t number = 0;
    std::uint32_t pointer = 0;
    bool requestWaiting = false;
    bool writeExpected = false;
    bool answering = false;
    bool answerQueued = false;
    bool proceedSent = false;
    bool dataSent = false;
    std::uint32_t wait = 0;
    DiagSession* slot = nullptr;
    std::uint8_t state = 0;
    std::uint8_t last = 0;
    std::uint8_t mode = 0;  // bit 0 a session, bit 1 engineering
    std::uint8_t status = 0;
    std::uint8_t format = 0;
    std::uint32_t idle = 0;
    std::array<std::uint8_t, DIAG_MAX_MESSAGE> answer{};
    std::uint16_t answerLength = 0;
};

// A DM1 or DM2 request that came while the broadcast sender was busy.
struct PendingAnswer {
    std::uint32_t pgn = 0;
    std::uint8_t to = 0;
    std::uint32_t waitedMs = 0;
};

struct Engine {
    std::atomic<int> state{OBDNE_STATE_STOPPED};

    // The transport layer and the lock its stack callbacks run under.
    std::unique_ptr<DiagIsoLink> link;
    std::unique_ptr<DiagTransport> ownLayer;
    std::unique_ptr<std::mutex> ownLock;
    DiagTransport* layer = nullptr;
    DiagStackPort* port = nullptr;
    std::mutex* lock = nullptr;
    IsoStack* stack = nullptr;
    std::uint8_t isoNode = 0;

    std::vector<Address> addresses;
    std::unique_ptr<Fault[]> faults;
    std::uint32_t faultCount = 0;
    std::vector<std::uint8_t> image;
    std::vector<OBDNE_StoredFault> stored;
    std::uint8_t version = 0;

    OBDNE_StateFn stateFn = nullptr;
    OBDNE_FileFn fileFn = nullptr;
    OBDNE_FaultConditionFn conditionFn = nullptr;
    OBDNE_HoursFn hoursFn = nullptr;
    OBDNE_ReadAddressFn readFn = nullptr;
    OBDNE_AddressChangedFn changedFn = nullptr;
    OBDNE_WriteAddressFn writeFn = nullptr;

    bool processing = true;
    std::uint32_t hours = 0;
    std::uint32_t sinceStartMs = 0;
    bool clearPrevious = false;  // DM3
    bool clearActive = false;    // DM11
    bool tlaRequested = false;
    bool dm1Due = false;
    bool emptySent = false;
    std::uint32_t dm1Timer = 0;
    std::array<std::uint8_t, DIAG_MAX_MESSAGE> dm1{};
    std::uint16_t dm1Length = 0;
    std::array<PendingAnswer, kPendingAnswers> pending{};
    std::size_t pendingCount = 0;
    bool inReadCallback = false;
    int lastState = OBDNE_STATE_STOPPED;

    ToolSession session;

    ThreadHandle task = nullptr;
    std::atomic<bool> stop{false};
    std::optional<BinarySemaphore> wake;
};

Engine g;
thread_local bool t_inCycle = false;

// The engine's lock held as the cycle holds it: the callbacks called under
// it may call the engine back.
class InEngine {
public:
    InEngine() : m_lock(*g.lock) { t_inCycle = true; }
    ~InEngine() { t_inCycle = false; }
    InEngine(const InEngine&) = delete;
    InEngine& operator=(const InEngine&) = delete;

private:
    std::lock_guard<std::mutex> m_lock;
};

// The engine's lock, except on the thread that already holds it: the
// callbacks the cycle calls may call the engine back.
class Guard {
public:
    Guard() : m_held(!t_inCycle && g.lock)
    {
        if (m_held)
            g.lock->lock();
    }
    ~Guard()
    {
        if (m_held)
            g.lock->unlock();
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    bool m_held;
};

std::uint8_t LampBits(std::uint32_t lamp)
{
    static constexpr std::uint8_t bits[] = {0x00, 0x40, 0x01, 0x04, 0x10};
    return lamp < 5 ? bits[lamp] : 0;
}

std::uint32_t Hours24(std::uint32_t value) { return value > 0xFFFFFF ? 0xFFFFFF : value; }

// Status and format bytes of an address of that type, flags and width;
// false when they do not make a valid address.
bool AnswerBytes(std::uint32_t type, std::uint16_t flags, std::uint8_t width, std::uint8_t& status,
                 std::uint8_t& format)
{
    if (type > 6)
        return false;
    const bool text = (flags & OBDNE_FORMAT_TEXT) != 0;
    if (text) {
        if (width > kLargestValue || (flags & ~0x0Fu) != 0)
            return false;
    } else if (((flags & OBDNE_FORMAT_ONE_DECIMAL) && (flags & OBDNE_FORMAT_TWO_DECIMALS)) || width > 11) {
        return false;
    }
    static constexpr std::uint8_t byType[] = {0x00, 0x00, 0x00, 0x02, 0x04, 0x80, 0xC0};
    status = byType[type];
    if (text)
        status |= 0x20;
    if (flags & OBDNE_FORMAT_ONE_DECIMAL)
        status |= 0x10;
    if (flags & OBDNE_FORMAT_TWO_DECIMALS)
        status |= 0x08;
    format = std::uint8_t((type == OBDNE_TYPE_STATUS_SUMMARY ? 3 : width) & 0x1F);
    if (flags & OBDNE_FORMAT_SIGNED)
        format |= 0x80;
    return true;
}

void Report(int stateOrEvent, int index)
{
    if (g.stateFn)
        g.stateFn(stateOrEvent, index);
}

void SetState(int state)
{
    g.state = state;
    if (state != g.lastState) {
        g.lastState = state;
        Report(state, 0);
    }
}

// ---- stored faults ------------------------------------------------------------

std::uint32_t SlotOffset(std::size_t slot) { return 2 + std::uint32_t(slot) * 6; }

void WriteStored(std::size_t slot)
{
    std::uint8_t* at = g.image.data() + SlotOffset(slot);
    OBDNE_PackStored(g.stored[slot], at);
    if (g.fileFn)
        g.fileFn(0, SlotOffset(slot), 6, at);
}

void FreeStored(std::size_t slot)
{
    g.stored[slot] = OBDNE_StoredFault{};
    WriteStored(slot);
}

bool IsFree(const OBDNE_StoredFault& s) { return s.index >= 256 || s.index >= g.faultCount; }

int StoredSlotOf(std::uint32_t index)
{
    for (std::size_t i = 0; i < g.stored.size(); ++i)
        if (!IsFree(g.stored[i]) && g.stored[i].index == index)
            return int(i);
    return -1;
}

void LoadStored()
{
    for (std::size_t slot = 0; slot < g.stored.size(); ++slot) {
        OBDNE_StoredFault s;
        if (!OBDNE_UnpackStored(g.image.data() + SlotOffset(slot), s) || IsFree(s)) {
            FreeStored(slot);
            continue;
        }
        g.stored[slot] = s;
        Fault& f = g.faults[s.index];
        if (!f.enabled)
            continue;
        if (f.latchMode == 3) {
            f.active = true;
            g.dm1Due = true;
        }
        if (s.active) {
            g.stored[slot].count = std::uint8_t(std::min<int>(s.count + 1, kMaxOccurrences));
            g.stored[slot].active = false;
            WriteStored(slot);
            f.flags |= F_ACTIVE_AT_POWER_OFF | F_OCCURRED;
        } else {
            f.flags |= F_OCCURRED;
        }
    }
}

void TakeHours()
{
    if (!g.hoursFn)
        return;
    const std::uint32_t now = Hours24(g.hoursFn());
    if (now == g.hours)
        return;
    g.hours = now;
    const std::uint32_t retention = std::uint32_t(g.version) * 20;
    for (std::size_t slot = 0; slot < g.stored.size(); ++slot) {
        OBDNE_StoredFault& s = g.stored[slot];
        if (IsFree(s))
            continue;
        if (s.hours == 0) {
            s.hours = now;
            WriteStored(slot);
        } else if (!s.active && now > s.hours && now - s.hours > retention) {
            g.faults[s.index].flags &= std::uint8_t(~F_OCCURRED);
            FreeStored(slot);
        }
    }
}

// ---- fault step -----------------------------------------------------------------

void BecomeActive(std::uint32_t index)
{
    Fault& f = g.faults[index];
    f.active = true;
    if (f.store) {
        int slot = StoredSlotOf(index);
        if (slot >= 0) {
            OBDNE_StoredFault& s = g.stored[std::size_t(slot)];
            if (!s.active) {
                s.active = true;
                if (f.flags & F_ACTIVE_AT_POWER_OFF) {
                    // Counted at start already: this is the same occurrence.
                    if (s.count > 0)
                        --s.count;
                    f.flags &= std::uint8_t(~F_ACTIVE_AT_POWER_OFF);
                } else {
                    s.hours = g.hours;
                }
                WriteStored(std::size_t(slot));
            }
        } else {
            // A free slot, else the inactive record with the oldest stamp.
            for (std::size_t i = 0; i < g.stored.size() && slot < 0; ++i)
                if (IsFree(g.stored[i]))
                    slot = int(i);
            for (std::size_t i = 0; i < g.stored.size() && slot < 0; ++i)
                if (!g.stored[i].active)
                    slot = int(i);
            for (std::size_t i = 0; i < g.stored.size(); ++i)
                if (slot >= 0 && !IsFree(g.stored[std::size_t(slot)]) && !g.stored[i].active &&
                    g.stored[i].hours < g.stored[std::size_t(slot)].hours)
                    slot = int(i);
            if (slot >= 0) {
                OBDNE_StoredFault& s = g.stored[std::size_t(slot)];
                if (!IsFree(s))
                    g.faults[s.index].flags &= std::uint8_t(~F_OCCURRED);
                s = OBDNE_StoredFault{};
                s.index = std::uint16_t(index);
                s.active = true;
                s.hours = g.hours;
                WriteStored(std::size_t(slot));
            }
        }
    }
    f.flags |= F_OCCURRED;
    f.flags &= std::uint8_t(~F_CLEARED);
    g.dm1Due = true;
}

void BecomeInactive(std::uint32_t index)
{
    Fault& f = g.faults[index];
    f.active = false;
    f.delay = 0;
    int slot = StoredSlotOf(index);
    if (slot >= 0 && g.stored[std::size_t(slot)].active) {
        OBDNE_StoredFault& s = g.stored[std::size_t(slot)];
        s.count = std::uint8_t(std::min<int>(s.count + 1, kMaxOccurrences));
        s.active = false;
        WriteStored(std::size_t(slot));
    }
    g.dm1Due = true;
}

void FaultStep()
{
    TakeHours();
    g.sinceStartMs += DIAG_CYCLE_MS;
    for (std::uint32_t i = 0; i < g.faultCount; ++i) {
        Fault& f = g.faults[i];
        if (!f.enabled)
            continue;
        bool blanked = f.blankLeft > 0;
        if (blanked)
            f.blankLeft -= std::int32_t(DIAG_CYCLE_MS);
        // A condition reported from start is seen one cycle later, so it
        // becomes active one cycle after the debounce and blanking times.
        if ((f.flags & F_ACTIVE_AT_POWER_OFF) &&
            g.sinceStartMs > std::uint32_t(f.delayMs) + f.blankMs + DIAG_CYCLE_MS)
            f.flags &= std::uint8_t(~F_ACTIVE_AT_POWER_OFF);
        const bool present = !blanked && f.counter >= 2;
        if (f.counter > 0)
            --f.counter;
        if (!f.active) {
            if (present) {
                ++f.delay;
                if (f.delay >= f.delayLimit)
                    BecomeActive(i);
            } else {
                f.delay = 0;
            }
            continue;
        }
        switch (f.latchMode) {
        case 0:
            if (present) {
                f.delay = std::min(f.delay, f.delayLimit);
            } else if (f.delay <= 1) {
                BecomeInactive(i);
            } else {
                --f.delay;
            }
            break;
        case 1:
            if (!present)
                BecomeInactive(i);
            break;
        default:
            break;  // until cleared
        }
    }
}

// ---- diagnostic messages --------------------------------------------------------

std::uint8_t OccurrencesOf(std::uint32_t index)
{
    int slot = StoredSlotOf(index);
    return slot < 0 ? 0 : std::uint8_t(g.stored[std::size_t(slot)].count & 0x7F);
}

// The DM1 (active) or DM2 (previously active) message into out; its length.
std::uint16_t BuildCodes(bool previously, std::uint8_t* out)
{
    std::uint8_t lamps = 0;
    std::uint32_t at = 2;
    for (std::uint32_t i = 0; i < g.faultCount; ++i) {
        const Fault& f = g.faults[i];
        if (!f.enabled)
            continue;
        if (f.active)
            lamps |= f.lampBits;
        const bool listed = previously ? (!f.active && (f.flags & F_OCCURRED)) : f.active;
        if (!listed || at + 4 > DIAG_MAX_MESSAGE)
            continue;
        out[at++] = std::uint8_t(f.spn);
        out[at++] = std::uint8_t(f.spn >> 8);
        out[at++] = std::uint8_t(((f.spn >> 16) & 0x07) << 5 | (f.fmi & 0x1F));
        // The stored count grows as an occurrence ends; a tool reads the
        // count of times the code became active, the present one included.
        const std::uint8_t ended = OccurrencesOf(i);
        out[at++] = previously ? ended : std::uint8_t(std::min<int>(ended + 1, kMaxOccurrences));
    }
    out[0] = lamps;
    out[1] = 0xFF;
    if (at == 2) {
        const std::uint8_t empty[] = {0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF};
        std::copy(std::begin(empty), std::end(empty), out + 2);
        at = 8;
    }
    return std::uint16_t(at);
}

void FillWindow(void*, DiagBroadcastSender& sender, DiagBamState state)
{
    if (state != DiagBamState::WindowExhausted)
        return;
    const std::uint32_t from = std::uint32_t(sender.block) * DIAG_BAM_WINDOW;
    sender.window.fill(0xFF);
    for (std::uint32_t i = 0; i < DIAG_BAM_WINDOW && from + i < g.dm1Length; ++i)
        sender.window[i] = g.dm1[from + i];
}

// Sends the codes message; over 8 bytes it goes by the broadcast sender,
// also to a requester: the groups are global on the wire, and a second
// broadcast of the stack's beside the sender's would interleave their data
// packets (one broadcast per sender at a time). False when it could not be
// sent now.
bool SendCodes(std::uint32_t pgn, bool previously, std::uint8_t destination)
{
    std::array<std::uint8_t, DIAG_MAX_MESSAGE> bytes{};
    const std::uint16_t length = BuildCodes(previously, bytes.data());
    if (length <= 8)
        return g.layer->SendMessage(pgn, destination, bytes.data(), length);
    DiagSession* session = g.layer->OpenSendSession(pgn, DIAG_GLOBAL, nullptr, nullptr);
    if (!session)
        return false;
    std::copy_n(bytes.begin(), length, g.dm1.begin());
    g.dm1Length = length;
    DiagBroadcastSender& b = g.layer->Broadcast();
    b.window.fill(0xFF);
    std::copy_n(g.dm1.begin(), std::min<std::uint32_t>(length, DIAG_BAM_WINDOW), b.window.begin());
    if (!g.layer->StartBroadcast(pgn, length, &FillWindow, nullptr)) {
        g.layer->ReleaseSession(session);
        return false;
    }
    return true;
}

// Tells a directed requester to ask again; a global request is never
// acknowledged (J1939-21), its requester's own time-out tells it.
void RefuseAnswer(const PendingAnswer& a)
{
    if (a.to != DIAG_GLOBAL)
        g.layer->SendAcknowledgement(a.pgn, DiagAck::CannotRespond, a.to);
}

void QueueAnswer(std::uint32_t pgn, std::uint8_t to)
{
    for (std::size_t i = 0; i < g.pendingCount; ++i)
        if (g.pending[i].pgn == pgn && g.pending[i].to == to)
            return;  // the answer to come serves both
    if (g.pendingCount == g.pending.size()) {
        RefuseAnswer({pgn, to, 0});
        return;
    }
    g.pending[g.pendingCount++] = {pgn, to, 0};
}

// Sends the answers that waited for the broadcast sender, oldest first.
void AnswerStep()
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < g.pendingCount; ++i) {
        PendingAnswer a = g.pending[i];
        const bool senderWasIdle = g.layer->Broadcast().state == DiagBamState::Idle;
        if (SendCodes(a.pgn, a.pgn == PGN_DM2, a.to)) {
            // A broadcast it started announces itself in this cycle: the
            // answer has waited long enough.
            if (senderWasIdle && g.layer->Broadcast().state == DiagBamState::Sending)
                g.layer->StepBroadcast();
            continue;
        }
        a.waitedMs += DIAG_CYCLE_MS;
        const std::uint32_t within = a.to == DIAG_GLOBAL ? kGlobalAnswerWithinMs : kAnswerWithinMs;
        if (a.waitedMs + DIAG_CYCLE_MS > within) {
            RefuseAnswer(a);
            continue;
        }
        g.pending[kept++] = a;
    }
    g.pendingCount = kept;
}

bool AnyActive()
{
    for (std::uint32_t i = 0; i < g.faultCount; ++i)
        if (g.faults[i].enabled && g.faults[i].active)
            return true;
    return false;
}

void MessageStep()
{
    if (g.clearPrevious) {
        g.clearPrevious = false;
        for (std::size_t slot = 0; slot < g.stored.size(); ++slot)
            if (!IsFree(g.stored[slot]) && !g.stored[slot].active)
                FreeStored(slot);
        for (std::uint32_t i = 0; i < g.faultCount; ++i)
            if (!g.faults[i].active && (g.faults[i].flags & F_OCCURRED))
                g.faults[i].flags = std::uint8_t((g.faults[i].flags & ~F_OCCURRED) | F_CLEARED);
    }
    if (g.clearActive) {
        g.clearActive = false;
        for (std::size_t slot = 0; slot < g.stored.size(); ++slot)
            if (!IsFree(g.stored[slot]) && g.stored[slot].active)
                FreeStored(slot);
        // Its record is freed above: were it left as occurred, the cleared
        // code would come back at once as previously active (DM2, DM5).
        for (std::uint32_t i = 0; i < g.faultCount; ++i)
            if (g.faults[i].active) {
                g.faults[i].active = false;
                g.faults[i].delay = 0;
                g.faults[i].flags = std::uint8_t((g.faults[i].flags & ~F_OCCURRED) | F_CLEARED);
            }
        g.dm1Due = true;
    }
    const bool active = AnyActive();
    if (++g.dm1Timer >= kDm1PeriodCycles) {
        g.dm1Timer = 0;
        if (active || !g.emptySent)
            g.dm1Due = true;
    }
    if (!g.dm1Due)
        return;
    // An empty DM1 goes out once, then the periodic DM1 pauses.
    if (SendCodes(PGN_DM1, false, DIAG_GLOBAL)) {
        g.dm1Due = false;
        g.dm1Timer = 0;
        g.emptySent = !active;
    }
}

// ---- requests -------------------------------------------------------------------

void OnRequest(void*, std::uint32_t pgn, std::uint8_t requester, bool global)
{
    const std::uint8_t to = global ? DIAG_GLOBAL : requester;
    if (pgn == PGN_TLA) {
        g.tlaRequested = true;
        return;
    }
    if (!g.processing)
        return;
    if (pgn == PGN_DM1 || pgn == PGN_DM2) {
        if (!SendCodes(pgn, pgn == PGN_DM2, to))
            QueueAnswer(pgn, to);
    } else if (pgn == PGN_DM3 || pgn == PGN_DM11) {
        bool& flag = pgn == PGN_DM3 ? g.clearPrevious : g.clearActive;
        const bool repeated = flag;
        // Without faults there is nothing to clear, and no step to take the flag.
        flag = g.faultCount != 0;
        if (!global)
            g.layer->SendAcknowledgement(pgn, repeated, requester);
    } else if (pgn == PGN_DM5) {
        std::uint8_t bytes[8] = {0, 0, 5, 0, 0, 0, 0, 0};
        for (std::uint32_t i = 0; i < g.faultCount; ++i) {
            const Fault& f = g.faults[i];
            if (!f.enabled)
                continue;
            if (f.active)
                ++bytes[0];
            else if (f.flags & F_OCCURRED)
                ++bytes[1];
        }
        g.layer->SendMessage(PGN_DM5, to, bytes, 8);
    }
}

// ---- tool-session server --------------------------------------------------------

bool Visible(const Address& a)
{
    const ToolSession& s = g.session;
    if (a.level == 0)
        return true;
    if (s.mode & 0x02)
        return a.level >= 1 && a.level <= 3;
    return (s.mode & 0x01) && a.level == 1;
}

const Address* VisibleRecord(std::uint32_t address)
{
    for (const Address& a : g.addresses)
        if (a.address == address && Visible(a))
            return &a;
    return nullptr;
}

std::uint8_t NextAddress()
{
    std::uint32_t first = 256, next = 256;
    for (const Address& a : g.addresses) {
        if (a.address <= 1 || a.address == 255 || !Visible(a))
            continue;
        first = std::min<std::uint32_t>(first, a.address);
        if (a.address > g.session.last)
            next = std::min<std::uint32_t>(next, a.address);
    }
    std::uint32_t pick = next != 256 ? next : first;
    return std::uint8_t(pick == 256 ? 0 : pick);
}

bool SendDm15(std::uint8_t status, std::uint16_t number, std::uint32_t error, std::uint8_t extension,
              DiagTxDone done = nullptr)
{
    DiagFrame* f = g.layer->AllocateFrame();
    if (!f)
        return false;
    f->priority = 6;
    f->pgn = PGN_DM15;
    f->destination = g.session.tool;
    f->length = 8;
    f->data = {std::uint8_t(number), std::uint8_t((number >> 8 & 0x07) << 5 | 0x10 | (status & 0x07) << 1 | 0x01),
               std::uint8_t(error), std::uint8_t(error >> 8), std::uint8_t(error >> 16), extension, 0xFF, 0xFF};
    return g.layer->QueueFrame(f, done, nullptr) == 1;
}

bool Refuse(std::uint32_t error) { return SendDm15(DM15_BUSY, 0, error, REFUSE_EXTENSION); }

void ProceedSent(void*, const DiagFrame*, bool sent)
{
    if (sent)
        g.session.proceedSent = true;
}
void DataSent(void*, const DiagFrame*, bool sent)
{
    if (sent)
        g.session.dataSent = true;
}

void Answer(const std::uint8_t* bytes, std::uint16_t length)
{
    ToolSession& s = g.session;
    std::copy_n(bytes, length, s.answer.begin());
    s.answerLength = length;
    s.answering = true;
    s.answerQueued = s.proceedSent = s.dataSent = false;
    s.wait = 0;
}

void ValueAnswer(const Address& entry)
{
    ToolSession& s = g.session;
    std::uint8_t value[kLargestValue + 1] = {};
    std::uint8_t length = 0;
    bool available = true;
    s.status = entry.status;
    s.format = std::uint8_t(entry.format | (s.state > 2 ? 0x40 : 0));
    if (entry.type == OBDNE_TYPE_STATUS_SUMMARY) {
        std::uint32_t changed = 0;
        for (const Address& a : g.addresses)
            if (a.type != OBDNE_TYPE_STATUS_SUMMARY && (a.cls & entry.cls) != 0 && g.changedFn &&
                g.changedFn(a.address)) {
                changed = a.address;
                break;
            }
        if (changed)
            s.status |= 0x01;
        value[0] = std::uint8_t(changed);
        length = 4;
    } else {
        if (g.changedFn && g.changedFn(entry.address))
            s.status |= 0x01;
        for (const Address& a : g.addresses) {
            if (a.address != entry.address)
                continue;
            std::uint8_t part[kLargestValue] = {};
            std::uint8_t got = 0;
            g.inReadCallback = true;
            const bool ok = g.readFn && g.readFn(a.address, part, &got) == 1;
            g.inReadCallback = false;
            if (!ok) {
                available = false;
                break;
            }
            got = std::min<std::uint8_t>(got, std::uint8_t(kLargestValue - length));
            std::copy_n(part, got, value + length);
            length = std::uint8_t(length + got);
        }
        length = std::max<std::uint8_t>(length, 4);
    }
    std::uint8_t out[3 + kLargestValue];
    if (!available) {
        out[0] = 6;
        out[1] = std::uint8_t((s.status & ~0x18) | 0x20);
        out[2] = std::uint8_t((s.format & 0xE0) | 4);
        std::fill_n(out + 3, 4, std::uint8_t('-'));
        Answer(out, 7);
        return;
    }
    out[0] = std::uint8_t(length + 2);
    out[1] = s.status;
    out[2] = s.format;
    std::copy_n(value, length, out + 3);
    Answer(out, std::uint16_t(length + 3));
}

void ServeRead()
{
    ToolSession& s = g.session;
    if (s.pointer == 0) {
        const char* tla = g.layer->TlaOfSlot(0);
        std::uint8_t info[7] = {6, s.state, NextAddress(), s.last, 0, 0, 0};
        for (int i = 0; i < 3 && tla && tla[i]; ++i)
            info[4 + i] = std::uint8_t(tla[i]);
        Answer(info, 7);
        return;
    }
    if (s.pointer == 255) {
        std::array<std::uint8_t, 256> list{};
        std::array<bool, 256> seen{};
        std::uint16_t n = 0;
        for (const Address& a : g.addresses)
            if (Visible(a) && !seen[a.address]) {
                seen[a.address] = true;
                list[1 + n++] = a.address;
            }
        list[0] = std::uint8_t(n);
        Answer(list.data(), std::uint16_t(n + 1));
        return;
    }
    if (s.state == 0) {
        Refuse(REFUSE_NO_SESSION);
        return;
    }
    const Address* entry = s.pointer == 1 || s.pointer > 254 ? nullptr : VisibleRecord(s.pointer);
    if (!entry) {
        Refuse(REFUSE_NOT_ALLOWED);
        return;
    }
    s.last = std::uint8_t(s.pointer);
    ValueAnswer(*entry);
}

void StepAnswer()
{
    ToolSession& s = g.session;
    if (!s.answerQueued) {
        // The proceed and the data go into the ring together, in order.
        if (g.layer->PendingTransmits() + 2 > DIAG_TX_QUEUE)
            return;
        if (!SendDm15(DM15_PROCEED, s.answerLength, 0xFFFFFF, 0xFF, &ProceedSent))
            return;
        int queued = 0;
        if (s.answerLength <= 8) {
            if (DiagFrame* f = g.layer->AllocateFrame()) {
                f->priority = 6;
                f->pgn = PGN_DM16;
                f->destination = s.tool;
                f->length = 8;
                std::copy_n(s.answer.begin(), s.answerLength, f->data.begin());
                queued = g.layer->QueueFrame(f, &DataSent, nullptr);
            }
        } else {
            queued = g.layer->QueueRaw(6, PGN_DM16, s.tool, s.answer.data(), s.answerLength, &DataSent, nullptr);
        }
        if (!queued) {
            s.answering = false;
            return;
        }
        s.answerQueued = true;
        s.wait = 0;
        return;
    }
    if (s.proceedSent && s.dataSent && !g.port->TransferInProgress(PGN_DM16, s.tool)) {
        if (SendDm15(DM15_COMPLETED, 0, 0xFFFFFF, 0xFF))
            s.answering = false;
        return;
    }
    if (++s.wait >= kDataWaitCycles)
        s.answering = false;
}

void SessionCommand(std::uint8_t command, bool& ok)
{
    ToolSession& s = g.session;
    ok = true;
    const std::uint8_t base = (s.mode & 0x02) ? 2 : 1;
    switch (command) {
    case 0:
        s.state = 0;
        s.mode = 0;
        s.last = 0;
        break;
    case 1:
        s.state = 1;
        s.mode = 0x01;
        break;
    case 2:
        s.state = 2;
        s.mode = 0x03;
        break;
    case 3:
    case 4:
        if (s.state == 0)
            ok = false;
        else
            s.state = command;
        break;
    case 5:
        if (s.state >= 3)
            s.state = base;
        break;
    case 6: {
        const Address* a = VisibleRecord(s.last);
        if (a && a->type == OBDNE_TYPE_SUBMENU)
            s.state = base;
        break;
    }
    default:
        ok = false;
        break;
    }
}

void StepWrite()
{
    ToolSession& s = g.session;
    DiagSession* slot = s.slot;
    if (slot && slot->state == DiagSessionState::Received) {
        const std::uint8_t* d = slot->buffer;
        const std::uint32_t size = slot->size;
        bool ok = false;
        if (s.pointer == 0) {
            if (size >= 2)
                SessionCommand(d[1], ok);
        } else if (s.pointer >= 2 && s.pointer <= 250 && size >= 3) {
            const Address* entry = VisibleRecord(s.pointer);
            // Count, status and format come before the value.
            const std::uint32_t announced = std::uint32_t(d[0]) + 1;
            const std::uint32_t taken = std::min(announced, size);
            if (entry && entry->type != OBDNE_TYPE_STATUS_SUMMARY && g.writeFn && taken >= 3)
                ok = g.writeFn(s.pointer, d + 3, std::uint8_t(std::min<std::uint32_t>(taken - 3, kLargestWrite))) != 0;
        }
        g.layer->ReleaseSession(slot);
        s.slot = nullptr;
        s.writeExpected = false;
        SendDm15(ok ? DM15_COMPLETED : DM15_FAILED, 0, 0xFFFFFF, 0xFF);
        return;
    }
    if (!slot || slot->state == DiagSessionState::ClosedNoData || ++s.wait >= kDataWaitCycles) {
        g.layer->ReleaseSession(slot);
        s.slot = nullptr;
        s.writeExpected = false;
    }
}

void ServeRequest()
{
    ToolSession& s = g.session;
    s.requestWaiting = false;
    if (s.command == DM14_READ) {
        ServeRead();
        return;
    }
    if (s.command != DM14_WRITE)
        return;
    if (s.state == 0 && s.pointer != 0) {
        Refuse(REFUSE_NO_SESSION);
        return;
    }
    if (s.number > kLargestWrite) {
        Refuse(REFUSE_NOT_ALLOWED);
        return;
    }
    s.slot = g.layer->OpenReceiveSlot(PGN_DM16, s.tool, nullptr, nullptr);
    if (!s.slot) {
        s.requestWaiting = true;  // no slot free: again next cycle
        return;
    }
    if (!SendDm15(DM15_PROCEED, s.number, 0xFFFFFF, 0xFF)) {
        g.layer->ReleaseSession(s.slot);
        s.slot = nullptr;
        s.requestWaiting = true;
        return;
    }
    s.writeExpected = true;
    s.wait = 0;
}

void ServerStep()
{
    ToolSession& s = g.session;
    const bool busy = s.requestWaiting || s.answering || s.writeExpected;
    if (s.requestWaiting) {
        ServeRequest();
        if (s.answering)
            StepAnswer();
    } else if (s.answering)
        StepAnswer();
    else if (s.writeExpected)
        StepWrite();
    // The idle time runs from the end of the last exchange.
    if (busy || s.requestWaiting || s.answering || s.writeExpected) {
        s.idle = 0;
        return;
    }
    if (s.state != 0 && ++s.idle >= kIdleCycles) {
        s.state = 0;
        s.last = 0;
        s.mode = 0;
        s.idle = 0;
    }
}

void OnDm14(void*, const DiagRxRecord& r)
{
    if (r.length < 8)
        return;
    const std::uint8_t* d = r.data.data();
    const std::uint8_t pointerType = (d[1] >> 4) & 0x01;
    const std::uint8_t command = (d[1] >> 1) & 0x07;
    const std::uint8_t extension = d[5];
    if (pointerType != 1 || extension != 0x80) {
        g.layer->SendAcknowledgement(PGN_DM14, true, r.source);
        return;
    }
    ToolSession& s = g.session;
    if (command == 4) {  // the tool's operation completed
        s.idle = 0;
        return;
    }
    if (s.requestWaiting || s.writeExpected || s.answering) {
        const std::uint8_t keep = s.tool;
        s.tool = r.source;
        Refuse(REFUSE_BUSY);
        s.tool = keep;
        return;
    }
    s.tool = r.source;
    s.command = command;
    s.number = std::uint16_t(d[0] | (d[1] >> 5 & 0x07) << 8);
    s.pointer = std::uint32_t(d[2]) | std::uint32_t(d[3]) << 8 | std::uint32_t(d[4]) << 16;
    s.requestWaiting = true;
    s.idle = 0;
}

// ---- the task -----------------------------------------------------------------


void TaskEntry(void*)
{
    {
        InEngine engine;
        SetState(OBDNE_STATE_RUNNING);
    }
    DiagRunCycles(*g.wake, kTimerId, g.stop, OBDNE_Cycle);
}

int InitCommon(const DiagNameFields& name, const char* tla, std::uint8_t bus, std::uint8_t address)
{
    g.wake.emplace(false, "OBDNEWake");
    {
        std::lock_guard lock(*g.lock);
        g.layer->Init(name, tla, bus, address);
        g.layer->SetOwnAddress(address, true);
    }
    g.lastState = OBDNE_STATE_INITIALISED;
    g.state = OBDNE_STATE_INITIALISED;
    return OBDNE_OK;
}

void Release()
{
    g.addresses.clear();
    g.faults.reset();
    g.faultCount = 0;
    g.image.clear();
    g.stored.clear();
    g.session = ToolSession{};
    g.link.reset();
    g.ownLayer.reset();
    g.ownLock.reset();
    g.layer = nullptr;
    g.port = nullptr;
    g.lock = nullptr;
    g.stack = nullptr;
    g.wake.reset();
    g.stateFn = nullptr;
    g.fileFn = nullptr;
    g.conditionFn = nullptr;
    g.hoursFn = nullptr;
    g.readFn = nullptr;
    g.changedFn = nullptr;
    g.writeFn = nullptr;
}

bool Running() { return g.state >= OBDNE_STATE_RUNNING; }

}  // namespace

// ---- stored-fault record --------------------------------------------------------

std::uint8_t OBDNE_StoredChecksum(const std::uint8_t* r)
{
    std::uint8_t sum = std::uint8_t(r[0] & 0xC0);
    for (int i = 1; i < 6; ++i)
        sum = std::uint8_t(sum + r[i]);
    return std::uint8_t((sum + sum / 64) % 64);
}

void OBDNE_PackStored(const OBDNE_StoredFault& f, std::uint8_t* r)
{
    r[0] = std::uint8_t((f.active ? 0x80 : 0) | (f.bit6 ? 0x40 : 0));
    r[1] = std::uint8_t(f.index);
    r[2] = std::uint8_t(f.hours);
    r[3] = std::uint8_t(f.hours >> 8);
    r[4] = std::uint8_t(f.hours >> 16);
    r[5] = std::uint8_t((f.index & 0x100 ? 0x80 : 0) | (std::min<std::uint8_t>(f.count, kMaxOccurrences) & 0x7F));
    r[0] = std::uint8_t(r[0] | OBDNE_StoredChecksum(r));
}

bool OBDNE_UnpackStored(const std::uint8_t* r, OBDNE_StoredFault& f)
{
    if (std::all_of(r, r + 6, [](std::uint8_t b) { return b == 0; }) || (r[0] & 0x3F) != OBDNE_StoredChecksum(r))
        return false;
    f.active = (r[0] & 0x80) != 0;
    f.bit6 = (r[0] & 0x40) != 0;
    f.index = std::uint16_t(r[1] | (r[5] & 0x80 ? 0x100 : 0));
    f.hours = std::uint32_t(r[2]) | std::uint32_t(r[3]) << 8 | std::uint32_t(r[4]) << 16;
    f.count = std::uint8_t(r[5] & 0x7F);
    return true;
}

// ---- interface ------------------------------------------------------------------

int OBDNE_Init(IsoStack& stack, std::uint8_t isoNode, const DiagNameFields& name, const char* tla,
               std::uint8_t bus, std::uint8_t address)
{
    if (g.state != OBDNE_STATE_STOPPED)
        return OBDNE_WRONG_STATE;
    g.link = std::make_unique<DiagIsoLink>(stack, isoNode);
    g.layer = &g.link->Layer();
    g.port = g.link.get();
    g.lock = &g.link->Lock();
    g.stack = &stack;
    g.isoNode = isoNode;
    return InitCommon(name, tla, bus, address);
}

int OBDNE_Init(DiagStackPort& port, const DiagNameFields& name, const char* tla, std::uint8_t bus,
               std::uint8_t address)
{
    if (g.state != OBDNE_STATE_STOPPED)
        return OBDNE_WRONG_STATE;
    g.ownLayer = std::make_unique<DiagTransport>(port);
    g.ownLock = std::make_unique<std::mutex>();
    g.layer = g.ownLayer.get();
    g.port = &port;
    g.lock = g.ownLock.get();
    return InitCommon(name, tla, bus, address);
}

int OBDNE_ScanNodes(std::uint8_t, bool markOwnClaimed)
{
    if (g.state < OBDNE_STATE_INITIALISED)
        return OBDNE_WRONG_STATE;
    Guard lock;
    g.layer->ScanNodes(markOwnClaimed);
    return OBDNE_OK;
}

int OBDNE_SetSourceAddress(std::uint8_t address)
{
    if (g.state < OBDNE_STATE_INITIALISED)
        return OBDNE_WRONG_STATE;
    Guard lock;
    g.layer->SetOwnAddress(address, true);
    return OBDNE_OK;
}

int OBDNE_Start(std::uint32_t addressCount, const OBDNE_AddressRecord* addresses, std::uint32_t faultCount,
                std::uint32_t storedSlots, std::uint8_t dataVersion, const OBDNE_FaultRecord* faults,
                OBDNE_StateFn state, OBDNE_FileFn file, OBDNE_FaultConditionFn condition, OBDNE_HoursFn hours)
{
    if (g.state != OBDNE_STATE_INITIALISED)
        return OBDNE_WRONG_STATE;
    if (addressCount == 0 || !addresses || (faultCount && !faults))
        return OBDNE_BAD_ARGUMENT;
    Guard lock;
    std::vector<Address> table;
    std::unique_ptr<Fault[]> faultTable;
    try {
        table.reserve(addressCount + 1);
        faultTable.reset(new Fault[faultCount + 1]);
        g.image.assign(OBDNE_FaultFileSize(storedSlots), 0);
        g.stored.assign(storedSlots, OBDNE_StoredFault{});
    } catch (const std::bad_alloc&) {
        g.image.clear();
        g.stored.clear();
        return OBDNE_NO_MEMORY;
    }
    g.fileFn = file;
    if (file)
        file(1, 0, std::uint32_t(g.image.size()), g.image.data());

    for (std::uint32_t i = 0; i < addressCount; ++i) {
        const OBDNE_AddressRecord& r = addresses[i];
        if (!r.enabled)
            continue;
        Address a;
        a.address = std::uint8_t(r.address);
        if (a.address == 255 || r.type > 6 || r.cls > 15)
            return OBDNE_BAD_ADDRESS_TABLE;
        const bool submenu = r.type == OBDNE_TYPE_SUBMENU || r.type == OBDNE_TYPE_SUBMENU_READ_ONLY;
        if (r.level == OBDNE_LEVEL_NONE)
            a.level = 0;
        else if (r.level > 3 || (r.level == 0 && !submenu))
            return OBDNE_BAD_ADDRESS_TABLE;
        else
            a.level = r.level;
        a.type = std::uint8_t(r.type);
        a.cls = r.cls;
        if (!AnswerBytes(r.type, r.formatFlags, r.width, a.status, a.format))
            return OBDNE_BAD_ADDRESS_TABLE;
        table.push_back(a);
    }
    for (std::uint32_t i = 0; i < faultCount; ++i) {
        const OBDNE_FaultRecord& r = faults[i];
        Fault& f = faultTable[i];
        if (!r.enabled)
            continue;
        if (r.spn > 0x7FFFF || r.fmi >= 32 || r.lamp > 4 || r.latchMode > 3)
            return OBDNE_BAD_FAULT_TABLE;
        f.enabled = true;
        f.spn = r.spn;
        f.fmi = std::uint8_t(r.fmi);
        f.lampBits = LampBits(r.lamp);
        f.latchMode = std::uint8_t(r.latchMode);
        f.delayMs = r.delayMs;
        f.blankMs = r.blankMs;
        f.delayLimit = r.delayMs / DIAG_CYCLE_MS;
        f.blankLeft = r.blankMs;
        f.store = r.store != 0;
    }
    g.addresses = std::move(table);
    g.faults = std::move(faultTable);
    g.faultCount = faultCount;
    g.version = dataVersion;
    if (g.image[0] != dataVersion) {
        g.image[0] = dataVersion;
        if (file)
            file(0, 0, 1, g.image.data());
    }
    g.stateFn = state;
    g.conditionFn = condition;
    g.hoursFn = hours;
    g.hours = hours ? Hours24(hours()) : 0;
    g.processing = true;
    g.sinceStartMs = 0;
    g.clearPrevious = g.clearActive = g.tlaRequested = false;

    g.dm1Due = g.emptySent = false;
    g.dm1Timer = 0;
    g.pendingCount = 0;
    g.session = ToolSession{};
    g.layer->RegisterRequest(PGN_TLA, &OnRequest, nullptr);
    for (std::uint32_t pgn : {PGN_DM1, PGN_DM2, PGN_DM3, PGN_DM5, PGN_DM11})
        g.layer->RegisterRequest(pgn, &OnRequest, nullptr);
    g.layer->RegisterReceive(DiagPgn::DM14, &OnDm14, nullptr);
    if (faultCount)
        LoadStored();
    g.layer->ScanNodes(false);

    g.stop = false;
    g.task = TaskDBSpawnTask(TASKDB_GROUP_PLATFORM, kTaskId, TASKDB_NO_INDEX, &TaskEntry);
    if (!g.task)
        return OBDNE_NO_MEMORY;
    return OBDNE_OK;
}

int OBDNE_SetAddressCallbacks(OBDNE_ReadAddressFn read, OBDNE_AddressChangedFn changed, OBDNE_WriteAddressFn write)
{
    if (g.state < OBDNE_STATE_INITIALISED)
        return OBDNE_WRONG_STATE;
    Guard lock;
    g.readFn = read;
    g.changedFn = changed;
    g.writeFn = write;
    return OBDNE_OK;
}

int OBDNE_Stop()
{
    if (g.state == OBDNE_STATE_STOPPED)
        return OBDNE_OK;
    {
        InEngine engine;
        SetState(OBDNE_STATE_STOPPING);
    }
    if (g.task) {
        g.stop = true;
        g.wake->Give();
        WaitForThreadExit(g.task);
        g.task = nullptr;
    }
    {
        InEngine engine;
        SetState(OBDNE_STATE_STOPPED);
        g.layer->Close();
    }
    Release();
    return OBDNE_OK;
}

int OBDNE_GetState() { return g.state; }

int OBDNE_ResumeFaultProcessing()
{
    if (g.faultCount == 0)
        return OBDNE_NO_FAULT_TABLE;
    if (!Running())
        return OBDNE_WRONG_STATE;
    Guard lock;
    g.processing = true;
    return OBDNE_OK;
}

int OBDNE_SuspendFaultProcessing()
{
    if (g.faultCount == 0)
        return OBDNE_NO_FAULT_TABLE;
    if (!Running())
        return OBDNE_WRONG_STATE;
    Guard lock;
    g.processing = false;
    for (std::uint32_t i = 0; i < g.faultCount; ++i) {
        Fault& f = g.faults[i];
        f.counter = 0;
        f.delay = 0;
        f.requested = false;
        f.blankLeft = f.blankMs;
    }
    return OBDNE_OK;
}

int OBDNE_FaultGetStatus(std::uint32_t index)
{
    if (g.faultCount == 0 || !Running() || index >= g.faultCount)
        return 0;
    Guard lock;
    return (g.faults[index].active ? OBDNE_FAULT_ACTIVE : 0) | (g.faults[index].requested ? OBDNE_FAULT_REPORTED : 0);
}

int OBDNE_FaultSetStatus(std::uint32_t index, bool present)
{
    if (!Running())
        return OBDNE_WRONG_STATE;
    if (g.faultCount == 0)
        return OBDNE_NO_FAULT_TABLE;
    if (index >= g.faultCount)
        return OBDNE_BAD_ARGUMENT;
    g.faults[index].requested = present;
    return OBDNE_OK;
}

int OBDNE_FaultClear(std::uint32_t index)
{
    if (!Running())
        return OBDNE_WRONG_STATE;
    if (g.faultCount == 0)
        return OBDNE_NO_FAULT_TABLE;
    if (index >= g.faultCount)
        return OBDNE_BAD_ARGUMENT;
    Guard lock;
    if (g.faults[index].active)
        BecomeInactive(index);
    g.faults[index].delay = 0;
    return OBDNE_OK;
}

int OBDNE_IsEngineeringMode()
{
    if (!g.lock)
        return 0;
    Guard lock;
    return (g.session.mode & 0x02) != 0;
}

int OBDNE_SetAnswerFormat(std::uint32_t kind, std::uint16_t formatFlags, std::uint8_t width)
{
    if (!t_inCycle || !g.inReadCallback)
        return OBDNE_WRONG_STATE;
    std::uint8_t status = 0, format = 0;
    if (!AnswerBytes(kind, formatFlags, width, status, format))
        return OBDNE_BAD_ADDRESS_TABLE;
    g.session.status = std::uint8_t((g.session.status & 0x01) | (status & ~0x01));
    g.session.format = std::uint8_t((g.session.format & 0x40) | (format & ~0x40));
    return OBDNE_OK;
}

int OBDNE_SetSessionState(int served)
{
    if (!t_inCycle || !g.inReadCallback)
        return OBDNE_WRONG_STATE;
    if (served == 0)
        g.session.state = 3;
    else if (served == 1)
        g.session.state = (g.session.mode & 0x02) ? 2 : 1;
    else
        return OBDNE_BAD_FLAG;
    return OBDNE_OK;
}

int OBDNE_GetSessionState()
{
    if (!g.lock)
        return 0;
    Guard lock;
    const std::uint8_t s = g.session.state;
    return s >= 3 && s <= 6 ? s - 2 : 0;
}

void OBDNE_Cycle()
{
    std::uint8_t address = 0;
    bool claimed = false;
    if (g.stack) {
        address = g.stack->GetNodeAddress(g.isoNode);
        claimed = (g.stack->GetAddressClaimStatus(g.isoNode) & 0x02) != 0;
    }
    if (!g.lock || !Running())
        return;
    InEngine engine;
    DiagTransport& layer = *g.layer;
    if (g.link)
        g.link->TakeInProcess();
    if (g.stack)
        layer.SetOwnAddress(address, claimed);
    layer.StepSessions();
    layer.Flush();
    if (g.tlaRequested && layer.AnswerTla())
        g.tlaRequested = false;
    layer.Flush();
    ServerStep();
    layer.Flush();
    layer.StepBroadcast();
    layer.Flush();
    if (g.pendingCount && g.processing) {
        AnswerStep();
        layer.Flush();
    }
    if (g.faultCount && g.processing) {
        FaultStep();
        layer.Flush();
        MessageStep();
        layer.Flush();
    }
    for (std::uint32_t i = 0; i < g.faultCount; ++i) {
        Fault& f = g.faults[i];
        if (!f.enabled || !f.requested)
            continue;
        if (g.conditionFn && g.conditionFn(int(i)) == 0) {
            f.requested = false;
            continue;
        }
        if (g.processing && f.blankLeft <= 0)
            f.counter = 2;
    }
    for (std::uint32_t i = 0; i < g.faultCount; ++i) {
        Fault& f = g.faults[i];
        if (f.active != f.reportedActive) {
            f.reportedActive = f.active;
            Report(f.active ? OBDNE_EVENT_FAULT_ACTIVE : OBDNE_EVENT_FAULT_INACTIVE, int(i));
        }
    }
    const std::uint8_t s = g.session.state;
    if (g.state != OBDNE_STATE_STOPPING)
        SetState(s == 0 ? OBDNE_STATE_RUNNING : s <= 2 ? OBDNE_STATE_SESSION : OBDNE_STATE_SUBMENU);
}

void OBDNE_Receive(std::uint32_t pgn, std::uint8_t source, std::uint8_t destination, const std::uint8_t* data,
                   std::uint32_t length)
{
    if (!g.lock || g.link)
        return;
    Guard lock;
    g.layer->Receive(pgn, source, destination, data, length);
}

void OBDNE_OnRequest(std::uint32_t pgn, std::uint8_t requester)
{
    if (!g.lock || g.link)
        return;
    Guard lock;
    g.layer->OnRequest(pgn, requester);
}
