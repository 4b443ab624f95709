// A command-line service tool on a bus over the UDP bridge or SocketCAN,
// built on the tool engine: "nodes" lists the controllers of the bus with
// their three-letter names; "addresses", "read" and "write" open a session
// with one controller and show or set its diagnostic addresses; "dtcs" and
// "clear" read and clear its trouble codes. Exit status 0 when the command
// did its work, 1 when it failed, 2 for a bad command line.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <vector>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

#include "DiagnosticEngines/OBDTE.hpp"
#include "ISO11783/ISOStack.hpp"
#include "TestSupport/ScriptedNode.hpp"
#include "TestSupport/ToolCommandLine.hpp"
#include "TestSupport/WaitFor.hpp"
#include "TimerService/TimerService.hpp"

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: diag_tool --udp LOCAL0 PEER0 LOCAL1 PEER1 | --socketcan IF0 IF1\n"
                         "                 [--address A] [--bus 0|1] [--verbose] [--engineering] [--hold] COMMAND\n"
                         "Claims address A (default 0xF9) on the bus, then COMMAND (with --hold a session's\n"
                         "command waits, once the names are read, for a line on standard input):\n"
                         "  nodes                 the controllers with their three-letter names\n"
                         "  addresses NODE        the diagnostic addresses of a controller and their values\n"
                         "  read NODE N           the value of address N\n"
                         "  write NODE N VALUE    writes VALUE to the editable address N (--engineering\n"
                         "                        enters engineering mode first)\n"
                         "  dtcs NODE             the trouble codes of a controller\n"
                         "  clear NODE            clears them\n");
    return 2;
}

void Say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

int Nodes()
{
    if (OBDTE_WaitForTLAReadsCompleted(15000) != 1) {
        Say("nodes: FAILED (the names were not all read)");
        return 1;
    }
    const int count = OBDTE_GetNumNodes();
    int others = 0;
    for (int i = 0; i < count; ++i) {
        OBDTE_NodeInfo info;
        if (OBDTE_GetNodeInfo(std::uint32_t(i), &info) != OBDTE_OK)
            continue;
        char line[96];
        std::snprintf(line, sizeof line, "node 0x%02X %s%s%s", info.address, info.tla, i == 0 ? " (this tool)" : "",
                      i > 0 && info.readable ? " diagnostic addresses readable" : "");
        Say(line);
        others += i > 0;
    }
    Say("nodes: " + std::to_string(others) + (others == 1 ? " controller" : " controllers"));
    return others > 0 ? 0 : 1;
}

// The engine's state and last report, given on its task.
struct Seen {
    std::mutex m;
    std::condition_variable changed;
    int state = OBDTE_STATE_CLOSED;
    OBDTE_ReportRecord report{};
    std::uint32_t reports = 0;
    int count = -1;
};
Seen g_seen;

void OnState(int state)
{
    std::lock_guard lock(g_seen.m);
    g_seen.state = state;
    g_seen.changed.notify_all();
}

void OnReport(const OBDTE_ReportRecord* r)
{
    std::lock_guard lock(g_seen.m);
    g_seen.report = *r;
    ++g_seen.reports;
    if (r->fieldCount == 1 && r->fields[0].type == OBDTE_FIELD_DTC_COUNT)
        g_seen.count = r->fields[0].value;
    g_seen.changed.notify_all();
}

// The state once the command has left "busy"; -1 after the time-out.
int Settle(std::chrono::milliseconds timeout = std::chrono::seconds(15))
{
    std::unique_lock lock(g_seen.m);
    const bool settled = g_seen.changed.wait_for(lock, timeout, [] {
        return OBDTE_GetState() != OBDTE_STATE_BUSY && g_seen.state == OBDTE_GetState();
    });
    return settled ? OBDTE_GetState() : -1;
}

struct Request {
    std::string command;
    unsigned long node = 0;
    unsigned long address = 0;
    unsigned long value = 0;
    bool engineering = false;
    bool hold = false;
};

