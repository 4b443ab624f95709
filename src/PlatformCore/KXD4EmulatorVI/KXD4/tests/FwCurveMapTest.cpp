#include "ControllerFixture.hpp"
#include "CurvePasses.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <cstdint>
#include <vector>

#include "KXD4/FwCmdBuf.hpp"
#include "KXD4/FwCurve.hpp"
#include "KXD4/FwCurveMap.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwNodes.hpp"
#include "KXD4/FwPathStore.hpp"
#include "KXD4/FwRings.hpp"
#include "KXD4/FwRunQueue.hpp"

namespace {

using curvepasses::Point;

class CurveMapTest : public ControllerFixture {
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        CmdLocalReset();
        CmdReset();
        RunQueueReset();
        // The display holds its own run page.
        Fw().mode = 4;
        Nodes().pageOwner = kOwnSource;
        PathReset();
        CurveStateReset();
        CurveMapReset();
    }
    void TearDown() override
    {
        PathReset();
        CurveStateReset();
        CurveMapReset();
        RasterFixture::TearDown();
    }
    struct Line {
        int x1, y1, x2, y2;
    };
    static std::vector<Line> Drawn()
    {
        std::vector<Line> out;
        const CurveMapState& m = CurveMap();
        for (std::size_t i = 0; i + 1 < m.lineCount; i += 2)
            out.push_back({m.lineX[i], m.lineY[i], m.lineX[i + 1], m.lineY[i + 1]});
        return out;
    }
    static void Antenna(double north, double east, int headingTenths)
    {
        gAntNorth = static_cast<std::int32_t>(north);
        gAntEast = static_cast<std::int32_t>(east);
        gVehHeadingTenths = static_cast<std::int16_t>(headingTenths);
    }
};

TEST_F(CurveMapTest, DigitKeysSetTheScale)
{
    struct Case {
        std::uint8_t key;
        int scale;
    };
    // Codes 14-23 are the digits 0-9; 13 ('X') and 11 (soft key G) are not.
    const Case cases[] = {{14, 6}, {18, 30}, {23, 60}, {13, 60}, {11, 60}, {15, 12}};
    for (const Case& c : cases) {
        CurveMapRefresh(c.key);
        EXPECT_EQ(gMapScale, c.scale) << int(c.key);
        CmdLocalReset();
    }
}

// Points turn with the vehicle so that its heading points up; the vehicle
// mark is at (100, 92).
TEST_F(CurveMapTest, PointsAreTurnedAndScaledAroundTheVehicle)
{
    const double kNorth = 60.0, kEast = 30.0;
    curvepasses::Load({{0.0, 0.0}, {kNorth, kEast}, {2 * kNorth, 2 * kEast}});
    gMapScale = 12;
    for (int heading : {0, 900, 2700, 300, 1350, 2250}) {
        CurveMapReset();
        gMapScale = 12;
        Antenna(0.0, 0.0, heading);
        CurveMapDraw(1, false);
        const std::vector<Line> lines = Drawn();
        // The second line may leave the window.
        ASSERT_GE(lines.size(), 1u) << heading;
        const double th = heading / 10.0 * curvepasses::kPi / 180.0;
        const double x = 100.0 + (-kNorth * std::sin(th) + kEast * std::cos(th)) / 12.0;
        const double y = 92.0 + (kNorth * std::cos(th) + kEast * std::sin(th)) / 12.0;
        EXPECT_EQ(lines[0].x1, 100);
        EXPECT_EQ(lines[0].y1, 92);
        EXPECT_NEAR(lines[0].x2, x, 1.0) << heading;
        EXPECT_NEAR(lines[0].y2, y, 1.0) << heading;
    }
    // Heading north: 120 inches north at scale 12 is 10 pixels up.
    CurveMapReset();
    curvepasses::Load({{0.0, 0.0}, {120.0, 0.0}, {240.0, 0.0}});
    gMapScale = 12;
    Antenna(0.0, 0.0, 0);
    CurveMapDraw(1, false);
    ASSERT_FALSE(Drawn().empty());
    EXPECT_EQ(Drawn()[0].x2, 100);
    EXPECT_EQ(Drawn()[0].y2, 102);
    // Against the recorded pass the picture is turned round: the points
    // behind the vehicle are drawn above it, and forward along the store.
    PathReset();
    CurveMapReset();
    std::vector<Point> pass;
    for (int i = 0; i < 10; ++i)
        pass.push_back({60.0 * i, 0.0});
    curvepasses::Load(pass);
    CurveMap().directionSense = 2;
    gMapScale = 12;
    Antenna(240.0, 0.0, 0);
    CurveMapDraw(5, true);
    ASSERT_GE(Drawn().size(), 2u);
    EXPECT_EQ(Drawn()[0].x1, 100);
    EXPECT_EQ(Drawn()[0].y1, 107);
    EXPECT_EQ(Drawn()[0].y2, 102);
}

