// The AB curve's track search and navigator on tracks held in memory.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CurvedTrack/CurvedTrackLineSegment.hpp"
#include "CurvedTrack/CurvedTrackLogs.hpp"
#include "CurvedTrack/NavigateABCurves.hpp"
#include "CurvedTrack/SearchABCurves.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/RecordedTrack.hpp"

namespace {

using testsupport::RecordedTrack;

constexpr double kSpacing = 3000.0;

// The scan reads at most 149 segments per call, so a track of 300 points
// (segments 1 to 298) takes two calls; the found segment is the nearest.
TEST(SearchABCurves, ALongTrackIsScannedOverTwoCalls)
{
    RecordedTrack track = RecordedTrack::NorthLine(300, 1000.0);
    SearchABCurves search;
    search.SetRecordedData(&track);
    CurvedTrackLineSegment out;
    // Beside segment 250 (north 249 to 250 m), 100 mm east.
    EXPECT_FALSE(search.SearchTrack(300, 249500.0, 100.0, kSpacing, out, 1, false));
    EXPECT_EQ(search.GetExhaustiveCursor(), 149u);
    EXPECT_TRUE(search.IsScanInProgress());
    ASSERT_TRUE(search.SearchTrack(300, 249500.0, 100.0, kSpacing, out, 1, false));
    EXPECT_EQ(out.GetId(), 250);
    EXPECT_EQ(search.GetExhaustiveCursor(), 0u);
    EXPECT_FALSE(search.IsScanInProgress());
    // Fewer than 3 points: nothing is read.
    track.ResetReads();
    EXPECT_FALSE(search.SearchTrack(2, 249500.0, 100.0, kSpacing, out, 1, false));
    EXPECT_EQ(track.Reads(), 0u);
}

// Beyond the ends of the track only the virtual extensions qualify; they are
// the extension count times 300 ft long.
TEST(SearchABCurves, BeyondTheEndsTheVirtualExtensionsAreFound)
{
    RecordedTrack track = RecordedTrack::NorthLine(11, 10000.0);  // north 0 to 90 m
    const struct Case {
        double north;
        std::uint8_t extensions;
        bool found;
        std::int32_t id;
    } cases[] = {
        {90000.0 + 50000.0, 1, true, 999997},   {90000.0 + 100000.0, 1, false, 0},
        {90000.0 + 270000.0, 3, true, 999997},  {90000.0 + 280000.0, 3, false, 0},
        {-50000.0, 1, true, 999998},            {-200000.0, 3, true, 999998},
        {45000.0, 1, true, 5},
    };
    for (const Case& c : cases) {
        SearchABCurves search;
        search.SetRecordedData(&track);
        CurvedTrackLineSegment out;
        EXPECT_EQ(search.SearchTrack(11, c.north, 200.0, kSpacing, out, c.extensions, false), c.found) << c.north;
        if (c.found) {
            EXPECT_EQ(out.GetId(), c.id) << c.north;
        }
    }
}

// Outside a right-angle corner the vehicle is past the end of one segment and
// before the start of the next: only the along-track test takes it.
TEST(SearchABCurves, TheGapOutsideACornerIsFoundOnlyByTheAlongTrackTest)
{
    // North 100 m, then east 100 m.
    RecordedTrack track = RecordedTrack::Pass({{0.0, 0.0}, {0.0, 100000.0}, {100000.0, 100000.0}});
    CurvedTrackLineSegment out;
    SearchABCurves spacing;
    spacing.SetRecordedData(&track);
    EXPECT_FALSE(spacing.SearchTrack(4, 101000.0, -1000.0, kSpacing, out, 1, false));
    SearchABCurves along;
    along.SetRecordedData(&track);
    ASSERT_TRUE(along.SearchTrack(4, 101000.0, -1000.0, kSpacing, out, 1, true));
    EXPECT_EQ(out.GetId(), 2);
    EXPECT_FALSE(along.IsScanInProgress());
}

TEST(SearchABCurves, TheExtensiveSearchWalksItsCandidatesInOrder)
{
    SearchABCurves search;
    std::vector<std::int32_t> proposed;
    for (int i = 0; i < 11; ++i) {
        std::int32_t candidate = 99;
        ASSERT_TRUE(search.NextExtensiveCandidate(3, 5, 4, 6, candidate));
        proposed.push_back(candidate);
    }
    EXPECT_EQ(proposed, (std::vector<std::int32_t>{2, 4, 5, 4, 6, 0, -1, 1, -4, 6, 2}));

    // While a scan runs the candidate stays.
    RecordedTrack track = RecordedTrack::NorthLine(300, 1000.0);
    search.SetRecordedData(&track);
    CurvedTrackLineSegment out;
    std::int32_t found = 77;
    EXPECT_FALSE(search.SearchExtensive(300, 5500.0, 10.0, kSpacing, out, found, 1));
    std::int32_t candidate = 0;
    EXPECT_FALSE(search.NextExtensiveCandidate(3, 5, 4, 6, candidate));
    EXPECT_EQ(candidate, 2);
    search.SetExtensiveSearchRequested(true);
    ASSERT_TRUE(search.SearchExtensive(300, 5500.0, 10.0, kSpacing, out, found, 1));
    EXPECT_EQ(found, 2);
    EXPECT_EQ(out.GetId(), 6);
    EXPECT_FALSE(search.IsExtensiveSearchRequested());
}

TEST(NavigateABCurves, TheStartPointOfANewTrackLiesOnItsSide)
{
    RecordedTrack north = RecordedTrack::NorthLine(4, 10000.0);
    RecordedTrack east = RecordedTrack::Pass({{0.0, 0.0}, {10000.0, 0.0}, {20000.0, 0.0}});
    const struct Case {
        RecordedTrack* track;
        std::int32_t number;
        double east;
        double north;
    } cases[] = {
        {&north, -1, 305.0, 0.0}, {&north, 1, -305.0, 0.0}, {&north, -7, 305.0, 0.0},
        {&east, -1, 0.0, -305.0}, {&east, 2, 0.0, 305.0},
    };
    for (const Case& c : cases) {
        NavigateABCurves navigator;
        navigator.SetRecordedData(c.track);
        double e = 1.0, n = 1.0;
        ASSERT_TRUE(navigator.GetTrackStartPoint(e, n, c.number));
        EXPECT_NEAR(e, c.east, 1e-6) << c.number;
        EXPECT_NEAR(n, c.north, 1e-6) << c.number;
    }
    RecordedTrack empty;
    NavigateABCurves navigator;
    navigator.SetRecordedData(&empty);
    double e = 1.0, n = 2.0;
    EXPECT_FALSE(navigator.GetTrackStartPoint(e, n, 1));
    EXPECT_EQ(e, 1.0);
    EXPECT_EQ(n, 2.0);
}

// Driving north off the end of a track: the newest segment is the 300 ft
// extension, each one reached adds another, and the count returns to 1 on a
// recorded segment.
TEST(NavigateABCurves, DrivingPastTheEndAddsExtensionsUntilBackOnTheTrack)
{
    ABCurvesLog().ResetAndStart();
    RecordedTrack track = RecordedTrack::NorthLine(11, 10000.0);  // segments 1 to 9, north 0 to 90 m
    NavigateABCurves navigator;
    navigator.SetRecordedData(&track);
    std::uint32_t id = 1;
    std::uint32_t last = 999999;
    bool newSearch = true;
    std::vector<std::uint32_t> ids;
    for (double north = 1000.0; north < 90000.0 + 1.9 * 91440.0; north += 2000.0) {
        const bool moved = navigator.Navigate(kSpacing, 1, north, 100.0, id, newSearch, 5000.0, false);
        navigator.UpdateExtensions(last, id, moved);
        last = id;
        newSearch = false;
        ASSERT_NE(id, 999999u) << north;
        if (ids.empty() || ids.back() != id)
            ids.push_back(id);
    }
    EXPECT_EQ(ids.back(), 999997u);
    EXPECT_EQ(navigator.GetABExtensionCount(), 3u);
    const std::string log = testsupport::HistoryText(ABCurvesLog());
    EXPECT_NE(log.find("Create extension 2"), std::string::npos) << log;
    EXPECT_NE(log.find("Create extension 3"), std::string::npos);
    // The search's virtual extensions are now 3 x 300 ft: a vehicle 270 m
    // past the end is found on them.
    SearchABCurves search;
    search.SetRecordedData(&track);
    CurvedTrackLineSegment out;
    ASSERT_TRUE(search.SearchTrack(11, 90000.0 + 270000.0, 0.0, kSpacing, out, navigator.GetABExtensionCount(), false));
    EXPECT_EQ(out.GetId(), 999997);

    navigator.UpdateExtensions(999997, 5, true);
    EXPECT_EQ(navigator.GetABExtensionCount(), 1u);
    EXPECT_NE(testsupport::HistoryText(ABCurvesLog()).find("Found a non-extension index, reset extension count"),
              std::string::npos);
}

// The recorded segments come in as they are stored, numbered in order; a
// vehicle more than half a spacing aside loses the line.
TEST(NavigateABCurves, TheStoredSegmentsAreFollowedUnmoved)
{
    RecordedTrack track = RecordedTrack::NorthLine(30, 10000.0);
    NavigateABCurves navigator;
    navigator.SetRecordedData(&track);
    std::uint32_t id = 3;
    ASSERT_TRUE(navigator.Navigate(kSpacing, 1, 25000.0, 500.0, id, true, 5000.0, false));
    EXPECT_EQ(id, 3u);
    const CurvedTrackLineSegment& first = navigator.GetCurrentABSegment();
    EXPECT_EQ(first.GetStartEast(), 0.0);
    EXPECT_EQ(first.GetStartNorth(), 20000.0);
    EXPECT_EQ(first.GetEndNorth(), 30000.0);
    ASSERT_GE(navigator.GetABSegments().Size(), 4u);
    std::int32_t sequence = 0;
    for (const CurvedTrackLineSegment& s : navigator.GetABSegments().Items())
        EXPECT_EQ(s.GetSequenceNumber(), sequence++);
    // Along the track the first segment moves on.
    ASSERT_TRUE(navigator.Navigate(kSpacing, 1, 31000.0, 500.0, id, false, 5000.0, false));
    EXPECT_EQ(id, 4u);
    navigator.Navigate(kSpacing, 1, 33000.0, 1600.0, id, false, 5000.0, false);
    EXPECT_EQ(id, 999999u);
}

}  // namespace
