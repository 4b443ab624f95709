/*
 * Exercises ellipses, arcs, segments, sections, ticks and arc end lines on small in-memory
 * surfaces. The angle and point functions are checked first with plain numbers; later tests use
 * them to work out where arcs, radii and ticks must lie. Most drawing tests look for properties
 * such as symmetry, extent or pixel counts, or compare with a second surface drawn another way,
 * while the last one compares with stored images. Distinct palette indexes for line and fill let a
 * test tell the two apart by counting colours.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "TestSupport/OutputCapture.hpp"
#include "VTGAL/VTGALWin32.hpp"
#include "VTGALTestSupport.hpp"

namespace {

using vtgaltest::Count;
using vtgaltest::Extent;
using vtgaltest::Surface;

constexpr std::uint32_t kSolid = 0xFFFFFFFFu;
// Bits of Ellipse's options argument; they combine with | to ask for both.
constexpr std::uint32_t kOutline = 1, kFill = 2;




// Compares the pixel data alone, so both surfaces must be created with the same width and height.
bool SamePixels(const VTGALWin32& a, const VTGALWin32& b)
{
    return vtgaltest::ImageOf(a).pixels == vtgaltest::ImageOf(b).pixels;
}

TEST(VTGALEllipses, AnglesAndPoints)
{
    struct Case {
        int w, h;
        double angle, expected;
    };
    // The expected angle comes from tan t = (width / height) tan angle: 200 x 100 at 45 gives atan
    // 2 = 63.4349, and 100 x 200 gives atan 0.5 = 26.5651. Other quadrants mirror this, as in 180
    // - 63.4349 = 116.5651 for 135. 405 and -315 are 45 after a whole turn and must give the same
    // result.
    const Case cases[] = {
        {200, 100, 0, 0},       {200, 100, 90, 90},     {200, 100, 180, 180},   {200, 100, 270, 270},
        {80, 80, 33.3, 33.3},   {80, 80, 300, 300},     {200, 100, 45, 63.4349}, {200, 100, 405, 63.4349},
        {200, 100, -315, 63.4349}, {100, 200, 45, 26.5651}, {200, 100, 135, 116.5651},
        {200, 100, 225, 243.4349}, {200, 100, 315, 296.5651},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.angle);
        EXPECT_NEAR(VTGALWin32::ToEllipseAngle(c.w, c.h, c.angle), c.expected, 1e-4);
    }
    // Compared exactly: an angle on an axis and any angle on a circle must come back without
    // rounding from the tangent.
    EXPECT_EQ(VTGALWin32::ToEllipseAngle(200, 100, 90), 90.0);
    EXPECT_EQ(VTGALWin32::ToEllipseAngle(50, 50, 12.25), 12.25);

    struct PointCase {
        int cx, cy, w, h;
        double t;
        VTPoint expected;
    };
    // Offsets truncate toward zero on both sides of the centre; with pi taken
    // as 3.1415926535, 50 sin 30 lies just under 25.
    const PointCase points[] = {
        {100, 50, 21, 11, 0, {110, 50}},     {100, 50, 21, 11, 90, {100, 45}}, {100, 50, 21, 11, 180, {90, 50}},
        {100, 50, 20, 10, 270, {100, 55}},   {0, 0, 20, 20, 45, {7, -7}},      {0, 0, 20, 20, 135, {-7, -7}},
        {0, 0, 20, 20, 225, {-7, 7}},        {0, 0, 20, 20, 315, {7, 7}},      {0, 0, 200, 100, 30, {86, -24}},
    };
    // Surface rows grow downwards while angles turn counter-clockwise, so 90 degrees lies above
    // the centre: in the 21 x 11 box around (100, 50) it gives row 45, not 55.
    for (const PointCase& c : points) {
        const VTPoint p = VTGALWin32::GetEllipsePoint(c.cx, c.cy, c.w, c.h, c.t);
        EXPECT_EQ(p.x, c.expected.x) << c.t;
        EXPECT_EQ(p.y, c.expected.y) << c.t;
    }
    // The polar variant must equal the conversion followed by the parametric lookup. Using the 45
    // degrees directly would give x = 70 instead of 44.
    const VTPoint at = VTGALWin32::GetEllipsePointAtAngle(0, 0, 200, 100, 45);
    const VTPoint direct = VTGALWin32::GetEllipsePoint(0, 0, 200, 100, VTGALWin32::ToEllipseAngle(200, 100, 45));
    EXPECT_EQ(at.x, direct.x);
    EXPECT_EQ(at.y, direct.y);
    EXPECT_EQ(at.x, 44);  // 100 cos 63.43 = 44.7
    EXPECT_EQ(at.y, -44);
}

TEST(VTGALEllipses, EmptyBoxesDrawNothing)
{
    VTGALWin32 s = Surface(40, 40);
    testsupport::OutputCapture capture;
    // Zero and negative sizes are tried in each dimension. The surface itself is valid, so unlike
    // a surface without pixels these calls must also stay silent in the log.
    for (auto [w, h] : {std::pair{0, 20}, {20, 0}, {-4, 20}, {20, -1}}) {
        for (int type = 0; type < 4; ++type)
            s.Ellipse(5, 6, 10, 10, w, h, 10, 200, type, kOutline | kFill, 3, kSolid);
        s.ArchedBarGraphBorder(5, 10, 10, w, h, 0, 180, 4);
        s.RadialTicks(5, 10, 10, w, h, 5, 3, 0, 180);
    }
    EXPECT_EQ(capture.Text(), "");
    EXPECT_EQ(Count(s, 0), 40 * 40);
}

TEST(VTGALEllipses, FilledEllipsesAreSymmetricWithTheirArea)
{
    struct Case {
        int w, h;
    };
    for (const Case& c : {Case{20, 10}, {40, 40}, {64, 30}, {100, 62}, {7, 9}, {2, 2}, {150, 20}, {160, 96}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        VTGALWin32 s = Surface(200, 120);
        const int x = 20, y = 20;
        // Line width and line art are 0 because only the fill is asked for; colour 3 is passed so
        // that the count below would reveal an outline.
        s.Ellipse(3, 5, x, y, c.w, c.h, 0, 0, 0, kFill, 0, 0);
        // Odd sizes are rounded down to even ones, so 7 x 9 is expected to draw as 6 x 8. The
        // centre then lies between two pixels, which is why column cx - 1 - d mirrors column cx +
        // d.
        const int w = c.w & ~1, h = c.h & ~1, cx = x + w / 2, cy = y + h / 2;
        for (int row = 0; row < 120; ++row)
            for (int d = 0; d < 100 && cx + d < 200; ++d) {
                // For narrow boxes cx - 1 - d runs below 0; GetPixel answers 0 there, which
                // matches the untouched pixels on the other side.
                ASSERT_EQ(s.GetPixel(cx - 1 - d, row), s.GetPixel(cx + d, row)) << d << "," << row;
            }
        for (int column = 0; column < 200; ++column)
            for (int d = 0; d < 60 && cy + d < 120; ++d) {
                ASSERT_EQ(s.GetPixel(column, cy - 1 - d), s.GetPixel(column, cy + d)) << column << "," << d;
            }
        // Small and flat ellipses come out fuller than the true area: the
        // fill reaches one row further above and below than the outline does.
        const double area = 3.1415926535 * w * h / 4;
        // Only 40 x 40, 100 x 62 and 160 x 96 pass this gate; for the rest the extra rows weigh
        // too much for a 5 percent tolerance.
        if (w >= 40 && h >= 40) {
            EXPECT_NEAR(Count(s, 5), area, area * 0.05);
        }
        EXPECT_EQ(Count(s, 3), 0);  // no outline asked
        // The widest row is the box's width, centred on the box.
        EXPECT_EQ(s.GetPixel(x, cy), 5);
        EXPECT_EQ(s.GetPixel(x + w - 1, cy), 5);
        EXPECT_EQ(s.GetPixel(x - 1, cy), 0);
        EXPECT_EQ(s.GetPixel(x + w, cy), 0);
    }
}

TEST(VTGALEllipses, OutlineRingFitsTheFill)
{
    // A filled ellipse with a wide outline: the outline's outer edge is the
    // box, and fill and outline together are one solid shape with no holes.
    for (int lw : {1, 3, 6}) {
        SCOPED_TRACE(lw);
        VTGALWin32 s = Surface(80, 60);
        s.Ellipse(3, 5, 10, 10, 50, 36, 0, 0, 0, kOutline | kFill, lw, kSolid);
        EXPECT_EQ(Extent(s, 3), VTRect(10, 10, 50, 36));
        for (int row = 10; row < 46; ++row) {
            // Both stay -1 on a row where nothing was drawn, and such a row is skipped. Otherwise
            // every pixel between the two must be set, so a gap between ring and fill shows up as
            // a hole.
            int first = -1, last = -1;
            for (int column = 0; column < 80; ++column)
                if (s.GetPixel(column, row) != 0) {
                    if (first < 0)
                        first = column;
                    last = column;
                }
            if (first < 0)
                continue;
            for (int column = first; column <= last; ++column)
                ASSERT_NE(s.GetPixel(column, row), 0) << column << "," << row;
        }
        // The middle row: lw outline pixels on each side, fill between.
        EXPECT_EQ(s.GetPixel(10 + lw - 1, 28), 3);
        EXPECT_EQ(s.GetPixel(10 + lw, 28), 5);
        EXPECT_EQ(s.GetPixel(59 - lw + 1, 28), 3);
        EXPECT_EQ(s.GetPixel(59 - lw, 28), 5);
    }
}

TEST(VTGALEllipses, ArcsCoverTheirQuadrants)
{
    struct Case {
        const char* name;
        double start, end;
        bool quadrant[4];  // upper right, upper left, lower left, lower right
    };
    // An end below the start means the sweep passes through 0: 270 to 90 covers the right half,
    // and 300 to 280 covers 340 degrees. The arc from 45 to 135 crosses the vertical axis and so
    // must show in both upper quadrants.
    const Case cases[] = {
        {"0 to 90 stays in quadrant 0", 0, 90, {true, false, false, false}},
        {"90 to 180", 90, 180, {false, true, false, false}},
        {"0 to 180", 0, 180, {true, true, false, false}},
        {"45 to 135", 45, 135, {true, true, false, false}},
        {"270 to 90 wraps", 270, 90, {true, false, false, true}},
        {"negative angles", -90, 0, {false, false, false, true}},
        {"300 to 280 nearly whole", 300, 280, {true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VTGALWin32 s = Surface(60, 60);
        s.Ellipse(4, 0, 10, 10, 40, 40, c.start, c.end, 1, kOutline | kFill, 1, kSolid);
        const int cx = 30, cy = 30;
        // Splits the surface at the ellipse's centre, in the order of Case::quadrant. The axes run
        // between pixels: column 30 belongs to the right half and row 30 to the lower one.
        const VTRect quarters[4] = {{cx, 0, 30, cy}, {0, 0, cx, cy}, {0, cy, cx, 30}, {cx, cy, 30, 30}};
        for (int q = 0; q < 4; ++q) {
            int n = 0;
            for (int y = quarters[q].GetY(); y < quarters[q].GetBottom(); ++y)
                for (int x = quarters[q].GetX(); x < quarters[q].GetRight(); ++x)
                    n += s.GetPixel(x, y) == 4;
            // A single pixel is enough to count as present, so an arc ending at 90 must not spill
            // even one pixel over the axis.
            EXPECT_EQ(n > 0, c.quadrant[q]) << "quadrant " << q;
        }
        EXPECT_EQ(Count(s, 0) + Count(s, 4), 60 * 60);  // an open arc is never filled
    }

    // Within one quadrant: the arc between the radii only, ends included.
    VTGALWin32 s = Surface(60, 60);
    s.Ellipse(4, 0, 10, 10, 40, 40, 30, 60, 1, kOutline, 1, kSolid);
    VTGALWin32 whole = Surface(60, 60);
    whole.Ellipse(4, 0, 10, 10, 40, 40, 0, 0, 0, kOutline, 1, kSolid);
    // On this quarter the arc falls from p60, its top left end, to p30, its bottom right end.
    // GetRight and GetBottom are exclusive, so nothing may go past p30's column or row, while the
    // left and top edges get one pixel of slack.
    const VTRect box = Extent(s, 4);
    const VTPoint p30 = VTGALWin32::GetEllipsePointAtAngle(30, 30, 40, 40, 30);
    const VTPoint p60 = VTGALWin32::GetEllipsePointAtAngle(30, 30, 40, 40, 60);
    EXPECT_GE(box.GetX(), p60.x - 1);
    EXPECT_LE(box.GetRight(), p30.x + 1);
    EXPECT_GE(box.GetY(), p60.y - 1);
    EXPECT_LE(box.GetBottom(), p30.y + 1);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            if (s.GetPixel(x, y) == 4) {
                ASSERT_EQ(whole.GetPixel(x, y), 4) << x << "," << y;
            }
    // The same radii the other way round draw the rest of the ellipse.
    VTGALWin32 rest = Surface(60, 60);
    // 60 to 30 sweeps the remaining 330 degrees. The two arcs may share pixels at their ends, so
    // the loop asks only that together they leave no gap in the whole outline.
    rest.Ellipse(4, 0, 10, 10, 40, 40, 60, 30, 1, kOutline, 1, kSolid);
    EXPECT_GT(Count(rest, 4), Count(whole, 4) * 3 / 4);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            if (whole.GetPixel(x, y) == 4) {
                ASSERT_TRUE(rest.GetPixel(x, y) == 4 || s.GetPixel(x, y) == 4) << x << "," << y;
            }
}

TEST(VTGALEllipses, TinySweepsDrawTheWholeEllipse)
{
    for (int type = 1; type <= 3; ++type) {
        SCOPED_TRACE(type);
        VTGALWin32 s = Surface(60, 50);
        // A sweep of 0.4 degrees counts as a full ellipse instead of a sliver. The open arc still
        // gets no fill, hence the type test in the expected call.
        s.Ellipse(4, 6, 5, 5, 44, 36, 30, 30.4, type, kOutline | kFill, 2, kSolid);
        VTGALWin32 expected = Surface(60, 50);
        expected.Ellipse(4, 6, 5, 5, 44, 36, 0, 0, 0, kOutline | (type == 1 ? 0 : kFill), 2, kSolid);
        // The segment keeps a radius even then: one line from the centre (27, 23) = (5 + 44 / 2, 5
        // + 36 / 2) to the start angle's point, in the outline's width. A section adds no chord.
        if (type == 2) {
            const VTPoint p = VTGALWin32::GetEllipsePointAtAngle(27, 23, 44, 36, 30);
            expected.Line(4, 27, 23, p.x, p.y, 2, kSolid);
        }
        EXPECT_TRUE(SamePixels(s, expected));
    }
}

TEST(VTGALEllipses, SegmentsAndSectionsKeepTheirSide)
{
    // A half ellipse as a segment and as a section: everything lies on the
    // arc's side of the diameter.
    struct Case {
        int type;
        double start, end;
        VTRect allowed;
    };
    // Each allowed rectangle is the half of the surface on the arc's side. The section from 90 to
    // 270 may also use column 30, one more than the segment with the same angles.
    const Case cases[] = {
        {2, 0, 180, {0, 0, 60, 30}},    {3, 0, 180, {0, 0, 60, 30}},  {2, 90, 270, {0, 0, 30, 60}},
        {3, 90, 270, {0, 0, 31, 60}},   {3, 270, 90, {30, 0, 30, 60}}, {3, 180, 360, {0, 30, 60, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.start << " to " << c.end);
        VTGALWin32 s = Surface(60, 60);
        s.Ellipse(4, 6, 10, 10, 40, 40, c.start, c.end, c.type, kFill, 1, kSolid);
        // Half a disc of radius 20 covers about 628 pixels, so this rules out a shape that stays
        // on its side merely because little was drawn.
        EXPECT_GT(Count(s, 6), 500);
        VTRect extent = Extent(s, 6);
        const VTRect drawn = extent;
        // Uniting with the allowed rectangle leaves it unchanged exactly when the drawn extent
        // lies inside it. The copy taken before keeps the real extent for the failure message.
        extent.Union(c.allowed);
        EXPECT_EQ(extent, c.allowed) << drawn.GetX() << "," << drawn.GetY() << " " << drawn.GetWidth() << "x"
                                     << drawn.GetHeight();
    }
    // A sloped chord: the section from 0 to 90 is the corner beyond the chord.
    VTGALWin32 s = Surface(60, 60);
    // The chord runs from (50, 30) to (30, 10), the line x - y = 20. The probe (42, 17) gives 25
    // and lies beyond it, while (35, 25) gives 10 and lies on the centre's side.
    s.Ellipse(4, 6, 10, 10, 40, 40, 0, 90, 3, kFill, 1, kSolid);
    EXPECT_EQ(s.GetPixel(42, 17), 6);  // towards the arc
    EXPECT_EQ(s.GetPixel(35, 25), 0);  // the centre's side of the chord
    EXPECT_EQ(s.GetPixel(20, 20), 0);
    VTGALWin32 big = Surface(60, 60);
    // Swapping the angles selects the complement, so the two probes beside the chord must trade
    // results.
    big.Ellipse(4, 6, 10, 10, 40, 40, 90, 0, 3, kFill, 1, kSolid);  // the other 270 degrees
    EXPECT_EQ(big.GetPixel(42, 17), 0);
    EXPECT_EQ(big.GetPixel(35, 25), 6);
    EXPECT_EQ(big.GetPixel(20, 40), 6);
}

TEST(VTGALEllipses, TallSurfacesDrawTheWholeEllipse)
{
    // Picture graphics may be taller than the screen: an ellipse low on such
    // a surface is drawn exactly as one higher up.
    VTGALWin32 low = Surface(100, 640);
    // The centre is row 560, below the 480 rows of the back buffer, so row handling tied to the
    // screen's height would cut this ellipse off. The other copy sits exactly 300 rows higher.
    low.Ellipse(3, 5, 10, 560 - 40, 80, 80, 0, 0, 0, kOutline | kFill, 4, kSolid);
    VTGALWin32 high = Surface(100, 640);
    high.Ellipse(3, 5, 10, 260 - 40, 80, 80, 0, 0, 0, kOutline | kFill, 4, kSolid);
    // Rows 200 to 339 take in the upper copy's box, rows 220 to 299, with a margin on both sides,
    // so stray pixels near the shape are caught too.
    for (int y = 200; y < 340; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(low.GetPixel(x, y + 300), high.GetPixel(x, y)) << x << "," << y;
    EXPECT_EQ(Extent(low, 3), VTRect(10, 520, 80, 80));
    EXPECT_EQ(Count(low, 5), Count(high, 5));

}

TEST(VTGALEllipses, TicksAndEndLines)
{
    // One tick lies halfway between the angles.
    VTGALWin32 s = Surface(80, 80);
    // The tick is 8 long, so its inner end lies on an ellipse smaller by 8 on every side: 60 - 2 x
    // 8 = 44, around the same centre (40, 40).
    s.RadialTicks(4, 10, 10, 60, 60, 1, 8, 0, 90);
    VTGALWin32 expected = Surface(80, 80);
    const VTPoint outer = VTGALWin32::GetEllipsePointAtAngle(40, 40, 60, 60, 45);
    const VTPoint inner = VTGALWin32::GetEllipsePointAtAngle(40, 40, 44, 44, 45);
    expected.Line(4, outer.x, outer.y, inner.x, inner.y, 1, kSolid);
    EXPECT_TRUE(SamePixels(s, expected));
    // Guards against both surfaces being equal only because both are empty.
    EXPECT_GT(Count(s, 4), 4);

    // Three ticks from 180 to 360: left, bottom and right.
    VTGALWin32 three = Surface(80, 80);
    // An end angle of 0 after a start of 180 stands for 360. The ticks fall on 180, 270 and 360,
    // both ends included.
    three.RadialTicks(4, 10, 10, 60, 60, 3, 5, 180, 0);
    EXPECT_EQ(three.GetPixel(10, 40), 4);
    EXPECT_EQ(three.GetPixel(40, 70), 4);
    EXPECT_EQ(three.GetPixel(70, 40), 4);
    // A tick of length 5 sets 6 pixels because the line includes both of its end points, for
    // example columns 10 to 15 on the left.
    EXPECT_EQ(Count(three, 4), 3 * 6);

    // An end line of border width 5 joins the outer and the inner arc.
    VTGALWin32 end = Surface(80, 80);
    end.ArcEndLine(4, 10, 10, 60, 60, 0, 5);
    // Unlike a tick, the end line's length is the border width itself: width 5 covers columns 66
    // to 70.
    EXPECT_EQ(Extent(end, 4), VTRect(66, 40, 5, 1));
    // Drawn on the same surface at another angle: a border width of 0 must add nothing, so the
    // count stays at the first line's 5 pixels.
    end.ArcEndLine(4, 10, 10, 60, 60, 90, 0);
    EXPECT_EQ(Count(end, 4), 5);
}

TEST(VTGALEllipses, SurfacesWithoutPixelsLog)
{
    // Never created, so it has no pixels and every drawing call on it takes the invalid surface
    // path.
    VTGALWin32 none;
    VTGALWin32 source = Surface(4, 4);
    const VTPoint points[4] = {{0, 0}, {3, 0}, {3, 3}, {0, 3}};
    struct Case {
        const char* text;
        std::function<void()> call;
    };
    // The text must match exactly, so each entry also fixes how often a message appears.
    // RadialTicks reports through Line, once per tick, which is why it asks for one tick. A strip
    // of 4 points holds two triangles but logs once. SampleLine stays silent whichever of the two
    // surfaces lacks pixels.
    const Case cases[] = {
        {"VTGAL: ERROR - Ellipse() called on invalid surface.\n",
         [&] { none.Ellipse(1, 2, 0, 0, 10, 10, 0, 0, 0, 3, 1, kSolid); }},
        {"VTGAL: ERROR - ArchedBarGraphBorder() called on invalid surface.\n",
         [&] { none.ArchedBarGraphBorder(1, 0, 0, 10, 10, 0, 180, 3); }},
        {"VTGAL: ERROR - Line() called on invalid surface.\n",
         [&] { none.RadialTicks(1, 0, 0, 10, 10, 1, 2, 0, 180); }},
        {"VTGAL: ERROR - FillOrAlphaBlendTriangle() called on invalid surface.\n",
         [&] { none.FillOrAlphaBlendTriangle(1, points[0], points[1], points[2]); }},
        {"VTGAL: ERROR - FillOrAlphaBlendTriangle() called on invalid surface.\n",
         [&] { none.FillOrAlphaBlendTriangle(1, 4, points); }},
        {"VTGAL: ERROR - AlphaBlendTriangle() called on invalid surface.\n",
         [&] { none.AlphaBlendTriangle(9, points[0], points[1], points[2]); }},
        {"VTGAL: ERROR - AlphaBlendTriangle() called on invalid surface.\n",
         [&] { none.AlphaBlendTriangle(9, 4, points); }},
        {"VTGAL: ERROR - FillPolygon() called on invalid surface.\n",
         [&] { none.FillPolygon(1, 0, 0, 4, points, 0); }},
        {"", [&] { none.SampleLine(source, 0, 0, 3, 0, 0); }},
        {"", [&] { source.SampleLine(none, 0, 0, 3, 0, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new capture for each case keeps one call's output out of the next comparison.
        testsupport::OutputCapture capture;
        c.call();
        EXPECT_EQ(capture.Text(), c.text);
    }
}

TEST(VTGALEllipses, Golden)
{
    // Types 0 to 3, each filled and outlined: widths 1 and 3, solid and dashed.
    VTGALWin32 types = Surface(128, 72, 1);
    // Ellipses read the art from bit 0, so each hex digit 3 means two bits on and two off. At line
    // width 3 a bit lasts three points of the walk, giving dashes and gaps of six.
    const std::uint32_t dashed = 0x33333333u;
    types.Ellipse(0, 12, 2, 2, 28, 20, 0, 0, 0, kOutline | kFill, 1, kSolid);
    types.Ellipse(0, 12, 34, 2, 28, 20, 30, 240, 1, kOutline, 1, kSolid);
    types.Ellipse(0, 12, 66, 2, 28, 20, 30, 240, 2, kOutline | kFill, 1, kSolid);
    types.Ellipse(0, 12, 98, 2, 28, 20, 30, 240, 3, kOutline | kFill, 1, kSolid);
    types.Ellipse(9, 10, 2, 26, 28, 20, 0, 0, 0, kOutline | kFill, 3, dashed);
    types.Ellipse(9, 10, 34, 26, 28, 20, 300, 200, 1, kOutline, 3, kSolid);
    types.Ellipse(9, 10, 66, 26, 28, 20, 300, 200, 2, kOutline | kFill, 3, dashed);
    types.Ellipse(9, 10, 98, 26, 28, 20, 300, 200, 3, kOutline | kFill, 3, kSolid);
    // A 4 x 4 checker of 2 x 2 blocks: colour 2 at the top left and bottom right, 14 in the other
    // two.
    VTGALWin32 pattern = Surface(4, 4, 14);
    pattern.FillRect(2, 0, 0, 2, 2);
    pattern.FillRect(2, 2, 2, 2, 2);
    types.Ellipse(0, 12, 2, 50, 40, 20, 0, 0, 0, kOutline | kFill, 2, kSolid, &pattern);
    types.Ellipse(0, 12, 46, 50, 40, 20, 45, 315, 2, kFill, 1, kSolid, &pattern);
    types.Ellipse(0, 12, 90, 50, 36, 20, 0, 0, 0, kOutline, 1, 0x33333333u);
    vtgaltest::ExpectMatchesGolden(types, "ellipse_types.png");

    // Sections with a vertical, a horizontal and a sloped chord.
    VTGALWin32 sections = Surface(96, 32, 1);
    // The angles choose the chord's slope: 60 and 300 share a cosine, which makes it vertical; 20
    // and 160 share a sine, which makes it horizontal; 200 and 20 are opposite points, so the
    // chord is a sloped diameter.
    sections.Ellipse(0, 10, 2, 2, 28, 28, 60, 300, 3, kOutline | kFill, 1, kSolid);
    sections.Ellipse(0, 10, 34, 2, 28, 28, 20, 160, 3, kOutline | kFill, 1, kSolid);
    sections.Ellipse(0, 10, 66, 2, 28, 28, 200, 20, 3, kOutline | kFill, 1, kSolid);
    vtgaltest::ExpectMatchesGolden(sections, "ellipse_sections.png");

    // An arched bar graph border with ticks, as a meter draws it.
    VTGALWin32 meter = Surface(64, 40, 1);
    // Border and ticks get the same box so that both start from the same outer ellipse. The box
    // reaches down to row 60 on a surface of 40 rows, but the sweep from 0 to 180 uses only its
    // upper half, around a centre at row 32.
    meter.ArchedBarGraphBorder(0, 4, 4, 56, 56, 0, 180, 6);
    meter.RadialTicks(12, 4, 4, 56, 56, 5, 3, 0, 180);
    vtgaltest::ExpectMatchesGolden(meter, "arched_bar_graph.png");
}

}  // namespace
