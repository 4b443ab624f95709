// Curve recording into a track kept in memory by the real recorded-data
// store (buffer only: no catalog, no files), driven fix by fix along
// straight lines due north or due east, where every stored point can be told
// exactly.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CurvedTrack/CurvatureClass.hpp"
#include "CurvedTrack/CurvedTrackLineSegment.hpp"
#include "CurvedTrack/CurvedTrackLogs.hpp"
#include "CurvedTrack/CurvedTrackRecordedDataInterface.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TrackAndError/RecordCurvedTrack.hpp"

namespace {

constexpr float kRoll = 0.98f;
constexpr float kMarker = 999.9f;

struct Stored {
    double east;
    double north;
    float rollCosine;
};

class RecordCurvedTrackTest : public ::testing::Test {
protected:
    RecordCurvedTrackTest()
    {
        TrackAndErrorCurvedTrackLog().ResetAndStart();
        m_track.SetPersistent(false);
        m_track.SetInitialized(true);
        m_recorder.SetRecordedData(&m_track);
    }
    ~RecordCurvedTrackTest() override { m_track.Release(); }

    void SetState(std::uint32_t state) { m_count = m_recorder.SetRecordState(state, m_count, kRoll); }
    void Fix(double along, std::uint8_t leadIn = 0)
    {
        const double north = m_eastward ? 0.0 : along;
        const double east = m_eastward ? along : 0.0;
        m_count = m_recorder.AddPoint(m_count, north, east, 0, kRoll, nullptr, leadIn);
    }
    // Fixes along the line from one distance to another, both included; the
    // distance of the first fix that stored a point, or -1.
    double Drive(double from, double to, double step, std::uint8_t leadIn = 0)
    {
        double firstStore = -1.0;
        for (double north = from; north <= to; north += step) {
            const std::uint32_t before = m_count;
            Fix(north, leadIn);
            if (m_count != before && firstStore < 0.0)
                firstStore = north;
        }
        return firstStore;
    }
    std::vector<Stored> Points()
    {
        std::vector<Stored> points;
        std::uint32_t count = 0;
        m_track.GetPointCount(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            Stored p{};
            EXPECT_EQ(m_track.ReadPoint(i, p.east, p.north, p.rollCosine), 1);
            points.push_back(p);
        }
        return points;
    }
    // Stored points against (distance along the line, marker) pairs.
    void ExpectAlong(const std::vector<std::pair<double, bool>>& expected)
    {
        const std::vector<Stored> points = Points();
        ASSERT_EQ(points.size(), expected.size()) << Log();
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(m_eastward ? points[i].east : points[i].north, expected[i].first, 1e-6) << i;
            EXPECT_NEAR(m_eastward ? points[i].north : points[i].east, 0.0, 1e-6) << i;
            EXPECT_EQ(points[i].rollCosine, expected[i].second ? kMarker : kRoll) << i;
        }
        EXPECT_EQ(m_count, points.size());
    }
    static std::string Log() { return testsupport::HistoryText(TrackAndErrorCurvedTrackLog()); }

    CurvedTrackRecordedDataInterface m_track;
    RecordCurvedTrack m_recorder;
    std::uint32_t m_count = 0;
    bool m_eastward = false;
};

// A pass shorter than one completed line keeps only its end.
TEST_F(RecordCurvedTrackTest, AShortPassStoresTheMarkerAndItsEnd)
{
    SetState(RecordCurvedTrack::RECORD_ON);
    ExpectAlong({{0.0, true}});
    EXPECT_EQ(Drive(0.0, 20000.0, 2000.0), -1.0);
    SetState(RecordCurvedTrack::RECORD_OFF);
    ExpectAlong({{0.0, true}, {20000.0, false}});
}

