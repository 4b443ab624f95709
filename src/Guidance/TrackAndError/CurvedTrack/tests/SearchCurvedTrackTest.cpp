/*
 * Drives SearchCurvedTrack over synthetic recordings and checks which segment it picks for a
 * position, spacing and heading, and how many points it reads on the way. RecordedTrack logs the
 * indexes read and Candidates turns them into segment ids, so the work done is checked as well as
 * the result. A search keeps its sweep cursor between calls: repeated calls on one object walk
 * through the recording, while a new object starts afresh. Positions are passed north first, then
 * east, in millimetres.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "CurvedTrack/CurvedTrackLineSegment.hpp"
#include "CurvedTrack/SearchCurvedTrack.hpp"
#include "TestSupport/RecordedTrack.hpp"

namespace {

using testsupport::RecordedTrack;

// The segment ids whose first point the search read, i.e. the candidates it
// tested (a recorded candidate reads its id, then id + 1).
std::set<std::uint32_t> Candidates(const RecordedTrack& track)
{
    std::set<std::uint32_t> ids;
    const auto& reads = track.ReadIndexes();
    // Steps by whole pairs, so reads 7, 8, 6, 7 give the ids 7 and 6. The set drops a candidate
    // tested twice.
    for (std::size_t i = 0; i + 1 < reads.size(); i += 2)
        ids.insert(reads[i]);
    return ids;
}

TEST(SearchCurvedTrack, ShortRecordingsAreSearchedOnlyAtTheirFewSegments)
{
    CurvedTrackLineSegment out;
    {
        RecordedTrack three = RecordedTrack::NorthLine(3, 10000.0);
        SearchCurvedTrack search;
        search.SetRecordedData(&three);
        EXPECT_FALSE(search.Search(5000.0, 3000.0, 3000.0, 0.0f, out));
        // The refusal comes before any point is read, so it cannot depend on the position.
        EXPECT_EQ(three.Reads(), 0u);
        EXPECT_EQ(search.GetSearchRound(), 0u);
    }
    {
        RecordedTrack four = RecordedTrack::NorthLine(4, 10000.0);
        SearchCurvedTrack search;
        search.SetRecordedData(&four);
        // Far beside the line: every candidate is tested and refused.
        EXPECT_FALSE(search.Search(5000.0, 90000.0, 3000.0, 0.0f, out));
        EXPECT_EQ(Candidates(four), (std::set<std::uint32_t>{1, 2}));
    }
    SearchCurvedTrack unread;
    EXPECT_FALSE(unread.Search(0.0, 0.0, 3000.0, 0.0f, out));
}

TEST(SearchCurvedTrack, TheExhaustiveSweepStartsAHundredBackAndMovesDownBy75)
{
    CurvedTrackLineSegment out;
    {
        // The sweep starts at 112 - 100 = 12, which leaves just two ids above the cursor's floor
        // of 10.
        RecordedTrack track = RecordedTrack::NorthLine(112, 10000.0);
        SearchCurvedTrack search;
        search.SetRecordedData(&track);
        EXPECT_FALSE(search.Search(0.0, 90000.0, 3000.0, 0.0f, out));
        // 12 and 11 swept, then below the first window.
        EXPECT_EQ(search.GetExhaustiveCursor(), 10u);
    }
    RecordedTrack track = RecordedTrack::NorthLine(400, 10000.0);
    SearchCurvedTrack search;
    search.SetRecordedData(&track);
    // 400 - 100 = 300 is the start, so the first call ends at 225. From 75 a full step would reach
    // 0, but the cursor stops at 10, and the call after that begins again at 300.
    const std::uint32_t expected[] = {225, 150, 75, 10, 225};
    for (std::uint32_t cursor : expected) {
        track.ResetReads();
        EXPECT_FALSE(search.Search(0.0, 90000.0, 3000.0, 0.0f, out));
        EXPECT_EQ(search.GetExhaustiveCursor(), cursor);
    }
}

TEST(SearchCurvedTrack, TheBandDependsOnTheMode)
{
    struct Case {
        double besideInSpacings;
        bool onTrack;
        bool found;
    };
    // On track the band reaches half a spacing to either side, limit included. Off track it runs
    // from just over half to one and a half spacings, upper limit included. With 4000 mm, 2000 is
    // on track only, 2040 and 6000 are off track only, and 6040 is neither.
    const Case cases[] = {
        {0.0, true, true},   {0.5, true, true},   {0.5, false, false}, {0.51, true, false},
        {0.51, false, true}, {1.5, false, true},  {1.5, true, false},  {1.51, false, false},
        {-1.0, false, true}, {-0.25, true, true}, {2.5, false, false},
    };
    const double spacing = 4000.0;
    for (const Case& c : cases) {
        RecordedTrack track = RecordedTrack::NorthLine(6, 10000.0);
        SearchCurvedTrack search;
        search.SetRecordedData(&track);
        search.SetOnTrackMode(c.onTrack);
        CurvedTrackLineSegment out;
        EXPECT_EQ(search.Search(15000.0, c.besideInSpacings * spacing, spacing, 0.0f, out), c.found)
            << c.besideInSpacings << " spacings, on track " << c.onTrack;
        if (c.found) {
            // North 15000 is the middle of segment 2, which runs from 10000 to 20000.
            EXPECT_EQ(out.GetId(), 2);
        }
    }
}

TEST(SearchCurvedTrack, HeadingsAreComparedWithTheLineEitherWay)
{
    struct Case {
        float heading;
        bool found;
    };
    // The limit is 45 degrees inclusive, measured to the nearer direction of the line: 225 is 45
    // away from 180 and passes, while 134 is 46 away from it and fails.
    const Case cases[] = {{0.0f, true}, {180.0f, true}, {45.0f, true}, {46.0f, false}, {314.0f, false},
                          {315.0f, true}, {225.0f, true}, {134.0f, false}};
    for (const Case& c : cases) {
        RecordedTrack track = RecordedTrack::NorthLine(6, 10000.0);
        SearchCurvedTrack search;
        search.SetRecordedData(&track);
        CurvedTrackLineSegment out;
        // No mode is set here, and a point one whole spacing to the side can match only because
        // off track is the default.
        EXPECT_EQ(search.Search(15000.0, 4000.0, 4000.0, c.heading, out), c.found) << c.heading;
    }
    // The result is signed and folded twice, by full and by half turns: 350 - 10 = 340 becomes
    // -20, and 0 - 134 = -134 becomes 46.
    EXPECT_FLOAT_EQ(SearchCurvedTrack::LineHeadingDifference(350.0f, 10.0f), -20.0f);
    EXPECT_FLOAT_EQ(SearchCurvedTrack::LineHeadingDifference(10.0f, 350.0f), 20.0f);
    EXPECT_FLOAT_EQ(SearchCurvedTrack::LineHeadingDifference(180.0f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(SearchCurvedTrack::LineHeadingDifference(0.0f, 134.0f), 46.0f);
}

TEST(SearchCurvedTrack, BothEndsOfASegmentBelongToIt)
{
    RecordedTrack track = RecordedTrack::NorthLine(6, 10000.0);
    SearchCurvedTrack search;
    search.SetRecordedData(&track);
    search.SetOnTrackMode(true);
    CurvedTrackLineSegment out;
    ASSERT_TRUE(search.Search(0.0, 100.0, 3000.0, 0.0f, out));
    EXPECT_EQ(out.GetId(), 1);  // along 0 on segment 1
    // Beyond the end of the last segment: along = length of segment 4 only.
    ASSERT_TRUE(search.Search(40000.0, 100.0, 3000.0, 0.0f, out));
    EXPECT_EQ(out.GetId(), 4);
    // A single millimetre past either end of the line is refused; the search does not extend the
    // recording.
    EXPECT_FALSE(search.Search(40001.0, 100.0, 3000.0, 0.0f, out));
    EXPECT_FALSE(search.Search(-1.0, 100.0, 3000.0, 0.0f, out));
}

TEST(SearchCurvedTrack, APointThatIsNotFiniteNeverMakesACandidate)
{
    RecordedTrack track = RecordedTrack::NorthLine(6, 10000.0);
    track.At(2).north = std::nan("");
    SearchCurvedTrack search;
    search.SetRecordedData(&track);
    search.SetOnTrackMode(true);
    CurvedTrackLineSegment out;
    // Segments 1 and 2 share the damaged point; segment 3 is beyond it.
    EXPECT_FALSE(search.Search(5000.0, 0.0, 3000.0, 0.0f, out));
    ASSERT_TRUE(search.Search(25000.0, 0.0, 3000.0, 0.0f, out));
    EXPECT_EQ(out.GetId(), 3);
}

// A long recording winding back and forth: the vehicle beside a segment deep
// in it is found within a bounded number of calls, each testing at most 145
// candidates, and the found segment is one a brute-force scan accepts.
TEST(SearchCurvedTrack, EveryCallOnALongRecordingTestsAtMost145Candidates)
{
    // 4999 points follow the marker, so point ids start at 1. The line runs north in 3000 mm steps
    // and swings 20000 mm to each side.
    RecordedTrack track;
    track.AddMarker();
    for (int i = 0; i < 4999; ++i) {
        const double t = i * 3000.0;
        track.Add(20000.0 * std::sin(t / 90000.0), t);
    }
    SearchCurvedTrack search;
    search.SetRecordedData(&track);
    const std::uint32_t target = 2345;
    CurvedTrackLineSegment segment;
    segment.SetId(static_cast<std::int32_t>(target));
    ASSERT_TRUE(segment.LoadFromRecordedPoints(&track, 1));
    // One spacing to the right of the middle of the target.
    const double spacing = 3000.0;
    const double h = segment.GetHeading() / 57.29577951307855;
    // A step to the right of compass heading h is -sin(h) in north and cos(h) in east; on heading
    // 0 it goes due east.
    const double north = (segment.GetStartNorth() + segment.GetEndNorth()) / 2.0 - spacing * std::sin(h);
    const double east = (segment.GetStartEast() + segment.GetEndEast()) / 2.0 + spacing * std::cos(h);

    CurvedTrackLineSegment out;
    bool found = false;
    int calls = 0;
    std::size_t most = 0;
    // A sweep from 4900 down to 10 in steps of 75 takes 66 calls, so 200 calls allow about three
    // full sweeps before the test gives up.
    while (!found && calls < 200) {
        // Without the reset the reads would add up over the calls and the limit per call could not
        // be checked.
        track.ResetReads();
        found = search.Search(north, east, spacing, segment.GetHeading(), out);
        most = std::max(most, Candidates(track).size());
        ++calls;
    }
    ASSERT_TRUE(found);
    EXPECT_LE(most, 145u);
    // The band is wide enough for a neighbouring segment to accept the same point, so one id
    // either way is allowed.
    EXPECT_NEAR(static_cast<double>(out.GetId()), target, 1.0);
    CurvedTrackLineSegment check;
    EXPECT_TRUE(search.TestSegment(static_cast<std::uint32_t>(out.GetId()), north, east, spacing, segment.GetHeading(), check));

    // Near the segment navigated last it is found at once.
    search.SetLastNavigatedSegment(target - 5);
    track.ResetReads();
    EXPECT_TRUE(search.Search(north, east, spacing, segment.GetHeading(), out));
    EXPECT_LE(Candidates(track).size(), 145u);
}

}  // namespace
