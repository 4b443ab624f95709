#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TestSupport/OutputCapture.hpp"
#include "VTGAL/VTGALTables.hpp"
#include "VTGAL/VTGALWin32.hpp"
#include "VTGALTestSupport.hpp"

namespace {

using vtgaltest::Count;
using vtgaltest::Extent;
using vtgaltest::RowText;
using vtgaltest::Surface;





TEST(VTGALTriangles, RowsAndSpansAreHalfOpen)
{
    VTGALWin32 s = Surface(16, 14);
    s.FillOrAlphaBlendTriangle(5, {0, 0}, {10, 0}, {0, 10});
    EXPECT_EQ(Extent(s, 5), VTRect(0, 0, 10, 10));
    for (int row = 0; row < 10; ++row)
        EXPECT_EQ(RowText(s, row, 0, 16, 5), std::string(10 - row, '#') + std::string(6 + row, '.')) << row;

    // Vertex order does not matter; degenerate triangles draw nothing.
    VTGALWin32 again = Surface(16, 14);
    again.FillOrAlphaBlendTriangle(5, {0, 10}, {0, 0}, {10, 0});
    EXPECT_TRUE(vtgaltest::ImageOf(again).pixels == vtgaltest::ImageOf(s).pixels);
    VTGALWin32 flat = Surface(16, 14);
    flat.FillOrAlphaBlendTriangle(5, {0, 4}, {9, 4}, {15, 4});
    flat.FillOrAlphaBlendTriangle(5, {0, 0}, {5, 5}, {10, 10});  // one line: equal slopes
    EXPECT_EQ(Count(flat, 5), 0);

    // Clipped on every side, never outside the surface.
    VTGALWin32 clipped = Surface(16, 14);
    clipped.SetClipRect(2, 3, 8, 6);
    clipped.FillOrAlphaBlendTriangle(5, {-40, -30}, {60, -30}, {8, 90});
    EXPECT_EQ(Extent(clipped, 5), VTRect(2, 3, 8, 6));
    EXPECT_EQ(Count(clipped, 5), 48);
}

TEST(VTGALTriangles, StripsDrawCountMinusTwoTriangles)
{
    const VTPoint strip[5] = {{0, 0}, {0, 10}, {10, 0}, {10, 10}, {20, 0}};
    struct Case {
        int count, pixels;
    };
    // Triangle 1 covers 55 pixels, the square of the first two 100, the third 55 more.
    for (const Case& c : {Case{0, 0}, {1, 0}, {2, 0}, {3, 55}, {4, 100}, {5, 155}}) {
        SCOPED_TRACE(c.count);
        VTGALWin32 s = Surface(24, 12);
        s.FillOrAlphaBlendTriangle(5, c.count, strip);
        EXPECT_EQ(Count(s, 5), c.pixels);
        // Shared edges are drawn once: a blend of the strip changes each pixel once.
        VTGALWin32 b = Surface(24, 12, 12);
        b.AlphaBlendTriangle(0, c.count, strip);
        EXPECT_EQ(Count(b, VTGALBlendTable(VTBlend::White)[12]), c.pixels);
    }
}

TEST(VTGALTriangles, BlendTablesByColour)
{
    struct Case {
        std::uint8_t colour;
        VTBlend table;
    };
    for (const Case& c : {Case{10, VTBlend::Lime}, {9, VTBlend::Slate}, {214, VTBlend::Pink}, {0, VTBlend::White},
                          {12, VTBlend::White}}) {
        SCOPED_TRACE(int{c.colour});
        VTGALWin32 s = Surface(12, 12);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
                s.Point(static_cast<std::uint8_t>(y * 12 + x), x, y);
        s.AlphaBlendTriangle(c.colour, {0, 0}, {12, 0}, {0, 12});
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) {
                const auto original = static_cast<std::uint8_t>(y * 12 + x);
                ASSERT_EQ(s.GetPixel(x, y), x + y < 12 ? VTGALBlendTable(c.table)[original] : original)
                    << x << "," << y;
            }
    }
}

