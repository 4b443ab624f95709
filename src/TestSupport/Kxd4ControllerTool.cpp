// A controller of the older display's maker on the implement bus of a
// running program with the KXD4 emulator, over the UDP bridge or SocketCAN:
// it registers with the emulated display at 128, asks for the address list,
// draws a rectangle and a text into run page 1 and reads the page back with
// page dumps. The same records run through the firmware's command table in
// this process give the picture the dump must decode to. Exit status 0 when
// it does, 1 when a step failed (printed), 2 for a bad command line.

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwAreas.hpp"
#include "KXD4/FwCommands.hpp"
#include "KXD4/FwNodes.hpp"
#include "KXD4/FwRaster.hpp"
#include "KXD4/FwRings.hpp"
#include "KXD4/IO_NRV.hpp"
#include "TestSupport/ScriptedKxd4Controller.hpp"
#include "TestSupport/ToolCommandLine.hpp"

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using testsupport::ScriptedKxd4Controller;
using Clock = std::chrono::steady_clock;

constexpr std::uint8_t kAddress = 0x70;
constexpr std::uint8_t kLayer = 1;

int Usage()
{
    std::fprintf(stderr,
                 "usage: kxd4_controller --udp LOCAL0 PEER0 LOCAL1 PEER1\n"
                 "       kxd4_controller --socketcan IF0 IF1\n"
                 "Registers with the emulated KXD4, draws on its run page 1 and checks a page dump of it.\n");
    return 2;
}

// A tool beside a program, not a test: it looks again every 20 ms until the
// guard of seconds has passed.
template <class Pred> bool Await(Pred pred, std::chrono::seconds guard)
{
    const auto end = Clock::now() + guard;
    while (!pred()) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

Bytes Xy(int x, int y)
{
    return {static_cast<std::uint8_t>((x >> 8 & 15) << 4 | (y >> 8 & 15)), static_cast<std::uint8_t>(x),
            static_cast<std::uint8_t>(y)};
}

Bytes With(std::uint8_t command, const Bytes& tail)
{
    Bytes out = {command};
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

// The page the records draw, from this process's own copy of the firmware.
Bytes Expected(const std::vector<Bytes>& records)
{
    NRVReset();
    NRV().video = std::make_unique<std::uint8_t[]>(kKXD4VideoBytes);
    eeImage.fill(0);
    eeImage[EE_LANGUAGE] = 1;
    gGfxMargin = true;
    NodesResetAll();
    AreasResetAll();
    NodeEntry* node = NodeAdd(kAddress);
    for (const Bytes& body : records) {
        Bytes record = {kAddress, static_cast<std::uint8_t>(body.size())};
        record.insert(record.end(), body.begin(), body.end());
        gCurMsg = record.data();
        gCurNode = node;
        gCurRing = 2;
        CmdDispatch();
    }
    const std::uint8_t* layer = NRVVideoMemory() + HalPageOffset(kLayer) + kKXD4PageHead;
    Bytes out(layer, layer + kDumpBytes);
    NRVReset();
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    CANControllerConfig controller;
    controller.deviceName = "SPIKxd4:";
    controller.rxQueueName = "Kxd4CtlRx";
    controller.txQueueNames[0] = "Kxd4CtlTx1";
    controller.txQueueNames[1] = "Kxd4CtlTx2";
    int i = 1;
    if (!testsupport::ToolBusOption(argc, argv, i, controller) || i != argc)
        return Usage();
    if (!testsupport::ToolStartPlatform())
        return 1;

    ScriptedKxd4Controller peer;
    if (!peer.Start(controller, kAddress, 86, 5) ||
        !Await([&] { return peer.Node().IsClaimed(); }, std::chrono::seconds(10))) {
        std::printf("kxd4 controller: could not claim an address\n");
        return 1;
    }
    const unsigned address = peer.Node().Address();
    std::printf("kxd4 controller: started at %u\n", address);
    std::fflush(stdout);

    // The display may not run yet: ask again every second.
    const bool registered = Await(
        [&] {
            if (!peer.With(0x04).empty())
                return true;
            peer.Register("Sprayer");
            return Await([&] { return !peer.With(0x04).empty(); }, std::chrono::seconds(1));
        },
        std::chrono::seconds(90));
    if (!registered) {
        std::printf("kxd4 controller: no registration reply\n");
        return 1;
    }
    const Bytes hello = peer.With(0x04)[0].data;
    std::printf("kxd4 controller: registered (%u %u)\n", unsigned(hello[1]), unsigned(hello[2]));

    peer.Send({0xF1, 0, 0, 0xEF, 0, 0xF1, 5});
    if (!Await([&] { return !peer.With(0xF1).empty(); }, std::chrono::seconds(10))) {
        std::printf("kxd4 controller: no address list\n");
        return 1;
    }
    const Bytes list = peer.With(0xF1)[0].data;
    std::printf("kxd4 controller: address list");
    for (std::size_t at = 3; at < list.size(); ++at)
        std::printf(" %u", unsigned(list[at]));
    std::printf("\n");
    std::fflush(stdout);

    const std::vector<Bytes> records = {
        {0x10, 1, 0},
        {0x1B},
        With(0x12, Xy(20, 60)),
        With(0x18, Xy(50, 30)),
        With(0x12, Xy(30, 150)),
        {0x14, 'K', 'X', 'D', '4'},
    };
    for (const Bytes& record : records)
        peer.Send(record, 6);
    // The drawing queue runs before the command queue's dump request only
    // when both came in order; a short settle keeps them apart.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    std::size_t messages = 0;
    Bytes decoded;
    for (int round = 0; round < 400 && decoded.size() < kDumpBytes; ++round) {
        peer.Send({0x90, 0, kLayer});
        const std::size_t before = messages;
        Await(
            [&] {
                messages = peer.With(0x90).size();
                decoded = ScriptedKxd4Controller::DecodeDump(peer.With(0x90));
                return messages >= before + 5 || decoded.size() >= kDumpBytes;
            },
            std::chrono::seconds(10));
        if (messages == before) {
            std::printf("kxd4 controller: the page dump stopped after %zu messages\n", messages);
            return 1;
        }
    }
    const Bytes expected = Expected(records);
    std::size_t differing = 0;
    for (std::size_t at = 0; at < kDumpBytes; ++at)
        if (at >= decoded.size() || decoded[at] != expected[at])
            ++differing;
    std::size_t set = 0;
    for (std::uint8_t byte : expected)
        for (int bit = 0; bit < 8; ++bit)
            set += (byte >> bit) & 1u;
    std::printf(
        "kxd4 controller: dump of %zu messages, %zu bytes, %zu set pixels expected, %zu bytes differ\n",
        messages, decoded.size(), set, differing);
    peer.Send({0x1F, 7});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    peer.Stop();
    return differing == 0 && decoded.size() == kDumpBytes && set > 0 ? 0 : 1;
}
