// A data device of the older display's maker on the implement bus of a
// running program with the KXD4 emulator, over the UDP bridge or SocketCAN.
// It claims 252 and tells the display that tracks are shared (its track
// number 16) until the display opens an exchange; then it answers the
// display's curve transfer from the scripted device and prints what came of
// it: the bytes it received with their CRC beside the display's, or the
// bytes it sent and the display's verdict on them. Exit status 0 once an
// exchange ended with matching CRCs, 1 when it ended otherwise or the tool
// was stopped first, 2 for a bad command line.

#include "TestSupport/ScriptedDataDevice.hpp"
#include "TestSupport/ScriptedKxd4Controller.hpp"
#include "TestSupport/ToolCommandLine.hpp"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

namespace {

using testsupport::ScriptedDataDevice;
using testsupport::ScriptedKxd4Controller;
using Clock = std::chrono::steady_clock;

constexpr std::uint8_t kAddress = 252;
constexpr std::uint32_t kIdentity = 88;
constexpr std::uint32_t kProprietaryAPgn = 0xEF00;
// The display takes the frames of a node it has no registration of only
// from its ring of broadcasts.
constexpr std::uint32_t kProprietaryBPgn = 0xFFFF;
constexpr std::uint8_t kPriority = 4;
// The exchange's own cap of three bytes of size.
constexpr unsigned long kMostBytes = 0xFFFFFF;

std::atomic<bool> g_stop{false};

void OnSignal(int) { g_stop = true; }

int Usage()
{
    std::fprintf(stderr,
                 "usage: kxd4_data_device [--holds BYTES] --udp LOCAL0 PEER0 LOCAL1 PEER1\n"
                 "       kxd4_data_device [--holds BYTES] --socketcan IF0 IF1\n"
                 "A data device at 252 for the emulated KXD4's curve transfer. With --holds it keeps a data\n"
                 "set of BYTES bytes that a receive gets (and a send asks to replace); without, every data\n"
                 "set is new. Prints the byte count and CRC of the exchange and exits when it ends.\n");
    return 2;
}

// What the device keeps: bytes no two neighbours share, at 48.1 N 11.5 E.
ScriptedDataDevice::Script Holding(unsigned long bytes)
{
    ScriptedDataDevice::Script script;
    script.openAnswer = 1;
    script.data.resize(bytes);
    for (std::size_t i = 0; i < script.data.size(); ++i)
        script.data[i] = static_cast<std::uint8_t>(i * 37 + 11);
    script.latitude = 48.1;
    script.longitude = 11.5;
    return script;
}

bool Send(ScriptedKxd4Controller& peer, const ScriptedDataDevice::Frame& frame)
{
    return peer.Node().stack->SendPGN(kPriority, kProprietaryBPgn, 255, frame.data(),
                                      static_cast<std::uint32_t>(frame.size()), peer.Node().node) == 0;
}

int Run(const CANControllerConfig& bus, const ScriptedDataDevice::Script& script)
{
    std::signal(SIGTERM, &OnSignal);
    std::signal(SIGINT, &OnSignal);
    ScriptedKxd4Controller peer;
    const auto claimed = [&] {
        const auto end = Clock::now() + std::chrono::seconds(10);
        while (!peer.Node().IsClaimed() && Clock::now() < end && !g_stop.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return peer.Node().IsClaimed() && peer.Node().Address() == kAddress;
    };
    if (!peer.Start(bus, kAddress, kIdentity, 5) || !claimed()) {
        std::printf("kxd4 data device: could not claim address 252 (%s at %u)\n",
                    peer.Node().IsClaimed() ? "claimed" : "unclaimed", unsigned(peer.Node().Address()));
        peer.Stop();
        return 1;
    }
    std::printf("kxd4 data device: started at 252 with %zu bytes\n", script.data.size());
    std::fflush(stdout);

    ScriptedDataDevice device(script);
    // Group 17, track 16: the track number that says tracks are shared.
    const ScriptedDataDevice::Frame sharing = ScriptedDataDevice::Make(17, 1, {0});
    bool opened = false;
    bool announced = false;
    auto lastShare = Clock::now() - std::chrono::seconds(1);
    std::string outcome;
    int status = 1;
    while (!g_stop.load()) {
        for (const ScriptedKxd4Controller::Message& m : peer.Take()) {
            if (m.pgn != kProprietaryAPgn || m.destination != kAddress || m.data.size() != 8 || m.data[0] != 0x4F)
                continue;
            ScriptedDataDevice::Frame frame{};
            std::copy(m.data.begin(), m.data.end(), frame.begin());
            if (!opened && frame[1] == 0x17) {
                opened = true;
                std::printf("kxd4 data device: the display opened data set %u\n", unsigned(frame[3]));
                std::fflush(stdout);
            }
            for (const ScriptedDataDevice::Frame& reply : device.Hear(frame))
                if (!Send(peer, reply)) {
                    std::printf("kxd4 data device: a frame could not be sent\n");
                    std::fflush(stdout);
                }
        }
        outcome = device.Outcome();
        if (!outcome.empty()) {
            status = device.Matched() ? 0 : 1;
            break;
        }
        if (!opened && Clock::now() - lastShare > std::chrono::milliseconds(250)) {
            lastShare = Clock::now();
            if (Send(peer, sharing) && !announced) {
                announced = true;
                std::printf("kxd4 data device: tracks shared\n");
                std::fflush(stdout);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::printf("kxd4 data device: %s\n", outcome.empty() ? "stopped before an exchange ended" : outcome.c_str());
    std::fflush(stdout);
    // The last answer leaves before the node's stack stops.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    peer.Stop();
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    CANControllerConfig controller;
    controller.deviceName = "SPIKxd4:";
    controller.rxQueueName = "Kxd4CtlRx";
    controller.txQueueNames[0] = "Kxd4CtlTx1";
    controller.txQueueNames[1] = "Kxd4CtlTx2";
    int i = 1;
    ScriptedDataDevice::Script script;
    if (i + 1 < argc && std::string(argv[i]) == "--holds") {
        unsigned long bytes = 0;
        if (!testsupport::ToolNumber(argv[i + 1], kMostBytes, &bytes) || bytes == 0)
            return Usage();
        script = Holding(bytes);
        i += 2;
    }
    if (!testsupport::ToolBusOption(argc, argv, i, controller) || i != argc)
        return Usage();
    if (!testsupport::ToolStartPlatform())
        return 1;
    const testsupport::ToolPlatformStop platformStop;
    return Run(controller, script);
}
