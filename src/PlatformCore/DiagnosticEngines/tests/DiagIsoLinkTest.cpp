#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "CANController/SocketCanBackend.hpp"
#include "CANController/VirtualCanBus.hpp"
#include "DiagnosticEngines/DiagIsoLink.hpp"
#include "ISO11783/ISOClient.hpp"
#include "ISO11783/ISOName.hpp"
#include "TestSupport/PlatformEnvironment.hpp"
#include "TestSupport/ScriptedNode.hpp"
#include "TimerService/SteppedClock.hpp"

namespace {

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);

// What the peer's own stack delivered (a plain callback, so one record).
struct PeerInbox {
    std::mutex m;
    std::vector<std::vector<std::uint8_t>> messages;
};
PeerInbox& Inbox()
{
    static PeerInbox inbox;
    return inbox;
}
void OnPeerMessage(const std::uint8_t* data, const CANFrame* frame)
{
    std::lock_guard lock(Inbox().m);
    Inbox().messages.emplace_back(data, data + frame->dataLength);
}

struct Arrived {
    DiagSessionState state = DiagSessionState::Free;
    std::vector<std::uint8_t> data;
    static void Done(void* user, DiagSession& s)
    {
        auto& self = *static_cast<Arrived*>(user);
        self.state = s.state;
        if (s.state == DiagSessionState::Received)
            self.data.assign(s.buffer, s.buffer + s.size);
    }
};

CANControllerConfig Controller(CanBackendKind backend, VirtualCanNetwork& net, const std::string& tag)
{
    CANControllerConfig c;
    c.backend = backend;
    c.network = &net;
    c.interfaces[0] = "vcan0";
    c.deviceName = "SPI" + tag + ":";
    c.rxQueueName = tag + "Rx";
    c.txQueueNames[0] = tag + "Tx1";
    c.txQueueNames[1] = tag + "Tx2";
    return c;
}

// The layer on one stack, a peer that speaks through its own stack's
// transport on another, one bus between them: the in-process virtual bus,
// or vcan0 through SocketCAN where the machine has it.
class DiagIsoLinkTest : public ::testing::TestWithParam<CanBackendKind> {
protected:
    SteppedClock clock{1000};
    VirtualCanNetwork net;
    CANControllerConfig ca = Controller(GetParam(), net, "DiagA");
    CANControllerConfig cb = Controller(GetParam(), net, "DiagB");
    testsupport::ScriptedNode own, peer;

    void SetUp() override
    {
        if (GetParam() == CanBackendKind::SocketCan && !SocketCanBackend::InterfaceExists("vcan0"))
            GTEST_SKIP() << "skipped: no vcan0 interface on this machine (modprobe vcan; ip link add vcan0 type vcan)";
        TimerServiceSetClock(&clock);
        ASSERT_TRUE(own.Start(ca, 0, 0x80, 0x301, 71));
        ASSERT_TRUE(peer.Start(cb, 0, 0x90, 0x302, 72));
        Step(ISO_CLAIM_WAIT_MS + 2);
        Step(ISO_CLAIM_WAIT_MS + 2);
        ASSERT_TRUE(own.IsClaimed());
        ASSERT_TRUE(peer.IsClaimed());
        std::lock_guard lock(Inbox().m);
        Inbox().messages.clear();
    }
    void TearDown() override
    {
        peer.Stop();
        own.Stop();
    }
    // Time moves on; both stacks run, the bus carries what they sent and
    // the receivers handle what arrived, twice over for answers to answers.
    void Step(std::uint32_t ms)
    {
        clock.Advance(ms);
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(own.stack->WaitForPasses(2));
            ASSERT_TRUE(peer.stack->WaitForPasses(2));
            CANControllerSettle(ca.deviceName);
            CANControllerSettle(cb.deviceName);
            ASSERT_TRUE(ISOWaitForClientReceivers(5000));
        }
    }
};

TEST_P(DiagIsoLinkTest, HundredBytesEachWayWithThePeersOwnTransport)
{
    DiagIsoLink link(*own.stack, own.node);
    {
        std::lock_guard lock(link.Lock());
        link.Layer().Init(DiagNameFields{}, "TOL", 0, 0x80);
    }
    ASSERT_EQ(peer.stack->RegisterReceivePGNCallback(0xD700, OnPeerMessage, peer.node), 0u);
    std::vector<std::uint8_t> out(100), in(100);
    for (std::size_t i = 0; i < 100; ++i) {
        out[i] = std::uint8_t(i * 3 + 1);
        in[i] = std::uint8_t(250 - i);
    }

    {
        std::lock_guard lock(link.Lock());
        ASSERT_TRUE(link.Layer().SendMessage(0xD700, 0x90, out.data(), 100));
    }
    bool delivered = false;
    for (int i = 0; i < 40 && !delivered; ++i) {
        link.Cycle();
        Step(50);
        std::lock_guard lock(Inbox().m);
        delivered = !Inbox().messages.empty();
    }
    ASSERT_TRUE(delivered);
    EXPECT_EQ(Inbox().messages[0], out);

    VirtualCanPeer spy(0, net);
    Arrived arrived;
    {
        std::lock_guard lock(link.Lock());
        ASSERT_NE(link.Layer().OpenReceiveSlot(0xD700, 0x90, &Arrived::Done, &arrived), nullptr);
    }
    ASSERT_EQ(peer.stack->SendPGN(6, 0xD700, 0x80, in.data(), 100, peer.node), 0u);
    for (int i = 0; i < 40 && arrived.state == DiagSessionState::Free; ++i) {
        Step(50);
        link.Cycle();
    }
    Step(50);
    EXPECT_EQ(arrived.state, DiagSessionState::Received);
    EXPECT_EQ(arrived.data, in);
    EXPECT_FALSE(peer.stack->IsTransmitSessionActive(0xD700, 0x80, peer.node))
        << "the peer's session ended with the acknowledgement";
    int cts = 0, endOfMessage = 0;
    for (const CanWireFrame& f : spy.TakeAll()) {
        bool fromUs = (f.id & 0xFFFFFF) == 0xEC9080u;
        cts += fromUs && f.data[0] == 17;
        endOfMessage += fromUs && f.data[0] == 19;
    }
    // Only the in-process bus lets a third party listen here.
    if (GetParam() == CanBackendKind::Virtual) {
        EXPECT_EQ(cts, 1) << "one request to send, one clear to send";
        EXPECT_EQ(endOfMessage, 1);
    }
}

