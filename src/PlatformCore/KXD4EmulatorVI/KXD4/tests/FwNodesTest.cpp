#include "ControllerFixture.hpp"

#include <gtest/gtest.h>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

class NodesTest : public ControllerFixture {};

TEST_F(NodesTest, RegistrationCompletesWithStateTwoFontTwelveAndTheModeReply)
{
    struct Case {
        std::uint8_t mode;
        std::uint8_t runPage;
        Bytes reply;
    };
    const Case cases[] = {{3, 1, {0x04, 0, 0x21}},
                          {3, 2, {0x04, 0, 0x22}},
                          {2, 1, {0x04, 1, 0}},
                          {1, 1, {0x04, 6, 0}},
                          {0, 1, {0x04, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        NodesResetAll();
        Sent();
        Fw().mode = c.mode;
        Nodes().runPage = c.runPage;
        Register(40, "Sprayer control");
        const NodeEntry* node = NodeFind(40);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->registration, 2);
        EXPECT_EQ(node->font, 12);
        EXPECT_STREQ(node->name, "Sprayer control");
        EXPECT_EQ(Nodes().count, 1);
        const auto replies = SentWith(0x04);
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].data, c.reply);
        EXPECT_EQ(replies[0].destination, 40);
        EXPECT_EQ(replies[0].priority, 5);
        EXPECT_EQ(replies[0].pduFormat, 0xEF);
    }
}

TEST_F(NodesTest, NameChunkTwoOverwritesPositionsSixToElevenAndTerminates)
{
    Register(40, "ABCDEFGHIJKLMNOPQ");
    Send(1, 40, {0x1F, 2, 'x', 'y', 'z', 'u', 'v', 'w'});
    EXPECT_STREQ(NodeFind(40)->name, "ABCDEFxyzuvw");
    // A chunk 3 longer than the name's room never passes the terminator.
    Send(1, 40, {0x1F, 3, '1', '2', '3', '4', '5', '6'});
    EXPECT_STREQ(NodeFind(40)->name, "ABCDEFxyzuvw123456");
}

TEST_F(NodesTest, SupervisionRemovesAClientOnlyOnTheThirdSilentStep)
{
    Register(40, "Seeder");
    Register(196, "Baler");
    Sent();
    for (int step = 1; step <= 2; ++step) {
        Send(1, 196, {0x1F, 0});
        NodeSupervise();
        EXPECT_NE(NodeFind(40), nullptr) << step;
    }
    EXPECT_FALSE(HasAlarm(182));
    Sent();
    Send(1, 196, {0x1F, 0});
    NodeSupervise();
    EXPECT_EQ(NodeFind(40), nullptr);
    EXPECT_NE(NodeFind(196), nullptr);
    EXPECT_EQ(Nodes().count, 1);
    EXPECT_TRUE(HasAlarm(182));
    ASSERT_EQ(Nodes().timedOut.count, 1);
    EXPECT_EQ(Nodes().timedOut.entries[0].address, 40);
    EXPECT_STREQ(Nodes().timedOut.entries[0].name, "Seeder");

    const auto sent = Sent();
    std::vector<Bytes> lists;
    int heartbeats = 0;
    for (const auto& frame : sent) {
        if (frame.data[0] == 0xF1) {
            lists.push_back(frame.data);
            EXPECT_EQ(frame.destination, 255);
        }
        if (frame.data == Bytes{0x1E, 0x00}) {
            ++heartbeats;
            EXPECT_EQ(frame.pduFormat, 0xFF);
            EXPECT_EQ(frame.priority, 2);
        }
    }
    EXPECT_EQ(heartbeats, 1);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0], (Bytes{0xF1, 5, 0x11, 196, 178, 179, 180, 255}));
}

TEST_F(NodesTest, WithoutClientsSupervisionSendsNothing)
{
    NodeSupervise();
    EXPECT_TRUE(Sent().empty());
    Register(40, "Seeder");
    Sent();
    NodeSupervise();
    EXPECT_EQ(SentWith(0x1E).size(), 1u);
}

