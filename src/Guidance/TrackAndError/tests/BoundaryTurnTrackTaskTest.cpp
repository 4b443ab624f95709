/*
 * Drives the turn-tracking task and the map helper in-process and checks what they leave behind.
 * The fixture feeds scripted points through turn generation, lays the resulting segments on a
 * path, sends the task a single fix with Navigate, then reads the shared track data, the path
 * cursor and the turn log. Because that data and log are shared by the whole process, they are
 * reset before a case whose output is inspected. The map tests instead look at the messages that
 * the helper puts on a queue owned by a fake host. Distances are in millimetres on a local
 * north/east plane around one fixed origin.
 */
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CurvedTrack/CurvatureClass.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "IPC/IPCMessage.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "TestPositions.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TrackAndError/BoundaryTurnTrackTask.hpp"
#include "TrackAndError/GuidanceCurvedPredictedSegments.hpp"
#include "TrackAndError/IPCDataObjectContainer.hpp"
#include "TrackAndError/PathBoundaryTurn.hpp"
#include "TrackAndError/PathManager.hpp"
#include "TrackAndError/PathMapHelper.hpp"
#include "TrackAndError/TrackAndErrorData.hpp"

namespace {

// Half of this, 1500 mm, is the sideways limit that the off-track cases straddle.
constexpr double kSpacing = 3000.0;

// East comes first here, as in the segment setters, while Local() and ProjectPoint() take north
// first. Swapping them compiles silently, since all are doubles.
struct Point {
    double east = 0.0;
    double north = 0.0;
};

// Hands out the points it is given and remembers what it was asked.
class ScriptedGenerator : public GenerateTurnInterface {
public:
    // Records the sizes so a test can compare them with what the task derived. The nonzero return
    // lets generation go on to the points.
    int Initialize(double radius, double spacing, double minSpacing, double maxSpacing) override
    {
        ++initializeCalls;
        this->radius = radius;
        this->spacing = spacing;
        this->minSpacing = minSpacing;
        this->maxSpacing = maxSpacing;
        return 1;
    }
    // Keeps just the heading, the one argument a test checks; the points come from the script
    // whatever the turn's geometry is.
    int GeneratePoints(double, double, double, double, double heading, double, double) override
    {
        this->heading = heading;
        return 1;
    }
    // Copies no more than the caller has room for and returns the number written, so a script
    // longer than maxCount is cut short rather than overrunning the arrays.
    int GetPoints(double* xs, double* ys, std::uint8_t maxCount) const override
    {
        int n = 0;
        for (; n < int(points.size()) && n < maxCount; ++n) {
            xs[n] = points[std::size_t(n)].east;
            ys[n] = points[std::size_t(n)].north;
        }
        return n;
    }

    std::vector<Point> points;
    int initializeCalls = 0;
    double radius = 0.0, spacing = 0.0, minSpacing = 0.0, maxSpacing = 0.0, heading = 0.0;
};

// Built on first use and shared, so the fixes and the path's reference position have the same zero
// point and Local() offsets can be read directly as path coordinates.
const GPSPosition& Origin()
{
    static const GPSPosition origin = MillimetrePosition(45.0, -93.0);
    return origin;
}

// Heading is in degrees, 0 being north. It decides whether the same spot counts as driving forward
// or in reverse.
GPSPosition Local(double north, double east, float heading = 0.0f)
{
    GPSPosition p(GPSPosition::UNITS_MILLIMETRES);
    Origin().OffsetBy(p, north, east);
    p.SetHeading(heading);
    return p;
}

// Yields segments + 1 points because both ends are included: NorthChain(3, 1000.0) gives norths 0,
// 1000, 2000 and 3000.
std::vector<Point> NorthChain(int segments, double length)
{
    std::vector<Point> points;
    for (int i = 0; i <= segments; ++i)
        points.push_back({0.0, i * length});
    return points;
}

std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Mode 6 on a turn path it generated itself from scripted points, as the
// turn creator has it do.
class BoundaryTurnModeTest : public ::testing::Test {
protected:
    // Both radii are set because generation is refused while either is missing.
    void SetUp() override
    {
        GetSystemTrackAndErrorData().Reset();
        GetSystemTrackAndErrorData().SetTrackSpacing(kSpacing);
        BoundaryTurnLog().ResetAndStart();
        mode.SetMachineTurnRadius(5000.0);
        mode.SetImplementTurnRadius(6000.0);
    }