struct Heard {
    int count = 0;
    static void On(void* user, const DiagRxRecord&) { ++static_cast<Heard*>(user)->count; }
};

// The tool engine and the node engine may share the display's node: each
// link hears what it registered for, and one link's end leaves the other
// hearing.
TEST_P(DiagIsoLinkTest, TwoLinksOverOneNodeEachHearTheirOwn)
{
    auto first = std::make_unique<DiagIsoLink>(*own.stack, own.node);
    DiagIsoLink second(*own.stack, own.node);
    Heard a, b;
    for (auto* link : {first.get(), &second}) {
        std::lock_guard lock(link->Lock());
        link->Layer().Init(DiagNameFields{}, "TOL", 0, 0x80);
    }
    {
        std::lock_guard lock(first->Lock());
        ASSERT_EQ(first->Layer().RegisterReceive(DiagPgn::DM15, &Heard::On, &a), 0);
    }
    {
        std::lock_guard lock(second.Lock());
        ASSERT_EQ(second.Layer().RegisterReceive(DiagPgn::DM15, &Heard::On, &b), 0);
    }
    const std::uint8_t dm15[8] = {0, 0x13, 0, 0, 0, 0, 0xFF, 0xFF};
    auto send = [&] {
        ASSERT_EQ(peer.stack->SendPGN(6, DiagPgnOf(DiagPgn::DM15), 0x80, dm15, 8, peer.node), 0u);
        Step(50);
    };
    send();
    EXPECT_EQ(a.count, 1);
    EXPECT_EQ(b.count, 1);
    first.reset();
    send();
    EXPECT_EQ(a.count, 1);
    EXPECT_EQ(b.count, 2) << "the other link still hears";
}

struct HeardConcurrently {
    std::atomic<std::uint32_t> count{0};
    static void On(void* user, const DiagRxRecord&)
    {
        auto& self = *static_cast<HeardConcurrently*>(user);
        self.count.fetch_add(1);
        self.count.notify_all();
    }
};

// The stack's receiver delivers while the engine closes and destroys its
// link: each round's link has heard a delivery before it goes, so deliveries
// are under way around every destruction, and none may reach a link gone.
TEST_P(DiagIsoLinkTest, ALinkDestroyedWhileDeliveriesRunIsNeverReachedAfterwards)
{
    std::atomic<bool> stop{false};
    CANFrame frame{};
    frame.bus = own.node;
    frame.pgn = DiagPgnOf(DiagPgn::DM15);
    frame.sourceAddress = 0x90;
    frame.pduSpecific = 0x80;
    frame.dataLength = 8;
    const std::uint8_t dm15[8] = {0, 0x13, 0, 0, 0, 0, 0xFF, 0xFF};
    std::thread receiver([&] {
        while (!stop)
            DiagIsoLink::Deliver(0, dm15, &frame);
    });
    HeardConcurrently heard;
    for (int round = 0; round < 200; ++round) {
        auto link = std::make_unique<DiagIsoLink>(*own.stack, own.node);
        {
            std::lock_guard lock(link->Lock());
            link->Layer().Init(DiagNameFields{}, "TOL", 0, 0x80);
            ASSERT_EQ(link->Layer().RegisterReceive(DiagPgn::DM15, &HeardConcurrently::On, &heard), 0);
        }
        const std::uint32_t before = heard.count;
        for (std::uint32_t n = before; n == before; n = heard.count)
            heard.count.wait(n);
        {
            std::lock_guard lock(link->Lock());
            link->Layer().Close();
        }
        link.reset();
    }
    stop = true;
    receiver.join();
    const std::uint32_t closed = heard.count;
    DiagIsoLink::Deliver(0, dm15, &frame);
    EXPECT_EQ(heard.count, closed) << "a destroyed link's slot hears nothing";
}

INSTANTIATE_TEST_SUITE_P(Buses, DiagIsoLinkTest, ::testing::Values(CanBackendKind::Virtual, CanBackendKind::SocketCan),
                         [](const auto& info) {
                             return std::string(info.param == CanBackendKind::Virtual ? "VirtualBus" : "SocketCan");
                         });

}  // namespace
