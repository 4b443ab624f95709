/*
 * Puts client records into receive ring 2 or raises the display's own alarms, then runs main-loop
 * passes and checks what the shared screen shows, records and answers. Recorded pages live in
 * per-client streams and play into the run half in use, while pop-ups wait in a ranked list whose
 * first entry is shown. Pass moves everything one step and Settle repeats it until the queues have
 * run dry. The picture tests at the end compare the drawn pixels with text files.
 */
#include "ControllerFixture.hpp"
#include "LanguageFolder.hpp"

#include "BuildPaths.hpp"

#include "KXD4/FwCmdBuf.hpp"
#include "KXD4/FwDiag.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwModes.hpp"
#include "KXD4/FwSetupMode.hpp"
#include "KXD4/FwShare.hpp"
#include "KXD4/IO_NRV.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kA = 40;
constexpr std::uint8_t kB = 41;
constexpr std::uint8_t kC = 42;

// Two controllers and the display in RUN; each pass runs the steps of the
// main loop that feed and show the shared screen, in the loop's order.
class ShareTest : public ControllerFixture {
protected:
    // The three mode fields and lastMode all start at 3, so the first pass sees no mode change.
    // The last call to Sent discards the frames that registration caused, which would otherwise
    // turn up in the first check of replies.
    void SetUp() override
    {
        ControllerFixture::SetUp();
        ShareResetAll();
        DiagResetAll();
        ModesResetAll();
        CmdLocalReset();
        Register(kA, "Sprayer");
        Register(kB, "Seeder");
        Fw().mode = Fw().modeRequest = Fw().modePrevious = 3;
        Nodes().runPage = 1;
        Share().lastMode = 3;
        Sent();
    }
    // The mode request is taken over before anything is polled, and the key lasts for this pass
    // only, since the next call overwrites it with its own. Received and local records are handled
    // before ShareStep, so a page that arrives in a pass can already be shown in it.
    static void Pass(std::uint8_t key = 0)
    {
        FwState& fw = Fw();
        fw.modePrevious = fw.mode;
        fw.mode = fw.modeRequest;
        fw.keyIndex = key;
        RxRing2Poll();
        while (LocalCmdPoll() == 0) {
        }
        AlarmShowNext();
        WarnShowNext();
        ShareStep();
    }
    // Until the rings and the local queue are drained and the shown page played.
    static void Settle()
    {
        // A fixed count stands in for an end condition. A test that needs the effect of one single
        // step calls Pass directly.
        for (int i = 0; i < 200; ++i)
            Pass();
    }
    static std::uint8_t State() { return Nodes().shareState; }
    static void Black(int layer, int x, int y)
    {
        // The drawing state is global and is not put back, so later drawing must set its own
        // layer, position and colour.
        gGfxLayer = static_cast<std::uint8_t>(layer);
        gGfxX = static_cast<std::int16_t>(x);
        gGfxY = static_cast<std::int16_t>(y);
        gGfxColour = 0;
        GfxFillRect(1, 1);
    }
    // An alarm page of `code` that fills a box at (x, y).
    static void AlarmPage(std::uint8_t client, std::uint8_t code, int x, int y)
    {
        Put(2, client, {0x10, 6, code});
        Put(2, client, Cmd(0x12, XY(x, y)));
        Put(2, client, Cmd(0x18, XY(12, 6)));
        Put(2, client, {0x10, 0});
    }
    // Reading takes the frames out of the log, so a second call sees only what was sent since.
    // Payloads are joined end to end, so a match with one frame's bytes also proves that no second
    // frame with that command went to the client.
    static Bytes SentTo(std::uint8_t client, std::uint8_t command)
    {
        Bytes out;
        for (const Frame& frame : SentWith(command))
            if (frame.destination == client)
                out.insert(out.end(), frame.data.begin(), frame.data.end());
        return out;
    }
    static bool ShownLayer(int layer) { return NRV().shownOffset.load() == HalPageOffset(static_cast<std::uint32_t>(layer)); }
};

