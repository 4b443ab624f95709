#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "DebugHistory/DebugHistory.hpp"
#include "TestPositions.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TrackAndError/ExtentPathCreator.hpp"
#include "TrackAndError/RegionTransitionFinder.hpp"
#include "TrackAndError/PathManager.hpp"
#include "TrackAndError/PathStraight.hpp"
#include "TrackAndError/TransitionMonitor.hpp"

namespace {

constexpr std::uint16_t kIntoHeadland = 0x004;   // 2 -> 0
constexpr std::uint16_t kOutOfHeadland = 0x010;  // 0 -> 2

DebugHistory& TestLog()
{
    static DebugHistory s_log("Monitor test", 256, false, true);
    return s_log;
}

TEST(TransitionMonitorTest, IntersectionAngleToTheRightOfThePath)
{
    TransitionMonitor monitor(0x84, 0x30, 0xA0, TestLog());
    struct Case {
        double path, boundary, angle, foldedPath, foldedBoundary;
    } cases[] = {
        {10.0, 100.0, 90.0, 10.0, 100.0},
        {100.0, 10.0, 90.0, 100.0, 10.0},
        {45.0, 45.0, 180.0, 45.0, 45.0},
        {190.0, 280.0, 90.0, 10.0, 100.0},
        {0.0, 180.0, 180.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        double p = c.path, b = c.boundary;
        EXPECT_DOUBLE_EQ(monitor.GetIntersectionAngle(p, b), c.angle) << c.path << " / " << c.boundary;
        EXPECT_DOUBLE_EQ(p, c.foldedPath);
        EXPECT_DOUBLE_EQ(b, c.foldedBoundary);
    }
    EXPECT_NE(testsupport::HistoryText(TestLog()).find("GetIntersectionAngle: Angle to right of PathAB is: 90.0000000"),
              std::string::npos);
}

// A path manager in the straight mode whose active pass was just laid: the
// monitors see a new path and refresh.
class MonitorOnAPass : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager.SetTrackingMode(2);
        // Set first: new implement dimensions reset list 0.
        // Square on, the leading and trailing edges lie 2.5 m from the point.
        ImplementDimensions implement;
        implement.inlineFrontOffset = 500.0;
        implement.length = 5000.0;
        implement.inlineControlPointOffset = 3000.0;
        implement.workingWidth = 6000.0;
        creator.SetImplementDimensions(implement);
        ASSERT_NEAR(std::fabs(creator.GetCornerCrossingDistance(90.0, true)), 2500.0, 1e-9);
        ASSERT_NEAR(std::fabs(creator.GetCornerCrossingDistance(90.0, false)), 2500.0, 1e-9);
        pass = dynamic_cast<PathStraight*>(manager.GetPath(0, 0));
        ASSERT_NE(pass, nullptr);
        ASSERT_TRUE(a.OffsetAlongHeading(b, 100000.0, 0.0f));
        ASSERT_TRUE(pass->SetReferencePosition(a));
        ASSERT_TRUE(pass->SetLine(a, b, true, 0.0f, 0));
        activeId = std::int32_t(pass->GetPathId());
        monitor.Initialize(&manager, &finder, &creator);
        TestLog().Clear();
        monitor.CheckPathChanges();
        ASSERT_TRUE(monitor.IsRefreshPending()) << testsupport::HistoryText(TestLog());
        ASSERT_NE(testsupport::HistoryText(TestLog()).find("Active path is new, clear and refresh intersections"),
                  std::string::npos);
    }

    // A classified crossing of the active pass, square on.
    PathIntersection Crossing(std::uint16_t code, double distance)
    {
        PathIntersection r;
        r.valid = 1;
        r.id = monitor.Intersections().NextId();
        r.pathId = activeId;
        r.distance = distance;
        r.alongDistance = distance;
        // Crossings at one place are one crossing to the store.
        EXPECT_TRUE(a.OffsetAlongHeading(r.position, distance, 0.0f));
        r.pathHeading = 0.0;
        r.boundaryEdgeHeading = 90.0;
        r.transitionCode = code;
        return r;
    }

    void Insert(const PathIntersection& r, int group) { ASSERT_TRUE(monitor.Intersections().InsertIntersection(0, r, group)); }

