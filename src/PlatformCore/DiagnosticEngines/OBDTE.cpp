#include "DiagnosticEngines/OBDTE.hpp"

#include <algorithm>
#include <utility>
#include <array>
#include <cstdio>
#include <cstring>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>

#include "DiagnosticEngines/DiagIsoLink.hpp"
#include "DiagnosticEngines/DiagMemoryAccess.hpp"
#include "DiagnosticEngines/OBDTOOL_SM.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "ISO11783/ISOStack.hpp"
#include "OSWrapper/BinarySemaphore.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "TimerService/TimerService.hpp"

namespace {

constexpr std::uint16_t kTaskId = 1800;
constexpr std::uint32_t kTimerId = 1;
constexpr std::size_t kTlaRecords = 4;

// The TLA service's memory-access reads of pointer 0.
class TlaReads final : public DiagTlaReader {
public:
    bool StartTlaRead(std::uint8_t address, std::uint8_t slot) override;
    struct Read {
        DiagMaRecord record;
        std::uint8_t slot = 0;
    };
    std::array<Read, kTlaRecords> reads{};
};

struct Engine {
    std::atomic<int> state{OBDTE_STATE_CLOSED};
    // Set by the open itself: the task's state 4 comes later, and a second
    // client must be refused in between.
    std::atomic<bool> opened{false};
    // The two message center tools share the engine and may close it at
    // the same time: init, open and close take turns.
    std::mutex life;
    // Held shared by every call that uses the link, the client or the tool,
    // and exclusively while they are made or destroyed.
    std::shared_mutex alive;
    TlaReads tla;
    std::unique_ptr<DiagIsoLink> link;
    std::unique_ptr<DiagMemoryAccess> client;
    std::unique_ptr<OBDTOOL_SM> sm;
    IsoStack* stack = nullptr;
    std::uint8_t isoNode = 0;
    std::uint16_t ownInstance = 0xFFFF;
    OBDTE_StateFn stateFn = nullptr;
    OBDTE_ReportFn reportFn = nullptr;
    bool verbose = false;

    ThreadHandle task = nullptr;
    std::atomic<bool> stop{false};
    std::optional<BinarySemaphore> wake;
    // Waiters for the TLA reads, woken by every cycle and by the close.
    std::mutex waitLock;
    std::condition_variable waitChanged;

    // Procedure.
    int proc = 0;
    std::uint32_t procCycles = 0;
    std::uint8_t target = 0;
    int targetState = 0;
    std::uint8_t startAddress = 0;
    std::uint8_t* bitmap = nullptr;
    OBDTE_DTC* codes = nullptr;
    std::uint32_t wanted = 0;
    std::uint32_t counted = 0;