TEST_F(CurveMapTest, LinesAreClippedToTheMapWindow)
{
    struct Case {
        std::int32_t x1, y1, x2, y2;
        bool drawn;
    };
    const Case cases[] = {
        {-50, 150, 250, 150, true},
        {100, 150, 100, 400, true},
        {-100, 0, 300, 400, true},
        {250, 50, -150, 350, true},
        {100, 150, 2000000000, 1999999900, true},
        {-1500000000, -1500000100, 100, 150, true},
        {20, 260, 180, 300, false},  // above the window
        {-60, 100, 20, 40, false},   // past the lower left corner
        {300, 100, 250, 200, false}, // right of it
    };
    const CurveMapWindow w;
    for (const Case& c : cases) {
        CurveMapReset();
        const std::int16_t before = gCmdLen;
        ClipLine(c.x1, c.y1, c.x2, c.y2, w, 1);
        const std::vector<Line> lines = Drawn();
        if (!c.drawn) {
            EXPECT_TRUE(lines.empty()) << c.x1 << "," << c.y1;
            EXPECT_EQ(gCmdLen, before) << "nothing drawn";
            continue;
        }
        ASSERT_EQ(lines.size(), 1u) << c.x1 << "," << c.y1;
        EXPECT_GT(gCmdLen, before);
        // Each end is on the line, in the window, and on its boundary when
        // it started outside.
        const double dx = static_cast<double>(c.x2) - c.x1, dy = static_cast<double>(c.y2) - c.y1;
        const double len = std::hypot(dx, dy);
        for (int end = 0; end < 2; ++end) {
            const int x = end == 0 ? lines[0].x1 : lines[0].x2;
            const int y = end == 0 ? lines[0].y1 : lines[0].y2;
            const double off = std::fabs((x - static_cast<double>(c.x1)) * dy - (y - static_cast<double>(c.y1)) * dx) / len;
            // The integer bisection halves both coordinates with floors.
            EXPECT_LE(off, 2.0) << c.x1 << "," << c.y1 << " end " << end;
            EXPECT_GE(x, w.left);
            EXPECT_LE(x, w.right);
            EXPECT_GE(y, w.bottom);
            EXPECT_LE(y, w.top);
            const std::int32_t ox = end == 0 ? c.x1 : c.x2, oy = end == 0 ? c.y1 : c.y2;
            const bool outside = ox < w.left || ox > w.right || oy < w.bottom || oy > w.top;
            if (outside) {
                EXPECT_TRUE(x == w.left || x == w.right || y == w.bottom || y == w.top) << c.x1 << " end " << end;
            } else {
                EXPECT_EQ(x, ox);
                EXPECT_EQ(y, oy);
            }
        }
    }
}

// Store coordinates reach 2^23 inches, so the turned coordinates need more
// than 32 bits before the shift.
TEST_F(CurveMapTest, APassFarFromTheVehicleDrawsNothing)
{
    struct Case {
        double north, east;
        int heading;
    };
    const Case cases[] = {
        // 1024 · 4194404 is 2^32 + 102400: wrapped, it would lie 16 pixels up.
        {4194404.0, 0.0, 0},
        {8000000.0, 8000000.0, 450},
        {-8000000.0, 8000000.0, 1350},
        {8000000.0, -8388000.0, 3000},
    };
    for (const Case& c : cases) {
        PathReset();
        CurveMapReset();
        std::vector<Point> pass;
        for (int i = 0; i < 20; ++i)
            pass.push_back({c.north + 60.0 * i, c.east});
        curvepasses::Load(pass);
        Antenna(0.0, 0.0, c.heading);
        const std::int16_t before = gCmdLen;
        CurveMapDraw(10, false);
        EXPECT_TRUE(Drawn().empty()) << c.north << "," << c.east;
        EXPECT_EQ(gCmdLen, before);
    }
    // The same pass beside the vehicle is drawn.
    PathReset();
    CurveMapReset();
    std::vector<Point> pass;
    for (int i = 0; i < 20; ++i)
        pass.push_back({4194404.0 + 60.0 * i, 0.0});
    curvepasses::Load(pass);
    Antenna(4194404.0 + 60.0 * 9, 0.0, 0);
    CurveMapDraw(10, false);
    EXPECT_FALSE(Drawn().empty());
}

