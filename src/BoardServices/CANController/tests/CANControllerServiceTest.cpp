#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <vector>
#include <cstring>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CANController/CANControllerService.hpp"
#include "CANController/CANFrame.hpp"
#include "CANController/SocketCanBackend.hpp"
#include "CANController/VirtualCanBus.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "TestSupport/LoopbackPorts.hpp"
#include "TestSupport/PlatformEnvironment.hpp"
#include "TimerService/SteppedClock.hpp"

extern char** environ;

namespace {

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);

// Every test runs its own controller with names of its own, so nothing one
// test leaves in a queue reaches another.
CANControllerConfig ConfigFor(const std::string& tag, VirtualCanNetwork* net)
{
    CANControllerConfig c;
    c.network = net;
    c.deviceName = "SPI" + tag + ":";
    c.rxQueueName = tag + "Rx";
    c.txQueueNames[0] = tag + "Tx1";
    c.txQueueNames[1] = tag + "Tx2";
    return c;
}

struct Controller {
    explicit Controller(CANControllerConfig c) : config(std::move(c))
    {
        EXPECT_EQ(CANControllerStart(config), 0u);
        rx = MsgQFindByName(config.rxQueueName.c_str());
        tx[0] = MsgQFindByName(config.txQueueNames[0].c_str());
        tx[1] = MsgQFindByName(config.txQueueNames[1].c_str());
        device = CANDeviceOpen(config.deviceName.c_str());
    }
    ~Controller()
    {
        CANDeviceClose(device);
        CANControllerStop(config.deviceName);
    }
    bool Control(std::uint32_t code, std::uint32_t arg = 0, void* out = nullptr, std::uint32_t outSize = 0,
                 std::uint32_t* returned = nullptr)
    {
        std::uint32_t error = 0;
        return CANDeviceIoControl(device, code, &arg, sizeof arg, out, outSize, returned, &error);
    }
    bool ReadRx(CANFrame* f, std::uint32_t guardMs = 2000)
    {
        return MsgQReceive(rx, f, sizeof *f, guardMs) == int(sizeof *f);
    }
    void Transmit(std::uint8_t bus, std::uint32_t id, std::initializer_list<std::uint8_t> data)
    {
        CANFrame f{};
        CANFrameSetIdentifier(f, id);
        f.lengthFlags = std::uint8_t(data.size() << 4 | 0xC);
        if (data.size())
            std::memcpy(f.data, data.begin(), data.size());
        f.dataLength = std::uint32_t(data.size());
        f.bus = bus;
        ASSERT_EQ(MsgQSend(tx[bus], &f, sizeof f, 0), 0);
    }
    CANControllerConfig config;
    std::uint32_t rx = 0, tx[2] = {0, 0};
    CANDeviceHandle device = nullptr;
};

}  // namespace

TEST(CANControllerService, FramesFromTheBusBecomeFrameRecords)
{
    SteppedClock clock(5000);
    TimerServiceSetClock(&clock);
    VirtualCanNetwork net;
    Controller c(ConfigFor("A", &net));
    ASSERT_TRUE(c.Control(CAN_IOCTL_ENABLE_CAN));
    VirtualCanPeer peer(1, net);
    peer.Send(0x18EF2A81, {0xDE, 0xAD, 0xBE});

    CANFrame f;
    ASSERT_TRUE(c.ReadRx(&f));
    const auto* b = reinterpret_cast<const std::uint8_t*>(&f);
    EXPECT_EQ(b[2], 0x81);  // source address
    EXPECT_EQ(b[3], 0x2A);  // destination
    EXPECT_EQ(b[4], 0xEF);  // PDU format
    EXPECT_EQ(b[5], 0x18);  // priority 6, pages 0
    EXPECT_EQ(b[6], 0x3C);  // length 3, flags 0xC
    EXPECT_EQ(b[7], 0xDE);
    EXPECT_EQ(b[9], 0xBE);
    EXPECT_EQ(f.dataLength, 3u);
    EXPECT_EQ(f.timestamp, 5000u);
    EXPECT_EQ(f.bus, 1);
    EXPECT_EQ(f.senderIndex, CAN_FRAME_FROM_BUS);
}