// A line closes at 60 ft of path, or on its 50th point when the fixes come
// closer; the fix that does not fit starts the next line.
TEST_F(RecordCurvedTrackTest, LinesCloseOnTheirLengthOrTheirPointCount)
{
    const struct Case {
        double step;
        double firstStore;
        bool logged;
    } cases[] = {
        // 37 steps of 500 mm pass 18288 mm: the 39th fix does not fit.
        {500.0, 19000.0, false},
        // 50 points hold 4900 mm; the 51st is refused with status 15.
        {100.0, 5000.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        TrackAndErrorCurvedTrackLog().ResetAndStart();
        m_track.DeleteCurrentField();
        m_recorder.Reset();
        m_count = 0;
        SetState(RecordCurvedTrack::RECORD_ON);
        EXPECT_EQ(Drive(0.0, c.firstStore + 1000.0, c.step), c.firstStore);
        ExpectAlong({{0.0, true}, {0.0, false}});
        EXPECT_EQ(Log().find("DSGCV074, 0xF") != std::string::npos, c.logged) << Log();
    }
}

TEST_F(RecordCurvedTrackTest, AHundredMetresStoreTheCornersInOrderAndTheEnd)
{
    SetState(RecordCurvedTrack::RECORD_ON);
    Drive(0.0, 100000.0, 500.0);
    SetState(RecordCurvedTrack::RECORD_OFF);
    const std::vector<Stored> points = Points();
    ASSERT_GE(points.size(), 6u) << Log();
    EXPECT_EQ(points[0].rollCosine, kMarker);
    EXPECT_NEAR(points[1].north, 0.0, 1e-6);
    // Junctions lie midway between one line's end and the next one's start,
    // a fix apart: 60 ft (and a fix) from each other.
    for (std::size_t i = 2; i + 1 < points.size(); ++i) {
        EXPECT_NEAR(points[i].north - points[i - 1].north, i == 2 ? 18750.0 : 19000.0, 1e-6) << i;
        EXPECT_NEAR(points[i].east, 0.0, 1e-6);
    }
    EXPECT_NEAR(points.back().north, 100000.0, 1e-6);
    EXPECT_NE(Log().find("DSGCV076"), std::string::npos);
}

// While the machine is steered on line the recorder takes the point on the
// guided curve beside it, not the measured one.
TEST_F(RecordCurvedTrackTest, OnLineTheGuidedCurveIsRecorded)
{
    CurvedTrackLineSegment current, next;
    current.SetStart(0.0, 0.0);
    current.SetEnd(0.0, 30000.0);
    next.SetStart(0.0, 30000.0);
    next.SetEnd(0.0, 60000.0);
    for (const std::uint8_t onLine : {std::uint8_t{0}, std::uint8_t{1}}) {
        SCOPED_TRACE(int(onLine));
        m_track.DeleteCurrentField();
        m_recorder.Reset();
        m_count = 0;
        SetState(RecordCurvedTrack::RECORD_ON);
        CurvatureClass curvature;
        for (double north = 0.0; north <= 20000.0; north += 2000.0) {
            ASSERT_EQ(curvature.Compute(2, current, next, north, -500.0, true), 1);
            m_count = m_recorder.AddPoint(m_count, north, 500.0, onLine, kRoll, &curvature, 0);
        }
        SetState(RecordCurvedTrack::RECORD_OFF);
        const std::vector<Stored> points = Points();
        ASSERT_EQ(points.size(), 2u);
        EXPECT_NEAR(points[1].east, onLine != 0 ? 0.0 : 500.0, 1e-6);
        EXPECT_NEAR(points[1].north, 20000.0, 1e-6);
    }
}

TEST_F(RecordCurvedTrackTest, AStepUnderTheLeastIsIgnored)
{
    SetState(RecordCurvedTrack::RECORD_ON);
    Fix(1000.0);
    Fix(1100.0);
    Fix(1150.0);
    EXPECT_EQ(m_recorder.GetLastRawNorth(), 1100.0);
    Fix(1189.5);
    EXPECT_EQ(m_recorder.GetLastRawNorth(), 1189.5);
}

// The way driven while paused is bridged by a straight line: points a
// piece of at most 60 ft apart, none for a short gap, and an end marker
// instead for one beyond half a mile.
TEST_F(RecordCurvedTrackTest, APausedStretchIsBridgedOrMarked)
{
    const struct Case {
        double gap;
        std::uint32_t last;
        std::vector<std::pair<double, bool>> bridge;
    } cases[] = {
        {40000.0, RecordCurvedTrack::RECORD_ON, {{23333.0, false}, {36666.0, false}}},
        {40000.0, RecordCurvedTrack::RECORD_OFF, {{23333.0, false}, {36666.0, false}, {50000.0, false}}},
        {10000.0, RecordCurvedTrack::RECORD_ON, {}},
        {804673.0, RecordCurvedTrack::RECORD_ON, {{10000.0, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        m_track.DeleteCurrentField();
        m_recorder.Reset();
        m_count = 0;
        SetState(RecordCurvedTrack::RECORD_ON);
        Drive(0.0, 10000.0, 2000.0);
        SetState(RecordCurvedTrack::RECORD_PAUSED);
        Drive(10000.0 + c.gap / 4.0, 10000.0 + c.gap, c.gap / 4.0);
        EXPECT_EQ(m_recorder.GetLastRawNorth(), 10000.0 + c.gap);
        SetState(c.last);
        std::vector<std::pair<double, bool>> expected = {{0.0, true}, {10000.0, false}};
        expected.insert(expected.end(), c.bridge.begin(), c.bridge.end());
        ExpectAlong(expected);
    }
    EXPECT_NE(Log().find("DSGCV094"), std::string::npos);
}

// The first pass of a track may begin with 300 ft of straight lead-in
// before its first stored point; a later pass never does. (Due east the
// extension's computed length is exactly 300 ft; on most other headings the
// segment's single-precision heading leaves it a hair short, and the pieces
// are truncated to 18287 mm.)
TEST_F(RecordCurvedTrackTest, TheLeadInGoesBeforeTheFirstPassOnly)
{
    m_eastward = true;
    SetState(RecordCurvedTrack::RECORD_ON);
    Drive(0.0, 19000.0, 500.0, 1);
    ExpectAlong({{0.0, true},
                  {-91440.0, false},
                  {-73152.0, false},
                  {-54864.0, false},
                  {-36576.0, false},
                  {-18288.0, false},
                  {0.0, false}});
    std::uint8_t result = 0, second = 1;
    m_recorder.GetLeadInResult(result, second);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(second, 0);

    SetState(RecordCurvedTrack::RECORD_PAUSED);
    SetState(RecordCurvedTrack::RECORD_ON);
    const std::uint32_t before = m_count;
    EXPECT_EQ(Drive(30000.0, 50000.0, 500.0, 1), 49000.0);
    EXPECT_EQ(m_count, before + 1) << "the second pass stores its start alone";
}

TEST_F(RecordCurvedTrackTest, StatesOutsideTheThreeOnlyChangeTheState)
{
    SetState(7);
    EXPECT_EQ(m_recorder.GetRecordState(), 7u);
    EXPECT_EQ(m_count, 0u);
    SetState(RecordCurvedTrack::RECORD_OFF);
    EXPECT_EQ(m_count, 0u);
}

// Without a store, or with one that refuses, nothing is counted.
TEST_F(RecordCurvedTrackTest, WhatIsNotStoredIsNotCounted)
{
    RecordCurvedTrack recorder;
    EXPECT_EQ(recorder.SetRecordState(RecordCurvedTrack::RECORD_ON, 4, kRoll), 4u);
    EXPECT_NE(Log().find("DSGCV082, 0004"), std::string::npos) << Log();
    GuidanceRecordedDataInterface refusing;
    recorder.SetRecordedData(&refusing);
    std::uint32_t count = 4;
    for (double north = 0.0; north <= 20000.0; north += 2000.0)
        count = recorder.AddPoint(count, north, 0.0, 0, kRoll, nullptr, 0);
    EXPECT_EQ(recorder.SetRecordState(RecordCurvedTrack::RECORD_OFF, count, kRoll), 4u);
    EXPECT_NE(Log().find("DSGCV081, 0004"), std::string::npos) << Log();
}

}  // namespace
