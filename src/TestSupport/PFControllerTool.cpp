// A controller on the implement bus of a running program, over the UDP
// bridge or SocketCAN: it claims its address with the NAME it is given,
// answers the display's status query with its information and plays the
// controller's side of the reprogramming sessions, storing the program
// records it receives in a file. It runs until SIGTERM or SIGINT; exit
// status 0, 1 when its node could not start, 2 for a bad command line.

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "TestSupport/ScriptedPFController.hpp"
#include "TestSupport/ToolCommandLine.hpp"

namespace {

// Set by the signal handler and polled by main; the handler does nothing else, because printing or
// stopping the node is not allowed in signal context.
std::atomic<bool> g_stop{false};

void OnSignal(int) { g_stop = true; }

int Usage()
{
    std::fprintf(stderr,
                 "usage: pf_controller (--udp LOCAL0 PEER0 LOCAL1 PEER1 | --socketcan IF0 IF1)\n"
                 "         --address A --name NAME64 [--bus 0|1] [--store FILE]\n"
                 "         [--app-version V] [--boot-version V] [--part P] [--kind K] [--language N:VERSION]...\n"
                 "         [--fail-at N [--fail-code D1:D2]] [--silent] [--boot-mode]\n"
                 "Claims A with the NAME (hexadecimal) on the bus (1 unless told), answers the status query\n"
                 "and plays the controller's side of the sessions. --fail-at answers record N with the\n"
                 "failure D1 D2 (3:1 unless told), --silent answers no session frame, --boot-mode answers the\n"
                 "query as a controller in boot mode. The program records go to FILE as they arrive.\n");
    return 2;
}

// Takes the argument after an option as its value and leaves i on it, so the loop's own step moves
// past it. With no argument left, i and out stay unchanged and the false result sends the option
// on to the usage branch.
bool Text(int argc, char** argv, int& i, std::string& out)
{
    if (i + 1 >= argc)
        return false;
    out = argv[++i];
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    CANControllerConfig controller;
    controller.deviceName = "SPIPFCtl:";
    controller.rxQueueName = "PFCtlRx";
    controller.txQueueNames[0] = "PFCtlTx1";
    controller.txQueueNames[1] = "PFCtlTx2";
    int i = 1;
    // The bus option has to come first: the loop below does not know --udp or --socketcan and
    // would answer them with the usage text.
    if (!testsupport::ToolBusOption(argc, argv, i, controller))
        return Usage();
    testsupport::PFControllerConfig config;
    bool haveAddress = false;
    bool haveName = false;
    unsigned long bus = 1;
    // Several branches have empty bodies because their condition already stores the value. A
    // condition that fails after moving i is harmless: the later branches compare the copy in
    // option, so none matches and the last else ends the run. A repeated option overwrites the
    // earlier value, except --language, which adds an entry each time.
    for (; i < argc; ++i) {
        const std::string option = argv[i];
        unsigned long number = 0;
        std::string text;
        if (option == "--address" && i + 1 < argc && testsupport::ToolNumber(argv[++i], 253, &number)) {
            config.address = static_cast<std::uint8_t>(number);
            haveAddress = true;
        } else if (option == "--name" && Text(argc, argv, i, text)) {
            // Base 16 takes the NAME with or without 0x. An empty text, trailing characters such
            // as the G in 12G4, and a value of zero are all refused.
            char* end = nullptr;
            config.name = std::strtoull(text.c_str(), &end, 16);
            if (end == text.c_str() || *end != 0 || config.name == 0)
                return Usage();
            haveName = true;
        } else if (option == "--bus" && i + 1 < argc && testsupport::ToolNumber(argv[++i], 1, &bus)) {
        } else if (option == "--store" && Text(argc, argv, i, config.storePath)) {
        } else if (option == "--app-version" && Text(argc, argv, i, config.applicationVersion)) {
        } else if (option == "--boot-version" && Text(argc, argv, i, config.bootVersion)) {
        } else if (option == "--part" && Text(argc, argv, i, config.partNumber)) {
        } else if (option == "--kind" && i + 1 < argc && testsupport::ToolNumber(argv[++i], 0xFFFF, &number)) {
            config.kind = static_cast<std::uint16_t>(number);
        } else if (option == "--language" && Text(argc, argv, i, text)) {
            // Splits at the first colon, so 3:1.2:b is language 3 with version 1.2:b, and a
            // version may itself contain colons.
            const std::size_t colon = text.find(':');
            if (colon == std::string::npos || !testsupport::ToolNumber(text.substr(0, colon).c_str(), 0xFFFF, &number))
                return Usage();
            config.languages.emplace_back(static_cast<std::uint16_t>(number), text.substr(colon + 1));
        } else if (option == "--fail-at" && i + 1 < argc && testsupport::ToolNumber(argv[++i], 1000000, &number)) {
            config.failAt = static_cast<unsigned>(number);
        } else if (option == "--fail-code" && Text(argc, argv, i, text)) {
            // Both halves must parse before either is stored. The code is kept whether or not
            // --fail-at is given, and the two may come in either order.
            unsigned long d1 = 0, d2 = 0;
            const std::size_t colon = text.find(':');
            if (colon == std::string::npos || !testsupport::ToolNumber(text.substr(0, colon).c_str(), 255, &d1) ||
                !testsupport::ToolNumber(text.substr(colon + 1).c_str(), 255, &d2))
                return Usage();
            config.failD1 = static_cast<std::uint8_t>(d1);
            config.failD2 = static_cast<std::uint8_t>(d2);
        } else if (option == "--silent") {
            config.silent = true;
        } else if (option == "--boot-mode") {
            config.bootMode = true;
        } else {
            return Usage();
        }
    }
    // Address and NAME have no usable default. Checking them here ends a bad command line before
    // the platform is started.
    if (!haveAddress || !haveName)
        return Usage();
    if (!testsupport::ToolStartPlatform())
        return 1;
    // Declared before peer, so it is destroyed after it, on the early return below as well.
    const testsupport::ToolPlatformStop platformStop;
    // Installed before the node starts, so a signal arriving during the start is remembered in
    // g_stop and the loop ends at its first check.
    std::signal(SIGTERM, &OnSignal);
    std::signal(SIGINT, &OnSignal);

    testsupport::ScriptedPFController peer;
    if (!peer.Start(controller, config, 6, static_cast<std::uint8_t>(bus))) {
        std::printf("pf controller: could not start at 0x%02x\n", unsigned(config.address));
        return 1;
    }
    std::printf("pf controller: started at 0x%02x\n", unsigned(config.address));
    // Output to a pipe or file is buffered in full, so without the flush a script waiting for this
    // line would not see it.
    std::fflush(stdout);
    std::size_t told = 0;
    int queries = 0;
    while (!g_stop.load()) {
        // A tool beside a program, not a test: it looks twenty times a second.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Compares totals, so queries that arrive between two looks share one line: going from 2
        // to 5 prints only query 5.
        if (peer.Queries() != queries) {
            queries = peer.Queries();
            std::printf("pf controller: answered query %d\n", queries);
        }
        const std::size_t records = peer.Records().size();
        if (records != told) {
            told = records;
            std::printf("pf controller: %zu records stored\n", records);
        }
        std::fflush(stdout);
    }
    // Reads the totals afresh, so records that arrived after the loop's last look are counted too.
    std::printf("pf controller: %zu records, %zu language records\n", peer.Records().size(),
                peer.LanguageRecords().size());
    peer.Stop();
    return 0;
}
