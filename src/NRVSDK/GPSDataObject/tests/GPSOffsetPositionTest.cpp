/*
 * Checks how GPSOffsetPosition derives an offset point and a centre-line point from successive
 * fixes. The first test takes the heading from the fix and compares both points with hand-worked
 * distances. The second takes it from the movement between fixes, which needs one fix to seed the
 * point before a heading exists. The last covers an unset fix and the pending id.
 */
#include "GPSDataObject/GPSOffsetPosition.hpp"

#include "PositionSupport.hpp"

#include <cstdint>
#include <gtest/gtest.h>

TEST(GPSOffsetPosition, OffsetsInTheFrameOfTravel)
{
    struct Case {
        const char* name;
        float lateral;
        std::uint32_t lateralCode;
        float foreAft;
        std::uint32_t foreAftCode;
        std::uint32_t reverse;
        float shift;
        float heading;
        double north, east;         // offset point from the fix
        double lineNorth, lineEast; // centre-line point from the fix
    };
    // Code 2 means right or behind, 0 means left or ahead, and 1 switches the offset off. Heading
    // east, 200 behind lies at east -200, and reverse flips it to +200. The centre-line point
    // takes the fore/aft offset and the forward shift but not the lateral offset.
    const Case cases[] = {
        {"lateral 100 right, north", 100, 2, 0, 1, 0, 0, 0.0f, 0, 100, 0, 0},
        {"lateral 100 code 0, north", 100, 0, 0, 1, 0, 0, 0.0f, 0, -100, 0, 0},
        {"lateral 100 code 1, north", 100, 1, 0, 1, 0, 0, 0.0f, 0, 0, 0, 0},
        {"fore/aft 200 behind, east", 0, 1, 200, 2, 0, 0, 90.0f, 0, -200, 0, -200},
        {"fore/aft 200 behind, east, reverse", 0, 1, 200, 2, 1, 0, 90.0f, 0, 200, 0, 200},
        {"lateral 100 right, north, reverse", 100, 2, 0, 1, 1, 0, 0.0f, 0, -100, 0, 0},
        {"fore/aft 200 ahead, north", 0, 1, 200, 0, 0, 0, 0.0f, 200, 0, 200, 0},
        {"forward shift 50, north", 0, 1, 0, 1, 0, 50, 0.0f, 50, 0, 50, 0},
        {"forward shift 50 then 100 right", 100, 2, 0, 1, 0, 50, 0.0f, 50, 100, 50, 0},
    };
    // Serves as the fixed origin for measuring; the case's own heading goes into headed, at the
    // same coordinates.
    const GPSPosition fix = Fix(45.0, 10.0, 0.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GPSOffsetPosition point(7, c.lateral, c.lateralCode, c.foreAft, c.foreAftCode,
                                GPSOffsetPosition::HEADING_FROM_FIX, c.reverse, c.shift);
        const GPSPosition headed = Fix(45.0, 10.0, c.heading);
        ASSERT_TRUE(point.Update(headed));
        EXPECT_TRUE(point.IsValid());
        double north = 0.0;
        double east = 0.0;
        ASSERT_TRUE(fix.GetNorthEastOffsetTo(point.GetOffsetPoint(), north, east));
        EXPECT_NEAR(north, c.north, 1e-6);
        EXPECT_NEAR(east, c.east, 1e-6);
        ASSERT_TRUE(fix.GetNorthEastOffsetTo(point.GetCentreLinePoint(), north, east));
        EXPECT_NEAR(north, c.lineNorth, 1e-6);
        EXPECT_NEAR(east, c.lineEast, 1e-6);
        float heading = -1.0f;
        ASSERT_TRUE(point.GetHeading(heading));
        EXPECT_NEAR(heading, c.heading, 1e-4);
    }
}

TEST(GPSOffsetPosition, TrailingPointTakesItsHeadingFromTheTrack)
{
    GPSOffsetPosition point(1, 0, GPSOffsetPosition::OFFSET_NONE, 0, GPSOffsetPosition::OFFSET_NONE,
                            GPSOffsetPosition::HEADING_FROM_TRACK, 0, 0);
    const GPSPosition first = Fix(45.0, 10.0, 77.0f);
    // The first fix merely seeds both points at its own place. It returns false because one point
    // gives no direction yet.
    EXPECT_FALSE(point.Update(first));
    EXPECT_TRUE(point.IsInitialised());
    EXPECT_EQ(first.GetDistanceTo(point.GetOffsetPoint()), 0.0);
    EXPECT_EQ(first.GetDistanceTo(point.GetCentreLinePoint()), 0.0);

    GPSPosition second;
    ASSERT_TRUE(first.OffsetBy(second, 100.0, 0.0));
    // The fix claims 77 degrees while the movement is due north, so a result of 0 proves that the
    // track decides.
    second.SetHeading(77.0f);
    EXPECT_TRUE(point.Update(second));
    float heading = -1.0f;
    ASSERT_TRUE(point.GetHeading(heading));
    EXPECT_NEAR(heading, 0.0f, 1e-4);

    // An out-of-range fix starts the point afresh: the next good fix only seeds.
    const DegreeDistances perDegree = DistancesPerDegree(first);
    // Longitude comes before latitude here, so 181 is the value out of range.
    EXPECT_FALSE(point.UpdateFromFix(181.0, 45.0, 0.0f, perDegree.longitude, perDegree.latitude));
    EXPECT_FALSE(point.IsInitialised());
    EXPECT_FALSE(point.IsValid());
    EXPECT_FALSE(point.Update(second));
    EXPECT_TRUE(point.IsInitialised());
    // Going back from second to first is a move due south, hence 180.
    EXPECT_TRUE(point.Update(first));
    ASSERT_TRUE(point.GetHeading(heading));
    EXPECT_NEAR(heading, 180.0f, 1e-4);
}

TEST(GPSOffsetPosition, UnsetFixChangesNothing)
{
    GPSOffsetPosition point;
    EXPECT_FALSE(point.Update(GPSPosition()));
    EXPECT_FALSE(point.IsInitialised());
    // 0 is not kept as an id but reads back as 0xFFFF, while 3 is kept as given.
    point.SetPendingId(0);
    EXPECT_EQ(point.GetPendingId(), 0xFFFF);
    point.SetPendingId(3);
    EXPECT_EQ(point.GetPendingId(), 3);
}