TEST_F(ShareTest, AlarmPagesAreRecordedShownInTheRunHalfAndStepWithKeyG)
{
    // This pixel lies outside the box that the page draws, which spans x 4 to 15 and y 4 to 9, so
    // only the clearing of the band can remove it.
    Black(1, 150, 30);
    AlarmPage(kA, 12, 4, 4);
    Settle();
    EXPECT_EQ(State(), kShareHalf1);
    EXPECT_FALSE(Pixel(150, 30, 1)) << "the bottom band is cleared";
    EXPECT_TRUE(Pixel(8, 6, 1)) << "the recorded page plays into the half";
    // The page control record, the move, the box and the close.
    ASSERT_EQ(Nodes().openCount, 1u);
    // Each record takes two bytes more than its data: the opening has 3 and takes 5, the move and
    // the box have 4 and take 6, the close has 2 and takes 4, which makes 21.
    EXPECT_EQ(Nodes().streams[Nodes().openStreams[0]].write, 5 + 6 + 6 + 4);
    EXPECT_EQ(Nodes().table[0].pageKind, 0) << "its close ends the recording";
    EXPECT_EQ(Share().moreMarker, 0);

    AlarmPage(kB, 13, 100, 4);
    Settle();
    EXPECT_EQ(State(), kShareHalf1 + 1);
    EXPECT_FALSE(Pixel(8, 6, 1));
    EXPECT_TRUE(Pixel(104, 6, 1));
    EXPECT_EQ(Share().moreMarker, 1);
    EXPECT_TRUE(Pixel(190, 10, 1)) << "the more-pages marker";

    // G steps between the pages without dropping one. Both streams stay open, so when the owner of
    // code 12 closes its page below, the page of code 13 is still there to be shown.
    Pass(kKeyG);
    Settle();
    EXPECT_EQ(State(), kShareHalf1) << "G ends the shown page and the one before shows";
    EXPECT_TRUE(Pixel(8, 6, 1));
    EXPECT_FALSE(Pixel(104, 6, 1));
    EXPECT_TRUE(Pixel(190, 10, 1));

    // The page's owner closes it: the other one is all that is left.
    Put(2, kA, {0x07, 12});
    Settle();
    EXPECT_EQ(Nodes().openCount, 1u);
    EXPECT_EQ(State(), kShareHalf1);
    EXPECT_TRUE(Pixel(104, 6, 1));
    EXPECT_EQ(Share().moreMarker, 0);
    EXPECT_FALSE(Pixel(190, 10, 1));
}

TEST_F(ShareTest, ChangingTheRunHalfMovesTheShownPage)
{
    AlarmPage(kA, 12, 4, 4);
    Settle();
    ASSERT_EQ(State(), kShareHalf1);
    // No client sends anything after this line. The page appears on layer 2 because its recorded
    // stream is played again there.
    Nodes().runPage = 2;
    Settle();
    EXPECT_EQ(State(), kShareHalf2);
    EXPECT_TRUE(Pixel(8, 6, 2));
    EXPECT_FALSE(Pixel(8, 6, 1)) << "the old half's band is cleared";
}

