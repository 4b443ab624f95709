#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "RasterFixture.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A count of 0 gives 0 without reading, which the callers use for the empty range in front of
// column 0 when the margin flag is off.
std::size_t SetBits(const std::uint8_t* from, std::size_t count)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < count; ++i)
        n += static_cast<std::size_t>(std::popcount(from[i]));
    return n;
}

// A text command record from a source.
Bytes TextRecord(const std::string& text, std::uint8_t source = 0x90)
{
    // The length byte counts the 0x14 byte as well as the characters, so "1" gives {0x90, 2, 0x14,
    // '1'} and an empty text has length 1. It is a single byte, so a text can have at most 254
    // characters.
    Bytes record = {source, static_cast<std::uint8_t>(text.size() + 1), 0x14};
    record.insert(record.end(), text.begin(), text.end());
    return record;
}

class RasterTest : public RasterFixture {};

// A few columns of video memory after one operation, byte for byte.
TEST_F(RasterTest, RunsLinesAndFillsSetTheirBytes)
{
    // expected holds columns * count bytes: for each column from x0 on, the count bytes starting
    // at byte0, in the order Columns() returns them.
    struct Case {
        const char* name;
        std::function<void()> draw;
        int x0, columns, byte0, count;
        Bytes expected;
    };
    const Case cases[] = {
        {"1-pixel horizontal run", [] { Pen(3, 10); GfxHLine(4); }, 2, 6, 1, 2,
         {0, 0, 0x20, 0, 0x20, 0, 0x20, 0, 0x20, 0, 0, 0}},
        {"3-pixel horizontal run across a byte", [] { Pen(3, 14, 0, 3); GfxHLine(2); }, 2, 4, 1, 2,
         {0, 0, 0x03, 0x80, 0x03, 0x80, 0, 0}},
        {"vertical run at bit offset 5, 12 long", [] { Pen(10, 5); GfxVLine(12); }, 9, 3, 0, 4,
         {0, 0, 0, 0, 0x07, 0xFF, 0x80, 0, 0, 0, 0, 0}},
        {"vertical run at bit offset 5, 3 long", [] { Pen(10, 5); GfxVLine(3); }, 10, 1, 0, 2, {0x07, 0}},
        {"vertical run 2 columns thick", [] { Pen(10, 8, 0, 2); GfxVLine(8); }, 10, 3, 1, 1, {0xFF, 0xFF, 0}},
        {"line of slope 1", [] { Pen(0, 0); GfxLine(3, 3); }, 0, 4, 0, 1, {0x80, 0x40, 0x20, 0x10}},
        {"line of slope 3", [] { Pen(0, 0); GfxLine(3, 9); }, 0, 4, 0, 2, {0xC0, 0, 0x38, 0, 0x07, 0, 0, 0xC0}},
        {"fill of height 8 at line 0", [] { Pen(4, 0); GfxFillRect(2, 8); }, 4, 2, 0, 2, {0xFF, 0, 0xFF, 0}},
        {"fill of height 8 at line 3", [] { Pen(4, 3); GfxFillRect(1, 8); }, 4, 1, 0, 2, {0x1F, 0xE0}},
        {"fill 10 x 10 at (195, 315) cut at the edge", [] { Pen(195, 315); GfxFillRect(10, 10); }, 194, 6, 38, 2,
         {0, 0, 0, 0x1F, 0, 0x1F, 0, 0x1F, 0, 0x1F, 0, 0x1F}},
        {"white run clears", [] { Pen(0, 0); GfxFillRect(3, 16); Pen(1, 4, 1); GfxVLine(6); }, 0, 3, 0, 2,
         {0xFF, 0xFF, 0xF0, 0x3F, 0xFF, 0xFF}},
        {"pixel", [] { Pen(7, 319); GfxPixel(); }, 7, 1, 39, 1, {0x01}},
    };
    for (const Case& c : cases) {
        // Gives each case zeroed memory and an empty alarm history; otherwise pixels from the case
        // before would show up in this one.
        SetUp();
        c.draw();
        EXPECT_EQ(Columns(c.x0, c.columns, c.byte0, c.count), c.expected) << c.name;
        EXPECT_TRUE(Alarms().empty()) << c.name;
    }
}

