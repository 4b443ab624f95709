#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "CurvedTrack/CurvedTrackLogs.hpp"
#include "Chains.hpp"
#include "CurvedTrack/NavigateCurvedTrack.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "TestSupport/HistoryText.hpp"

namespace {

std::string Log() { return testsupport::HistoryText(TrackAndErrorCurvedTrackLog()); }

class TightTurns : public ::testing::Test {
protected:
    void SetUp() override
    {
        navigator.CreatePoints();
        TrackAndErrorCurvedTrackLog().Clear();
    }
    void TearDown() override { navigator.DeletePoints(); }

    NavigateCurvedTrack navigator;
};

TEST(TightTurnArcPoints, AnInchOfChordDepthSetsTheCount)
{
    struct Case {
        double radius;
        std::uint32_t points;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {{nan, 0},   {-100.0, 0}, {0.0, 0},    {25.4, 0},  {25.5, 1},    {50.0, 1},
                          {86.7, 1},  {86.8, 2},   {100.0, 2},  {500.0, 4}, {5000.0, 6},  {1e6, 6}};
    for (const Case& c : cases)
        EXPECT_EQ(NavigateCurvedTrack::ArcPointCount(c.radius), c.points) << c.radius;
}

TEST_F(TightTurns, TheTurnCircleLiesOnTheSideOfTheTranslatedPass)
{
    double signedRadius = 0.0;
    navigator.PlaceTurnCircle(2000.0, 90.0, signedRadius, false);
    EXPECT_DOUBLE_EQ(signedRadius, -2000.0);
    navigator.PlaceTurnCircle(2000.0, 270.0, signedRadius, false);
    EXPECT_DOUBLE_EQ(signedRadius, 2000.0);
    // Kept as given, the side is not turned round.
    navigator.PlaceTurnCircle(2000.0, 270.0, signedRadius, true);
    EXPECT_DOUBLE_EQ(signedRadius, 2000.0);
}

TEST_F(TightTurns, TheCheckAlsoCoversTheOldSegmentsWithinThreeRadii)
{
    CurveTrackSegmentContainer chain;
    for (int i = 0; i < 10; ++i)
        chain.PushBack(Segment(0.0, 1000.0 * i, 0.0, 1000.0 * (i + 1), i + 1));
    bool applied = true;
    EXPECT_EQ(navigator.SmoothTightTurns(chain, 5, 1000.0, applied), 10u);
    EXPECT_FALSE(applied);
    // Segments 4, 3 and 2 make up 3000 mm: checking starts at index 2, with
    // 10 - 2 - 1 corners to look at.
    EXPECT_NE(Log().find("DSGCV085 checking 7"), std::string::npos);
    EXPECT_EQ(chain.Size(), 10u);
    EXPECT_TRUE(Connected(chain));
}

// North to T = (0, 10000), then a U-turn far too tight to drive: 50 mm west,
// 100 mm back east a hair south of T, and south again.
CurveTrackSegmentContainer UTurn(double dip)
{
    CurveTrackSegmentContainer chain;
    chain.PushBack(Segment(0.0, -5000.0, 0.0, 0.0, 10));
    chain.PushBack(Segment(0.0, 0.0, 0.0, 10000.0, 11));
    chain.PushBack(Segment(0.0, 10000.0, -50.0, 10000.0 - dip, 12));
    chain.PushBack(Segment(-50.0, 10000.0 - dip, 50.0, 10000.0 - dip, 13));
    chain.PushBack(Segment(50.0, 10000.0 - dip, 50.0, 0.0, 14));
    return chain;
}

TEST_F(TightTurns, ATooTightTurnBecomesChordsOfTheArcToTheFartherCrossing)
{
    const double radius = 3000.0;
    // The way back crosses the turn's test circle 9.5 mm west and 11.5 mm east
    // of T: the arc runs to the farther crossing.
    const double dip = 10.5 * 10.5 / (2.0 * radius);
    CurveTrackSegmentContainer chain = UTurn(dip);
    navigator.SetSegmentCount(static_cast<std::uint32_t>(chain.Size()));
    bool applied = false;
    const std::uint32_t count = navigator.SmoothTightTurnAt(chain, 1, radius, applied);
    ASSERT_TRUE(applied) << Log();
    ASSERT_EQ(count, chain.Size());
    EXPECT_TRUE(Connected(chain));
    // Segment 1 still ends at T; two chords replace segment 2; segment 3
    // starts at the arc's end.
    ASSERT_EQ(chain.Size(), 6u);
    EXPECT_EQ(chain.IdAt(2), 999995);
    EXPECT_EQ(chain.IdAt(3), 999995);
    EXPECT_EQ(chain.IdAt(4), 13);
    EXPECT_EQ(chain.BackId(), 14);
    EXPECT_DOUBLE_EQ(chain.At(1).GetEndNorth(), 10000.0);
    const double xEast = chain.At(4).GetStartEast();
    const double xNorth = chain.At(4).GetStartNorth();
    EXPECT_NEAR(xEast, 11.5, 0.1);  // the other crossing lies near -9.5
    EXPECT_NEAR(xNorth, 10000.0 - dip, 0.01);

    // The arc turns right (the signed radius is -R): its centre lies R to the
    // right of the chord from T to the arc's end, and every chord end on the
    // circle.
    const double tEast = 0.0, tNorth = 10000.0;
    const double chord = std::hypot(xEast - tEast, xNorth - tNorth);
    const double toCentre = std::sqrt(radius * radius - chord * chord / 4.0);
    const double centreEast = (tEast + xEast) / 2.0 + toCentre * (xNorth - tNorth) / chord;
    const double centreNorth = (tNorth + xNorth) / 2.0 - toCentre * (xEast - tEast) / chord;
    for (std::size_t i = 2; i <= 3; ++i) {
        EXPECT_NEAR(std::hypot(chain.At(i).GetStartEast() - centreEast, chain.At(i).GetStartNorth() - centreNorth),
                    radius, 0.01);
        EXPECT_NEAR(std::hypot(chain.At(i).GetEndEast() - centreEast, chain.At(i).GetEndNorth() - centreNorth),
                    radius, 0.01);
    }
}

TEST_F(TightTurns, ARadiusTooSmallForAChordLeavesTheCornerAlone)
{
    const double dip = 10.5 * 10.5 / (2.0 * 3000.0);
    for (const double radius : {50.0, 25.4, 0.0, std::numeric_limits<double>::quiet_NaN()}) {
        CurveTrackSegmentContainer chain = UTurn(dip);
        const CurveTrackSegmentContainer before = chain;
        navigator.SetSegmentCount(static_cast<std::uint32_t>(chain.Size()));
        bool applied = false;
        EXPECT_EQ(navigator.SmoothTightTurns(chain, 2, radius, applied), 5u) << radius;
        EXPECT_FALSE(applied);
        ASSERT_EQ(chain.Size(), before.Size());
        for (std::size_t i = 0; i < chain.Size(); ++i) {
            EXPECT_EQ(chain.IdAt(i), before.IdAt(i));
            EXPECT_DOUBLE_EQ(chain.At(i).GetEndEast(), before.At(i).GetEndEast());
            EXPECT_DOUBLE_EQ(chain.At(i).GetEndNorth(), before.At(i).GetEndNorth());
        }
    }
}

TEST(TightTurnWorkPoints, WithoutThemSmoothingIsSkipped)
{
    TrackAndErrorCurvedTrackLog().Clear();
    NavigateCurvedTrack navigator;
    CurveTrackSegmentContainer chain = UTurn(0.02);
    bool applied = true;
    EXPECT_EQ(navigator.SmoothTightTurns(chain, 2, 3000.0, applied), 5u);
    EXPECT_FALSE(applied);
    EXPECT_NE(Log().find("skipped"), std::string::npos);
    // Created and deleted twice over is harmless.
    navigator.CreatePoints();
    navigator.CreatePoints();
    navigator.DeletePoints();
    navigator.DeletePoints();
}

}  // namespace
