#include <gtest/gtest.h>

#include <GeographicLib/Constants.hpp>
#include <GeographicLib/Ellipsoid.hpp>

#include <cmath>
#include <cstdint>

#include "KXD4/FwGeo.hpp"

namespace {

struct HeadingCase {
    std::int32_t x1, y1, x2, y2;
    std::int32_t expected;
};

TEST(FwGeo, DistanceAndHeadingOnTheKnownCases)
{
    EXPECT_EQ(GeoDistance(0, 0, 3, 4), 5u);
    EXPECT_EQ(GeoDistance(7, -9, 7, -9), 0u);
    EXPECT_EQ(GeoDistance(0, 0, 100000, 0), 100000u);
    EXPECT_EQ(GeoDistance(-100000, 0, 100000, 0), 200000u);

    const HeadingCase cases[] = {
        {0, 0, 100, 0, 28},       // north, 28/128 degree off the axis
        {0, 0, 0, 100, 11492},    // east
        {0, 0, 100, 100, 5760},   // 45 degrees
        {5, 5, 5, 5, 0},          // equal points: north, no division by zero
        {0, 0, -100, 0, 23040 - 28},
        {0, 0, 0, -100, 46080 - 11492},
    };
    for (const HeadingCase& c : cases)
        EXPECT_EQ(GeoHeading(c.x1, c.y1, c.x2, c.y2), c.expected) << c.x2 << "," << c.y2;
}

// The table heading follows atan2 all round the turn within the table's step.
TEST(FwGeo, HeadingMatchesLibmAllRound)
{
    for (int degrees = 0; degrees < 360; degrees += 7) {
        const double r = degrees * M_PI / 180.0;
        const std::int32_t north = static_cast<std::int32_t>(std::lround(50000 * std::cos(r)));
        const std::int32_t east = static_cast<std::int32_t>(std::lround(50000 * std::sin(r)));
        double reference = std::atan2(east, north) * 180.0 / M_PI * 128.0;
        if (reference < 0)
            reference += kGeoFullTurn;
        double diff = GeoHeading(1000, -2000, 1000 + north, -2000 + east) - reference;
        if (diff > kGeoHalfTurn)
            diff -= kGeoFullTurn;
        if (diff < -kGeoHalfTurn)
            diff += kGeoFullTurn;
        EXPECT_LE(std::fabs(diff), 40.0) << degrees;  // below a third of a degree
    }
}

TEST(FwGeo, SineAndCosineMatchTheTableAndLibm)
{
    EXPECT_EQ(GeoSinCos(900, 0), 1024);
    EXPECT_EQ(GeoSinCos(0, 1), 1024);
    EXPECT_EQ(GeoSinCos(-900, 0), -1024);
    EXPECT_EQ(GeoSinCos(2700, 1), 0);
    EXPECT_EQ(GeoSinCos(45, 0), 80);
    for (int tenths = -7200; tenths <= 7200; tenths += 37) {
        const double r = tenths * M_PI / 1800.0;
        EXPECT_LE(std::fabs(GeoSinCos(tenths, 0) - 1024 * std::sin(r)), 1.6) << tenths;
        EXPECT_LE(std::fabs(GeoSinCos(tenths, 1) - 1024 * std::cos(r)), 1.6) << tenths;
    }
}

TEST(FwGeo, WrapHeadingChangeAndQ31Rounding)
{
    EXPECT_EQ(GeoWrapDiff(3500, 100, 1800), -200);
    EXPECT_EQ(GeoWrapDiff(100, 3500, 1800), 200);
    EXPECT_EQ(GeoWrapDiff(1800, 0, 1800), 1800);

    std::int32_t change = 1;
    GeoHeadingChange(46000, 100, &change);
    EXPECT_EQ(change, 180);
    GeoHeadingChange(100, 46000, &change);
    EXPECT_EQ(change, -180);
    GeoHeadingChange(-80, 100, &change);
    EXPECT_EQ(change, 180);
    GeoHeadingChange(0, 23040, &change);
    EXPECT_EQ(change, 23040);

    EXPECT_EQ(GeoMulQ31(3, 1 << 30), 2);
    EXPECT_EQ(GeoMulQ31(-3, 1 << 30), -2);
    EXPECT_EQ(GeoMulQ31(3, -(1 << 30)), -2);
    EXPECT_EQ(GeoMulQ31(2000000000, 0x7FFFFFFF), 1999999999);
}

// Degree lengths against the stated values and GeographicLib's WGS-84
// ellipsoid: meridian radius x pi/180 and parallel radius x pi/180, in inches.
TEST(FwGeo, LatitudeScalesMatchGeographicLib)
{
    const GeographicLib::Ellipsoid& wgs84 = GeographicLib::Ellipsoid::WGS84();
    const double inchesPerRadian = 1.0 / 0.0254 * M_PI / 180.0;
    struct Case {
        double latitude, lat, lon;
    };
    const Case cases[] = {{0.0, 4353318, 4382657}, {45.0, 4375267, 3104206}, {-45.0, 4375267, 3104206}};
    for (const Case& c : cases) {
        GeoSetLatitudeScales(c.latitude);
        EXPECT_NEAR(gInchesPerDegLat, c.lat, 1.0) << c.latitude;
        EXPECT_NEAR(gInchesPerDegLon, c.lon, 1.0) << c.latitude;
        const double meridian = wgs84.MeridionalCurvatureRadius(c.latitude) * inchesPerRadian;
        const double parallel = wgs84.CircleRadius(c.latitude) * inchesPerRadian;
        // The firmware's constants carry about 12 digits.
        EXPECT_NEAR(gInchesPerDegLat, meridian, 0.05) << c.latitude;
        EXPECT_NEAR(gInchesPerDegLon, parallel, 0.05) << c.latitude;
    }
    GeoSetLatitudeScales(45.0);
    EXPECT_NEAR(gInchesPerDegLat * 0.0254, 111132.0, 1.0);
    EXPECT_NEAR(gInchesPerDegLon * 0.0254, 78847.0, 1.0);
    GeoSetLatitudeScales(95.0);
    EXPECT_GE(gInchesPerDegLon, 0.0);
}

}  // namespace
