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
#include "CANController/CANFrame.hpp"
#include "ISO11783/ISOName.hpp"

#include <atomic>
#include <cmath>
#include <iostream>
#include <mutex>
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
using testsupport::ScriptedNode;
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
                 "       kxd4_controller --gps [--longitude DEG] [--differential TYPE] [--steering STATE]\n"
                 "                       [--drive [--drive-speed KMH]]\n"
                 "                       --udp LOCAL0 PEER0 LOCAL1 PEER1\n"
                 "Sends a GPS fix (at 48.1 N and DEG E, default 11.5) and a ground speed from address 28 until\n"
                 "it is stopped; with --differential also the receiver's own frames of a 3-D differential fix\n"
                 "with correction type TYPE (0-15); with --steering STATE also a steering controller that\n"
                 "registers as \"Helmsure\" and reports state bits STATE (0x76, twice a second); with --drive\n"
                 "it stands heading north and takes lines on standard input: \"north M\" drives M metres north\n"
                 "at 10 km/h (or KMH, 1 to 40), \"northeast M\" M metres north-east, \"east M\" moves M metres\n"
                 "sideways.\n"
                 "       kxd4_controller --steering STATE --udp LOCAL0 PEER0 LOCAL1 PEER1\n"
                 "The steering controller alone; it prints the display's steering commands (0x77) as they change.\n"
                 "       kxd4_controller --ident --udp LOCAL0 PEER0 LOCAL1 PEER1\n"
                 "Asks the display for every identification text (type 255) and prints each type received, the\n"
                 "languages of the list, and exits 0 after type 15.\n"
                 "       kxd4_controller --display ID --udp LOCAL0 PEER0 LOCAL1 PEER1\n"
                 "A further display at 129 that subscribes at the primary display to CCD frame id ID and prints\n"
                 "every relayed chunk and frame until SIGTERM.\n");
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
    int steering = -1;      // the steering controller's state bits; below 0 no steering controller
    bool drive = false;
    double driveSpeed = 10.0;  // km/h on the drive's legs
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

// The display's mode status addressed to a node of this process that is not
// the scripted controller's own (its messages reach only this callback).
std::atomic<int> g_secondNodeAddress{-1};
std::atomic<bool> g_secondNodeRegistered{false};

void OnSecondNodeMessage(const std::uint8_t* data, const CANFrame* frame)
{
    if (data == nullptr || frame == nullptr || frame->dataLength < 3 || data[0] != 0x04)
        return;
    if (frame->pduFormat < 0xF0 && frame->pduSpecific == g_secondNodeAddress.load())
        g_secondNodeRegistered = true;
}

// A steering controller of the maker beside another node of this process on
// the same stack: it registers with the display as "Helmsure" (the name of
// the steering role) and reports its state bits; the display takes them only
// from a registered node.
class SteeringController {
public:
    SteeringController(ScriptedNode& host, std::uint8_t state) : m_host(host), m_state(state) {}

    bool Start()
    {
        ISO_NAME name;
        ISOBuildNAME(1, 2, 0, 0, 130, 0, 0, ScriptedKxd4Controller::kManufacturer, 88, &name);
        m_node = m_host.stack->AddInternalNode(0x71, &name, 1, nullptr, m_host.Queue());
        if (m_node == ISO_NO_NODE ||
            m_host.stack->RegisterReceivePGN(0xEF00, &OnSecondNodeMessage, m_node, m_host.Queue()) != 0)
            return false;
        const bool claimed = Await(
            [&] { return m_host.stack->GetAddressClaimStatus(m_node) == ISO_AC_SUCCESS; }, std::chrono::seconds(10));
        if (claimed)
            g_secondNodeAddress = m_host.stack->GetNodeAddress(m_node);
        return claimed;
    }

    std::uint8_t Address() const { return m_host.stack->GetNodeAddress(m_node); }