TEST(CANControllerService, TransmitQueuesGoToTheirBusAndDisableDrops)
{
    VirtualCanNetwork net;
    Controller c(ConfigFor("B", &net));
    VirtualCanPeer bus0(0, net), bus1(1, net);
    ASSERT_TRUE(c.Control(CAN_IOCTL_ENABLE_CAN));
    c.Transmit(0, 0x0CF00400, {1, 2});
    c.Transmit(1, 0x0CF00401, {3});
    CanWireFrame got;
    ASSERT_TRUE(bus0.WaitFor([](const CanWireFrame&) { return true; }, &got));
    EXPECT_EQ(got.id, 0x0CF00400u);
    EXPECT_EQ(got.length, 2);
    ASSERT_TRUE(bus1.WaitFor([](const CanWireFrame&) { return true; }, &got));
    EXPECT_EQ(got.id, 0x0CF00401u);
    EXPECT_EQ(bus0.Count(), 0u);

    // Disabled: frames leave the queue but reach no bus, and nothing is received.
    ASSERT_TRUE(c.Control(CAN_IOCTL_DISABLE_CAN));
    c.Transmit(0, 0x0CF00402, {9});
    c.Transmit(0, 0x0CF00403, {9});
    CANControllerSettle(c.config.deviceName);
    ASSERT_TRUE(c.Control(CAN_IOCTL_ENABLE_CAN));
    c.Transmit(0, 0x0CF00404, {9});
    ASSERT_TRUE(bus0.WaitFor([](const CanWireFrame&) { return true; }, &got));
    EXPECT_EQ(got.id, 0x0CF00404u) << "frames sent while disabled were dropped";
}

TEST(CANControllerService, DeviceControlsActOnTheStandInState)
{
    VirtualCanNetwork net;
    Controller c(ConfigFor("C", &net));
    ASSERT_NE(c.device, nullptr);
    std::uint32_t returned = 0;

    ASSERT_TRUE(c.Control(CAN_IOCTL_GET_SW_VERSION, 0, nullptr, 0, &returned));
    EXPECT_EQ(returned, CAN_CONTROLLER_VERSION_MAJOR << 16 | CAN_CONTROLLER_VERSION_MINOR);

    ASSERT_TRUE(CANControllerSetRawAnalogue(9, 0xABC0, c.config.deviceName));
    ASSERT_TRUE(c.Control(CAN_IOCTL_GET_RAW_ADC, 9, nullptr, 0, &returned));
    EXPECT_EQ(returned, 0xABC0u);
    EXPECT_FALSE(c.Control(CAN_IOCTL_GET_RAW_ADC, 15)) << "channels are 0 to 14";
    EXPECT_FALSE(CANControllerSetRawAnalogue(15, 1, c.config.deviceName));

    CANControllerSetHardwareFault(true, c.config.deviceName);
    ASSERT_TRUE(c.Control(CAN_IOCTL_CHECK_HARDWARE_FAULT, 0, nullptr, 0, &returned));
    EXPECT_NE(returned, 0u);
    CANControllerSetHardwareFault(false, c.config.deviceName);
    ASSERT_TRUE(c.Control(CAN_IOCTL_CHECK_HARDWARE_FAULT, 0, nullptr, 0, &returned));
    EXPECT_EQ(returned, 0u);

    // A frame the controller cannot deliver (receive queue gone full) counts
    // as a receive error; reset error counts clears it.
    ASSERT_TRUE(c.Control(CAN_IOCTL_ENABLE_CAN));
    VirtualCanPeer peer(0, net);
    for (std::uint32_t i = 0; i < CAN_RX_QUEUE_DEPTH + 3; ++i)
        peer.Send(0x0CF00400, {std::uint8_t(i)});
    std::uint16_t info[5] = {};
    ASSERT_TRUE(c.Control(CAN_IOCTL_GET_CAN_BUS_INFO, 0, info, sizeof info, &returned));
    EXPECT_EQ(returned, 10u);
    EXPECT_EQ(info[0], 1) << "error active";
    EXPECT_EQ(info[2], 3) << "receive errors";
    EXPECT_EQ(info[4], CAN_RX_QUEUE_DEPTH) << "frames received";
    EXPECT_FALSE(c.Control(CAN_IOCTL_GET_CAN_BUS_INFO, 2, info, sizeof info)) << "bus 2 does not exist";
    ASSERT_TRUE(c.Control(CAN_IOCTL_RESET_CAN_ERROR_COUNTS, 0));
    ASSERT_TRUE(c.Control(CAN_IOCTL_GET_CAN_BUS_INFO, 0, info, sizeof info));
    EXPECT_EQ(info[2], 0);

    ASSERT_TRUE(c.Control(CAN_IOCTL_SLEEP));
    CANControllerState state;
    CANControllerGetState(&state, c.config.deviceName);
    EXPECT_FALSE(state.awake);
    ASSERT_TRUE(c.Control(CAN_IOCTL_WAKE));
    ASSERT_TRUE(c.Control(CAN_IOCTL_FORCE_RESET));
    CANControllerGetState(&state, c.config.deviceName);
    EXPECT_TRUE(state.awake);
    EXPECT_EQ(state.resets, 1u);

    EXPECT_FALSE(c.Control(999)) << "unknown control";
    CANControllerSetControlsFail(true, c.config.deviceName);
    EXPECT_FALSE(c.Control(CAN_IOCTL_WAKE));
    CANControllerSetControlsFail(false, c.config.deviceName);
}