    std::array<int, 255> kinds{};
    // The last DM1 each controller broadcast: the codes of controllers
    // whose addresses cannot be read.
    struct Broadcast {
        bool heard = false;
        std::uint32_t count = 0;
        std::array<OBDTE_DTC, OBDTE_BROADCAST_CODES> codes{};
    };
    std::array<Broadcast, 255> broadcasts{};
    bool kindsFilled = false;
    bool engineering = false;
    bool skipNext = false;
};

Engine g;

void TlaReadDone(void* user, DiagMaRecord& r, DiagMaResult result)
{
    auto& read = *static_cast<TlaReads::Read*>(user);
    const bool ok = result == DiagMaResult::Success && r.length >= 7;
    g.link->Layer().TlaReadDone(read.slot, ok, ok ? &r.data[4] : nullptr);
}

bool TlaReads::StartTlaRead(std::uint8_t address, std::uint8_t slot)
{
    if (!g.client)
        return false;
    for (Read& read : reads) {
        if (read.record.state == DiagMaRecord::kRunning)
            continue;
        read.slot = slot;
        read.record.node = address;
        read.record.command = DiagMaCommand::Read;
        read.record.pointer = 0;
        read.record.extension = 0x80;
        read.record.done = &TlaReadDone;
        read.record.user = &read;
        return g.client->Start(read.record);
    }
    return false;
}

void OnBroadcastDm1(void*, const DiagRxRecord& r)
{
    if (r.source >= 255 || r.destination != DIAG_GLOBAL)
        return;
    Engine::Broadcast& b = g.broadcasts[r.source];
    b.heard = true;
    b.count = 0;
    // Two lamp bytes, then four bytes a code; a code of zeros is none.
    for (std::uint32_t at = 2; at + 4 <= r.length && b.count < b.codes.size(); at += 4) {
        const std::uint8_t* c = &r.data[at];
        const std::uint32_t spn = std::uint32_t(c[0]) | std::uint32_t(c[1]) << 8 | std::uint32_t(c[2] >> 5) << 16;
        const std::uint8_t fmi = c[2] & 0x1F;
        if (spn == 0 && fmi == 0)
            continue;
        OBDTE_DTC& d = b.codes[b.count++];
        d = OBDTE_DTC{};
        d.spn = spn;
        d.fmi = fmi;
        d.occurrences = c[3] & 0x7F;
        d.active = 1;
    }
}

void Notify(int state)
{
    g.state = state;
    if (g.stateFn)
        g.stateFn(state);
}


void TaskEntry(void*)
{
    {
        std::lock_guard lock(g.link->Lock());
        // A close begun before the task's start keeps its state.
        int opened = OBDTE_STATE_INITIALISED;
        if (g.state.compare_exchange_strong(opened, OBDTE_STATE_NODE_LIST) && g.stateFn)
            g.stateFn(OBDTE_STATE_NODE_LIST);
    }
    DiagRunCycles(*g.wake, kTimerId, g.stop, OBDTE_Cycle);
}

bool Open() { return g.state >= OBDTE_STATE_NODE_LIST || g.state == OBDTE_STATE_FAILED; }

constexpr int kProcFailure = 26;
constexpr int kProcDone = 27;
constexpr std::uint32_t kProcCycleLimit = 4000 / DIAG_CYCLE_MS;

void ErrorTrace(const char* text) { DebugPrintfOff("%s", text); }

// The engine state the tool's display implies.
int Derived()
{
    const OBDTOOL_SM& sm = *g.sm;
    const ToolDisplay& d = sm.Display();
    if (!sm.SessionOpen())
        return OBDTE_STATE_NODE_LIST;
    if (sm.EditMode())
        return d.status == ToolStatus::CommunicationFailure ? OBDTE_STATE_FAILED : OBDTE_STATE_EDITABLE;
    if (d.status >= ToolStatus::Code && d.status <= ToolStatus::Cleared)
        return OBDTE_STATE_RESULT;
    if (d.status == ToolStatus::CommunicationFailure)
        return OBDTE_STATE_FAILED;
    if (d.status == ToolStatus::NoController)
        return OBDTE_STATE_NOTHING;
    if (!(d.flags & TOOL_FLAG_IN_SUBMENU) || d.flags == TOOL_FLAGS_INVALID)
        return d.status == ToolStatus::Working ? OBDTE_STATE_BUSY : OBDTE_STATE_ADDRESS_VIEW;
    if (d.flags & TOOL_FLAG_READ_ONLY)
        return OBDTE_STATE_READ_ONLY_SUBMENU;
    return OBDTE_STATE_EDITABLE;
}

std::uint8_t CurrentAddress()
{
    const ToolDisplay& d = g.sm->Display();
    return d.status >= ToolStatus::NoCodes && d.status <= ToolStatus::Cleared ? 1 : d.address;
}

int KindOf(const ToolDisplay& d)
{
    if (d.flags & TOOL_FLAG_LINK)
        return OBDTE_KIND_LINK;
    if (d.flags & TOOL_FLAG_SPECIAL)
        return OBDTE_KIND_SPECIAL;
    if ((d.flags & TOOL_FLAG_SUBMENU) && (d.flags & TOOL_FLAG_READ_ONLY))
        return OBDTE_KIND_READ_ONLY_SUBMENU;
    if (d.flags & TOOL_FLAG_SUBMENU)
        return OBDTE_KIND_EDITABLE;
    return OBDTE_KIND_VALUE;
}

void AddField(OBDTE_ReportRecord& r, std::uint32_t type, std::uint16_t value)
{
    if (r.fieldCount < 6)
        r.fields[r.fieldCount++] = {type, value};
}

void Report(const OBDTE_ReportRecord& r)
{
    if (g.reportFn)
        g.reportFn(&r);
}

void ReportDisplay()
{
    const ToolDisplay& d = g.sm->Display();
    OBDTE_ReportRecord r;
    r.address = CurrentAddress();
    r.kind = r.address < 255 ? std::uint32_t(g.kinds[r.address]) : 0;
    if (d.status == ToolStatus::Working) {
        AddField(r, OBDTE_FIELD_NO_VALUE, 0);
    } else if (d.status == ToolStatus::Code) {
        const std::uint32_t spn = std::uint32_t(d.value[0]) | std::uint32_t(d.value[1]) << 8 |
                                  std::uint32_t(d.value[2]) << 16;
        char line[64];
        std::snprintf(line, sizeof line, "SPN %u FMI %u OC %u %s", unsigned(spn), unsigned(d.value[4]),
                      unsigned(d.value[5]), d.value[6] ? "active" : "previous");
        std::copy_n(line, sizeof r.text - 1, r.text);
        AddField(r, OBDTE_FIELD_DTC_LINE, 0);
    } else if (d.status == ToolStatus::EndOfCodes) {
        AddField(r, OBDTE_FIELD_DTC_LINE, 1);
    } else if (d.status != ToolStatus::Value) {
        AddField(r, OBDTE_FIELD_NO_VALUE, 0);
    } else {
        if (r.kind == OBDTE_KIND_LINK || r.kind == OBDTE_KIND_SPECIAL)
            AddField(r, OBDTE_FIELD_INDICATOR, d.flags & TOOL_FLAG_CHANGED);
        const int decimals = (d.flags & TOOL_FLAG_TWO_DECIMALS) ? 2 : (d.flags & TOOL_FLAG_ONE_DECIMAL) ? 1 : 0;
        if (d.flags & TOOL_FLAG_TEXT) {
            std::size_t n = d.digits;
            if (n == 0 || n > 31) {
                std::snprintf(r.text, sizeof r.text, "----");
            } else {
                for (std::size_t i = 0; i < n; ++i) {
                    const std::uint8_t c = d.value[i];
                    r.text[i] = (c < 0x20 || (c >= 0x80 && c <= 0x9F) || c == 0x7F) ? ' ' : char(c);
                }
                r.text[n] = 0;
            }
            AddField(r, OBDTE_FIELD_TEXT, std::uint16_t(std::strlen(r.text)));
        } else {
            std::int64_t v = std::int32_t(std::uint32_t(d.value[0]) | std::uint32_t(d.value[1]) << 8 |
                                          std::uint32_t(d.value[2]) << 16 | std::uint32_t(d.value[3]) << 24);
            if (!d.signedValue)
                v = std::uint32_t(v);
            const int digits = std::clamp<int>(d.digits, 1, 10);
            std::int64_t limit = 1;
            for (int i = 0; i < digits; ++i)
                limit *= 10;
            const bool negative = v < 0;
            std::int64_t a = (negative ? -v : v) % limit;
            if (decimals == 0) {
                std::snprintf(r.text, sizeof r.text, "%s%lld", negative ? "-" : "", static_cast<long long>(a));
            } else {
                const std::int64_t scale = decimals == 1 ? 10 : 100;
                std::snprintf(r.text, sizeof r.text, "%s%lld.%0*lld", negative ? "-" : "",
                              static_cast<long long>(a / scale), decimals, static_cast<long long>(a % scale));
            }
            AddField(r, OBDTE_FIELD_NUMBER, std::uint16_t(std::strlen(r.text)));
            AddField(r, OBDTE_FIELD_DECIMALS, std::uint16_t(decimals));
            AddField(r, OBDTE_FIELD_DIGITS, std::uint16_t(d.digits));
            AddField(r, OBDTE_FIELD_SIGNED, d.signedValue ? 1 : 0);
        }
    }
    if (d.blink)
        AddField(r, OBDTE_FIELD_CURSOR, 1);
    Report(r);
}

void ReportCount(std::uint32_t count)
{
    OBDTE_ReportRecord r;
    r.address = 1;
    AddField(r, OBDTE_FIELD_DTC_COUNT, std::uint16_t(count));
    Report(r);
}

void DisplayUpdate(bool procedureEnded)
{
    const ToolDisplay& d = g.sm->Display();
    const std::uint8_t address = CurrentAddress();
    if (d.status == ToolStatus::Value && address < 255)
        g.kinds[address] = KindOf(d);
    if (g.proc == 0 || g.state != OBDTE_STATE_BUSY) {
        const int derived = Derived();
        if (derived != g.state)
            Notify(derived);
    }
    if (g.state == OBDTE_STATE_FAILED)
        g.sm->Key(ToolKey::Reset, 0);
    if (g.state == OBDTE_STATE_NODE_LIST) {
        g.kinds.fill(OBDTE_KIND_ABSENT);
        g.kindsFilled = false;
    } else if (!g.kindsFilled && g.sm->AddressesShown()) {
        for (std::uint32_t a = 0; a < 255; ++a)
            if (g.sm->Present(a) && g.kinds[a] == OBDTE_KIND_ABSENT)
                g.kinds[a] = OBDTE_KIND_PRESENT;
        g.kindsFilled = true;
    }
    if (g.state > OBDTE_STATE_NODE_LIST && (procedureEnded || g.proc == 0)) {
        if (std::exchange(g.skipNext, false) && !procedureEnded)
            return;
        ReportDisplay();
    }
}

// Gives the tool a key and shows "working" until it answers.
void Give(ToolKey key, std::uint32_t argument = 1)
{
    g.sm->ShowWorking();
    g.sm->Key(key, argument);
}

void Fail(const char* message)
{
    ErrorTrace(message);
    g.proc = kProcFailure;
}

ToolStatus Status() { return g.sm->Display().status; }

void StepSelectDiagAddr()
{
    const ToolDisplay& d = g.sm->Display();
    if (g.proc == 1) {
        if (Status() == ToolStatus::Working)
            return;
        if (CurrentAddress() == g.target && Derived() == OBDTE_STATE_ADDRESS_VIEW) {
            g.proc = kProcDone;
            return;
        }
        std::uint32_t steps = 0;
        std::uint8_t a = CurrentAddress();
        for (; steps < 256 && a != g.target; ++steps)
            a = g.sm->NextStop(a);
        Give(ToolKey::Next, steps);
        g.proc = 2;
        return;
    }
    if (d.status == ToolStatus::Working)
        return;
    if (d.status == ToolStatus::CommunicationFailure)
        Fail("OBDTE: ERROR - Address seek failed in ProcSelectDiagAddr.\n");
    else if (CurrentAddress() == g.target && Derived() == OBDTE_STATE_ADDRESS_VIEW)
        g.proc = kProcDone;
}

void StepGetAddressDetails()
{
    if (Status() == ToolStatus::Working)
        return;
    if (Status() == ToolStatus::CommunicationFailure) {
        Fail("OBDTE: ERROR - Address seek failed in ProcGetAddressDetails.\n");
        return;
    }
    if (g.proc == 4 && Derived() != OBDTE_STATE_ADDRESS_VIEW)
        return;
    if (g.proc == 4 && CurrentAddress() == g.startAddress) {
        g.proc = kProcDone;
        return;
    }
    if (g.proc == 4)
        ReportDisplay();
    const std::uint8_t next = g.sm->NextStop(CurrentAddress());
    if (next == 0 && g.startAddress == 0 && g.proc == 4) {
        g.proc = kProcDone;
        return;
    }
    Give(ToolKey::Next, next == 0 ? 2 : 1);  // address 0 holds nothing to show
    g.proc = 4;
}

void StepGoBack()
{
    if (Status() == ToolStatus::Working)
        return;
    if (g.proc == 6 && Status() == ToolStatus::CommunicationFailure) {
        Fail("OBDTE: ERROR - Go back function failed.\n");
        return;
    }
    if (Derived() == g.targetState) {
        g.proc = kProcDone;
        return;
    }
    Give(ToolKey::Back);
    g.proc = 6;
}

// The count and the list of codes walk the same way; codes is null for
// the count.
void StepDtcWalk(int first)
{
    const ToolStatus status = Status();
    if (status == ToolStatus::Working)
        return;
    if (g.verbose)
        DebugPrintf(g.codes ? "OBDTE_ProcGetDTCs: %d,%d,%d(%d)\n" : "OBDTE_ProcGetNumDTCs: %d,%d,%d\n", g.proc,
                    int(status), int(g.counted), int(g.wanted));
    if (g.proc == first) {
        if (status == ToolStatus::NoCodes) {
            ReportCount(0);
            g.proc = kProcDone;
            return;
        }
        Give(ToolKey::Enter);
        g.proc = first + 1;
        return;
    }
    if (g.proc == first + 1) {
        if (status == ToolStatus::Code) {
            if (g.codes && g.counted < g.wanted) {
                const ToolDisplay& d = g.sm->Display();
                OBDTE_DTC& c = g.codes[g.counted];
                c = OBDTE_DTC{};
                c.spn = std::uint32_t(d.value[0]) | std::uint32_t(d.value[1]) << 8 | std::uint32_t(d.value[2]) << 16;
                c.fmi = d.value[4];
                c.occurrences = d.value[5];
                c.active = d.value[6];
            }
            ++g.counted;
            if (g.codes && g.counted >= g.wanted) {
                g.counted = g.wanted;
                Give(ToolKey::Back);
                g.proc = first + 2;
            } else {
                Give(ToolKey::Next);
            }
        } else if (status == ToolStatus::EndOfCodes) {
            Give(ToolKey::Back);
            g.proc = first + 2;
        } else if (status == ToolStatus::CommunicationFailure) {
            Fail("OBDTE: ERROR - View next DTC command failed.\n");
        } else if (status == ToolStatus::NoCodes || status == ToolStatus::Codes) {
            // The list came back empty after all.
            ReportCount(g.counted);
            g.proc = kProcDone;
        }
        return;
    }
    if (status == ToolStatus::CommunicationFailure) {
        Fail("OBDTE: ERROR - BACK command failed.\n");
    } else if (Derived() == OBDTE_STATE_ADDRESS_VIEW) {
        ReportCount(g.counted);
        g.proc = kProcDone;
    }
}

void StepClearDtcs()
{
    const ToolStatus status = Status();
    if (status == ToolStatus::Working)
        return;
    if (g.verbose)
        DebugPrintf("OBDTE_ProcClearDTCs: %d,%d,%d\n", g.proc, int(status), int(CurrentAddress()));
    switch (g.proc) {
    case 13:
        if (status == ToolStatus::NoCodes) {
            g.proc = kProcDone;
            return;
        }
        Give(ToolKey::Enter);
        g.proc = 14;
        return;
    case 14:
        if (status == ToolStatus::Code) {
            Give(ToolKey::Next);
        } else if (status == ToolStatus::EndOfCodes) {
            Give(ToolKey::Enter);
            g.proc = 15;
        } else if (status == ToolStatus::CommunicationFailure) {
            Fail("OBDTE: ERROR - View next DTC command failed.\n");
        } else if (status == ToolStatus::NoCodes) {
            g.proc = kProcDone;
        }
        return;
    case 15:
        if (status == ToolStatus::CommunicationFailure) {
            Fail("OBDTE: ERROR - Clear codes command failed.\n");
        } else if (status == ToolStatus::Codes || status == ToolStatus::Cleared) {
            Give(ToolKey::Back);
            g.proc = 16;
        }
        return;
    default:
        if (status == ToolStatus::CommunicationFailure)
            Fail("OBDTE: ERROR - BACK command failed.\n");
        else if (Derived() == OBDTE_STATE_ADDRESS_VIEW)
            g.proc = kProcDone;
        return;
    }
}

void StepSummary()
{
    const ToolStatus status = Status();
    if (g.proc == 17) {
        if (g.bitmap)
            std::fill_n(g.bitmap, 32, std::uint8_t(0));
        Give(ToolKey::SelectController, DIAG_GLOBAL);
        g.proc = 18;
        return;
    }
    if (status == ToolStatus::Working)
        return;
    if (g.proc == 18) {
        if (status == ToolStatus::CommunicationFailure) {
            Fail("OBDTE: ERROR - Could not enter Recall All mode.\n");
        } else if (status == ToolStatus::NoController) {
            Give(ToolKey::Next);
            g.proc = 19;
        }
        return;
    }
    if (g.proc == 19) {
        const std::uint8_t controller = g.sm->Display().controller;
        if (status == ToolStatus::Codes || status == ToolStatus::NoCodes) {
            if (status == ToolStatus::Codes && g.bitmap && controller < 255)
                g.bitmap[controller / 8] |= std::uint8_t(1u << (controller % 8));
            Give(ToolKey::Next);
        } else if (status == ToolStatus::CommunicationFailure) {
            Fail("OBDTE: ERROR - Could not enter Recall All mode.\n");
        } else if (status == ToolStatus::NoController) {
            Give(ToolKey::Back);
            g.proc = 20;
        }
        return;
    }
    if (status == ToolStatus::CommunicationFailure) {
        ErrorTrace("OBDTE: ERROR - BACK command failed.\n");
        g.proc = kProcDone;
    } else if (Derived() == OBDTE_STATE_NODE_LIST) {
        g.proc = kProcDone;
    }
}

void StepClearAll()
{
    static constexpr const char* kFailures[] = {
        "OBDTE: ERROR - Could not enter Recall All mode.\n", "OBDTE: ERROR - Could not enter engineering mode.\n",
        "OBDTE: ERROR - Could not clear codes.\n", "OBDTE: ERROR - BACK command failed.\n"};
    const ToolStatus status = Status();
    if (g.proc == 21) {
        Give(ToolKey::SelectController, DIAG_GLOBAL);
        g.proc = 22;
        return;
    }
    if (status == ToolStatus::Working)
        return;
    if (status == ToolStatus::CommunicationFailure) {
        Fail(kFailures[g.proc - 22]);
        return;
    }
    if (g.proc == 22 && status == ToolStatus::NoController) {
        Give(ToolKey::Engineering);
        g.proc = 23;
    } else if (g.proc == 23 && status == ToolStatus::EndOfCodes) {
        Give(ToolKey::Enter);
        g.proc = 24;
    } else if (g.proc == 24 && status == ToolStatus::Cleared) {
        Give(ToolKey::Back);
        g.proc = 25;
    } else if (g.proc == 25 && Derived() == OBDTE_STATE_NODE_LIST) {
        g.proc = kProcDone;
    }
}

void RunProcedure()
{
    if (g.proc == 0)
        return;
    if (g.proc <= 2)
        StepSelectDiagAddr();
    else if (g.proc <= 4)
        StepGetAddressDetails();
    else if (g.proc <= 6)
        StepGoBack();
    else if (g.proc <= 9)
        StepDtcWalk(7);
    else if (g.proc <= 12)
        StepDtcWalk(10);
    else if (g.proc <= 16)
        StepClearDtcs();
    else if (g.proc <= 20)
        StepSummary();
    else if (g.proc <= 25)
        StepClearAll();
    if (g.proc == kProcFailure) {
        Notify(OBDTE_STATE_FAILED);
        g.sm->ShowWorking();
        g.sm->Key(ToolKey::Reset, 0);
        g.proc = 0;
    } else if (g.proc == kProcDone) {
        g.proc = 0;
        DisplayUpdate(true);
    } else if (g.proc > kProcDone) {
        ErrorTrace("OBDTE: ERROR - OBDTE_Task() invalid state\n");
        g.proc = 0;
    }
}

int StartProcedure(int proc)
{
    g.proc = proc;
    g.procCycles = 0;
    g.counted = 0;
    Notify(OBDTE_STATE_BUSY);
    return OBDTE_OK;
}

// Hands a key to the tool for a command that starts work.
int Command(ToolKey key, std::uint32_t argument = 1)
{
    g.sm->ShowWorking();
    g.sm->Key(key, argument);
    Notify(OBDTE_STATE_BUSY);
    return OBDTE_OK;
}

}  // namespace

