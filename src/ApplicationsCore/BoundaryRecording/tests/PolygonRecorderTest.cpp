#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BoundaryRecording/BR_DebugHistories.hpp"
#include "BoundaryRecording/BR_GPSSpeedFilter.hpp"
#include "BoundaryRecording/BR_PolygonRecorder.hpp"
#include "BoundaryRings.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "TestSupport/HistoryText.hpp"

namespace {

using namespace brtest;

GPSPosition Fix(const Metres& m, float heading = -1.0f)
{
    GPSPosition p;
    const LonLat at = At(m);
    p.SetLatitude(at.latitude);
    p.SetLongitude(at.longitude);
    if (heading >= 0.0f)
        p.SetHeading(heading);
    return p;
}

Metres Where(const GPSPosition& p)
{
    double latitude = 0.0;
    double longitude = 0.0;
    p.GetLatitude(latitude);
    p.GetLongitude(longitude);
    return {(longitude - kOriginLongitude) * kMetresPerDegreeLongitude,
            (latitude - kOriginLatitude) * kMetresPerDegreeLatitude};
}

// ---- Speed filter -----------------------------------------------------------------

TEST(GPSSpeedFilter, AStandingStartIsHeldUntilTheMachineMoves)
{
    BR_GPSSpeedFilter filter;
    filter.Reset();
    filter.AddPosition(GPSPosition(), 0.0);  // no position yet: the filter stays armed
    filter.AddPosition(Fix({0, 0}, 10.0f), 0.0);
    filter.AddPosition(Fix({0.01, 0}), 0.0);  // standing, not armed: dropped
    filter.AddPosition(Fix({0, 0.01}), double(1e-6f));
    EXPECT_FALSE(filter.HasPositions());

    filter.AddPosition(Fix({0, 1}, 95.0f), 1.5);
    ASSERT_TRUE(filter.HasPositions());
    const GPSPosition held = filter.PopFront();
    float heading = 0.0f;
    ASSERT_TRUE(held.GetHeading(heading));
    EXPECT_EQ(heading, 95.0f);
    EXPECT_NEAR(Where(held).north, 0.0, 1e-6);
    const GPSPosition moving = filter.PopFront();
    EXPECT_NEAR(Where(moving).north, 1.0, 1e-6);
    EXPECT_FALSE(filter.HasPositions());
    EXPECT_FALSE(filter.PopFront().IsValidFlag());

    // Stopping again drops fixes until the next Reset.
    filter.AddPosition(Fix({0, 2}), 0.0);
    filter.AddPosition(Fix({0, 3}), 2.0);
    ASSERT_TRUE(filter.HasPositions());
    EXPECT_NEAR(Where(filter.PopFront()).north, 3.0, 1e-6);
    EXPECT_FALSE(filter.HasPositions());
}

TEST(GPSSpeedFilter, AHeldFixTakesHeadingZeroFromAMovingFixWithoutHeading)
{
    BR_GPSSpeedFilter filter;
    filter.Reset();
    filter.AddPosition(Fix({0, 0}, 200.0f), 0.0);
    filter.AddPosition(Fix({0, 1}), 1.0);
    float heading = -1.0f;
    ASSERT_TRUE(filter.PopFront().GetHeading(heading));
    EXPECT_EQ(heading, 0.0f);
    // A Reset does not empty the queue.
    filter.Reset();
    EXPECT_TRUE(filter.HasPositions());
}

// ---- Polygon recorder ---------------------------------------------------------------

struct Recording {
    Recording() : recorder(20.0, 20.0)
    {
        recorder.Initialize();
        boundary = field.collection.CreateBoundary();
        recorder.SetTargetPart(boundary->GetPolygonPart());
        recorder.SetLowestSignalType(9);
        BR_GpsPositionLog().ResetAndStart();
        EXPECT_EQ(recorder.SetRecordingState(BR_PolygonRecorder::STATE_RECORDING), SC_SUCCESS);
    }

    std::vector<std::int32_t> Drive(const std::vector<Metres>& fixes, std::int32_t signalType = 4)
    {
        std::vector<std::int32_t> results;
        for (const Metres& m : fixes)
            results.push_back(recorder.RecordPosition(Fix(m), signalType));
        return results;
    }

