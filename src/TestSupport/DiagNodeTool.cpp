// A diagnosable controller on a bus over the UDP bridge or SocketCAN, for
// the service tools to read: it serves the addresses of its table file,
// switches its faults and changes its values by lines on standard input
// ("on SPN FMI", "off SPN FMI", "set ADDRESS VALUE", "quit"; a tool's DM11
// switches them all off), and prints every diagnostic frame it sends, every
// change of its tool session and every value a tool writes to it. It runs until "quit", SIGINT or SIGTERM (the end of
// standard input alone does not stop it). Exit status 0 after a normal stop,
// 1 when it could not start, 2 for a bad command line.

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport/DiagNode.hpp"
#include "TestSupport/ToolCommandLine.hpp"
#include "TestSupport/WaitFor.hpp"
#include "TimerService/TimerService.hpp"

namespace {

int Usage()
{
    std::fprintf(stderr,
                 "usage: diag_node --udp LOCAL0 PEER0 LOCAL1 PEER1 | --socketcan IF0 IF1\n"
                 "                 --table FILE [--address A] [--name NAME64] [--tla ABC] [--bus 0|1]\n"
                 "                 [--ecu-id TEXT] [--software-id TEXT] [--protocol BYTE] [--certification HEX]\n"
                 "                 [--on SPN:FMI]...\n"
                 "Claims address A (default 0x30, which no function of the display claims) with\n"
                 "NAME64 (16 hexadecimal digits; default an implement's NAME of the tool's own;\n"
                 "two nodes on one bus need two) and serves the addresses of FILE:\n"
                 "  ADDRESS TYPE LEVEL CLASS FLAGS WIDTH VALUE   (LEVEL - for none; for a text\n"
                 "                                               the value is the rest of the line)\n"
                 "  (TYPE 5 an input address, which a tool writes: each write prints\n"
                 "  \"write ADDRESS = VALUE\"; LEVEL 1-3 offers an address in engineering mode only)\n"
                 "  fault SPN FMI LAMP LATCH DELAYMS [BLANKMS]\n"
                 "Standard input: \"on SPN FMI\", \"off SPN FMI\", \"set ADDRESS VALUE\", \"quit\";\n"
                 "--on switches a fault on at start.\n"
                 "The identification options answer the requests for 64965 (TEXT of \"*\"-ended\n"
                 "fields), 65242 (the same, after its field count), 64818 and 64834 (HEX: the\n"
                 "data bytes, 16 digits for the standard's 8 bytes).\n");
    return 2;
}

void Say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    // Every thread started from here on leaves the stop signals to sigwait.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    CANControllerConfig controller;
    controller.deviceName = "SPIDiagNode:";
    controller.rxQueueName = "DiagNodeRx";
    controller.txQueueNames[0] = "DiagNodeTx1";
    controller.txQueueNames[1] = "DiagNodeTx2";
    int i = 1;
    if (!testsupport::ToolBusOption(argc, argv, i, controller))
        return Usage();
    unsigned long address = 0x30, bus = 0;
    std::uint64_t name = 0;
    std::string tla = "DGN", tablePath;
    testsupport::DiagNodeIdentification identification;
    std::vector<std::string> switchedOn;
    for (; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc)
            return Usage();
        const char* value = argv[++i];
        if (option == "--address") {
            if (!testsupport::ToolNumber(value, 253, &address))
                return Usage();
        } else if (option == "--name") {
            char* end = nullptr;
            name = std::strtoull(value, &end, 16);
            if (end == value || *end != 0 || name == 0)
                return Usage();
        } else if (option == "--tla") {
            tla = value;
            if (tla.size() != 3)
                return Usage();
        } else if (option == "--bus") {
            if (!testsupport::ToolNumber(value, 1, &bus))
                return Usage();
        } else if (option == "--table") {
            tablePath = value;
        } else if (option == "--on") {
            std::string fault = value;
            const std::size_t colon = fault.find(':');
            if (colon == std::string::npos)
                return Usage();
            fault[colon] = ' ';
            switchedOn.push_back("on " + fault);
        } else if (option == "--ecu-id") {
            identification.ecu = value;
        } else if (option == "--software-id") {
            identification.software = value;
        } else if (option == "--protocol") {
            unsigned long protocol = 0;
            if (!testsupport::ToolNumber(value, 255, &protocol))
                return Usage();
            identification.protocol = int(protocol);
        } else if (option == "--certification") {
            const std::string hex = value;
            if (hex.empty() || hex.size() % 2 != 0 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                return Usage();
            for (std::size_t at = 0; at < hex.size(); at += 2)
                identification.certification.push_back(std::uint8_t(std::stoul(hex.substr(at, 2), nullptr, 16)));
        } else {
            return Usage();
        }
    }
    if (tablePath.empty())
        return Usage();
    std::ifstream file(tablePath);
    if (!file) {
        std::fprintf(stderr, "diag_node: cannot read %s\n", tablePath.c_str());
        return 2;
    }
    testsupport::DiagNodeTable table;
    std::string error;
    if (!testsupport::ParseDiagNodeTable(file, table, error)) {
        std::fprintf(stderr, "diag_node: %s: %s\n", tablePath.c_str(), error.c_str());
        return 2;
    }

    if (!testsupport::ToolStartPlatform())
        return 1;
    int status = 0;
    {
        testsupport::DiagNode node(&Say);
        const bool started = node.StartNode(controller, std::uint8_t(bus), std::uint8_t(address), 7, name);
        const bool claimed = started && testsupport::WaitFor([&] { return node.IsClaimed(); },
                                                             std::chrono::seconds(3), std::chrono::milliseconds(5));
        char text[48];
        std::snprintf(text, sizeof text, "claim: %s 0x%02X", claimed ? "ok" : "FAILED", node.Address());
        Say(text);
        node.SetIdentification(identification);
        const int rc = claimed ? node.StartEngine(tla, table) : -1;
        if (rc != OBDNE_OK) {
            if (claimed)
                Say("start: FAILED (node engine " + std::to_string(rc) + ")");
            status = 1;
        } else {
            Say("ready: " + tla + ", " + std::to_string(table.addresses.size()) + " addresses, " +
                std::to_string(table.faults.size()) + " faults");
            for (const std::string& line : switchedOn)
                Say(node.Command(line));
            // Standard input is read on a thread of its own; the main thread
            // only waits for a stop signal, which "quit" sends too.
            // The reader outlives the node when it sits in a read at the stop:
            // it touches the node only under the lock and before `stopping`.
            struct Shared {
                std::mutex lock;
                bool stopping = false;
            };
            auto shared = std::make_shared<Shared>();
            std::thread reader([shared, &node] {
                std::string line;
                while (std::getline(std::cin, line)) {
                    if (line == "quit") {
                        kill(getpid(), SIGTERM);
                        return;
                    }
                    std::lock_guard lock(shared->lock);
                    if (shared->stopping)
                        return;
                    if (!line.empty())
                        Say(node.Command(line));
                }
            });
            int signal = 0;
            sigwait(&stopSignals, &signal);
            Say("stop");
            {
                std::lock_guard lock(shared->lock);
                shared->stopping = true;
            }
            reader.detach();
        }
        node.Stop();
    }
    TimerServiceExit();
    return status;
}