    // The assertions leave this function but not the calling test, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop there too.
    void Lay(const std::vector<Point>& points)
    {
        generator.points = points;
        CurveTrackSegmentContainer segments;
        ASSERT_TRUE(mode.GenerateBoundaryTurnPath(segments, Local(0, 0), 0.0f, 0.0, 0.0, Local(0, 9000), Origin(), 1,
                                                  6000.0));
        // Tests lay several chains in one loop; without the reset the earlier case's segments
        // would still be ahead of the new ones.
        path.Reset();
        ASSERT_TRUE(path.SetReferencePosition(Origin()));
        ASSERT_TRUE(path.AppendSegments(segments, true));
        mode.SetCurrentPath(&path);
        mode.Enter(6);
        // Drops the lines written while generating and entering, so that later searches see just
        // what Navigate logged.
        BoundaryTurnLog().ResetAndStart();
    }

    // The north of the guidance line's A point, relative to the origin.
    static double LineStartNorth()
    {
        // A non-void function cannot use ASSERT_TRUE, so a failed conversion is reported here and
        // the test carries on with whatever north holds.
        double north = 0.0, east = 0.0;
        EXPECT_TRUE(Origin().GetNorthEastOffsetTo(GetSystemTrackAndErrorData().GetLine()->aPoint, north, east));
        return north;
    }