    std::vector<Metres> Points() const
    {
        std::vector<Metres> points;
        for (const PlanarPoint& p : boundary->GetPolygonPart()->GetVertices())
            points.push_back({(p.x - kOriginLongitude) * kMetresPerDegreeLongitude,
                              (p.y - kOriginLatitude) * kMetresPerDegreeLatitude});
        return points;
    }

    Collection field;
    BR_PolygonRecorder recorder;
    BR_Boundary* boundary = nullptr;
};

void ExpectPoints(const std::vector<Metres>& got, const std::vector<Metres>& expected)
{
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].east, expected[i].east, 1e-6) << i;
        EXPECT_NEAR(got[i].north, expected[i].north, 1e-6) << i;
    }
}

constexpr std::int32_t kAppended = BR_PolygonRecorder::RESULT_APPENDED;
constexpr std::int32_t kMoved = BR_PolygonRecorder::RESULT_MOVED;
constexpr std::int32_t kNothing = BR_PolygonRecorder::RESULT_NOTHING;

TEST(PolygonRecorder, ThinsTheFixesOfADrive)
{
    struct Case {
        const char* what;
        std::vector<Metres> fixes;
        std::vector<std::int32_t> results;
        std::vector<Metres> points;
    };
    const Case cases[] = {
        {"fixes closer than 20 cm to the first move the single point",
         {{0, 0}, {0, 0.05}, {0, 0.10}, {0, 0.15}, {0, 0.25}},
         {kAppended, kNothing, kNothing, kNothing, kAppended},
         {{0, 0.15}, {0, 0.25}}},
        {"a straight drive keeps its start, its second fix and a sliding end",
         {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}},
         {kAppended, kAppended, kAppended, kMoved, kMoved, kMoved},
         {{0, 0}, {0, 1}, {0, 5}}},
        {"a fix 29 cm off the line still slides the end",
         {{0, 0}, {0, 1}, {0, 2}, {0.29, 5}},
         {kAppended, kAppended, kAppended, kMoved},
         {{0, 0}, {0, 1}, {0.29, 5}}},
        {"a fix 30 cm off the line fixes a bend; the next fix is kept however close",
         {{0, 0}, {0, 1}, {0, 2}, {0, 5}, {0.5, 6}, {0.55, 6.1}, {0.6, 6.2}},
         {kAppended, kAppended, kAppended, kMoved, kAppended, kAppended, kMoved},
         {{0, 0}, {0, 1}, {0, 5}, {0.5, 6}, {0.6, 6.2}}},
        {"bend after bend, then a run east whose end slides, then a turn north",
         {{0, 0}, {0, 1}, {0, 2}, {1, 3}, {2, 3}, {2.1, 3}, {4, 3}, {4, 4}},
         {kAppended, kAppended, kAppended, kAppended, kAppended, kAppended, kMoved, kAppended},
         {{0, 0}, {0, 1}, {0, 2}, {1, 3}, {2, 3}, {4, 3}, {4, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recording r;
        EXPECT_EQ(r.Drive(c.fixes), c.results);
        ExpectPoints(r.Points(), c.points);
        EXPECT_EQ(r.recorder.GetLowestSignalType(), 4);
    }
}

TEST(PolygonRecorder, PauseAndResumeEachKeepWhereTheMachineWas)
{
    // Pausing keeps the point however close it is to the last one.
    Recording early;
    early.Drive({{0, 0}, {0, 0.05}});
    ASSERT_EQ(early.recorder.SetRecordingState(BR_PolygonRecorder::STATE_PAUSED), SC_SUCCESS);
    ExpectPoints(early.Points(), {{0, 0.05}, {0, 0.05}});

    Recording r;
    r.Drive({{0, 0}, {0, 1}, {0, 2}});
    ASSERT_EQ(r.recorder.SetRecordingState(BR_PolygonRecorder::STATE_PAUSED), SC_SUCCESS);
    ExpectPoints(r.Points(), {{0, 0}, {0, 1}, {0, 2}, {0, 2}});
    // Paused: fixes change nothing.
    EXPECT_EQ(r.Drive({{3, 3}, {0, 2}}), (std::vector<std::int32_t>{kNothing, kNothing}));
    ASSERT_EQ(r.recorder.SetRecordingState(BR_PolygonRecorder::STATE_RECORDING), SC_SUCCESS);
    ExpectPoints(r.Points(), {{0, 0}, {0, 1}, {0, 2}, {0, 2}, {0, 2}});
    // The resumed run starts and ends at the same place, so a fix is measured
    // by its plain distance: 15 cm slides, 35 cm straight ahead is a bend.
    EXPECT_EQ(r.Drive({{0, 2.25}, {0, 2.15}, {0, 2.35}}), (std::vector<std::int32_t>{kAppended, kMoved, kAppended}));
    ExpectPoints(r.Points(), {{0, 0}, {0, 1}, {0, 2}, {0, 2}, {0, 2}, {0, 2.15}, {0, 2.35}});
    EXPECT_EQ(r.recorder.SetRecordingState(BR_PolygonRecorder::STATE_IDLE), SC_SUCCESS);
    EXPECT_EQ(r.Drive({{0, 9}}), (std::vector<std::int32_t>{kNothing}));
}

TEST(PolygonRecorder, APauseBeforeAnyFixRecordsNothing)
{
    Recording r;
    ASSERT_EQ(r.recorder.SetRecordingState(BR_PolygonRecorder::STATE_PAUSED), SC_SUCCESS);
    ASSERT_EQ(r.recorder.SetRecordingState(BR_PolygonRecorder::STATE_RECORDING), SC_SUCCESS);
    EXPECT_TRUE(r.Points().empty());
    EXPECT_EQ(r.recorder.RecordPosition(GPSPosition(), 4), kNothing);
    EXPECT_TRUE(r.Points().empty());
}

TEST(PolygonRecorder, KeepsTheLowestSignalTypeAndLogsEachAddedPoint)
{
    Recording r;
    r.recorder.RecordPosition(Fix({0, 0}), 5);
    r.recorder.RecordPosition(Fix({0, 0.1}), 3);  // moved: counts too
    r.recorder.RecordPosition(Fix({0, 1}), 6);
    EXPECT_EQ(r.recorder.GetLowestSignalType(), 3);
    const std::string log = testsupport::HistoryText(BR_GpsPositionLog());
    const LonLat first = At({0, 0.1});
    char expected[128];
    std::snprintf(expected, sizeof expected, "RecordPoint(): Added point (%d.%07u, %d.%07u) with Diff=6 to boundary",
                  int(first.longitude), unsigned(std::lround((std::abs(first.longitude) - 93.0) * 1e7)),
                  int(first.latitude), unsigned(std::lround((first.latitude - 45.0) * 1e7)));
    EXPECT_NE(log.find(expected), std::string::npos) << log;
    EXPECT_NE(log.find("SetRecordingState() : Current State 0, New State 2"), std::string::npos) << log;
}

TEST(PolygonRecorder, RefusesTransitionsItDoesNotHave)
{
    struct Case {
        const char* what;
        bool withPart;
        std::vector<std::int32_t> before;
        std::int32_t refused;
    };
    const Case cases[] = {
        {"0 to 2 without a target part", false, {}, 2},
        {"2 to 2", true, {2}, 2},
        {"0 to 3", true, {}, 3},
        {"3 to 3", true, {2, 3}, 3},
        {"0 to 0", true, {}, 0},
        {"0 to 1", true, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Collection field;
        BR_PolygonRecorder recorder(20.0, 20.0);
        recorder.Initialize();
        if (c.withPart)
            recorder.SetTargetPart(field.collection.CreateBoundary()->GetPolygonPart());
        for (std::int32_t s : c.before)
            ASSERT_EQ(recorder.SetRecordingState(s), SC_SUCCESS);
        const std::int32_t state = recorder.GetRecordingState();
        BR_GpsPositionLog().ResetAndStart();
        EXPECT_EQ(recorder.SetRecordingState(c.refused), SC_FAIL);
        EXPECT_EQ(recorder.GetRecordingState(), state);
        const std::string log = testsupport::HistoryText(BR_GpsPositionLog());
        char current[96];
        std::snprintf(current, sizeof current, "SetRecordingState() : Current State %d, New State %d", state,
                      c.refused);
        EXPECT_NE(log.find(current), std::string::npos) << log;
        EXPECT_NE(log.find("SetRecordingState() : Invalid transition, recording state not updated"),
                  std::string::npos)
            << log;
    }
}

}  // namespace
