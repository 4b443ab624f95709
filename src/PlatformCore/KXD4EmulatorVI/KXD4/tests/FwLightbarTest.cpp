#include "ControllerFixture.hpp"
#include "LanguageFolder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BuildPaths.hpp"
#include "KXD4/Eeprom.hpp"
#include "KXD4/FwCmdBuf.hpp"
#include "KXD4/FwGps.hpp"
#include "KXD4/FwLang.hpp"
#include "KXD4/FwLightbar.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwPathStore.hpp"
#include "KXD4/FwRunQueue.hpp"

namespace {

class LightbarTest : public ControllerFixture, protected LanguageFiles {
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        CmdLocalReset();
        CmdReset();
        GpsReset();
        RunQueueReset();
        LightbarReset();
        InstallShipped();
        ASSERT_EQ(LangInit(), 0);
        ASSERT_EQ(LangSelect(1), 1);
        Fw().mode = 4;
        Nodes().pageOwner = kOwnSource;
        eeImage[kEeGuidanceMode] = 0x30;
        eeImage[443] = 1;
        Gps().fix.quality = '3';
        Gps().fix.differential = '2';
        Lightbar().in.trackDefined = true;
    }
    // Every list buffer waiting to be played, as while a page is set up.
    static void FillTheListBuffers()
    {
        int posted = 0;
        for (bool room = true; room && posted < 64; ++posted) {
            RunList list;
            CmdBegin(8);
            CmdFillRect(150, 300, 1, 1, true);
            room = list.Post();
        }
        EXPECT_LT(posted, 64) << "the list buffers never ran out";
    }
    static void Interpret()
    {
        for (int i = 0; i < 4000 && CmdLocalPeek() != nullptr; ++i)
            LocalCmdPoll();
        ASSERT_EQ(CmdLocalPeek(), nullptr) << "the local queue does not drain";
    }
    // The texts of the lists waiting in the local queue; the queue is emptied.
    static std::vector<std::string> TakeTexts()
    {
        std::vector<std::string> out;
        const RingState& r = Rings();
        for (std::size_t i = r.localRead; i != r.localWrite; i = (i + 1) % r.local.size())
            for (const std::uint8_t* at = r.local[i]; at != nullptr && at[0] != 0; at += at[1] + 2)
                if (at[2] == 0x14)
                    out.emplace_back(reinterpret_cast<const char*>(at + 3), at[1] - 1u);
        CmdLocalReset();
        return out;
    }
    // The (x, font, text) of every text of the lists waiting in the local
    // queue; the queue is emptied.
    struct Placed {
        int x;
        int font;
        std::string text;
    };
    static std::vector<Placed> TakePlacedTexts()
    {
        std::vector<Placed> out;
        const RingState& r = Rings();
        int x = 0;
        int font = 0;
        for (std::size_t i = r.localRead; i != r.localWrite; i = (i + 1) % r.local.size())
            for (const std::uint8_t* at = r.local[i]; at != nullptr && at[0] != 0; at += at[1] + 2) {
                if (at[2] == 0x11)
                    font = at[3];
                else if (at[2] == 0x14)
                    out.push_back({x, font, std::string(reinterpret_cast<const char*>(at + 3), at[1] - 1u)});
                else if (at[2] == 0x12)
                    x = (at[3] >> 4) << 8 | at[4];
            }
        CmdLocalReset();
        return out;
    }
    static std::vector<int> Queued()
    {
        std::vector<int> out;
        const RunQueueState& r = RunQueue();
        for (std::size_t i = 0, at = r.tail; i < r.count; ++i, at = (at + 1) % kRunQueueSlots)
            out.push_back(r.queue[at]);
        return out;
    }
    static void ExpectPicture(const std::string& name, int layer, int x, int y, int w, int h)
    {
        const std::string picture = Picture(x, y, w, h, layer);
        const std::string path = std::string(KXD4_GOLDEN_DIR) + "/" + name;
        if (std::getenv("KXD4_WRITE_GOLDEN") != nullptr)
            std::ofstream(path) << picture;
        std::ifstream in(path);
        std::ostringstream golden;
        golden << in.rdbuf();
        EXPECT_EQ(picture, golden.str()) << name << ":\n" << picture;
    }
};