    // Declared before the task that keeps its address, so it is built first and destroyed last.
    ScriptedGenerator generator;
    BoundaryTurnTrackTask mode{&generator};
    PathBoundaryTurn path;
};

// A fix past one or more segment ends moves the cursor one segment per loop
// until the vehicle lies within a segment, and the segment it ends on is the
// guidance line.
TEST_F(BoundaryTurnModeTest, DrivingPastSegmentEndsAdvancesOneSegmentEach)
{
    // With 1000 mm segments, a fix at 3500 passes the ends at 1000, 2000 and 3000, which makes
    // three advances within one Navigate call. At 4999 the cursor is on the fifth and last
    // segment, 1 mm short of its end.
    const struct Case {
        double north;
        std::size_t advances;
    } cases[] = {{500.0, 0}, {1500.0, 1}, {3500.0, 3}, {4999.0, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.north);
        ASSERT_NO_FATAL_FAILURE(Lay(NorthChain(5, 1000.0)));
        // 200 mm aside is well inside the 1500 mm limit, so these cases test progress along the
        // chain alone.
        EXPECT_TRUE(mode.Navigate(Local(c.north, 200.0)));
        EXPECT_EQ(path.GetPassedCount(), c.advances);
        EXPECT_EQ(Count(testsupport::HistoryText(BoundaryTurnLog()), "Advanced to next segment"), c.advances);
        // The line start is a geographic position turned back into an offset, hence a tolerance of
        // 1 mm instead of equality.
        EXPECT_NEAR(LineStartNorth(), 1000.0 * double(c.advances), 1.0);
        EXPECT_TRUE(mode.IsTrackValid());
        EXPECT_EQ(GetSystemTrackAndErrorData().GetCurvatureValid(), 1);
    }
}

// Off the turn, the fix's track is invalid and the steering gets no
// curvature: too far aside, or backing up well before the first segment.
TEST_F(BoundaryTurnModeTest, FarAsideOrBackedOffTheStartIsOffTrack)
{
    // Sideways, 0.3 of the spacing is 900 mm and passes, while 0.6 is 1800 mm and fails on either
    // side. Lengthwise, the limit is a tenth of the 1000 mm segment: reversing at -50 is still
    // within 100 mm of the start, at -150 it is not.
    const struct Case {
        double north, east;
        float heading;
        bool onTrack;
        const char* line;
    } cases[] = {
        {500.0, 0.3 * kSpacing, 0.0f, true, nullptr},
        {500.0, 0.6 * kSpacing, 0.0f, false, "Offtrack value > .5 * TrackSpacing"},
        {500.0, -0.6 * kSpacing, 0.0f, false, "Offtrack value > .5 * TrackSpacing"},
        {-50.0, 100.0, 180.0f, true, nullptr},
        {-150.0, 100.0, 180.0f, false, "In reverse on first segment and along value < -0.1 * segmentLength"},
        // Forward, the same place is only a late start.
        {-150.0, 100.0, 0.0f, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.north << " " << c.east << " " << c.heading);
        ASSERT_NO_FATAL_FAILURE(Lay(NorthChain(3, 1000.0)));
        EXPECT_EQ(mode.Navigate(Local(c.north, c.east, c.heading)), c.onTrack);
        EXPECT_EQ(mode.IsTrackValid(), c.onTrack);
        if (!c.onTrack) {
            EXPECT_EQ(GetSystemTrackAndErrorData().GetCurvature(), 0.0f);
        }
        const std::string log = testsupport::HistoryText(BoundaryTurnLog());
        if (c.line != nullptr) {
            EXPECT_NE(log.find(c.line), std::string::npos) << log;
        }
    }
}

// On the last segment the chain ahead is that segment once more beyond its
// end: the curvature is what the estimator gives for that pair.
TEST_F(BoundaryTurnModeTest, OnTheLastSegmentTheNextIsItsOwnExtension)
{
    // The fix passes the end of the first segment at north 1000 and lands on the diagonal, about
    // 389 mm along its 990 mm length and 35 mm off it. The ahead count of 1 shows that the current
    // segment is included in the count.
    ASSERT_NO_FATAL_FAILURE(Lay({{0.0, 0.0}, {0.0, 1000.0}, {700.0, 1700.0}}));
    const double north = 1300.0, east = 250.0;
    ASSERT_TRUE(mode.Navigate(Local(north, east, 45.0f)));
    ASSERT_EQ(path.GetAheadCount(), 1u);

    CurvedTrackLineSegment last;
    last.SetStart(0.0, 1000.0);
    last.SetEnd(700.0, 1700.0);
    // The last segment runs by (700, 700), so its repetition starts at (700, 1700) and ends at
    // (1400, 2400).
    CurvedTrackLineSegment extended;
    extended.SetStart(700.0, 1700.0);
    extended.SetEnd(1400.0, 2400.0);
    double along = 0.0, cross = 0.0;
    ASSERT_TRUE(last.ProjectPoint(north, east, along, cross));
    CurvatureClass reference;
    reference.Compute(2, last, extended, along, cross, true);
    EXPECT_FLOAT_EQ(GetSystemTrackAndErrorData().GetCurvature(), reference.GetCurvature());
    EXPECT_TRUE(mode.IsTrackValid());
}

TEST_F(BoundaryTurnModeTest, BothTurnRadiiAreNeededAndTheLargerIsUsed)
{
    // -1.0 is this table's mark for a radius that is left unset; it is never passed to the task.
    const struct Case {
        double machine, implement;
        bool generated;
    } cases[] = {
        {-1.0, -1.0, false},
        {5000.0, -1.0, false},
        {-1.0, 5000.0, false},
        {5000.0, 7000.0, true},
        {8000.0, 7000.0, true},
    };
    generator.points = NorthChain(4, 1000.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.machine << " " << c.implement);
        // The fixture's own task already has both radii from SetUp, so a new one is needed to see
        // a missing radius.
        BoundaryTurnTrackTask fresh(&generator);
        if (c.machine != -1.0)
            fresh.SetMachineTurnRadius(c.machine);
        if (c.implement != -1.0)
            fresh.SetImplementTurnRadius(c.implement);
        generator.initializeCalls = 0;
        BoundaryTurnLog().ResetAndStart();
        CurveTrackSegmentContainer out;
        EXPECT_EQ(fresh.GenerateBoundaryTurnPath(out, Local(0, 0), 0.0f, 0.0, 0.0, Local(0, 9000), Origin(), 1, 6000.0),
                  c.generated);
        const std::string log = testsupport::HistoryText(BoundaryTurnLog());
        if (!c.generated) {
            // A refusal has to come before the generator is touched, and it leaves the output
            // empty without logging a failure.
            EXPECT_EQ(generator.initializeCalls, 0);
            EXPECT_EQ(out.Size(), 0u);
            EXPECT_EQ(log.find("failure"), std::string::npos) << log;
        } else {
            EXPECT_DOUBLE_EQ(generator.radius, std::max(c.machine, c.implement));
        }
        // Expected for refused turns as well, so the reference position must be logged before the
        // radii are checked.
        EXPECT_NE(log.find("Ref pos set - Lat: 45.0000000  Lon: -93.0000000"), std::string::npos) << log;
    }
}

