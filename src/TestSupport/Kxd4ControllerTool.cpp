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

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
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
                 "usage: kxd4_controller [--popup] --udp LOCAL0 PEER0 LOCAL1 PEER1\n"
                 "       kxd4_controller [--popup] --socketcan IF0 IF1\n"
                 "       kxd4_controller --info --udp LOCAL0 PEER0 LOCAL1 PEER1\n"
                 "Registers with the emulated KXD4, draws on its run page 1 and checks a page dump of it;\n"
                 "with --popup raises alarm pop-up 208 and waits for the key that answers it;\n"
                 "with --info offers an information page on the display's page list until SIGTERM.\n"
                 "       kxd4_controller --gps [--longitude DEG] [--differential TYPE] --udp LOCAL0 PEER0 LOCAL1 PEER1\n"
                 "Sends a GPS fix (at 48.1 N and DEG E, default 11.5) and a ground speed from address 28 until\n"
                 "it is stopped; with --differential also the receiver's own frames of a 3-D differential fix\n"
                 "with correction type TYPE (0-15).\n");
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

// The display's answer to the registration: its mode status addressed to
// this node (empty while none came).
Bytes RegistrationReply(const ScriptedKxd4Controller& peer, unsigned address)
{
    for (const auto& message : peer.With(0x04))
        if (message.destination == address && message.data.size() >= 3)
            return message.data;
    return {};
}

constexpr std::uint8_t kPopupCode = 208;
constexpr std::uint8_t kPopupRank = 5;

bool Answered(const ScriptedKxd4Controller& peer, std::uint8_t answer)
{
    for (const auto& frame : peer.With(0x04))
        if (frame.data.size() >= 3 && frame.data[1] == answer && frame.data[2] == kPopupCode)
            return true;
    return false;
}

// The pop-up: a black band, the code under it and a framed line for key G.
// A record is one frame of 8 bytes at most; the display drops longer ones.
int RaisePopup(ScriptedKxd4Controller& peer)
{
    const std::vector<Bytes> records = {
        {0x10, 7, kPopupCode, kPopupRank},
        With(0x12, Xy(10, 200)),
        With(0x18, Xy(180, 60)),
        With(0x12, Xy(30, 170)),
        {0x11, 16, 0},
        {0x14, 'A', 'L', 'M', ' ', '2', '0', '8'},
        With(0x12, Xy(10, 10)),
        With(0x16, {0x00, 180, 30, 1}),
        With(0x12, Xy(20, 18)),
        {0x11, 14, 0},
        {0x14, 'G', ' ', '=', ' ', 'O', 'K'},
        {0x10, 0},
    };
    for (const Bytes& record : records)
        peer.Send(record, 6);
    const bool shown = Await([&] { return Answered(peer, 10) || Answered(peer, 9); }, std::chrono::seconds(30));
    if (!shown || !Answered(peer, 10)) {
        std::printf("kxd4 controller: the pop-up was not shown\n");
        return 1;
    }
    std::printf("kxd4 controller: pop-up %u shown\n", unsigned(kPopupCode));
    std::fflush(stdout);
    auto keptAlive = Clock::now();
    const auto keyed = [&] {
        if (Clock::now() - keptAlive > std::chrono::seconds(1)) {
            peer.Send({0x1F, 0});
            keptAlive = Clock::now();
        }
        return !peer.With(0x03).empty();
    };
    if (!Await(keyed, std::chrono::seconds(120))) {
        std::printf("kxd4 controller: no key on the pop-up\n");
        return 1;
    }
    const Bytes key = peer.With(0x03)[0].data;
    std::printf("kxd4 controller: key %c\n", key.size() >= 2 ? static_cast<char>(key[1]) : '?');
    std::fflush(stdout);
    peer.Send({0x07, kPopupCode}, 6);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return 0;
}

std::atomic<bool> g_stop{false};

void OnSignal(int) { g_stop = true; }

struct GpsOptions {
    double longitude = 11.5;
    int differential = -1;  // correction type; below 0 none of the receiver's own frames
};