TEST(VTGALTriangles, BlendedGolden)
{
    VTGALWin32 s = Surface(32, 24, 1);
    s.FillRect(12, 0, 12, 32, 12);
    s.FillRect(2, 16, 0, 16, 24);
    const VTPoint strip[6] = {{2, 2}, {4, 22}, {14, 4}, {16, 20}, {28, 2}, {30, 22}};
    s.AlphaBlendTriangle(9, 4, strip);
    s.AlphaBlendTriangle(214, {14, 4}, {16, 20}, {28, 2});
    s.AlphaBlendTriangle(214, {16, 20}, {28, 2}, {30, 22});
    // Slate over pink and pink over slate both give 61; white lightens.
    s.AlphaBlendTriangle(214, {6, 8}, {20, 13}, {6, 18});
    s.AlphaBlendTriangle(0, {0, 23}, {31, 23}, {16, 14});
    vtgaltest::ExpectMatchesGolden(s, "blended_triangles.png");
}

TEST(VTGALPolygons, EvenOddFillWithInclusiveSpans)
{
    const VTPoint square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    VTGALWin32 s = Surface(20, 20);
    s.FillPolygon(5, 0, 0, 4, square, 0);
    EXPECT_EQ(Extent(s, 5), VTRect(0, 0, 11, 10));
    EXPECT_EQ(Count(s, 5), 110);

    // Offset and left inset.
    VTGALWin32 inset = Surface(20, 20);
    inset.FillPolygon(5, 3, 4, 4, square, 2);
    EXPECT_EQ(Extent(inset, 5), VTRect(5, 4, 9, 10));

    // A five-pointed star drawn as one path: its centre is crossed twice.
    std::vector<VTPoint> star;
    for (int i = 0; i < 5; ++i) {
        const double a = (90 + i * 144) * 3.14159265358979 / 180;
        star.push_back({static_cast<std::int32_t>(std::lround(50 + 40 * std::cos(a))),
                        static_cast<std::int32_t>(std::lround(50 - 40 * std::sin(a)))});
    }
    VTGALWin32 starred = Surface(100, 100);
    starred.FillPolygon(5, 0, 0, 5, star.data(), 0);
    EXPECT_EQ(starred.GetPixel(50, 52), 0);   // the pentagon in the middle
    EXPECT_EQ(starred.GetPixel(50, 15), 5);   // the top point
    EXPECT_EQ(starred.GetPixel(20, 40), 5);   // the left point
    EXPECT_EQ(starred.GetPixel(50, 80), 0);   // between the lower points

    // A hole: two nested squares as one path.
    const VTPoint ring[10] = {{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}, {5, 5}, {5, 15}, {15, 15}, {15, 5}, {5, 5}};
    VTGALWin32 holed = Surface(24, 24);
    holed.FillPolygon(5, 0, 0, 10, ring, 0);
    EXPECT_EQ(holed.GetPixel(2, 10), 5);
    EXPECT_EQ(holed.GetPixel(10, 10), 0);
    EXPECT_EQ(holed.GetPixel(17, 10), 5);
}

TEST(VTGALPolygons, ClippingAndPatterns)
{
    // Edges starting above the clip enter it where they cross its top.
    const VTPoint diamond[4] = {{20, -20}, {40, 20}, {20, 60}, {0, 20}};
    VTGALWin32 s = Surface(40, 40);
    s.SetClipRect(5, 10, 30, 20);
    s.FillPolygon(5, 0, 0, 4, diamond, 0);
    VTGALWin32 whole = Surface(40, 40);
    whole.FillPolygon(5, 0, 0, 4, diamond, 0);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inside = x >= 5 && x < 35 && y >= 10 && y < 30;
            ASSERT_EQ(s.GetPixel(x, y), inside ? whole.GetPixel(x, y) : 0) << x << "," << y;
        }
    EXPECT_GT(Count(s, 5), 400);

    // A pattern is anchored at the surface origin, wherever the polygon lies.
    VTGALWin32 pattern = Surface(3, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x)
            pattern.Point(static_cast<std::uint8_t>(20 + y * 3 + x), x, y);
    const VTPoint square[4] = {{0, 0}, {12, 0}, {12, 9}, {0, 9}};
    VTGALWin32 p = Surface(30, 30);
    p.FillPolygon(0, 7, 4, 4, square, 0, &pattern);
    for (int y = 4; y < 13; ++y)
        for (int x = 7; x <= 19; ++x)
            ASSERT_EQ(p.GetPixel(x, y), 20 + (y % 5) * 3 + x % 3) << x << "," << y;
}