TEST_F(BoundaryTurnModeTest, GeneratorSizesFollowWidthSpacingAndTracks)
{
    // The largest spacing is half the width but at least 1524: a width of 3000 gives 1500, raised
    // to 1524, while 4000 gives 2000. The track spacing is multiplied by the number of tracks, so
    // 3 tracks give 9000. The smallest spacing stays the same throughout.
    const struct Case {
        double width;
        std::int32_t tracks;
        float heading;
        double halfWidth, spacing;
    } cases[] = {
        {2000.0, 1, 0.0f, 1524.0, 3000.0},
        {3000.0, 1, 90.0f, 1524.0, 3000.0},
        {4000.0, 2, 180.0f, 2000.0, 6000.0},
        {12000.0, 3, 270.0f, 6000.0, 9000.0},
    };
    generator.points = NorthChain(4, 1000.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        CurveTrackSegmentContainer out;
        ASSERT_TRUE(mode.GenerateBoundaryTurnPath(out, Local(0, 0), c.heading, 0.0, 0.0, Local(0, 9000), Origin(),
                                                  c.tracks, c.width));
        EXPECT_DOUBLE_EQ(generator.maxSpacing, c.halfWidth);
        EXPECT_DOUBLE_EQ(generator.minSpacing, 609.6);
        EXPECT_DOUBLE_EQ(generator.spacing, c.spacing);
        // Degrees are handed over as radians. EXPECT_DOUBLE_EQ allows just four units in the last
        // place, so the divisor must agree with the task's own constant to nearly full double
        // precision.
        EXPECT_DOUBLE_EQ(generator.heading, double(c.heading) / 57.29577951307855);
    }
}

