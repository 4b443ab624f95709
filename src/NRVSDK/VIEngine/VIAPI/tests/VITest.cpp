#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CANController/VirtualCanBus.hpp"
#include "MessageLibrary/VTMessage.hpp"
#include "TestSupport/PlatformEnvironment.hpp"
#include "VIAPI/VI.hpp"
#include "VIAPI/VIAPI.hpp"
#include "VIAPI/VIObjectPool.hpp"
#include "VIAPIFixture.hpp"

namespace {

using namespace viapi_test;
using namespace std::chrono_literals;

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);

// A client that records what reaches its handlers.
class RecordingVI : public VI {
public:
    std::uint32_t OnLanguageChange(const char* code, bool, bool) override
    {
        std::lock_guard lock(m_lock);
        m_language = code;
        return 0;
    }
    std::uint32_t OnPowerChange(std::uint8_t state) override
    {
        m_power = state;
        return 0;
    }
    std::string Language()
    {
        std::lock_guard lock(m_lock);
        return m_language;
    }
    std::atomic<int> m_power{-1};

private:
    std::mutex m_lock;
    std::string m_language;
};

class RecordingPool : public VIObjectPool {
public:
    std::uint32_t OnEndOfObjectPoolResponse(std::uint8_t errorCode) override
    {
        VIObjectPool::OnEndOfObjectPoolResponse(errorCode);
        m_accepted = true;
        return 0;
    }
    std::atomic<bool> m_accepted{false};
};

struct ClientSlot;
using Callbacks = VIAPIBoundCallbacks<ClientSlot>;

Bytes Status(std::uint8_t master, std::uint16_t mask)
{
    return {0xFE, master, std::uint8_t(mask), std::uint8_t(mask >> 8), 0xFF, 0xFF, 0x00, 0x00};
}

class VITest : public VIAPIFixture {
protected:
    // A client at 0x30 on the implement bus that connects to the fake
    // terminal, which answers its claim with a status on the bypass.
    void Connect()
    {
        client = std::make_unique<RecordingVI>();
        VIAPIContext& c = client->GetContext();
        Callbacks::Install(&c);
        std::strcpy(c.pumpName, "VITestClient");
        VIConnection connection;
        connection.SetContext(&c);
        connection.SetArbitraryAddressCapable(1);
        connection.SetIndustryGroup(2);
        connection.SetFunction(62);
        connection.SetManufacturerCode(0x2AB);
        connection.SetIdentityNumber(77);
        connection.SetPreferredAddress(kClientAddress);
        connection.SetCANChannel(kBus);
        connection.SetMemorySize(0x10000);
        client->SetObjectPool(&pool);
        pool.SetVI(client.get());

        std::atomic<bool> done{false};
        std::thread connecting([&] {
            client->Connect(connection, ISOGetClientMsgQueue(receiver));
            done = true;
        });
        const std::uint32_t start = TimerServiceGetTimestamp();
        testsupport::WaitFor([&] {
            clock.Advance(2);
            Passes();
            terminalStep(c);
            return done.load() || TimestampDiff(TimerServiceGetTimestamp(), start) > connectLimitMs;
        }, 60s);
        const bool connected = done.load();
        if (!connected)
            VIAPI_StopClient(&c);
        connecting.join();
        ASSERT_TRUE(connected);
    }

    // The fake terminal at each step of the clock while a client connects:
    // by default it answers the client's claim with a status on the bypass.
    std::function<void(VIAPIContext&)> terminalStep = [this](VIAPIContext& c) {
        const std::uint32_t node = c.node.load();
        if (c.state.load() == VIAPIState::Initialised && node < ISO_MAX_INTERNAL_NODES &&
            CANBypass_IsAttached(std::uint8_t(node)))
            FromTerminal(std::uint8_t(node), Status(kTerminalAddress, 0xFFFF));
    };
    std::int32_t connectLimitMs = 60000;
    void TearDown() override
    {
        if (client)
            RunStepping([&] {
                // As an application ends: its threads first, then the object.
                VIAPI_StopClient(&client->GetContext());
                VIAPI_WaitForShutdown(&client->GetContext());
                client.reset();
            });
        VIAPIFixture::TearDown();
    }
    std::uint8_t ClientNode() { return std::uint8_t(client->GetContext().node.load()); }