    PathManager manager;
    ExtentPathCreator creator{&manager};
    RegionTransitionFinder finder;
    TransitionMonitor monitor{0x84, 0x30, 0xA0, TestLog()};
    PathStraight* pass = nullptr;
    const GPSPosition a = MillimetrePosition(45.0, -93.0);
    GPSPosition b{GPSPosition::UNITS_MILLIMETRES};
    std::int32_t activeId = 0;
};

// What a path update leads to: whether the crossings are looked at again,
// and whether the ones known so far are thrown away first (only when the
// pass itself was laid anew).
TEST_F(MonitorOnAPass, PathChangesDecideTheRefresh)
{
    const auto lay = [this] { ASSERT_TRUE(pass->SetLine(a, b, true, 0.0f, 0)); };
    const auto layAnew = [this] {
        pass->Reset();
        ASSERT_TRUE(pass->SetReferencePosition(a));
        ASSERT_TRUE(pass->SetLine(a, b, true, 0.0f, 0));
    };
    // The machine's own pass (list 1) changes while the implement's active
    // pass stays as it was.
    const auto changeAnotherList = [this] {
        auto* machinePass = dynamic_cast<PathStraight*>(manager.GetPath(1, 0));
        ASSERT_NE(machinePass, nullptr);
        ASSERT_TRUE(machinePass->SetReferencePosition(a));
        ASSERT_TRUE(machinePass->SetLine(a, b, true, 0.0f, 1));
    };
    // The turn after the pass becomes usable: a new path.
    const auto layTheTurn = [this] {
        PathBase* turn = manager.GetPath(0, 1);
        ASSERT_NE(turn, nullptr);
        ASSERT_EQ(turn->GetPathType(), PATH_BOUNDARY_TURN);
        turn->Reset();
        ASSERT_TRUE(turn->SetReferencePosition(a));
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        bool refresh;
        const char* line;  // the decision's log line, null for none
        bool cleared;
    } cases[] = {
        {"nothing changed", [] {}, false, nullptr, false},
        {"the refresh is still pending",
         [&] {
             lay();
             monitor.CheckPathChanges();
         },
         true, nullptr, false},
        {"the active pass was laid anew", layAnew, true, "Active path is new, clear and refresh intersections", true},
        {"the active pass was moved", lay, true, "Active path is modified, refresh intersections", false},
        {"the next path is new",
         [&] {
             layTheTurn();
             changeAnotherList();
         },
         true, "Next path is new, refresh intersections", false},
        {"another path changed, the next one is old",
         [&] {
             layTheTurn();
             manager.ClearPending();
             changeAnotherList();
         },
         false, nullptr, false},
        {"another path changed, no usable next path", changeAnotherList, false,
         "Error: Active path not new or modified, next path is NULL", false},
        {"the active pass is not usable", [this] { pass->Reset(); }, false, "Error: Active path was NULL", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The state after a cycle that used the paths: nothing pending, the
        // active pass acknowledged and usable, the turn after it not yet.
        monitor.ClearRefresh();
        layAnew();
        manager.GetPath(0, 1)->Reset();
        manager.ClearPending();
        ASSERT_FALSE(manager.CheckPending());
        c.change();
        Insert(Crossing(kIntoHeadland, 3000.0), IntersectClass::AHEAD);
        TestLog().Clear();

        monitor.CheckPathChanges();
        const std::string log = testsupport::HistoryText(TestLog());
        EXPECT_EQ(monitor.IsRefreshPending(), c.refresh) << log;
        if (c.line != nullptr) {
            EXPECT_NE(log.find(c.line), std::string::npos) << log;
        }
        EXPECT_EQ(log.find('\n') != std::string::npos, c.line != nullptr) << "one line for a decision: " << log;
        PathIntersection kept;
        monitor.Intersections().GetAhead(0, 0, kept);
        EXPECT_EQ(kept.valid == 0, c.cleared);
        monitor.Intersections().Clear();
    }
}

TEST_F(MonitorOnAPass, CloseEntryAndExitCancelEachOther)
{
    Insert(Crossing(kIntoHeadland, 3000.0), IntersectClass::AHEAD);
    Insert(Crossing(kOutOfHeadland, 5000.0), IntersectClass::AHEAD);
    monitor.ComputeOffsets(nullptr);
    for (int n : {0, 1}) {
        PathIntersection r;
        monitor.Intersections().GetAhead(0, n, r);
        ASSERT_EQ(r.valid, 1) << n;
        EXPECT_EQ(r.ignored, 1) << n << ": |5 - 3| = 2 m is less than 2.5 + 2.5";
        EXPECT_NEAR(std::fabs(r.transitionOffset), 2500.0, 1e-9) << n;
    }
}

TEST_F(MonitorOnAPass, FarApartEntryAndExitStand)
{
    Insert(Crossing(kIntoHeadland, 3000.0), IntersectClass::AHEAD);
    Insert(Crossing(kOutOfHeadland, 9000.0), IntersectClass::AHEAD);
    monitor.ComputeOffsets(nullptr);
    for (int n : {0, 1}) {
        PathIntersection r;
        monitor.Intersections().GetAhead(0, n, r);
        EXPECT_EQ(r.ignored, 0) << n;
    }
}

// Without a region finder that knows the field nothing is placed: every new
// crossing is handed back cancelled, and nothing is handed over.
TEST_F(MonitorOnAPass, UnplacedCrossingsAreCancelled)
{
    Insert(Crossing(0, 4000.0), IntersectClass::AHEAD);
    PathIntersectionList handOver;
    monitor.ClassifyIntersections(&handOver);
    PathIntersection r;
    monitor.Intersections().GetAhead(0, 0, r);
    EXPECT_EQ(r.transitionCode, 0);
    EXPECT_EQ(r.ignored, 1);
    EXPECT_TRUE(handOver.empty());
}

TEST_F(MonitorOnAPass, ReportsTheNextAndTheLastTransition)
{
    struct Case {
        const char* what;
        double futureOffset, futureDistance;  // the first record ahead
        bool withSecondAhead;
        std::uint32_t futureCode;
        double futureReported;
        std::uint32_t pastCode;
        double pastReported;
    } cases[] = {
        {"ahead by its offset", 1000.0, 4000.0, true, kIntoHeadland, 5000.0, kOutOfHeadland, 1500.0},
        {"offset makes it passed", -4500.0, 4000.0, true, kOutOfHeadland, 11000.0, kIntoHeadland, 500.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        monitor.Intersections().Clear();
        PathIntersection f1 = Crossing(kIntoHeadland, c.futureDistance);
        f1.transitionOffset = c.futureOffset;
        Insert(f1, IntersectClass::AHEAD);
        PathIntersection f2 = Crossing(kOutOfHeadland, 10000.0);
        f2.transitionOffset = 1000.0;
        Insert(f2, IntersectClass::AHEAD);
        PathIntersection p1 = Crossing(kOutOfHeadland, 2000.0);
        p1.alongDistance = -2000.0;
        p1.transitionOffset = 500.0;
        Insert(p1, IntersectClass::PASSED);

        const TransitionReport report = monitor.GetTransitions();
        EXPECT_EQ(report.futureTransition, c.futureCode);
        // Distances come from the pass's geometry, not from the records.
        EXPECT_NEAR(report.futureDistance, c.futureReported, 1e-6);
        EXPECT_EQ(report.futureValid, 1);
        EXPECT_EQ(report.pastTransition, c.pastCode);
        EXPECT_NEAR(report.pastDistance, c.pastReported, 1e-6);
        EXPECT_EQ(report.pastValid, 1);
    }
    // The passed future record is now marked so.
    PathIntersection first;
    monitor.Intersections().GetAhead(0, 0, first);
    EXPECT_EQ(first.reported, 1);
}

TEST_F(MonitorOnAPass, PassedGroupRunsMostRecentFirst)
{
    IntersectClass& store = monitor.Intersections();
    PathIntersection older = Crossing(kIntoHeadland, 5000.0);
    older.alongDistance = 1000.0;
    PathIntersection newer = Crossing(kOutOfHeadland, 1000.0);
    newer.alongDistance = 5000.0;
    Insert(older, IntersectClass::PASSED);
    Insert(newer, IntersectClass::PASSED);
    PathIntersection r;
    store.GetPassed(0, 0, r);
    EXPECT_EQ(r.id, newer.id);
    PathIntersectionList all;
    EXPECT_FALSE(store.Update(0, all, false, false));
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].id, older.id) << "reported from the oldest passed crossing on";
    store.SetTransition(0, 999, true, 1, 0.0);  // unknown ids change nothing
    store.GetPassed(0, 0, r);
    EXPECT_EQ(r.ignored, 0);
}

} // namespace