// A turn has 3 to 101 points; a generator that gives fewer or more fails the
// turn and leaves the list as it was.
TEST_F(BoundaryTurnModeTest, ATurnHasThreeToAHundredAndOnePoints)
{
    const struct Case {
        int points;
        bool generated;
    } cases[] = {{2, false}, {3, true}, {101, true}, {102, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        generator.points = NorthChain(c.points - 1, 700.0);
        BoundaryTurnLog().ResetAndStart();
        CurveTrackSegmentContainer out;
        CurvedTrackLineSegment before;
        // One segment is already in the list, which lets the test tell appending from replacing
        // and shows that a failure adds nothing.
        before.SetEnd(1.0, 1.0);
        out.PushBack(before);
        EXPECT_EQ(mode.GenerateBoundaryTurnPath(out, Local(0, 0), 0.0f, 0.0, 0.0, Local(0, 9000), Origin(), 1, 6000.0),
                  c.generated);
        const std::string log = testsupport::HistoryText(BoundaryTurnLog());
        if (c.generated) {
            // N points make N - 1 segments, and the one already there brings the size back to N: 3
            // points give 2 + 1 = 3.
            ASSERT_EQ(out.Size(), std::size_t(c.points));
            const CurvedTrackLineSegment& lastOut = out.Back();
            EXPECT_DOUBLE_EQ(lastOut.GetEndNorth(), 700.0 * (c.points - 1));
            EXPECT_NE(log.find("Turn path created : " + std::to_string(c.points - 1) + " segments"), std::string::npos);
        } else {
            EXPECT_EQ(out.Size(), 1u);
            EXPECT_NE(log.find("points returned: " + std::to_string(c.points)), std::string::npos) << log;
        }
    }
}

// The task as the map helper sees it: the predicted segments and the map
// support's queue.
class MapHost : public PathMapHost {
public:
    // Receive() uses a buffer of the same 256 bytes, so the two sizes have to change together.
    MapHost() : queue(MsgQCreate(8, 256)) {}
    ~MapHost() { MsgQDelete(queue); }
    GuidanceCurvedPredictedSegments* GetCurvedPredictedSegmentsObject() const override
    {
        return segments.GetCurrentObject();
    }
    std::uint32_t GetClientQueue(std::uint32_t client) const override { return client == 1 ? queue : 0; }

    // An empty queue or a failed receive gives an empty vector, which the tests take as proof that
    // nothing was sent.
    std::vector<std::uint8_t> Receive()
    {
        std::vector<std::uint8_t> m(256);
        const int n = MsgQReceive(queue, m.data(), std::uint32_t(m.size()), 0);
        m.resize(n > 0 ? std::size_t(n) : 0);
        return m;
    }

    std::uint32_t queue;
    IPCDataObjectContainer<GuidanceCurvedPredictedSegments, 5> segments{MT_GUIDANCE_CURVED_PREDICTED_SEGMENTS};
};

TEST(PathMapHelperTest, TheTurnAheadIsDrawnAndClearedWithTheFieldTag)
{
    MapHost host;
    PathMapHelper helper;
    helper.DrawBoundaryPath(nullptr);  // no task yet: nothing
    helper.SetTask(&host);
    const BDC_ERID field = BDC_ERID::FromWords(7, 8, 9, 10);
    helper.SetFieldId(field);

    // Three segments, the last two in one line: drawn as two.
    PathBoundaryTurn path;
    ASSERT_TRUE(path.SetReferencePosition(Origin()));
    // The second and third segments both run at 45 degrees and share the point (500, 1500), so
    // they merge into one from (0, 1000) to (1000, 2000).
    for (const auto& [from, to] : {std::pair{Point{0, 0}, Point{0, 1000}}, std::pair{Point{0, 1000}, Point{500, 1500}},
                                   std::pair{Point{500, 1500}, Point{1000, 2000}}}) {
        CurvedTrackLineSegment segment;
        segment.SetStart(from.east, from.north);
        segment.SetEnd(to.east, to.north);
        ASSERT_TRUE(path.AppendSegment(segment, true));
    }
    helper.DrawBoundaryPath(&path);
    {
        const std::vector<std::uint8_t> m = host.Receive();
        // Checked before the buffer is read as a message, since a short or missing one would be
        // read past its end.
        ASSERT_GE(m.size(), sizeof(IPCDataObjectUpdateMessage));
        std::uint32_t type = 0;
        std::memcpy(&type, m.data(), 4);
        EXPECT_EQ(type, MT_GUIDANCE_CURVED_PREDICTED_SEGMENTS);
        GuidanceCurvedPredictedSegmentsReader reader(m.data());
        ASSERT_EQ(reader.GetNumPredictedSegments(), 2u);
        EXPECT_DOUBLE_EQ(reader.GetPredictedEndNorth(0), 1000.0);
        // Start east 0 with end east 1000 can only be the merged pair; unmerged, this entry would
        // end at 500.
        EXPECT_DOUBLE_EQ(reader.GetPredictedStartEast(1), 0.0);
        EXPECT_DOUBLE_EQ(reader.GetPredictedEndEast(1), 1000.0);
        EXPECT_EQ(reader.GetFieldTag(), field);
        double latitude = 0.0;
        ASSERT_TRUE(reader.GetCurvedOrigin().GetLatitude(latitude));
        EXPECT_DOUBLE_EQ(latitude, 45.0);
    }

    BoundaryTurnLog().ResetAndStart();
    helper.ClearBoundaryPath();
    const std::vector<std::uint8_t> m = host.Receive();
    ASSERT_GE(m.size(), sizeof(IPCDataObjectUpdateMessage));
    GuidanceCurvedPredictedSegmentsReader reader(m.data());
    // Clearing is itself a message: a list of no segments that still carries the field tag. The
    // empty receive at the end shows it is sent once.
    EXPECT_EQ(reader.GetNumPredictedSegments(), 0u);
    EXPECT_EQ(reader.GetFieldTag(), field);
    EXPECT_TRUE(host.Receive().empty());
}

// A machine path laid anew since the last cycle takes the turn off the map.
TEST(PathMapHelperTest, ANewMachinePathClearsTheMap)
{
    MapHost host;
    PathMapHelper helper;
    helper.SetTask(&host);
    PathManager manager;
    manager.SetTrackingMode(2);
    helper.OnPathsChanged(manager);
    // This receive also drains the queue, so the later check sees just what the second call sends.
    EXPECT_FALSE(host.Receive().empty()) << "the passes of a new straight line are new";
    // Until the pending marks are cleared the path still counts as new; afterwards the same call
    // must stay silent.
    manager.ClearPending();
    helper.OnPathsChanged(manager);
    EXPECT_TRUE(host.Receive().empty());
}

} // namespace
