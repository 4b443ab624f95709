/*
 * Exercises the queue that draws the run page one element at a time, from the posting of element
 * numbers to the pixels they leave. A test posts numbers with RunQueuePost, or lets
 * GpsStatusUpdate or another status routine decide what to post; RunQueueDrawNext then turns the
 * oldest entry into command lists in the local ring, and polling that ring paints the display
 * layers. Checks therefore sit at three depths: the waiting numbers, the texts in unplayed lists,
 * and the finished picture compared with a stored one. All of it works on global state, so the
 * tests reset the parts they use between cases and set inputs before calling the update.
 */
#include "ControllerFixture.hpp"
#include "LanguageFolder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BuildPaths.hpp"
#include "KXD4/FwCmdBuf.hpp"
#include "KXD4/FwDiag.hpp"
#include "KXD4/FwGps.hpp"
#include "KXD4/FwLang.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwRunQueue.hpp"

namespace {

// The run page's elements drawn through the local queue with the shipped
// English texts, the display holding its own guidance page (layer 8).
class RunQueueTest : public ControllerFixture, protected LanguageFiles {
protected:
    // The base fixture comes first and the resets follow. The language files have to be installed
    // before LangInit reads them, and a language is selected only after that. A failed ASSERT here
    // keeps the test body from running.
    void SetUp() override
    {
        ControllerFixture::SetUp();
        CmdLocalReset();
        CmdReset();
        GpsReset();
        RunQueueReset();
        InstallShipped();
        ASSERT_EQ(LangInit(), 0);
        ASSERT_EQ(LangSelect(1), 1);
        Fw().mode = 4;
        Nodes().pageOwner = kOwnSource;
    }
    static void Interpret()
    {
        // The limit of 2000 polls turns a list that never finishes into a failure instead of a
        // hang. The ASSERT leaves only this helper; the calling test carries on with the failure
        // recorded.
        for (int i = 0; i < 2000 && CmdLocalPeek() != nullptr; ++i)
            LocalCmdPoll();
        ASSERT_EQ(CmdLocalPeek(), nullptr) << "the local queue does not drain";
    }
    static std::vector<int> Queued()
    {
        std::vector<int> out;
        const RunQueueState& r = RunQueue();
        // Walks count entries from the tail, wrapping at kRunQueueSlots, so the result is oldest
        // first and the queue itself is left unchanged.
        for (std::size_t i = 0, at = r.tail; i < r.count; ++i, at = (at + 1) % kRunQueueSlots)
            out.push_back(r.queue[at]);
        return out;
    }
    // The text records of the lists waiting in the local queue, in order.
    static std::vector<std::string> PostedTexts()
    {
        std::vector<std::string> out;
        const RingState& r = Rings();
        // A record is a lead byte, a length byte and then that many bytes, the first of them the
        // type; a zero lead byte ends the list. "Point stored" has 12 characters, so its length
        // byte is 13, the text starts at offset 3 and the next record lies 15 bytes on. Nothing is
        // consumed, so the lists can still be played afterwards.
        for (std::size_t i = r.localRead; i != r.localWrite; i = (i + 1) % r.local.size())
            for (const std::uint8_t* at = r.local[i]; at != nullptr && at[0] != 0; at += at[1] + 2)
                if (at[2] == 0x14)
                    out.emplace_back(reinterpret_cast<const char*>(at + 3), at[1] - 1u);
        return out;
    }
    // Reads line by line and ends each line with a newline, so a last line without one still
    // compares equal. A file that cannot be opened gives an empty string, which then differs from
    // any drawn picture.
    static std::string Golden(const std::string& name)
    {
        std::ifstream in(std::string(KXD4_GOLDEN_DIR) + "/" + name);
        std::ostringstream out;
        std::string line;
        while (std::getline(in, line))
            out << line << '\n';
        return out.str();
    }
    static void ExpectPicture(const std::string& name, int layer, int x, int y, int w, int h)
    {
        const std::string picture = Picture(x, y, w, h, layer);
        // With the variable set, the picture is written first and then compared with itself, so
        // such a run renews the stored files and proves nothing about them. The temporary stream
        // closes at the end of the statement, before Golden opens the same file.
        if (std::getenv("KXD4_WRITE_GOLDEN") != nullptr)
            std::ofstream(std::string(KXD4_GOLDEN_DIR) + "/" + name) << picture;
        EXPECT_EQ(picture, Golden(name)) << name << ":\n" << picture;
    }
    // Quality and differential are characters, not numbers: '3' and '2' in the tests are digits as
    // text. The values only take effect at the next GpsStatusUpdate or drawing.
    static void Fix(char quality, char differential = '2', double longitude = 9.0)
    {
        Gps().fix.quality = quality;
        Gps().fix.differential = differential;
        Gps().fix.longitude = longitude;
    }
    static void DrawAll()
    {
        // Each draw is followed by a full drain, because RunQueueDrawNext holds entries back while
        // too many lists are unplayed. Thirty passes are enough for a full queue of 24; whether it
        // really emptied is left to the caller to check.
        for (int i = 0; i < 30 && RunQueue().count != 0; ++i) {
            RunQueueDrawNext();
            Interpret();
        }
    }
};

TEST_F(RunQueueTest, TheQueueKeepsTheLast24AndDrawsThemOldestFirstOnePerPass)
{
    // Elements whose drawings are one text each, told apart by it.
    const std::uint8_t kinds[] = {9, 10, 17, 18, 19, 24, 25};
    const char* const texts[] = {"Point stored",       "Point deleted",     "No track defined", "No recorded path",
                                 "No recorded path",   "Outside the circle", "Outside the circle"};
    // Post 0 (kind 9) is pushed out by the 25th post, so the expected order starts at k = 1 with
    // kind 10 and ends at k = 24 with kinds[3], which is 18. Kinds 18 and 19 share a text, as do
    // 24 and 25, so only the comparison of numbers tells those apart.
    for (int k = 0; k < 25; ++k)
        RunQueuePost(kinds[k % 7]);
    std::vector<int> expected;
    for (int k = 1; k < 25; ++k)
        expected.push_back(kinds[k % 7]);
    EXPECT_EQ(Queued(), expected) << "the first post is lost";

    for (int k = 1; k < 25; ++k) {
        RunQueueDrawNext();
        EXPECT_EQ(PostedTexts(), std::vector<std::string>{texts[k % 7]}) << "pass " << k;
        // Throws the lists away unplayed, so the next PostedTexts sees the output of one pass only
        // and the queue is not held back by a filling ring.
        CmdLocalReset();
    }
    RunQueueDrawNext();
    EXPECT_TRUE(PostedTexts().empty()) << "empty after 24 passes";

    // 24 posts fill the queue without losing one.
    for (int k = 0; k < 24; ++k)
        RunQueuePost(9);
    EXPECT_EQ(Queued().size(), 24u);
}

TEST_F(RunQueueTest, AQueueWaitsWhileItsListsAreStillPlaying)
{
    for (int k = 0; k < 20; ++k)
        RunQueuePost(9);
    int posted = 0;
    for (int k = 0; k < 20; ++k) {
        const std::size_t before = RunQueue().count;
        RunQueueDrawNext();
        // A pass that draws shortens the queue by one and a pass that waits leaves it alone, so
        // the change in count shows which happened. Of 20 passes without any playing, 13 draw and
        // 7 entries remain.
        posted += RunQueue().count < before ? 1 : 0;
    }
    EXPECT_EQ(posted, 13) << "three buffers stay free for an element's extra lists";
    EXPECT_EQ(RunQueue().count, 7u) << "the rest waits, nothing lost";
    Interpret();
    DrawAll();
    EXPECT_EQ(RunQueue().count, 0u);
}

TEST_F(RunQueueTest, DifferentialTextsFollowTheTypeLayoutFixAndRegion)
{
    struct Case {
        std::uint8_t type;
        bool compact, fix;
        double longitude;
        const char* text;
    };
    // The text for type 3 changes just west of -30 degrees: -30.0 itself is still EGNOS. It goes
    // by longitude even without a fix. The wide layout pads its texts with spaces, type 0 drops
    // its space only when compact with a fix, and the unlisted type 8 falls back to "No Diff".
    const Case cases[] = {
        {3, false, true, -30.0, "EGNOS"},   {3, false, true, -30.000001, "WAAS"}, {3, true, true, -31.0, "WAAS"},
        {3, true, false, 10.0, "EGNOS"},    {0, true, true, 0, "NoDiff"},        {0, true, false, 0, "No Diff"},
        {0, false, true, 0, "No Diff"},     {4, false, true, 0, "  SV1  "},      {4, true, true, 0, " SV1 "},
        {6, true, true, 0, "RTK-X"},        {7, false, true, 0, "  RTK  "},      {8, true, true, 0, "No Diff"},
        {2, true, true, 0, "QBDiff"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(GpsDiffText(c.type, c.compact, c.fix, c.longitude), c.text) << int(c.type) << " " << c.longitude;
}

TEST_F(RunQueueTest, TheGpsStatusDrawsFixDifferentialAndSignal)
{
    struct Case {
        const char* golden;
        char fix;
        char differential;
        std::uint8_t type, layout;
        double longitude;
    };
    // Layouts 59 and 60 stand on the two sides of the limit from which the compact form is used.
    // The two longitudes around -30 repeat the region limit, this time as drawn pictures.
    const Case cases[] = {
        {"gps_3d_egnos.txt", '3', '2', 3, 0, -30.0},
        {"gps_3d_waas.txt", '3', '2', 3, 0, -30.000001},
        {"gps_3d_compact_nodiff.txt", '3', '1', 3, 60, -31.0},
        {"gps_2d_compact_waas.txt", '2', '2', 3, 60, -31.0},
        {"gps_none_compact.txt", '0', '0', 0, 60, 199.0},
        {"gps_2d_wide_rtk.txt", '2', '2', 7, 59, 9.0},
    };
    for (const Case& c : cases) {
        // Page and queue state are both cleared, so neither old pixels nor the previously shown
        // fix can influence the next picture.
        HalClearPage(8, false);
        RunQueueReset();
        RunQueue().receiver = {c.type, 13, c.layout};
        Fix(c.fix, c.differential, c.longitude);
        GpsStatusUpdate(true, true);
        DrawAll();
        ExpectPicture(c.golden, 8, 0, 43, 52, 40);
        if (c.layout >= 60 && c.fix >= '2') {
            // The compact fix text starts at x 12.
            for (int x = 0; x < 12; ++x)
                for (int y = 67; y < 80; ++y)
                    ASSERT_FALSE(Pixel(x, y, 8)) << c.golden << " " << x << "," << y;
        }
    }
}

TEST_F(RunQueueTest, TheSignalBarIsLimitedToTenSteps)
{
    struct Case {
        std::uint8_t level;
        int bar;
        std::uint8_t stored;
    };
    // Each step is three rows high: level 4 gives 12 rows and level 10 gives 30. Level 13 is cut
    // to 10 before it is stored, so the remembered signal is the limited one.
    const Case cases[] = {{13, 30, 10}, {10, 30, 10}, {4, 12, 4}, {0, 0, 0}};
    for (const Case& c : cases) {
        HalClearPage(8, false);
        RunQueueReset();
        RunQueue().receiver = {0, c.level, 60};
        Fix('3');
        GpsStatusUpdate(true, true);
        DrawAll();
        int bar = 0;
        // Counts set pixels in one column over the 30 rows a full bar can cover. The frame is
        // probed at x 40, outside this column, so it is not counted as bar.
        for (int y = 48; y < 78; ++y)
            bar += Pixel(44, y, 8) ? 1 : 0;
        EXPECT_EQ(bar, c.bar) << int(c.level);
        EXPECT_EQ(RunQueue().gpsShownSignal, c.stored) << int(c.level);
        EXPECT_TRUE(Pixel(40, 60, 8)) << "the frame";
    }
    // Without a fix the bar's place is cleared.
    Fix('1');
    // The page is deliberately not cleared here, so whatever the last case drew has to be removed
    // by the update. Rows 47 and 78 lie one row beyond each end of the bar.
    GpsStatusUpdate(false, true);
    DrawAll();
    for (int y = 47; y < 79; ++y)
        EXPECT_FALSE(Pixel(44, y, 8)) << y;
}

TEST_F(RunQueueTest, FixChangesQueueTheirElements)
{
    struct Case {
        char last, fix;
        std::uint8_t layout;
        bool force;
        std::vector<int> queued;
    };
    // Elements may be queued twice: going from '1' to '3' in layout 60 posts 6 at both ends of the
    // sequence. Element 22 appears only in layout 60, and a change between '2' and '3' needs just
    // element 6. A forced update posts even when nothing changed.
    const Case cases[] = {
        {'3', '3', 60, false, {}},
        {'2', '3', 60, false, {6}},
        {'3', '2', 0, false, {6}},
        {'1', '3', 60, false, {6, 22, 7, 6}},
        {'3', '1', 60, false, {22, 7, 6}},
        {'3', '1', 0, false, {6}},
        {'3', '3', 0, true, {6, 7}},
        {'3', '3', 60, true, {6, 22, 7}},
    };
    for (const Case& c : cases) {
        RunQueueReset();
        RunQueue().receiver = {0, 5, c.layout};
        RunQueue().gpsShownFix = c.last;
        // Equal to the receiver's level, so the signal gives no reason to post and the queued
        // numbers come from the fix or the force flag alone.
        RunQueue().gpsShownSignal = 5;
        Fix(c.fix, '1');
        GpsStatusUpdate(c.force, true);
        EXPECT_EQ(Queued(), c.queued) << c.last << "->" << c.fix << " layout " << int(c.layout);
        EXPECT_EQ(RunQueue().gpsShownFix, c.fix);
    }
    // A new differential type or signal alone.
    RunQueueReset();
    RunQueue().receiver = {0, 5, 60};
    Fix('3', '2');
    RunQueue().gpsShownFix = '3';
    RunQueue().gpsShownSignal = 5;
    RunQueue().receiver.diffType = 2;
    GpsStatusUpdate(false, true);
    EXPECT_EQ(Queued(), (std::vector<int>{6, 22, 7}));
    EXPECT_EQ(RunQueue().gpsDiffType, 2);
    RunQueueReset();
    RunQueue().gpsShownFix = '3';
    RunQueue().receiver = {0, 9, 60};
    Fix('3', '1');
    GpsStatusUpdate(false, true);
    EXPECT_EQ(Queued(), (std::vector<int>{22}));
    EXPECT_EQ(RunQueue().gpsShownSignal, 9);
}

TEST_F(RunQueueTest, TheTwoDimensionalFixWarnsAndItsWarningEnds)
{
    struct Case {
        char last, fix;
        bool quiet;
        bool post;
        bool warned;
        bool ended;
    };
    // The warning needs a step from '3' to '2' with both quiet and post false. Its end goes out
    // whenever '2' is left, upwards to '3' or downwards to '1', whatever post says; staying at '2'
    // does neither.
    const Case cases[] = {
        {'3', '2', false, false, true, false}, {'3', '2', true, false, false, false},
        {'3', '2', false, true, false, false}, {'2', '3', false, true, false, true},
        {'2', '1', false, false, false, true}, {'2', '2', false, true, false, false},
    };
    for (const Case& c : cases) {
        DiagResetAll();
        CmdLocalReset();
        RunQueueReset();
        RunQueue().in.fixDowngradeQuiet = c.quiet;
        RunQueue().gpsShownFix = c.last;
        Fix(c.fix, '1');
        GpsStatusUpdate(false, c.post);
        const bool warned = Diag().warnWrite != Diag().warnRead;
        EXPECT_EQ(warned, c.warned) << c.last << "->" << c.fix;
        if (warned) {
            EXPECT_EQ(Diag().warnQueue[Diag().warnRead], 27);
        }
        bool ended = false;
        const RingState& r = Rings();
        for (std::size_t i = r.localRead; i != r.localWrite; i = (i + 1) % r.local.size())
            ended = ended || (r.local[i][2] == 0x07 && r.local[i][1] == 2 && r.local[i][3] == 27);
        EXPECT_EQ(ended, c.ended) << c.last << "->" << c.fix;
    }
}

TEST_F(RunQueueTest, LosingTheFixSwitchesTheCurveOptionOffAndItsReturnOn)
{
    eeImage[kEeGuidanceMode] = 0x70;
    RunQueue().in.curveOption = true;
    RunQueue().gpsShownFix = '3';
    Fix('0', '0');
    GpsStatusUpdate(false, true);
    EXPECT_FALSE(RunQueue().in.curveOption);
    EXPECT_TRUE(RunQueue().gpsLostFixWhileLocked);
    EXPECT_EQ(Queued().front(), 5);
    RunQueueReset();
    // Set by hand after the reset, so the return of the fix is tested independently of the loss
    // above.
    RunQueue().gpsLostFixWhileLocked = true;
    RunQueue().gpsShownFix = '1';
    Fix('3');
    GpsStatusUpdate(false, false);
    EXPECT_TRUE(RunQueue().in.curveOption);
    EXPECT_FALSE(RunQueue().gpsLostFixWhileLocked);
    EXPECT_TRUE(Queued().empty()) << "post clear queues nothing";
}

TEST_F(RunQueueTest, TheTopAreaIsClearedAndAssignedByTheSubMode)
{
    struct Case {
        std::uint8_t mode;
        int rows;
        std::uint8_t owner;
    };
    // Bit 0x10 is part of every guidance mode's high nibble (3, 5, 7, 9).
    const Case cases[] = {{0x30, 1, 145}, {0x91, 2, 145}, {0x72, 3, 145}, {0x01, 2, kNoAddress},
                          {0x73, 3, kNoAddress}, {0x02, 3, kNoAddress}};
    for (const Case& c : cases) {
        AreasResetAll();
        eeImage[kEeGuidanceMode] = c.mode;
        RunTopLinesAssign();
        for (int row = 1; row <= 3; ++row) {
            const AreaCell& cell = Areas().cells[0][row][0];
            if (row <= c.rows) {
                EXPECT_EQ(cell.owner, c.owner) << std::hex << int(c.mode) << " row " << row << " rows " << c.rows;
                if (c.owner == 145) {
                    EXPECT_EQ(cell.last, 16 * (c.mode & 3) + 17);
                }
            } else {
                EXPECT_EQ(cell.owner, kNoAddress) << std::hex << int(c.mode) << " row " << row;
            }
        }
        CmdLocalReset();
    }

    // Sub-mode 1 clears rows A and B of layer 1 and rules the line below.
    eeImage[kEeGuidanceMode] = 0x31;
    // Layer 1 is filled with set pixels beforehand, so a clear pixel afterwards can only come from
    // the clearing. Row numbers grow upwards: everything probed above 210 is cleared, and 208
    // keeps its fill.
    for (int x = 0; x < 200; ++x)
        std::fill_n(Column(x, 1), kKXD4ColumnBytes, 0xFF);
    RunTopAreaClear();
    Interpret();
    EXPECT_FALSE(Pixel(10, 250, 1));
    EXPECT_FALSE(Pixel(150, 211, 1));
    EXPECT_TRUE(Pixel(150, 210, 1)) << "the rule";
    EXPECT_TRUE(Pixel(150, 208, 1)) << "below it untouched";
    eeImage[kEeGuidanceMode] = 0x33;
    RunTopAreaClear();
    EXPECT_EQ(CmdLocalPeek(), nullptr) << "sub-mode 3 has no top rows";
}

TEST_F(RunQueueTest, EveryElementDrawsItsPicture)
{
    struct Case {
        std::uint8_t element;
        int layer, x, y, w, h;
    };
    const Case cases[] = {
        {2, 1, 0, 168, 200, 126}, {3, 1, 0, 210, 200, 84},  {4, 1, 0, 252, 200, 42},  {6, 8, 0, 60, 50, 22},
        {7, 8, 0, 43, 52, 18},    {9, 8, 40, 80, 120, 20},  {11, 8, 0, 43, 200, 90},  {13, 8, 100, 84, 100, 44},
        {14, 1, 0, 268, 140, 20}, {17, 8, 30, 228, 140, 20}, {19, 1, 0, 268, 140, 20}, {22, 8, 38, 45, 14, 36},
        {23, 8, 0, 72, 90, 20},   {24, 1, 0, 268, 140, 20}, {25, 8, 30, 228, 140, 20},
        // The pages with their frame: the vehicle and symbols, the title rows.
        {5, 8, 0, 40, 200, 150},  {8, 8, 0, 160, 200, 160}, {12, 8, 0, 180, 200, 140}, {20, 8, 0, 250, 200, 70},
    };
    // The elements are posted directly and GpsStatusUpdate never runs here, so the shown signal
    // and differential type that it would normally store are set by hand. These inputs determine
    // the stored pictures; changing one means renewing them.
    eeImage[kEeGuidanceMode] = 0x30;
    RunQueue().in.steerStatus = 0x0D;
    RunQueue().in.steeringPossible = true;
    RunQueue().in.curveAlarm1 = true;
    RunQueue().receiver = {3, 7, 0};
    RunQueue().gpsShownSignal = 7;
    Fix('3', '2', -31.0);
    RunQueue().gpsDiffType = 3;
    for (const Case& c : cases) {
        HalClearPage(static_cast<std::uint8_t>(c.layer), false);
        RunQueuePost(c.element);
        DrawAll();
        ExpectPicture("run_element_" + std::to_string(c.element) + ".txt", c.layer, c.x, c.y, c.w, c.h);
    }
}

}  // namespace

namespace {

// The destinations of the hello frames [3][0x61][1][0] waiting to go out.
std::vector<int> HelloDestinations()
{
    std::vector<int> out;
    while (const std::uint8_t* r = TxPeek()) {
        // The four bytes hold a 29-bit CAN identifier shifted left by three. An identifier of
        // 0x18EF8281 has 0xEF in bits 16 to 23 and 0x82 in bits 8 to 15, which gives destination
        // 130.
        const std::uint32_t id =
            (std::uint32_t(r[1]) << 24 | std::uint32_t(r[2]) << 16 | std::uint32_t(r[3]) << 8 | r[4]) >> 3;
        if ((r[5] >> 4) == 3 && r[6] == 0x61 && r[7] == 1 && r[8] == 0 && ((id >> 16) & 0xFF) == 0xEF)
            out.push_back(static_cast<int>((id >> 8) & 0xFF));
        // Every frame is popped, matching or not, and only after its bytes were read. A second
        // call therefore reports only frames sent since the first.
        TxPop();
    }
    return out;
}

} // namespace

TEST_F(RunQueueTest, ARebuiltRunPageGreetsTheOtherDisplaysOnceGuidanceIsStarted)
{
    while (TxPeek() != nullptr)
        TxPop();
    Fw().ownAddress = 129;
    GpsStatusUpdate(true, true);
    EXPECT_TRUE(HelloDestinations().empty()) << "guidance not started";

    eeImage[504] = 1;
    GpsStatusUpdate(false, true);
    EXPECT_TRUE(HelloDestinations().empty()) << "an ordinary pass greets nobody";
    GpsStatusUpdate(true, true);
    // Both conditions are now met, a forced update and a set byte 504. The order starts after the
    // own address 129 and wraps round to 128, and the display does not greet itself.
    EXPECT_EQ(HelloDestinations(), (std::vector<int>{130, 131, 128}));
    eeImage[504] = 0;
}