TEST(CANControllerService, DeviceOfAStoppedControllerCannotBeOpened)
{
    EXPECT_EQ(CANDeviceOpen("SPI9:"), nullptr);
    EXPECT_EQ(CANDeviceOpen(nullptr), nullptr);
    std::uint32_t error = 0;
    EXPECT_FALSE(CANDeviceIoControl(nullptr, CAN_IOCTL_WAKE, nullptr, 0, nullptr, 0, nullptr, &error));
    EXPECT_NE(error, 0u);
}

// --- loopback UDP bridge -------------------------------------------------

namespace {

int BoundSocket(std::uint16_t port)
{
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(s);
        return -1;
    }
    return s;
}

void SendTo(int s, std::uint16_t port, const void* data, std::size_t size)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    sendto(s, data, size, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

}  // namespace

TEST(UdpCanBackend, IgnoresMalformedDatagramsAndStrangers)
{
    const std::uint16_t peerPort = testsupport::FreeLoopbackPorts(1).at(0);
    int peer = BoundSocket(peerPort);
    ASSERT_GE(peer, 0);
    int stranger = BoundSocket(0);

    UdpCanBackend backend({0, peerPort}, {0, 0});
    std::mutex m;
    std::condition_variable cv;
    std::vector<CanWireFrame> got;
    ASSERT_EQ(backend.Open([&](std::uint8_t bus, const CanWireFrame& f) {
        std::lock_guard lock(m);
        if (bus == 0)
            got.push_back(f);
        cv.notify_all();
    }),
              0);
    std::uint16_t local = backend.LocalPort(0);
    ASSERT_NE(local, 0);

    CanWireFrame good;
    good.id = 0x18EAFF01;
    good.length = 3;
    good.data = {0x00, 0xEE, 0x00};
    auto bytes = EncodeLinuxCanFrame(good);
    auto badLength = bytes;
    badLength[4] = 200;
    std::uint8_t junk[300] = {};
    SendTo(peer, local, badLength.data(), badLength.size());
    SendTo(peer, local, junk, 7);
    SendTo(peer, local, junk, sizeof junk);
    SendTo(stranger, local, bytes.data(), bytes.size());  // well-formed, wrong sender
    SendTo(peer, local, bytes.data(), bytes.size());

    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(5), [&] { return !got.empty(); }));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].id, good.id);
    EXPECT_EQ(got[0].data, good.data);
    lock.unlock();
    EXPECT_EQ(backend.IgnoredCount(), 4u);

    // Datagrams arrive in order, so the good one came last: nothing else slipped through.
    backend.Close();
    close(peer);
    close(stranger);
}

