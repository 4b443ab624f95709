#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "KXD4/FwCmdBuf.hpp"
#include "RasterFixture.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The records of the list, up to the first record starting with 0.
std::vector<Bytes> Records()
{
    std::vector<Bytes> out;
    for (int at = 0; at < kCmdBufBytes && gCmdBuf[at] != 0;) {
        const int size = gCmdBuf[at + 1] + 2;
        out.emplace_back(gCmdBuf + at, gCmdBuf + at + size);
        at += size;
    }
    return out;
}

int Signed12(int high, int low)
{
    const int v = (high & 0x0F) << 8 | low;
    return v >= 2048 ? v - 4096 : v;
}

struct Point {
    int x, y;
};
Point MoveOf(const Bytes& record) { return {Signed12(record[3] >> 4, record[4]), Signed12(record[3], record[5])}; }

// A text of exactly `width` pixels in the font's current width table.
std::string TextOfWidth(int width, std::uint8_t font)
{
    std::vector<std::string> best(static_cast<std::size_t>(width) + 1);
    std::vector<bool> reached(static_cast<std::size_t>(width) + 1, false);
    reached[0] = true;
    for (int w = 0; w < width; ++w) {
        if (!reached[w])
            continue;
        for (char c = 'a'; c <= 'z'; ++c) {
            const char s[2] = {c, 0};
            const int next = w + TxtWidth(s, 0, font);
            if (next <= width && !reached[next]) {
                reached[next] = true;
                best[next] = best[w] + c;
            }
        }
    }
    EXPECT_TRUE(reached[width]) << width;
    return best[width];
}

class CmdBufTest : public RasterFixture {
protected:
    void SetUp() override
    {
        RasterFixture::SetUp();
        CmdReset();
        CmdBegin(3);
    }
    // The records the builder appended after CmdBegin's.
    static std::vector<Bytes> Appended()
    {
        std::vector<Bytes> all = Records();
        all.erase(all.begin());
        return all;
    }
};

TEST_F(CmdBufTest, ListsBeginAndEndWithTheirPageControlRecords)
{
    CmdSound(4);
    CmdEnd();
    const Bytes expected = {128, 3, 0x10, 3, 255, 128, 2, 0x01, 4, 128, 2, 0x10, 0, 0, 255};
    EXPECT_EQ(Bytes(gCmdBuf, gCmdBuf + expected.size()), expected);
    EXPECT_EQ(gCmdLen, 13);

    CmdBeginPopup(9, 5);
    EXPECT_EQ(gCmdLen, 6);
    EXPECT_EQ(Bytes(gCmdBuf, gCmdBuf + 7), (Bytes{128, 4, 0x10, 7, 9, 5, 0}));
    CmdBeginWarning(4);
    EXPECT_EQ(gCmdLen, 5);
    EXPECT_EQ(Bytes(gCmdBuf, gCmdBuf + 6), (Bytes{128, 3, 0x10, 6, 4, 0}));
}