    // One pass of its script, called often: registration until the display
    // answers it (again every second), then the state every 500 ms, well
    // inside the display's supervision of its clients.
    void Step()
    {
        const auto now = Clock::now();
        if (!g_secondNodeRegistered.load()) {
            if (now - m_last < std::chrono::seconds(1))
                return;
            m_last = now;
            Send({0x1F, 1, 'H', 'e', 'l', 'm', 's', 'u'});
            Send({0x1F, 2, 'r', 'e'});
            Send({0x1F, 4, 0});
            Send({0x1F, 6});
            return;
        }
        if (!m_announced) {
            m_announced = true;
            std::printf("kxd4 steering: registered at %u\n", unsigned(Address()));
            std::fflush(stdout);
        }
        if (now - m_last < std::chrono::milliseconds(500))
            return;
        m_last = now;
        Send({0x76, m_state, 0, 0});
        if (++m_reports == 1) {
            std::printf("kxd4 steering: state %02X reported\n", unsigned(m_state));
            std::fflush(stdout);
        }
    }

private:
    void Send(const Bytes& record)
    {
        m_host.stack->SendPGN(7, 0xEF00, ScriptedKxd4Controller::kDisplay, record.data(),
                              static_cast<std::uint32_t>(record.size()), m_node);
    }

    ScriptedNode& m_host;
    std::uint8_t m_state;
    std::uint8_t m_node = ISO_NO_NODE;
    Clock::time_point m_last{};
    bool m_announced = false;
    unsigned m_reports = 0;
};

// The display's steering commands on CAN (0x77, to everybody), printed when
// they differ from the last one printed.
class SteeringCommandPrinter {
public:
    explicit SteeringCommandPrinter(const ScriptedKxd4Controller& peer) : m_peer(peer) {}
    void Step()
    {
        const auto commands = m_peer.With(0x77);
        for (; m_seen < commands.size(); ++m_seen) {
            if (commands[m_seen].data == m_last)
                continue;
            m_last = commands[m_seen].data;
            std::printf("kxd4 steering: command");
            for (std::uint8_t byte : m_last)
                std::printf(" %02X", unsigned(byte));
            std::printf("\n");
            std::fflush(stdout);
        }
    }

private:
    const ScriptedKxd4Controller& m_peer;
    std::size_t m_seen = 0;
    Bytes m_last;
};

// The drive's commands from standard input, read on a thread of their own so
// that the fixes go on while none comes.
class DriveScript {
public:
    // A leg is driven (its metres along its bearing) or a sideways move.
    struct Leg {
        double metres = 0;
        double bearing = 0;  // degrees from north
        double east = 0;
    };
    void Start()
    {
        m_thread = std::thread([this] {
            std::string word;
            double metres = 0;
            while (std::cin >> word >> metres) {
                std::lock_guard lock(m_lock);
                if (word == "north")
                    m_legs.push_back({metres, 0, 0});
                else if (word == "northeast")
                    m_legs.push_back({metres, 45, 0});
                else if (word == "east")
                    m_legs.push_back({0, 0, metres});
                else
                    std::printf("kxd4 gps: unknown drive command %s\n", word.c_str());
            }
        });
        m_thread.detach();
    }
    bool Next(Leg* leg)
    {
        std::lock_guard lock(m_lock);
        if (m_legs.empty())
            return false;
        *leg = m_legs.front();
        m_legs.erase(m_legs.begin());
        return true;
    }

private:
    std::mutex m_lock;
    std::vector<Leg> m_legs;
    std::thread m_thread;
};

Bytes Le32(std::uint32_t v)
{
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 24)};
}

