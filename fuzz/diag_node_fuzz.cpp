// The display's diagnosable node (the engine a service tool reads and
// writes through memory access) driven by a stream of steps read from the
// input: memory access requests and data from a tool, messages of every
// group the layer takes, requests, fault reports and engine cycles. The node
// serves an address table of every type with values of every width and a
// stored-fault file. Checked: every message it hands the stack fits the
// layer's buffer and can be read whole, and a value written by a tool is no
// longer than it was announced.
#include "DiagnosticEngines/OBDNE.hpp"
#include "DiagFuzzSupport.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerClock.hpp"

#include <algorithm>
#include <thread>
#include <vector>

namespace {

using Port = fuzzsupport::CheckingDiagPort;
using Reader = fuzzsupport::StepReader;

constexpr std::uint8_t kOwn = 0x26;
constexpr std::uint8_t kTool = 0xF9;
constexpr std::uint32_t kSlots = 4;

std::vector<std::uint8_t> g_file;
std::uint8_t g_conditions = 0;

int OnFile(int direction, std::uint32_t offset, std::uint32_t length, std::uint8_t* data)
{
    if (g_file.size() < offset + length)
        g_file.resize(offset + length);
    if (direction == 1)
        std::copy_n(g_file.begin() + offset, length, data);
    else
        std::copy_n(data, length, g_file.begin() + offset);
    return 1;
}
int OnCondition(int index) { return g_conditions >> (index & 7) & 1; }
std::uint32_t OnHours() { return 1234; }
int OnRead(std::uint32_t address, std::uint8_t* bytes, std::uint8_t* length)
{
    if (address % 5 == 4)
        return 0;
    const std::uint8_t n = std::uint8_t(address % 17);
    for (std::uint8_t i = 0; i < n; ++i)
        bytes[i] = std::uint8_t('0' + (address + i) % 10);
    *length = n;
    return 1;
}
int OnChanged(std::uint32_t address) { return int(address & 1); }
int OnWrite(std::uint32_t, const std::uint8_t* bytes, std::uint8_t length)
{
    if (length > 0) {
        volatile std::uint8_t last = bytes[length - 1];
        (void)last;
    }
    return 1;
}

OBDNE_AddressRecord Address(std::uint32_t address, std::uint32_t type, std::uint8_t level, std::uint16_t flags,
                            std::uint8_t width, std::uint8_t cls)
{
    return {1, address, type, level, cls, flags, width, {0, 0, 0}};
}

const std::vector<OBDNE_AddressRecord>& Addresses()
{
    static const std::vector<OBDNE_AddressRecord> table = {
        Address(0, 0, 255, 0, 0, 0),
        Address(1, 1, 255, 0, 0, 0),
        Address(2, OBDNE_TYPE_STATUS_SUMMARY, 255, 0, 0, 1),
        Address(3, OBDNE_TYPE_SPECIAL, 1, 0, 0, 2),
        Address(4, OBDNE_TYPE_SUBMENU, 0, 0, 0, 0),
        Address(5, OBDNE_TYPE_SUBMENU_READ_ONLY, 1, 0, 0, 3),
        Address(10, 0, 255, 0, 5, 1),
        Address(11, 0, 2, OBDNE_FORMAT_SIGNED, 4, 0),
        Address(12, 0, 3, OBDNE_FORMAT_ONE_DECIMAL, 6, 15),
        Address(13, 0, 1, OBDNE_FORMAT_TWO_DECIMALS | OBDNE_FORMAT_SIGNED, 8, 0),
        Address(20, 0, 1, OBDNE_FORMAT_TEXT, 10, 0),
        Address(21, 1, 2, OBDNE_FORMAT_TEXT, 16, 4),
    };
    return table;
}

const std::vector<OBDNE_FaultRecord>& Faults()
{
    static const std::vector<OBDNE_FaultRecord> faults = {
        {1, 100, 3, 3, 1, 0, 0, 1},  {1, 200, 5, 4, 0, 100, 0, 1}, {1, 0x7FFFF, 31, 1, 2, 0, 200, 0},
        {1, 300, 0, 0, 3, 50, 50, 1}, {0, 0, 0, 0, 0, 0, 0, 0},
    };
    return faults;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::Prepare();
    static const bool tasks = [] {
        // The node's task is spawned from the platform's task table.
        OSWrapperInit();
        TaskDBLoadTaskParams(TASKDB_GROUP_PLATFORM, TaskDBPlatformTasks);
        return true;
    }();
    (void)tasks;
    // The clock stands: the node's own task never runs a cycle, so that the
    // steps below alone decide what happens.
    static SteppedClock clock{1000};
    TimerServiceSetClock(&clock);
    Port port;
    g_file.assign(OBDNE_FaultFileSize(kSlots), 0);
    g_conditions = 0;
    DiagNameFields name;
    if (OBDNE_Init(port, name, "NOD", 0, kOwn) != OBDNE_OK)
        fuzzsupport::Fail("the node does not start");
    OBDNE_SetAddressCallbacks(&OnRead, &OnChanged, &OnWrite);
    if (OBDNE_Start(std::uint32_t(Addresses().size()), Addresses().data(), std::uint32_t(Faults().size()), kSlots, 1,
                    Faults().data(), nullptr, &OnFile, &OnCondition, &OnHours) != OBDNE_OK)
        fuzzsupport::Fail("the node does not take its tables");
    while (OBDNE_GetState() < OBDNE_STATE_RUNNING)
        std::this_thread::yield();

    Reader input(data, size);
    std::vector<std::uint8_t> message;
    // The message's bytes from the input, from the tool (or the address
    // beside it) to the node (or to all), as `how`'s top bits say.
    const auto receive = [&](std::uint32_t pgn, std::uint8_t how, std::size_t length) {
        message.resize(length);
        for (auto& b : message)
            b = input.Byte();
        OBDNE_Receive(pgn, how & 0x40 ? std::uint8_t(kTool - 1) : kTool, how & 0x80 ? DIAG_GLOBAL : kOwn,
                      message.data(), std::uint32_t(message.size()));
    };
    for (int step = 0; input.More() && step < 4096; ++step) {
        const std::uint8_t op = input.Byte();
        switch (op % 6) {
        case 0:
        case 1: {
            // A tool's memory access request or data, mostly whole frames.
            const std::uint8_t how = input.Byte();
            const std::uint32_t pgn = how & 1 ? DiagPgnOf(DiagPgn::DM16) : DiagPgnOf(DiagPgn::DM14);
            std::size_t length = how & 2 ? (how >> 2) % 9 : 8;
            if (how >= 0xF0)
                length = std::size_t(input.Byte()) * 7;  // a message the stack put together
            receive(pgn, how, length);
            break;
        }
        case 2: {
            // A message of any group the layer takes.
            const std::uint8_t how = input.Byte();
            const std::uint32_t pgn = DiagPgnOf(DiagPgn(input.Byte() % std::uint8_t(DiagPgn::Last)));
            receive(pgn, how, how % 12);
            break;
        }
        case 3:
            OBDNE_OnRequest(DiagPgnOf(DiagPgn(input.Byte() % std::uint8_t(DiagPgn::Last))), kTool);
            break;
        case 4: {
            const std::uint8_t how = input.Byte();
            OBDNE_FaultSetStatus(how % Faults().size(), how & 0x80);
            if (how & 0x40)
                OBDNE_FaultClear(how % Faults().size());
            g_conditions = input.Byte();
            port.refuse = how & 0x20;
            break;
        }
        default: {
            const int cycles = 1 + input.Byte() % 64;
            for (int i = 0; i < cycles; ++i)
                OBDNE_Cycle();
            break;
        }
        }
    }
    port.refuse = false;
    for (int i = 0; i < 200; ++i)
        OBDNE_Cycle();
    OBDNE_Stop();
    return 0;
}