TEST_F(ShareTest, AHigherRankPopupReplacesTheShownOneWhichWaitsBehindIt)
{
    // The record carries the page kind 7 for a pop-up, the code 200 and the rank 4. The answer
    // 0x04 with 10 tells the client that its pop-up is shown.
    Put(2, kA, {0x10, 7, 200, 4});
    Settle();
    ASSERT_EQ(State(), kSharePopup);
    ASSERT_EQ(Rings().mcCount, 1u);
    EXPECT_EQ(SentTo(kA, 0x04), (Bytes{0x04, 10, 200}));
    EXPECT_EQ(Nodes().table[0].pageState, 255) << "the client draws its pop-up";

    // Rank 7 beats the shown rank 4, so the new entry goes to index 0 and the old one moves to
    // index 1. The replaced client keeps its place in the list but loses its open page.
    Put(2, kB, {0x10, 7, 201, 7});
    Settle();
    ASSERT_EQ(Rings().mcCount, 2u);
    EXPECT_EQ(Rings().mcAlarms[0].source, kB);
    EXPECT_EQ(Rings().mcAlarms[0].code, 201);
    EXPECT_EQ(Rings().mcAlarms[1].source, kA);
    EXPECT_EQ(Rings().mcAlarms[1].code, 200);
    EXPECT_EQ(Nodes().table[0].pageKind, 0) << "the replaced pop-up's page is closed";
    EXPECT_EQ(SentTo(kB, 0x04), (Bytes{0x04, 10, 201}));
    EXPECT_EQ(State(), kSharePopup);

    // A lower rank only joins the list.
    Register(kC, "Baler");
    Put(2, kC, {0x10, 7, 202, 3});
    Settle();
    ASSERT_EQ(Rings().mcCount, 3u);
    EXPECT_EQ(Rings().mcAlarms[2].source, kC);
    EXPECT_EQ(Rings().mcAlarms[0].source, kB);

    // Keys go to the shown pop-up's owner; mode keys stay with the display.
    Pass(kKeyG);
    // Reading the key frame here also empties the log, so the check after the next key sees only
    // what that key caused.
    EXPECT_EQ(SentTo(kB, 0x03), (Bytes{0x03, 'G'}));
    Pass(kKeyS);
    EXPECT_TRUE(SentTo(kB, 0x03).empty());
    EXPECT_EQ(Fw().mode, 3) << "the operator cannot leave the mode under a pop-up";

    // Its owner closes it: the one behind it comes up and its owner is told.
    Put(2, kB, {0x07, 201});
    Settle();
    ASSERT_EQ(Rings().mcCount, 2u);
    EXPECT_EQ(Rings().mcAlarms[0].source, kA);
    EXPECT_EQ(State(), kSharePopup);
    // The answer 5 tells the owner that its turn has come. A pop-up is drawn live by its client
    // and not from a stream, so the client has to open the page again before it is confirmed with
    // 10.
    EXPECT_EQ(SentTo(kA, 0x04), (Bytes{0x04, 5, 200}));
    Put(2, kA, {0x10, 7, 200, 4});
    Settle();
    EXPECT_EQ(Nodes().table[0].pageState, 192) << "shown again";
    EXPECT_EQ(SentTo(kA, 0x04), (Bytes{0x04, 10, 200}));
}

TEST_F(ShareTest, AFullListRefusesANewPopupWithAlarm170)
{
    Register(kC, "Baler");
    // Fills the list to its 16 entries with codes 200 to 215 at rank 2. The new pop-up has rank 5
    // and is still refused, so a higher rank does not push out an entry when the list is full.
    for (std::uint8_t i = 0; i < 16; ++i)
        ASSERT_EQ(McAlarmInsert(kC, static_cast<std::uint8_t>(200 + i), 2), 1);
    Put(2, kA, {0x10, 7, 230, 5});
    Settle();
    EXPECT_TRUE(HasAlarm(kShareListFullAlarm));
    // The answer 9 is the refusal, where an accepted pop-up gets 10.
    EXPECT_EQ(SentTo(kA, 0x04), (Bytes{0x04, 9, 230}));
    EXPECT_EQ(Rings().mcCount, 16u);
    EXPECT_EQ(Nodes().table[0].pageKind, 0);
}

