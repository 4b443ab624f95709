#include <cmath>
#include <map>

#include <gtest/gtest.h>

#include "CurvedTrack/CurveTrackSegmentContainer.hpp"
#include "CurvedTrack/CurvedTrackLineSegment.hpp"
#include "CurvedTrack/CurvedTrackOrigin.hpp"
#include "CurvedTrack/GuidanceRecordedDataRead.hpp"
#include "CurvedTrack/SegmentListMessage.hpp"
#include "GPSDataObject/GPSPosition.hpp"
#include "GuidanceData/ABLine.hpp"
#include "RepresentationSystem/BaseNumber.hpp"
#include "SpatialLibrary/SpatialLibraryManager.hpp"
#include "TestSupport/AssertionRecorder.hpp"

namespace {

CurvedTrackLineSegment Segment(double startNorth, double startEast, double endNorth, double endEast, std::int32_t id = 0)
{
    CurvedTrackLineSegment s;
    s.SetId(id);
    s.SetStartNorth(startNorth);
    s.SetStartEast(startEast);
    s.SetEndNorth(endNorth);
    s.SetEndEast(endEast);
    return s;
}

TEST(CurvedTrackLineSegmentTest, HeadingAndLengthFollowTheCoordinates)
{
    struct Case {
        double north, east;
        float heading;
        double length;
    } cases[] = {{1000, 0, 0.0f, 1000}, {0, 1000, 90.0f, 1000}, {-1000, 0, 180.0f, 1000},
                 {0, -1000, 270.0f, 1000}, {0, 0, 0.0f, 0},      {1000, 1000, 45.0f, std::sqrt(2e6)}};
    for (const Case& c : cases) {
        const CurvedTrackLineSegment s = Segment(0, 0, c.north, c.east);
        // The platform rounds toward zero, so a heading may miss by a float step.
        EXPECT_NEAR(s.GetHeading(), c.heading, 1e-4) << c.north << " " << c.east;
        EXPECT_DOUBLE_EQ(s.GetLength(), c.length);
    }
    CurvedTrackLineSegment s = Segment(0, 0, 1000, 0, 7);
    s.Reset();
    EXPECT_EQ(s.GetId(), CurvedTrackLineSegment::NoSegmentId);
    EXPECT_EQ(s.GetSequenceNumber(), INT32_MIN);
    EXPECT_EQ(s.GetLength(), 0.0);
}

TEST(CurvedTrackLineSegmentTest, ProjectPointSignsCrossPositiveLeft)
{
    const CurvedTrackLineSegment north = Segment(0, 0, 1000, 0);
    double along = 0.0, cross = 0.0;
    ASSERT_TRUE(north.ProjectPoint(500.0, 500.0, along, cross));
    EXPECT_EQ(along, 500.0);
    EXPECT_EQ(cross, -500.0);
    ASSERT_TRUE(north.ProjectPoint(500.0, -500.0, along, cross));
    EXPECT_EQ(cross, 500.0);
    along = cross = 7.0;
    EXPECT_FALSE(Segment(5, 5, 5, 5).ProjectPoint(1.0, 1.0, along, cross));
    EXPECT_EQ(along, 7.0) << "nothing written";
    // Inputs are taken in single precision: past 2^24 mm the last millimetre goes.
    ASSERT_TRUE(north.ProjectPoint(16777217.0, 0.0, along, cross));
    EXPECT_EQ(along, 16777216.0);
}

TEST(CurvedTrackLineSegmentTest, IntersectionsGoThroughTheSpatialLibrary)
{
    SpatialLibraryManager* library = SpatialLibraryManager::GetInstance();
    const std::size_t before = library->GetPointCount();
    const CurvedTrackLineSegment north = Segment(-1000, 0, 1000, 0);
    struct Case {
        const char* what;
        CurvedTrackLineSegment other;
        bool found;
        double east, north;
    } cases[] = {
        {"a crossing", Segment(200, -500, 200, 500), true, 0.0, 200.0},
        {"an end 0.0005 mm short still meets", Segment(300, -500, 300, -0.0005), true, 0.0, 300.0},
        {"an end 0.002 mm short does not", Segment(300, -500, 300, -0.002), false, 0.0, 1000.0},
        {"parallel", Segment(-1000, 10, 1000, 10), false, 0.0, 1000.0},
    };
    for (const Case& c : cases) {
        double east = -1.0, northOut = -1.0;
        EXPECT_EQ(north.IntersectWith(c.other, east, northOut), c.found) << c.what;
        EXPECT_NEAR(east, c.east, 1e-9) << c.what;
        EXPECT_NEAR(northOut, c.north, 1e-9) << c.what;
        EXPECT_EQ(library->GetPointCount(), before) << "the five points are deleted: " << c.what;
    }
}

TEST(CurvedTrackLineSegmentTest, OffsetCopiesGoRightAtNinetyAndLeftAtTwoSeventy)
{
    const CurvedTrackLineSegment north = Segment(0, 0, 1000, 0, 12);
    struct Case {
        double angle;
        double east, north;
    } cases[] = {{90.0, 500.0, 0.0}, {270.0, -500.0, 0.0}, {0.0, 0.0, 500.0}};
    for (const Case& c : cases) {
        BaseNumber angle;
        angle.SetValueWithUnitId(c.angle, "arcdeg");
        CurvedTrackLineSegment out;
        CurvedTrackLineSegment::MakeOffsetCopy(north, angle, 500.0, out);
        EXPECT_NEAR(out.GetStartEast(), c.east, 1e-9) << c.angle;
        EXPECT_NEAR(out.GetStartNorth(), c.north, 1e-9) << c.angle;
        EXPECT_NEAR(out.GetEndNorth(), c.north + 1000.0, 1e-9) << c.angle;
        EXPECT_EQ(out.GetId(), 12);
        EXPECT_EQ(out.GetHeading(), 0.0f);
    }
}

// Recorded points by index: (east, north, roll cosine, unusable).
class RecordedPoints : public GuidanceRecordedDataRead {
public:
    struct Point {
        double east, north;
        float cosine;
        std::uint8_t unusable;
    };
    std::map<std::uint32_t, Point> points;