// The GPS receiver's vehicle messages: a fix at 48.1 N (11.5 E unless told),
// mid-day on 12 June 2026, heading east at 10 km/h, and the same speed as the
// ground-based speed (2778 mm/s). Driving, the fix starts there heading
// north and stands still between the legs of the script, 10 fixes a second.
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
    std::unique_ptr<SteeringController> steering;
    if (options.steering >= 0) {
        steering = std::make_unique<SteeringController>(peer.Node(), static_cast<std::uint8_t>(options.steering));
        if (!steering->Start()) {
            std::printf("kxd4 steering: could not claim an address\n");
            return 1;
        }
    }
    SteeringCommandPrinter commands(peer);
    DriveScript script;
    if (options.drive)
        script.Start();
    // Metres from the start, with the WGS-84 lengths of a degree of
    // latitude and of longitude there (their usual series, good to a
    // centimetre per kilometre).
    constexpr double kLatitude = 48.1;
    const double phi = kLatitude * 3.14159265358979 / 180.0;
    const double kMetresPerDegree = 111132.954 - 559.822 * std::cos(2 * phi) + 1.175 * std::cos(4 * phi);
    const double metresPerDegreeEast = 111412.84 * std::cos(phi) - 93.5 * std::cos(3 * phi) + 0.118 * std::cos(5 * phi);
    double north = 0;
    double east = 0;
    double legLeft = 0;
    double bearing = 0;
    DriveScript::Leg leg;
    unsigned sent = 0;
    while (!g_stop.load()) {
        if (options.drive && legLeft <= 0 && script.Next(&leg)) {
            east += leg.east;
            legLeft = leg.metres;
            if (legLeft > 0)
                bearing = leg.bearing;
            if (legLeft <= 0) {
                std::printf("kxd4 gps: at %.1f m north, %.1f m east\n", north, east);
                std::fflush(stdout);
            }
        }
        const bool moving = options.drive ? legLeft > 0 : true;
        if (options.drive && moving) {
            // The drive's speed for a tenth of a second.
            const double tenth = options.driveSpeed / 36.0;
            const double step = legLeft < tenth ? legLeft : tenth;
            north += step * std::cos(bearing * 3.14159265358979 / 180.0);
            east += step * std::sin(bearing * 3.14159265358979 / 180.0);
            legLeft -= step;
            if (legLeft <= 0) {
                std::printf("kxd4 gps: at %.1f m north, %.1f m east\n", north, east);
                std::fflush(stdout);
            }
        }
        Bytes position = Le32(static_cast<std::uint32_t>(std::lround((kLatitude + north / kMetresPerDegree + 210.0) * 1e7)));
        const Bytes longitude =
            Le32(static_cast<std::uint32_t>(std::lround((options.longitude + east / metresPerDegreeEast + 210.0) * 1e7)));
        position.insert(position.end(), longitude.begin(), longitude.end());
        // Bearing in 1/128 degree (90 east, or the last leg's while
        // driving), speed (0 standing) in 1/256 km/h; the ground-based
        // speed in mm/s.
        const auto compass = static_cast<std::uint16_t>(options.drive ? std::lround(bearing * 128.0) : 90 * 128);
        const double kmh = !moving ? 0.0 : options.drive ? options.driveSpeed : 10.0;
        const auto speed = static_cast<std::uint16_t>(std::lround(kmh * 256.0));
        const auto millimetres = static_cast<std::uint16_t>(std::lround(kmh / 3.6 * 1000.0));
        const Bytes direction = {static_cast<std::uint8_t>(compass),
                                 static_cast<std::uint8_t>(compass >> 8),
                                 static_cast<std::uint8_t>(speed),
                                 static_cast<std::uint8_t>(speed >> 8),
                                 0xFF,
                                 0xFF,
                                 0xFF,
                                 0xFF};
        const Bytes groundSpeed = {static_cast<std::uint8_t>(millimetres), static_cast<std::uint8_t>(millimetres >> 8),
                                   0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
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
        if (steering) {
            steering->Step();
            commands.Step();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::printf("kxd4 gps: %u fixes sent\n", sent);
    peer.Stop();
    return 0;
}

// The steering controller alone, on a node of its own.
int RunSteering(const CANControllerConfig& bus, std::uint8_t state)
{
    std::signal(SIGTERM, &OnSignal);
    std::signal(SIGINT, &OnSignal);
    ScriptedKxd4Controller peer;
    if (!peer.Start(bus, 0x72, 89, 5) || !Await([&] { return peer.Node().IsClaimed(); }, std::chrono::seconds(10))) {
        std::printf("kxd4 steering: could not claim an address\n");
        return 1;
    }
    SteeringController steering(peer.Node(), state);
    if (!steering.Start()) {
        std::printf("kxd4 steering: could not claim an address\n");
        return 1;
    }
    SteeringCommandPrinter commands(peer);
    while (!g_stop.load()) {
        steering.Step();
        commands.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    peer.Stop();
    return 0;
}

// Identification type 255 asked of the display (again every 5 s until it
// answers): each text's type is printed with its bytes, the language list's
// entries as "language I of N: NAME", and the run ends after type 15.
int RunIdent(const CANControllerConfig& bus)
{
    ScriptedKxd4Controller peer;
    if (!peer.Start(bus, 0x73, 90, 5) || !Await([&] { return peer.Node().IsClaimed(); }, std::chrono::seconds(10))) {
        std::printf("kxd4 ident: could not claim an address\n");
        return 1;
    }
    const unsigned address = peer.Node().Address();
    std::printf("kxd4 ident: started at %u\n", address);
    std::fflush(stdout);
    std::size_t seen = 0;
    std::string name;
    bool done = false;
    auto asked = Clock::now() - std::chrono::seconds(10);
    const auto end = Clock::now() + std::chrono::seconds(120);
    while (!done && Clock::now() < end) {
        const auto texts = peer.With(0x2D);
        if (texts.empty() && Clock::now() - asked > std::chrono::seconds(5)) {
            peer.Send({0x2C, 0, 0, 255});
            asked = Clock::now();
        }
        for (; seen < texts.size(); ++seen) {
            const auto& message = texts[seen];
            if (message.destination != address || message.data.size() < 3)
                continue;
            const Bytes& d = message.data;
            const unsigned type = d[1];
            std::printf("kxd4 ident: type %u", type);
            for (std::size_t at = 2; at < d.size(); ++at)
                std::printf(" %02X", unsigned(d[at]));
            std::printf("\n");
            // The language list: [14][i][n][code], then the name in chunks
            // [16 + k][i][5 characters] and the version [20][i][text].
            if (type == 14) {
                name.clear();
            } else if (type >= 16 && type < 20 && d.size() >= 4) {
                for (std::size_t at = 3; at < d.size() && d[at] != 0; ++at)
                    name += static_cast<char>(d[at]);
            } else if (type == 20) {
                std::printf("kxd4 ident: language %u: %s\n", unsigned(d[2]), name.c_str());
            } else if (type == 15) {
                done = true;
            }
            std::fflush(stdout);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    peer.Stop();
    if (!done) {
        std::printf("kxd4 ident: no type 15\n");
        return 1;
    }
    return 0;
}

// A further display at 129 (the primary display knows the further displays'
// addresses without a registration): it subscribes to the CCD frame id
// (again every second until a frame comes; a repeated subscription changes
// nothing) and prints each relay chunk and each frame they complete until
// SIGTERM.
int RunFurtherDisplay(const CANControllerConfig& bus, std::uint8_t id)
{
    std::signal(SIGTERM, &OnSignal);
    std::signal(SIGINT, &OnSignal);
    constexpr std::uint8_t kFurther = 129;
    ScriptedKxd4Controller peer;
    if (!peer.Start(bus, kFurther, 91, 5) || !Await([&] { return peer.Node().IsClaimed(); }, std::chrono::seconds(10)) ||
        peer.Node().Address() != kFurther) {
        std::printf("kxd4 display: could not claim address 129\n");
        return 1;
    }
    std::printf("kxd4 display: started at 129\n");
    std::fflush(stdout);
    std::size_t seen = 0;
    std::size_t frames = 0;
    Bytes frame;
    unsigned expected = 1;
    auto subscribed = Clock::now() - std::chrono::seconds(10);
    bool announced = false;
    while (!g_stop.load()) {
        if (frames == 0 && Clock::now() - subscribed > std::chrono::seconds(1)) {
            peer.Send({0x3F, 0, id}, 5);
            if (!announced) {
                announced = true;
                std::printf("kxd4 display: subscribed to %02X\n", unsigned(id));
                std::fflush(stdout);
            }
            subscribed = Clock::now();
        }
        const auto relayed = peer.With(0x3F);
        for (; seen < relayed.size(); ++seen) {
            const Bytes& d = relayed[seen].data;
            if (d.size() < 2)
                continue;
            std::printf("kxd4 display: relayed to %u:", unsigned(relayed[seen].destination));
            for (std::uint8_t byte : d)
                std::printf(" %02X", unsigned(byte));
            std::printf("\n");
            const unsigned index = d[1] & 15;
            const unsigned count = d[1] >> 4;
            if (index == 1)
                frame.clear();
            if (index == expected || index == 1) {
                frame.insert(frame.end(), d.begin() + 2, d.end());
                expected = index + 1;
            } else {
                frame.clear();
                expected = 1;
            }
            if (index == count && !frame.empty()) {
                ++frames;
                std::printf("kxd4 display: CCD frame");
                for (std::uint8_t byte : frame)
                    std::printf(" %02X", unsigned(byte));
                std::printf("\n");
                frame.clear();
                expected = 1;
            }
            std::fflush(stdout);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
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
    const std::string mode = argc > 1 ? argv[1] : "";
    const bool popup = mode == "--popup";
    const bool gps = mode == "--gps";
    const bool info = mode == "--info";
    const bool steering = mode == "--steering";
    const bool ident = mode == "--ident";
    const bool display = mode == "--display";
    if (popup || gps || info || steering || ident || display)
        ++i;
    // A byte given in decimal or as 0x.. hexadecimal.
    const auto byteArgument = [&](int at, int* out) {
        if (at >= argc)
            return false;
        char* end = nullptr;
        const long value = std::strtol(argv[at], &end, 0);
        if (end == argv[at] || *end != '\0' || value < 0 || value > 255)
            return false;
        *out = static_cast<int>(value);
        return true;
    };
    int argument = -1;
    if ((steering || display) && (!byteArgument(i, &argument) || (steering && (argument & 0xAA) != 0)))
        return Usage();
    if (steering || display)
        ++i;
    GpsOptions gpsOptions;
    while (gps && i < argc) {
        const std::string option = argv[i];
        if (option == "--drive") {
            gpsOptions.drive = true;
            ++i;
            continue;
        }
        if (option == "--drive-speed") {
            char* end = nullptr;
            const double kmh = i + 1 < argc ? std::strtod(argv[i + 1], &end) : 0.0;
            if (end == nullptr || end == argv[i + 1] || *end != '\0' || !(kmh >= 1.0 && kmh <= 40.0))
                return Usage();
            gpsOptions.driveSpeed = kmh;
            i += 2;
            continue;
        }
        if (option == "--steering") {
            // Only the state bits the display takes (bits 0, 2, 4, 6).
            if (!byteArgument(i + 1, &gpsOptions.steering) || (gpsOptions.steering & 0xAA) != 0)
                return Usage();
            i += 2;
            continue;
        }
        if (i + 1 >= argc || (option != "--longitude" && option != "--differential"))
            break;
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
    const testsupport::ToolPlatformStop platformStop;
    if (gps)
        return RunGps(controller, gpsOptions);
    if (steering)
        return RunSteering(controller, static_cast<std::uint8_t>(argument));
    if (ident)
        return RunIdent(controller);
    if (display)
        return RunFurtherDisplay(controller, static_cast<std::uint8_t>(argument));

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
