#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwLang.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwNodes.hpp"
#include "KXD4/FwRelay.hpp"
#include "KXD4/FwRings.hpp"
#include "KXD4/FwSpeed.hpp"
#include "KXD4/FwWork.hpp"
#include "KXD4/IO_NRV.hpp"
#include "OSWrapper/MsgQ.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Frame {
    std::uint8_t priority, pduFormat, destination, source;
    Bytes data;
};

class FwRelayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OSWrapperInit();
        eeImage.fill(0);
        NRVReset();
        FwReset();
        RingsResetAll();
        NodesResetAll();
        SpeedReset();
        RelayReset();
        LangReset();
        Rings().addressClaimed = true;
    }

    static void Command(std::uint8_t source, std::uint8_t command, const Bytes& params)
    {
        record_ = {source, static_cast<std::uint8_t>(params.size() + 1), command};
        record_.insert(record_.end(), params.begin(), params.end());
        gCurMsg = record_.data();
        gCurNode = NodeFind(source);
        gCurRing = 1;
        CmdDispatch();
    }
    static std::vector<Frame> Sent()
    {
        std::vector<Frame> frames;
        while (const std::uint8_t* r = TxPeek()) {
            const std::uint32_t id =
                (std::uint32_t(r[1]) << 24 | std::uint32_t(r[2]) << 16 | std::uint32_t(r[3]) << 8 | r[4]) >> 3;
            frames.push_back({static_cast<std::uint8_t>(id >> 26), static_cast<std::uint8_t>(id >> 16),
                              static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(id),
                              Bytes(r + 6, r + 6 + (r[5] >> 4))});
            TxPop();
        }
        return frames;
    }
    static inline Bytes record_;
};

TEST_F(FwRelayTest, ASubscribedFrameIsRelayedInChunksOfSix)
{
    ASSERT_NE(NodeAdd(40), nullptr);
    Command(40, 0x3F, {0, 0x5A});
    const Bytes frame{0x5A, 1, 2, 3, 4, 5, 6};
    CcdRelayPrepare(frame.data(), 7);
    // One reply at a time: a frame while it is pending is not relayed.
    const Bytes other{0x5A, 9};
    CcdRelayPrepare(other.data(), 2);
    CcdRelaySend();
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].data, (Bytes{0x3F, 0x21, 0x5A, 1, 2, 3, 4, 5}));
    EXPECT_EQ(sent[1].data, (Bytes{0x3F, 0x22, 6}));
    for (const Frame& f : sent) {
        EXPECT_EQ(f.priority, 5);
        EXPECT_EQ(f.pduFormat, 0xEF);
        EXPECT_EQ(f.destination, 40);
        EXPECT_EQ(f.source, 128);
    }
    CcdRelaySend();
    EXPECT_TRUE(Sent().empty()) << "nothing pending";
    // Frames nobody asked for stay on the CCD bus.
    const Bytes unasked{0x5B, 1};
    CcdRelayPrepare(unasked.data(), 2);
    CcdRelaySend();
    EXPECT_TRUE(Sent().empty());
}

TEST_F(FwRelayTest, ASecondSubscriberMakesTheEntryABroadcast)
{
    ASSERT_NE(NodeAdd(40), nullptr);
    ASSERT_NE(NodeAdd(41), nullptr);
    Command(40, 0x3F, {0, 0x5A});
    Command(40, 0x3F, {0, 0x5A});
    EXPECT_EQ(Relay().table[0].address, 40) << "the same subscriber again changes nothing";
    Command(41, 0x3F, {0, 0x5A});
    EXPECT_EQ(Relay().table[0].address, 255);
    EXPECT_EQ(Relay().table[1].id, kRelayFree);
    const Bytes frame{0x5A, 1, 2};
    CcdRelayPrepare(frame.data(), 3);
    CcdRelaySend();
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].pduFormat, 0xFF);
    EXPECT_EQ(sent[0].destination, 0xFF);
    EXPECT_EQ(sent[0].data, (Bytes{0x3F, 0x11, 0x5A, 1, 2}));
}

TEST_F(FwRelayTest, AFullTableDropsTheSubscription)
{
    for (std::uint8_t id = 0; id < kRelayEntries; ++id)
        CcdSubscribe(id, 40);
    CcdSubscribe(100, 40);
    for (const auto& e : Relay().table)
        EXPECT_NE(e.id, 100);
}

TEST_F(FwRelayTest, ChunksFromAClientBecomeOneCcdFrame)
{
    NodeEntry* node = NodeAdd(40);
    ASSERT_NE(node, nullptr);
    Command(40, 0x3F, {0x21, 0x64, 1, 2, 3, 4, 5});
    EXPECT_EQ(RingPeek(5), nullptr);
    Command(40, 0x3F, {0x22, 6});
    const std::uint8_t* record = RingPeek(5);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(Bytes(record, record + 9), (Bytes{128, 7, 0x64, 1, 2, 3, 4, 5, 6}));
    RingPop(5);
    // Out of order: the partial frame is discarded.
    Command(40, 0x3F, {0x31, 1, 2, 3, 4, 5, 6});
    Command(40, 0x3F, {0x33, 7});
    Command(40, 0x3F, {0x32, 8});
    EXPECT_EQ(RingPeek(5), nullptr);
    // Not from a registered client: ignored.
    Command(50, 0x3F, {0x11, 0x64});
    EXPECT_EQ(RingPeek(5), nullptr);
}