TEST_F(RasterTest, TheCutFillLeavesEverythingElseAlone)
{
    Pen(195, 315);
    GfxFillRect(10, 10);
    // 5 columns of 5 lines: nothing wrapped to line 0, nothing past column 199.
    EXPECT_EQ(SetBits(Video(), kKXD4VideoBytes), 25u);
    EXPECT_TRUE(Alarms().empty());
}

TEST_F(RasterTest, LinesDrawOnePointPerMajorStep)
{
    Pen(0, 0);
    GfxLine(10, 3);
    std::size_t points = 0;
    int ySteps = 0;
    int lastY = 0;
    for (int x = 0; x <= 10; ++x)
        for (int y = 0; y < 8; ++y)
            if (Pixel(x, y)) {
                ++points;
                ySteps += y != lastY;
                lastY = y;
            }
    EXPECT_EQ(points, 11u);
    EXPECT_EQ(ySteps, 3);
    // A line leaves the pen on its end point, so a following line would continue from there.
    EXPECT_EQ(gGfxX, 10);
    EXPECT_EQ(gGfxY, 3);
}

// Pixels of the two tab figures, drawn from the descriptions of their shapes.
TEST_F(RasterTest, TheTabFiguresHaveTheirShapes)
{
    // The ASSERT returns from this lambda only, at the first wrong pixel; the figures after it are
    // still drawn and checked.
    auto expectOnly = [&](const std::vector<std::pair<int, int>>& runs, const char* what) {
        // runs: (column, line) pixels expected set; every other pixel of columns 0-40 clear.
        std::vector<std::vector<bool>> want(41, std::vector<bool>(64, false));
        for (auto [x, y] : runs)
            want[x][y] = true;
        for (int x = 0; x <= 40; ++x)
            for (int y = 0; y < 64; ++y)
                ASSERT_EQ(Pixel(x, y), want[x][y]) << what << " at (" << x << ", " << y << ")";
    };
    auto box = [](std::vector<std::pair<int, int>>& out, int x0, int x1, int y0, int y1) {
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y)
                out.emplace_back(x, y);
    };
    {
        // The pen colour is 1, which clears pixels in the other operations, yet the tab is
        // expected as set pixels: its fill does not follow the pen colour.
        Pen(10, 20, 1);
        GfxTab(20, 18);
        std::vector<std::pair<int, int>> want;
        // The 20 x 18 tab has a body of 16 full columns and a tip of 4. Each tip column loses two
        // lines at the top and two at the bottom, so the heights run 18, 14, 10, 6, 2.
        box(want, 10, 25, 20, 37);
        box(want, 26, 26, 22, 35);
        box(want, 27, 27, 24, 33);
        box(want, 28, 28, 26, 31);
        box(want, 29, 29, 28, 29);
        expectOnly(want, "filled tab");
    }
    SetUp();
    {
        // The outline is two pixels thick although the pen thickness is 1.
        Pen(10, 20);
        GfxTabOutline(20, 18);
        std::vector<std::pair<int, int>> want;
        box(want, 10, 25, 20, 21);
        box(want, 10, 11, 20, 37);
        box(want, 10, 25, 36, 37);
        box(want, 26, 26, 34, 35);
        box(want, 27, 27, 32, 33);
        box(want, 28, 28, 30, 31);
        box(want, 29, 29, 28, 29);
        box(want, 28, 28, 26, 27);
        box(want, 27, 27, 24, 25);
        box(want, 26, 26, 22, 23);
        expectOnly(want, "tab outline");
    }
    SetUp();
    {
        // An odd height: the point is one pixel, one line higher.
        Pen(0, 0);
        GfxTabOutline(40, 37);
        const int point = 31 + 8;
        EXPECT_TRUE(Pixel(point, 18));
        EXPECT_FALSE(Pixel(point, 17));
        EXPECT_FALSE(Pixel(point, 19));
    }
}

