#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <gtest/gtest.h>

#include "DebugHistory/DebugHistory.hpp"
#include "GuidanceData/ABLineMasterWriter.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "IPC/IPCMessage.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/TestField.hpp"
#include "TrackAndError/BoundaryTurnCreator.hpp"
#include "TrackAndError/BoundaryTurnTrackTask.hpp"
#include "TrackAndError/ExtentPathCreator.hpp"
#include "TrackAndError/GuidanceCurvedPredictedSegments.hpp"
#include "TrackAndError/IPCDataObjectContainer.hpp"
#include "TrackAndError/ImplementGuidanceTask.hpp"
#include "TrackAndError/PathBoundaryTurn.hpp"
#include "TrackAndError/PathManager.hpp"
#include "TrackAndError/PathMapHelper.hpp"
#include "TrackAndError/PathStraight.hpp"
#include "TrackAndError/RegionTransitionFinder.hpp"
#include "TrackAndError/StraightTrackTask.hpp"
#include "TrackAndError/TrackAndErrorData.hpp"
#include "TrackAndError/TrackAndErrorLogs.hpp"
#include "TrackAndError/TransitionMonitor.hpp"

namespace {

using namespace fieldtest;
namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BLine = bg::model::linestring<BPoint>;

constexpr double kSpacing = 3000.0;

// The map support's side of the predicted segments: the count of the last
// update it was sent.
class MapHost : public PathMapHost {
public:
    MapHost() : queue(MsgQCreate(32, 256)) {}
    ~MapHost() { MsgQDelete(queue); }
    GuidanceCurvedPredictedSegments* GetCurvedPredictedSegmentsObject() const override
    {
        return segments.GetCurrentObject();
    }
    std::uint32_t GetClientQueue(std::uint32_t client) const override { return client == 1 ? queue : 0; }

    // -1 when nothing was sent.
    int LastCount()
    {
        int count = -1;
        std::uint8_t m[256];
        while (MsgQReceive(queue, m, sizeof m, 0) > 0)
            count = int(GuidanceCurvedPredictedSegmentsReader(m).GetNumPredictedSegments());
        return count;
    }

    std::uint32_t queue;
    IPCDataObjectContainer<GuidanceCurvedPredictedSegments, 5> segments{MT_GUIDANCE_CURVED_PREDICTED_SEGMENTS};
};

double DistanceAlong(const GPSPosition& from, const GPSPosition& to, float heading)
{
    double north = 0.0, east = 0.0;
    EXPECT_TRUE(from.GetNorthEastOffsetTo(to, north, east));
    const double h = double(heading) / GPSPosition::DEGREES_PER_RADIAN;
    return north * std::cos(h) + east * std::sin(h);
}

// The square field with its 20 m headland, the machine driving its line north
// (or south) through the origin toward the headland, and everything the task
// runs each fix: the straight mode, the extent paths and the headland
// monitor, so that the creator meets them as they are at a confirmation.
struct TurnWorld {
    TurnWorld()
    {
        GetSystemTrackAndErrorData().Reset();
        BoundaryTurnCreatorLog().ResetAndStart();
        SquareField().AddTo(field, collection);
        std::vector<BR_Boundary*> headlands;
        for (BR_Boundary* b : collection.GetBoundaries())
            if (b != nullptr && b->IsHeadland())
                headlands.push_back(b);
        finder.Initialize();
        finder.SetBoundaryCollection(collection.GetBoundaries());
        monitor.Initialize(&manager, &finder, &extent);
        monitor.SetBoundaries(&collection.GetExtent(), headlands);
        turnMode.SetMachineTurnRadius(5000.0);
        turnMode.SetImplementTurnRadius(6000.0);
        helper.SetTask(&host);
        creator.Initialize(&manager, &extent, &monitor, &turnMode, &implementGuidance, &helper);
        creator.SetTrackingMode(&straight);
    }