TEST(VTGALPolygons, PointLimit)
{
    auto circle = [](int n) {
        std::vector<VTPoint> points;
        for (int i = 0; i < n; ++i) {
            const double a = i * 2 * 3.14159265358979 / n;
            points.push_back({static_cast<std::int32_t>(std::lround(50 + 45 * std::cos(a))),
                              static_cast<std::int32_t>(std::lround(50 + 45 * std::sin(a)))});
        }
        return points;
    };
    const std::vector<VTPoint> fits = circle(512), tooMany = circle(513);
    VTGALWin32 s = Surface(100, 100);
    {
        testsupport::OutputCapture capture;
        s.FillPolygon(5, 0, 0, 512, fits.data(), 0);
        EXPECT_EQ(capture.Text(), "");
    }
    EXPECT_NEAR(Count(s, 5), 3.14159 * 45 * 45, 300);
    VTGALWin32 none = Surface(100, 100);
    {
        testsupport::OutputCapture capture;
        none.FillPolygon(5, 0, 0, 513, tooMany.data(), 0);
        none.FillPolygon(5, 0, 0, 0, fits.data(), 0);
        none.FillPolygon(5, 0, 0, -3, fits.data(), 0);
        EXPECT_EQ(capture.Text(), "VTGAL: ERROR - Polygon too complex in FillPolygon().\n");
    }
    EXPECT_EQ(Count(none, 5), 0);
}

TEST(VTGALSampleLine, CopiesClipsAndSkips)
{
    // A gradient source: each pixel holds its column (and row in steps of 100).
    VTGALWin32 source = Surface(64, 2);
    for (int x = 0; x < 64; ++x) {
        source.Point(static_cast<std::uint8_t>(x), x, 0);
        source.Point(static_cast<std::uint8_t>(100 + x), x, 1);
    }
    // Along a row, one destination column per source column. The end stays
    // inside the source: an end on its far edge counts as beyond it.
    VTGALWin32 row = Surface(64, 3, 255);
    row.SampleLine(source, 0, 0.5f, 63.99f, 0.5f, 1);
    for (int x = 0; x < 64; ++x)
        ASSERT_EQ(row.GetPixel(x, 1), x) << x;
    EXPECT_EQ(Count(row, 255), 128);  // other rows untouched

    // Half the width: every second column, twice.
    VTGALWin32 stretched = Surface(64, 1, 255);
    stretched.SampleLine(source, 16, 1.5f, 48, 1.5f, 0);
    for (int x = 0; x < 64; ++x)
        ASSERT_EQ(stretched.GetPixel(x, 0), 100 + 16 + x / 2) << x;

    // Right to left reverses the row.
    VTGALWin32 reversed = Surface(32, 1, 255);
    reversed.SampleLine(source, 63.5f, 0, 31.5f, 0, 0);
    for (int x = 0; x < 32; ++x)
        ASSERT_EQ(reversed.GetPixel(x, 0), 63 - x) << x;

    // Ends beyond the source: the outer destination columns keep their pixels
    // (at the far end, the column of the source's edge as well).
    VTGALWin32 clipped = Surface(64, 1, 255);
    clipped.SampleLine(source, -16, 0, 48, 0, 0);
    for (int x = 0; x < 64; ++x)
        ASSERT_EQ(clipped.GetPixel(x, 0), x < 16 ? 255 : x - 16) << x;
    VTGALWin32 past = Surface(64, 1, 255);
    past.SampleLine(source, 32, 0, 96, 0, 0);
    for (int x = 0; x < 64; ++x)
        ASSERT_EQ(past.GetPixel(x, 0), x < 31 ? 32 + x : 255) << x;

    // A diagonal through the source's two rows.
    VTGALWin32 diagonal = Surface(4, 1, 255);
    diagonal.SampleLine(source, 0, 0, 4, 1.9f, 0);
    EXPECT_EQ(diagonal.GetPixel(0, 0), 0);
    EXPECT_EQ(diagonal.GetPixel(1, 0), 1);
    EXPECT_EQ(diagonal.GetPixel(2, 0), 102);
    EXPECT_EQ(diagonal.GetPixel(3, 0), 103);

    // Nothing: a span truncating to 0, a line wholly outside, a row off the surface.
    VTGALWin32 nothing = Surface(64, 1, 255);
    nothing.SampleLine(source, 10, 0, 10.9f, 0.9f, 0);
    nothing.SampleLine(source, -50, 0, -10, 0, 0);
    nothing.SampleLine(source, 0, 5, 60, 5, 0);
    nothing.SampleLine(source, 0, 0, 60, 0, 1);
    nothing.SampleLine(source, 0, 0, 60, 0, -1);
    nothing.SampleLine(source, 0, 0, std::nanf(""), 0, 0);
    EXPECT_EQ(Count(nothing, 255), 64);
}

}  // namespace