TEST_F(LightbarTest, CursorsFollowTheErrorsWithinTheirLimits)
{
    struct Case {
        std::int32_t crossTrack, headingError;
        std::int16_t top, topHeading, page, pageHeading;
    };
    const Case cases[] = {
        {-600, 0, 0, 69, 0, 99},        // -75 + 68 and -150 + 98, both limited
        {0, 9800, 68, 137, 98, 197},
        {0, 10000, 68, 138, 98, 199},    // 139 and 199 within their limits
        {0, -9900, 68, 0, 98, 0},
        {80, 0, 78, 69, 118, 99},
        {2000, 50000, 136, 138, 196, 199},
    };
    for (const Case& c : cases) {
        Lightbar().in.crossTrack = c.crossTrack;
        Lightbar().in.headingError = c.headingError;
        LightbarStepTop(0);
        Lightbar().in.crossTrack = c.crossTrack;
        LightbarStepPage();
        EXPECT_EQ(Lightbar().cursorTop1, c.top) << c.crossTrack;
        EXPECT_EQ(Lightbar().headingTop, c.topHeading) << c.headingError;
        EXPECT_EQ(Lightbar().cursorPage, c.page) << c.crossTrack;
        EXPECT_EQ(Lightbar().headingPage, c.pageHeading) << c.headingError;
        CmdLocalReset();
    }

    // The page cursor is drawn there, 4 wide and 112 high from y 180, and
    // erased on the next pass.
    HalClearPage(8, false);
    Lightbar().in.crossTrack = 80;
    LightbarStepPage();
    Interpret();
    EXPECT_TRUE(Pixel(118, 200, 8));
    EXPECT_TRUE(Pixel(118, 291, 8));
    EXPECT_FALSE(Pixel(118, 178, 8));
    Lightbar().in.crossTrack = -80;
    LightbarStepPage();
    Interpret();
    EXPECT_FALSE(Pixel(118, 200, 8)) << "the old cursor is erased";
    EXPECT_TRUE(Pixel(78, 200, 8));
}

TEST_F(LightbarTest, TheCurvePageDrawsTheHeadingIndicator)
{
    eeImage[kEeGuidanceMode] = 0x70;
    Lightbar().in.crossTrack = 80;
    Lightbar().in.headingError = 3000;
    HalClearPage(8, false);
    LightbarStepPage();
    Interpret();
    ExpectPicture("lightbar_page_curve.txt", 8, 90, 150, 50, 40);
    // Within 95..103 no bar.
    Lightbar().in.headingError = 300;
    LightbarStepPage();
    Interpret();
    EXPECT_FALSE(Pixel(120, 167, 8)) << "erased";
}

TEST_F(LightbarTest, OffTrackReadoutsHaveNoSign)
{
    struct Case {
        std::int32_t crossTrack;
        bool metric;
        const char* text;
    };
    const Case cases[] = {
        // 600 quarter inches are 3.81 m or 12.5 ft; a metre is 157.5 of them.
        {-600, true, "3.81"}, {-600, false, "12.5"}, {600, true, "3.81"}, {157, true, "0.99"},
        {0, true, "0.00"},    {0, false, "0.0"},     {4800, false, "100.0"}, {1200, false, "25.0"},
        {-40000, true, "254.00"},
        {30000000, true, "190500.00"}, {-30000000, false, "625000.0"}, {INT32_MIN, true, "13636521.16"},
    };
    for (const Case& c : cases) {
        char text[16];
        OffTrackText(c.crossTrack, c.metric, text);
        EXPECT_STREQ(text, c.text) << c.crossTrack << (c.metric ? " m" : " ft");
    }
    // Drawn by the top form's readouts, with the track.
    Lightbar().in.crossTrack = -600;
    Lightbar().fullRedrawTop = true;
    ReadoutsTop(0);
    EXPECT_EQ(TakeTexts(), (std::vector<std::string>{"3.81", "0"}));
}

TEST_F(LightbarTest, TheTrackNumberCarriesItsSide)
{
    struct Case {
        std::uint8_t mode;
        std::int16_t track, side;
        std::uint16_t heading;
        const char* text;
    };
    const Case cases[] = {
        {0x30, 0, 1, 0, "0"},     {0x30, 3, 1, 0, "3-W"},    {0x30, 3, 0, 0, "3-E"},
        {0x30, -2, 1, 900, "-2-N"}, {0x30, 5, -1, 1800, "5-W"}, {0x90, 3, 1, 0, "3"},
    };
    for (const Case& c : cases) {
        eeImage[kEeGuidanceMode] = c.mode;
        Lightbar().in.trackNumber = c.track;
        Lightbar().in.side = c.side;
        Lightbar().in.referenceHeading = c.heading;
        Lightbar().fullRedrawPage = true;
        ReadoutsPage();
        const std::vector<std::string> texts = TakeTexts();
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[1], c.text);
    }
}

