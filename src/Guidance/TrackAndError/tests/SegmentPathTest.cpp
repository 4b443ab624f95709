/*
 * Builds paths from straight segments placed about a fixed reference position and checks the
 * lengths, positions and change flags that result. Segments join at the far end of the part ahead;
 * Advance moves the current one to the passed part and StepBack brings it back. The tests follow
 * both parts through these moves, through merging and through replacement of the first or last
 * segment. A reference position has to be set before a segment can be appended. Refused operations
 * must leave the path as it was, and some of them also report an assertion.
 */
#include <vector>

#include <gtest/gtest.h>

#include "CurvedTrack/CurvedSegmentGeometry.hpp"
#include "GPSDataObject/GPSPosition.hpp"
#include "TestSupport/AssertionRecorder.hpp"
#include "TrackAndError/PathBoundaryTurn.hpp"

namespace {

GPSPosition Reference()
{
    GPSPosition p(GPSPosition::UNITS_MILLIMETRES);
    p.SetLatitude(45.0);
    p.SetLongitude(-93.0);
    return p;
}

// Heading is in degrees clockwise from north, so 90 runs due east; the other values are in
// millimetres.
CurvedTrackLineSegment Segment(float heading, double startNorth, double startEast, double length)
{
    CurvedTrackLineSegment segment;
    CurvedSegmentGeometry::MakeSegmentFromPoint(segment, heading, startNorth, startEast, length);
    return segment;
}

// A chain heading north with the given lengths, renumbered as appended.
void AppendNorthChain(PathBoundaryTurn& path, const std::vector<double>& lengths)
{
    // Each segment starts where the one before it ended, so lengths 10, 20, 30 start at 0, 10 and
    // 30 and, on an empty path, get the ids 0, 1 and 2.
    double north = 0.0;
    for (double length : lengths) {
        ASSERT_TRUE(path.AppendSegment(Segment(0.0f, north, 0.0, length), true));
        north += length;
    }
}

class SegmentPathTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the fixture's tests can count on
    // the reference being set.
    void SetUp() override { ASSERT_TRUE(path.SetReferencePosition(Reference())); }
    PathBoundaryTurn path;
};

TEST(SegmentPathNewTest, ANewTurnIsEmptyAndNeedsAReference)
{
    PathBoundaryTurn path;
    EXPECT_EQ(path.GetPathType(), PATH_BOUNDARY_TURN);
    EXPECT_EQ(PathCurved().GetPathType(), PATH_CURVED);
    EXPECT_EQ(path.GetLength(), 0.0);
    EXPECT_FALSE(path.IsValid());
    EXPECT_EQ(path.GetAheadCount() + path.GetPassedCount(), 0u);
    // A new turn compares equal to the pair 0, 0, so a first turn with those numbers is not seen
    // as different.
    EXPECT_FALSE(path.IsDifferentTurn(0, 0));
    EXPECT_TRUE(path.IsDifferentTurn(1, 0));
    EXPECT_EQ(path.GetTurnStart().edgeIndex, -1);
    EXPECT_TRUE(path.GetTurnStart().minimizeSkips);
    EXPECT_EQ(path.GetTurnStart().boundary, nullptr);
    // Without a reference no segment can be placed.
    EXPECT_FALSE(path.AppendSegment(Segment(0.0f, 0.0, 0.0, 10.0), true));
    ASSERT_TRUE(path.SetReferencePosition(Reference()));
    EXPECT_TRUE(path.IsValid());
}