// The other half of the two-process test: started by the test below as a
// separate process (this same program, filtered to this test). It echoes
// every frame back with the identifier plus one until it hears 0x1FFFFFFF.
TEST(UdpBridgeChild, EchoPeer)
{
    const char* ports = std::getenv("NRV_UDP_BRIDGE_CHILD");
    if (!ports)
        GTEST_SKIP() << "runs only as the peer process of UdpBridge.TwoProcessesExchangeFrames";
    unsigned a = 0, b = 0, c = 0, d = 0;
    ASSERT_EQ(std::sscanf(ports, "%u,%u,%u,%u", &a, &b, &c, &d), 4);
    UdpCanBackend backend({std::uint16_t(b), std::uint16_t(a)}, {std::uint16_t(d), std::uint16_t(c)});
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    ASSERT_EQ(backend.Open([&](std::uint8_t bus, const CanWireFrame& f) {
        if (f.id == 0x1FFFFFFF) {
            std::lock_guard lock(m);
            done = true;
            cv.notify_all();
            return;
        }
        CanWireFrame echo = f;
        echo.id = f.id + 1;
        backend.Send(bus, echo);
    }),
              0);
    CanWireFrame hello;
    hello.id = 0x0CFFFF42;
    hello.length = 1;
    hello.data[0] = 0x48;
    backend.Send(0, hello);
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return done; }));
}

TEST(UdpBridge, TwoProcessesExchangeFrames)
{
    const std::vector<std::uint16_t> ports = testsupport::FreeLoopbackPorts(4);
    ASSERT_EQ(ports.size(), 4u);
    const std::uint16_t a = ports[0], b = ports[1], c = ports[2], d = ports[3];
    CANControllerConfig config = ConfigFor("U", nullptr);
    config.backend = CanBackendKind::UdpBridge;
    config.udp[0] = {a, b};
    config.udp[1] = {c, d};
    Controller ctl(config);
    ASSERT_TRUE(ctl.Control(CAN_IOCTL_ENABLE_CAN));

    std::string env = "NRV_UDP_BRIDGE_CHILD=" + std::to_string(a) + "," + std::to_string(b) + "," +
                      std::to_string(c) + "," + std::to_string(d);
    std::vector<std::string> envs;
    for (char** e = environ; *e; ++e)
        envs.emplace_back(*e);
    envs.push_back(env);
    std::vector<char*> envp;
    for (auto& s : envs)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe";
    std::string filter = "--gtest_filter=UdpBridgeChild.EchoPeer";
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, envp.data()), 0);

    // The child says hello once its sockets are bound.
    CANFrame f;
    ASSERT_TRUE(ctl.ReadRx(&f, 20000));
    EXPECT_EQ(CANFrameIdentifier(f), 0x0CFFFF42u);
    EXPECT_EQ(f.bus, 0);

    ctl.Transmit(0, 0x18EF2A80, {1, 2, 3, 4, 5, 6, 7, 8});
    ctl.Transmit(1, 0x0CF00400, {0x55});
    bool seen[2] = {false, false};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(ctl.ReadRx(&f, 20000));
        if (f.bus == 0) {
            EXPECT_EQ(CANFrameIdentifier(f), 0x18EF2A81u);
            EXPECT_EQ(f.dataLength, 8u);
            EXPECT_EQ(f.data[7], 8);
        } else {
            EXPECT_EQ(CANFrameIdentifier(f), 0x0CF00401u);
            EXPECT_EQ(f.data[0], 0x55);
        }
        seen[f.bus & 1] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1]);

    ctl.Transmit(0, 0x1FFFFFFF, {});
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the peer process failed";
}

TEST(SocketCanBackend, ExchangesFramesOnVcan)
{
    if (!SocketCanBackend::InterfaceExists("vcan0"))
        GTEST_SKIP() << "no vcan0 interface on this machine (modprobe vcan; ip link add vcan0 type vcan)";
    SocketCanBackend a("vcan0", ""), b("vcan0", "");
    std::mutex m;
    std::condition_variable cv;
    std::vector<CanWireFrame> got;
    ASSERT_EQ(a.Open([](std::uint8_t, const CanWireFrame&) {}), 0);
    ASSERT_EQ(b.Open([&](std::uint8_t, const CanWireFrame& f) {
        std::lock_guard lock(m);
        got.push_back(f);
        cv.notify_all();
    }),
              0);
    CanWireFrame f;
    f.id = 0x18EEFF80;
    f.length = 8;
    f.data = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(a.Send(0, f), 0);
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(5), [&] { return !got.empty(); }));
    EXPECT_EQ(got[0].id, f.id);
    EXPECT_EQ(got[0].data, f.data);
}
