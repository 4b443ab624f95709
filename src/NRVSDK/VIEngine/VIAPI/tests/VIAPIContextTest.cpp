#include <gtest/gtest.h>

#include <memory>

#include "MessageLibrary/VTMessage.hpp"
#include "TestSupport/PlatformEnvironment.hpp"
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

    // A language part later: sent, ended, answered.
    ASSERT_EQ(VIAPI_SendObjectPool({pool.data(), std::uint32_t(pool.size())}, &context), 0u);
    EXPECT_EQ(context.state.load(), VIAPIState::PoolSent);
    ASSERT_EQ(VIAPI_EndOfObjectPool(&context), 0u);
    Deliver({0x12, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, terminal);
    EXPECT_EQ(context.state.load(), VIAPIState::PoolAccepted);
    // The answer still reaches the client's handlers, error code and all.
    EXPECT_EQ(Posted(), (std::vector<Bytes>{{0x12, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}));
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

} // namespace