TEST_F(RasterTest, AMaskedBitmapKeepsTheBackgroundOutsideItsMaskAndAnOpaqueOneDoesNot)
{
    // Both arrays start with the bytes per column and the number of columns, followed by the
    // column data. The mask reaches one line below the image's four, so the two modes differ in
    // what happens beneath the figure.
    const std::uint8_t image[] = {1, 3, 0xF0, 0x90, 0xF0};
    const std::uint8_t mask[] = {1, 3, 0xF8, 0xF8, 0xF8};
    Pen(0, 0);
    GfxFillRect(10, 16);
    Pen(0, 4);
    GfxBitmap(image, mask, false);
    Pen(5, 4);
    GfxBitmap(image, mask, true);
    EXPECT_EQ(Columns(0, 3, 0, 2), (Bytes{0xFF, 0x0F, 0xF9, 0x0F, 0xFF, 0x0F}));
    EXPECT_EQ(Columns(5, 3, 0, 2), (Bytes{0xFF, 0x7F, 0xF9, 0x7F, 0xFF, 0x7F}));
    EXPECT_EQ(gGfxX, 5);
    // With 0 bytes per column there is no data after the header, so drawing it must read nothing
    // further and leave the memory as it was.
    const std::uint8_t empty[] = {0, 3};
    GfxBitmap(empty, nullptr, false);
    EXPECT_EQ(Columns(5, 3, 0, 2), (Bytes{0xFF, 0x7F, 0xF9, 0x7F, 0xFF, 0x7F}));
}

TEST_F(RasterTest, TextPaintsItsCellsAndTheSpacingColumnInTheBackground)
{
    // The indices are glyph set, font and character code; font index 2 is font 16. The glyph
    // itself has the bitmap layout, with its column count in byte 1.
    const std::uint8_t* glyph = kProportionalGlyphs[0][2][static_cast<unsigned char>('1')];
    const int n = glyph[1];
    for (const std::uint8_t colour : {0, 1}) {
        SetUp();
        // On the opposite background, so that the cell's own background shows.
        Pen(0, 0, colour == 1 ? 1 : 0);
        GfxFillRect(40, 32);
        Pen(0, 8);
        gGfxColour = colour;
        gGfxFont = 16;
        const Bytes record = TextRecord("1");
        GfxDrawText(record.data());
        Bytes expected;
        for (int c = 0; c < n; ++c)
            for (int b = 0; b < 2; ++b)
                expected.push_back(colour == 1 ? static_cast<std::uint8_t>(~glyph[2 + 2 * c + b]) : glyph[2 + 2 * c + b]);
        const std::uint8_t background = colour == 1 ? 0xFF : 0x00;
        // This is the spacing column: one column after the glyph, painted in the cell's
        // background, which also makes the pen advance n + 1.
        expected.push_back(background);
        expected.push_back(background);
        EXPECT_EQ(Columns(0, n + 1, 1, 2), expected) << "colour " << int(colour);
        // Outside the cell the layer keeps what it had.
        const std::uint8_t outside = colour == 1 ? 0x00 : 0xFF;
        EXPECT_EQ(Column(0)[0], outside);
        EXPECT_EQ(Column(n + 1)[1], outside);
        EXPECT_EQ(gGfxX, n + 1);
    }
}