int OBDTE_Init(IsoStack& stack, std::uint8_t isoNode, const DiagNameFields& name, const char* tla,
               std::uint8_t bus, std::uint8_t address)
{
    std::lock_guard life(g.life);
    if (g.state != OBDTE_STATE_CLOSED)
        return OBDTE_WRONG_STATE;
    std::unique_lock alive(g.alive);
    g.link = std::make_unique<DiagIsoLink>(stack, isoNode, &g.tla);
    g.client = std::make_unique<DiagMemoryAccess>(g.link->Layer(), *g.link);
    g.sm = std::make_unique<OBDTOOL_SM>(g.link->Layer(), *g.client, *g.link);
    g.proc = 0;
    g.kinds.fill(OBDTE_KIND_ABSENT);
    g.kindsFilled = g.engineering = g.skipNext = false;
    g.stack = &stack;
    g.isoNode = isoNode;
    g.ownInstance = std::uint16_t(name.vehicleSystemInstance * 32 + name.functionInstance + 1);
    g.stateFn = nullptr;
    g.reportFn = nullptr;
    g.tla = TlaReads{};
    {
        std::lock_guard lock(g.link->Lock());
        g.link->Layer().Init(name, tla, bus, address);
        g.link->Layer().SetVerbose(g.verbose);
    }
    g.state = OBDTE_STATE_INITIALISED;
    return OBDTE_OK;
}