TEST_F(LightbarTest, TheSideOfTheTrackFollowsTheReferenceHeading)
{
    struct Case {
        std::uint16_t heading;
        std::int16_t side;
        std::uint16_t text;
    };
    const Case cases[] = {
        {454, 1, 302}, {455, 1, 296}, {1354, 1, 296}, {1355, 1, 298}, {2254, 1, 298}, {2255, 1, 300},
        {3154, 1, 300}, {3155, 1, 302}, {455, 0, 300}, {1355, -1, 302}, {2255, 0, 296}, {3595, 0, 298},
    };
    for (const Case& c : cases) {
        Lightbar().in.referenceHeading = c.heading;
        Lightbar().in.side = c.side;
        TrackSideText();
        EXPECT_EQ(Lightbar().trackSideText, c.text) << c.heading << " side " << c.side;
    }
}

TEST_F(LightbarTest, TheCurvePercentageCountsTheFreeStore)
{
    struct Case {
        std::uint32_t points;
        int percent;
    };
    const Case cases[] = {{0, 100}, {327, 99}, {328, 99}, {655, 98}, {32440, 1}, {32767, 0}, {40000, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CurvePercent(c.points), c.percent) << c.points;

    eeImage[kEeGuidanceMode] = 0x70;
    PathReset();
    Path().count = 327;
    ReadoutsPage();
    const std::vector<std::string> texts = TakeTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), std::string("\x0E\x0E" "99 %")) << "padding codes, then the blank before the sign";
}

TEST_F(LightbarTest, TopReadoutsAreRedrawnEveryThirdPassWithoutChanges)
{
    Lightbar().in.crossTrack = -600;
    int drawn = 0;
    for (int pass = 1; pass <= 9; ++pass) {
        LightbarStepTop(1);
        for (const std::string& t : TakeTexts())
            drawn += t == "3.81" ? 1 : 0;
    }
    EXPECT_EQ(drawn, 3);
    // A new track number is drawn at once.
    LightbarStepTop(1);
    TakeTexts();
    Lightbar().in.trackNumber = 4;
    LightbarStepTop(1);
    EXPECT_EQ(Lightbar().gShownTrackNo, 4);
}

// While a page is set up every list buffer may still wait to be played, and
// the readouts' lists are lost. The track number, drawn only when it changes
// or on a full redraw, then shows on both forms' next pass all the same, as
// it does when its lists find room.
TEST_F(LightbarTest, ATrackNumberWhoseListsFoundNoRoomShowsOnTheNextPass)
{
    const auto fields = [](bool busy) {
        HalClearPage(8, false);
        HalClearPage(1, false);
        CmdLocalReset();
        GuidanceMarkChanged();
        if (busy)
            FillTheListBuffers();
        // The guidance step's order: the page's form, then the top form.
        LightbarStepPage();
        LightbarStepTop(1);
        Interpret();
        LightbarStepPage();
        LightbarStepTop(1);
        Interpret();
        return Picture(1, 124, 66, 16, 8) + "\n" + Picture(1, 212, 60, 14, 1);
    };
    const std::string shown = fields(false);
    ASSERT_NE(Picture(1, 124, 66, 16, 8).find('#'), std::string::npos) << "the page's 0:\n" << shown;
    ASSERT_NE(Picture(1, 212, 60, 14, 1).find('#'), std::string::npos) << "the top form's 0:\n" << shown;
    EXPECT_EQ(fields(true), shown);
}

// A track number taken away after it was drawn, the track the same, shows
// again once the forms' readouts come round, as the off-track value does.
TEST_F(LightbarTest, ATrackNumberTakenAwayAfterItWasDrawnShowsWhenTheReadoutsComeRound)
{
    const auto page = [] { return Picture(1, 124, 66, 16, 8); };
    const auto top = [] { return Picture(1, 212, 60, 14, 1); };
    GuidanceMarkChanged();
    LightbarStepPage();
    LightbarStepTop(1);
    Interpret();
    const std::string pageShown = page(), topShown = top();
    ASSERT_NE(pageShown.find('#'), std::string::npos) << "the page's 0:\n" << pageShown;
    ASSERT_NE(topShown.find('#'), std::string::npos) << "the top form's 0:\n" << topShown;
    HalClearPage(8, false);
    HalClearPage(1, false);
    // Each form's readouts come round every third pass.
    for (int pass = 0; pass < 3; ++pass) {
        LightbarStepPage();
        LightbarStepTop(1);
        Interpret();
    }
    EXPECT_EQ(page(), pageShown);
    EXPECT_EQ(top(), topShown);
}

