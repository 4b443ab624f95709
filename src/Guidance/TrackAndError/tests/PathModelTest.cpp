#include <cfloat>
#include <climits>
#include <cstring>

#include <gtest/gtest.h>

#include "TestPositions.hpp"

#include "GPSDataObject/GPSPosition.hpp"
#include "TrackAndError/PathBoundaryTurn.hpp"
#include "TrackAndError/PathLinkedList.hpp"
#include "TrackAndError/PathQueries.hpp"
#include "TrackAndError/PathStraight.hpp"

namespace {

GPSPosition At(double latitude, double longitude) { return MillimetrePosition(latitude, longitude); }

const GPSPosition kA = At(45.0, -93.0);

GPSPosition Along(double mm, float heading)
{
    GPSPosition p(GPSPosition::UNITS_MILLIMETRES);
    EXPECT_TRUE(kA.OffsetAlongHeading(p, mm, heading));
    return p;
}

// A line from A through a point 100 m along the heading, referenced at A.
void MakeLine(PathStraight& path, float heading, bool forward)
{
    ASSERT_TRUE(path.SetReferencePosition(kA));
    ASSERT_TRUE(path.SetLine(kA, Along(100000.0, heading), forward, heading, 3));
}

bool IsExactlyDblMin(double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits == 0x0010000000000000ull;
}

TEST(PathStraightTest, ANewPathIsNewModifiedAndUnset)
{
    PathStraight path;
    EXPECT_EQ(path.GetPathType(), PATH_STRAIGHT);
    EXPECT_TRUE(path.IsNew());
    EXPECT_TRUE(path.IsModified());
    EXPECT_FALSE(path.IsValid());
    EXPECT_EQ(path.GetLength(), -1.0);
    EXPECT_EQ(path.GetTrackNumber(), INT_MAX);
    EXPECT_TRUE(IsExactlyDblMin(path.GetAlongDistance()));
    EXPECT_TRUE(IsExactlyDblMin(path.GetStartDistance()));
    EXPECT_TRUE(IsExactlyDblMin(path.GetEndDistance()));
    EXPECT_EQ(path.GetPathId(), 0u);

    // Unset stays unset through the distance queries, whatever the index.
    EXPECT_TRUE(IsExactlyDblMin(path.GetDistanceFromStart(DBL_MIN, 7)));
    EXPECT_TRUE(IsExactlyDblMin(path.GetDistanceToEnd(DBL_MIN, 0)));
}

TEST(PathStraightTest, SetLineRefusesAnOutOfRangeHeadingOrNoTrack)
{
    struct Case {
        float heading;
        std::int32_t track;
        bool accepted;
    } cases[] = {
        {0.0f, 1, true}, {359.9f, 1, true}, {360.0f, 1, false}, {-0.1f, 1, false}, {90.0f, INT_MAX, false},
    };
    for (const auto& c : cases) {
        PathStraight path;
        path.ClearChangeFlags();
        EXPECT_EQ(path.SetLine(kA, Along(1000.0, 0.0f), false, c.heading, c.track), c.accepted) << c.heading;
        EXPECT_EQ(path.IsModified(), c.accepted);
        EXPECT_EQ(path.GetPointA().IsLatLonSet(), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(path.GetHeading(), c.heading);
            EXPECT_EQ(path.GetTrackNumber(), c.track);
            EXPECT_FALSE(path.IsForward());
        }
    }
    PathStraight path;
    EXPECT_FALSE(path.SetLine(GPSPosition(GPSPosition::UNITS_MILLIMETRES), kA, true, 0.0f, 1));
}

TEST(PathStraightTest, AlongDistanceIsMeasuredFromAAlongTheHeadingWhicheverWayTravelRuns)
{
    for (bool forward : {true, false}) {
        PathStraight path;
        MakeLine(path, 37.0f, forward);
        EXPECT_NEAR(path.GetAlongDistanceOf(Along(100000.0, 37.0f)), 100000.0, 1.0);
        EXPECT_NEAR(path.GetAlongDistanceOf(Along(-2500.0, 37.0f)), -2500.0, 1.0);
        // Abeam of A: nothing along.
        EXPECT_NEAR(path.GetAlongDistanceOf(Along(5000.0, 127.0f)), 0.0, 1.0);
        EXPECT_EQ(path.GetAlongDistanceOf(GPSPosition(GPSPosition::UNITS_MILLIMETRES)), 0.0);
    }
    PathStraight noReference;
    ASSERT_TRUE(noReference.SetLine(kA, Along(100000.0, 37.0f), true, 37.0f, 3));
    EXPECT_EQ(noReference.GetAlongDistanceOf(Along(100000.0, 37.0f)), 0.0);
}

TEST(PathStraightTest, TheStartMustLieBeforeTheEndInTheDirectionOfTravel)
{
    struct Case {
        bool forward;
        double startAlong;
        bool accepted;
    } cases[] = {
        {true, 100000.0, false}, {true, 99999.9, true}, {true, 100000.1, false},
        {false, 100000.0, false}, {false, 100000.1, true}, {false, 99999.9, false},
    };
    for (const auto& c : cases) {
        PathStraight path;
        MakeLine(path, 0.0f, c.forward);
        const GPSPosition end = Along(100000.0, 0.0f);
        ASSERT_TRUE(path.SetEnd(end));
        path.ClearChangeFlags();
        // The very same position for the equal case: its along distance
        // equals the end's to the last bit.
        const GPSPosition start = c.startAlong == 100000.0 ? end : Along(c.startAlong, 0.0f);
        EXPECT_EQ(path.SetStart(start), c.accepted) << c.forward << " " << c.startAlong;
        EXPECT_EQ(path.IsStartModified(), c.accepted);
        EXPECT_EQ(path.IsModified(), c.accepted);
        EXPECT_NEAR(path.GetLength(), c.accepted ? 0.1 : -1.0, 1e-3);
    }
    // The mirror image: an end refused on the wrong side of a start.
    PathStraight path;
    MakeLine(path, 0.0f, true);
    ASSERT_TRUE(path.SetStart(Along(5000.0, 0.0f)));
    EXPECT_FALSE(path.SetEnd(Along(4000.0, 0.0f)));
    EXPECT_TRUE(path.SetEnd(Along(6000.0, 0.0f)));
    EXPECT_NEAR(path.GetDistanceToEnd(5500.0, 0), 500.0, 1e-3);
    EXPECT_NEAR(path.GetDistanceFromStart(5500.0, 0), -500.0, 1e-3);
}

TEST(PathStraightTest, ResetKeepsTheIdAndClearsEverythingElse)
{
    PathStraight path;
    MakeLine(path, 90.0f, false);
    ASSERT_TRUE(path.SetEnd(Along(100000.0, 90.0f)));
    path.SetAlongDistance(5.0);
    path.SetPathId(9);
    path.ClearChangeFlags();
    EXPECT_TRUE(path.IsValid());
    EXPECT_FALSE(path.IsNew() || path.IsModified() || path.IsStartModified() || path.IsEndModified());

    path.Reset();
    EXPECT_EQ(path.GetPathId(), 9u);
    EXPECT_TRUE(path.IsNew() && path.IsModified() && path.IsStartModified() && path.IsEndModified());
    EXPECT_TRUE(path.IsForward());
    EXPECT_FALSE(path.IsValid());
    EXPECT_FALSE(path.GetEndPosition().IsLatLonSet());
    EXPECT_TRUE(IsExactlyDblMin(path.GetEndDistance()));
    EXPECT_TRUE(IsExactlyDblMin(path.GetAlongDistance()));
    EXPECT_EQ(path.GetTrackNumber(), INT_MAX);
}

TEST(PathStraightTest, OffsetsAreTakenFromTheReferencePosition)
{
    PathStraight path;
    ASSERT_TRUE(path.SetReferencePosition(kA));
    ASSERT_TRUE(path.SetLine(Along(3000.0, 90.0f), Along(4000.0, 0.0f), true, 0.0f, 1));
    double east = 0.0, north = 0.0;
    ASSERT_TRUE(path.GetPointAOffset(&east, &north));
    EXPECT_NEAR(east, 3000.0, 1e-3);
    EXPECT_NEAR(north, 0.0, 1e-3);
    ASSERT_TRUE(path.GetPointBOffset(&east, &north));
    EXPECT_NEAR(north, 4000.0, 1e-3);
    EXPECT_FALSE(path.GetPointAOffset(nullptr, &north));
    EXPECT_FALSE(path.GetEndOffset(&east, &north));

    // A centimetre position gives the same frame: its factors are converted.
    GPSPosition centimetres(GPSPosition::UNITS_CENTIMETRES);
    centimetres = kA;
    PathStraight other;
    ASSERT_TRUE(other.SetReferencePosition(centimetres));
    double factor = 0.0, expected = 0.0;
    ASSERT_TRUE(other.GetDistancePerDegreeLatitude(factor));
    ASSERT_TRUE(kA.GetDistancePerDegreeLatitude(expected));
    EXPECT_DOUBLE_EQ(factor, expected);
    EXPECT_FALSE(other.SetReferencePosition(GPSPosition(GPSPosition::UNITS_MILLIMETRES)));
    EXPECT_EQ(PathStraight().GetReferenceLatitude(), 0.0);
    EXPECT_EQ(other.GetReferenceLatitude(), 45.0);
}

TEST(PathQueriesTest, AStraightPathIsPassedOnlyBeyondASetEnd)
{
    struct Case {
        bool forward;
        bool withEnd;
        double along;
        bool passed;
    } cases[] = {
        {true, false, 1e9, false},  {false, false, -1e9, false}, {true, true, 1000.1, true},
        {true, true, 999.9, false}, {false, true, 999.9, true},  {false, true, 1000.1, false},
    };
    for (const auto& c : cases) {
        PathStraight path;
        MakeLine(path, 0.0f, c.forward);
        if (c.withEnd) {
            ASSERT_TRUE(path.SetEnd(Along(1000.0, 0.0f)));
        }
        path.SetAlongDistance(c.along);
        EXPECT_EQ(IsPathPassed(path), c.passed) << c.forward << c.withEnd << c.along;
    }
}

TEST(PathQueriesTest, TypesMapToTrackingModesAndBack)
{
    struct Case {
        PathType type;
        std::int32_t mode;
    } cases[] = {
        {PATH_STRAIGHT, 2}, {PATH_CURVED, 3}, {PATH_BOUNDARY_TURN, 6}, {PATH_CIRCLE, 5}, {PATH_UNKNOWN, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PathTypeToTrackingMode(c.type), c.mode);
        if (c.type != PATH_UNKNOWN) {
            EXPECT_EQ(TrackingModeToPathType(c.mode), c.type);
        }
    }
    for (std::int32_t mode : {0, 1, 4, 7, -1})
        EXPECT_EQ(TrackingModeToPathType(mode), PATH_UNKNOWN);
}

TEST(PathLinkedListTest, OnlyStraightPathsAndTurnsAreMade)
{
    PathLinkedList list;
    EXPECT_EQ(list.Append(PATH_CURVED), nullptr);
    EXPECT_EQ(list.Append(PATH_CIRCLE), nullptr);
    EXPECT_EQ(list.Append(PATH_UNKNOWN), nullptr);
    EXPECT_EQ(list.GetFirst(), nullptr);

    PathNode* straight = list.Append(PATH_STRAIGHT);
    ASSERT_NE(straight, nullptr);
    EXPECT_EQ(list.GetFirst(), straight);
    EXPECT_EQ(list.GetCurrent(), straight);
    EXPECT_EQ(straight->path->GetPathType(), PATH_STRAIGHT);
    PathNode* turn = list.Append(PATH_BOUNDARY_TURN);
    ASSERT_NE(turn, nullptr);
    EXPECT_NE(dynamic_cast<PathBoundaryTurn*>(turn->path.get()), nullptr);
    EXPECT_EQ(straight->next, turn);
    EXPECT_EQ(turn->previous, straight);
    EXPECT_EQ(list.GetCurrent(), straight);
}

TEST(PathLinkedListTest, TheCurrentNodeIsNeverRemovedFromTheFront)
{
    PathLinkedList list;
    EXPECT_FALSE(list.RemoveFirst());
    PathNode* first = list.Append(PATH_STRAIGHT);
    PathNode* second = list.Append(PATH_BOUNDARY_TURN);
    PathNode* third = list.Append(PATH_STRAIGHT);
    EXPECT_FALSE(list.RemoveFirst());

    EXPECT_EQ(list.MoveToNext(), second);
    EXPECT_TRUE(list.RemoveFirst());
    EXPECT_EQ(list.GetFirst(), second);
    EXPECT_EQ(second->previous, nullptr);
    EXPECT_FALSE(list.RemoveFirst());
    EXPECT_EQ(list.MoveToNext(), third);
    EXPECT_EQ(list.MoveToNext(), third);
    (void)first;

    // Everything left is freed (the address sanitizer checks for leaks).
    list.Clear();
    EXPECT_EQ(list.GetFirst(), nullptr);
    EXPECT_EQ(list.GetCurrent(), nullptr);
    EXPECT_EQ(list.MoveToNext(), nullptr);
    list.Append(PATH_STRAIGHT);
    list.Append(PATH_BOUNDARY_TURN);
}

// A path manager with just the machine list's current and next paths.
class TwoPathLookup : public ValidPathLookup {
public:
    PathBase* current = nullptr;
    PathBase* next = nullptr;
    PathBase* GetValidPath(int list, int position) const override
    {
        PathBase* path = list != MACHINE_PATH_LIST ? nullptr : position == 0 ? current : position == 1 ? next : nullptr;
        return path != nullptr && path->IsValid() ? path : nullptr;
    }
};

TEST(PathQueriesTest, ATurnHandsOverToTheNextPathAsKeepTurnSays)
{
    PathBoundaryTurn turn;
    ASSERT_TRUE(turn.SetReferencePosition(kA));
    CurvedTrackLineSegment segment;
    segment.SetStart(0.0, 0.0);
    segment.SetEnd(0.0, 1000.0);
    ASSERT_TRUE(turn.AppendSegment(segment, true));
    PathStraight next;
    MakeLine(next, 0.0f, true);

    TwoPathLookup lookup;
    EXPECT_EQ(SelectTrackingMode(lookup, 4, false), 4);
    lookup.current = &turn;
    EXPECT_EQ(SelectTrackingMode(lookup, 4, true), 6);
    lookup.next = &next;

    turn.SetAlongDistance(999.0);
    EXPECT_EQ(SelectTrackingMode(lookup, 0, false), 2);
    EXPECT_EQ(SelectTrackingMode(lookup, 0, true), 6);
    turn.SetAlongDistance(1000.5);
    EXPECT_EQ(SelectTrackingMode(lookup, 0, true), 2);

    // An invalid next path does not count.
    next.Reset();
    EXPECT_EQ(SelectTrackingMode(lookup, 0, false), 6);

    // A straight current path hands over only once it is passed.
    PathStraight pass;
    MakeLine(pass, 0.0f, true);
    ASSERT_TRUE(pass.SetEnd(Along(1000.0, 0.0f)));
    lookup.current = &pass;
    lookup.next = &turn;
    pass.SetAlongDistance(500.0);
    EXPECT_EQ(SelectTrackingMode(lookup, 0, false), 2);
    pass.SetAlongDistance(1500.0);
    EXPECT_EQ(SelectTrackingMode(lookup, 0, false), 6);
}

}  // namespace
