#include <cmath>

#include <gtest/gtest.h>

#include "CurvedTrack/CurvatureClass.hpp"
#include "CurvedTrack/CurvedSegmentGeometry.hpp"

namespace {

constexpr double kDegreesPerRadian = 57.29577951307855;

CurvedTrackLineSegment Segment(double startNorth, double startEast, double endNorth, double endEast)
{
    CurvedTrackLineSegment s;
    s.SetStartNorth(startNorth);
    s.SetStartEast(startEast);
    s.SetEndNorth(endNorth);
    s.SetEndEast(endEast);
    return s;
}

TEST(CurvedSegmentGeometryTest, Extensions)
{
    const CurvedTrackLineSegment east = Segment(100, 200, 100, 1200);
    CurvedTrackLineSegment before;
    CurvedSegmentGeometry::ExtendSegment(before, east, true, 500.0, false);
    EXPECT_NEAR(before.GetHeading(), 90.0f, 1e-4);
    EXPECT_NEAR(before.GetEndEast(), 200.0, 1e-9) << "ends on the source's start";
    EXPECT_NEAR(before.GetEndNorth(), 100.0, 1e-9);
    EXPECT_NEAR(before.GetStartEast(), -300.0, 1e-9);
    EXPECT_EQ(before.GetId(), CurvedSegmentGeometry::ExtensionId);
    CurvedTrackLineSegment after;
    CurvedSegmentGeometry::ExtendSegment(after, east, false, 500.0, true);
    EXPECT_NEAR(after.GetStartEast(), 1200.0, 1e-9);
    EXPECT_NEAR(after.GetEndEast(), 1700.0, 1e-9);
    EXPECT_EQ(after.GetId(), CurvedSegmentGeometry::MarkedExtensionId);
}

TEST(CurvedSegmentGeometryTest, SmoothJoinsNeedFiveFeetAndGentleTurns)
{
    struct Case {
        const char* what;
        double gap;
        double secondHeadingEast;  // east change of B per 1000 mm north
        bool smooth;
    } cases[] = {
        {"1523 mm bridge with agreeing headings", 1523.0, 0.0, false},
        {"1524 mm bridge with agreeing headings", 1524.0, 0.0, true},
        {"a 60-degree turn after the bridge", 3000.0, 1000.0 * std::tan(60.0 / kDegreesPerRadian), false},
    };
    for (const Case& c : cases) {
        const CurvedTrackLineSegment a = Segment(0, 0, 1000, 0);
        const CurvedTrackLineSegment b = Segment(1000 + c.gap, 0, 2000 + c.gap, c.secondHeadingEast);
        CurvedTrackLineSegment join;
        EXPECT_EQ(CurvedSegmentGeometry::IsSmoothJoin(a, b, join), c.smooth) << c.what;
        EXPECT_NEAR(join.GetLength(), c.gap, 1e-9) << c.what;
    }
}

TEST(CurvedSegmentGeometryTest, JoinAtIntersection)
{
    struct Case {
        const char* what;
        CurvedTrackLineSegment a, b;
        double east, north;
    } cases[] = {
        {"parallel: B's start onto A's end", Segment(0, 0, 1000, 1000), Segment(1500, 1500, 2500, 2500), 1000, 1000},
        {"both due north: parallel as well", Segment(0, 0, 1000, 0), Segment(1500, 0, 2500, 0), 0, 1000},
        {"lines meeting in the gap", Segment(0, 0, 1000, 0), Segment(2000, 500, 2000, 1500), 0, 2000},
        {"lines meeting far away: the middle of the gap", Segment(0, 0, 1000, 0), Segment(1100, 100, 2100, 200),
         50, 1050},
    };
    for (Case& c : cases) {
        CurvedSegmentGeometry::JoinAtIntersection(c.a, c.b);
        EXPECT_NEAR(c.a.GetEndEast(), c.east, 1e-9) << c.what;
        EXPECT_NEAR(c.a.GetEndNorth(), c.north, 1e-9) << c.what;
        EXPECT_EQ(c.b.GetStartEast(), c.a.GetEndEast()) << c.what;
        EXPECT_EQ(c.b.GetStartNorth(), c.a.GetEndNorth()) << c.what;
    }
}

TEST(CurvedSegmentGeometryTest, AMovedChainStaysConnected)
{
    CurveTrackSegmentContainer chain;
    chain.PushBack(Segment(0, 0, 1000, 0));
    chain.PushBack(Segment(1000, 0, 2000, 1000));
    chain.PushBack(Segment(2000, 1000, 2000, 2000));
    CurvedSegmentGeometry::MoveSegmentChain(0.0, 1000.0, chain);
    ASSERT_EQ(chain.Size(), 3u);
    for (std::size_t i = 1; i < chain.Size(); ++i) {
        EXPECT_EQ(chain.At(i).GetStartEast(), chain.At(i - 1).GetEndEast()) << i;
        EXPECT_EQ(chain.At(i).GetStartNorth(), chain.At(i - 1).GetEndNorth()) << i;
    }
    // Each piece lies 1000 mm to the right of where it was.
    EXPECT_NEAR(chain.At(0).GetStartEast(), 1000.0, 1e-9);
    EXPECT_NEAR(chain.At(2).GetEndNorth(), 1000.0, 1e-9);
    EXPECT_NEAR(chain.At(0).GetHeading(), 0.0f, 1e-4);
    EXPECT_NEAR(chain.At(2).GetHeading(), 90.0f, 1e-4);
    CurveTrackSegmentContainer empty;
    CurvedSegmentGeometry::MoveSegmentChain(0.0, 1000.0, empty);
    EXPECT_EQ(empty.Size(), 0u);
}

TEST(CurvedSegmentGeometryTest, SplitReverseAndScale)
{
    const CurvedTrackLineSegment s = Segment(0, 0, 6000, 8000);
    CurveTrackSegmentContainer pieces;
    CurvedSegmentGeometry::SplitSegment(pieces, s, 4);
    ASSERT_EQ(pieces.Size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(pieces.LengthAt(i), 2500.0, 1e-9);
    // The pieces follow the source's single-precision heading.
    EXPECT_NEAR(pieces.Back().GetEndNorth(), 6000.0, 1e-3);
    EXPECT_NEAR(pieces.Back().GetEndEast(), 8000.0, 1e-3);
    CurvedSegmentGeometry::SplitSegment(pieces, s, 0);
    EXPECT_EQ(pieces.Size(), 1u);

    CurvedTrackLineSegment r = s;
    CurvedSegmentGeometry::ReverseSegment(r);
    EXPECT_NEAR(std::fmod(r.GetHeading() - s.GetHeading() + 360.0, 360.0), 180.0, 1e-4);
    EXPECT_EQ(CurvedSegmentGeometry::ScaleByLengthRatio(3.0, Segment(0, 0, 10, 0), s), 3000.0);
    EXPECT_EQ(CurvedSegmentGeometry::ScaleByLengthRatio(3.0, Segment(1, 1, 1, 1), s), 0.0);
}

TEST(CurvatureClassTest, HeadingDifferenceIsPositiveClockwise)
{
    double d = 0.0;
    CurvatureClass::HeadingDifference(350.0 / kDegreesPerRadian, 10.0 / kDegreesPerRadian, d);
    EXPECT_NEAR(d * kDegreesPerRadian, 20.0, 1e-9);
    CurvatureClass::HeadingDifference(10.0 / kDegreesPerRadian, 350.0 / kDegreesPerRadian, d);
    EXPECT_NEAR(d * kDegreesPerRadian, -20.0, 1e-9);
    CurvatureClass::HeadingDifference(-1.0, 1.0, d);
    EXPECT_EQ(d, 0.0);
}

TEST(CurvatureClassTest, StraightAndLeftTurningCurves)
{
    CurvatureClass straight;
    const CurvedTrackLineSegment s1 = Segment(0, 0, 10000, 0);
    const CurvedTrackLineSegment s2 = Segment(10000, 0, 20000, 0);
    ASSERT_EQ(straight.Compute(3, s1, s2, 5000.0, 100.0, false), 1);
    EXPECT_EQ(straight.GetCurvature(), 0.0f);
    EXPECT_EQ(straight.GetHeadingDeviation(), 0.0);
    EXPECT_EQ(straight.GetLateralOffset(), 0.0);

    // The next segment turns 10 degrees left (to heading 350).
    const double turn = 10.0 / kDegreesPerRadian;
    const CurvedTrackLineSegment left = Segment(10000, 0, 10000 + 8000 * std::cos(turn), -8000 * std::sin(turn));
    CurvatureClass curve;
    float previous = -1.0f;
    for (double along : {0.0, 2500.0, 5000.0, 7500.0, 10000.0}) {
        curve.Reset();
        ASSERT_EQ(curve.Compute(3, s1, left, along, 0.0, false), 1);
        EXPECT_GE(curve.GetCurvature(), previous) << along;
        previous = curve.GetCurvature();
    }
    // At the segment's end: the turn over the mean of the two lengths, in
    // degrees per metre.
    EXPECT_NEAR(previous, 10.0 / 9.0, 1e-4);
    EXPECT_GT(previous, 0.0f);

    // Too far off the line, or a single segment: nothing, and a new window.
    EXPECT_EQ(curve.Compute(3, s1, left, 5000.0, 100000.0, false), 0);
    EXPECT_EQ(curve.GetCurvature(), 0.0f);
    EXPECT_EQ(curve.Compute(1, s1, left, 5000.0, 0.0, false), 0);
}

}  // namespace
