#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "CANController/CANControllerService.hpp"
#include "CANController/VirtualCanBus.hpp"
#include "FileSystem/FSPaths.hpp"
#include "ISO11783/CANBypass.hpp"
#include "ISO11783/ISOClient.hpp"
#include "ISO11783/ISOStack.hpp"
#include "NetworkSettings/NetworkSettings.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "PlatformVT/VT.hpp"
#include "PlatformVT/VTCanHandlers.hpp"
#include "PlatformVT/VTCanNodes.hpp"
#include "PlatformVT/VTResponseMaker.hpp"
#include "SoundManager/SoundManager.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/ScriptedWorkingSet.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/WaitFor.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerService.hpp"
#include "VTCommon/VTMetrics.hpp"
#include "VTCanFixture.hpp"
#include "VTPumpTap.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

constexpr std::uint8_t kVtAddress = 38;
constexpr std::uint8_t kWorkingSetAddress = 0x80;
// The terminal's own code for a relayed Working Set Master announcement.
constexpr std::uint8_t kWorkingSetMasterCode = 0x32;

// The terminal's nodes on the program's stack, its first-stage pump read by a
// recorder, and a scripted working set at 0x80 on the implement bus.
class ReceivePathTest : public VTCanFixture {
protected:
    void SetUp() override
    {
        VTCanFixture::SetUp();
        Settings(kVTCanSettings);
        ASSERT_TRUE(TheVT().GetHandConnection().Initialize("VTHandConTest", 64, 8));
        recorder = std::make_unique<VTPumpTap>(TheVT().GetHandConnection());
        Init();
        ASSERT_EQ(VTCanGetClaimState(true), VT_CAN_CLAIMED);
        ASSERT_EQ(VTCanGetAddress(true), kVtAddress);
    }
    void TearDown() override
    {
        ws.reset();
        recorder.reset();
        VTCanFixture::TearDown();
        TheVT().GetHandConnection().Close();
    }

    void Step(std::uint32_t ms)
    {
        clock.Advance(ms);
        Passes();
    }

    // The working set claims 0x80 next to the terminal and finds it by its
    // address claim.
    void ConnectWorkingSet()
    {
        VTCanFixture::StartWorkingSet(kWorkingSetAddress);
        ws->RequestAddressClaims();
        // The request and the claims that answer it each cross a controller's
        // own thread: under load one round of passes may end before the
        // answer is in. Pass both stacks until the working set has heard it.
        ASSERT_TRUE(testsupport::WaitFor([&] {
            Passes();
            return ws->FindTerminal() == kVtAddress;
        }));
        const std::size_t start = recorder->All().size();
        ASSERT_EQ(ws->SendWorkingSetMaster(), 0u);
        ASSERT_EQ(ws->SendMaintenance(true), 0u);
        Passes();
        // Working Set Master reaches the first stage too, by another receive
        // path: either may come first, so wait for both before counting.
        ASSERT_TRUE(testsupport::WaitFor([&] {
            const auto all = recorder->All();
            bool master = false;
            bool maintenance = false;
            for (std::size_t i = start; i < all.size(); ++i) {
                master |= all[i].bytes[0] == kWorkingSetMasterCode;
                maintenance |= all[i].bytes[0] == 0xFF;
            }
            return master && maintenance;
        })) << "the announcement and the maintenance reached the first stage";
    }

    static void Bypass(std::uint8_t sender, const Bytes& bytes)
    {
        CANBypassMessage message{};
        message.senderNode = sender;
        message.senderNode2 = sender;
        message.dataLength = std::uint32_t(bytes.size());
        VTCanReceiveMessage(bytes.data(), &message);
    }

    std::unique_ptr<VTPumpTap> recorder;
};

Bytes Transfer(std::size_t length, std::uint32_t seed)
{
    Bytes bytes(length);
    std::mt19937 rng(seed);
    for (auto& b : bytes)
        b = std::uint8_t(rng());
    bytes[0] = 0x11;
    return bytes;
}

Bytes Chunk(const Bytes& transfer, std::size_t from, std::size_t count)
{
    Bytes chunk{0x5F};
    chunk.insert(chunk.end(), transfer.begin() + std::ptrdiff_t(from), transfer.begin() + std::ptrdiff_t(from + count));
    return chunk;
}

