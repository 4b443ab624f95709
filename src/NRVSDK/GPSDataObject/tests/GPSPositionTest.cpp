/*
 * Checks GPSPosition against fixed numbers, an independent ellipsoid model and its own inverse
 * functions. Cases build their starting points with At, call the distance, heading and offset
 * functions on them and compare what comes back. A coordinate of exactly zero counts as not set,
 * so the tests that need a usable position keep off the equator and the prime meridian. Distances
 * follow the unit a position was constructed with, which is centimetres from At unless a case asks
 * for millimetres.
 */
#include "GPSDataObject/GPSPosition.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "TestSupport/HistoryText.hpp"

#include <GeographicLib/Constants.hpp>
#include <GeographicLib/Ellipsoid.hpp>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The setters' results are dropped here, so callers must pass values in range: a refused one would
// show up later in the test, if at all.
GPSPosition At(double latitude, double longitude, float heading = 0.0f,
               int units = GPSPosition::UNITS_CENTIMETRES)
{
    GPSPosition p(units);
    p.SetLatitude(latitude);
    p.SetLongitude(longitude);
    p.SetHeading(heading);
    return p;
}

// The expectation records a refused call without ending the test; v starts at 0.0 so that the
// caller's comparison then fails as well.
double PerDegreeLatitude(const GPSPosition& p)
{
    double v = 0.0;
    EXPECT_TRUE(p.GetDistancePerDegreeLatitude(v));
    return v;
}

double PerDegreeLongitude(const GPSPosition& p)
{
    double v = 0.0;
    EXPECT_TRUE(p.GetDistancePerDegreeLongitude(v));
    return v;
}

} // namespace

TEST(GPSPosition, DistancePerDegreeAtLatitude45)
{
    const GPSPosition cm = At(45.0, 10.0);
    EXPECT_NEAR(PerDegreeLatitude(cm), 11113177.7, 0.05);
    // A degree of longitude shrinks with the cosine of the latitude: 7884683.5 / 11113177.7 is
    // about 0.709, against a cosine of 0.707 at 45 degrees. The small rest comes from the
    // flattening of the ellipsoid.
    EXPECT_NEAR(PerDegreeLongitude(cm), 7884683.5, 0.05);
    const GPSPosition mm = At(45.0, 10.0, 0.0f, GPSPosition::UNITS_MILLIMETRES);
    // Ten times the centimetre figures, with ten times the tolerance, so both units are held to
    // the same half millimetre.
    EXPECT_NEAR(PerDegreeLatitude(mm), 111131777.0, 0.5);
    EXPECT_NEAR(PerDegreeLongitude(mm), 78846835.0, 0.5);
}

// The factors are the ellipsoid's meridional and transverse curvature radii
// (the latter times the cosine of the latitude) per degree, as an independent
// geodesy library computes them; the series used near the equator included.
TEST(GPSPosition, DistancePerDegreeMatchesTheEllipsoidsCurvatureRadii)
{
    const GeographicLib::Ellipsoid wgs84(GeographicLib::Constants::WGS84_a(),
                                         GeographicLib::Constants::WGS84_f());
    // The library gives radii in metres, which is metres per radian of arc. Times 100 and pi / 180
    // this becomes centimetres per degree: 6378137 m gives about 11131949 cm.
    const double centimetresPerRadian = 100.0 * M_PI / 180.0;
    // Latitude 0 is left out because it would count as unset. The list ends at 89 since the
    // longitude factor tends to zero at the pole, where a ratio tells nothing.
    std::vector<double> latitudes = {0.001, 0.003, 0.0057, 0.006, 0.01, 0.5,  1.0,  10.0,
                                     30.0,  45.0,  52.5,   60.0,  75.0, 85.0, 88.0, 89.0};
    // Iterates over a temporary copy, because push_back on the vector being walked could
    // reallocate it and invalidate the loop's iterators.
    for (double lat : std::vector<double>(latitudes))
        latitudes.push_back(-lat);
    for (double lat : latitudes) {
        SCOPED_TRACE(lat);
        const GPSPosition p = At(lat, 1.0);
        const double m = wgs84.MeridionalCurvatureRadius(lat) * centimetresPerRadian;
        const double n =
            wgs84.TransverseCurvatureRadius(lat) * std::cos(lat * M_PI / 180.0) * centimetresPerRadian;
        // Comparing ratios makes the tolerance relative: 1e-9 of some 11 million centimetres is
        // about a tenth of a millimetre, at high latitudes as well as low ones.
        EXPECT_NEAR(PerDegreeLatitude(p) / m, 1.0, 1e-9);
        EXPECT_NEAR(PerDegreeLongitude(p) / n, 1.0, 1e-9);
    }
}