bool Failed(const std::string& what, int result)
{
    if (result == OBDTE_OK && OBDTE_GetState() != OBDTE_STATE_FAILED)
        return false;
    Say(what + ": FAILED (" + (result == OBDTE_OK ? "no answer" : "refused " + std::to_string(result)) + ")");
    return true;
}

// Runs a command of the engine and waits until it has settled in want.
bool Step(const std::string& what, int result, int want = OBDTE_STATE_ADDRESS_VIEW)
{
    if (Failed(what, result))
        return false;
    const int state = Settle();
    if (state != want) {
        Say(what + ": FAILED (state " + std::to_string(state) + ")");
        return false;
    }
    return true;
}

bool ShowAddress(unsigned long address)
{
    std::uint32_t before;
    {
        std::lock_guard lock(g_seen.m);
        before = g_seen.reports;
    }
    if (!Step("address " + std::to_string(address), OBDTE_SelectDiagAddr(std::uint8_t(address))))
        return false;
    // The report of the address follows the state that ends the command.
    std::string text;
    {
        std::unique_lock lock(g_seen.m);
        g_seen.changed.wait_for(lock, std::chrono::seconds(5), [&] {
            return g_seen.reports != before && g_seen.report.address == address;
        });
        text = g_seen.report.text;
    }
    char line[96];
    std::snprintf(line, sizeof line, "address %lu: %s", address, text.c_str());
    Say(line);
    return true;
}