Bytes Start(std::uint32_t total)
{
    return {0x5E, 0x00, std::uint8_t(total), std::uint8_t(total >> 8), std::uint8_t(total >> 16),
            std::uint8_t(total >> 24), 0xFF, 0xFF};
}

const Bytes kEnd = {0x5E, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

TEST_F(ReceivePathTest, ChunkedTransfersFromInternalClientsBecomeOnePoolTransfer)
{
    const std::uint8_t client = 3;
    const Bytes pool = Transfer(10000, 1);
    Bypass(client, Start(10000));
    Bypass(client, Chunk(pool, 1, 4094));  // 4095 bytes: its code stands for the 0x11
    Bypass(client, Chunk(pool, 4095, 4095));
    Bypass(client, Chunk(pool, 8190, 1810));
    Bypass(client, kEnd);
    ASSERT_TRUE(recorder->WaitForCount(1));
    VTPumpTap::Posted posted = recorder->All()[0];
    EXPECT_EQ(posted.bytes.size(), 10000u);
    EXPECT_TRUE(posted.bytes == pool);
    EXPECT_EQ(posted.kind, VT_MSG_KIND_ECU_TO_VT);
    EXPECT_EQ(posted.source, client);

    // A restart drops what was gathered; the restarted transfer is whole.
    const Bytes small = Transfer(20, 2);
    Bypass(client, Start(10000));
    Bypass(client, Chunk(pool, 1, 4094));
    Bypass(client, Start(20));
    Bypass(client, Chunk(small, 1, 19));
    Bypass(client, kEnd);
    ASSERT_TRUE(recorder->WaitForCount(2));
    EXPECT_TRUE(recorder->All()[1].bytes == small);
}

TEST_F(ReceivePathTest, ChunksWithoutAnAcceptedStartPostNothing)
{
    ConnectWorkingSet();
    const std::size_t before = recorder->All().size();
    const std::uint8_t wsHandle = ISOFindNodeByAddress(kWorkingSetAddress, 1, 0);
    ASSERT_NE(wsHandle, ISO_NO_NODE);
    const Bytes pool = Transfer(100, 3);
    struct Case {
        const char* what;
        std::uint8_t sender;
        Bytes start;
    };
    const Case cases[] = {
        {"no start", 4, {}},
        {"a start of 0xFFFFFFFF", 5, Start(0xFFFFFFFF)},
        {"a start above the limit", 6, Start(0x100000)},
        {"a bus node's start through the bypass", wsHandle, Start(100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.start.empty())
            Bypass(c.sender, c.start);
        Bypass(c.sender, Chunk(pool, 1, 99));
        Bypass(c.sender, kEnd);
        EXPECT_TRUE(TheVT().GetHandConnection().IsPoolDataEmpty(c.sender));
    }
    // From the bus: the working set's own chunks are not taken at all.
    ASSERT_EQ(ws->Send(Start(100)), 0u);
    ASSERT_EQ(ws->Send(Chunk(pool, 1, 99)), 0u);
    ASSERT_EQ(ws->Send(kEnd), 0u);
    Passes();
    // The chunk left as a session of its own: once it is over, something known
    // to come follows it.
    ASSERT_TRUE(testsupport::WaitFor([&] { return ws->SessionsDone() >= 1; }));
    Passes();
    ASSERT_EQ(ws->SendMaintenance(false), 0u);
    Passes();
    ASSERT_TRUE(recorder->WaitForCount(before + 1));
    const std::vector<VTPumpTap::Posted> all = recorder->All();
    ASSERT_EQ(all.size(), before + 1) << "only the maintenance";
    EXPECT_EQ(all.back().bytes[0], 0xFF);
    EXPECT_TRUE(TheVT().GetHandConnection().IsPoolDataEmpty(wsHandle));
}

TEST_F(ReceivePathTest, EtpPoolFromAWorkingSetArrivesAsOneTransfer)
{
    ConnectWorkingSet();
    const std::size_t before = recorder->All().size();
    const Bytes pool = Transfer(300000, 4);
    ASSERT_EQ(ws->Send(pool), 0u);
    ASSERT_TRUE(testsupport::WaitFor([&] { return ws->SessionsDone() + ws->SessionsFailed() >= 1; }, 60s));
    EXPECT_EQ(ws->SessionsFailed(), 0u);
    ASSERT_TRUE(recorder->WaitForCount(before + 1));
    const VTPumpTap::Posted posted = recorder->All()[before];
    EXPECT_EQ(posted.bytes.size(), pool.size());
    EXPECT_TRUE(posted.bytes == pool) << "changed on the way";
    EXPECT_EQ(posted.source, ISOFindNodeByAddress(kWorkingSetAddress, 1, 0));
    EXPECT_EQ(posted.kind, VT_MSG_KIND_ECU_TO_VT);
}

TEST_F(ReceivePathTest, SessionsUpToTheLimitAreAcceptedAndLargerOnesRefused)
{
    VirtualCanPeer peer(1);
    struct Case {
        std::uint32_t size;
        std::uint8_t source;
        bool accepted;
    };
    const Case cases[] = {{0xFFFFF, 0x90, true},
                          {0x100000, 0x91, false},
                          {0xFFFFFF, 0x92, false},
                          {0xFFFFFFFF, 0x93, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        peer.TakeAll();
        const std::uint32_t before = TimerServiceGetTimestamp();
        // ETP request to send (ISO 11783-3): control byte 20, size, PGN; the
        // answer is a clear to send (21) whatever its priority, or a
        // connection abort (255) with reason 2: the terminal cannot take it.
        peer.Send(0x1CC80000u | kVtAddress << 8 | c.source,
                  {20, std::uint8_t(c.size), std::uint8_t(c.size >> 8), std::uint8_t(c.size >> 16),
                   std::uint8_t(c.size >> 24), 0x00, 0xE7, 0x00});
        auto fromTerminal = [&](const CanWireFrame& f) {
            return (f.id & 0x03FFFFFFu) == (0x00C80000u | std::uint32_t(c.source) << 8 | kVtAddress);
        };
        if (!c.accepted) {
            // Refused in the pass that reads it, while the clock stands still
            // (a pass under way when it came may not have read it yet).
            ASSERT_TRUE(ISOTheStack().WaitForPasses(2));
            CANControllerSettle();
            CanWireFrame abort;
            ASSERT_TRUE(peer.WaitFor(fromTerminal, &abort, 0));
            EXPECT_EQ(abort.data, (std::array<std::uint8_t, 8>{255, 2, 0xFF, 0xFF, 0xFF, 0x00, 0xE7, 0x00}));
            EXPECT_EQ(TimerServiceGetTimestamp(), before);
            continue;
        }
        Passes();
        Passes();
        bool clearToSend = false;
        for (const CanWireFrame& f : peer.TakeAll())
            clearToSend |= fromTerminal(f) && f.data[0] == 21;
        EXPECT_TRUE(clearToSend);
    }
}

TEST_F(ReceivePathTest, EveryTwelfthMessageFromAnUnknownSenderAsksForAddressClaims)
{
    VirtualCanPeer peer(1);
    Passes();
    peer.TakeAll();
    const std::uint32_t request = 0x18EAFF00u | kVtAddress;
    auto requests = [&] {
        Passes();
        int n = 0;
        for (const CanWireFrame& f : peer.TakeAll())
            if (f.id == request) {
                EXPECT_EQ(Bytes(f.data.begin(), f.data.begin() + 3), (Bytes{0x00, 0xEE, 0x00}));
                ++n;
            }
        return n;
    };
    auto send = [&](int count) {
        for (int i = 0; i < count; ++i)
            peer.Send(0x1CE70000u | kVtAddress << 8 | 0x95, {0xC0, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF});
    };
    send(11);
    EXPECT_EQ(requests(), 0);
    send(1);
    EXPECT_EQ(requests(), 1);
    send(11);
    EXPECT_EQ(requests(), 0) << "counting started again";
    send(1);
    EXPECT_EQ(requests(), 1);
    EXPECT_TRUE(recorder->All().empty()) << "nothing from a stranger reaches the terminal";
}

// Get Memory, Get Number of Soft Keys, Get Text Font Data and Get Hardware
// are answered while the terminal's message threads are held.
TEST_F(ReceivePathTest, TechnicalDataIsAnsweredWhileTheMessageThreadsAreBusy)
{
    VTResponseMakerSetMemoryProc([](std::uint64_t* available) {
        *available = 64u << 20;
        return true;
    });
    ConnectWorkingSet();
    TheVT().MessageLock().Take();
    TheVT().ResourceLock().Take();
    const std::uint8_t size = std::uint8_t(80 - 2 * VTMetricsGetBezelWidth());
    struct Case {
        const char* what;
        Bytes request;
        Bytes response;  // ISO 11783-6 field layout, this terminal's values
    };
    const Case cases[] = {
        // version 3, enough memory
        {"Get Memory", {0xC0, 0xFF, 0x00, 0x10, 0x00, 0x00, 0xFF, 0xFF}, {0xC0, 0x03, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        // navigation keys, two reserved, soft key x and y pixels, virtual and physical keys
        {"Get Number of Soft Keys", {0xC2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         {0xC2, 0xFF, 0xFF, 0xFF, size, size, 10, 10}},
        // four reserved, small and large sizes, styles
        {"Get Text Font Data", {0xC3, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         {0xC3, 0xFF, 0xFF, 0xFF, 0xFF, VTMetricsGetSmallFontSizeMask(), VTMetricsGetLargeFontSizeMask(),
          VTMetricsGetFontStyleMask()}},
        // boot time unknown, 256 colours, hardware flags, data mask 480 x 480
        {"Get Hardware", {0xC7, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         {0xC7, 0xFF, 0x02, VTMetricsGetHardwareFlags(), 0xE0, 0x01, 0xE0, 0x01}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(ws->Send(c.request), 0u);
        Passes();
        Bytes response;
        ASSERT_TRUE(ws->WaitForResponse(c.request[0], &response));
        EXPECT_EQ(response, c.response);
    }
    TheVT().ResourceLock().Give();
    TheVT().MessageLock().Give();
    VTResponseMakerSetMemoryProc(nullptr);
}

TEST_F(ReceivePathTest, AudioAndPrintScreenRequestsReachTheFirstStageMarked)
{
    // The sound manager starts with the terminal's resources, which this
    // fixture leaves out.
    struct SoundManager {
        SoundManager() { InitializeSoundManager(); }
        ~SoundManager() { ShutdownSoundManager(); }
    } sound;
    ConnectWorkingSet();
    const std::size_t before = recorder->All().size();
    const std::uint8_t wsHandle = ISOFindNodeByAddress(kWorkingSetAddress, 1, 0);
    ASSERT_EQ(ws->Send({0xA4, 101, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), 0u);
    ASSERT_EQ(ws->Send({0xA4, 100, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), 0u);
    ASSERT_EQ(ws->Send({0xA3, 1, 0xB8, 0x01, 0x64, 0x00, 0x00, 0x00}), 0u);
    ASSERT_EQ(ws->Send({0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), 0u);
    Passes();
    ASSERT_TRUE(recorder->WaitForCount(before + 4));
    const std::vector<VTPumpTap::Posted> all = recorder->All();
    struct Expected {
        const char* what;
        Bytes bytes;
        std::int32_t kind;
        std::uint32_t source;
    };
    const Expected expected[] = {
        {"volume 101 refused", {0xA4, 101, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}, VT_MSG_KIND_ECU_TO_VT, wsHandle},
        {"volume 100 applied", {0xA4, 100, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}, VT_MSG_KIND_ECU_TO_VT, wsHandle},
        {"tone played", {0xA3, 1, 0xB8, 0x01, 0x64, 0x00, 0x00, 0x00}, VT_MSG_KIND_ECU_TO_VT, wsHandle},
        // key 46, parameter 0, bus 1, the requester's address
        {"print screen", {0x14, 46, 0, 0, 0, 0, 0x01, 0x80}, VT_MSG_KIND_PROPRIETARY, TheVT().GetActivePoolId()},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].what);
        EXPECT_EQ(all[before + i].bytes, expected[i].bytes);
        EXPECT_EQ(all[before + i].kind, expected[i].kind);
        EXPECT_EQ(all[before + i].source, expected[i].source);
    }
}

}  // namespace