TEST_F(SegmentPathTest, DistancesAlongTheChainBeforeAndAfterAnAdvance)
{
    AppendNorthChain(path, {10.0, 20.0, 30.0});
    CurvedTrackLineSegment s;
    ASSERT_TRUE(path.GetCurrentSegment(s));
    EXPECT_EQ(s.GetId(), 0);
    ASSERT_TRUE(path.GetLastAheadSegment(s));
    EXPECT_EQ(s.GetId(), 2);
    EXPECT_EQ(path.GetAppendedCount(), 3);
    // Measured from start to start: 10 + 20, without the 30 of the last segment itself. Swapping
    // the arguments changes the sign.
    EXPECT_DOUBLE_EQ(path.GetDistanceBetween(0, 2), 30.0);
    EXPECT_DOUBLE_EQ(path.GetDistanceBetween(2, 0), -30.0);
    // 5 into the second segment is 15 from the start, which leaves 60 - 15 = 45.
    EXPECT_DOUBLE_EQ(path.GetDistanceToEnd(5.0, 1), 45.0);
    EXPECT_DOUBLE_EQ(path.GetDistanceFromStart(5.0, 2), 35.0);
    EXPECT_FALSE(path.GetPreviousSegment(s));

    ASSERT_TRUE(path.Advance());
    EXPECT_EQ(path.GetPassedCount(), 1u);
    EXPECT_DOUBLE_EQ(path.GetPassedLength(), 10.0);
    EXPECT_DOUBLE_EQ(path.GetAheadLength(), 50.0);
    ASSERT_TRUE(path.GetCurrentSegment(s));
    EXPECT_DOUBLE_EQ(s.GetLength(), 20.0);
    EXPECT_DOUBLE_EQ(path.GetFirstSegment().GetLength(), 10.0);
    ASSERT_TRUE(path.GetPreviousSegment(s));
    EXPECT_DOUBLE_EQ(s.GetLength(), 10.0);
    ASSERT_TRUE(path.GetNextSegment(s));
    EXPECT_DOUBLE_EQ(s.GetLength(), 30.0);
    // The passed segment still counts as number 0, so these distances are the same as before the
    // advance.
    EXPECT_DOUBLE_EQ(path.GetDistanceBetween(0, 1), 10.0);
    EXPECT_DOUBLE_EQ(path.GetDistanceBetween(0, 2), 30.0);
    EXPECT_DOUBLE_EQ(path.GetDistanceToEnd(5.0, 1), 45.0);
    // The count of appended segments follows the move: 3 drops to 2 when one is passed and returns
    // to 3 on the step back.
    EXPECT_EQ(path.GetAppendedCount(), 2);

    // The along distance is taken from the start of the current segment: 10 passed + 4 = 14, and
    // 60 - 14 = 46 to the end.
    path.SetAlongDistance(4.0);
    EXPECT_DOUBLE_EQ(path.GetCurrentDistanceFromStart(), 14.0);
    EXPECT_DOUBLE_EQ(path.GetCurrentDistanceToEnd(), 46.0);

    ASSERT_TRUE(path.StepBack());
    EXPECT_EQ(path.GetPassedCount(), 0u);
    EXPECT_DOUBLE_EQ(path.GetAheadLength(), 60.0);
    // Nothing passed is left to bring back; the refusal leaves the part ahead at its three
    // segments.
    EXPECT_FALSE(path.StepBack());
    EXPECT_EQ(path.GetAppendedCount(), 3);
    path.ClearChangeFlags();
    EXPECT_EQ(path.GetAppendedCount(), 0);
    EXPECT_FALSE(path.IsModified());
}

TEST_F(SegmentPathTest, TheLookBackIsBoundedButThePassedLengthCountsEverySegment)
{
    // 101 advances are one more than the 100 passed segments kept, so id 0 is dropped. Its 10 mm
    // stay in the passed length, 101 * 10 = 1010, and with the four still ahead the total remains
    // 1050.
    AppendNorthChain(path, std::vector<double>(105, 10.0));
    for (int i = 0; i < 101; ++i)
        ASSERT_TRUE(path.Advance());
    EXPECT_EQ(path.GetPassedCount(), 100u);
    EXPECT_DOUBLE_EQ(path.GetPassedLength(), 1010.0);
    EXPECT_DOUBLE_EQ(path.GetLength(), 1050.0);
    // The oldest kept segment is the second one appended.
    EXPECT_EQ(path.GetFirstSegment().GetId(), 1);
    CurvedTrackLineSegment current;
    ASSERT_TRUE(path.GetCurrentSegment(current));
    EXPECT_EQ(current.GetId(), 101);
    // From the start of id 1 at 10 mm to the start of id 101 at 1010 mm.
    EXPECT_DOUBLE_EQ(path.GetDistanceBetween(0, 100), 1000.0);

    std::deque<SegmentPositions> positions;
    ASSERT_TRUE(path.CopyPassedPositions(positions));
    EXPECT_EQ(positions.size(), 100u);
    path.Reset();
    EXPECT_EQ(path.GetLength(), 0.0);
    EXPECT_EQ(path.GetPassedCount() + path.GetAheadCount(), 0u);
    EXPECT_TRUE(path.IsNew());
}

