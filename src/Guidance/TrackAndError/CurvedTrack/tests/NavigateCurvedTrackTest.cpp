#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "CurvedTrack/CurvedTrackLogs.hpp"
#include "CurvedTrack/NavigateCurvedTrack.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "RecordingMode.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/RecordedTrack.hpp"

namespace {

using testsupport::RecordedTrack;

constexpr std::uint32_t kLost = NavigateCurvedTrack::NoSegmentId;

struct Step {
    bool moved = false;
    std::uint32_t id = kLost;
    bool end = false;
};

class Navigator : public ::testing::Test {
protected:
    void SetUp() override
    {
        navigator.SetMode(&mode);
        TrackAndErrorCurvedTrackLog().Clear();
    }

    void Use(RecordedTrack& track) { navigator.SetRecordedData(&track); }

    Step Drive(double north, double east, std::uint32_t id, bool newSearch, std::int8_t direction = 1,
               double speed = 3000.0, std::uint32_t tracksAway = 0, bool recording = false)
    {
        Step step;
        step.id = id;
        step.moved = navigator.Navigate(spacing, direction, north, east, step.id, newSearch, speed, tracksAway,
                                        recording, step.end);
        return step;
    }

    static std::string Log() { return testsupport::HistoryText(TrackAndErrorCurvedTrackLog()); }