TEST(GPSPosition, UnsetPositionsAnswerNothing)
{
    struct Case {
        const char* name;
        double latitude;
        double longitude;
    };
    // One zero coordinate is enough to make the position unset, even when the other is a real one
    // such as 11.5 or 48.1.
    for (const Case& c :
         {Case{"equator", 0.0, 11.5}, Case{"prime meridian", 48.1, 0.0}, Case{"default", 0.0, 0.0}}) {
        SCOPED_TRACE(c.name);
        GPSPosition p;
        p.SetLatitude(c.latitude);
        p.SetLongitude(c.longitude);
        EXPECT_FALSE(p.IsLatLonSet());
        // Sentinels: a refused getter must leave its output alone, so d still has to be 7.0 after
        // the four calls that were handed it.
        double d = 7.0;
        float f = 7.0f;
        EXPECT_FALSE(p.GetLatitude(d));
        EXPECT_FALSE(p.GetLongitude(d));
        EXPECT_FALSE(p.GetHeading(f));
        EXPECT_FALSE(p.GetDistancePerDegreeLatitude(d));
        EXPECT_FALSE(p.GetDistancePerDegreeLongitude(d));
        EXPECT_EQ(d, 7.0);
        const GPSPosition other = At(48.0, 11.0);
        // Distance reports an unset end as -1.0, whichever side it is on. Heading reports 0.0,
        // which is also the answer for due north, so a caller cannot tell the two apart by the
        // value.
        EXPECT_EQ(p.GetDistanceTo(other), -1.0);
        EXPECT_EQ(other.GetDistanceTo(p), -1.0);
        EXPECT_EQ(p.GetHeadingTo(other), 0.0f);
        EXPECT_EQ(other.GetHeadingTo(p), 0.0f);
        GPSPosition out = At(1.0, 1.0);
        // The two offset functions treat their output differently on failure: OffsetBy leaves out
        // as it was, OffsetAcrossHeading leaves it unset. The order matters, as the first check
        // needs out still set.
        EXPECT_FALSE(p.OffsetBy(out, 1.0, 1.0));
        EXPECT_TRUE(out.IsLatLonSet());
        EXPECT_FALSE(p.OffsetAcrossHeading(out, 1.0, 0.0f, true));
        EXPECT_FALSE(out.IsLatLonSet());
    }
}

TEST(GPSPosition, SettersAcceptTheirRangeEnds)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing and so
        // convert to it.
        bool (*set)(GPSPosition&, double);
        double value;
        bool accepted;
    };
    const auto lat = [](GPSPosition& p, double v) { return p.SetLatitude(v); };
    const auto lon = [](GPSPosition& p, double v) { return p.SetLongitude(v); };
    const auto head = [](GPSPosition& p, double v) { return p.SetHeading(float(v)); };
    // Latitude and longitude take both ends of their range, while heading is half open: 0 is
    // accepted and 360 is not, since it would be a second name for north.
    const Case cases[] = {
        {"latitude", lat, -90.0, true},        {"latitude", lat, 90.0, true},
        {"latitude", lat, 90.000001, false},   {"latitude", lat, -90.000001, false},
        {"longitude", lon, -180.0, true},      {"longitude", lon, 180.0, true},
        {"longitude", lon, 180.000001, false}, {"heading", head, 0.0, true},
        {"heading", head, 359.99, true},       {"heading", head, 360.0, false},
        {"heading", head, -0.01, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.value));
        GPSPosition p;
        EXPECT_EQ(c.set(p, c.value), c.accepted);
        // On a fresh position the flag follows the outcome of the single setter call.
        EXPECT_EQ(p.IsValidFlag(), c.accepted);
    }
}