    // Steps time until the fake terminal got a message with that code.
    bool Receives(std::uint8_t code, std::uint32_t stepsMs = 3000)
    {
        for (std::uint32_t t = 0; t < stepsMs; t += 50) {
            clock.Advance(50);
            for (const Bytes& m : testsupport::BypassInbox::Instance().Peek())
                if (m[0] == code)
                    return true;
        }
        return !testsupport::BypassInbox::Instance().Take(code).empty();
    }

    RecordingPool pool;
    std::unique_ptr<RecordingVI> client;
};

// A client whose node shares the address of an internal node of the same
// NAME follows that node: it has no address while the node lost its own, and
// takes the one the node claims next.
TEST_F(VITest, AClientSharingItsAddressTakesTheOneItsParentClaimsNext)
{
    ISO_NAME name;
    ISOBuildNAME(1, 2, 0, 0, 62, 0, 0, 0x2AB, 77, &name);
    const std::uint8_t parent = ISOAddInternalNode(0x40, &name, kBus, nullptr, 0);
    ASSERT_LT(parent, ISO_MAX_INTERNAL_NODES);
    Claim();
    Connect();
    VIAPIContext& c = client->GetContext();
    ASSERT_NE(ISONodeSharesAddress(ClientNode()), 0u);
    ASSERT_EQ(c.ownAddress.load(), 0x40);

    // A NAME of higher priority takes the address; the parent's owner claims
    // another.
    VirtualCanPeer peer(kBus);
    peer.Send(0x18EEFF40u, {0x01, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(testsupport::WaitFor([&] {
        Passes();
        return c.ownAddress.load() == ISO_NULL_ADDRESS;
    }));
    ASSERT_EQ(ISOReclaimAddress(0x41, &name, parent), 0u);
    Claim();
    EXPECT_TRUE(testsupport::WaitFor([&] {
        Passes();
        return c.ownAddress.load() == 0x41;
    }, std::chrono::seconds(10))) << "own address " << int(c.ownAddress.load());
    EXPECT_EQ(ISOGetNodeAddress(ClientNode()), 0x41);
}

// A client whose preferred address is held by a NAME of higher priority
// loses its first claim, maybe before the connection learnt its node, and
// must claim a free address instead of staying at the null one.
TEST_F(VITest, AClientThatLosesItsFirstClaimTakesAFreeAddress)
{
    ISO_NAME holder;
    ISOBuildNAME(1, 2, 0, 0, 62, 0, 0, 0x2AB, 1, &holder);
    const std::uint8_t held = ISOAddInternalNode(kClientAddress, &holder, kBus, nullptr, 0);
    ASSERT_LT(held, ISO_MAX_INTERNAL_NODES);
    Claim();
    Connect();
    VIAPIContext& c = client->GetContext();
    EXPECT_TRUE(testsupport::WaitFor([&] {
        clock.Advance(ISO_CLAIM_WAIT_MS + 2);
        Passes();
        return ISOGetAddressClaimStatus(ClientNode()) == ISO_AC_SUCCESS;
    }, std::chrono::seconds(10))) << "status " << ISOGetAddressClaimStatus(ClientNode());
    const std::uint8_t address = ISOGetNodeAddress(ClientNode());
    EXPECT_NE(address, kClientAddress);
    EXPECT_LT(address, ISO_NULL_ADDRESS);
    EXPECT_EQ(c.ownAddress.load(), address);
    EXPECT_EQ(ISOGetNodeAddress(held), kClientAddress);
}

TEST_F(VITest, ConnectsAnnouncesItselfAndAsksForTheTerminalsData)
{
    Connect();
    VIAPIContext& c = client->GetContext();
    EXPECT_EQ(c.state.load(), VIAPIState::StartupRequestsSent);
    EXPECT_EQ(c.terminalNode.load(), terminal);
    EXPECT_EQ(c.ownAddress.load(), kClientAddress);
    EXPECT_NE(c.addressClaimFlags.load() & VIAPI_AC_CLAIMED, 0u);
    const std::vector<Bytes> sent = SentBesidesMaintenance(6);
    ASSERT_GE(sent.size(), 6u);
    EXPECT_EQ(sent[0], (Bytes{0x32, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(sent[1], (Bytes{0xC0, 0xFF, 0x00, 0x00, 0x01, 0x00, 0xFF, 0xFF}));
    EXPECT_EQ(sent[2][0], 0xC3);
    EXPECT_EQ(sent[3][0], 0xC2);
    EXPECT_EQ(sent[4][0], 0xC7);
    EXPECT_EQ(sent[5][0], 0xDF);
}

// The terminal's status is broadcast on the bus once a second; one that
// comes while the client still claims its address is answered as soon as
// the claim is over, not a second later, and the client says nothing to the
// terminal before its claim ends.
TEST_F(VITest, StatusSeenWhileClaimingIsTakenUpOnceTheClaimEnds)
{
    bool spokeBeforeClaim = false;
    std::uint32_t lastStatus = 0;
    terminalStep = [&](VIAPIContext& c) {
        const bool claimed = (c.addressClaimFlags.load() & VIAPI_AC_CLAIMED) != 0;
        if (!claimed && !testsupport::BypassInbox::Instance().Peek().empty())
            spokeBeforeClaim = true;
        const std::uint32_t now = TimerServiceGetTimestamp();
        if (claimed || c.node.load() >= ISO_MAX_INTERNAL_NODES || TimestampDiff(now, lastStatus) < 50)
            return;
        const Bytes status = Status(kTerminalAddress, 0xFFFF);
        ASSERT_EQ(ISOSendPGN(7, 0xE600, ISO_GLOBAL_ADDRESS, status.data(), 8, terminal), 0u);
        lastStatus = now;
    };
    // The claim takes 250 ms; the next status would come 1000 ms after the last.
    connectLimitMs = 600;
    Connect();
    EXPECT_FALSE(spokeBeforeClaim);
    VIAPIContext& c = client->GetContext();
    EXPECT_EQ(c.terminalNode.load(), terminal);
    EXPECT_EQ(c.terminalAddress.load(), kTerminalAddress);
    const std::vector<Bytes> sent = SentBesidesMaintenance(2);
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0], (Bytes{0x32, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(sent[1][0], 0xC0);
}

TEST_F(VITest, PoolTransferEndsAcceptedAndReleasesThePoolData)
{
    Connect();
    const std::uint8_t records[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    pool.AppendPoolData(records, sizeof records);
    testsupport::BypassInbox::Instance().Clear();
    client->TransferPoolAndWait(&pool, true);
    EXPECT_EQ(client->GetContext().state.load(), VIAPIState::EndOfPoolSent);
    ASSERT_FALSE(testsupport::BypassInbox::Instance().Take(0x11).empty());
    ASSERT_FALSE(testsupport::BypassInbox::Instance().Take(0x12).empty());
    FromTerminal(ClientNode(), {0x12, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    ASSERT_TRUE(testsupport::WaitFor([&] { return pool.m_accepted.load(); }));
    // The receiving thread moves the state after it posted the answer.
    EXPECT_TRUE(testsupport::WaitFor([&] { return client->GetContext().state.load() == VIAPIState::PoolAccepted; }));
}

TEST_F(VITest, LanguageCommandReachesTheApplicationInLowerCase)
{
    Connect();
    CANFrame frame{};
    frame.sourceAddress = kTerminalAddress;
    frame.dataLength = 8;
    const Bytes command = {'D', 'E', 0x00, 0x01, 0x00, 0x00, 0xFF, 0xFF};
    VIAPI_OnLanguageCommand(command.data(), &frame, &client->GetContext());
    ASSERT_TRUE(testsupport::WaitFor([&] { return client->Language() == "de"; }));
}

// A sleep-imminent notice stops the maintenance messages until the address
// is claimed again.
TEST_F(VITest, SleepNoticeStopsMaintenanceUntilTheAddressIsClaimedAgain)
{
    Connect();
    ASSERT_TRUE(Receives(0xFF));
    FromTerminal(ClientNode(), {0xAF, 0x00, 0x00, 202, 0x02, 0xFF, 0xFF, 0xFF});
    ASSERT_TRUE(testsupport::WaitFor([&] { return client->m_power.load() == 2; }));
    ASSERT_TRUE(testsupport::WaitFor([&] { return client->GetContext().addressClaimFlags.load() == 0; }));
    // A round of the maintenance thread that began before the notice ends.
    clock.Advance(1100);
    std::this_thread::sleep_for(20ms);
    testsupport::BypassInbox::Instance().Clear();
    for (int i = 0; i < 60; ++i) {
        clock.Advance(50);
        std::this_thread::sleep_for(1ms);
    }
    for (const Bytes& m : testsupport::BypassInbox::Instance().Peek())
        EXPECT_NE(m[0], 0xFF);

    RunStepping([&] { EXPECT_EQ(client->Reconnect(true), 0u); });
    EXPECT_TRUE(Receives(0xFF));
}

TEST_F(VITest, MaskListsFromTheTerminalsOwnStatusReports)
{
    RecordingVI vi;
    vi.GetContext().ownAddress = kClientAddress;
    // Master 255 reports: a function code with two equal nibbles closes a list.
    vi.OnVTStatusMessage(255, 10, 0xFFFF, 0, 0x56);
    EXPECT_TRUE(vi.GetVisibleMasks(false).empty());
    vi.OnVTStatusMessage(255, 11, 0xFFFF, 0, 0x55);
    EXPECT_EQ(vi.GetVisibleMasks(false), (std::vector<std::uint16_t>{10, 11}));
    vi.OnVTStatusMessage(255, 12, 0xFFFF, 0, 0x34);
    EXPECT_EQ(vi.GetVisibleMasks(false), (std::vector<std::uint16_t>{10, 11}));

    // The client in front: its mask first.
    vi.OnVTStatusMessage(kClientAddress, 1000, 0xFFFF, 0, 0);
    EXPECT_EQ(vi.GetVisibleMaskId(), 1000);
    EXPECT_EQ(vi.GetVisibleMasks(true), (std::vector<std::uint16_t>{1000, 10, 11}));
    // Two statuses of one real master in a row: the reports stopped.
    vi.OnVTStatusMessage(kClientAddress, 1000, 0xFFFF, 0, 0);
    EXPECT_EQ(vi.GetVisibleMasks(false), std::vector<std::uint16_t>{});
    vi.OnVTStatusMessage(0x80, 5, 0xFFFF, 0, 0);
    EXPECT_EQ(vi.GetVisibleMaskId(), 0xFFFF);

    // A report list between two statuses keeps the lists.
    vi.OnVTStatusMessage(255, 20, 0xFFFF, 0, 0x11);
    vi.OnVTStatusMessage(0x80, 5, 0xFFFF, 0, 0);
    EXPECT_EQ(vi.GetVisibleMasks(false), (std::vector<std::uint16_t>{20}));
    vi.AddVisibleMask(30);
    EXPECT_EQ(vi.GetVisibleMasks(false), (std::vector<std::uint16_t>{20, 30}));
}

TEST_F(VITest, MessagesNoOneHandlesAnswerZero)
{
    RecordingVI vi;
    VTSmallMessage message;
    const std::uint8_t bytes[8] = {0xA8, 0x05, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
    message.SetData(bytes, sizeof bytes, VT_MSG_KIND_VT_TO_ECU);
    EXPECT_EQ(vi.HandleMessage(&message), 0u);
    EXPECT_EQ(vi.HandleMessage(nullptr), 0u);

    // The pool's default answer goes back; without a path it is not sent.
    VIObjectPool defaults;
    defaults.SetVI(&vi);
    vi.SetObjectPool(&defaults);
    const std::uint8_t key[8] = {0x00, 0x01, 0x10, 0x00, 0x20, 0x00, 0x01, 0xFF};
    message.SetData(key, sizeof key, VT_MSG_KIND_VT_TO_ECU);
    EXPECT_EQ(vi.HandleMessage(&message), 1u);
    Found(vi.GetContext());
    EXPECT_EQ(vi.HandleMessage(&message), 0u);
    EXPECT_EQ(Sent(1), (std::vector<Bytes>{{0x00, 0x01, 0x10, 0x00, 0x20, 0x00, 0x01, 0xFF}}));
}


// A terminal on the bus, not on the bypass, takes a pool above the transport
// protocol's limit by the extended transport protocol (ISO 11783-3): it asks
// for the pool window by window, well after TransferPool has returned. An
// early End of Object Pool answer and the application clearing and loading
// its pool again come between two windows; the terminal still receives the
// pool as it stood when it was sent, byte for byte.
TEST_F(VITest, ALargePoolOverTheBusKeepsItsBytesUntilTheTransferEnds)
{
    Connect();
    constexpr std::uint8_t kOutside = 0x27;
    VirtualCanPeer terminal(kBus);
    // Its claim with a terminal's NAME (function 29).
    terminal.Send(0x18EEFF00u | kOutside, {0x05, 0x00, 0x60, 0x55, 0x00, 0x1D, 0x00, 0xA0});
    Passes();
    VIAPIContext& c = client->GetContext();
    c.terminalNode = VIAPI_NO_NODE;
    c.terminalAddress = kOutside;
    const std::uint8_t own = c.ownAddress.load();

    Bytes records(3999);
    for (std::size_t i = 0; i < records.size(); ++i)
        records[i] = std::uint8_t(i * 13 + 5);
    pool.AppendPoolData(records.data(), std::uint32_t(records.size()));
    Bytes expected = {0x11};
    expected.insert(expected.end(), records.begin(), records.end());
    const std::uint32_t total = std::uint32_t(expected.size());
    ASSERT_EQ(pool.TransferPool(), total);

    const std::uint32_t toClient = (0xC8u << 16) | (std::uint32_t(own) << 8) | kOutside;
    const auto fromClient = [&](std::uint32_t pf) { return (pf << 16) | (std::uint32_t(kOutside) << 8) | own; };
    // What the terminal heard: the data packets' bytes in order, and the
    // connection management frames.
    Bytes received;
    std::vector<CanWireFrame> controls;
    auto step = [&] {
        clock.Advance(2);
        Passes();
        for (const CanWireFrame& f : terminal.TakeAll()) {
            if ((f.id & 0x00FFFFFFu) == fromClient(0xC7))
                received.insert(received.end(), f.data.begin() + 1, f.data.begin() + 8);
            else if ((f.id & 0x00FFFFFFu) == fromClient(0xC8))
                controls.push_back(f);
        }
    };
    auto control = [&](std::uint8_t code, CanWireFrame* frame) {
        return testsupport::WaitFor([&] {
            step();
            for (auto it = controls.begin(); it != controls.end(); ++it)
                if (it->data[0] == code) {
                    *frame = *it;
                    controls.erase(controls.begin(), it + 1);
                    return true;
                }
            return false;
        });
    };
    CanWireFrame frame;
    ASSERT_TRUE(control(0x14, &frame)) << "no request to send";
    EXPECT_EQ(std::uint32_t(frame.data[1] | frame.data[2] << 8 | frame.data[3] << 16 | frame.data[4] << 24), total);
    const std::uint32_t packets = (total + 6) / 7;
    std::uint32_t next = 1;
    while (next <= packets) {
        // Clear to send: up to 255 packets, from packet `next` on.
        const std::uint32_t count = std::min<std::uint32_t>(255, packets - next + 1);
        terminal.Send(0x1C000000u | toClient, {0x15, std::uint8_t(count), std::uint8_t(next), std::uint8_t(next >> 8),
                                               std::uint8_t(next >> 16), 0x00, 0xE7, 0x00});
        ASSERT_TRUE(control(0x16, &frame)) << "no data packet offset for packet " << next;
        ASSERT_TRUE(testsupport::WaitFor([&] {
            step();
            return received.size() >= 7u * (next - 1 + count);
        })) << "window from packet " << next;
        next += count;
        if (next == 256) {
            // Between the windows: the answer frees the pool data, and the
            // application starts its pool again with other bytes.
            pool.OnEndOfObjectPoolResponse(0);
            pool.ClearPoolData();
            const Bytes other(5000, 0xEE);
            pool.AppendPoolData(other.data(), std::uint32_t(other.size()));
        }
    }
    received.resize(total);
    EXPECT_EQ(received, expected);
    // End of message acknowledgement: the session ends.
    terminal.Send(0x1C000000u | toClient, {0x17, std::uint8_t(total), std::uint8_t(total >> 8), 0x00, 0x00, 0x00,
                                           0xE7, 0x00});
    EXPECT_TRUE(testsupport::WaitFor([&] {
        step();
        return c.poolTransferPending.load() == 0;
    }));
}

} // namespace