TEST_F(CmdBufTest, ShapeBuildersAppendTheirRecords)
{
    struct Case {
        const char* name;
        std::function<void()> build;
        std::vector<Bytes> records;
    };
    const Case cases[] = {
        {"rule 294, 2 thick", [] { CmdRule(294); },
         {{128, 4, 0x12, 0x01, 0, 38}, {128, 5, 0x15, 0x00, 200, 0, 2}}},
        {"rule 210, 1 thick", [] { CmdRule(210); }, {{128, 4, 0x12, 0, 0, 210}, {128, 5, 0x15, 0, 200, 0, 1}}},
        {"rule 42 covers 41-42", [] { CmdRule(42); }, {{128, 4, 0x12, 0, 0, 41}, {128, 5, 0x15, 0, 200, 0, 2}}},
        {"clear band", [] { CmdClearBand(84); }, {{128, 4, 0x12, 0, 0, 84}, {128, 4, 0x17, 0, 200, 41}}},
        {"white line", [] { CmdLine(10, 300, 5, 20, 3, true); },
         {{128, 4, 0x12, 0x01, 10, 44}, {128, 5, 0x15, 0xFE, 0xFB, 0xE8, 0x13}}},
        {"line off the screen", [] { CmdLine(10, 300, 200, 20, 1, false); }, {}},
        {"frame", [] { CmdFrame(-2, 18, 40, 16, 1, 0); },
         {{128, 4, 0x12, 0xF0, 0xFE, 18}, {128, 5, 0x16, 0, 40, 16, 0x01}}},
        {"white rectangle", [] { CmdFillRect(3, 4, 5, 6, true); }, {{128, 4, 0x12, 0, 3, 4}, {128, 4, 0x17, 0, 5, 6}}},
        {"black rectangle", [] { CmdFillRect(3, 4, 5, 6, false); }, {{128, 4, 0x12, 0, 3, 4}, {128, 4, 0x18, 0, 5, 6}}},
        {"tab mark, outline", [] { gTxtRow = 84; gTabWidth = 60; gTxtInverse = 0; CmdTabMark(2); },
         {{128, 4, 0x12, 0, 2, 87}, {128, 5, 0x1A, 0, 60, 37, 1}}},
        {"tab mark, filled", [] { gTxtRow = 84; gTabWidth = 60; gTxtInverse = 1; CmdTabMark(2); },
         {{128, 4, 0x12, 0, 2, 87}, {128, 5, 0x1A, 0, 60, 37, 0}}},
        {"symbol", [] { CmdSymbol(5, 213, 0, 5, 1); },
         {{128, 3, 0x11, 16, 0}, {128, 4, 0x12, 0, 5, 213}, {128, 4, 0x4D, 0, 5, 1}}},
        {"row marker at 0", [] { CmdRowMarker(0); },
         {{128, 3, 0x11, 16, 0}, {128, 4, 0x12, 0, 178, 1}, {128, 4, 0x4D, 0, 9, 0}}},
        {"row marker at 42", [] { CmdRowMarker(42); },
         {{128, 3, 0x11, 16, 0}, {128, 4, 0x12, 0, 178, 44}, {128, 4, 0x4D, 0, 9, 0}}},
        {"row marker 2", [] { CmdRowMarker2(126); },
         {{128, 3, 0x11, 16, 0}, {128, 4, 0x12, 0, 178, 128}, {128, 4, 0x4D, 0, 8, 0}}},
        {"row marker 3", [] { CmdRowMarker3(0); },
         {{128, 3, 0x11, 16, 0}, {128, 4, 0x12, 0, 178, 1}, {128, 4, 0x4D, 0, 10, 0}}},
    };
    for (const Case& c : cases) {
        SetUp();
        c.build();
        EXPECT_EQ(Appended(), c.records) << c.name;
    }
}

TEST_F(CmdBufTest, ThePictogramIsSixBlackRectangles)
{
    CmdPictogram(10, 20, 22, 14);
    const int expected[6][4] = {{10, 20, 5, 7}, {16, 21, 10, 5}, {27, 20, 5, 7},
                                {18, 26, 6, 7}, {13, 30, 3, 4},  {26, 30, 3, 4}};
    const std::vector<Bytes> records = Appended();
    ASSERT_EQ(records.size(), 12u);
    for (int i = 0; i < 6; ++i) {
        const Point at = MoveOf(records[2 * i]);
        const Bytes& fill = records[2 * i + 1];
        EXPECT_EQ(fill[2], 0x18);
        EXPECT_EQ((std::vector<int>{at.x, at.y, fill[4], fill[5]}),
                  (std::vector<int>{expected[i][0], expected[i][1], expected[i][2], expected[i][3]}))
            << i;
    }
}

// Where CmdText places a text and where the next one would continue.
TEST_F(CmdBufTest, TextsArePlacedAndFittedByTheirPlacementCode)
{
    const std::string sixty = TextOfWidth(60, 16);
    const std::string eighty = TextOfWidth(80, 16);
    // The longest leading part of the 80-pixel text that ends before x 200.
    int fitted = 0;
    for (std::size_t n = 1; n <= eighty.size(); ++n)
        if (const int w = TxtWidth(eighty.c_str(), static_cast<std::uint8_t>(n), 16); 150 + w < 200)
            fitted = w;
    const std::string wide = "W";
    const int wideWidth = TxtWidth(wide.c_str(), 0, 16);
    struct Case {
        const char* name;
        std::int16_t code;
        std::int16_t previousEnd;
        std::string text;
        int x, end;
    };
    const Case cases[] = {
        {"right edge at 199", -199, 0, sixty, 139, 199},
        {"centred on 100", 10100, 0, sixty, 70, 130},
        {"left edge at 150, cut at the screen edge", 150, 0, eighty, 150, 150 + fitted},
        {"continuing after the previous text", 19001, 37, sixty, 37, 97},
        {"centred with no character fitting: at 0, cut to the screen", 10001, 0, wide, 0, wideWidth},
        {"right edge left of the first character: at 0", -3, 0, wide, 0, 3},
    };
    for (const Case& c : cases) {
        SetUp();
        gTxtFont = 16;
        gTxtRow = 126;
        gTxtX = c.code;
        gTxtEnd = c.previousEnd;
        std::string text = c.text;
        CmdText(text.data());
        const std::vector<Bytes> records = Appended();
        ASSERT_EQ(records.size(), 3u) << c.name;
        EXPECT_EQ(MoveOf(records[0]).x, c.x) << c.name;
        EXPECT_EQ(gTxtEnd, c.end) << c.name;
        // The whole text is always sent.
        EXPECT_EQ(std::string(records[2].begin() + 3, records[2].end()), c.text) << c.name;
        EXPECT_EQ(records[1], (Bytes{128, 3, 0x11, 16, 0})) << c.name;
    }
}