TEST_F(NodesTest, RemovingAGuidanceControllerLastSuppressesTheAlarmAndTheList)
{
    Register(40, "Seeder");
    Register(252, "Guide");
    EXPECT_TRUE(Nodes().guidance252);
    Sent();
    for (int step = 0; step < 3; ++step)
        NodeSupervise();
    EXPECT_EQ(Nodes().count, 0);
    EXPECT_FALSE(Nodes().guidance252);
    EXPECT_FALSE(HasAlarm(182));
    EXPECT_TRUE(SentWith(0xF1).empty());
    // The guidance controller is not listed as lost.
    ASSERT_EQ(Nodes().timedOut.count, 1);
    EXPECT_EQ(Nodes().timedOut.entries[0].address, 40);
}

TEST_F(NodesTest, AddressListAddsTheCompanionAddressesInFiveByteChunks)
{
    Register(196, "Baler");
    Register(252, "Guide");
    Register(70, "Asker");
    Sent();
    Send(1, 70, {0xF1, 0, 0, 0xEF, 0, 0xF1, 5});
    const auto lists = SentWith(0xF1);
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0].data, (Bytes{0xF1, 5, 0x21, 196, 178, 179, 180, 252}));
    EXPECT_EQ(lists[1].data, (Bytes{0xF1, 5, 0x22, 43, 70, 255, 255, 255}));
    EXPECT_EQ(lists[0].destination, 70);
    EXPECT_TRUE(Nodes().addressListRequested);
    // A malformed request is not answered.
    Send(1, 70, {0xF1, 0, 0, 0xEE, 0, 0xF1, 5});
    EXPECT_TRUE(SentWith(0xF1).empty());
}

TEST_F(NodesTest, AnUnregisteredSourceIsAskedToRegisterOnceAnnounced)
{
    const Bytes draw = {0x12, 0, 10, 10};
    Fw().secondStage = 0;
    Send(1, 60, draw);
    EXPECT_TRUE(Sent().empty());
    Fw().secondStage = 1;
    Send(1, 196, draw);
    EXPECT_TRUE(Sent().empty());
    Fw().secondStage = 2;
    eeImage[443] = 1;
    Send(1, 60, draw);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].data[0], 0x62);
    EXPECT_EQ(sent[0].data.size(), 6u);
    EXPECT_EQ(sent[1].data, (Bytes{0x1E, 0x01, 1, eeImage[450], 0, 0}));
    EXPECT_EQ(sent[1].destination, 60);
    EXPECT_EQ(sent[1].pduFormat, 0xEF);
    EXPECT_EQ(NodeFind(60), nullptr);
}

TEST_F(NodesTest, SettingsRequestIsAnsweredUnlessFromTheTractorWithoutLanguageChange)
{
    Fw().secondStage = 2;
    Register(28, "Tractor");
    EXPECT_EQ(Nodes().tractorAddress, 28);
    Register(50, "Other");
    Sent();
    Send(1, 28, {0x1C});
    EXPECT_TRUE(Sent().empty());
    Send(1, 50, {0x1C});
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].data[0], 0x62);
    EXPECT_EQ(sent[1].data, (Bytes{0x1D, eeImage[443], eeImage[450]}));
    EXPECT_EQ(sent[1].priority, 4);
    EXPECT_EQ(sent[1].destination, 0xFF);
}

TEST_F(NodesTest, LeavingAndTableFullAndBadSubcommands)
{
    for (std::uint8_t a = 0; a < kClientSlots; ++a)
        Register(static_cast<std::uint8_t>(60 + a), "N");
    EXPECT_EQ(Nodes().count, kClientSlots);
    Send(1, 90, {0x1F, 1, 'X'});
    EXPECT_TRUE(HasAlarm(19));
    EXPECT_EQ(NodeFind(90), nullptr);

    Send(1, 60, {0x1F, 7});
    EXPECT_EQ(NodeFind(60), nullptr);
    EXPECT_EQ(Nodes().count, kClientSlots - 1);
    Send(1, 90, {0x1F, 1, 'X'});
    EXPECT_NE(NodeFind(90), nullptr);

    Send(1, 61, {0x1F, 8});
    EXPECT_TRUE(HasAlarm(21));
}