TEST_F(RasterTest, ThePenOutsideTheScreenRaisesItsAlarmAndDrawsAtZero)
{
    struct Case {
        int x, y;
        std::vector<int> alarms;
        int drawnX, drawnY;
    };
    // The low limits raise 97 for x and 99 for y, the high limits 98 and 100. Each coordinate is
    // checked and replaced by 0 on its own, x first, so (-4, 400) stores 97 and then 100 and draws
    // at (0, 0).
    const Case cases[] = {
        {201, 5, {98}, 0, 5}, {-1, 5, {97}, 0, 5}, {5, 320, {100}, 5, 0},
        {5, -3, {99}, 5, 0},  {-4, 400, {97, 100}, 0, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        Pen(c.x, c.y);
        GfxPixel();
        EXPECT_EQ(Alarms(), c.alarms) << c.x << ", " << c.y;
        EXPECT_TRUE(Pixel(c.drawnX, c.drawnY)) << c.x << ", " << c.y;
        EXPECT_EQ(SetBits(Video(), kKXD4VideoBytes), 1u);
    }
    // Column 200 passes: it lies outside the visible columns, so nothing shows.
    SetUp();
    Pen(200, 5);
    GfxPixel();
    EXPECT_TRUE(Alarms().empty());
    EXPECT_EQ(gGfxX, 200);
    EXPECT_EQ(SetBits(Video(), kKXD4VideoBytes), 0u);
}

TEST_F(RasterTest, TheMarginFlagMovesColumnZeroIntoThePage)
{
    for (const bool margin : {false, true}) {
        SetUp();
        gGfxMargin = margin;
        gGfxLayer = 2;
        Pen(0, 0);
        GfxPixel();
        // Raw offsets are used because Column() adds the page head whatever the flag says. Layer 2
        // starts at 16384, and the margin of 800 bytes is 20 columns of 40 bytes.
        EXPECT_EQ(Video()[16384 + (margin ? 800 : 0)], 0x80) << margin;
        EXPECT_EQ(SetBits(Video(), kKXD4VideoBytes), 1u);
    }
}

TEST_F(RasterTest, AFontOtherThanTheSixRaisesAlarm8AndDrawsNothing)
{
    Pen(10, 10);
    gGfxFont = 13;
    const Bytes record = TextRecord("AB", 0x85);
    GfxDrawText(record.data());
    EXPECT_EQ(Alarms(), std::vector<int>{8});
    // The entry after the alarm code holds the record's source and the rejected font. Index 0 is
    // the first alarm because SetUp() reset the rings.
    EXPECT_EQ(Rings().history[0][1], 0x85);
    EXPECT_EQ(Rings().history[0][2], 13);
    EXPECT_EQ(SetBits(Video(), kKXD4VideoBytes), 0u);
    EXPECT_EQ(gGfxX, 10);
    // A record without characters draws nothing either.
    gGfxFont = 16;
    const Bytes none = TextRecord("");
    GfxDrawText(none.data());
    EXPECT_EQ(SetBits(Video(), kKXD4VideoBytes), 0u);
}

TEST_F(RasterTest, AGlyphReachingTheLayerEndRaisesAlarm2AndWritesNothingThere)
{
    for (const bool margin : {true, false}) {
        SetUp();
        gGfxMargin = margin;
        gGfxLayer = 0;
        // From column 190 only ten visible columns are left, too few for four W glyphs, so part of
        // the text falls beyond column 199.
        Pen(190, 312);
        gGfxFont = 16;
        const Bytes record = TextRecord("WWWW");
        GfxDrawText(record.data());
        const std::vector<int> alarms = Alarms();
        ASSERT_GE(alarms.size(), 2u) << margin;
        for (int code : alarms)
            EXPECT_EQ(code, 2);
        // Column 190 starts 40 * 190 bytes into the columns. Some of the text must show in columns
        // 190-199, otherwise the empty ranges checked below would prove nothing.
        EXPECT_GT(SetBits(Video() + (margin ? 800 : 0) + 40 * 190, 40 * 10), 0u);
        // Nothing from column 200 to the page's end, nor before the columns or in the next page.
        const std::size_t columnsEnd = (margin ? 800 : 0) + 40 * 200;
        EXPECT_EQ(SetBits(Video() + columnsEnd, 16384 - columnsEnd), 0u) << margin;
        EXPECT_EQ(SetBits(Video(), margin ? 800 : 0), 0u);
        // Nor wrapped into the bottom of the next column: the text sat at the top line.
        EXPECT_EQ(SetBits(Video() + (margin ? 800 : 0), 40 * 190), 0u);
    }
}

// The glyph a text code draws, against the glyph drawn directly.
TEST_F(RasterTest, TextCodesSelectTheirGlyphs)
{
    struct Case {
        const char* name;
        std::uint8_t font;
        std::uint16_t language;
        std::uint8_t source;
        bool decimalComma;
        std::string text;
        std::vector<const std::uint8_t*> glyphs;
    };
    // Numeric fonts have 16 glyphs: 0-9 are the digits, 10 the blank, 11 the point, 12 the
    // separator, 13 plus, 14 minus, and 15 stands for other codes. In proportional fonts ^
    // subtracts 64 from the next character, so ^A is glyph 1 and ^@ glyph 0.
    const Case cases[] = {
        {"numeric blank, point, separator", 46, 1, 0x90, false, "\x0E\x0F\x10",
         {kNumericGlyphs[0][10], kNumericGlyphs[0][11], kNumericGlyphs[0][12]}},
        {"numeric digits and signs", 52, 1, 0x90, false, "+09-",
         {kNumericGlyphs[2][13], kNumericGlyphs[2][0], kNumericGlyphs[2][9], kNumericGlyphs[2][14]}},
        {"numeric other codes", 48, 1, 0x90, false, "A?",
         {kNumericGlyphs[1][15], kNumericGlyphs[1][15]}},
        {"decimal comma from the display swaps point and separator", 48, 1, 128, true, "1\x0F" "5\x10",
         {kNumericGlyphs[1][1], kNumericGlyphs[1][12], kNumericGlyphs[1][5], kNumericGlyphs[1][11]}},
        {"decimal comma from a client swaps nothing", 48, 1, 0x90, true, "1\x0F",
         {kNumericGlyphs[1][1], kNumericGlyphs[1][11]}},
        {"escapes reach glyphs 0-63", 14, 1, 0x90, false, "^A^@x",
         {kProportionalGlyphs[0][1][1], kProportionalGlyphs[0][1][0], kProportionalGlyphs[0][1][static_cast<unsigned char>('x')]}},
        {"language 16 draws its own set", 12, 16, 0x90, false, "\xC4",
         {kProportionalGlyphs[1][0][0xC4]}},
        {"language 20 draws its own set", 16, 20, 0x90, false, "\xC4",
         {kProportionalGlyphs[2][2][0xC4]}},
    };
    for (const Case& c : cases) {
        SetUp();
        // The settings are written after SetUp(), which zeroes the EEPROM image and puts the
        // language back to 1.
        eeImage[EE_LANGUAGE] = static_cast<std::uint8_t>(c.language);
        eeImage[491] = c.decimalComma ? 1 : 0;
        Pen(3, 40);
        gGfxFont = c.font;
        const Bytes record = TextRecord(c.text, c.source);
        GfxDrawText(record.data());
        const int end = gGfxX;
        const Bytes drawn(Video(), Video() + kKXD4VideoBytes);
        // Only the pixels are cleared here. A SetUp() would also undo the language and decimal
        // comma settings of this case.
        std::memset(Video(), 0, kKXD4VideoBytes);
        Pen(3, 40);
        // The same masks: an empty text record of this font sets them up.
        const Bytes setup = {c.source, 2, 0x14, 0};
        GfxDrawText(setup.data());
        for (const std::uint8_t* glyph : c.glyphs)
            GfxGlyph(glyph);
        EXPECT_TRUE(drawn == Bytes(Video(), Video() + kKXD4VideoBytes)) << c.name;
        EXPECT_EQ(end, gGfxX) << c.name;
        // Two blank pictures would also compare equal, so the text must have drawn something.
        EXPECT_GT(SetBits(drawn.data(), drawn.size()), 0u) << c.name;
    }
}

TEST_F(RasterTest, CodesFrom128AndTheAccentFlagUseTheTallCell)
{
    // On black, the cell's background shows where the mask reaches: lines
    // 12-14 of font 12 only in the tall cell.
    auto topLinesCleared = [&](const std::string& text) {
        // Prepares a black area of 60 x 24 with font 12 and the pen at its corner; the cleared
        // lines are counted in draw().
        SetUp();
        Pen(0, 0);
        GfxFillRect(60, 24);
        Pen(0, 0);
        gGfxFont = 12;
        return text;
    };
    auto draw = [&](const std::string& text, bool accent) {
        topLinesCleared(text);
        // The flag is set after the preparation, whose SetUp() would zero it again.
        eeImage[450] = accent ? 1 : 0;
        const Bytes record = TextRecord(text);
        GfxDrawText(record.data());
        int cleared = 0;
        for (int y = 12; y < 15; ++y)
            cleared += !Pixel(1, y);
        return cleared;
    };
    EXPECT_EQ(draw("n", false), 0);
    EXPECT_GT(draw("n", true), 0);
    EXPECT_GT(draw("\xF1", false), 0);
    // Language 5 has no accent flag.
    eeImage[EE_LANGUAGE] = 5;
    SetUp();
    // SetUp() has just restored language 1, so language 5 must be written after it to be in force
    // for the drawing.
    eeImage[EE_LANGUAGE] = 5;
    eeImage[450] = 1;
    eeImage[454] = 1;
    Pen(0, 0);
    GfxFillRect(60, 24);
    Pen(0, 0);
    gGfxFont = 12;
    const Bytes record = TextRecord("n");
    GfxDrawText(record.data());
    EXPECT_TRUE(Pixel(1, 13));
}

TEST_F(RasterTest, TextWidthsAreTheGeneratedColumnsPlusOne)
{
    // The full stop in "12.5" is an ordinary character, not code 0x0F, so it takes glyph 15. Each
    // glyph counts its columns plus the spacing column: four times 11 is 44.
    const unsigned sum = (kNumericGlyphs[0][1][1] + 1u) + (kNumericGlyphs[0][2][1] + 1u) +
                         (kNumericGlyphs[0][15][1] + 1u) + (kNumericGlyphs[0][5][1] + 1u);
    EXPECT_EQ(GfxTextWidth("12.5", 46), sum);
    EXPECT_EQ(sum, 44u);
    // The literal is split because "\x0F5" would be read as one longer hex escape. Font 48 has
    // cells of 12, so four characters give 48.
    EXPECT_EQ(GfxTextWidth("12\x0F" "5", 48), 48u);
    // An escape pair is measured as the one glyph it selects, not as two characters.
    EXPECT_EQ(GfxTextWidth("^A", 16), kProportionalGlyphs[0][2][1][1] + 1u);
    EXPECT_EQ(GfxTextWidth("AB", 13), 0u);
    // Drawing advances the pen by the measured width.
    gGfxFont = 14;
    Pen(0, 100);
    const Bytes record = TextRecord("Width 09");
    GfxDrawText(record.data());
    EXPECT_EQ(gGfxX, GfxTextWidth("Width 09", 14));

    // The total widths of the numeric fonts 46, 48 and 52, spacing column included.
    const int cells[kNumericFonts] = {11, 12, 15};
    for (unsigned set = 0; set < kGlyphSets; ++set)
        for (unsigned font = 0; font < kProportionalFonts; ++font)
            for (unsigned code = 0; code < 256; ++code) {
                const std::uint8_t* glyph = kProportionalGlyphs[set][font][code];
                ASSERT_EQ(glyph[0], 2u);
                ASSERT_GE(glyph[1], 1u);
                // The width table is kept apart from the glyphs, so each of its entries is checked
                // against the glyph's column count; a mismatch would make measured and drawn
                // widths differ.
                ASSERT_EQ(kWidthTables[set][font][code], glyph[1] + 1) << set << " " << font << " " << code;
            }
    for (unsigned font = 0; font < kNumericFonts; ++font)
        for (unsigned g = 0; g < 16; ++g)
            ASSERT_EQ(kNumericGlyphs[font][g][1] + 1, cells[font]);
    // The glyph sets differ where their code pages do.
    EXPECT_NE(std::memcmp(kProportionalGlyphs[0][2][0xC4], kProportionalGlyphs[1][2][0xC4], 2), 0);
}

TEST_F(RasterTest, ClearingARectangleRestoresThePen)
{
    gGfxLayer = 8;
    Pen(0, 0);
    GfxFillRect(20, 20);
    gGfxLayer = 3;
    // These values differ from those the clearing needs, such as layer 8, so one that is not put
    // back shows up below.
    Pen(77, 33, 0, 4);
    gGfxFont = 48;
    const std::uint16_t rectangle[4] = {5, 4, 5, 8};
    GfxClearRect(8, rectangle);
    EXPECT_EQ(Columns(4, 3, 0, 2, 8), (Bytes{0xFF, 0xFF, 0xF0, 0x0F, 0xF0, 0x0F}));
    EXPECT_EQ(gGfxLayer, 3);
    EXPECT_EQ(gGfxX, 77);
    EXPECT_EQ(gGfxY, 33);
    EXPECT_EQ(gGfxColour, 0);
    EXPECT_EQ(gGfxThick, 4);
    EXPECT_EQ(gGfxFont, 48);
}

// Sizes from the bus reach 2047: every operation stays inside the layer's
// 200 x 320 area (and so inside video memory, which the sanitizer build
// watches byte for byte).
TEST_F(RasterTest, OversizeOperationsStayInsideTheLayer)
{
    std::vector<std::uint8_t> longText(300, 'W');
    longText[0] = 0x90;
    // Length 255 covers the 0x14 byte and 254 characters, up to index 256, so the 300-byte buffer
    // holds the whole record.
    longText[1] = 255;
    longText[2] = 0x14;
    std::vector<std::uint8_t> wide(2 + 40, 0xFF);
    wide[0] = 40;
    wide[1] = 1;
    // 40 bytes by 200 columns is exactly one layer, so from a pen position other than (0, 0) it
    // reaches past an edge. It also serves as its own mask.
    std::vector<std::uint8_t> tall(2 + 40 * 200, 0xFF);
    tall[0] = 40;
    tall[1] = 200;
    const std::function<void()> operations[] = {
        [] { GfxHLine(2047); },
        [] { GfxVLine(2047); },
        [] { GfxFillRect(2047, 2047); },
        [] { GfxTab(2047, 2047); },
        [] { GfxTabOutline(2047, 2047); },
        [] { GfxLine(2047, 2047); },
        [] { GfxLine(-2047, -2047); },
        [&] { GfxBitmap(tall.data(), tall.data(), true); },
        [&] { GfxBitmap(wide.data(), nullptr, false); },
        [&] { for (std::uint8_t font : {12, 14, 16, 46, 48, 52}) { gGfxFont = font; GfxDrawText(longText.data()); } },
    };
    // Besides the corners of the screen these include column 200, which raises no alarm but is not
    // visible, and a position outside the limits on both axes.
    const int pens[][2] = {{0, 0}, {199, 319}, {200, 312}, {150, 300}, {-5, 2047}};
    for (const bool margin : {true, false})
        for (std::uint8_t layer = 0; layer < 14; ++layer) {
            const std::uint32_t page = HalPageOffset(layer);
            const std::uint32_t first = page + (margin ? kKXD4PageHead : 0);
            for (const auto& op : operations)
                for (const auto& pen : pens) {
                    std::memset(Video(), 0, kKXD4VideoBytes);
                    gGfxMargin = margin;
                    gGfxLayer = layer;
                    Pen(pen[0], pen[1], 0, 8);
                    op();
                    // The two checks enclose the layer: nothing before its first column, the page
                    // head included, and nothing after its last one up to the end of video memory.
                    ASSERT_EQ(SetBits(Video(), first), 0u) << int(layer) << " " << pen[0];
                    ASSERT_EQ(SetBits(Video() + first + kKXD4PageColumns, kKXD4VideoBytes - first - kKXD4PageColumns),
                              0u)
                        << int(layer) << " " << pen[0] << " margin " << margin;
                }
        }
    // The full fill covers the whole visible page.
    std::memset(Video(), 0, kKXD4VideoBytes);
    // The loops end with the margin flag off, so it is turned on again for the offset of 800 used
    // below.
    gGfxMargin = true;
    gGfxLayer = 7;
    Pen(0, 0);
    GfxFillRect(2047, 2047);
    // 8000 bytes are 200 columns of 40, and 8000 * 8 is the 64000 pixels of 200 x 320. This shows
    // that the cutting at the edges does not leave out a last column or line.
    EXPECT_EQ(SetBits(Video() + 49152 + 800, 8000), 8000u * 8);
}

}  // namespace
