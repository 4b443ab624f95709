// Rate controllers for trying the running program without hardware: joins
// the loopback UDP bridge as the far end of the display's implement bus and
// runs one simulated controller per --family, each at its fixed address
// (sprayer 0xE1, spreader 0xC3, seeding 0xC0, liquid 0xCE, either air cart
// 0xC4, the rate-controller family 0xCC in its --mode (0-2 sprayers, 3 the
// anhydrous-ammonia tool, 4 the planter, the default) wanting the --meters
// of its mask (bit n meter n), a harvesting machine announcing itself from
// 0x80, a tractor ECU at 0xF0 of identity --identity sending its speeds,
// engine speed and fuel rate, with --tla a controller at 34 answering for its
// three-letter code, the harvest monitor of a combine or cotton harvester
// at 0xD3 or of a forage harvester at 0xB0 with a mass-flow latency of
// --latency seconds), until interrupted or --seconds have passed. The
// sprayer, the spreader and the rate-controller family print each section
// command they receive, a harvest monitor each crop setup.
// With --serial it is instead one serial device of that controller type on a
// pseudo-terminal whose path it prints (for the RS232Ports setting), and it
// prints each message the display sends it. With --family iso-sprayer it is
// instead one boom sprayer of another maker that speaks ISO 11783-10 to the
// display's task controller: it uploads its device description, answers and
// reports its process data, applies the set values it gets and prints every
// command and the task controller's status byte 4 when it changes; with
// --work-seconds it works that long, goes on answering with its final totals
// for 5 s, prints them and quits.
//
//     implement_sim --family sprayer|spreader|seeding|liquid|aircart-single|
//                            aircart-multi|krc|combine|tractor|harvest-combine|harvest-cotton|
//                            harvest-forage [--family ...] [--sections N] [--latency S]
//                   [--width MM] [--mode N] [--meters MASK] [--silent-after S] [--bad-frames]
//                   [--identity N] [--ground] [--tla CODE]
//                   [--seconds N] [--udp 47101 47100 47103 47102 | --socketcan IF0 IF1]
//     implement_sim --family iso-sprayer [--sections 1..16] [--width MM]
//                   [--work-seconds S] [--identity N] [--address A]
//                   [--seconds N] [bus as above]
//
// --udp gives the simulator's own port and the display's port of the vehicle
// bus, then of the implement bus, as every bus tool takes them.
//     implement_sim --serial 18..28 [--channel 1|2] [--silent-after S]
//                   [--bad-bytes] [--seconds N]

#include "CANController/CANControllerService.hpp"
#include "ISO11783/ISOClient.hpp"
#include "ISO11783/ISOStack.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "TestSupport/ImplementPeers/HarvestMonitorPeer.hpp"
#include "TestSupport/ImplementPeers/ImplementPeers.hpp"
#include "TestSupport/ImplementPeers/IsoSprayerPeer.hpp"
#include "TestSupport/ImplementPeers/RateControllerPeers.hpp"
#include "TestSupport/ImplementPeers/SerialPeers.hpp"
#include "TestSupport/ImplementPeers/TractorPeers.hpp"
#include "TestSupport/ToolCommandLine.hpp"
#include "TimerService/TimerService.hpp"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

using testsupport::BusPeer;
using testsupport::HarvestMonitorPeer;
using testsupport::ImplementPeer;
using testsupport::PeerFrame;
using testsupport::RateControllerPeer;
using testsupport::ThreeLetterCodePeer;
using testsupport::TractorPeer;

std::atomic<bool> g_stop{false};
void OnSignal(int) { g_stop = true; }

constexpr std::uint8_t kBus = 1;  // the implement bus
constexpr std::uint32_t kProprietaryA = 0xEF00;
constexpr std::uint32_t kTickMs = 100;
// The ISO sprayer's actual work state (ISO 11783-11 DDI 141).
constexpr std::uint16_t kWorkState = 141;
constexpr std::uint32_t kReceiverTask = 2500;
constexpr std::uint32_t kReceiverDepth = 256;

struct Controller {
    const char* family = "";
    std::unique_ptr<BusPeer> peer;
    std::uint8_t node = ISO_NO_NODE;
    std::size_t commandsPrinted = 0;
    std::size_t setupsPrinted = 0;
};