TEST_F(NodesTest, UnrecognisedCommandsRaiseAlarm57ExceptInRingZero)
{
    Register(40, "Seeder");
    Send(0, 40, {0xA7, 1});
    EXPECT_FALSE(HasAlarm(57));
    Send(1, 40, {0xA7, 1});
    EXPECT_TRUE(HasAlarm(57));
    RingsResetAll();
    Send(1, 40, {0x4A, 1});
    EXPECT_TRUE(Alarms().empty());
}

TEST_F(NodesTest, RingTwoDropsDrawingOfAClosedPageButRunsThePageRequest)
{
    Register(40, "Seeder");
    NodeEntry* node = NodeFind(40);
    node->age = 2;
    Send(2, 40, Cmd(0x18, XY(10, 10)));
    EXPECT_EQ(node->age, 0);
    EXPECT_EQ(SetPixels(0) + SetPixels(1), 0);
    Send(2, 40, {0x10, 1, 0});
    EXPECT_EQ(node->pageKind, 1);
    EXPECT_EQ(node->pageState, 255);
    Send(2, 40, Cmd(0x18, XY(10, 10)));
    EXPECT_EQ(SetPixels(1), 100);
    EXPECT_TRUE(Pixel(0, 42, 1));
    EXPECT_EQ(Nodes().lastDrawing, node);
}

TEST_F(NodesTest, RingTwoKeepsRecordsOfAWaitingFullScreenPage)
{
    Register(40, "Seeder");
    NodeFind(40)->pageKind = 5;
    Put(2, 40, Cmd(0x18, XY(10, 10)));
    EXPECT_FALSE(RxRing2Poll());
    EXPECT_NE(RingPeek(2), nullptr);
    NodeFind(40)->pageKind = 0;
    EXPECT_TRUE(RxRing2Poll());
    EXPECT_EQ(RingPeek(2), nullptr);
}

TEST_F(NodesTest, LocalQueueSkipsDrawingWhileTheOwnPageIsClosed)
{
    static const std::uint8_t kDraw[] = {kOwnSource, 4, 0x18, 0, 5, 5, 0, 0};
    static const std::uint8_t kOpen[] = {kOwnSource, 3, 0x10, 12, 0, 0, 0};
    EXPECT_EQ(LocalCmdPoll(), 1);
    CmdPostLocal(kDraw);
    EXPECT_EQ(LocalCmdPoll(), 0);
    EXPECT_EQ(SetPixels(12), 0);
    CmdPostLocal(kOpen);
    CmdPostLocal(kDraw);
    EXPECT_EQ(LocalCmdPoll(), 3);
    EXPECT_EQ(Nodes().table[kOwnEntry].pageKind, 12);
    EXPECT_EQ(LocalCmdPoll(), 3);
    EXPECT_EQ(SetPixels(12), 25);
    EXPECT_EQ(LocalCmdPoll(), 1);
}

TEST_F(NodesTest, StreamsStoreRecordsAndReplayThemAsTheStreamNode)
{
    Register(40, "Seeder");
    const int index = StreamOpen(40);
    ASSERT_EQ(index, 0);
    NodeEntry& replay = Nodes().replay;
    replay.pageKind = 3;
    const std::uint8_t fill[] = {40, 4, 0x18, 0, 4, 4};
    for (int i = 0; i < 83; ++i)
        ASSERT_TRUE(StreamAppend(fill, index)) << i;
    EXPECT_FALSE(StreamAppend(fill, index));
    EXPECT_TRUE(HasAlarm(168));
    EXPECT_EQ(StreamBufferMaxFill(), 498);
    Nodes().shareState = 0;
    StreamPoll();
    EXPECT_EQ(SetPixels(3), 16);
    StreamClose(index);
    EXPECT_EQ(Nodes().openCount, 0);
    EXPECT_EQ(Nodes().streams[0].owner, kNoAddress);
}

} // namespace