int Session(const Request& r)
{
    if (OBDTE_WaitForTLAReadsCompleted(15000) != 1) {
        Say("session: FAILED (the names were not all read)");
        return 1;
    }
    if (r.hold) {
        // Lets a test have another tool take its session with the
        // controller first: this tool's claim is long over by then.
        Say("names: read, holding");
        std::string line;
        std::getline(std::cin, line);
    }
    if (!Step("session", OBDTE_SelectNode(std::uint8_t(r.node), 0)))
        return 1;
    char line[64];
    std::snprintf(line, sizeof line, "session: open with 0x%02lX", r.node);
    Say(line);
    int status = 1;
    if (r.engineering && !Step("engineering", OBDTE_EnterEngineeringMode())) {
        status = 1;
    } else if (r.command == "addresses") {
        int table[255] = {};
        OBDTE_GetDiagAddrTable(table);
        int shown = 0;
        for (unsigned long a = 1; a <= 252; ++a) {
            if (table[a] == OBDTE_KIND_ABSENT)
                continue;
            if (a == 1) {
                Say("address 1: trouble codes");
            } else if (!ShowAddress(a)) {
                shown = -1;
                break;
            }
            shown += shown >= 0;
        }
        if (shown >= 0)
            Say("addresses: " + std::to_string(shown));
        status = shown > 0 ? 0 : 1;
    } else if (r.command == "read") {
        status = ShowAddress(r.address) ? 0 : 1;
    } else if (r.command == "write") {
        if (ShowAddress(r.address) && Step("enter", OBDTE_SendKey(OBDTE_KEY_ENTER), OBDTE_STATE_EDITABLE) &&
            Step("write", OBDTE_WriteValue(std::uint32_t(r.value)))) {
            std::snprintf(line, sizeof line, "write: address %lu = %lu", r.address, r.value);
            Say(line);
            status = 0;
        }
    } else if (r.command == "dtcs" || r.command == "clear") {
        std::vector<OBDTE_DTC> codes(30);
        if (Step("trouble codes", OBDTE_SelectDiagAddr(1))) {
            if (r.command == "clear") {
                if (Step("clear", OBDTE_ClearDTCs())) {
                    Say("clear: done");
                    status = 0;
                }
            } else {
                {
                    std::lock_guard lock(g_seen.m);
                    g_seen.count = -1;
                }
                if (Step("dtcs", OBDTE_GetDTCs(std::uint32_t(codes.size()), codes.data()))) {
                    int count;
                    {
                        std::lock_guard lock(g_seen.m);
                        count = g_seen.count;
                    }
                    for (int i = 0; i < count; ++i) {
                        char text[96];
                        std::snprintf(text, sizeof text, "dtc SPN %u FMI %u count %u %s", unsigned(codes[i].spn),
                                      unsigned(codes[i].fmi), unsigned(codes[i].occurrences),
                                      codes[i].active ? "active" : "previously active");
                        Say(text);
                    }
                    Say("dtcs: " + std::to_string(count));
                    status = count >= 0 ? 0 : 1;
                }
            }
        }
    }
    // Ends the controller's session (writes 0 to its pointer 0).
    if (OBDTE_GetState() >= OBDTE_STATE_ADDRESS_VIEW && OBDTE_EndNodeSession() == OBDTE_OK)
        Settle();
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    CANControllerConfig controller;
    controller.deviceName = "SPIDiagTool:";
    controller.rxQueueName = "DiagToolRx";
    controller.txQueueNames[0] = "DiagToolTx1";
    controller.txQueueNames[1] = "DiagToolTx2";
    int i = 1;
    if (!testsupport::ToolBusOption(argc, argv, i, controller))
        return Usage();
    unsigned long address = 0xF9, bus = 0;
    bool verbose = false;
    Request request;
    std::vector<std::string> words;
    for (; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--verbose") {
            verbose = true;
        } else if (word == "--engineering") {
            request.engineering = true;
        } else if (word == "--hold") {
            request.hold = true;
        } else if (word == "--address" && i + 1 < argc) {
            if (!testsupport::ToolNumber(argv[++i], 253, &address))
                return Usage();
        } else if (word == "--bus" && i + 1 < argc) {
            if (!testsupport::ToolNumber(argv[++i], 1, &bus))
                return Usage();
        } else {
            words.push_back(word);
        }
    }
    if (words.empty())
        return Usage();
    request.command = words[0];
    const std::size_t arguments = request.command == "nodes"                                 ? 0
                                  : request.command == "read"                                ? 2
                                  : request.command == "write"                               ? 3
                                  : request.command == "addresses" || request.command == "dtcs" ||
                                          request.command == "clear"
                                      ? 1
                                      : 99;
    if (words.size() != arguments + 1)
        return Usage();
    if (arguments >= 1 && !testsupport::ToolNumber(words[1].c_str(), 253, &request.node))
        return Usage();
    if (arguments >= 2 && !testsupport::ToolNumber(words[2].c_str(), 252, &request.address))
        return Usage();
    if (arguments >= 3 && !testsupport::ToolNumber(words[3].c_str(), 0xFFFFFFFFul, &request.value))
        return Usage();

    if (!testsupport::ToolStartPlatform())
        return 1;
    int status = 1;
    {
        testsupport::ScriptedNode node;
        const bool started = node.Start(controller, std::uint8_t(bus), std::uint8_t(address), 0x4D05, 8);
        const bool claimed = started && testsupport::WaitFor([&] { return node.IsClaimed(); },
                                                             std::chrono::seconds(3), std::chrono::milliseconds(5));
        char text[48];
        std::snprintf(text, sizeof text, "claim: %s 0x%02X", claimed ? "ok" : "FAILED", node.Address());
        Say(text);
        if (claimed) {
            // Who is there: every controller claims again, and the stack notes it.
            const std::uint8_t who[3] = {0x00, 0xEE, 0x00};
            node.stack->SendPGN(6, 0xEA00, 0xFF, who, 3, node.node);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            DiagNameFields name;
            name.identityNumber = 0x4D05;
            name.manufacturerCode = 0x2AB;
            name.function = 130;
            name.industryGroup = 2;
            name.arbitraryAddressCapable = true;
            OBDTE_SetVerbose(verbose);
            if (OBDTE_Init(*node.stack, node.node, name, "DTL", std::uint8_t(bus), node.Address()) == OBDTE_OK &&
                OBDTE_Open(&OnState, &OnReport) == OBDTE_OK)
                status = request.command == "nodes" ? Nodes() : Session(request);
            else
                Say("start: FAILED (tool engine)");
            OBDTE_Close();
        }
        node.Stop();
    }
    TimerServiceExit();
    return status;
}