TEST_F(SegmentPathTest, PositionsFollowTheSegmentsInTheReferenceFrame)
{
    ASSERT_TRUE(path.AppendSegment(Segment(90.0f, 1000.0, -2000.0, 3000.0), false));
    std::deque<SegmentPositions> positions;
    ASSERT_TRUE(path.CopyAheadPositions(positions));
    ASSERT_EQ(positions.size(), 1u);
    double north = 0.0, east = 0.0;
    // Reads the stored global position back as an offset, which must return the numbers the
    // segment was built from. Due east the end lies at -2000 + 3000 = 1000.
    ASSERT_TRUE(path.GetOffsetFromReference(positions[0].start, north, east));
    EXPECT_NEAR(north, 1000.0, 1e-6);
    EXPECT_NEAR(east, -2000.0, 1e-6);
    ASSERT_TRUE(path.GetOffsetFromReference(positions[0].end, north, east));
    EXPECT_NEAR(east, 1000.0, 1e-6);
    // An end that cannot be placed on the globe refuses the segment.
    EXPECT_FALSE(path.AppendSegment(Segment(0.0f, 0.0, 0.0, 1e11), false));
    EXPECT_EQ(path.GetAheadCount(), 1u);
}

// Covers both directions across north, where 359 and 1 differ by 358 as plain numbers but bend by
// 2 degrees. A bend of exactly 3 degrees is not merged.
TEST_F(SegmentPathTest, MergingJoinsRunsThatBendLessThanThreeDegrees)
{
    struct Case {
        float first;
        float second;
        std::size_t merged;
    } cases[] = {{10.0f, 12.0f, 1}, {359.0f, 1.0f, 1}, {1.0f, 359.0f, 1}, {10.0f, 13.0f, 2}, {90.0f, 180.0f, 2}};
    for (const auto& c : cases) {
        PathBoundaryTurn turn;
        ASSERT_TRUE(turn.SetReferencePosition(Reference()));
        const CurvedTrackLineSegment a = Segment(c.first, 0.0, 0.0, 1000.0);
        // Starts at the end of the first, since the check is on the bend alone and the chain must
        // have no gap.
        const CurvedTrackLineSegment b = Segment(c.second, a.GetEndNorth(), a.GetEndEast(), 1000.0);
        ASSERT_TRUE(turn.AppendSegment(a, true));
        ASSERT_TRUE(turn.AppendSegment(b, true));
        CurveTrackSegmentContainer out;
        ASSERT_TRUE(turn.GetMergedAheadSegments(out));
        ASSERT_EQ(out.Size(), c.merged) << c.first << " " << c.second << " headings " << a.GetHeading() << " "
                                        << b.GetHeading();
        // Whether one segment comes out or two, the outer ends of the chain must not move.
        EXPECT_DOUBLE_EQ(out.Front().GetStartNorth(), a.GetStartNorth());
        EXPECT_DOUBLE_EQ(out.Back().GetEndNorth(), b.GetEndNorth());
        EXPECT_DOUBLE_EQ(out.Back().GetEndEast(), b.GetEndEast());
    }
    CurveTrackSegmentContainer out;
    // The fixture's path has a reference but no segments, and merging nothing counts as a failure.
    EXPECT_FALSE(path.GetMergedAheadSegments(out));
}