int OBDTE_Open(OBDTE_StateFn state, OBDTE_ReportFn report)
{
    std::lock_guard life(g.life);
    bool closed = false;
    if (g.state != OBDTE_STATE_INITIALISED || !g.opened.compare_exchange_strong(closed, true))
        return OBDTE_WRONG_STATE;
    {
        std::lock_guard lock(g.link->Lock());
        g.stateFn = state;
        g.reportFn = report;
        g.link->Layer().RegisterReceive(DiagPgn::DM15, &DiagMemoryAccess::OnDm15, g.client.get());
        g.broadcasts = {};
        g.link->Layer().RegisterReceive(DiagPgn::DM1, &OnBroadcastDm1, nullptr);
        g.sm->SetVerbose(g.verbose);
        g.sm->Open();
        g.link->Layer().ScanNodes(true);
    }
    g.wake.emplace(false, "OBDTEWake");
    g.stop = false;
    g.task = TaskDBSpawnTask(TASKDB_GROUP_PLATFORM, kTaskId, TASKDB_NO_INDEX, &TaskEntry);
    if (!g.task) {
        g.opened = false;
        return OBDTE_WRONG_STATE;
    }
    return OBDTE_OK;
}

int OBDTE_Close()
{
    std::lock_guard life(g.life);
    if (g.state == OBDTE_STATE_CLOSED || !g.link)
        return OBDTE_OK;
    g.state = OBDTE_STATE_CLOSING;
    g.waitChanged.notify_all();
    if (g.task) {
        g.stop = true;
        g.wake->Give();
        WaitForThreadExit(g.task);
        g.task = nullptr;
    }
    std::unique_lock alive(g.alive);
    {
        std::lock_guard lock(g.link->Lock());
        g.sm->Close();
        g.client->Clear();
        g.link->Layer().Close();
        g.proc = 0;
        g.stateFn = nullptr;
        g.reportFn = nullptr;
    }
    g.sm.reset();
    g.client.reset();
    g.link.reset();
    g.wake.reset();
    g.stack = nullptr;
    g.opened = false;
    g.state = OBDTE_STATE_CLOSED;
    alive.unlock();
    g.waitChanged.notify_all();
    return OBDTE_OK;
}