    // Dimensions first: new ones lay the implement's paths anew.
    void Equip(double implementInline)
    {
        extent.SetMachineDimensions(SquareField::Machine());
        ImplementDimensions implement = SquareField::Implement();
        implement.inlineControlPointOffset = implementInline;
        extent.SetImplementDimensions(implement);
        trail = implementInline + SquareField::Machine().inlineConnectionPointOffset +
                SquareField::Machine().inlineReceiverOffset;
    }

    // Straight tracking on the line north through the origin, driven from
    // `from` metres to `to` metres north, one fix per metre, each followed
    // by what the task does after a navigation.
    void Drive(double east, double from, double to)
    {
        ABLineMasterWriter w(&master);
        w.SetMethod(ABLINE_METHOD_HEADING);
        w.SetAPoint(At({0, 0}));
        w.SetHeading(0.0f);
        ASSERT_EQ(w.Complete(), ABLINE_SAVE_SUCCESS);
        if (manager.GetTrackingMode() != 2) {
            manager.SetTrackingMode(2);
            straight.SetTrackSpacing(kSpacing);
            straight.SetABLine(&master);
            straight.SetCurrentPath(manager.GetPath(1, 0));
        }
        const double step = to > from ? 1.0 : -1.0;
        for (double north = from; step * (to - north) >= 0.0; north += step) {
            ASSERT_TRUE(straight.Navigate(AtHeading({east, north}, step > 0 ? 0.0f : 180.0f))) << north;
            extent.Update();
            monitor.CheckPathChanges();
            PathIntersectionList handOver;
            monitor.ClassifyIntersections(&handOver);
            monitor.ComputeOffsets(nullptr);
            monitor.GetTransitions();
            manager.ClearPending();
        }
        crossing = monitor.GetBoundaryCrossing();

        ASSERT_NE(crossing.boundary, nullptr) << "no headland crossing ahead"
                                              << testsupport::HistoryText(HeadlandTransitionLog());
        BoundaryTurnCreatorLog().ResetAndStart();
        host.LastCount();
    }

    PathStraight* Straight(int list, int k) { return dynamic_cast<PathStraight*>(manager.GetPath(list, k)); }
    PathBoundaryTurn* Turn(int list) { return dynamic_cast<PathBoundaryTurn*>(manager.GetPath(list, 1)); }
    std::string Log() { return testsupport::HistoryText(BoundaryTurnCreatorLog()); }