// The families by their --family names; the first two are the sprayer and
// spreader peers, the others the controllers that configure step by step or
// through a master.
struct FamilyName {
    const char* name;
    bool rateController;
    ImplementPeer::Family peer;
    RateControllerPeer::Family controller;
};
constexpr FamilyName kFamilies[] = {
    {"sprayer", false, ImplementPeer::Family::Sprayer, {}},
    {"spreader", false, ImplementPeer::Family::Spreader, {}},
    {"seeding", true, {}, RateControllerPeer::Family::Seeding},
    {"liquid", true, {}, RateControllerPeer::Family::Liquid},
    {"aircart-single", true, {}, RateControllerPeer::Family::AirCartSingle},
    {"aircart-multi", true, {}, RateControllerPeer::Family::AirCartMulti},
    {"krc", true, {}, RateControllerPeer::Family::RateController},
    {"combine", true, {}, RateControllerPeer::Family::HarvestingMachine},
};

// The harvest monitor controllers, configured by the display in nine steps.
struct HarvestFamilyName {
    const char* name;
    HarvestMonitorPeer::Family family;
};
constexpr HarvestFamilyName kHarvestFamilies[] = {
    {"harvest-combine", HarvestMonitorPeer::Family::Combine},
    {"harvest-cotton", HarvestMonitorPeer::Family::Cotton},
    {"harvest-forage", HarvestMonitorPeer::Family::ForageHarvester},
};

const HarvestFamilyName* FindHarvestFamily(const char* name)
{
    for (const HarvestFamilyName& family : kHarvestFamilies)
        if (std::strcmp(family.name, name) == 0)
            return &family;
    return nullptr;
}

const FamilyName* FindFamily(const char* name)
{
    for (const FamilyName& family : kFamilies)
        if (std::strcmp(family.name, name) == 0)
            return &family;
    return nullptr;
}

// What the sprayer's options say, for a controller of the other families:
// sections and their width, silence; the planter of the rate-controller
// family, the air carts with three meters.
struct ModeOptions {
    long mode = -1;
    std::uint8_t meters = 0;
};

RateControllerPeer::Options ControllerOptions(RateControllerPeer::Family family, const ImplementPeer::Options& given,
                                              bool sectionsGiven, bool widthGiven, const ModeOptions& mode)
{
    RateControllerPeer::Options options;
    options.family = family;
    options.silentAfterMs = given.silentAfterMs;
    options.meters = family == RateControllerPeer::Family::Liquid ? 1 : 3;
    options.model = family == RateControllerPeer::Family::RateController ? 4 : 1;
    if (family == RateControllerPeer::Family::RateController) {
        if (mode.mode >= 0)
            options.model = static_cast<std::uint8_t>(mode.mode);
        options.meterMask = mode.meters;
    }
    if (sectionsGiven)
        options.sections = static_cast<std::uint8_t>(given.sections);
    if (widthGiven)
        options.sectionWidthMm = given.widthMm;
    return options;
}

// The controllers and the lock that keeps the receiver's thread and the
// clock's loop apart: the peers themselves are thread-free.
std::mutex g_lock;
std::vector<Controller> g_controllers;

void OnFrame(const std::uint8_t* data, const CANFrame* frame)
{
    if (frame == nullptr)
        return;
    PeerFrame received;
    received.pgn = frame->pgn;
    received.source = frame->sourceAddress;
    received.destination = frame->pduSpecific;
    received.length = static_cast<std::uint8_t>(frame->dataLength > 8 ? 8 : frame->dataLength);
    std::memcpy(received.data.data(), data != nullptr ? data : frame->data, received.length);
    std::lock_guard lock(g_lock);
    for (Controller& c : g_controllers)
        c.peer->Receive(received);
}