int OBDTE_ScanNodes(std::uint8_t, bool markOwnClaimed)
{
    std::shared_lock alive(g.alive);
    if (g.state == OBDTE_STATE_CLOSING || g.state == OBDTE_STATE_CLOSED || !g.link)
        return OBDTE_WRONG_STATE;
    std::lock_guard lock(g.link->Lock());
    g.link->Layer().ScanNodes(markOwnClaimed);
    return OBDTE_OK;
}

int OBDTE_SetSourceAddress(std::uint8_t address)
{
    std::shared_lock alive(g.alive);
    if (g.state == OBDTE_STATE_CLOSING || g.state == OBDTE_STATE_CLOSED || !g.link)
        return OBDTE_WRONG_STATE;
    std::lock_guard lock(g.link->Lock());
    g.link->Layer().SetOwnAddress(address, false);
    return OBDTE_OK;
}

int OBDTE_TLAReadsCompleted()
{
    std::shared_lock alive(g.alive);
    if (!Open() || !g.link)
        return 0;
    std::lock_guard lock(g.link->Lock());
    return g.link->Layer().TlaReadsComplete() ? 1 : 0;
}

int OBDTE_WaitForTLAReadsCompleted(std::uint32_t timeoutMs)
{
    // Woken by each cycle of the engine; the bound is the caller's time-out.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock lock(g.waitLock);
    for (;;) {
        // Between the open and the task's start the engine is not closed.
        if (!g.opened || g.state == OBDTE_STATE_CLOSING)
            return 0;
        lock.unlock();
        const bool done = OBDTE_TLAReadsCompleted() == 1;
        lock.lock();
        if (done)
            return 1;
        if (g.waitChanged.wait_until(lock, end) == std::cv_status::timeout)
            return OBDTE_TLAReadsCompleted();
    }
}