TEST_F(SegmentPathTest, ReplacingTheEndsOfThePath)
{
    AppendNorthChain(path, {10.0, 20.0});
    ASSERT_TRUE(path.Advance());
    ASSERT_TRUE(path.Advance());
    ASSERT_EQ(path.GetAheadCount(), 0u);
    // Nothing ahead: the newest passed segment is the last one.
    testsupport::AssertionRecorder asserts;
    ASSERT_TRUE(path.ReplaceLastSegment(Segment(0.0f, 10.0, 0.0, 25.0)));
    // The replaced segment's length is exchanged in the running total: 10 + 25 in place of 10 +
    // 20.
    EXPECT_DOUBLE_EQ(path.GetPassedLength(), 35.0);
    EXPECT_DOUBLE_EQ(path.GetLastSegment().GetLength(), 25.0);
    EXPECT_DOUBLE_EQ(path.GetFirstSegment().GetLength(), 10.0);
    EXPECT_FALSE(path.ReplaceLastAheadSegment(Segment(0.0f, 0.0, 0.0, 1.0)));
    // The first segment needs something ahead.
    EXPECT_FALSE(path.ReplaceFirstSegment(Segment(0.0f, 0.0, 0.0, 1.0)));
    EXPECT_TRUE(asserts.Empty());

    // Puts one segment on each side, so the first is now replaced in the passed part and the last
    // in the part ahead: 12 + 40 = 52.
    ASSERT_TRUE(path.StepBack());
    ASSERT_TRUE(path.ReplaceFirstSegment(Segment(0.0f, 0.0, 0.0, 12.0)));
    EXPECT_DOUBLE_EQ(path.GetPassedLength(), 12.0);
    ASSERT_TRUE(path.ReplaceLastSegment(Segment(0.0f, 12.0, 0.0, 40.0)));
    EXPECT_DOUBLE_EQ(path.GetAheadLength(), 40.0);
    EXPECT_DOUBLE_EQ(path.GetLength(), 52.0);
    EXPECT_TRUE(asserts.Empty());
}

TEST(SegmentPathEmptyTest, AnEmptyPathReportsAndStaysUnchanged)
{
    PathBoundaryTurn path;
    ASSERT_TRUE(path.SetReferencePosition(Reference()));
    // Cleared up front so that the final IsModified check speaks for the refused calls alone.
    path.ClearChangeFlags();
    testsupport::AssertionRecorder asserts;
    EXPECT_EQ(path.GetFirstSegment().GetId(), CurvedTrackLineSegment::NoSegmentId);
    EXPECT_EQ(path.GetLastSegment().GetId(), CurvedTrackLineSegment::NoSegmentId);
    EXPECT_FALSE(path.ReplaceLastSegment(Segment(0.0f, 0.0, 0.0, 10.0)));
    // The three calls leave four entries, compared in order and with their source. On a path that
    // has segments, the refusals in the replacement test report nothing.
    EXPECT_EQ(asserts.TakeWithSource(),
              (std::vector<std::string>{"!allListsIsEmpty @ Guidance/TrackAndError/PathBoundaryTurn",
                                        "!allListsIsEmpty @ Guidance/TrackAndError/PathBoundaryTurn",
                                        "!allListsIsEmpty @ Guidance/TrackAndError/PathBoundaryTurn",
                                        "rc @ Guidance/TrackAndError/PathBoundaryTurn"}));
    EXPECT_EQ(path.GetLength(), 0.0);
    EXPECT_EQ(path.GetAheadCount() + path.GetPassedCount(), 0u);
    EXPECT_FALSE(path.IsModified());
}

TEST_F(SegmentPathTest, ACopiedChainAppendsInOrderAndStopsAtTheFirstFailure)
{
    CurveTrackSegmentContainer chain;
    chain.PushBack(Segment(0.0f, 0.0, 0.0, 10.0));
    // Cannot be placed, so appending stops here. The 10 mm segment before it stays and the 30 mm
    // one after it is not tried: a count of 0 would mean a rollback, 2 a skip.
    chain.PushBack(Segment(0.0f, 0.0, 0.0, 1e11));
    chain.PushBack(Segment(0.0f, 0.0, 0.0, 30.0));
    EXPECT_FALSE(path.AppendSegments(chain, true));
    EXPECT_EQ(path.GetAheadCount(), 1u);

    CurveTrackSegmentContainer copy;
    ASSERT_TRUE(path.CopyAheadSegments(copy));
    ASSERT_EQ(copy.Size(), 1u);
    EXPECT_DOUBLE_EQ(copy.Front().GetLength(), 10.0);
    BoundaryIntersection start;
    start.edgeIndex = 4;
    path.ClearChangeFlags();
    // Recording where the turn starts changes the pair that IsDifferentTurn compares with, but
    // does not mark the path as modified.
    path.SetTurnStart(2, 1, start);
    EXPECT_FALSE(path.IsModified());
    EXPECT_FALSE(path.IsDifferentTurn(2, 1));
    EXPECT_EQ(path.GetTurnStart().edgeIndex, 4);
}

}  // namespace