namespace {

TEST_F(NodesTest, RegistrationSideEffectsOnTheEepromTheMenuEntryAndTheRefusalList)
{
    eeImage[497] = 0x11;
    Register(28, "Tractor");
    EXPECT_EQ(eeImage[497], 0x10);
    EXPECT_TRUE(EeIsMarked());
    Send(1, 28, {0x1F, 7});
    EXPECT_EQ(eeImage[497], 0x11);
    EXPECT_EQ(Nodes().tractorAddress, kNoAddress);

    EXPECT_EQ(Nodes().table[kMenuEntry].capability, 2);
    Register(40, "Seeder", 0x12);
    EXPECT_EQ(NodeFind(40)->capability, 0x12);
    EXPECT_EQ(Nodes().table[kMenuEntry].capability, 0);
    EXPECT_NE(Areas().windowFlags & 0x04, 0);
    Send(1, 40, {0x1F, 5, 1, 2, 3, 4, 5, 6});
    EXPECT_EQ(Bytes(NodeFind(40)->identity, NodeFind(40)->identity + 6), (Bytes{1, 2, 3, 4, 5, 6}));

    // A 0x62 with byte 4 of 255 right after a settings broadcast is a refusal.
    Send(1, 40, {0x62, 0, 255});
    EXPECT_FALSE(HasAlarm(227));
    Nodes().languageChanged = true;
    SendDisplayStatus();
    Send(1, 40, {0x62, 0, 255});
    EXPECT_TRUE(HasAlarm(227));
    ASSERT_EQ(Nodes().refused.count, 1);
    EXPECT_EQ(Nodes().refused.entries[0].address, 40);
    Send(1, 40, {0x62, 0, 255});
    EXPECT_EQ(Nodes().refused.count, 1);
}

TEST_F(NodesTest, TheOwnNodesFontRecordSwitchesTheLanguageAndRestoresIt)
{
    eeImage[EE_LANGUAGE] = 1;
    Own({0x11, 12, 0, 16});
    EXPECT_EQ(GfxLanguage(), 16);
    Own({0x11, 12, 0, 0});
    EXPECT_EQ(GfxLanguage(), 1);
    // From a client the fourth byte changes nothing.
    Register(40, "Seeder");
    const std::uint8_t record[] = {40, 4, 0x11, 12, 0, 16};
    gCurMsg = record;
    gCurNode = NodeFind(40);
    CmdDispatch();
    EXPECT_EQ(GfxLanguage(), 1);
}

TEST_F(NodesTest, FullScreenPageRequestsSetTheOwnerAndTheLayout)
{
    struct Case {
        std::uint8_t source;
        Bytes record;
        std::uint8_t kind, state, layout;
    };
    const Case cases[] = {{40, {0x10, 7, 9}, 7, 192, 5},
                          {252, {0x10, 7, 9}, 7, 192, 6},
                          {40, {0x10, 7, 9, 3}, 7, 192, 3},
                          {40, {0x10, 5}, 5, 64, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.source) * 100 + c.record.size());
        NodesResetAll();
        Register(c.source, "Client");
        NodeEntry* node = NodeFind(c.source);
        std::vector<std::uint8_t> record = {c.source, static_cast<std::uint8_t>(c.record.size())};
        record.insert(record.end(), c.record.begin(), c.record.end());
        gCurMsg = record.data();
        gCurNode = node;
        CmdDispatch();
        EXPECT_EQ(node->pageKind, c.kind);
        EXPECT_EQ(node->pageState, c.state);
        EXPECT_EQ(Nodes().fullScreenOwner, c.source);
        EXPECT_EQ(Nodes().shareLayout, c.layout);
    }
}

} // namespace