int OBDTE_GetState() { return g.state; }

namespace {

int NumNodes()
{
    if (!Open() || !g.link)
        return 0;
    std::lock_guard lock(g.link->Lock());
    int n = 0;
    for (std::uint32_t slot = 0; slot < DIAG_NODE_SLOTS && n < 254; ++slot)
        if (g.link->Layer().AddressOfSlot(std::uint8_t(slot)) != DIAG_GLOBAL)
            ++n;
    return n;
}

}  // namespace

int OBDTE_GetNumNodes()
{
    std::shared_lock alive(g.alive);
    return NumNodes();
}

int OBDTE_GetNodeInfo(std::uint32_t index, OBDTE_NodeInfo* info)
{
    std::shared_lock alive(g.alive);
    if (!Open() || !g.link)
        return OBDTE_WRONG_STATE;
    if (index >= std::uint32_t(NumNodes()))
        return OBDTE_BAD_INDEX;
    if (!info)
        return OBDTE_MISSING_ARGUMENT;
    std::uint8_t address;
    {
        std::lock_guard lock(g.link->Lock());
        DiagTransport& layer = g.link->Layer();
        // The index counts the slots in use, the own node's first.
        std::uint32_t seen = 0, slot = 0;
        for (; slot < DIAG_NODE_SLOTS; ++slot)
            if (layer.AddressOfSlot(std::uint8_t(slot)) != DIAG_GLOBAL && seen++ == index)
                break;
        if (slot == DIAG_NODE_SLOTS)
            return OBDTE_BAD_INDEX;
        *info = OBDTE_NodeInfo{};
        address = layer.AddressOfSlot(std::uint8_t(slot));
        info->address = address;
        const char* tla = layer.TlaOfSlot(std::uint8_t(slot));
        for (int i = 0; i < 3 && tla[i]; ++i)
            info->tla[i] = tla[i];
        if (slot != 0) {
            info->instance = layer.TlaEntry(std::uint8_t(slot)).instance;
            info->readable = layer.TlaEntry(std::uint8_t(slot)).byMemoryAccess ? 1 : 0;
        } else {
            // The display's own node: its own entry of the stack (the
            // display may hold one address on both buses), readable where a
            // node engine serves it.
            info->instance = g.ownInstance;
            info->readable = g.link->OwnAddressServed() ? 1 : 0;
            info->stackIndex = g.isoNode;
            return OBDTE_OK;
        }
    }
    const std::uint8_t bus = g.stack->GetNodeBus(g.isoNode);
    const std::uint32_t entries = g.stack->GetNumNodes();
    for (std::uint32_t i = 0; i < entries && i < ISO_NODE_TABLE_SIZE; ++i) {
        ISONodeEntry e{};
        if (g.stack->GetNodeEntry(std::uint8_t(i), &e) == 0 && e.inUse && e.address == address && e.bus == bus) {
            info->stackIndex = std::uint16_t(i);
            break;
        }
    }
    return OBDTE_OK;
}

