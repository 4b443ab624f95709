#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "MessageLibrary/VTMessage.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/PlatformEnvironment.hpp"
#include "TestSupport/ThreadState.hpp"
#include "VIAPI/VIAPI.hpp"
#include "VIAPIFixture.hpp"

namespace {

using namespace viapi_test;

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);

constexpr std::uint8_t kMarker = 0x7E;

class VIAPIContextTest : public VIAPIFixture {
protected:
    void SetUp() override
    {
        VIAPIFixture::SetUp();
        Found(context);
        ASSERT_TRUE(context.pump.Initialize("VIAPIContextTestPump", 16, 4));
    }

    // A message from a node to the client, as the bypass hands it over.
    void Deliver(const Bytes& bytes, std::uint8_t senderNode, std::uint8_t sourceAddress = kTerminalAddress)
    {
        CANBypassMessage record{};
        record.senderNode = senderNode;
        record.senderNode2 = senderNode;
        record.sourceAddress = sourceAddress;
        record.dataLength = std::uint32_t(bytes.size());
        VIAPI_OnVTBypassMessage(bytes.data(), &record, &context);
    }

    // The Language command from the terminal on the bus.
    void Language(const Bytes& bytes)
    {
        CANFrame frame{};
        frame.sourceAddress = kTerminalAddress;
        frame.dataLength = 8;
        frame.pgn = 0xFE0F;
        VIAPI_OnLanguageCommand(bytes.data(), &frame, &context);
    }

    // Everything posted to the client's pump before a marker posted now.
    std::vector<Bytes> Posted()
    {
        const std::uint8_t marker[8] = {kMarker, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        context.pump.Post(VTMessage::kNoSource, marker, sizeof marker, VT_MSG_KIND_PROPRIETARY);
        std::vector<Bytes> posted;
        for (;;) {
            VTMessage* m = context.pump.Receive();
            const Bytes bytes(m->GetBuffer(), m->GetBuffer() + m->GetMessageLength());
            context.pump.ReleaseMessage(m);
            if (bytes[0] == kMarker)
                return posted;
            posted.push_back(bytes);
        }
    }

    static Bytes Pool(std::uint32_t length)
    {
        Bytes pool(length);
        pool[0] = 0x11;
        for (std::uint32_t i = 1; i < length; ++i)
            pool[i] = std::uint8_t(i * 7);
        return pool;
    }

    VIAPIContext context;
};

TEST_F(VIAPIContextTest, ClientStatesFollowPoolAndEndOfPool)
{
    const Bytes pool = Pool(20);
    ASSERT_EQ(VIAPI_SendObjectPool({pool.data(), std::uint32_t(pool.size())}, &context), 0u);
    EXPECT_EQ(context.state.load(), VIAPIState::PoolSent);
    ASSERT_EQ(VIAPI_EndOfObjectPool(&context), 0u);
    EXPECT_EQ(context.state.load(), VIAPIState::EndOfPoolSent);
    // Sent again without an answer in between: taken as accepted.
    ASSERT_EQ(VIAPI_EndOfObjectPool(&context), 0u);
    EXPECT_EQ(context.state.load(), VIAPIState::PoolAccepted);

    // A language part later: sent, ended, answered with errors, which is
    // no acceptance: the client stays where it was and says why.
    ASSERT_EQ(VIAPI_SendObjectPool({pool.data(), std::uint32_t(pool.size())}, &context), 0u);
    EXPECT_EQ(context.state.load(), VIAPIState::PoolSent);
    ASSERT_EQ(VIAPI_EndOfObjectPool(&context), 0u);
    {
        testsupport::OutputCapture output;
        Deliver({0x12, 0x01, 0x10, 0x00, 0x2A, 0x00, 0x02, 0xFF}, terminal);
        EXPECT_EQ(context.state.load(), VIAPIState::EndOfPoolSent);
        EXPECT_TRUE(output.Contains("refused the object pool: error bits 0x01, object 42, parent 16, "
                                    "pool error bits 0x02"))
            << output.Text();
    }
    // The answer still reaches the client's handlers, error code and all.
    EXPECT_EQ(Posted(), (std::vector<Bytes>{{0x12, 0x01, 0x10, 0x00, 0x2A, 0x00, 0x02, 0xFF}}));
    // Answered without errors: accepted.
    Deliver({0x12, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, terminal);
    EXPECT_EQ(context.state.load(), VIAPIState::PoolAccepted);
    EXPECT_EQ(Posted().size(), 1u);
    const std::vector<Bytes> sent = Sent(5);
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0], pool);
}

