#include "CurvePasses.hpp"
#include "RasterFixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "KXD4/FwCurve.hpp"
#include "KXD4/FwDiag.hpp"
#include "KXD4/FwGeo.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwPathStore.hpp"
#include "KXD4/FwRings.hpp"
#include "KXD4/FwRunQueue.hpp"

namespace {

using curvepasses::Change128;
using curvepasses::Heading128;
using curvepasses::Point;

constexpr std::int32_t kSpacing = 480;

class CurveTest : public RasterFixture {
protected:
    void SetUp() override
    {
        RasterFixture::SetUp();
        CmdLocalReset();
        DiagResetAll();
        RunQueueReset();
        PathReset();
        CurveStateReset();
        gTrackSpacing = kSpacing;
        gSpacingCopy = kSpacing;
        Fw().mode = 3;
    }
    void TearDown() override
    {
        PathReset();
        CurveStateReset();
        RasterFixture::TearDown();
    }
    // The control point (and antenna) at a position, heading in degrees.
    static void Vehicle(const Point& p, double headingDeg)
    {
        gCtrlNorth = gAntNorth = static_cast<std::int32_t>(std::lround(p.north));
        gCtrlEast = gAntEast = static_cast<std::int32_t>(std::lround(p.east));
        const double h = std::fmod(headingDeg + 360.0, 360.0);
        gVehHeading = static_cast<std::int32_t>(std::lround(h * 128.0)) % 46080;
        gVehHeadingTenths = static_cast<std::int16_t>(std::lround(h * 10.0) % 3600);
    }
    // `fraction` along the segment from a to b, `left` inches to its left.
    static Point Beside(const Point& a, const Point& b, double fraction, double left)
    {
        const double dN = b.north - a.north, dE = b.east - a.east;
        const double len = std::hypot(dN, dE);
        return {a.north + fraction * dN + left * dE / len, a.east + fraction * dE - left * dN / len};
    }
    static double DegreesOf(double north, double east) { return Heading128(north, east) / 128.0; }
    static std::vector<int> Warnings()
    {
        std::vector<int> out;
        const DiagState& d = Diag();
        for (std::uint8_t i = d.warnRead; i != d.warnWrite; i = static_cast<std::uint8_t>((i + 1) % d.warnQueue.size()))
            out.push_back(d.warnQueue[i]);
        return out;
    }
    // The cancel records (0x07 with a code) waiting in the local queue.
    static std::vector<int> Cancels()
    {
        std::vector<int> out;
        const RingState& r = Rings();
        for (std::size_t i = r.localRead; i != r.localWrite; i = (i + 1) % r.local.size())
            if (r.local[i] != nullptr && r.local[i][2] == 0x07)
                out.push_back(r.local[i][3]);
        return out;
    }
};

TEST_F(CurveTest, OnAStraightPassTheCrossTrackIsTheProjectionAndNothingIsCorrected)
{
    const std::vector<Point> pass = curvepasses::Straight(30);
    curvepasses::Load(pass);
    const double segmentDeg = DegreesOf(520.0, 300.0);
    struct Case {
        double fraction, left, headingOffsetDeg;
    };
    const Case cases[] = {{0.4, 25.0, 3.0}, {0.75, -40.0, -2.0}, {0.1, 0.0, 0.0}, {0.5, 200.0, 10.0}};
    for (const Case& c : cases) {
        CurveStateReset();
        gTrackSpacing = gSpacingCopy = kSpacing;
        // Pass point i is record i + 1, so segment 6 runs from pass point 5 to 6.
        const Point at = Beside(pass[5], pass[6], c.fraction, c.left);
        Vehicle(at, segmentDeg + c.headingOffsetDeg);
        ASSERT_NE(CurveGuidanceStep(), 0) << c.left;
        EXPECT_EQ(gCurSegIndex, 6);
        // Double precision projection of the control point.
        const double dN = pass[6].north - pass[5].north, dE = pass[6].east - pass[5].east;
        const double pN = gCtrlNorth - pass[5].north, pE = gCtrlEast - pass[5].east;
        const double cross = (pN * dE - dN * pE) / std::hypot(dN, dE);
        EXPECT_NEAR(gCrossTrack, cross, 1.0) << c.left;
        EXPECT_EQ(gCrossTrack, gCurveSeg.cross) << "no cross correction on a straight pass";
        EXPECT_EQ(gCrossTrack8, 8 * gCrossTrack);
        EXPECT_EQ(gDesiredHeading, gCurveSeg.heading) << "no heading correction on a straight pass";
        // Within the firmware's arc tangent table.
        EXPECT_NEAR(gDesiredHeading / 128.0, segmentDeg, 0.25);
        EXPECT_EQ(gCurvatureByte, 128);
        EXPECT_NEAR(gHeadingError, c.headingOffsetDeg * 10.0, 1.5);
        EXPECT_EQ(gReverse, 0);
        EXPECT_EQ(gTrackLost, 0);
    }
}

TEST_F(CurveTest, TheAcceptanceBandDependsOnRecording)
{
    const std::vector<Point> pass = curvepasses::Straight(30);
    const double segmentDeg = DegreesOf(520.0, 300.0);
    struct Case {
        bool recording;
        double spacings;
        bool accepted;
    };
    const Case cases[] = {
        {false, 1.2, false}, {true, 1.2, true},  {false, -1.2, false}, {true, -1.2, true},
        {false, 0.3, true},  {true, 0.3, false}, {false, 0.55, false}, {true, 1.45, true},
        {true, 1.6, false},
    };
    for (const Case& c : cases) {
        PathReset();
        curvepasses::Load(pass);
        CurveStateReset();
        gTrackSpacing = gSpacingCopy = kSpacing;
        CurveSetRecording(c.recording);
        Vehicle(Beside(pass[5], pass[6], 0.5, c.spacings * kSpacing), segmentDeg);
        EXPECT_EQ(CurveGuidanceStep() != 0, c.accepted) << c.recording << " " << c.spacings;
        EXPECT_EQ(gCurSegIndex != 0, c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(gCurvatureByte, 128);
            EXPECT_EQ(gCrossTrack, 0);
            EXPECT_EQ(gDesiredHeadingTenths, 0);
        }
    }
}

TEST_F(CurveTest, ASegmentMayBeFollowedEitherWayWithin45Degrees)
{
    // A pass heading 1 degree east of north.
    const double step = 6000.0;
    const std::vector<Point> pass = {{0.0, 0.0},
                                     {std::round(step * std::cos(curvepasses::kPi / 180.0)),
                                      std::round(step * std::sin(curvepasses::kPi / 180.0))}};
    curvepasses::Load(pass);
    struct Case {
        double vehicleDeg;
        int result;
    };
    const Case cases[] = {{359.0, 3}, {1.0, 3}, {181.0, 3}, {46.5, 2}, {226.5, 2}, {317.0, 3}, {314.0, 2}};
    for (const Case& c : cases) {
        Vehicle(Beside(pass[0], pass[1], 0.5, 10.0), c.vehicleDeg);
        PathSegment s;
        s.index = 1;
        EXPECT_EQ(CurveCandidate(s, 1), c.result) << c.vehicleDeg;
    }
    // Outside the segment's length, and no segment at all.
    Vehicle(Beside(pass[0], pass[1], -0.1, 0.0), 1.0);
    PathSegment s;
    s.index = 1;
    EXPECT_EQ(CurveCandidate(s, 1), 1);
    s.index = 2;
    EXPECT_EQ(CurveCandidate(s, 1), 0);
}

// The desired heading follows the bisector at both vertices of the followed
// segment, and the smooth curve meets the segment there.
TEST_F(CurveTest, AtBothVerticesTheHeadingCorrectionIsHalfTheChangeThere)
{
    const curvepasses::SCurve s;
    struct Case {
        const char* name;
        std::vector<Point> points;
        std::size_t segment;  // pass point index of the segment's start
    };
    const Case cases[] = {
        {"arc", curvepasses::Arc(24), 12},
        {"S before the inflection", s.Points(), 5},
        {"S across the inflection", s.Points(), 10},
        {"S after the inflection", s.Points(), 15},
    };
    for (const Case& c : cases) {
        PathReset();
        CurveStateReset();
        gTrackSpacing = gSpacingCopy = kSpacing;
        curvepasses::Load(c.points);
        const Point& p0 = c.points[c.segment - 1];
        const Point& p1 = c.points[c.segment];
        const Point& p2 = c.points[c.segment + 1];
        const Point& p3 = c.points[c.segment + 2];
        // Acquired on the segment before, then advanced onto it.
        Vehicle(Beside(p0, p1, 0.5, 0.0), DegreesOf(p1.north - p0.north, p1.east - p0.east));
        ASSERT_NE(CurveGuidanceStep(), 0) << c.name;
        ASSERT_EQ(gCurSegIndex, c.segment) << c.name;
        Vehicle(Beside(p1, p2, 0.5, 0.0), DegreesOf(p2.north - p1.north, p2.east - p1.east));
        ASSERT_NE(CurveGuidanceStep(), 0) << c.name;
        ASSERT_EQ(gCurSegIndex, c.segment + 1) << c.name;

        const double hp = Heading128(p1.north - p0.north, p1.east - p0.east);
        const double hc = Heading128(p2.north - p1.north, p2.east - p1.east);
        const double hn = Heading128(p3.north - p2.north, p3.east - p2.east);
        std::int16_t curvature = 0, heading = 0, cross = 0;

        // Against the firmware's own segment headings (its integer rounding
        // only), and against the double geometry within the heading table's
        // accuracy of about 0.2 degrees per heading.
        std::int32_t back = 0, ahead = 0;
        GeoHeadingChange(gCurveSeg.heading, gCurvePrev.heading, &back);
        GeoHeadingChange(gCurveSeg.heading, gCurveNext.heading, &ahead);
        gCurveSeg.along = 0;
        CurveShape(curvature, heading, cross);
        EXPECT_EQ(heading, back / 2) << c.name << " start vertex";
        EXPECT_NEAR(heading, Change128(hc, hp) / 2.0, 16.0) << c.name << " start vertex";
        EXPECT_EQ(cross, 0) << c.name << " start vertex";

        gCurveSeg.along = static_cast<std::int16_t>(gCurveSeg.length);
        CurveShape(curvature, heading, cross);
        EXPECT_NEAR(heading, ahead / 2, 2.0) << c.name << " end vertex";
        EXPECT_NEAR(heading, Change128(hc, hn) / 2.0, 16.0) << c.name << " end vertex";
        EXPECT_EQ(cross, 0) << c.name << " end vertex";

        // Half way the cubic lies off the chord, toward the outside of the
        // arc's bend: a left offset (positive) for a right turn.
        gCurveSeg.along = static_cast<std::int16_t>(gCurveSeg.length / 2);
        CurveShape(curvature, heading, cross);
        if (std::string(c.name) == "arc") {
            EXPECT_LT(cross, 0) << "the arc bends right, the curve lies right of the chord";
        }
    }
}

TEST_F(CurveTest, CorrectionsStayWithinTenInchesAnd3840)
{
    // Short segments turning 75 degrees back and forth, and a wide sweep.
    std::vector<Point> zigzag;
    double n = 0.0, e = 0.0, h = 0.0;
    for (int i = 0; i < 12; ++i) {
        zigzag.push_back({std::round(n), std::round(e)});
        h += (i % 2 == 0 ? 75.0 : -75.0) * curvepasses::kPi / 180.0;
        n += 400.0 * std::cos(h);
        e += 400.0 * std::sin(h);
    }
    std::vector<Point> spiral;
    n = e = h = 0.0;
    for (int i = 0; i < 12; ++i) {
        spiral.push_back({std::round(n), std::round(e)});
        h += 80.0 * curvepasses::kPi / 180.0;
        n += 900.0 * std::cos(h);
        e += 900.0 * std::sin(h);
    }
    int headingAtLimit = 0, crossAtLimit = 0;
    for (const std::vector<Point>* points : {&zigzag, &spiral}) {
        PathReset();
        curvepasses::Load(*points);
        for (std::uint16_t index = 2; index + 2u < points->size(); ++index) {
            for (int reverse = 0; reverse < 2; ++reverse) {
                gCurvePrev.index = static_cast<std::uint16_t>(reverse ? index + 1 : index - 1);
                gCurveSeg.index = index;
                gCurveNext.index = static_cast<std::uint16_t>(reverse ? index - 1 : index + 1);
                ASSERT_EQ(PathReadSegment(gCurvePrev), 1);
                ASSERT_EQ(PathReadSegment(gCurveSeg), 1);
                ASSERT_EQ(PathReadSegment(gCurveNext), 1);
                gCurvePrev.span = static_cast<std::int16_t>(gCurvePrev.length);
                gCurveSeg.span = static_cast<std::int16_t>(gCurveSeg.length);
                gCurveNext.span = static_cast<std::int16_t>(gCurveNext.length);
                gReverse = static_cast<std::uint8_t>(reverse);
                for (int along = 0; along <= gCurveSeg.length; along += 5) {
                    gCurveSeg.along = static_cast<std::int16_t>(along);
                    std::int16_t curvature = 0, heading = 0, cross = 0;
                    CurveShape(curvature, heading, cross);
                    ASSERT_LE(std::abs(heading), 3840);
                    ASSERT_LE(std::abs(cross), 10);
                    ASSERT_LE(std::abs(curvature), 40);
                    headingAtLimit += std::abs(heading) == 3840 ? 1 : 0;
                    crossAtLimit += std::abs(cross) == 10 ? 1 : 0;
                }
            }
        }
    }
    EXPECT_GT(headingAtLimit, 0) << "the geometry reaches the heading limit";
    EXPECT_GT(crossAtLimit, 0) << "the geometry reaches the cross limit";
}

// Driven along the exact curve, the guidance stays on it: the index only
// moves on, the cross-track distance stays within the points' rounding and
// the chords' sagitta, and the desired heading is the cubic through the
// vertex bisectors, worked out in double precision from the stored points.
TEST_F(CurveTest, DrivingAlongRecordedCurvesFollowsTheSmoothCurve)
{
    const curvepasses::SCurve sCurve;
    struct Case {
        const char* name;
        bool sCurveCase;
        bool reverse;
    };
    const Case cases[] = {{"arc", false, false}, {"arc reverse", false, true}, {"S", true, false}, {"S reverse", true, true}};
    for (const Case& c : cases) {
        PathReset();
        CurveStateReset();
        gTrackSpacing = gSpacingCopy = kSpacing;
        const std::vector<Point> points = c.sCurveCase ? sCurve.Points() : curvepasses::Arc(40);
        curvepasses::Load(points);
        const auto stored = [&](std::uint16_t index) {
            const Point& a = points[index - 1u];
            const Point& b = points[index];
            return Heading128(b.north - a.north, b.east - a.east);
        };
        const double length = c.sCurveCase ? sCurve.Length() : 39 * 600.0;
        double worstCross = 0.0, worstHeading = 0.0;
        int lastIndex = -1, advances = 0, compared = 0;
        for (double s = 700.0; s < length - 700.0; s += 15.0) {
            const double at = c.reverse ? length - s : s;
            const Point p = c.sCurveCase ? sCurve.At(at) : curvepasses::OnArc(at);
            double tangent = c.sCurveCase ? sCurve.HeadingAt(at) : at / curvepasses::kArcRadius * 180.0 / curvepasses::kPi * 128.0;
            if (c.reverse)
                tangent = std::fmod(tangent + 23040.0, 46080.0);
            Vehicle(p, tangent / 128.0);
            ASSERT_NE(CurveGuidanceStep(), 0) << c.name << " at " << s;
            if (lastIndex >= 0) {
                if (c.reverse)
                    EXPECT_LE(gCurSegIndex, lastIndex) << c.name;
                else
                    EXPECT_GE(gCurSegIndex, lastIndex) << c.name;
                advances += gCurSegIndex != lastIndex ? 1 : 0;
            }
            lastIndex = gCurSegIndex;
            EXPECT_EQ(gReverse, c.reverse ? 1 : 0) << c.name;
            worstCross = std::max(worstCross, std::fabs(static_cast<double>(gCrossTrack)));
            // Right after acquisition the segment before is the followed one
            // itself, and at the path's end there is no segment after it.
            if (advances == 0 || gCurveNext.index == 0)
                continue;
            const double hp = stored(gCurvePrev.index), hc = stored(gCurSegIndex), hn = stored(gCurveNext.index);
            const Point& p1 = points[gCurSegIndex - 1u];
            const Point& p2 = points[gCurSegIndex];
            const double dN = p2.north - p1.north, dE = p2.east - p1.east;
            const double len = std::hypot(dN, dE);
            double u = ((p.north - p1.north) * dN + (p.east - p1.east) * dE) / (len * len);
            u = std::clamp(c.reverse ? 1.0 - u : u, 0.0, 1.0);
            const double a = Change128(hc, hp) / 2.0, b = Change128(hc, hn) / 2.0;
            const double expected = hc + a - (4.0 * a + 2.0 * b) * u + 3.0 * (a + b) * u * u;
            worstHeading = std::max(worstHeading, std::fabs(Change128(expected, gDesiredHeading)));
            ++compared;
        }
        EXPECT_GT(compared, 100) << c.name;
        EXPECT_LE(worstCross, 4.0) << c.name;
        // The firmware's heading table is good to about 0.2 degrees.
        EXPECT_LE(worstHeading, 0.25 * 128.0) << c.name;
    }
}

TEST_F(CurveTest, ARepeatedPointIsSteppedOverWithoutLosingTheTrack)
{
    std::vector<Point> pass = curvepasses::Straight(30);
    // A data device's transfer can hold the same point twice in a row.
    pass.insert(pass.begin() + 12, pass[12]);
    curvepasses::Load(pass);
    const double segmentDeg = DegreesOf(520.0, 300.0);
    std::vector<int> seen;
    for (double s = 0.2; s < 8.0; s += 0.1) {
        const std::size_t k = 8 + static_cast<std::size_t>(s);
        const std::size_t from = k >= 12 ? k + 1 : k;
        Vehicle(Beside(pass[from], pass[from + 1], s - std::floor(s), 5.0), segmentDeg);
        ASSERT_NE(CurveGuidanceStep(), 0) << s;
        EXPECT_EQ(gJumpedSeparator, 0);
        if (seen.empty() || seen.back() != gCurSegIndex)
            seen.push_back(gCurSegIndex);
    }
    // Records 13 and 14 hold the same point: segment 13 is never followed.
    EXPECT_EQ(seen, (std::vector<int>{9, 10, 11, 12, 14, 15, 16, 17}));
}

TEST_F(CurveTest, ThePathsEndAheadWarnsOnceUntilTheTrackIsLost)
{
    const std::vector<Point> pass = curvepasses::Straight(20);
    curvepasses::Load(pass);
    const double segmentDeg = DegreesOf(520.0, 300.0);
    gSpeed = 400;  // 5 · speed = 2000 inches, a little over three segments
    int raisedAt = -1;
    for (int k = 8; k < 19; ++k) {
        Vehicle(Beside(pass[k], pass[k + 1], 0.5, 0.0), segmentDeg);
        ASSERT_NE(CurveGuidanceStep(), 0) << k;
        const std::vector<int> w = Warnings();
        if (raisedAt < 0 && !w.empty())
            raisedAt = k;
    }
    // The last segment is record 19 (pass points 18 to 19), segment 20 cannot
    // be read: the walk over the next four segments (600 inches each, up to
    // 2000) reaches it from segment 16 (pass point 15) on.
    EXPECT_EQ(raisedAt, 15);
    EXPECT_EQ(Warnings(), std::vector<int>{kWarnPathEnd}) << "raised once";
    EXPECT_EQ(gWarnEndOn, 1);
    EXPECT_TRUE(Cancels().empty());
    CurveLoseTrack();
    EXPECT_EQ(gWarnEndOn, 0);
    EXPECT_EQ(Cancels(), std::vector<int>{kWarnPathEnd});
}

TEST_F(CurveTest, ASharpTurnAheadWarnsOnlyWhileSteeringInTheRunModes)
{
    struct Case {
        double bendDeg;
        std::uint8_t mode;
        std::uint16_t steer;
        bool warned;
    };
    const Case cases[] = {
        {45.0, 3, 0x02, true}, {45.0, 4, 0x02, true},  {45.0, 2, 0x02, false},
        {45.0, 3, 0x00, false}, {100.0, 3, 0x02, false}, {20.0, 3, 0x02, false},
    };
    for (const Case& c : cases) {
        PathReset();
        CurveStateReset();
        DiagResetAll();
        gTrackSpacing = gSpacingCopy = kSpacing;
        // North for ten segments of 500 inches, then the bend.
        std::vector<Point> points;
        for (int i = 0; i <= 10; ++i)
            points.push_back({500.0 * i, 0.0});
        const double h = c.bendDeg * curvepasses::kPi / 180.0;
        for (int i = 1; i <= 10; ++i)
            points.push_back({std::round(5000.0 + 500.0 * i * std::cos(h)), std::round(500.0 * i * std::sin(h))});
        curvepasses::Load(points);
        Fw().mode = c.mode;
        gSteerStatus = c.steer;
        gSpeed = 300;
        Vehicle({500.0 * 7.5, 0.0}, 0.0);
        ASSERT_NE(CurveGuidanceStep(), 0) << c.bendDeg;
        std::vector<int> expected;
        if (c.warned)
            expected.push_back(kWarnSharpTurn);
        EXPECT_EQ(Warnings(), expected) << c.bendDeg << " mode " << int(c.mode);
    }
}

// While recording beside pass P (north), the look-ahead point passes P's
// end and lies beside the headland segment that continues P: once the
// vehicle has turned toward that segment, guidance switches to it.
TEST_F(CurveTest, AtTheHeadlandTheGuidanceSwitchesToTheAdjacentPass)
{
    struct Case {
        double vehicleDeg;
        std::uint16_t steer;
        bool switched;
        bool warned;
    };
    const Case cases[] = {
        {0.0, 0x02, false, false},
        {60.0, 0x02, true, true},
        {60.0, 0x00, true, false},
        {30.0, 0x02, false, false},
    };
    for (const Case& c : cases) {
        PathReset();
        CurveStateReset();
        DiagResetAll();
        gTrackSpacing = gSpacingCopy = kSpacing;
        CurveSetRecording(true);
        std::vector<Point> points;
        for (int i = 0; i < 20; ++i)
            points.push_back({500.0 * i, 0.0});
        for (int i = 0; i < 100; ++i)
            points.push_back({9500.0 - 500.0 * i, 3.0 * kSpacing});
        curvepasses::Load(points);
        Fw().mode = 3;
        gSteerStatus = c.steer;
        // One spacing right of P on record 18, found near where the track
        // was last lost. (On record 19 the line beside P, shortened on the
        // inside of the 90-degree headland, is too short to be taken up.)
        gLastLostIndex = 18;
        Vehicle({8600.0, kSpacing}, 0.0);
        ASSERT_NE(CurveGuidanceStep(), 0);
        ASSERT_EQ(gCurSegIndex, 18);
        Vehicle({9001.0, kSpacing}, c.vehicleDeg);
        ASSERT_NE(CurveGuidanceStep(), 0) << c.vehicleDeg;
        EXPECT_EQ(gPassSwitched, c.switched ? 1 : 0) << c.vehicleDeg;
        // The headland segment from P's last point to Q's first is record 20.
        EXPECT_EQ(gCurSegIndex, c.switched ? 20 : 19) << c.vehicleDeg;
        if (c.switched) {
            EXPECT_EQ(gSwitchIndex, 20);
            EXPECT_EQ(gCurveNext.index, 21);
        }
        EXPECT_EQ(Warnings(), c.warned ? std::vector<int>{kWarnSharpTurn} : std::vector<int>{}) << c.vehicleDeg;
    }
}

TEST_F(CurveTest, TurningRoundOnAPassFollowsItTheOtherWay)
{
    const std::vector<Point> pass = curvepasses::Straight(30);
    curvepasses::Load(pass);
    const double segmentDeg = DegreesOf(520.0, 300.0);
    Vehicle(Beside(pass[5], pass[6], 0.5, 10.0), segmentDeg);
    ASSERT_NE(CurveGuidanceStep(), 0);
    ASSERT_EQ(gCurveNext.index, 7);
    Vehicle(Beside(pass[5], pass[6], 0.5, 10.0), segmentDeg + 180.0);
    ASSERT_EQ(CurveOnDirectionChange(), 1);
    EXPECT_EQ(gReverse, 1);
    EXPECT_EQ(gCurveNext.index, 5);
    // Driving back down the pass: the segments count down.
    std::vector<int> seen;
    for (double f = 0.4; f > -3.0; f -= 0.25) {
        const double k = std::floor(f);
        const std::size_t from = static_cast<std::size_t>(5 + k);
        Vehicle(Beside(pass[from], pass[from + 1], f - k, 10.0), segmentDeg + 180.0);
        ASSERT_NE(CurveGuidanceStep(), 0) << f;
        EXPECT_EQ(gReverse, 1);
        // Left of the pass in its own direction is right in ours.
        EXPECT_NEAR(gCrossTrack, 10.0, 1.0);
        if (seen.empty() || seen.back() != gCurSegIndex)
            seen.push_back(gCurSegIndex);
    }
    EXPECT_EQ(seen, (std::vector<int>{6, 5, 4, 3}));
}

// Beyond the end of a segment and before the start of the next one, on the
// outer side of a bend: stay for a 60-degree bend, lose the track at 100.
TEST_F(CurveTest, TheGapOutsideABendIsBridgedUpTo90Degrees)
{
    struct Case {
        double bendDeg;
        bool kept;
    };
    const Case cases[] = {{60.0, true}, {85.0, true}, {100.0, false}};
    for (const Case& c : cases) {
        PathReset();
        CurveStateReset();
        gTrackSpacing = gSpacingCopy = kSpacing;
        std::vector<Point> points;
        for (int i = 0; i <= 10; ++i)
            points.push_back({500.0 * i, 0.0});
        const double h = c.bendDeg * curvepasses::kPi / 180.0;
        for (int i = 1; i <= 6; ++i)
            points.push_back({std::round(5000.0 + 500.0 * i * std::cos(h)), std::round(500.0 * i * std::sin(h))});
        curvepasses::Load(points);
        Vehicle({4200.0, -50.0}, 0.0);
        ASSERT_NE(CurveGuidanceStep(), 0) << c.bendDeg;
        Vehicle({4700.0, -50.0}, 0.0);
        ASSERT_NE(CurveGuidanceStep(), 0) << c.bendDeg;
        ASSERT_EQ(gCurSegIndex, 10);
        // Past the vertex (5000, 0) on the left, the outer side of the
        // right-hand bend, and still before the next segment's start.
        const Point gap = {5050.0, -50.0};
        const double next = (gap.north - 5000.0) * std::cos(h) + gap.east * std::sin(h);
        ASSERT_LT(next, 0.0) << c.bendDeg;
        Vehicle(gap, c.bendDeg / 2.0);
        EXPECT_EQ(CurveGuidanceStep() != 0, c.kept) << c.bendDeg;
        EXPECT_EQ(gCurSegIndex, c.kept ? 10 : 0) << c.bendDeg;
        EXPECT_EQ(gTrackLost, c.kept ? 0 : 1) << c.bendDeg;
    }
}

TEST_F(CurveTest, AnEmptyStoreLeavesTheOutputsReset)
{
    gCrossTrack = 77;
    gDesiredHeadingTenths = 900;
    gCurvatureByte = 3;
    Vehicle({100.0, 100.0}, 10.0);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(CurveGuidanceStep(), 0);
        EXPECT_LE(gSearchCycle, 4);
    }
    EXPECT_EQ(gCrossTrack, 0);
    EXPECT_EQ(gDesiredHeadingTenths, 0);
    EXPECT_EQ(gCurvatureByte, 128);
    EXPECT_EQ(gTrackLost, 1);
}

}  // namespace