void OBDTE_SetVerbose(bool on)
{
    g.verbose = on;
    std::shared_lock alive(g.alive);
    if (g.link) {
        std::lock_guard lock(g.link->Lock());
        g.link->Layer().SetVerbose(on);
        g.sm->SetVerbose(on);
    }
}

bool OBDTE_GetVerbose() { return g.verbose; }

void OBDTE_Cycle()
{
    std::shared_lock alive(g.alive);
    if (!g.link || !Open())
        return;
    const std::uint8_t address = g.stack->GetNodeAddress(g.isoNode);
    const bool claimed = (g.stack->GetAddressClaimStatus(g.isoNode) & 0x02) != 0;
    {
        std::lock_guard lock(g.link->Lock());
        DiagTransport& layer = g.link->Layer();
        g.link->TakeInProcess();
        if (g.link->OwnAddressServed())
            layer.OrderOwnNode();
        layer.SetOwnAddress(address, claimed);
        layer.StepSessions();
        layer.Flush();
        g.client->Cycle();
        layer.Flush();
        layer.StepTlaPolling();
        layer.Flush();
        layer.StepBroadcast();
        layer.Flush();
        g.sm->Step();
        layer.Flush();
        if (g.sm->TakeDisplayChanged())
            DisplayUpdate(false);
        if (g.verbose && g.state != OBDTE_STATE_CLOSING && g.state != OBDTE_STATE_NODE_LIST)
            DebugPrintf("OBDTE_SM: %d,%d,%d,%d\n", int(g.state), g.proc, int(g.sm->Display().status),
                        int(g.procCycles));
        RunProcedure();
        layer.Flush();
        if (g.proc != 0 && ++g.procCycles > kProcCycleLimit)
            g.proc = kProcFailure;
    }
    g.waitChanged.notify_all();
}

// ---- commands -------------------------------------------------------------------

namespace {

// The API's lock, taken only while the engine is open (the task and the
// layer exist).
struct ApiLock {
    std::shared_lock<std::shared_mutex> alive{g.alive};
    std::unique_lock<std::mutex> lock;
    ApiLock() : lock(g.link ? std::unique_lock<std::mutex>(g.link->Lock()) : std::unique_lock<std::mutex>()) {}
};

bool Ready() { return g.link && g.sm && Open(); }

// The node's place in the tool's browsing order, 255 when its name is not
// known yet.
std::uint8_t PositionOf(std::uint8_t slot)
{
    DiagTransport& layer = g.link->Layer();
    std::uint32_t position = 0;
    for (std::uint8_t s = layer.FirstSlot(); s != DIAG_NO_SLOT && position < DIAG_NODE_SLOTS;
         s = layer.NextSlot(s), ++position)
        if (s == slot)
            return std::uint8_t(position);
    return DIAG_GLOBAL;
}

}  // namespace

int OBDTE_SelectNode(std::uint8_t address, int mode)
{
    ApiLock api;
    if (!Ready() || g.state != OBDTE_STATE_NODE_LIST)
        return OBDTE_WRONG_STATE;
    const std::uint8_t slot = g.link->Layer().SlotOfAddress(address);
    if (slot == DIAG_NO_SLOT || (slot == 0 && !g.link->OwnAddressServed()))
        return OBDTE_UNKNOWN_ADDRESS;
    const std::uint8_t position = PositionOf(slot);
    if (position == DIAG_GLOBAL)
        return OBDTE_TLA_UNKNOWN;
    g.engineering = false;
    if (mode != 0 && mode != 1)
        return OBDTE_BAD_MODE;
    g.sm->InvalidateFlags();
    return Command(mode == 1 ? ToolKey::SelectControllerEngineering : ToolKey::SelectController, position);
}

int OBDTE_EndNodeSession()
{
    ApiLock api;
    if (!Ready() || g.state < OBDTE_STATE_ADDRESS_VIEW)
        return OBDTE_WRONG_STATE;
    g.targetState = OBDTE_STATE_NODE_LIST;
    return StartProcedure(5);
}

int OBDTE_EnterEngineeringMode()
{
    ApiLock api;
    if (!Ready() || g.state != OBDTE_STATE_ADDRESS_VIEW)
        return OBDTE_WRONG_STATE;
    if (!g.sm->SessionOpen() || !g.sm->Readable())
        return OBDTE_NO_ENGINEERING;
    g.engineering = true;
    return Command(ToolKey::Engineering);
}

int OBDTE_SelectDiagAddr(std::uint8_t address)
{
    ApiLock api;
    if (!Ready() || g.state != OBDTE_STATE_ADDRESS_VIEW)
        return OBDTE_WRONG_STATE;
    const bool available = g.engineering ? address <= 252 : address < 255 && g.kinds[address] != OBDTE_KIND_ABSENT;
    if (!available)
        return OBDTE_ADDRESS_NOT_AVAILABLE;
    g.target = address;
    return StartProcedure(1);
}

int OBDTE_GetAddressDetails()
{
    ApiLock api;
    if (!Ready() || g.state != OBDTE_STATE_ADDRESS_VIEW)
        return OBDTE_WRONG_STATE;
    g.startAddress = CurrentAddress();
    return StartProcedure(3);
}