TEST_F(VIAPIContextTest, PoolAbove4096BytesGoesInChunksOverTheBypass)
{
    const Bytes pool = Pool(4097);
    ASSERT_EQ(VIAPI_SendObjectPool({pool.data(), std::uint32_t(pool.size())}, &context), 0u);
    EXPECT_EQ(context.state.load(), VIAPIState::PoolSent);
    const std::vector<Bytes> sent = Sent(4);
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0], (Bytes{0x5E, 0x00, 0x01, 0x10, 0x00, 0x00, 0xFF, 0xFF}));
    Bytes first = {0x5F};
    first.insert(first.end(), pool.begin() + 1, pool.begin() + 4095);
    EXPECT_EQ(sent[1], first);
    EXPECT_EQ(sent[2], (Bytes{0x5F, pool[4095], pool[4096]}));
    EXPECT_EQ(sent[3], (Bytes{0x5E, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(VIAPIContextTest, PoolOf4096BytesGoesAsOneTransfer)
{
    const Bytes pool = Pool(4096);
    ASSERT_EQ(VIAPI_SendObjectPool({pool.data(), std::uint32_t(pool.size())}, &context), 0u);
    EXPECT_EQ(Sent(1), (std::vector<Bytes>{pool}));
}

TEST_F(VIAPIContextTest, LanguageCommandUpdatesFieldsAndAnnouncesChangedFormats)
{
    context.volumeUnit = 1;
    context.forceUnit = 1;
    context.timeFormat = 1;
    // Mass 2, volume 3 (not available), area 1, distance 0; generic 1, force
    // 3, pressure 0, temperature 1; no time or date format.
    Language({'d', 'e', 0xFF, 0xFF, 0x1E, 0x4D, 0xFF, 0xFF});
    EXPECT_EQ(context.languageCode[0].load(), 'd');
    EXPECT_EQ(context.languageCode[1].load(), 'e');
    EXPECT_EQ(context.massUnit.load(), 2);
    EXPECT_EQ(context.volumeUnit.load(), 1);
    EXPECT_EQ(context.areaUnit.load(), 1);
    EXPECT_EQ(context.distanceUnit.load(), 0);
    EXPECT_EQ(context.genericUnitSystem.load(), 1);
    EXPECT_EQ(context.forceUnit.load(), 1);
    EXPECT_EQ(context.pressureUnit.load(), 0);
    EXPECT_EQ(context.temperatureUnit.load(), 1);
    EXPECT_EQ(context.timeFormat.load(), 1);
    EXPECT_NE(context.responseFlags.load() & VIAPI_RESP_LANGUAGE, 0u);
    EXPECT_TRUE(Posted().empty());

    // 24-hour time, decimal comma, date format 2.
    Language({'f', 'r', 0x00, 0x02, 0x1E, 0x4D, 0xAA, 0xBB});
    EXPECT_EQ(context.timeFormat.load(), 0);
    EXPECT_EQ(context.decimalSymbol.load(), 0);
    EXPECT_EQ(context.dateFormat.load(), 2);
    EXPECT_EQ(Posted(), (std::vector<Bytes>{{0x63, 'f', 'r', 0x00, 0x02, 0x1E, 0x4D, 0xAA}}));
}

TEST_F(VIAPIContextTest, LanguageCommandFromAnotherNodeIsIgnored)
{
    CANFrame frame{};
    frame.sourceAddress = 0x90;
    frame.dataLength = 8;
    const Bytes bytes = {'d', 'e', 0x00, 0x02, 0, 0, 0xFF, 0xFF};
    VIAPI_OnLanguageCommand(bytes.data(), &frame, &context);
    EXPECT_EQ(context.languageCode[0].load(), 'E');
    EXPECT_TRUE(Posted().empty());
}

TEST_F(VIAPIContextTest, OnlyTheDisplaysOwnTerminalIsTaken)
{
    VIAPIContext fresh;
    fresh.state = VIAPIState::Initialised;
    fresh.canChannel = kBus;
    const std::uint32_t outside = ISOGetNumInternalNodes();
    VIAPI_OnVTStatus(outside, 0x26, &fresh);
    EXPECT_EQ(fresh.state.load(), VIAPIState::Initialised);
    EXPECT_EQ(fresh.terminalNode.load(), VIAPI_NO_NODE);

    VIAPI_OnVTStatus(terminal, kTerminalAddress, &fresh);
    EXPECT_EQ(fresh.state.load(), VIAPIState::TerminalFound);
    EXPECT_EQ(fresh.terminalNode.load(), terminal);
    EXPECT_EQ(fresh.terminalAddress.load(), kTerminalAddress);
    // The client announces itself as a working set master of its members.
    EXPECT_EQ(Sent(1), (std::vector<Bytes>{{0x32, 0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}));

    VIAPIContext open;
    open.state = VIAPIState::Initialised;
    open.externalTerminalAllowed = 1;
    VIAPI_OnVTStatus(outside, 0x26, &open);
    EXPECT_EQ(open.state.load(), VIAPIState::TerminalFound);
    EXPECT_EQ(open.terminalNode.load(), outside);
}

TEST_F(VIAPIContextTest, MessagesOfAnotherTerminalAreDropped)
{
    const Bytes status = {0xFE, 0x30, 0x01, 0x00, 0xFF, 0xFF, 0x00, 0x00};
    Deliver(status, std::uint8_t(terminal + 1), 0x27);
    EXPECT_TRUE(Posted().empty());
    Deliver(status, terminal);
    const std::vector<Bytes> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], status);
}

TEST_F(VIAPIContextTest, StartupAnswersAreStoredUntilAllCame)
{
    context.state = VIAPIState::TerminalFound;
    Deliver({0xC0, 0x04, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, terminal);
    Deliver({0xC2, 0xFF, 0xFF, 0xFF, 0x08, 0x06, 64, 10}, terminal);
    Deliver({0xC3, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0x00}, terminal);
    Deliver({0xC7, 0xFF, 0x02, 0x0F, 0x20, 0x03, 0xE0, 0x01}, terminal);
    Deliver({0xE0, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, terminal);
    EXPECT_EQ(context.state.load(), VIAPIState::TerminalFound);
    EXPECT_EQ(context.terminalVersion.load(), 4);
    EXPECT_EQ(context.softKeyData[2].load(), 64);
    EXPECT_EQ(context.fontData[1].load(), 0x0F);
    EXPECT_EQ(context.graphicType.load(), 2u);
    EXPECT_EQ(context.screenWidth.load(), 800);
    EXPECT_EQ(context.screenHeight.load(), 480);
    Language({'e', 'n', 0x00, 0x00, 0, 0, 0xFF, 0xFF});
    EXPECT_EQ(context.responseFlags.load(), VIAPI_RESP_ALL);
    // The language answer came last; the next terminal answer moves on.
    Deliver({0xE0, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, terminal);
    EXPECT_EQ(context.state.load(), VIAPIState::StartupRequestsSent);
    EXPECT_EQ(Posted().size(), 7u);
}

// The stack asks for a transport session's next window; the answer never
// reaches past the message being sent.
TEST_F(VIAPIContextTest, TransportWindowsNeverReadPastTheSendData)
{
    const Bytes data(10, 0x55);
    context.sendData = data.data();
    context.sendLength = 10;
    context.sendOffset = 8;
    CANFrame frame{};
    frame.dataLength = 7;
    frame.pgn = 0xE700;
    frame.pduSpecific = kTerminalAddress;
    VIAPI_OnTransportData(ISO_DIRECTION_TRANSMIT, nullptr, &frame, &context);
    EXPECT_EQ(context.sendOffset, 10u);
    VIAPI_OnTransportData(ISO_DIRECTION_TRANSMIT, nullptr, &frame, &context);
    EXPECT_EQ(context.sendOffset, 10u);
    context.sendData = nullptr;
    context.sendOffset = 0;
    VIAPI_OnTransportData(ISO_DIRECTION_TRANSMIT, nullptr, &frame, &context);
    EXPECT_EQ(context.sendOffset, 0u);
}

// The engine's stop wakes every client's message thread through its pump.
// A pump can be full with its consumer gone (its message thread already in
// its own shut-down while the terminal still sends): the stop must neither
// wait there for good nor keep that shut-down from closing the pump.
TEST_F(VIAPIContextTest, EngineStopEndsBesideAFullPumpWhoseConsumerStopped)
{
    constexpr std::uint32_t kSmall = 4;
    auto client = std::make_unique<VIAPIContext>();
    ASSERT_TRUE(client->pump.Initialize("EngineStopFullPump", kSmall, 2));
    const std::array<std::uint32_t, VIAPI_NAME_FIELD_COUNT> fields = {1, 2, 0, 0, 62, 0, 0, 0x2AB, 78};
    RunStepping([&] {
        VIAPI_InitVIAPI(0x31, kBus, fields, ISOGetClientMsgQueue(receiver), client.get());
    });
    const std::uint8_t bytes[8] = {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    for (std::uint32_t i = 0; i < kSmall; ++i)
        ASSERT_NE(client->pump.Post(VTMessage::kNoSource, bytes, sizeof bytes, VT_MSG_KIND_VT_TO_ECU), nullptr);

    auto stopped = std::make_shared<std::atomic<bool>>(false);
    auto shutDown = std::make_shared<std::atomic<bool>>(false);
    std::atomic<pid_t> stopThread{0};
    std::thread stop([&stopThread, stopped] {
        stopThread = testsupport::CurrentThreadId();
        VIAPI_StopAll();
        *stopped = true;
    });
    // The shut-down comes once the stop is done or waits somewhere.
    ASSERT_TRUE(testsupport::WaitFor([&] {
        return stopped->load() ||
               (stopThread.load() != 0 && testsupport::WaitUntilBlocked(stopThread.load(), std::chrono::milliseconds(0)));
    }));
    VIAPIContext* raw = client.get();
    std::thread shutdown([raw, shutDown] {
        VIAPI_Shutdown(raw);
        *shutDown = true;
    });
    const bool ended = testsupport::WaitFor([&] { return stopped->load() && shutDown->load(); }, std::chrono::seconds(5));
    EXPECT_TRUE(stopped->load()) << "the engine's stop waits in the full pump";
    EXPECT_TRUE(shutDown->load()) << "the client's shut-down never closed its pump";
    if (!ended) {
        // Closing the pump here frees the stop's post and with it the lock
        // the shut-down waits for; a test that still cannot join ends the
        // program rather than hang.
        client->pump.Close();
        if (!testsupport::WaitFor([&] { return stopped->load() && shutDown->load(); }, std::chrono::seconds(5))) {
            std::fprintf(stderr, "the engine's stop and the shut-down still wait for each other\n");
            std::abort();
        }
    }
    stop.join();
    shutdown.join();
    EXPECT_FALSE(client->pump.IsInitialized());
}

// A client whose own claim is still running when the engine stops ends its
// wait at once: the clock stands, so nothing but the stop can end it.
TEST_F(VIAPIContextTest, EngineStopEndsTheWaitForTheClientsOwnClaim)
{
    const std::array<std::uint32_t, VIAPI_NAME_FIELD_COUNT> fields = {1, 2, 0, 0, 62, 0, 0, 0x2AB, 79};
    auto client = std::make_unique<VIAPIContext>();
    testsupport::OutputCapture output;
    std::atomic<bool> started{false};
    std::thread start([&] {
        VIAPI_InitVIAPI(0x32, kBus, fields, ISOGetClientMsgQueue(receiver), client.get());
        started = true;
    });
    const bool claiming = testsupport::WaitFor([&] {
        std::lock_guard<std::mutex> lock(client->changeLock);
        return client->claimRunning;
    });
    VIAPI_StopAll();
    const bool ended = testsupport::WaitFor([&] { return started.load(); }, std::chrono::seconds(5));
    // Else the claim's own time ends it.
    while (!started.load())
        clock.Advance(100);
    start.join();
    EXPECT_TRUE(claiming);
    EXPECT_TRUE(ended) << "the start sat out its claim's wait after the stop";
    EXPECT_EQ(output.Text().find("address claim timeout"), std::string::npos) << output.Text();
    VIAPI_Shutdown(client.get());
}

// The stop's wake still reaches a message thread that waits in an empty pump.
TEST_F(VIAPIContextTest, EngineStopWakesAConsumerWaitingInItsPump)
{
    const std::array<std::uint32_t, VIAPI_NAME_FIELD_COUNT> fields = {1, 2, 0, 0, 62, 0, 0, 0x2AB, 78};
    RunStepping([&] {
        VIAPI_InitVIAPI(0x31, kBus, fields, ISOGetClientMsgQueue(receiver), &context);
    });
    std::atomic<std::int32_t> kind{-1};
    std::thread consumer([&] {
        VTMessage* m = context.pump.Receive();
        kind = m != nullptr ? m->GetKind() : -2;
        if (m != nullptr)
            context.pump.ReleaseMessage(m);
    });
    VIAPI_StopAll();
    const bool woken = testsupport::WaitFor([&] { return kind.load() != -1; }, std::chrono::seconds(5));
    if (!woken) {
        const std::uint8_t bytes[8] = {};
        context.pump.Post(VTMessage::kNoSource, bytes, sizeof bytes, VT_MSG_KIND_PROPRIETARY);
    }
    consumer.join();
    EXPECT_TRUE(woken);
    EXPECT_EQ(kind.load(), VT_MSG_KIND_NONE);
    VIAPI_Shutdown(&context);
}

} // namespace