TEST_F(CurveMapTest, ARefreshDrawsAtMost32LinesAndNoneOnACrowdedList)
{
    std::vector<Point> pass;
    for (int i = 0; i < 100; ++i)
        pass.push_back({12.0 * i, 0.0});
    curvepasses::Load(pass);
    gMapScale = 6;
    Antenna(12.0 * 46, 0.0, 0);
    const std::int16_t empty = gCmdLen;
    CurveMapDraw(50, false);
    EXPECT_EQ(Drawn().size(), 32u);
    const std::int16_t oneDrawing = static_cast<std::int16_t>(gCmdLen - empty);
    // The style-2 line ends at the followed segment's first point (record 50).
    EXPECT_EQ(Drawn()[2].y2, 92 + 2 * (49 - 46));

    // The next drawing first removes the 32 lines, then draws its own.
    CmdReset();
    const std::int16_t restart = gCmdLen;
    CurveMapDraw(51, false);
    EXPECT_EQ(Drawn().size(), 32u);
    EXPECT_EQ(gCmdLen - restart, 2 * oneDrawing);

    // A list that already holds more than 904 bytes gets no lines, but the
    // old ones are forgotten either way.
    CmdReset();
    gCmdLen = 905;
    CurveMapDraw(52, false);
    EXPECT_TRUE(Drawn().empty());
    EXPECT_EQ(gCmdLen, 905);
    CmdReset();
}

TEST_F(CurveMapTest, TheImplementBarFollowsSpacingOffsetAndScale)
{
    struct Case {
        std::int32_t spacing, offsetHundredths;
        std::uint8_t side;
        int left, right;
    };
    const Case cases[] = {
        {240, 0, 0, 40, 40},    {240, 6000, 1, 30, 50}, {240, 6000, 2, 50, 30},
        {240, 6000, 0, 40, 40}, {0, 0, 0, 20, 20},      {1200, 0, 0, 98, 98},
    };
    for (const Case& c : cases) {
        std::fill(Video(), Video() + kKXD4VideoBytes, 0);
        CmdLocalReset();
        CmdReset();
        CurveMapReset();
        gMapScale = 6;
        gTrackSpacing = c.spacing;
        for (int i = 0; i < 4; ++i)
            eeImage[424 + i] = static_cast<std::uint8_t>(c.offsetHundredths >> (8 * i));
        eeImage[508] = c.side;
        CurveMapPage();
        for (int i = 0; i < 2000 && CmdLocalPeek() != nullptr; ++i)
            LocalCmdPoll();
        ASSERT_EQ(CmdLocalPeek(), nullptr);
        const int x1 = 100 - c.left, x2 = 100 + c.right;
        std::string row, expected;
        for (int x = 0; x < 200; ++x) {
            row += Pixel(x, 102, 8) ? '#' : '.';
            expected += x >= x1 && x <= x2 ? '#' : '.';
        }
        EXPECT_EQ(row, expected) << c.spacing << " " << c.offsetHundredths << " side " << int(c.side);
        EXPECT_TRUE(Pixel(x1, 92, 8) && Pixel(x1 + 1, 93, 8)) << "left mark";
        EXPECT_TRUE(Pixel(x2, 92, 8) && Pixel(x2 - 1, 93, 8)) << "right mark";
        EXPECT_FALSE(Pixel(100, 92, 8));
    }
    // Zooming out: the wider bar goes, the map's own pixels stay.
    std::fill(Video(), Video() + kKXD4VideoBytes, 0);
    CmdLocalReset();
    CurveMapReset();
    eeImage[508] = 0;
    gTrackSpacing = 240;
    gMapScale = 6;
    CurveMapPage();
    gMapScale = 12;
    CurveMapPage();
    for (int i = 0; i < 2000 && CmdLocalPeek() != nullptr; ++i)
        LocalCmdPoll();
    EXPECT_FALSE(Pixel(60, 102, 8));
    EXPECT_FALSE(Pixel(60, 92, 8));
    EXPECT_TRUE(Pixel(80, 102, 8));
    EXPECT_TRUE(Pixel(120, 103, 8));
    EXPECT_FALSE(Pixel(79, 102, 8));
}

}  // namespace