TEST_F(CmdBufTest, NumericTextsTakeTheirDisplayCodesAndFixedCells)
{
    struct Case {
        std::uint8_t font;
        std::int16_t code;
        std::string text;
        int x, end;
    };
    const Case cases[] = {
        {46, -100, " 1.5", 56, 100},
        {48, 10100, "12,5", 76, 124},
        {52, 170, "1234", 170, 170 + 15},
    };
    for (const Case& c : cases) {
        SetUp();
        gTxtFont = c.font;
        gTxtRow = 0;
        gTxtX = c.code;
        std::string text = c.text;
        CmdText(text.data());
        const std::vector<Bytes> records = Appended();
        ASSERT_EQ(records.size(), 3u);
        EXPECT_EQ(MoveOf(records[0]).x, c.x) << c.text;
        EXPECT_EQ(MoveOf(records[0]).y, 2) << c.text;
        EXPECT_EQ(gTxtEnd, c.end) << c.text;
    }
    // Converted in place: blank 14, point 15, separator 16.
    SetUp();
    gTxtFont = 46;
    char text[] = " 1.5,";
    CmdText(text);
    EXPECT_EQ(std::string(text), std::string("\x0E" "1\x0F" "5\x10"));
    EXPECT_EQ(Appended()[2], (Bytes{128, 6, 0x14, 14, '1', 15, '5', 16}));
}

TEST_F(CmdBufTest, TheRowAndAlignmentGiveTheTextsLine)
{
    struct Case {
        std::uint8_t font, alignment;
        int y;
    };
    const Case cases[] = {{16, 2, 274}, {16, 1, 263}, {16, 0, 255}, {12, 1, 265},
                          {52, 2, 269}, {46, 1, 263}, {48, 0, 254}};
    for (const Case& c : cases) {
        SetUp();
        gTxtFont = c.font;
        gTxtVAlign = c.alignment;
        gTxtRow = 252;
        gTxtX = 5;
        char text[] = "1";
        CmdText(text);
        EXPECT_EQ(MoveOf(Appended()[0]).y, c.y) << int(c.font) << " " << int(c.alignment);
        EXPECT_EQ(TxtRowOffset(c.font, 252, c.alignment), c.y);
    }
    EXPECT_EQ(TxtRowOffset(16, 252, 3), 252);
}

TEST_F(CmdBufTest, AnotherGlyphSetIsNamedInTheFontRecordAndClosedAfterTheText)
{
    gTxtFont = 14;
    gTxtInverse = 1;
    gTxtCharSet = 16;
    gTxtX = 1;
    char text[] = "\xC4\xC5";
    CmdText(text);
    const std::vector<Bytes> records = Appended();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[1], (Bytes{128, 4, 0x11, 14, 1, 16}));
    EXPECT_EQ(records[2], (Bytes{128, 3, 0x14, 0xC4, 0xC5}));
    EXPECT_EQ(records[3], (Bytes{128, 4, 0x11, 14, 1, 0}));
    // And it is measured in that set.
    EXPECT_EQ(gTxtEnd, 1 + kWidthTables[1][1][0xC4] + kWidthTables[1][1][0xC5]);
}