// A request for a PGN, handed to the peer of the node it was sent to.
void OnRequest(std::uint32_t pgn, std::uint8_t requester, std::uint8_t node)
{
    PeerFrame received;
    received.pgn = ThreeLetterCodePeer::PGN_REQUEST;
    received.source = requester;
    received.length = 3;
    received.data = {std::uint8_t(pgn), std::uint8_t(pgn >> 8), std::uint8_t(pgn >> 16), 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    std::lock_guard lock(g_lock);
    for (Controller& c : g_controllers)
        if (c.node == node) {
            received.destination = c.peer->Address();
            c.peer->Receive(received);
        }
}

// Each section command the sprayer or spreader took, as the data bytes of its
// structure, and the unit states it switched to.
void PrintSectionCommands(Controller& c, const ImplementPeer& peer)
{
    for (; c.commandsPrinted < peer.SectionCommandBytes().size(); ++c.commandsPrinted) {
        std::string states, bytes;
        for (std::uint8_t state : peer.SectionCommands()[c.commandsPrinted])
            states += state != 0 ? '1' : '0';
        for (std::uint8_t b : peer.SectionCommandBytes()[c.commandsPrinted]) {
            char hex[4];
            std::snprintf(hex, sizeof hex, bytes.empty() ? "%02X" : " %02X", b);
            bytes += hex;
        }
        std::printf("implement_sim: %s section command %s [%s]\n", c.family, states.c_str(), bytes.c_str());
    }
    std::fflush(stdout);
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: implement_sim --family "
                 "sprayer|spreader|seeding|liquid|aircart-single|aircart-multi|krc|combine|tractor\n"
                 "                     |harvest-combine|harvest-cotton|harvest-forage [--latency S]\n"
                 "                     [--family ...] [--sections N] [--width MM] [--mode 0..4] [--meters MASK]\n"
                 "                     [--identity N] [--ground] [--tla CODE]\n"
                 "                     [--silent-after S] [--bad-frames] [--seconds N]\n"
                 "                     [--udp LOCAL0 PEER0 LOCAL1 PEER1 | --socketcan IF0 IF1]\n"
                 "       implement_sim --serial 18..28 [--channel 1|2] [--silent-after S] [--bad-bytes]\n"
                 "                     [--seconds N]\n"
                 "       implement_sim --family iso-sprayer [--sections 1..16] [--width MM] [--work-seconds S]\n"
                 "                     [--identity N] [--address 128..247] [--seconds N]\n"
                 "                     [--udp LOCAL0 PEER0 LOCAL1 PEER1 | --socketcan IF0 IF1]\n"
                 "--udp: the simulator's own port and the display's, vehicle bus first\n"
                 "(default 47101 47100 47103 47102).\n");
    return 2;
}

// A whole number in [low, high], or false.
bool ParseNumber(const char* text, long low, long high, long& out)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < low || value > high)
        return false;
    out = value;
    return true;
}

// A meter mask, decimal or 0x-hexadecimal, naming meters 1 to 7.
bool ParseMask(const char* text, std::uint8_t& out)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 0);
    if (end == text || *end != '\0' || value < 2 || value > 0xFE || (value & 1) != 0)
        return false;
    out = static_cast<std::uint8_t>(value);
    return true;
}

bool WriteAll(int fd, const std::uint8_t* bytes, std::size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, bytes, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

// One serial device on the master side of a pseudo-terminal. The slave is
// kept open here as well, raw, so the terminal lasts while the program under
// test opens and closes it.
int RunSerial(testsupport::SerialPeer::Options options, long seconds)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        std::fprintf(stderr, "implement_sim: cannot open a pseudo-terminal\n");
        return 1;
    }
    const char* path = ::ptsname(master);
    const int slave = path != nullptr ? ::open(path, O_RDWR | O_NOCTTY) : -1;
    if (slave < 0) {
        std::fprintf(stderr, "implement_sim: cannot open the pseudo-terminal's slave\n");
        ::close(master);
        return 1;
    }
    termios raw{};
    if (::tcgetattr(slave, &raw) == 0) {
        ::cfmakeraw(&raw);
        ::tcsetattr(slave, TCSANOW, &raw);
    }
    auto peer = testsupport::SerialPeer::Make(options, [master](const testsupport::SerialPeer::Bytes& bytes) {
        if (!WriteAll(master, bytes.data(), bytes.size()))
            std::fprintf(stderr, "implement_sim: write failed: %s\n", std::strerror(errno));
    });
    std::printf("implement_sim: serial controller type %u on %s\n", options.type, path);
    std::fflush(stdout);

    std::size_t printed = 0;
    std::size_t said = 0;
    const auto start = std::chrono::steady_clock::now();
    auto next = start + std::chrono::milliseconds(kTickMs);
    while (!g_stop && (seconds == 0 || std::chrono::steady_clock::now() - start < std::chrono::seconds(seconds))) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= next) {
            peer->Tick(kTickMs);
            next += std::chrono::milliseconds(kTickMs);
            continue;
        }
        pollfd fd{master, POLLIN, 0};
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count() + 1;
        if (::poll(&fd, 1, static_cast<int>(wait)) > 0 && (fd.revents & POLLIN) != 0) {
            std::uint8_t buffer[512];
            const ssize_t got = ::read(master, buffer, sizeof(buffer));
            if (got > 0)
                peer->Receive(testsupport::SerialPeer::Bytes(buffer, buffer + got));
        }
        for (; said < peer->Said().size(); ++said)
            std::printf("implement_sim: sent %s\n", peer->Said()[said].c_str());
        for (; printed < peer->Heard().size(); ++printed)
            std::printf("implement_sim: received %s\n", peer->Heard()[printed].c_str());
        std::fflush(stdout);
    }
    ::close(slave);
    ::close(master);
    return 0;
}

