/*
 * Checks the line, rectangle, polyline and border primitives by drawing on small in-memory
 * surfaces and reading the pixels back. The support helpers turn a surface into facts that can be
 * compared: the bounding box of one colour, its pixel count, or a row as text with '#' for that
 * colour. Most drawings start from a fresh surface, so a count or box belongs to known calls;
 * where a surface is reused, a second colour usually keeps the drawings apart. Borders and mixed
 * outlines are also compared with golden images, which pin the pixels not named one by one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VTGAL/VTGALTables.hpp"
#include "VTGAL/VTGALWin32.hpp"
#include "VTGALTestSupport.hpp"

namespace {

using vtgaltest::Count;
using vtgaltest::Extent;
using vtgaltest::RowText;
using vtgaltest::Surface;

// Line art with all 32 bits set, which draws a line without gaps.
constexpr std::uint32_t kSolid = 0xFFFFFFFFu;





TEST(VTGALLines, StraightLinesGrowRightAndDown)
{
    struct Case {
        const char* name;
        int x1, y1, x2, y2, width;
        VTRect covered;
    };
    // The pen is a square hanging right and down from each point, so the far end adds width - 1
    // pixels. Columns 10 to 20 are 11 pixels, and width 3 makes them 13 by 3. Swapping the end
    // points must give the same box.
    const Case cases[] = {
        {"horizontal width 3", 10, 10, 20, 10, 3, {10, 10, 13, 3}},
        {"horizontal right to left", 20, 10, 10, 10, 3, {10, 10, 13, 3}},
        {"vertical width 2", 5, 30, 5, 20, 2, {5, 20, 2, 12}},
        {"single point width 4", 7, 7, 7, 7, 4, {7, 7, 4, 4}},
        {"clipped at the surface", 30, 38, 50, 38, 5, {30, 38, 10, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VTGALWin32 s = Surface(40, 40);
        s.Line(5, c.x1, c.y1, c.x2, c.y2, c.width, kSolid);
        EXPECT_EQ(Extent(s, 5), c.covered);
        // The box alone would also accept a shape with holes; a count equal to its area shows that
        // it is solid.
        EXPECT_EQ(Count(s, 5), c.covered.GetWidth() * c.covered.GetHeight());
    }
    VTGALWin32 s = Surface(40, 40);
    // Width 0 draws nothing, and neither does art without set bits, sloped or straight.
    s.Line(5, 0, 0, 30, 30, 0, kSolid);
    s.Line(5, 0, 0, 30, 30, 3, 0);
    s.Line(5, 0, 0, 30, 0, 1, 0);
    EXPECT_EQ(Count(s, 5), 0);
}

TEST(VTGALLines, LineArtPhase)
{
    VTGALWin32 s = Surface(40, 8);
    // Columns 2 to 33 are 32 pixels, one for each art bit. Each F0 byte gives four drawn and four
    // skipped, so the runs start at columns 2, 10, 18 and 26.
    s.Line(5, 2, 0, 33, 0, 1, 0xF0F0F0F0u);
    EXPECT_EQ(RowText(s, 0, 0, 36, 5), "..####....####....####....####......");

    // Width 2: each bit covers a 2 x 2 square; bit 31 first.
    s.Line(6, 0, 2, 15, 2, 2, 0xA0000000u);
    // 0xA is 1010, so the first and third squares are drawn: columns 0 to 1 and 4 to 5. Both rows
    // of the pen show the same dashes.
    EXPECT_EQ(RowText(s, 2, 0, 16, 6), "##..##..........");
    EXPECT_EQ(RowText(s, 3, 0, 16, 6), "##..##..........");

    // A start left of the clip keeps the line's own phase.
    VTGALWin32 c = Surface(40, 8);
    c.SetClipRect(5, 0, 35, 8);
    c.Line(5, 2, 0, 33, 0, 1, 0xF0F0F0F0u);
    // Column 5 is the line's fourth pixel: the last of the first set bits.
    EXPECT_EQ(RowText(c, 0, 0, 36, 5), ".....#....####....####....####......");

    // Vertical lines run the art downwards, every column in phase.
    VTGALWin32 v = Surface(8, 20);
    // Two set bits at width 2 cover 2 x 2 = 4 rows, and the pen fills columns 1 and 2.
    v.Line(5, 1, 0, 1, 15, 2, 0xC0000000u);
    for (int y = 0; y < 16; ++y)
        EXPECT_EQ(RowText(v, y, 0, 4, 5), y < 4 ? ".##." : "....") << y;
}

TEST(VTGALLines, SlopedLinesAndClipping)
{
    VTGALWin32 s = Surface(20, 20);
    s.Line(5, 0, 0, 9, 9, 1, kSolid);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(s.GetPixel(i, i), 5) << i;
    EXPECT_EQ(Count(s, 5), 10);

    // The end points stay where they are in either direction.
    for (auto [x1, y1, x2, y2] : {std::array{2, 3, 17, 8}, {17, 8, 2, 3}, {15, 1, 4, 18}, {4, 18, 15, 1}}) {
        // The four lines are a shallow and a steep one, each in both directions. The box must span
        // both end points inclusively: (2, 3) to (17, 8) gives 16 by 6.
        VTGALWin32 t = Surface(20, 20);
        t.Line(5, x1, y1, x2, y2, 1, kSolid);
        EXPECT_EQ(t.GetPixel(x1, y1), 5) << x1 << "," << y1;
        EXPECT_EQ(t.GetPixel(x2, y2), 5) << x2 << "," << y2;
        EXPECT_EQ(Extent(t, 5), VTRect(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1) + 1,
                                       std::abs(y2 - y1) + 1));
    }

    // Clipped: nothing outside the clip, the part inside still drawn.
    VTGALWin32 c = Surface(20, 20);
    c.SetClipRect(5, 5, 10, 10);
    c.Line(5, -30, -30, 50, 50, 1, kSolid);
    EXPECT_EQ(Extent(c, 5), VTRect(5, 5, 10, 10));
    c.Line(6, -100, 7, 100, 9, 3, kSolid);
    // For a wide sloped line only the bounds are checked: the box starts inside the clip and its
    // right edge stays at or below 15, the clip's x of 5 plus its width of 10.
    EXPECT_TRUE(VTRect(5, 5, 10, 10).Contains(Extent(c, 6).GetX(), Extent(c, 6).GetY()));
    EXPECT_LE(Extent(c, 6).GetRight(), 15);

    // ClipLine writes the shortened end points back into its arguments. The clip covers columns 5
    // to 14, so -10 becomes 5 and 30 becomes 14, the last column inside.
    int x1 = -10, y1 = 10, x2 = 30, y2 = 10;
    EXPECT_TRUE(c.ClipLine(x1, y1, x2, y2));
    EXPECT_EQ(x1, 5);
    EXPECT_EQ(x2, 14);
    // This line stays in columns 0 to 4, left of the clip, so there is nothing to keep and the
    // result is false.
    x1 = 0, y1 = 0, x2 = 4, y2 = 30;
    EXPECT_FALSE(c.ClipLine(x1, y1, x2, y2));
}

TEST(VTGALRect, WidthAndSuppression)
{
    VTGALWin32 s = Surface(20, 10);
    s.Rect(5, 2, 2, 10, 4, 5, kSolid, 0);
    // Width 5 becomes min(5, 11 / 2, 5 / 2) = 2: a 10 x 4 box of 2-pixel lines is full.
    EXPECT_EQ(Extent(s, 5), VTRect(2, 2, 10, 4));
    EXPECT_EQ(Count(s, 5), 40);
    // The art shows the width: one bit per 2 pixels (width 3 would give "###...###.").
    VTGALWin32 a = Surface(20, 10);
    a.Rect(5, 2, 2, 10, 4, 5, 0xAAAAAAAAu, 0);
    EXPECT_EQ(RowText(a, 2, 2, 12, 5), "##..##..##");
    VTGALWin32 t = Surface(20, 14);
    t.Rect(5, 2, 2, 12, 10, 3, kSolid, 0);
    // Three pixels go from each side of the 12 by 10 box, which leaves an empty middle of 6 by 4.
    EXPECT_EQ(Count(t, 5), 12 * 10 - 6 * 4);

    struct Case {
        std::uint32_t bits;
        std::vector<std::string> rows;
    };
    // Each bit drops one side: 1 the top, 2 the right, 4 the bottom, 8 the left. A dropped side
    // takes its corner pixels along, so the neighbouring sides get shorter by one pixel there. 5
    // is 1 + 4 and leaves only the two middle rows.
    const Case cases[] = {
        {0, {"######", "#....#", "#....#", "######"}},
        {1, {"......", "#....#", "#....#", "######"}},
        {2, {"#####.", "#.....", "#.....", "#####."}},
        {4, {"######", "#....#", "#....#", "......"}},
        {8, {".#####", ".....#", ".....#", ".#####"}},
        {15, {"......", "......", "......", "......"}},
        {5, {"......", "#....#", "#....#", "......"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        VTGALWin32 r = Surface(8, 6);
        r.Rect(5, 1, 1, 6, 4, 1, kSolid, c.bits);
        for (int y = 0; y < 4; ++y)
            EXPECT_EQ(RowText(r, y + 1, 1, 7, 5), c.rows[y]) << y;
        EXPECT_EQ(r.GetClipRect(), VTRect(0, 0, 8, 6));  // restored
    }
}

TEST(VTGALPolyline, PointsAndClosing)
{
    const VTPoint triangle[3] = {{0, 0}, {8, 0}, {8, 6}};
    VTGALWin32 open = Surface(16, 16);
    open.Polyline(5, 2, 3, 3, triangle, false, 1, kSolid);
    // Points are relative to the offset (2, 3). They span 0 to 8 and 0 to 6, hence 9 by 7 pixels.
    EXPECT_EQ(Extent(open, 5), VTRect(2, 3, 9, 7));
    EXPECT_EQ(open.GetPixel(4, 5), 0);
    VTGALWin32 closed = Surface(16, 16);
    closed.Polyline(5, 2, 3, 3, triangle, true, 1, kSolid);
    EXPECT_GT(Count(closed, 5), Count(open, 5));
    // Offset (2, 3) plus (4, 3), the midpoint between the last point and the first.
    EXPECT_EQ(closed.GetPixel(6, 6), 5);  // on the closing diagonal

    // One point draws a single pen square, even when closing is asked for.
    VTGALWin32 one = Surface(8, 8);
    one.Polyline(5, 0, 0, 1, triangle, true, 3, kSolid);
    EXPECT_EQ(Extent(one, 5), VTRect(0, 0, 3, 3));
    VTGALWin32 none = Surface(8, 8);
    none.Polyline(6, 0, 0, 0x10000, triangle, false, 1, kSolid);  // a 16-bit count of 0
    none.Polyline(6, 0, 0, -1, triangle, false, 1, kSolid);
    none.Polyline(6, 0, 0, 3, nullptr, true, 1, kSolid);
    EXPECT_EQ(Count(none, 6), 0);
}

TEST(VTGALBorders, GoldenImagesAndCorners)
{
    const std::uint8_t face = 7;  // silver
    // Shading is applied step by step, each shade made from the one before. The colours must
    // differ, or the pixel checks below could not tell the rings apart.
    const std::uint8_t s1 = VTGALShade(face), s2 = VTGALShade(s1);
    ASSERT_NE(s1, face);
    ASSERT_NE(s2, s1);

    VTGALWin32 raised = Surface(24, 20, face);
    raised.ButtonBorder(face, 0, 0, 24, 20);
    vtgaltest::ExpectMatchesGolden(raised, "button_border.png");
    struct Corner {
        int x, y;
        std::uint8_t colour;
    };
    // Last column and row of the 24 by 20 button, so r - 3 mirrors column 3 and b - 2 mirrors row
    // 2.
    const int r = 23, b = 19;
    for (const Corner& c : {Corner{3, 2, 0}, {2, 3, 0}, {r - 3, 2, 0}, {r - 2, 3, 0}, {3, b - 2, 0}, {2, b - 3, 0},
                            {r - 3, b - 2, 0}, {r - 2, b - 3, 0}, {3, 3, s2}, {r - 3, 3, s2}, {3, b - 3, s2},
                            {r - 3, b - 3, s2}, {4, 1, 0}, {4, 2, s2}, {4, 3, s1}, {0, 0, face}, {1, 1, face}})
        EXPECT_EQ(raised.GetPixel(c.x, c.y), c.colour) << c.x << "," << c.y;

    VTGALWin32 latched = Surface(24, 20, face);
    latched.ButtonBorderLatched(face, 0, 0, 24, 20);
    vtgaltest::ExpectMatchesGolden(latched, "button_border_latched.png");
    // Compared with the raised button, the outline and shade at columns 3 and r - 3 sit two rows
    // lower at the top (rows 4 and 5, not 2 and 3). The bottom corners are at the same places.
    for (const Corner& c : {Corner{3, 4, 0}, {r - 3, 4, 0}, {3, b - 2, 0}, {2, b - 3, 0}, {r - 3, b - 2, 0},
                            {r - 2, b - 3, 0}, {3, 5, s2}, {r - 3, 5, s2}, {3, b - 3, s2}, {r - 3, b - 3, s2},
                            {2, 3, 0}, {1, 3, face}, {3, 6, s1}, {4, 4, s2}})
        EXPECT_EQ(latched.GetPixel(c.x, c.y), c.colour) << c.x << "," << c.y;

    VTGALWin32 bevel = Surface(20, 16, face);
    bevel.BevelFrame(face, 0, 0, 20, 16);
    vtgaltest::ExpectMatchesGolden(bevel, "bevel_frame.png");
    const std::uint8_t s3 = VTGALShade(s2);
    // Going inwards the rings run from the third shade to the first and then to the plain face.
    // (18, 14) mirrors (1, 1) on the 20 by 16 surface.
    EXPECT_EQ(bevel.GetPixel(1, 1), s3);
    EXPECT_EQ(bevel.GetPixel(2, 2), s2);
    EXPECT_EQ(bevel.GetPixel(3, 3), s1);
    EXPECT_EQ(bevel.GetPixel(4, 4), face);
    EXPECT_EQ(bevel.GetPixel(18, 14), s3);

    // A border one pixel wide or one pixel high draws nothing, so all 16 pixels keep the face
    // colour.
    VTGALWin32 small = Surface(4, 4, face);
    small.ButtonBorder(face, 0, 0, 1, 4);
    small.ButtonBorderLatched(face, 0, 0, 4, 1);
    EXPECT_EQ(Count(small, face), 16);
}

TEST(VTGALLines, OutlinesWithArtGolden)
{
    VTGALWin32 s = Surface(32, 24, 1);
    // Each C is 1100; at width 2 that gives dashes of four pixels and gaps of four.
    s.Rect(12, 2, 2, 28, 20, 2, 0xCCCCCCCCu, 0);
    s.Rect(9, 8, 8, 16, 8, 1, kSolid, 1 | 4);
    const VTPoint zigzag[4] = {{0, 0}, {6, 5}, {12, 0}, {18, 5}};
    s.Polyline(2, 6, 16, 4, zigzag, false, 1, kSolid);
    vtgaltest::ExpectMatchesGolden(s, "outlines.png");
}

}  // namespace