TEST_F(CmdBufTest, MeasuringAndCaseFollowTheirRules)
{
    const char* text = "Abc";
    const auto width14 = [](char c) { return kWidthTables[0][1][static_cast<unsigned char>(c)]; };
    const int sum14 = width14('A') + width14('b') + width14('c');
    EXPECT_EQ(TxtWidth(text, 0, 14), sum14);
    EXPECT_EQ(TxtWidth(text, 2, 14), sum14 - width14('c'));
    // The low five bits choose the table: 46 measures as 14, 52 not at all.
    EXPECT_EQ(TxtWidth(text, 0, 46), sum14);
    EXPECT_EQ(TxtWidth(text, 0, 52), 0);
    EXPECT_EQ(TxtWidth(text, 0, 13), 0);
    eeImage[EE_LANGUAGE] = 20;
    EXPECT_EQ(TxtWidth("\xE1", 0, 12), kWidthTables[2][0][0xE1]);
    std::string longText(300, 'i');
    EXPECT_EQ(TxtWidth(longText.c_str(), 0, 12), 255 * kWidthTables[2][0][static_cast<unsigned char>('i')]);

    char upper[] = "az\xE0\xF7\xFF!";
    TxtUpper(upper);
    EXPECT_EQ(Bytes(upper, upper + 6), (Bytes{'A', 'Z', 192, 247, 223, '!'}));
    EXPECT_EQ(TxtWidthUpper("ab", 16), TxtWidth("AB", 0, 16));

    std::string numbers(90, '.');
    EXPECT_EQ(TxtNumericCodes(numbers.data()), 80);
    EXPECT_EQ(numbers[79], 15);
    EXPECT_EQ(numbers[80], '.');

    // The 80-character copy leaves the caller's text as it was.
    gTxtFont = 48;
    const std::string value(120, ' ');
    CmdText80(value.c_str());
    EXPECT_EQ(value, std::string(120, ' '));
    EXPECT_EQ(Appended()[2].size(), 3u + 79u);
}

TEST_F(CmdBufTest, FramedAndWhiteTextsMeasureTheirUpperCaseCopy)
{
    CmdTextFramed("ok", 20, 30, 16);
    std::vector<Bytes> records = Appended();
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[2], (Bytes{128, 3, 0x14, 'O', 'K'}));
    const int width = TxtWidth("OK", 0, 16);
    EXPECT_EQ(MoveOf(records[3]).x, 18);
    EXPECT_EQ(MoveOf(records[3]).y, 32);
    EXPECT_EQ(records[4], (Bytes{128, 5, 0x16, 0, static_cast<std::uint8_t>(width + 4), 16, 0x01}));

    SetUp();
    CmdTextOnWhite("ok", 20, 30, 14);
    records = Appended();
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[1], (Bytes{128, 4, 0x17, 0, static_cast<std::uint8_t>(TxtWidth("OK", 0, 14) + 4), 14}));
    EXPECT_EQ(records[4], (Bytes{128, 3, 0x14, 'o', 'k'}));
}

// A full list refuses what does not fit, says so, and can still be finished.
TEST_F(CmdBufTest, ARecordThatDoesNotFitIsNotWrittenAndTheListStaysTerminated)
{
    std::memset(gCmdBuf + gCmdLen, 0xEE, static_cast<std::size_t>(kCmdBufBytes - gCmdLen));
    gTxtFont = 12;
    int refused = 0;
    for (int i = 0; i < 40; ++i) {
        const std::int16_t before = gCmdLen;
        gTxtX = 1;
        char text[] = "A fairly long text of forty characters..";
        CmdText(text);
        if (gCmdLen == before) {
            ++refused;
            // Nothing of the refused records: the terminator, then what was there.
            EXPECT_EQ(gCmdBuf[gCmdLen], 0);
            EXPECT_EQ(gCmdBuf[gCmdLen + 1], 0xEE);
        }
        ASSERT_LE(gCmdLen, kCmdBufBytes - 6);
    }
    EXPECT_GT(refused, 0);
    const std::vector<int> alarms = Alarms();
    // The history keeps the latest 11.
    EXPECT_EQ(static_cast<int>(alarms.size()), std::min(refused, 11));
    for (int code : alarms)
        EXPECT_EQ(code, kCmdBufFullAlarm);
    // Small records still fill what is left, and the end always fits.
    for (int i = 0; i < 300; ++i)
        CmdSound(1);
    ASSERT_LE(gCmdLen, kCmdBufBytes - 6);
    CmdEnd();
    ASSERT_LE(gCmdLen + 2, kCmdBufBytes);
    EXPECT_EQ(Bytes(gCmdBuf + gCmdLen - 4, gCmdBuf + gCmdLen + 2), (Bytes{128, 2, 0x10, 0, 0, 255}));
    EXPECT_GT(Records().size(), 20u);
}

}  // namespace

namespace {

// The finished list, posted as the page buffer, holds keys back until the
// local queue has consumed it to its 0, 255 end.
TEST_F(CmdBufTest, APostedPageIsPendingUntilItsEndIsConsumed)
{
    CmdRule(42);
    CmdEnd();
    CmdPostLocal(gCmdBuf);
    EXPECT_TRUE(Rings().pagePending);
    int records = 0;
    while (CmdLocalPeek() != nullptr && records < 10) {
        ++records;
        CmdLocalConsume();
    }
    EXPECT_EQ(records, 4);
    EXPECT_FALSE(Rings().pagePending);
}

}  // namespace
