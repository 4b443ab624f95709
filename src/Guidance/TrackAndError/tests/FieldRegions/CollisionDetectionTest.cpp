#include <string>

#include <gtest/gtest.h>

#include "DebugHistory/DebugHistory.hpp"
#include "TestSupport/TestField.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TrackAndError/CollisionDetection.hpp"
#include "TrackAndError/PathBoundaryTurn.hpp"
#include "TrackAndError/PathManager.hpp"
#include "TrackAndError/PathStraight.hpp"
#include "TrackAndError/RegionTransitionFinder.hpp"
#include "TrackAndError/TrackAndErrorLogs.hpp"

namespace {

using namespace fieldtest;

const Ring kSquare{{0, 0}, {100, 0}, {100, 100}, {0, 100}};

// The machine drives north in a 100 m square field. Each padded extent list
// and the implement's list hold a pass of their own, a few metres apart; a
// pass's along distance is counted from its point A.
class CollisionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager.SetTrackingMode(2);
        field.Add(BR_Boundary::BOUNDARY_TYPE_EXTERIOR, false, kSquare);
        rectangle = field.Rectangle({0, 0}, {100, 100});
        finder.Initialize();
        finder.SetBoundaryCollection(field.List());
        detection.Initialize(&manager, &finder);
        detection.SetBoundaries(&rectangle, field.List());
        const struct {
            int list;
            double east;
        } passes[] = {{0, 50}, {10, 45}, {11, 55}, {6, 48}, {7, 52}};
        for (const auto& p : passes)
            Lay(p.list, {p.east, 20}, 10000.0);
    }

    PathStraight& Pass(int list) { return *dynamic_cast<PathStraight*>(manager.GetPath(list, 0)); }

    // A pass north from a, guided along from it.
    void Lay(int list, const Metres& a, double along)
    {
        PathStraight& pass = Pass(list);
        pass.Reset();
        const GPSPosition pa = At(a), pb = At({a.east, a.north + 10});
        ASSERT_TRUE(pass.SetReferencePosition(pa));
        ASSERT_TRUE(pass.SetLine(pa, pb, true, 0.0f, 0));
        pass.SetAlongDistance(along);
    }

    // A boundary turn of the given length after the list's pass, north of the field.
    void AddTurn(int list, double length)
    {
        auto* turn = dynamic_cast<PathBoundaryTurn*>(manager.GetPath(list, 1));
        ASSERT_NE(turn, nullptr);
        ASSERT_TRUE(turn->SetReferencePosition(At({50, 120})));
        CurvedTrackLineSegment segment;
        segment.SetStart(0.0, 0.0);
        segment.SetEnd(length, 0.0);
        ASSERT_TRUE(turn->AppendSegment(segment, true));
    }

    // One fix, as the task runs it.
    CollisionRecord Cycle()
    {
        detection.CheckPathChange();
        detection.FilterIntersectionPoints();
        manager.ClearPending();
        CollisionRecord record;
        detection.FindCollision(record);
        return record;
    }

    PathManager manager;
    TestField field;
    BR_MinimumBoundingRectangle rectangle;
    RegionTransitionFinder finder;
    CollisionDetection detection;
};

TEST_F(CollisionTest, NothingForFourFixesAfterAPathChange)
{
    for (int fix = 0; fix < 4; ++fix) {
        const CollisionRecord r = Cycle();
        EXPECT_EQ(r.computed, 0) << fix;
        EXPECT_EQ(r.collisionFound, 0) << fix;
    }
    CollisionDetectionLog().Clear();
    CollisionRecord r = Cycle();
    EXPECT_EQ(r.computed, 1);
    EXPECT_EQ(r.collisionFound, 1);
    // 80 m from A to the north edge, 10 m of it driven.
    EXPECT_NEAR(r.collisionDistance, 70000.0, 5.0);
    EXPECT_EQ(r.turnExists, 0);
    EXPECT_EQ(r.turnEndDistance, -1.0);
    EXPECT_EQ(r.insideField, 1);
    EXPECT_NE(testsupport::HistoryText(CollisionDetectionLog()).find("Collision found = 1"), std::string::npos);

    // Driving on shortens the distance without a new search.
    for (int list : CollisionDetection::PADDED_LISTS)
        Pass(list).SetAlongDistance(25000.0);
    r = Cycle();
    EXPECT_NEAR(r.collisionDistance, 55000.0, 5.0);

    // A new pass on the machine's padded path starts the filtering again.
    Lay(10, {45, 20}, 10000.0);
    for (int fix = 0; fix < 4; ++fix)
        EXPECT_EQ(Cycle().computed, 0) << fix;
    EXPECT_EQ(Cycle().collisionFound, 1);
}

// 10 m to the edge on one padded path, which has no turn, against 30 m on
// another whose turn ends 40 m away: the crossing the turn drives into wins.
TEST_F(CollisionTest, ACrossingBeforeATurnEndWinsOverANearerOne)
{
    Lay(10, {45, 20}, 70000.0);
    Lay(11, {55, 20}, 50000.0);
    ASSERT_TRUE(Pass(11).SetEnd(At({55, 105})));
    AddTurn(11, 5000.0);
    Lay(6, {48, 20}, 20000.0);
    Lay(7, {52, 20}, 20000.0);
    CollisionRecord r;
    for (int fix = 0; fix < 5; ++fix)
        r = Cycle();
    ASSERT_EQ(r.collisionFound, 1);
    EXPECT_NEAR(r.collisionDistance, 30000.0, 5.0);
    EXPECT_NEAR(r.turnEndDistance, 40000.0, 5.0);
    EXPECT_EQ(r.turnExists, 1);
}

TEST_F(CollisionTest, AnEnteringCrossingMeansNotInsideTheField)
{
    // One corner of the machine is still south of the field.
    Lay(6, {48, -20}, 10000.0);
    CollisionRecord r;
    for (int fix = 0; fix < 5; ++fix)
        r = Cycle();
    EXPECT_EQ(r.collisionFound, 1) << "the north edge is still ahead on every padded path";
    EXPECT_EQ(r.insideField, 0);
}

TEST_F(CollisionTest, NoCrossingsFindNothingAndAreNotInside)
{
    detection.SetBoundaries(&rectangle, {});
    CollisionRecord r;
    for (int fix = 0; fix < 5; ++fix)
        r = Cycle();
    EXPECT_EQ(r.computed, 1);
    EXPECT_EQ(r.collisionFound, 0);
    EXPECT_EQ(r.insideField, 0);
}

} // namespace
