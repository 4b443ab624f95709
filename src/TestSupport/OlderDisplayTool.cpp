// An older display on the implement bus of a running program, over the UDP
// bridge or SocketCAN: with --kxd4 a KXD4 at address 128 that answers the
// emulator's detection request, else the older display at 0xE1 that answers
// the display services' probe. It prints each request it answers and runs
// until SIGTERM or SIGINT; exit status 0, 1 when its node could not start, 2
// for a bad command line.

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

#include "TestSupport/ScriptedOlderDisplay.hpp"
#include "TestSupport/ToolCommandLine.hpp"

namespace {

std::atomic<bool> g_stop{false};

void OnSignal(int) { g_stop = true; }

int Usage()
{
    std::fprintf(stderr,
                 "usage: older_display --udp LOCAL0 PEER0 LOCAL1 PEER1 [--kxd4]\n"
                 "       older_display --socketcan IF0 IF1 [--kxd4]\n"
                 "Claims 0xE1 (or 128 with --kxd4) on the implement bus and answers the older display's\n"
                 "probe (or the KXD4 detection request) until it is stopped.\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    CANControllerConfig controller;
    controller.deviceName = "SPIOld:";
    controller.rxQueueName = "OldDisplayRx";
    controller.txQueueNames[0] = "OldDisplayTx1";
    controller.txQueueNames[1] = "OldDisplayTx2";
    int i = 1;
    if (!testsupport::ToolBusOption(argc, argv, i, controller))
        return Usage();
    bool kxd4 = false;
    for (; i < argc; ++i) {
        if (std::strcmp(argv[i], "--kxd4") != 0)
            return Usage();
        kxd4 = true;
    }
    if (!testsupport::ToolStartPlatform())
        return 1;
    const testsupport::ToolPlatformStop platformStop;
    std::signal(SIGTERM, &OnSignal);
    std::signal(SIGINT, &OnSignal);

    testsupport::ScriptedOlderDisplay display;
    display.SetReply({0x2C, 0x01, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF});
    const std::uint8_t address =
        kxd4 ? testsupport::ScriptedOlderDisplay::kKXD4Address : testsupport::ScriptedOlderDisplay::kAddress;
    if (!display.Start(controller, 84, 5, address)) {
        std::printf("older display: could not start at %u\n", unsigned(address));
        return 1;
    }
    std::printf("older display: started at %u\n", unsigned(address));
    std::fflush(stdout);
    int answered = 0;
    while (!g_stop.load()) {
        // A tool beside a program, not a test: it looks twenty times a second.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (; answered < display.Replies(); ++answered)
            std::printf("older display: answered request %d\n", answered + 1);
        std::fflush(stdout);
    }
    std::printf("older display: %d requests, %d answered\n", display.Requests(), display.Replies());
    display.Stop();
    return 0;
}