    int ReadPointWithEndTest(std::uint32_t index, double& east, double& north, float& cosine,
                             std::uint8_t& unusable) override
    {
        auto it = points.find(index);
        if (it == points.end())
            return 0;
        east = it->second.east;
        north = it->second.north;
        cosine = it->second.cosine;
        unusable = it->second.unusable;
        return 1;
    }
};

TEST(CurvedTrackLineSegmentTest, LoadsFromRecordedPointsInEitherDirection)
{
    RecordedPoints recorded;
    recorded.points[4] = {0.0, 0.0, 0.8f, 0};
    recorded.points[5] = {1000.0, 1000.0, 1.5f, 0};
    recorded.points[6] = {2000.0, 2000.0, 1.0f, 1};
    CurvedTrackLineSegment forward = Segment(0, 0, 0, 0, 4);
    CurvedTrackLineSegment backward = Segment(0, 0, 0, 0, 4);
    ASSERT_TRUE(forward.LoadFromRecordedPoints(&recorded, 1));
    ASSERT_TRUE(backward.LoadFromRecordedPoints(&recorded, 0));
    EXPECT_NEAR(forward.GetHeading(), 45.0f, 1e-4);
    EXPECT_NEAR(backward.GetHeading() - forward.GetHeading(), 180.0f, 1e-4);
    EXPECT_FLOAT_EQ(forward.GetRollCosine(), 0.9f) << "a cosine above 1 counts as 1";

    CurvedTrackLineSegment atMarker = Segment(7, 7, 8, 8, 5);
    EXPECT_FALSE(atMarker.LoadFromRecordedPoints(&recorded, 1)) << "point 6 is an end marker";
    EXPECT_EQ(atMarker.GetStartNorth(), 7.0);
    EXPECT_EQ(atMarker.GetEndEast(), 8.0);
    EXPECT_FALSE(atMarker.LoadFromRecordedPoints(nullptr, 1));
    GuidanceRecordedDataRead nothing;
    EXPECT_FALSE(forward.LoadFromRecordedPoints(&nothing, 1));
}

TEST(CurvedTrackLineSegmentTest, ToABLineAroundAReference)
{
    GPSPosition reference(GPSPosition::UNITS_MILLIMETRES);
    reference.SetLatitude(45.0);
    reference.SetLongitude(-93.0);
    ABLine line;
    ASSERT_TRUE(Segment(0, 0, 5000, 0).ToABLine(line, reference));
    EXPECT_NEAR(line.aPoint.GetDistanceTo(line.bPoint), 5000.0, 1e-6);
    EXPECT_EQ(line.heading, 0.0f);
    ABLine refused;
    EXPECT_FALSE(Segment(0, 0, 5000, 0).ToABLine(refused, GPSPosition(GPSPosition::UNITS_MILLIMETRES)));
}

TEST(CurvedTrackOriginTest, ShiftsMoveTheOriginToTheRightOfTheHeading)
{
    GPSPosition reference(GPSPosition::UNITS_MILLIMETRES);
    reference.SetLatitude(45.0);
    reference.SetLongitude(-93.0);
    struct Case {
        float heading;
        double north, east;
    } cases[] = {{0.0f, 0.0, 1000.0}, {90.0f, -1000.0, 0.0}};
    for (const Case& c : cases) {
        CurvedTrackOrigin origin;
        origin.SetReference(reference);
        GPSPosition moved(GPSPosition::UNITS_MILLIMETRES);
        ASSERT_TRUE(origin.ShiftSideways(1000.0, moved, c.heading));
        EXPECT_NEAR(origin.GetNorthOffset(), c.north, 1e-9);
        EXPECT_NEAR(origin.GetEastOffset(), c.east, 1e-9);
        double north = 0.0, east = 0.0;
        ASSERT_TRUE(reference.GetNorthEastOffsetTo(moved, north, east));
        EXPECT_NEAR(north, c.north, 1e-6);
        EXPECT_NEAR(east, c.east, 1e-6);
    }
    CurvedTrackOrigin unset;
    GPSPosition out(GPSPosition::UNITS_MILLIMETRES);
    EXPECT_FALSE(unset.ToGeographic(out));
}

TEST(CurveTrackSegmentContainerTest, ListOperations)
{
    CurveTrackSegmentContainer c;
    EXPECT_EQ(c.FrontId(), CurvedTrackLineSegment::NoSegmentId);
    c.PushBack(Segment(0, 0, 1000, 0, 1));
    EXPECT_EQ(c.TotalLength(), 0.0);
    c.PushBack(Segment(1000, 0, 3000, 0, 2));
    c.PushBack(Segment(3000, 0, 6000, 0, 3));
    EXPECT_EQ(c.TotalLength(), 5000.0) << "the first segment is not counted";
    std::int32_t counter = 0;
    c.PushBackWithId(Segment(6000, 0, 6100, 0), 4, counter);
    EXPECT_EQ(counter, 1);
    EXPECT_EQ(c.BackId(), 4);

    auto it = c.Last();
    EXPECT_TRUE(c.NextCircular(it)) << "wraps from the last to the first";
    EXPECT_EQ(it->GetId(), 1);
    EXPECT_FALSE(c.NextCircular(it));
    EXPECT_EQ(c.HeadingAtIterator(it), 0.0f);

    c.EraseRange(2, 2);
    ASSERT_EQ(c.Size(), 3u);
    EXPECT_EQ(c.IdAt(2), 4);
    EXPECT_EQ(c.TotalLength(), 2100.0);
    {
        testsupport::AssertionRecorder asserts;
        c.EraseRange(2, 1);
        EXPECT_TRUE(asserts.Saw("endPosition >= startPosition"));
        c.At(3);
        EXPECT_TRUE(asserts.Saw("it != CtSegments.end()"));
    }
    EXPECT_EQ(c.Size(), 3u);

    CurveTrackSegmentContainer other;
    other.PushBack(Segment(0, 0, 0, 10, 9));
    c.InsertAll(1, other);
    EXPECT_EQ(c.IdAt(1), 9);
    c.AppendAll(other);
    EXPECT_EQ(c.BackId(), 9);
    c.ReplaceAt(0, Segment(0, 0, 0, 50, 11));
    EXPECT_EQ(c.PopFront().GetId(), 9);

    SegmentListMessage message;
    message.segments = c;
    message.count = 3;
    message.Clear();
    EXPECT_EQ(message.count, 0u);
    EXPECT_EQ(message.segments.Size(), 0u);
}

}  // namespace