// The shift readout, drawn (with its label) only on a full redraw or when
// the shift changes, is lost the same way while a page is set up and shows
// all the same once the page's readouts come round again.
TEST_F(LightbarTest, AShiftReadoutWhoseListFoundNoRoomShowsWhenTheReadoutsComeRound)
{
    eeImage[496] = 1;
    eeImage[443] = 0;
    Lightbar().in.shiftState = 2;
    Lightbar().in.measuredShift = 30;
    const auto readout = [](bool busy) {
        HalClearPage(8, false);
        CmdLocalReset();
        GuidanceMarkChanged();
        if (busy)
            FillTheListBuffers();
        // The page's readouts come round every fourth pass.
        for (int pass = 0; pass < 5; ++pass) {
            LightbarStepPage();
            Interpret();
        }
        return Picture(0, 86, 131, 14, 8);
    };
    const std::string shown = readout(false);
    ASSERT_NE(shown.find('#'), std::string::npos) << "the label and \"3 ft\":\n" << shown;
    EXPECT_EQ(readout(true), shown);
    eeImage[496] = 0;
}

TEST_F(LightbarTest, WithoutATrackTheMessageStandsInForTheLightbar)
{
    Lightbar().in.trackDefined = false;
    LightbarStepTop(2);
    LightbarStepPage();
    EXPECT_EQ(Queued(), (std::vector<int>{15, 17}));
    EXPECT_TRUE(Lightbar().lbNoTrackShown);
    EXPECT_TRUE(Lightbar().lbNoTrackShownPage);
    RunQueueReset();
    LightbarStepTop(2);
    EXPECT_TRUE(Queued().empty()) << "queued once";

    Lightbar().in.trackDefined = true;
    HalClearPage(8, false);
    for (int x = 0; x < 200; ++x)
        std::fill_n(Column(x, 8), kKXD4ColumnBytes, 0xFF);
    CmdLocalReset();
    LightbarStepPage();
    Interpret();
    EXPECT_FALSE(Lightbar().lbNoTrackShownPage);
    EXPECT_FALSE(Pixel(5, 240, 8)) << "the message line is cleared";
}

TEST_F(LightbarTest, ShiftReadoutShowsTheMeasuredShiftInItsUnit)
{
    eeImage[496] = 1;
    struct Case {
        bool metric;
        std::uint8_t state;
        std::int32_t shift;
        const char* text;
    };
    const Case cases[] = {
        {false, 2, 30, "3 ft"}, {false, 2, -30, "-2 ft"}, {true, 2, 1000, "25 m"}, {true, 1, 1000, "measuring"},
    };
    for (const Case& c : cases) {
        eeImage[443] = c.metric ? 1 : 0;
        Lightbar().in.shiftState = c.state;
        Lightbar().in.measuredShift = c.shift;
        ShiftReadout(false);
        EXPECT_EQ(TakeTexts(), std::vector<std::string>{c.text}) << c.shift;
    }
    eeImage[496] = 0;
    ShiftReadout(false);
    EXPECT_EQ(TakeTexts(), std::vector<std::string>{"OFF"});
    // Blinking: every third count, the text on every other of those.
    std::vector<int> shown;
    for (std::uint8_t n : {1, 3, 6, 9, 12}) {
        Lightbar().in.blinkCountdown = n;
        ShiftReadout(true);
        shown.push_back(static_cast<int>(TakeTexts().size()));
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 0, 1, 0}));
}

TEST_F(LightbarTest, InCurveModeTheSegmentNumberOptionShowsTheCurrentSegmentForTheTrack)
{
    struct Case {
        std::uint8_t mode;
        std::uint32_t option;
        const char* text;
    };
    const Case cases[] = {
        {0x70, 1, "12"},
        {0x70, 0, "3-W"},
        {0x30, 1, "3-W"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << " " << c.option);
        eeImage[kEeGuidanceMode] = c.mode;
        EePut32(500, c.option);
        Lightbar().in.trackNumber = 3;
        Lightbar().in.side = 1;
        Lightbar().in.referenceHeading = 0;
        Lightbar().in.curveValue = 12;
        Lightbar().fullRedrawPage = true;
        ReadoutsPage();
        const std::vector<std::string> texts = TakeTexts();
        ASSERT_GE(texts.size(), 2u);
        EXPECT_EQ(texts[1], c.text);
    }
    EePut32(500, 0);
}