// The receiver's own frames that complete a position set, to everybody: the
// 0x51 part, the 0x52 part with fix quality 3 and differential state 2, and
// 0x53 with the correction type and a full signal in p5 (high and low
// nibble). The display counts its parameters from p2, the command byte, so
// p5 is the frame's fourth byte.
std::vector<Bytes> ReceiverFrames(int correctionType)
{
    return {
        {0x51, 0, 0, 0, 0, 0, 0, 0},
        {0x52, 3, 2, 0, 0, 0, 0, 0},
        {0x53, 0, 0, static_cast<std::uint8_t>(correctionType << 4 | 10), 0, 0, 0, 0},
    };
}

// The GPS receiver's vehicle messages: a fix at 48.1 N (11.5 E unless told),
// mid-day on 12 June 2026, heading east at 10 km/h, and the same speed as the
// ground-based speed (2778 mm/s).
int RunGps(const CANControllerConfig& bus, const GpsOptions& options)
{
    std::signal(SIGTERM, &OnSignal);
    std::signal(SIGINT, &OnSignal);
    constexpr std::uint8_t kReceiver = 28;
    ScriptedKxd4Controller peer;
    if (!peer.Start(bus, kReceiver, 87, 5) || !Await([&] { return peer.Node().IsClaimed(); }, std::chrono::seconds(10)) ||
        peer.Node().Address() != kReceiver) {
        std::printf("kxd4 gps: could not claim address 28\n");
        return 1;
    }
    std::printf("kxd4 gps: started at 28\n");
    std::fflush(stdout);
    const auto le32 = [](std::uint32_t v) {
        return Bytes{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
                     static_cast<std::uint8_t>(v >> 24)};
    };
    Bytes position = le32(static_cast<std::uint32_t>((48.1 + 210.0) * 1e7));
    const Bytes east = le32(static_cast<std::uint32_t>((options.longitude + 210.0) * 1e7));
    position.insert(position.end(), east.begin(), east.end());
    // Bearing 90 degrees in 1/128 degree, speed 10 km/h in 1/256 km/h.
    const Bytes direction = {0x00, 0x2D, 0x00, 0x0A, 0xFF, 0xFF, 0xFF, 0xFF};
    const Bytes groundSpeed = {0xDA, 0x0A, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
    unsigned sent = 0;
    while (!g_stop.load()) {
        // Seconds in 1/4 s, minutes, hours, month, day in 1/4 day, year - 1985.
        const Bytes time = {static_cast<std::uint8_t>(sent / 10 % 60 * 4), 30, 12, 6, 48, 41, 0x7D, 0x7D};
        for (const auto& [pgn, data] : {std::pair{0xFEF3u, position}, std::pair{0xFEE6u, time},
                                        std::pair{0xFEE8u, direction}, std::pair{0xFE49u, groundSpeed}})
            peer.Node().stack->SendPGN(3, pgn, 255, data.data(), static_cast<std::uint32_t>(data.size()),
                                       peer.Node().node);
        if (options.differential >= 0)
            for (const Bytes& frame : ReceiverFrames(options.differential))
                peer.Node().stack->SendPGN(6, 0xFFFF, 255, frame.data(), static_cast<std::uint32_t>(frame.size()),
                                           peer.Node().node);
        if (++sent == 1) {
            std::printf("kxd4 gps: sending\n");
            std::fflush(stdout);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::printf("kxd4 gps: %u fixes sent\n", sent);
    peer.Stop();
    return 0;
}

// The information page: drawn on layer 13 when the display answers mode
// status (7, 0) to this node; keys sent to it are printed. It shows it is
// there once a second until SIGTERM (exit status 0).
int OfferInfoPage(ScriptedKxd4Controller& peer, unsigned address)
{
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    std::size_t seenStatus = 0;
    std::size_t seenKeys = 0;
    auto lastAlive = Clock::now();
    while (!g_stop.load()) {
        const auto status = peer.With(0x04);
        for (; seenStatus < status.size(); ++seenStatus) {
            const auto& message = status[seenStatus];
            if (message.destination != address || message.data.size() < 3 || message.data[1] != 7 ||
                message.data[2] != 0)
                continue;
            std::printf("kxd4 controller: info page requested\n");
            std::fflush(stdout);
            const std::vector<Bytes> page = {
                {0x10, 13, 0},
                {0x1B},
                {0x11, 16, 0},
                With(0x12, Xy(10, 250)),
                {0x14, 'S', 'P', 'R', 'A', 'Y', 'E', 'R'},
                With(0x12, Xy(10, 200)),
                {0x14, 'I', 'N', 'F', 'O'},
                With(0x12, Xy(0, 150)),
                With(0x15, {0x00, 200, 0, 2}),
                {0x10, 0},
            };
            for (const Bytes& record : page)
                peer.Send(record, 6);
        }
        const auto keys = peer.With(0x03);
        for (; seenKeys < keys.size(); ++seenKeys)
            if (keys[seenKeys].data.size() >= 2)
                std::printf("kxd4 controller: key %c\n", static_cast<char>(keys[seenKeys].data[1]));
        std::fflush(stdout);
        if (Clock::now() - lastAlive > std::chrono::seconds(1)) {
            peer.Send({0x1F, 0});
            lastAlive = Clock::now();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    peer.Send({0x1F, 7});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    peer.Stop();
    return 0;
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
    const bool popup = argc > 1 && std::string(argv[1]) == "--popup";
    const bool gps = argc > 1 && std::string(argv[1]) == "--gps";
    const bool info = argc > 1 && std::string(argv[1]) == "--info";
    if (popup || gps || info)
        ++i;
    GpsOptions gpsOptions;
    while (gps && i + 1 < argc && (std::string(argv[i]) == "--longitude" || std::string(argv[i]) == "--differential")) {
        const std::string option = argv[i];
        char* end = nullptr;
        const double value = std::strtod(argv[i + 1], &end);
        if (end == argv[i + 1] || *end != '\0')
            return Usage();
        if (option == "--longitude") {
            if (!(value >= -180.0 && value <= 180.0))
                return Usage();
            gpsOptions.longitude = value;
        } else {
            if (!(value >= 0 && value <= 15) || value != static_cast<int>(value))
                return Usage();
            gpsOptions.differential = static_cast<int>(value);
        }
        i += 2;
    }
    if (!testsupport::ToolBusOption(argc, argv, i, controller) || i != argc)
        return Usage();
    if (!testsupport::ToolStartPlatform())
        return 1;
    if (gps)
        return RunGps(controller, gpsOptions);

    ScriptedKxd4Controller peer;
    if (!peer.Start(controller, kAddress, 86, 5) ||
        !Await([&] { return peer.Node().IsClaimed(); }, std::chrono::seconds(10))) {
        std::printf("kxd4 controller: could not claim an address\n");
        return 1;
    }
    const unsigned address = peer.Node().Address();
    std::printf("kxd4 controller: started at %u\n", address);
    std::fflush(stdout);

    // The display may not run yet, or may not have taken this node's claim
    // when the first registration came: ask again every second. Only a mode
    // status addressed to this node answers it; the display broadcasts the
    // same bytes to everybody whenever it enters RUN.
    const bool registered = Await(
        [&] {
            if (!RegistrationReply(peer, address).empty())
                return true;
            peer.Register("Sprayer", info ? 0x04 : 0);
            return Await([&] { return !RegistrationReply(peer, address).empty(); }, std::chrono::seconds(1));
        },
        std::chrono::seconds(90));
    if (!registered) {
        std::printf("kxd4 controller: no registration reply\n");
        return 1;
    }
    const Bytes hello = RegistrationReply(peer, address);
    std::printf("kxd4 controller: registered (%u %u)\n", unsigned(hello[1]), unsigned(hello[2]));

    std::fflush(stdout);
    if (info)
        return OfferInfoPage(peer, address);
    if (popup) {
        const int status = RaisePopup(peer);
        peer.Send({0x1F, 7});
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        peer.Stop();
        return status;
    }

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