TEST_F(FwRelayTest, AFurtherDisplayKeepsRelayedChunksInsideItsBuffer)
{
    Fw().ownAddress = 129;
    // Fifteen chunks of six bytes would be 90 bytes.
    for (std::uint8_t k = 1; k <= 15; ++k)
        Command(128, 0x3F, {static_cast<std::uint8_t>(0xF0 | k), 0x28, 0x13, 0x88, 0, 0, 0});
    EXPECT_LE(Relay().receiveCount, 24);
    EXPECT_EQ(Spd().ccdWheelSpeed, 0) << "the overlong frame is dropped";
    EXPECT_GE(Relay().receiveDropped, 1u);
    // A frame that fits reaches the CCD handlers.
    Command(128, 0x3F, {0x11, 0x28, 0x13, 0x88});
    EXPECT_EQ(Spd().ccdWheelSpeed, 5000);
    // Subscriptions are the primary's business.
    Command(128, 0x3F, {0, 0x5A});
    EXPECT_EQ(Relay().table[0].id, kRelayFree);
}

TEST_F(FwRelayTest, IdentificationTypeAllSendsEveryTypeInOrder)
{
    // A language 1 header: code 0x656E, version "1.93A-", name "English".
    std::vector<std::uint8_t> header(kLangHeaderBytes, 0);
    header[12] = 0x6E;
    header[13] = 0x65;
    std::memcpy(header.data() + 16, "1.93A-x", 7);
    std::memcpy(header.data() + 28, "English", 7);
    Lang().langPrimary = header.data();
    Lang().langCount = 1;
    const std::uint8_t ee[9] = {'K', 'X', 0x04, 0x71, 0x23, 'C', 0x01, 0x23, 0x45};
    std::memcpy(eeImage.data(), ee, sizeof ee);

    Command(30, 0x2C, {});
    const auto sent = Sent();
    Lang().langPrimary = nullptr;
    std::vector<Bytes> data;
    for (const Frame& f : sent) {
        EXPECT_EQ(f.destination, 30);
        EXPECT_EQ(f.pduFormat, 0xEF);
        EXPECT_EQ(f.priority, 7);
        data.push_back(f.data);
    }
    const std::vector<Bytes> expected{
        {0x2D, 0, '0', '1', '2', '3', '4', '5'},
        {0x2D, 1, 'K', 'X', '4', '7', '1', '2'},
        {0x2D, 2, '3', 'C', 0, 0, 0, 0},
        {0x2D, 3, 'Z', 'T', '7', '1', '6', '8'},
        {0x2D, 4, '2', '0', 'B', 0, 0, 0},
        {0x2D, 9, '1', '.', '9', '3', 'A', 0},
        {0x2D, 14, 1, 1, 0x65, 0x6E, 0, 0},
        {0x2D, 16, 1, 'E', 'n', 'g', 'l', 'i'},
        {0x2D, 17, 1, 's', 'h', 0, 0, 0},
        {0x2D, 20, 1, '1', '.', '9', '3', 'A'},
        {0x2D, 15, '0', '0', '0', '0', '0', 0},
    };
    EXPECT_EQ(data, expected);
}

TEST_F(FwRelayTest, APartNumberWithoutTheLeadingZeroUsesTypeThree)
{
    const std::uint8_t ee[6] = {'K', 'X', 0x14, 0x71, 0x23, 'C'};
    std::memcpy(eeImage.data(), ee, sizeof ee);
    for (const std::uint8_t type : {1, 2}) {
        Command(30, 0x2C, {0, 0, type});
        const auto sent = Sent();
        ASSERT_EQ(sent.size(), 1u);
        if (type == 1)
            EXPECT_EQ(sent[0].data, (Bytes{0x2D, 1, 'K', 'X', '1', '4', '7', '1'}));
        else
            EXPECT_EQ(sent[0].data, (Bytes{0x2D, 3, '2', '3', 'C', 0, 0, 0}));
    }
}

TEST_F(FwRelayTest, StatusBroadcastsOfThePrimaryDisplay)
{
    SpeedDistanceSend();
    EXPECT_TRUE(Sent().empty()) << "without clients";
    ASSERT_NE(NodeAdd(40), nullptr);
    Spd().groundSpeed = 12345;
    Spd().speedType = 4;
    Work().totalDistance = 1234560;  // 123456 cm: its low 16 bits
    SpeedDistanceSend();
    Spd().ccdWheelSpeed = 3500;
    WheelSpeedSend();
    Spd().workSwitch = true;
    eeImage[56] = 0x58;
    eeImage[57] = 0x02;
    DisplayStatusSend();
    auto sent = Sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].data, (Bytes{0x31, 12, 88, 0xE2, 0x40, 4}));
    EXPECT_EQ(sent[0].priority, 1);
    EXPECT_EQ(sent[0].pduFormat, 0xFF);
    EXPECT_EQ(sent[1].data, (Bytes{0x32, 3, 128}));
    EXPECT_EQ(sent[2].data, (Bytes{0x34, 1, 0, 0x02, 0x58}));
    EXPECT_EQ(sent[2].priority, 4);
    // Switched off in the settings, and never from a further display.
    eeImage[452] = 1;
    SpeedDistanceSend();
    eeImage[452] = 0;
    Fw().ownAddress = 129;
    DisplayStatusSend();
    EXPECT_TRUE(Sent().empty());
}

TEST_F(FwRelayTest, PublishedValuesGoToTheirSubscriberWhenChanged)
{
    CcdSubscribe(0x48, 41);
    CanIn().groundSpeed = 0x1234;
    CcdValueBroadcast();
    auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].destination, 41);
    EXPECT_EQ(sent[0].data, (Bytes{0x3F, 0x11, 0x48, 0x12, 0x34}));
    CcdValueBroadcast();
    EXPECT_TRUE(Sent().empty()) << "unchanged";
}

} // namespace