TEST_F(LightbarTest, AFarOffTrackValueStaysInsideItsField)
{
    struct Case {
        std::int32_t crossTrack;
        bool metric;
        const char* page;
        bool topFits;
    };
    const Case cases[] = {
        {-600, false, "12.5", true},
        {10815432, false, "225321.5", true},  // a line another field away
        {10815432, true, "68677.99", true},
        {INT32_MIN, true, "13636521", false},  // no room left for the decimals
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        eeImage[443] = c.metric ? 1 : 0;
        Lightbar().in.crossTrack = c.crossTrack;
        Lightbar().fullRedrawPage = true;
        ReadoutsPage();
        Lightbar().in.crossTrack = c.crossTrack;
        Lightbar().fullRedrawTop = true;
        ReadoutsTop(0);
        const std::vector<Placed> texts = TakePlacedTexts();
        ASSERT_EQ(texts.size(), 4u);
        EXPECT_EQ(texts[0].text, c.page);
        const struct {
            const Placed& value;
            int x, width;
            bool fits;
        } fields[] = {{texts[0], 136, 63, true}, {texts[2], 91, 44, c.topFits}};
        for (const auto& f : fields) {
            EXPECT_EQ(f.value.x, f.x);
            if (f.fits) {
                EXPECT_LE(TxtWidth(f.value.text.c_str(), 0, static_cast<std::uint8_t>(f.value.font)), f.width)
                    << f.value.text << " in font " << f.value.font;
            }
        }
    }
    // A value that fits keeps the field's own font.
    eeImage[443] = 0;
    Lightbar().in.crossTrack = -600;
    Lightbar().fullRedrawPage = true;
    ReadoutsPage();
    EXPECT_EQ(TakePlacedTexts().at(0).font, 16);
}

TEST_F(LightbarTest, TheGuidancePageDrawsItsShiftLineOnce)
{
    for (std::uint8_t option : {1, 0}) {
        SCOPED_TRACE(int(option));
        eeImage[496] = option;
        Lightbar().in.shiftState = 1;
        HalClearPage(8, false);
        RunQueuePost(5);
        RunQueueDrawNext();
        Interpret();
        const std::string page = Picture(0, 70, 131, 32, 8);
        ASSERT_NE(page.find('#'), std::string::npos);
        // The readout draws the label (on a full redraw) and the state over
        // the page's own line: nothing may move.
        Lightbar().fullRedrawPage = true;
        ShiftReadout(false);
        Interpret();
        EXPECT_EQ(Picture(0, 70, 131, 32, 8), page) << Picture(0, 70, 131, 32, 8);
        // Clear of the rule at y 84 and of the fix text below it.
        for (int x = 0; x < 52; ++x)
            EXPECT_FALSE(Pixel(x, 82, 8)) << x;
    }
    eeImage[496] = 0;
}

TEST_F(LightbarTest, TheGuidancePageShowsItsModeLabelWhole)
{
    // The label drawn alone on a clean page, then the page's element with the
    // rules, symbols and boxes posted after it: every pixel of the label stays.
    const char* label = LangText(264);
    ASSERT_NE(label, nullptr);
    HalClearPage(8, false);
    {
        RunList list;
        CmdBegin(8);
        // Row 42 with the bottom alignment of a font 12 item: y 48.
        CmdTextAt(label, static_cast<std::int16_t>(176 - TxtWidth(label, 0, 12)), 48, 12, 0);
        list.Post();
    }
    Interpret();
    std::vector<std::pair<int, int>> glyph;
    for (int y = 40; y < 64; ++y)
        for (int x = 0; x < 200; ++x)
            if (Pixel(x, y, 8))
                glyph.emplace_back(x, y);
    ASSERT_FALSE(glyph.empty());
    HalClearPage(8, false);
    RunQueuePost(5);
    RunQueueDrawNext();
    Interpret();
    for (const auto& [x, y] : glyph)
        EXPECT_TRUE(Pixel(x, y, 8)) << label << " loses (" << x << ", " << y << ")";
}

}  // namespace