// The ISO sprayer on a stack of its own: it needs no platform rows of the
// rate controllers' receiver.
// Two sprayers on one bus need NAMEs and addresses of their own.
struct IsoSprayerIdentity {
    std::uint32_t identity = testsupport::ScriptedTaskControllerClient::Config{}.identity;
    std::uint8_t address = testsupport::ScriptedTaskControllerClient::Config{}.address;
};

int RunIsoSprayer(const CANControllerConfig& bus, testsupport::IsoSprayerPeer::Options options, IsoSprayerIdentity who,
                  long seconds)
{
    OSWrapperInit();
    TaskDBLoadTaskParams(TASKDB_GROUP_PLATFORM, TaskDBPlatformTasks);
    if (TimerServiceInit() != 0) {
        std::fprintf(stderr, "implement_sim: cannot start the timer service\n");
        return 1;
    }
    int status = 0;
    {
        testsupport::ScriptedTaskControllerClient::Config config;
        config.controller = bus;
        config.controller.deviceName = "SPITC:";
        config.controller.rxQueueName = "TCRx";
        config.controller.txQueueNames[0] = "TCTx1";
        config.controller.txQueueNames[1] = "TCTx2";
        config.deviceClass = 6;
        config.identity = who.identity;
        config.address = who.address;
        testsupport::ScriptedTaskControllerClient client(config);
        testsupport::IsoSprayerPeer sprayer(client, options);
        std::string failure;
        if (!sprayer.Connect(&failure)) {
            std::printf("implement_sim: iso-sprayer: %s\n", failure.c_str());
            status = 1;
        } else {
            const std::uint8_t* name = client.Name().bytes;
            std::printf("implement_sim: iso-sprayer at address 0x%02X, NAME %02X %02X %02X %02X %02X %02X %02X %02X, "
                        "%u sections, %d mm, description activated\n",
                        client.Address(), name[0], name[1], name[2], name[3], name[4], name[5], name[6], name[7],
                        options.sections, options.widthMm);
        }
        std::fflush(stdout);
        int statusByte4 = -1;
        const auto start = std::chrono::steady_clock::now();
        auto next = start;
        // Once its work is done it goes on answering with its final totals
        // for a while, so that the task controller has them, then quits.
        constexpr std::uint32_t kAnswerAfterWorkMs = 5000;
        std::uint32_t sinceWorkMs = 0;
        while (status == 0 && !g_stop && sinceWorkMs < kAnswerAfterWorkMs &&
               (seconds == 0 || std::chrono::steady_clock::now() - start < std::chrono::seconds(seconds))) {
            next += std::chrono::milliseconds(kTickMs);
            std::this_thread::sleep_until(next);
            sprayer.Tick(kTickMs);
            if (options.workSeconds != 0 && sprayer.Value(testsupport::IsoSprayerPeer::kDeviceElement, kWorkState) == 0)
                sinceWorkMs += kTickMs;
            for (const std::string& command : sprayer.TakeCommands())
                std::printf("implement_sim: received %s\n", command.c_str());
            if (sprayer.StatusByte4() != statusByte4) {
                statusByte4 = sprayer.StatusByte4();
                std::printf("implement_sim: task controller status byte 4 = %02X\n", unsigned(statusByte4));
            }
            std::fflush(stdout);
        }
        if (status == 0 && sinceWorkMs >= kAnswerAfterWorkMs) {
            const auto total = [&](std::uint16_t ddi) {
                return sprayer.Value(testsupport::IsoSprayerPeer::kBoomElement, ddi);
            };
            std::printf("implement_sim: iso-sprayer final totals: DDI 116 = %d, DDI 119 = %d, DDI 80 = %d\n",
                        total(116), total(119), total(80));
            std::fflush(stdout);
        }
        client.Stop();
    }
    TimerServiceExit();
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    long seconds = 0;  // 0: until interrupted
    std::vector<const FamilyName*> families;
    std::vector<const HarvestFamilyName*> harvests;
    HarvestMonitorPeer::Options harvest;
    bool sectionsGiven = false;
    bool widthGiven = false;
    ImplementPeer::Options options;
    ModeOptions mode;
    testsupport::SerialPeer::Options serial;
    bool serialChannelGiven = false;
    bool isoSprayer = false;
    testsupport::IsoSprayerPeer::Options iso;
    IsoSprayerIdentity isoIdentity;
    bool isoIdentityGiven = false;
    bool tractor = false;
    bool ground = false;
    long tractorIdentity = 1;
    std::string tla;
    serial.type = 0;
    CANControllerConfig config;
    config.backend = CanBackendKind::UdpBridge;
    config.udp[0] = {47101, 47100};
    config.udp[1] = {47103, 47102};
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--bad-frames") {
            options.badFrames = true;
            continue;
        }
        if (flag == "--bad-bytes") {
            serial.badBytes = true;
            continue;
        }
        if (flag == "--ground") {
            ground = true;
            continue;
        }
        if (flag == "--udp" || flag == "--socketcan") {
            int next = i;
            if (!testsupport::ToolBusOption(argc, argv, next, config))
                return Usage();
            i = next - 1;
            continue;
        }
        if (i + 1 >= argc)
            return Usage();
        const char* value = argv[++i];
        long number = 0;
        if (flag == "--family" && std::strcmp(value, "tractor") == 0)
            tractor = true;
        else if (flag == "--family" && FindFamily(value) != nullptr)
            families.push_back(FindFamily(value));
        else if (flag == "--family" && FindHarvestFamily(value) != nullptr)
            harvests.push_back(FindHarvestFamily(value));
        else if (flag == "--latency" && ParseNumber(value, 0, 255, number))
            harvest.latency = static_cast<std::uint8_t>(number);
        else if (flag == "--family" && std::strcmp(value, "iso-sprayer") == 0)
            isoSprayer = true;
        else if (flag == "--identity" && ParseNumber(value, 0, 0x1FFFFF, number)) {
            tractorIdentity = number;
            isoIdentity.identity = static_cast<std::uint32_t>(number);
        } else if (flag == "--address" && ParseNumber(value, 128, 247, number)) {
            isoIdentity.address = static_cast<std::uint8_t>(number);
            isoIdentityGiven = true;
        } else if (flag == "--tla" && std::strlen(value) == 3)
            tla = value;
        else if (flag == "--sections" && ParseNumber(value, 1, 16, number)) {
            options.sections = static_cast<std::uint16_t>(number);
            iso.sections = static_cast<unsigned>(number);
            sectionsGiven = true;
        } else if (flag == "--width" && ParseNumber(value, 1, 65535, number)) {
            options.widthMm = static_cast<std::uint16_t>(number);
            iso.widthMm = static_cast<std::int32_t>(number);
            widthGiven = true;
        } else if (flag == "--work-seconds" && ParseNumber(value, 1, 86400, number)) {
            iso.workSeconds = static_cast<std::uint32_t>(number);
        } else if (flag == "--mode" && ParseNumber(value, 0, 4, number)) {
            mode.mode = number;
        } else if (flag == "--meters" && ParseMask(value, mode.meters)) {
        } else if (flag == "--silent-after" && ParseNumber(value, 1, 86400, number))
            options.silentAfterMs = serial.silentAfterMs = static_cast<std::uint32_t>(number) * 1000;
        else if (flag == "--serial" && ParseNumber(value, 18, 28, number) &&
                 testsupport::SerialPeer::IsKnownType(static_cast<std::uint32_t>(number)))
            serial.type = static_cast<std::uint32_t>(number);
        else if (flag == "--channel" && ParseNumber(value, 1, 2, number)) {
            serial.channel = static_cast<std::uint8_t>(number);
            serialChannelGiven = true;
        } else if (flag == "--seconds" && ParseNumber(value, 0, 86400, number))
            seconds = number;
        else
            return Usage();
    }
    // The ISO sprayer runs alone; the CAN families take at most 12 sections.
    if (isoSprayer && (!families.empty() || !harvests.empty() || tractor || serial.type != 0))
        return Usage();
    if (isoIdentityGiven && !isoSprayer)
        return Usage();
    if (!isoSprayer &&
        ((families.empty() && harvests.empty() && !tractor) == (serial.type == 0) || options.sections > 12))
        return Usage();
    harvest.silentAfterMs = options.silentAfterMs;
    harvest.badFrames = options.badFrames;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    if (isoSprayer)
        return RunIsoSprayer(config, iso, isoIdentity, seconds);
    if (serial.type != 0) {
        // The New Leader controller runs on channel 1 only.
        if (!serialChannelGiven && serial.type == 23)
            serial.channel = 1;
        return RunSerial(serial, seconds);
    }

    OSWrapperInit();
    TaskDBLoadTaskParams(TASKDB_GROUP_PLATFORM, TaskDBPlatformTasks);
    // What did start is stopped again: the timer service's threads would
    // otherwise keep the process from ending.
    const auto fail = [](const char* what) {
        std::fprintf(stderr, "implement_sim: cannot start %s\n", what);
        return 1;
    };
    if (TimerServiceInit() != 0)
        return fail("the timer service");
    if (CANControllerStart(config) != 0) {
        TimerServiceExit();
        return fail("the CAN controller");
    }
    if (ISOInitStack() != 0) {
        CANControllerStop();
        TimerServiceExit();
        return fail("the ISO stack");
    }
    const ISOReceiverHandle receiver =
        ISOInitClientMsgReceiver(TASKDB_GROUP_PLATFORM, kReceiverTask, 1, kReceiverDepth);
    if (receiver == nullptr) {
        ISOShutdownStack();
        CANControllerStop();
        TimerServiceExit();
        return fail("the frame receiver");
    }

    {
        std::lock_guard lock(g_lock);
        std::uint32_t identity = 5100;
        g_controllers.reserve(families.size() + harvests.size() + 2);
        for (const FamilyName* family : families) {
            Controller& added = g_controllers.emplace_back();
            added.family = family->name;
            // The node is known once the peer is (its address names it): the
            // sender looks it up; the list was reserved, so it stays put.
            auto sender = [&added](const PeerFrame& f) {
                ISOSendPGN(f.priority, f.pgn, f.destination, f.data.data(), f.length, added.node);
            };
            if (family->rateController) {
                added.peer = std::make_unique<RateControllerPeer>(
                    ControllerOptions(family->controller, options, sectionsGiven, widthGiven, mode), sender);
            } else {
                options.family = family->peer;
                added.peer = std::make_unique<ImplementPeer>(options, sender);
            }
            ISO_NAME name;
            // A rate controller of the agricultural industry group (function
            // 130) that keeps its address.
            ISOBuildNAME(0, 2, 0, 0, 130, 0, 0, 33, identity++, &name);
            added.node =
                ISOAddInternalNode(added.peer->Address(), &name, kBus, nullptr, ISOGetClientMsgQueue(receiver));
        }
        const auto addPeer = [&](const char* family, std::unique_ptr<BusPeer> peer, std::uint32_t function,
                                 std::uint32_t number) -> Controller& {
            Controller& added = g_controllers.emplace_back();
            added.family = family;
            added.peer = std::move(peer);
            ISO_NAME name;
            ISOBuildNAME(0, 2, 0, 0, function, 0, 0, 33, number, &name);
            added.node =
                ISOAddInternalNode(added.peer->Address(), &name, kBus, nullptr, ISOGetClientMsgQueue(receiver));
            return added;
        };
        // Each sender finds its node once the peer is added (the list was
        // reserved, so the entry stays put).
        const auto senderOf = [](std::size_t index) {
            return [index](const PeerFrame& f) {
                ISOSendPGN(f.priority, f.pgn, f.destination, f.data.data(), f.length, g_controllers[index].node);
            };
        };
        for (const HarvestFamilyName* family : harvests) {
            HarvestMonitorPeer::Options given = harvest;
            given.family = family->family;
            // A harvest monitor of the agricultural industry group (function
            // 130) that keeps its address.
            addPeer(family->name, std::make_unique<HarvestMonitorPeer>(given, senderOf(g_controllers.size())), 130,
                    identity++);
        }
        if (tractor)
            addPeer("tractor", std::make_unique<TractorPeer>(ground, senderOf(g_controllers.size())),
                    TractorPeer::FUNCTION, static_cast<std::uint32_t>(tractorIdentity));
        if (!tla.empty())
            addPeer("tla", std::make_unique<ThreeLetterCodePeer>(tla, senderOf(g_controllers.size())), 130, identity++);
    }
    for (const Controller& c : g_controllers) {
        while (!g_stop && ISOGetAddressClaimStatus(c.node) != ISO_AC_SUCCESS)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (g_stop)
            break;
        ISORegisterReceivePGNCallback(kProprietaryA, &OnFrame, c.node);
        ISORegisterRequestPGNCallback(ThreeLetterCodePeer::PGN_CODE, &OnRequest, c.node);
        std::printf("implement_sim: %s at address 0x%02X\n", c.family, ISOGetNodeAddress(c.node));
    }
    std::fflush(stdout);

    const auto start = std::chrono::steady_clock::now();
    auto next = start;
    while (!g_stop && (seconds == 0 || std::chrono::steady_clock::now() - start < std::chrono::seconds(seconds))) {
        next += std::chrono::milliseconds(kTickMs);
        std::this_thread::sleep_until(next);
        std::lock_guard lock(g_lock);
        for (Controller& c : g_controllers) {
            c.peer->Tick(kTickMs);
            if (const auto* monitor = dynamic_cast<const HarvestMonitorPeer*>(c.peer.get())) {
                for (; c.setupsPrinted < monitor->Setups().size(); ++c.setupsPrinted) {
                    const HarvestMonitorPeer::Setup& setup = monitor->Setups()[c.setupsPrinted];
                    std::printf("implement_sim: %s setup crop %u weight %u moisture %u\n", c.family, setup.cropCode,
                                setup.weight, setup.moisture);
                }
                std::fflush(stdout);
                continue;
            }
            if (const auto* sprayer = dynamic_cast<const ImplementPeer*>(c.peer.get())) {
                PrintSectionCommands(c, *sprayer);
                continue;
            }
            const auto* controller = dynamic_cast<const RateControllerPeer*>(c.peer.get());
            if (controller == nullptr || controller->GetOptions().family != RateControllerPeer::Family::RateController)
                continue;
            for (; c.commandsPrinted < controller->SectionCommands().size(); ++c.commandsPrinted) {
                const auto& [meter, states] = controller->SectionCommands()[c.commandsPrinted];
                unsigned bits = 0;
                for (std::size_t i = 0; i < states.size(); ++i)
                    bits |= static_cast<unsigned>(states[i] != 0) << i;
                std::printf("implement_sim: krc section command meter %u bits 0x%02X\n", meter, bits);
            }
            std::fflush(stdout);
        }
    }
    for (const Controller& c : g_controllers)
        ISOUnregisterReceivePGNCallback(kProprietaryA, &OnFrame, c.node);
    ISOShutdownStack();
    ISOCloseClientMsgReceiver(receiver);
    {
        std::lock_guard lock(g_lock);
        g_controllers.clear();
    }
    CANControllerStop();
    TimerServiceExit();
    return 0;
}