TEST_F(ShareTest, TheDisplaysOwnPopupComesUpFromItsQueueAndKeyGClosesIt)
{
    // Alarm code 208 is shown as pop-up 220, so the list holds the pop-up number and not the code
    // that was raised.
    AlarmRaise(208, 0, 0);
    Settle();
    ASSERT_EQ(State(), kSharePopup);
    ASSERT_EQ(Rings().mcCount, 1u);
    EXPECT_EQ(Rings().mcAlarms[0].source, kOwnSource);
    EXPECT_EQ(Rings().mcAlarms[0].code, 220);
    EXPECT_TRUE(ShownLayer(7));
    EXPECT_GT(SetPixels(7), 0) << "the pop-up is drawn";

    // One pass is enough: the key closes the pop-up, empties the list and brings the run page back
    // within the same ShareStep.
    Pass(kKeyG);
    EXPECT_EQ(State(), 0);
    EXPECT_EQ(Rings().mcCount, 0u);
    EXPECT_TRUE(ShownLayer(1)) << "RUN's run page is shown again";
}

TEST_F(ShareTest, TheDisplaysOwnWarningIsRecordedOnceAndItsCloseRequestEndsIt)
{
    // Code 24 is the display's warning 10.
    AlarmRaise(24, 0, 0);
    Settle();
    ASSERT_EQ(Nodes().openCount, 1u);
    const ClientStream& stream = Nodes().streams[Nodes().openStreams[0]];
    EXPECT_EQ(stream.owner, kOwnSource);
    EXPECT_EQ(stream.code, 10);
    EXPECT_EQ(State(), kShareHalf1);
    EXPECT_TRUE(CmdLocalPeek() == nullptr) << "the warning's records went into the stream";

    // Raised again once the code is free: the stream is replaced, not added.
    for (int i = 0; i < kDiagHoldTicks; ++i)
        DiagTick();
    AlarmRaise(24, 0, 0);
    Settle();
    EXPECT_EQ(Nodes().openCount, 1u);

    // This only files the request; the passes that follow carry it out.
    ShareCloseOwn(10);
    Settle();
    EXPECT_EQ(Nodes().openCount, 0u);
    EXPECT_EQ(State(), 0);
}

TEST_F(ShareTest, APageStillRecordingWhenItsStreamIsClosedDoesNotHoldTheRing)
{
    // The page is opened without its closing record, so the stream is still recording when the
    // close request comes. The box and the close sent afterwards have no stream to go to and must
    // still be taken off the ring, or the page of kB behind them would never be reached.
    Put(2, kA, {0x10, 6, 12});
    Pass();
    ASSERT_EQ(Nodes().openCount, 1u);
    // The owner closes it before its page is complete; the rest is dropped
    // and later records from other clients still come through.
    ShareCloseRequest(kA, 12);
    Put(2, kA, Cmd(0x18, XY(12, 6)));
    Put(2, kA, {0x10, 0});
    AlarmPage(kB, 13, 100, 4);
    Settle();
    EXPECT_TRUE(RingPeek(2) == nullptr);
    ASSERT_EQ(Nodes().openCount, 1u);
    EXPECT_EQ(Nodes().streams[Nodes().openStreams[0]].owner, kB);
    EXPECT_TRUE(Pixel(104, 6, 1));
}

// Set-up state 6 keeps the shared screen from taking a page. The record is not lost: it waits in
// the ring, and once the state is 0 a single pass brings the pop-up up without the client sending
// it again.
TEST_F(ShareTest, NoPageIsTakenInTheSetupStateThatHoldsTheScreen)
{
    Fw().mode = Fw().modeRequest = 2;
    Fw().setupState = 6;
    Share().lastMode = 2;
    Put(2, kA, {0x10, 7, 200, 4});
    Settle();
    EXPECT_EQ(State(), 0);
    EXPECT_EQ(Rings().mcCount, 0u);

    Fw().setupState = 0;
    Pass();
    EXPECT_EQ(State(), kSharePopup);
    EXPECT_EQ(Rings().mcCount, 1u);
}