    TestField field;
    BR_BoundaryCollection collection;
    PathManager manager;
    ExtentPathCreator extent{&manager};
    RegionTransitionFinder finder;
    TransitionMonitor monitor{0x84, 0x30, 0xA0, HeadlandTransitionLog()};
    StraightTrackTask straight;
    BoundaryTurnTrackTask turnMode;
    ImplementGuidanceTask implementGuidance;
    MapHost host;
    PathMapHelper helper;
    BoundaryTurnCreator creator;
    ABLineMaster master;
    BoundaryIntersection crossing;
    double trail = 0.0;
};

class TurnCreatorTest : public ::testing::Test, protected TurnWorld {};

// The implement's turn starts the effective start offset (5.5 mm less the
// given one) before the crossing, and then the machine-to-implement distance
// further back along the pass, where the implement's pass now ends.
TEST(TurnCreatorCases, TheStartOffsetPlacesTheImplementsTurnStart)
{
    const struct Case {
        double startOffset;
        double beforeCrossing;  // before the trail move
    } cases[] = {{5.5, 0.0}, {0.0, 5.5}, {-100.0, 105.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startOffset);
        TurnWorld w;
        ASSERT_NO_FATAL_FAILURE(w.Equip(3000.0));
        ASSERT_NO_FATAL_FAILURE(w.Drive(0.2, 95.0, 110.0));
        ASSERT_TRUE(w.creator.CreateBoundaryTurn(1, 2, c.startOffset, 5.5)) << w.Log();
        const PathStraight* implementPass = w.Straight(0, 0);
        ASSERT_NE(implementPass, nullptr);
        EXPECT_NEAR(DistanceAlong(implementPass->GetEndPosition(), w.crossing.position, 0.0f),
                    c.beforeCrossing + w.trail, 1e-3);
        EXPECT_NE(w.Log().find("TurnStart (implement)"), std::string::npos);
        EXPECT_TRUE(w.Turn(0)->IsValid());
        EXPECT_GT(w.Turn(1)->GetAheadCount(), 2u);
        EXPECT_EQ(w.Turn(0)->GetAheadCount(), w.Turn(1)->GetAheadCount());
        EXPECT_GT(w.host.LastCount(), 0) << "the map shows the turn";
    }
}

// The machine's turn ends past the next pass's crossing by the end offset
// and the end extension: the larger of the trail and twice the implement's
// inline offset.
TEST(TurnCreatorCases, TheEndExtensionIsTheLargerOfTrailAndTwiceTheInlineOffset)
{
    const struct Case {
        double implementInline;
        double extension;
    } cases[] = {{3000.0, 6000.0}, {10000.0, 20000.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.implementInline);
        TurnWorld w;
        ASSERT_NO_FATAL_FAILURE(w.Equip(c.implementInline));
        ASSERT_NO_FATAL_FAILURE(w.Drive(0.2, 95.0, 110.0));
        ASSERT_TRUE(w.creator.CreateBoundaryTurn(1, 2, 5.5, 0.0)) << w.Log();
        const PathStraight* next = w.Straight(1, 2);
        ASSERT_NE(next, nullptr);
        // The next pass meets the headland's north edge (130 m) where it runs.
        double north = 0.0, east = 0.0;
        ASSERT_TRUE(At({0, 0}).GetNorthEastOffsetTo(next->GetStartPosition(), north, east));
        EXPECT_NEAR(north, 130000.0 - 5.5 - c.extension, 1.0);
        EXPECT_NEAR(std::fabs(east), kSpacing, 1.0) << "one track over";
    }
}

TEST(TurnExtensionTest, PiecesOfAtLeastTwoFeetInStepsOfHalfTheInlineOffset)
{
    const struct Case {
        double length, implementInline;
        unsigned pieces;
    } cases[] = {
        {600.0, 0.0, 0},       // below 2 ft: none
        {1000.0, 0.0, 1},      // no step: whole 2 ft pieces
        {1300.0, 1000.0, 2},   // a step below 2 ft counts as none
        {5000.0, 2000.0, 5},   // steps of 1000
        {5001.0, 2000.0, 6},
        {20000.0, 10000.0, 7}, // the step stops at 10 ft
    };
    for (const Case& c : cases) {
        const double step = std::min(0.5 * c.implementInline, BoundaryTurnCreator::MAX_EXTENSION_STEP);
        EXPECT_EQ(BoundaryTurnCreator::CountExtensionSegments(c.length, 609.6, step), c.pieces) << c.length;
    }
}

// Each output segment ends where the chain was distance earlier: inside the
// chain by interpolation, before it along the first heading.
TEST(TurnShiftTest, TheChainFollowedBehind)
{
    CurveTrackSegmentContainer chain;
    for (const auto& [e0, n0, e1, n1] : {std::array{0.0, 0.0, 0.0, 1000.0}, std::array{0.0, 1000.0, 1000.0, 1000.0},
                                         std::array{1000.0, 1000.0, 1000.0, 0.0}}) {
        CurvedTrackLineSegment s;
        s.SetStart(e0, n0);
        s.SetEnd(e1, n1);
        chain.PushBack(s);
    }
    const struct Case {
        double distance;
        std::vector<std::array<double, 2>> ends;  // east, north
    } cases[] = {
        {0.0, {{0, 1000}, {1000, 1000}, {1000, 0}}},
        {500.0, {{0, 500}, {500, 1000}, {1000, 500}}},
        {1500.0, {{0, -500}, {0, 500}, {500, 1000}}},
        {-500.0, {{500, 1000}, {1000, 500}, {1000, -500}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        CurveTrackSegmentContainer out;
        ASSERT_TRUE(BoundaryTurnCreator::ShiftSegmentsBack(chain, c.distance, out));
        ASSERT_EQ(out.Size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(out.At(i).GetEndEast(), c.ends[i][0], 1e-3) << i;
            EXPECT_NEAR(out.At(i).GetEndNorth(), c.ends[i][1], 1e-3) << i;
            if (i > 0) {
                EXPECT_EQ(out.At(i).GetStartNorth(), out.At(i - 1).GetEndNorth());
            }
        }
    }
}

// A pass driven against its line turns at the south headland: the turn's
// start lies north of the crossing, the way the machine came.
TEST_F(TurnCreatorTest, APassDrivenAgainstItsLineSwapsTheHeadings)
{
    ASSERT_NO_FATAL_FAILURE(Equip(3000.0));
    ASSERT_NO_FATAL_FAILURE(Drive(0.2, 10.0, -8.0));
    const PathStraight* pass = Straight(1, 0);
    ASSERT_NE(pass, nullptr);
    ASSERT_FALSE(pass->IsForward());
    ASSERT_TRUE(creator.CreateBoundaryTurn(1, 2, 0.0, 5.5)) << Log();
    EXPECT_NEAR(DistanceAlong(crossing.position, Straight(0, 0)->GetEndPosition(), 0.0f), 5.5 + trail, 1e-3);
    // The next pass is driven north, from past the south crossing.
    double north = 0.0, east = 0.0;
    ASSERT_TRUE(At({0, 0}).GetNorthEastOffsetTo(Straight(1, 2)->GetStartPosition(), north, east));
    EXPECT_NEAR(north, -30000.0 + 6000.0, 1.0);
}

// The turn path is the first boundary turn one or two paths ahead of the
// machine's current one.
TEST_F(TurnCreatorTest, TheTurnIsLookedForOneOrTwoPathsAhead)
{
    const struct Case {
        int passesBeforeTurn;
        bool found;
    } cases[] = {{1, true}, {2, true}, {3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.passesBeforeTurn);
        PathManager lists;
        for (int list = 0; list < PathManager::LIST_COUNT; ++list) {
            for (int i = 0; i < c.passesBeforeTurn; ++i)
                lists.AppendPath(list, PATH_STRAIGHT);
            lists.AppendPath(list, PATH_BOUNDARY_TURN);
            lists.AppendPath(list, PATH_STRAIGHT);
        }
        BoundaryTurnCreator local;
        local.Initialize(&lists, &extent, &monitor, &turnMode, &implementGuidance, nullptr);
        local.SetTrackingMode(&straight);
        BoundaryTurnCreatorLog().ResetAndStart();
        // Settings already built leave a found turn alone.
        int k = 0;
        if (PathBoundaryTurn* turn = lists.FindBoundaryTurnAhead(1, k))
            turn->SetTurnStart(1, 2, BoundaryIntersection{});
        EXPECT_FALSE(local.CreateBoundaryTurn(1, 2, 0.0, 0.0));
        EXPECT_EQ(Log().find("**Failed to get and verify paths**") != std::string::npos, !c.found) << Log();
    }
}

// A confirmation for the turn already built changes nothing and says so
// with nothing but its settings.
TEST_F(TurnCreatorTest, ARepeatedConfirmationDoesNothing)
{
    ASSERT_NO_FATAL_FAILURE(Equip(3000.0));
    ASSERT_NO_FATAL_FAILURE(Drive(0.2, 95.0, 110.0));
    ASSERT_TRUE(creator.CreateBoundaryTurn(1, 2, 0.0, 0.0)) << Log();
    const std::size_t segments = Turn(1)->GetAheadCount();
    host.LastCount();
    BoundaryTurnCreatorLog().ResetAndStart();
    EXPECT_FALSE(creator.CreateBoundaryTurn(1, 2, 0.0, 0.0));
    const std::string log = Log();
    EXPECT_EQ(BoundaryTurnCreatorLog().GetCount(), 3u) << log;
    EXPECT_NE(log.find("Settings (tracks, direction): 1,2"), std::string::npos) << log;
    EXPECT_NE(log.find("(start offset, end offset), 5.5000000, 5.5000000"), std::string::npos) << log;
    EXPECT_EQ(Turn(1)->GetAheadCount(), segments);
    EXPECT_EQ(host.LastCount(), -1) << "nothing sent to the map";

    // Another side rebuilds it from the crossing it keeps.
    EXPECT_TRUE(creator.CreateBoundaryTurn(1, 1, 0.0, 0.0)) << Log();
    EXPECT_EQ(Log().find("BTM intersection"), std::string::npos) << "the stored crossing is used again";
}

// No tracks or no side take the turn away: both turn paths, the next
// passes and the ends set on the passes before, and the map's turn.
TEST_F(TurnCreatorTest, ZeroTracksDiscardTheTurn)
{
    ASSERT_NO_FATAL_FAILURE(Equip(3000.0));
    ASSERT_NO_FATAL_FAILURE(Drive(0.2, 95.0, 110.0));
    ASSERT_TRUE(creator.CreateBoundaryTurn(1, 2, 0.0, 0.0)) << Log();
    ASSERT_GT(host.LastCount(), 0);
    EXPECT_FALSE(creator.CreateBoundaryTurn(0, 2, 0.0, 0.0));
    for (int list : {0, 1}) {
        SCOPED_TRACE(list);
        EXPECT_EQ(Turn(list)->GetAheadCount(), 0u);
        EXPECT_FALSE(Turn(list)->IsValid());
        EXPECT_TRUE(IsUnsetDistance(Straight(list, 0)->GetEndDistance()));
        EXPECT_FALSE(Straight(list, 2)->IsValid());
    }
    EXPECT_EQ(host.LastCount(), 0);
}

// What a confirmation may not carry fails the turn at the step it would
// mislead, and nothing of a turn stays.
TEST_F(TurnCreatorTest, BadSettingsFailTheTurn)
{
    ASSERT_NO_FATAL_FAILURE(Equip(3000.0));
    ASSERT_NO_FATAL_FAILURE(Drive(0.2, 95.0, 110.0));
    const struct Case {
        std::int32_t tracks, direction;
        double startOffset, endOffset;
        const char* failure;
    } cases[] = {
        {-1, 2, 0.0, 0.0, "**Failed to create next path**"},
        {1, 3, 0.0, 0.0, "**Failed to create next path**"},
        {1, 2, NAN, 0.0, "**Failed to find start points**"},
        {1, 2, 0.0, INFINITY, "**Failed to find end points**"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure);
        BoundaryTurnCreatorLog().ResetAndStart();
        EXPECT_FALSE(creator.CreateBoundaryTurn(c.tracks, c.direction, c.startOffset, c.endOffset));
        EXPECT_NE(Log().find(c.failure), std::string::npos) << Log();
        EXPECT_EQ(Turn(1)->GetAheadCount(), 0u);
        EXPECT_EQ(host.LastCount(), 0);
    }
}

// Where the next pass meets the L-shaped field's headland: the walk along
// the ring from the first crossing's edge finds the crossing Boost.Geometry
// gives for the first edge on its way that the pass's A-B segment meets;
// when none does, the first crossing's edge is extended to meet it.
TEST(NextPathIntersectionTest, TheFirstCrossingAlongTheWalk)
{
    const LField l;
    TestField field;
    BR_Boundary* headland = field.Add(BR_Boundary::BOUNDARY_TYPE_EXTERIOR_HEADLAND, false, l.exteriorHeadland);
    ASSERT_TRUE(headland->HasPositiveArea());
    PathManager lists;
    lists.SetTrackingMode(2);
    int k = 0;
    PathBoundaryTurn* turn = lists.FindBoundaryTurnAhead(1, k);
    ASSERT_NE(turn, nullptr);
    turn->SetTurnStart(1, 1, BoundaryIntersection{});
    ExtentPathCreator extent{&lists};
    BoundaryTurnCreator creator;
    creator.Initialize(&lists, &extent, nullptr, nullptr, nullptr, nullptr);
    StraightTrackTask straight;
    creator.SetTrackingMode(&straight);
    // Finds the paths, then leaves the turn with the settings it holds.
    ASSERT_FALSE(creator.CreateBoundaryTurn(1, 1, 0.0, 0.0));
    auto* next = dynamic_cast<PathStraight*>(lists.GetPath(1, k + 1));
    ASSERT_NE(next, nullptr);

    const struct Case {
        Metres a, b;
        std::int32_t edge, direction;
        std::vector<int> walk;  // the edges in the order the walk tests them
    } cases[] = {
        // Forward from the north edge: met at once.
        {{50, 0}, {50, 200}, 4, 2, {4}},
        // From the notch's west side: forward meets the north edge next,
        // backward goes round by the east to the south edge.
        {{50, 0}, {50, 200}, 3, 2, {3, 4}},
        {{50, 0}, {50, 200}, 3, 1, {3, 2, 1, 0}},
        // A slanted pass across the notch's corner.
        {{60, 10}, {140, 120}, 2, 2, {2, 3}},
        {{60, 10}, {140, 120}, 2, 1, {2, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.edge << " " << c.direction);
        const GPSPosition a = At(c.a), b = At(c.b);
        ASSERT_TRUE(next->SetReferencePosition(a));
        ASSERT_TRUE(next->SetLine(a, b, true, a.GetHeadingTo(b), 1));
        BLine pass;
        bg::append(pass, BPoint(Longitude(c.a), Latitude(c.a)));
        bg::append(pass, BPoint(Longitude(c.b), Latitude(c.b)));
        std::vector<BPoint> expected;
        for (int edge : c.walk) {
            const Metres& p = l.exteriorHeadland[std::size_t(edge)];
            const Metres& q = l.exteriorHeadland[(std::size_t(edge) + 1) % l.exteriorHeadland.size()];
            BLine side;
            bg::append(side, BPoint(Longitude(p), Latitude(p)));
            bg::append(side, BPoint(Longitude(q), Latitude(q)));
            bg::intersection(pass, side, expected);
            if (!expected.empty())
                break;
        }
        ASSERT_EQ(expected.size(), 1u);
        const GPSPosition found = creator.FindNextPathIntersection(headland, c.edge, c.direction);
        ASSERT_TRUE(found.IsLatLonSet());
        const GPSPosition reference = At({(expected[0].x() - kOriginLongitude) * kMetresPerDegreeLongitude,
                                          (expected[0].y() - kOriginLatitude) * kMetresPerDegreeLatitude});
        EXPECT_LT(found.GetDistanceTo(reference), 1.0);
    }

    // A pass that ends short of the ring meets the edge's line.
    const GPSPosition a = At({50, 100}), b = At({50, 150});
    ASSERT_TRUE(next->SetLine(a, b, true, 0.0f, 1));
    const GPSPosition extended = creator.FindNextPathIntersection(headland, 4, 2);
    ASSERT_TRUE(extended.IsLatLonSet());
    EXPECT_LT(extended.GetDistanceTo(At({50, 180})), 1.0);

    // Only a headland's ring is walked.
    const BR_Boundary* outer = field.Add(BR_Boundary::BOUNDARY_TYPE_EXTERIOR, false, l.exterior);
    ASSERT_TRUE(next->SetLine(At({50, 0}), At({50, 200}), true, 0.0f, 1));
    EXPECT_FALSE(creator.FindNextPathIntersection(outer, 4, 2).IsLatLonSet());
    EXPECT_FALSE(creator.FindNextPathIntersection(nullptr, 4, 2).IsLatLonSet());
    EXPECT_FALSE(creator.FindNextPathIntersection(headland, 6, 2).IsLatLonSet());
}

} // namespace