int OBDTE_SendKey(int key)
{
    ApiLock api;
    if (!Ready() || g.state < OBDTE_STATE_ADDRESS_VIEW)
        return OBDTE_WRONG_STATE;
    const std::uint8_t address = CurrentAddress();
    const int kind = address < 255 ? g.kinds[address] : OBDTE_KIND_ABSENT;
    switch (key) {
    case OBDTE_KEY_ENTER:
        if (kind != OBDTE_KIND_EDITABLE && kind != OBDTE_KIND_READ_ONLY_SUBMENU)
            return OBDTE_KEY_NOT_ALLOWED;
        if (g.state == OBDTE_STATE_READ_ONLY_SUBMENU)
            g.skipNext = true;
        return Command(ToolKey::Enter);
    case OBDTE_KEY_NEXT:
        return Command(ToolKey::Next);
    case OBDTE_KEY_PREVIOUS:
        return Command(ToolKey::Previous);
    case OBDTE_KEY_SELECT:
        if (g.state != OBDTE_STATE_READ_ONLY_SUBMENU)
            return OBDTE_KEY_NOT_ALLOWED;
        g.skipNext = true;
        return Command(ToolKey::SubMenuSelect);
    case OBDTE_KEY_ESCAPE:
        if (g.state != OBDTE_STATE_READ_ONLY_SUBMENU && g.state != OBDTE_STATE_EDITABLE)
            return OBDTE_KEY_NOT_ALLOWED;
        return Command(ToolKey::Back);
    default:
        return OBDTE_UNKNOWN_KEY;
    }
}

int OBDTE_WriteValue(std::uint32_t value)
{
    ApiLock api;
    if (!Ready() || g.state != OBDTE_STATE_EDITABLE)
        return OBDTE_WRONG_STATE;
    const std::uint8_t address = CurrentAddress();
    if (address >= 255 || g.kinds[address] != OBDTE_KIND_EDITABLE)
        return OBDTE_NOT_EDITABLE;
    return Command(ToolKey::Enter, value);
}

int OBDTE_GoBack()
{
    ApiLock api;
    if (!Ready() || g.state < OBDTE_STATE_ADDRESS_VIEW)
        return OBDTE_WRONG_STATE;
    g.targetState = OBDTE_STATE_ADDRESS_VIEW;
    return StartProcedure(5);
}

int OBDTE_GetCurrentDiagAddr()
{
    ApiLock api;
    if (!Ready() || g.state < OBDTE_STATE_ADDRESS_VIEW)
        return 255;
    return CurrentAddress();
}

int OBDTE_GetDiagAddrTable(int* table)
{
    ApiLock api;
    if (!Ready() || g.state < OBDTE_STATE_ADDRESS_VIEW || !table) {
        DebugPrintf("OBDTE_GetDiagAddrTable failed, OBDTE_State=%d\n", int(g.state));
        return 0;
    }
    const std::size_t n = g.engineering ? 253 : 255;
    std::copy_n(g.kinds.begin(), n, table);
    if (g.engineering)
        return 253;
    return int(std::count_if(g.kinds.begin(), g.kinds.end(), [](int k) { return k != OBDTE_KIND_ABSENT; }));
}

int OBDTE_GetDTCSummary(std::uint8_t* bitmap)
{
    ApiLock api;
    if (!Ready() || g.state != OBDTE_STATE_NODE_LIST)
        return OBDTE_WRONG_STATE;
    if (!bitmap)
        return OBDTE_MISSING_ARGUMENT;
    g.bitmap = bitmap;
    return StartProcedure(17);
}

int OBDTE_ClearAllDTCs()
{
    ApiLock api;
    if (!Ready() || g.state != OBDTE_STATE_NODE_LIST)
        return OBDTE_WRONG_STATE;
    return StartProcedure(21);
}

int OBDTE_GetNumDTCs()
{
    ApiLock api;
    if (!Ready() || g.state != OBDTE_STATE_ADDRESS_VIEW)
        return OBDTE_WRONG_STATE;
    if (CurrentAddress() != 1)
        return OBDTE_NOT_AT_ADDRESS_1;
    g.codes = nullptr;
    g.wanted = 0;
    return StartProcedure(7);
}

int OBDTE_GetDTCs(std::uint32_t count, OBDTE_DTC* codes)
{
    ApiLock api;
    if (!Ready() || g.state != OBDTE_STATE_ADDRESS_VIEW)
        return OBDTE_WRONG_STATE;
    if (count == 0 || !codes)
        return OBDTE_MISSING_ARGUMENT;
    if (CurrentAddress() != 1)
        return OBDTE_NOT_AT_ADDRESS_1;
    g.codes = codes;
    g.wanted = count;
    return StartProcedure(10);
}

int OBDTE_ClearDTCs()
{
    ApiLock api;
    if (!Ready() || g.state != OBDTE_STATE_ADDRESS_VIEW)
        return OBDTE_WRONG_STATE;
    if (CurrentAddress() != 1)
        return OBDTE_NOT_AT_ADDRESS_1;
    return StartProcedure(13);
}

int OBDTE_GetBroadcastDTCs(std::uint8_t address, std::uint32_t count, OBDTE_DTC* codes, std::uint32_t* filled)
{
    ApiLock api;
    if (!Ready())
        return OBDTE_WRONG_STATE;
    if (!filled || (count && !codes))
        return OBDTE_MISSING_ARGUMENT;
    if (address >= 255 || !g.broadcasts[address].heard)
        return OBDTE_UNKNOWN_ADDRESS;
    const Engine::Broadcast& b = g.broadcasts[address];
    *filled = std::min(count, b.count);
    std::copy_n(b.codes.begin(), *filled, codes);
    return OBDTE_OK;
}