TEST_F(ShareTest, ConfirmingTheAddressChangeStoresTheCandidateAndKeyGKeepsTheOldAddress)
{
    struct Case {
        std::uint8_t key;
        std::uint8_t stored;
    };
    // Key 7 accepts and stores the candidate 130, while G closes the question and leaves 128. Key
    // 8 is tried first in both rounds to show that it does neither.
    for (const Case c : {Case{7, 130}, Case{kKeyG, 128}}) {
        SCOPED_TRACE(int(c.key));
        eeImage[EE_OWN_ADDRESS] = 128;
        SetupMode().addressCandidate = 130;
        AlarmRaise(224, 130, 0);
        Settle();
        ASSERT_EQ(State(), kSharePopup);
        ASSERT_EQ(Rings().mcAlarms[0].code, 230);
        Pass(7 + 1);
        EXPECT_EQ(Rings().mcCount, 1u) << "other keys leave the question open";
        Pass(c.key);
        EXPECT_EQ(Rings().mcCount, 0u);
        EXPECT_EQ(eeImage[EE_OWN_ADDRESS], c.stored);
        // Ends the hold on code 224 by hand, so that the second round can raise the same alarm
        // again.
        Diag().timers[224] = 0;
        Settle();
    }
}

// The display's own pop-up and warning row with the shipped English texts,
// compared with committed pictures ('#' set, '.' clear, top row first).
class OwnAlarmPictureTest : public ShareTest, protected LanguageFiles {
protected:
    OwnAlarmPictureTest() : LanguageFiles(false) {}
    void SetUp() override
    {
        ShareTest::SetUp();
        InstallShipped();
        ASSERT_EQ(LangInit(), 0);
        ASSERT_EQ(LangSelect(1), 1);
    }
    static std::string Golden(const std::string& name)
    {
        // A file that cannot be opened gives an empty string, so a missing picture shows up as a
        // mismatch and not as a pass.
        std::ifstream in(std::string(KXD4_GOLDEN_DIR) + "/" + name);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    static void ExpectPicture(const std::string& name, int x, int y, int w, int h, int layer)
    {
        const std::string picture = Picture(x, y, w, h, layer);
        // With the variable set, the picture is written first and then compared with itself. The
        // temporary stream closes at the end of the statement, so the file is complete before
        // Golden reads it.
        if (std::getenv("KXD4_WRITE_GOLDEN") != nullptr)
            std::ofstream(std::string(KXD4_GOLDEN_DIR) + "/" + name) << picture;
        EXPECT_EQ(picture, Golden(name)) << name << ":\n" << picture;
    }
};

TEST_F(OwnAlarmPictureTest, APlainAndAChoicePopupReadTheirTitleBodyQuestionAndKey)
{
    struct Case {
        std::uint8_t code;
        const char* golden;
    };
    // Pop-up 226 (no fix) and pop-up 237 (the speeds disagree, with a question).
    for (const Case& c : {Case{214, "popup_226_no_fix.txt"}, Case{199, "popup_237_speeds.txt"}}) {
        SCOPED_TRACE(c.golden);
        // Clears the alarm state left by the round before, so each code is raised from the same
        // start.
        DiagResetAll();
        AlarmRaise(c.code, 0, 0);
        Settle();
        ASSERT_EQ(State(), kSharePopup);
        ASSERT_TRUE(ShownLayer(7));
        ExpectPicture(c.golden, 0, 0, 200, 320, 7);
        Pass(kKeyG);
        Settle();
        ASSERT_EQ(State(), 0);
    }
}

TEST_F(OwnAlarmPictureTest, TheServiceWarningRowShowsTheIntervalInHours)
{
    // The first service interval, a 16-bit word stored low byte first.
    constexpr std::size_t kInterval = 72;
    eeImage[kInterval] = 250 & 0xFF;
    eeImage[kInterval + 1] = 250 >> 8;
    // Queues the warning by its own number, without an alarm code that has to be translated first
    // as 24 is to 10.
    WarnPush(14);
    Settle();
    ASSERT_EQ(State(), kShareHalf1);
    ExpectPicture("warning_14_service.txt", 0, 0, 200, 42, 1);
}

} // namespace