TEST(GPSPosition, AssignmentConvertsFactorsIntoTheTargetsUnit)
{
    const GPSPosition cm = At(45.0, 10.0);
    const GPSPosition mm = At(45.0, 10.0, 0.0f, GPSPosition::UNITS_MILLIMETRES);
    struct Case {
        const char* name;
        const GPSPosition& source;
        int targetUnits;
        double factor;
    };
    const Case cases[] = {
        {"cm into mm", cm, GPSPosition::UNITS_MILLIMETRES, 10.0},
        {"mm into cm", mm, GPSPosition::UNITS_CENTIMETRES, 0.1},
        {"cm into cm", cm, GPSPosition::UNITS_CENTIMETRES, 1.0},
        {"mm into mm", mm, GPSPosition::UNITS_MILLIMETRES, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The target is constructed first with its own unit, and assignment must keep that unit
        // and rescale the factors. A centimetre factor of 11113177.7 becomes 111131777 in a
        // millimetre target.
        GPSPosition target(c.targetUnits);
        target = c.source;
        EXPECT_EQ(target.GetUnits(), c.targetUnits);
        EXPECT_DOUBLE_EQ(PerDegreeLatitude(target), PerDegreeLatitude(c.source) * c.factor);
        EXPECT_DOUBLE_EQ(PerDegreeLongitude(target), PerDegreeLongitude(c.source) * c.factor);
        EXPECT_TRUE(target.IsValidFlag());
    }
    GPSPosition unsetSource;
    GPSPosition target;
    target = unsetSource;
    // The flag is true although the source had no coordinates, so it must not be read as a sign
    // that a place is set; IsLatLonSet answers that.
    EXPECT_TRUE(target.IsValidFlag());

    GPSPosition two(2);
    EXPECT_EQ(two.GetUnits(), GPSPosition::UNITS_CENTIMETRES);
}

TEST(GPSPosition, HeadingToNeighbours)
{
    const GPSPosition here = At(45.0, 10.0);
    struct Case {
        const char* name;
        double dLat;
        double dLon;
        float heading;
    };
    // A step of 0.001 degrees is about 111 m north or 79 m east here. The comparison does not wrap
    // at 360, so north has to come out as 0, and so does the heading from a point to itself.
    const Case cases[] = {
        {"north", 0.001, 0.0, 0.0f},   {"east", 0.0, 0.001, 90.0f},    {"south", -0.001, 0.0, 180.0f},
        {"west", 0.0, -0.001, 270.0f}, {"same point", 0.0, 0.0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(here.GetHeadingTo(At(45.0 + c.dLat, 10.0 + c.dLon)), c.heading, 1e-4);
    }
}

TEST(GPSPosition, OffsetsAcrossAndAlongTheHeading)
{
    const GPSPosition here = At(45.0, 10.0);
    struct Case {
        const char* name;
        bool across;
        double distance;
        float heading;
        bool right;
        double north;
        double east;
    };
    // North and east are the expected offsets. Right of heading 90 is south, hence north -100, and
    // along heading 270 is west, hence east -100. The right flag has no effect in the rows that go
    // along the heading.
    const Case cases[] = {
        {"100 right of heading 0", true, 100.0, 0.0f, true, 0.0, 100.0},
        {"100 left of heading 0", true, 100.0, 0.0f, false, 0.0, -100.0},
        {"100 right of heading 90", true, 100.0, 90.0f, true, -100.0, 0.0},
        {"100 along heading 0", false, 100.0, 0.0f, false, 100.0, 0.0},
        {"100 along heading 270", false, 100.0, 270.0f, false, 0.0, -100.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GPSPosition out;
        ASSERT_TRUE(c.across ? here.OffsetAcrossHeading(out, c.distance, c.heading, c.right)
                             : here.OffsetAlongHeading(out, c.distance, c.heading));
        double north = 0.0;
        double east = 0.0;
        ASSERT_TRUE(here.GetNorthEastOffsetTo(out, north, east));
        EXPECT_NEAR(north, c.north, 1e-6);
        EXPECT_NEAR(east, c.east, 1e-6);
        EXPECT_NEAR(here.GetDistanceTo(out), 100.0, 1e-6);
    }
}

TEST(GPSPosition, OffsetOutOfRangeKeepsTheOldCoordinateAndCountsAsMade)
{
    const GPSPosition nearDateLine = At(45.0, 179.9999);
    GPSPosition out;
    // 1000000 cm east is about 0.127 degrees at this latitude, which would give 180.127 and is
    // past the longitude limit. The call still succeeds: out takes the start's longitude, while
    // the 100 cm north moves its latitude by about 0.000009 degrees.
    ASSERT_TRUE(nearDateLine.OffsetBy(out, 100.0, 1000000.0));
    double longitude = 0.0;
    double latitude = 0.0;
    ASSERT_TRUE(out.GetLongitude(longitude));
    ASSERT_TRUE(out.GetLatitude(latitude));
    EXPECT_EQ(longitude, 179.9999);
    EXPECT_GT(latitude, 45.0);
}

TEST(GPSPosition, AngleConversionsRoundTrip)
{
    // Headings run clockwise from north, math angles anticlockwise from east, so the angle is 90
    // degrees minus the heading, wrapped to stay non-negative: heading 180 gives -90, which
    // becomes 270 degrees or 3 pi / 2.
    EXPECT_NEAR(GPSPosition::HeadingToMathAngle(0.0f), GPSPosition::PI / 2.0, 1e-12);
    EXPECT_NEAR(GPSPosition::HeadingToMathAngle(180.0f), 3.0 * GPSPosition::PI / 2.0, 1e-12);
    EXPECT_NEAR(GPSPosition::HeadingToMathAngle(90.0f), 0.0, 1e-12);
    for (float h : {0.0f, 12.5f, 90.0f, 181.0f, 359.5f})
        EXPECT_NEAR(GPSPosition::MathAngleToHeading(GPSPosition::HeadingToMathAngle(h)), h, 1e-4) << h;
}

TEST(GPSPosition, LogsSetAndUnsetPositions)
{
    DebugHistory log("GPSPositionTest", 16, false, true);
    At(48.1173, 11.5166667, 84.4f).Log(&log);
    GPSPosition().Log(&log);
    // A null log must be tolerated; the test passes here by not crashing.
    GPSPosition().Log(nullptr);
    const std::string text = testsupport::HistoryText(log);
    // The heading is stored as a float, and the one nearest to 84.4 prints as 84.4000015 with
    // seven decimals.
    EXPECT_NE(text.find("GPS: LAT=48.1173000, LON=11.5166667, HEAD=84.4000015"), std::string::npos) << text;
    EXPECT_NE(text.find("GPS Lat and Lon is invalid."), std::string::npos) << text;
}