    double spacing = 3000.0;
    RecordingMode mode;
    NavigateCurvedTrack navigator;
};

TEST_F(Navigator, StaysOnItsSegmentToItsEndAndALittleBehindItsStart)
{
    struct Case {
        double north;
        std::uint32_t id;
    };
    // Segment 3 runs from 20000 to 30000.
    const Case cases[] = {
        {30000.0, 3}, {30001.0, 4}, {19500.0, 3}, {19000.0, 3}, {18900.0, kLost},
    };
    RecordedTrack track = RecordedTrack::NorthLine(40, 10000.0);
    for (const Case& c : cases) {
        NavigateCurvedTrack fresh;
        RecordingMode watcher;
        fresh.SetMode(&watcher);
        fresh.SetRecordedData(&track);
        std::uint32_t id = 3;
        bool end = false;
        fresh.Navigate(spacing, 1, 25000.0, 0.0, id, true, 3000.0, 0, false, end);
        ASSERT_EQ(id, 3u);
        fresh.Navigate(spacing, 1, c.north, 0.0, id, false, 3000.0, 0, false, end);
        EXPECT_EQ(id, c.id) << c.north;
        EXPECT_EQ(end, c.id == kLost) << c.north;
    }
}

TEST_F(Navigator, HalfASpacingAsideIsStillOnTrack)
{
    RecordedTrack track = RecordedTrack::NorthLine(40, 10000.0);
    Use(track);
    ASSERT_EQ(Drive(25000.0, 0.0, 3, true).id, 3u);
    EXPECT_EQ(Drive(26000.0, 1500.0, 3, false).id, 3u);
    EXPECT_EQ(Drive(27000.0, -1500.0, 3, false).id, 3u);
    const Step off = Drive(28000.0, 1501.0, 3, false);
    EXPECT_EQ(off.id, kLost);
    EXPECT_FALSE(off.end);  // lost for being off the line, not at its end
    EXPECT_TRUE(off.moved);
    EXPECT_NE(Log().find("DSGCV030 -1501.0000000"), std::string::npos);
    EXPECT_FALSE(NavigateCurvedTrack::IsOffTrack(-1500.0, 3000.0));
    EXPECT_TRUE(NavigateCurvedTrack::IsOffTrack(-1500.5, 3000.0));
}

TEST_F(Navigator, LookDistancesFollowTheSpeedAbove15Mph)
{
    struct Case {
        double speed;
        double ahead;
        double behind;
    };
    const Case cases[] = {{0.0, 201168.0, 33528.0}, {3000.0, 201168.0, 33528.0}, {6705.6, 201168.0, 33528.0},
                          {10000.0, 300000.0, 50000.0}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(NavigateCurvedTrack::GetLookAheadDistance(c.speed), c.ahead) << c.speed;
        EXPECT_DOUBLE_EQ(NavigateCurvedTrack::GetLookBehindDistance(c.speed), c.behind) << c.speed;
    }
}

TEST_F(Navigator, KeepsTheFiveSegmentsPassedLast)
{
    RecordedTrack track = RecordedTrack::NorthLine(60, 10000.0);
    Use(track);
    std::uint32_t id = Drive(25000.0, 0.0, 3, true).id;
    ASSERT_EQ(id, 3u);
    for (std::uint32_t passed = 1; passed <= 7; ++passed) {
        const Step step = Drive(25000.0 + 10000.0 * passed, 0.0, id, false);
        id = step.id;
        ASSERT_EQ(id, 3u + passed);
        EXPECT_TRUE(step.moved);
        const CurveTrackSegmentContainer& previous = navigator.GetPreviousSegments();
        ASSERT_EQ(previous.Size(), std::min<std::size_t>(passed, 5));
        EXPECT_EQ(previous.BackId(), static_cast<std::int32_t>(2 + passed));
        EXPECT_EQ(previous.FrontId(), static_cast<std::int32_t>(passed <= 5 ? 3 : passed - 2));
    }
    // The running numbers go on from the passed segments.
    EXPECT_EQ(navigator.GetCurrentSegment().GetSequenceNumber(),
              navigator.GetPreviousSegments().Back().GetSequenceNumber() + 1);
}

TEST_F(Navigator, HandsOnAtMost25PredictedSegments)
{
    // A line swinging twice 15 degrees left, twice right, and so on, driven
    // one spacing to the right: every left corner gets a connector, so the
    // translated chain grows past 25 segments within the look-ahead distance.
    RecordedTrack track;
    track.AddMarker();
    double east = 0.0, north = 0.0, heading = 0.0;
    for (int i = 0; i < 200; ++i) {
        track.Add(east, north);
        east += 10000.0 * std::sin(heading / 57.29577951307855);
        north += 10000.0 * std::cos(heading / 57.29577951307855);
        heading = std::fmod(heading + (i % 4 < 2 ? 345.0 : 15.0), 360.0);
    }
    Use(track);
    spacing = 6000.0;
    std::uint32_t id = Drive(5000.0, 6000.0, 1, true, 1, 10000.0, 1).id;
    ASSERT_EQ(id, 1u);
    EXPECT_EQ(mode.predicted.count, navigator.GetSegmentCount());
    bool sawLongList = false;
    double lastNorth = 5000.0, lastEast = 6000.0;
    for (int fix = 0; fix < 20 && id != kLost; ++fix) {
        // A fix in place loads more without passing anything.
        id = Drive(lastNorth, lastEast, id, false, 1, 10000.0, 1).id;
        const CurvedTrackLineSegment next = navigator.GetCurrentSegments().At(1);
        lastNorth = (next.GetStartNorth() + next.GetEndNorth()) / 2.0;
        lastEast = (next.GetStartEast() + next.GetEndEast()) / 2.0;
        const Step step = Drive(lastNorth, lastEast, id, false, 1, 10000.0, 1);
        id = step.id;
        ASSERT_NE(id, kLost) << fix;
        const std::size_t handed = mode.predicted.segments.Size();
        EXPECT_EQ(mode.predicted.count, std::min<std::size_t>(handed, 25)) << fix;
        sawLongList = sawLongList || handed > 25;
    }
    EXPECT_TRUE(sawLongList);
}

TEST_F(Navigator, ReversingKeepsTheLineExceptOnAConnector)
{
    RecordedTrack track = RecordedTrack::NorthLine(40, 10000.0);
    Use(track);
    ASSERT_EQ(Drive(25000.0, 0.0, 3, true).id, 3u);
    ASSERT_EQ(Drive(45000.0, 0.0, 3, false).id, 5u);

    navigator.RequestReverse();
    const Step back = Drive(44000.0, 0.0, 5, false, -1);
    EXPECT_EQ(back.id, 5u);
    EXPECT_EQ(navigator.GetCurrentSegments().IdAt(1), 4);
    // Going backwards segment 5 runs south, from point 6 to point 5.
    EXPECT_FLOAT_EQ(navigator.GetCurrentSegment().GetHeading(), 180.0f);

    navigator.RequestReverse();
    const Step connector = Drive(44000.0, 0.0, NavigateCurvedTrack::ConnectorSegmentId, false, 1);
    EXPECT_EQ(connector.id, kLost);
    EXPECT_TRUE(connector.end);
    EXPECT_EQ(navigator.GetSegmentCount(), 0u);
}

TEST_F(Navigator, TheLastRecordedSegmentEndsThePathUnlessStillRecording)
{
    for (const bool recording : {false, true}) {
        for (const bool extend : {false, true}) {
            // Points 1 to 10: segments 1 to 9, the last one 9.
            RecordedTrack track = RecordedTrack::NorthLine(11, 10000.0);
            NavigateCurvedTrack fresh;
            RecordingMode watcher;
            fresh.SetMode(&watcher);
            fresh.SetRecordedData(&track);
            fresh.SetEndOfLineExtension(extend);
            TrackAndErrorCurvedTrackLog().Clear();
            std::uint32_t id = 8;
            bool end = false;
            fresh.Navigate(spacing, 1, 75000.0, 0.0, id, true, 3000.0, 0, recording, end);
            fresh.Navigate(spacing, 1, 82000.0, 0.0, id, false, 3000.0, 0, recording, end);
            ASSERT_EQ(id, 9u);
            const std::string log = Log();
            const bool sawEnd = !watcher.endOfPath.empty() && watcher.endOfPath.back();
            EXPECT_EQ(sawEnd, !recording) << recording << extend;
            EXPECT_EQ(fresh.GetEndOfPathState(), !recording);
            EXPECT_EQ(log.find("DSGCV047") != std::string::npos, !recording);
            const bool extended = fresh.GetCurrentSegments().BackId() == 999997;
            EXPECT_EQ(extended, !recording && extend) << recording << extend;
            if (extended) {
                const CurvedTrackLineSegment& last = fresh.GetCurrentSegments().Back();
                EXPECT_DOUBLE_EQ(last.GetStartNorth(), 90000.0);
                EXPECT_NEAR(last.GetLength(), 91440.0, 1e-6);
                EXPECT_FLOAT_EQ(last.GetHeading(), 0.0f);
            }
        }
    }
}

TEST_F(Navigator, AnExtensionTrackOfTheModeIsNeverTheEndOfThePath)
{
    RecordedTrack track = RecordedTrack::NorthLine(11, 10000.0);
    Use(track);
    mode.extensionTracks.insert(9);
    std::uint32_t id = Drive(75000.0, 0.0, 8, true).id;
    id = Drive(82000.0, 0.0, id, false).id;
    ASSERT_EQ(id, 9u);
    EXPECT_FALSE(navigator.GetEndOfPathState());
}

TEST_F(Navigator, ALineAcrossARecordingBreakIsJoined)
{
    // Points 1 to 6 north, the marker at 7, then on from 20 m further north.
    RecordedTrack track = RecordedTrack::NorthLine(7, 10000.0);
    track.AddMarker();
    for (int i = 0; i < 6; ++i)
        track.Add(0.0, 70000.0 + 10000.0 * i);
    Use(track);
    navigator.SetEndOfLineExtension(true);
    std::uint32_t id = Drive(35000.0, 0.0, 4, true).id;
    ASSERT_EQ(id, 4u);
    id = Drive(41000.0, 0.0, id, false).id;
    ASSERT_EQ(id, 5u);
    EXPECT_NE(Log().find("DSGCV046"), std::string::npos);
    EXPECT_EQ(navigator.GetEndOfLineTargetId(), 8u);
    EXPECT_EQ(navigator.GetCurrentSegments().BackId(), 999996);
    // The join runs from the end of segment 5 to the start of segment 8.
    const CurvedTrackLineSegment& join = navigator.GetCurrentSegments().Back();
    EXPECT_DOUBLE_EQ(join.GetStartNorth(), 50000.0);
    EXPECT_DOUBLE_EQ(join.GetEndNorth(), 70000.0);
    // Driving on loads the recording beyond the break.
    for (double north = 52000.0; north <= 72000.0; north += 5000.0)
        id = Drive(north, 0.0, id, false).id;
    EXPECT_EQ(id, 8u);
}

TEST_F(Navigator, ASharpCurveAheadIsReported)
{
    // North for 100 m, then east.
    RecordedTrack track = RecordedTrack::NorthLine(12, 10000.0);
    for (int i = 1; i <= 10; ++i)
        track.Add(10000.0 * i, 100000.0);
    Use(track);
    std::uint32_t id = Drive(45000.0, 0.0, 5, true).id;
    bool sharp = false;
    for (double north = 50500.0; north < 100000.0 && id != kLost; north += 5000.0) {
        id = Drive(north, 0.0, id, false).id;
        sharp = sharp || navigator.GetSharpCurveState();
    }
    EXPECT_TRUE(sharp);
    ASSERT_FALSE(mode.sharpCurve.empty());
    EXPECT_TRUE(mode.sharpCurve.front());
    EXPECT_NE(Log().find("DSGCV042"), std::string::npos);
}

}  // namespace
