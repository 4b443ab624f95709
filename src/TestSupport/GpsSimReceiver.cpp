// A GPS receiver for trying the running program without hardware: it joins
// the loopback UDP bridge as the far end of the display's implement bus (the
// GPS decode task listens there, on the terminal's implement-bus node), claims
// address 28 with a GPS receiver's NAME and drives straight north at 10 km/h,
// sending Vehicle Position, Vehicle Direction/Speed and Time/Date every 200 ms.
//
//     gps_sim_receiver [--seconds N] [--udp 47101 47100 47103 47102 | --socketcan IF0 IF1]
//
// --udp gives the receiver's own port and the display's port of the vehicle
// bus, then of the implement bus, as every bus tool takes them.

#include "CANController/CANControllerService.hpp"
#include "ISO11783/ISOStack.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "TestSupport/ToolCommandLine.hpp"
#include "TimerService/TimerService.hpp"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

namespace {

std::atomic<bool> g_stop{false};
void OnSignal(int) { g_stop = true; }

constexpr std::uint8_t kAddress = 28;
constexpr std::uint8_t kBus = 1;  // the implement bus
constexpr std::uint32_t kPeriodMs = 200;
constexpr double kSpeedKmh = 10.0;
constexpr double kMetresPerDegreeLatitude = 111131.0;

void Put32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}
void Put16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}

}  // namespace

int main(int argc, char** argv)
{
    int seconds = 0;  // 0: until interrupted
    CANControllerConfig config;
    config.backend = CanBackendKind::UdpBridge;
    config.udp[0] = {47101, 47100};
    config.udp[1] = {47103, 47102};
    for (int i = 1; i < argc;) {
        unsigned long number = 0;
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc &&
            testsupport::ToolNumber(argv[i + 1], 86400, &number)) {
            seconds = int(number);
            i += 2;
        } else if (!testsupport::ToolBusOption(argc, argv, i, config)) {
            std::fprintf(stderr, "usage: gps_sim_receiver [--seconds N] [--udp LOCAL0 PEER0 LOCAL1 PEER1 | "
                                 "--socketcan IF0 IF1]\n"
                                 "--udp: the receiver's own port and the display's, vehicle bus first\n"
                                 "(default 47101 47100 47103 47102).\n");
            return 2;
        }
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    OSWrapperInit();
    TaskDBLoadTaskParams(TASKDB_GROUP_PLATFORM, TaskDBPlatformTasks);
    // What did start is stopped again: the timer service's threads would
    // otherwise keep the process from ending.
    const auto fail = [] {
        std::fprintf(stderr, "gps_sim_receiver: cannot start the CAN stack\n");
        return 1;
    };
    if (TimerServiceInit() != 0)
        return fail();
    if (CANControllerStart(config) != 0) {
        TimerServiceExit();
        return fail();
    }
    if (ISOInitStack() != 0) {
        CANControllerStop();
        TimerServiceExit();
        return fail();
    }
    ISO_NAME name;
    ISOBuildNAME(1, 2, 0, 0, 23, 0, 0, 33, 4711, &name);
    const std::uint8_t node = ISOAddInternalNode(kAddress, &name, kBus, nullptr, 0);
    while (!g_stop && ISOGetAddressClaimStatus(node) != ISO_AC_SUCCESS)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::printf("gps_sim_receiver: address %u claimed, driving north at %.0f km/h\n", ISOGetNodeAddress(node),
                kSpeedKmh);

    double latitude = 48.1173;
    const double longitude = 11.5166667;
    const auto start = std::chrono::steady_clock::now();
    auto next = start;
    while (!g_stop && (seconds == 0 || std::chrono::steady_clock::now() - start < std::chrono::seconds(seconds))) {
        std::uint8_t position[8];
        Put32(position, std::uint32_t((latitude + 210.0) * 1e7 + 0.5));
        Put32(position + 4, std::uint32_t((longitude + 210.0) * 1e7 + 0.5));
        ISOSendPGN(6, 65267, ISO_GLOBAL_ADDRESS, position, 8, node);

        const std::time_t now = std::time(nullptr);
        std::tm utc{};
        gmtime_r(&now, &utc);
        const std::uint8_t timeDate[8] = {std::uint8_t(utc.tm_sec * 4),
                                          std::uint8_t(utc.tm_min),
                                          std::uint8_t(utc.tm_hour),
                                          std::uint8_t(utc.tm_mon + 1),
                                          std::uint8_t(utc.tm_mday * 4),
                                          std::uint8_t(utc.tm_year + 1900 - 1985),
                                          0,
                                          24};
        ISOSendPGN(6, 65254, ISO_GLOBAL_ADDRESS, timeDate, 8, node);

        std::uint8_t direction[8];
        Put16(direction, 0);                                   // course north
        Put16(direction + 2, std::uint16_t(kSpeedKmh * 256));  // speed
        Put16(direction + 4, 0xFFFF);                          // pitch not available
        Put16(direction + 6, std::uint16_t((545.0 + 2500.0) / 0.125));
        ISOSendPGN(6, 65256, ISO_GLOBAL_ADDRESS, direction, 8, node);

        latitude += kSpeedKmh / 3.6 * (kPeriodMs / 1000.0) / kMetresPerDegreeLatitude;
        next += std::chrono::milliseconds(kPeriodMs);
        std::this_thread::sleep_until(next);
    }
    ISOShutdownStack();
    CANControllerStop();
    TimerServiceExit();
    return 0;
}
