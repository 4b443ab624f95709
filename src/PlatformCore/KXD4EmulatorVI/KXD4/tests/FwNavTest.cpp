#include "RasterFixture.hpp"

#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwGeo.hpp"
#include "KXD4/FwGps.hpp"
#include "KXD4/FwNav.hpp"
#include "KXD4/FwNumbers.hpp"
#include "KXD4/FwRunQueue.hpp"

namespace {

class NavTest : public RasterFixture {
protected:
    void SetUp() override
    {
        RasterFixture::SetUp();
        GpsReset();
        NavReset();
        RunQueueReset();
        NumbersReset();
        for (std::uint8_t p = 0; p < 5; ++p)
            NavPointStore(p, kNavNoLatitude, kNavNoLongitude);
        NavSelectPoint();
    }
    void TearDown() override
    {
        NavReset();
        RasterFixture::TearDown();
    }
    static void Fix(double latitude, double longitude, std::uint16_t heading)
    {
        Gps().fix.latitude = latitude;
        Gps().fix.longitude = longitude;
        Gps().fix.quality = '3';
        Gps().fix.heading = heading;
        Gps().headingValid = true;
        GeoSetLatitudeScales(latitude);
    }
    static void Press(std::uint8_t key)
    {
        static constexpr char kChars[] = "PSIRABCDEFG.X0123456789";
        Fw().keyIndex = key;
        Fw().keyCharacter = key >= 1 && key <= 23 ? kChars[key - 1] : 0;
        NavKey();
    }
};

TEST_F(NavTest, DistancesSwitchUnitsAtAMileAndTwoKilometres)
{
    struct Case {
        std::int32_t inches;
        bool metric;
        const char* number;
        std::uint16_t unit;
    };
    const Case cases[] = {
        {63360, false, "5280", 292},   // 5280 ft
        {63372, false, "1.0", 293},    // 5281 ft
        {78740, true, "2000", 294},    // 2000 m
        {78780, true, "2.0", 295},     // 2001 m
        {6329670, false, "000", 293},  // 527473 ft
        {6329658, false, "99.9", 293},  // 527472 ft: the last distance shown
        {3933072, true, "000", 295},
        {3933071, true, "99.9", 295},
        {5, false, "0", 292},
        {6, false, "1", 292},
    };
    for (const Case& c : cases) {
        const NavDistanceText t = NavFormatDistance(c.inches, c.metric, 500);
        EXPECT_EQ(std::string(t.number), c.number) << c.inches;
        EXPECT_EQ(t.unitText, c.unit) << c.inches;
    }
    EXPECT_EQ(NavFormatDistance(5, false, 500).directionText, 0) << "no direction at distance 0";
    EXPECT_EQ(NavFormatDistance(63360, false, 500).directionText, 297);
}

TEST_F(NavTest, TheDirectionWordFollowsTheRelativeBearing)
{
    const std::pair<std::int16_t, std::uint16_t> cases[] = {
        {0, 296},    {220, 296},  {221, 297},  {680, 297},  {681, 298},  {1121, 299}, {1581, 300},
        {2021, 301}, {2481, 302}, {2920, 302}, {2921, 303}, {3380, 303}, {3381, 296}, {3599, 296},
    };
    for (const auto& [bearing, text] : cases)
        EXPECT_EQ(NavDirectionText(bearing), text) << bearing;
}

TEST_F(NavTest, APointIsSetOnlyWithBothCoordinates)
{
    struct Case {
        double latitude, longitude;
        bool valid;
    };
    const Case cases[] = {
        {99.0, 10.0, false},
        {45.0, 199.0, false},
        {99.0, 199.0, false},
        {45.0, 10.0, true},
        {-45.0, -10.0, true},
    };
    for (const Case& c : cases) {
        NavPointStore(2, c.latitude, c.longitude);
        eeImage[kEeNavPointNo] = 2;
        NavSelectPoint();
        EXPECT_EQ(Nav().pointValid, c.valid) << c.latitude << " " << c.longitude;
    }
}

TEST_F(NavTest, DistanceAndBearingToAPointOneKilometreNorthEastMatchTheGeodesic)
{
    const GeographicLib::Geodesic& wgs84 = GeographicLib::Geodesic::WGS84();
    struct Case {
        double latitude, longitude;
        std::uint16_t heading;
    };
    for (const Case c : {Case{48.0, 11.0, 0}, Case{-33.9, 151.2, 900}, Case{60.5, -100.0, 3000}}) {
        double lat2 = 0.0;
        double lon2 = 0.0;
        wgs84.Direct(c.latitude, c.longitude, 45.0, 1000.0, lat2, lon2);
        double s12 = 0.0;
        double azi1 = 0.0;
        double azi2 = 0.0;
        wgs84.Inverse(c.latitude, c.longitude, lat2, lon2, s12, azi1, azi2);

        NavPointStore(0, lat2, lon2);
        eeImage[kEeNavPointNo] = 0;
        NavSelectPoint();
        ASSERT_TRUE(Nav().pointValid);
        Fix(c.latitude, c.longitude, c.heading);
        NavCompute();
        // Truncating each of the two components and the result costs at most
        // about two inches; the bearing is truncated to tenths.
        EXPECT_NEAR(Nav().distance, s12 / 0.0254, 3.0) << c.latitude;
        const double tenths = azi1 * 10.0;
        EXPECT_GE(Nav().bearing, static_cast<int>(std::floor(tenths)) - 1) << c.latitude;
        EXPECT_LE(Nav().bearing, static_cast<int>(std::floor(tenths))) << c.latitude;
        EXPECT_EQ(Nav().relBearing, (Nav().bearing - c.heading + 3600) % 3600);
        const NavDistanceText m = NavFormatDistance(Nav().distance, true, Nav().relBearing);
        EXPECT_EQ(std::string(m.number), "1000");
    }
}

TEST_F(NavTest, WithoutAValidHeadingTheLastDirectionIsKept)
{
    NavPointStore(0, 48.01, 11.0);
    NavSelectPoint();
    Fix(48.0, 11.0, 900);
    NavCompute();
    EXPECT_EQ(Nav().relBearing, 2700);
    Gps().fix.heading = 0;
    Gps().headingValid = false;
    NavCompute();
    EXPECT_EQ(Nav().relBearing, 2700);
    Gps().fix.quality = '1';
    Nav().redraw = false;
    NavCompute();
    EXPECT_TRUE(Nav().redraw) << "without a fix the page is redrawn when it returns";
}

TEST_F(NavTest, KeyAStepsThroughTheFivePointsAndFStoresThePosition)
{
    Fix(48.0, 11.0, 0);
    for (int i = 1; i <= 5; ++i) {
        Press(5);
        EXPECT_EQ(Nav().pointNo, i % 5);
        EXPECT_EQ(eeImage[kEeNavPointNo], i % 5);
    }
    Press(5);  // point "b"
    Press(10);
    EXPECT_EQ(Nav().entryState, 1);
    Press(10);
    EXPECT_EQ(Nav().entryState, 0);
    EXPECT_TRUE(Nav().pointValid);
    EXPECT_EQ(NavPointLatitude(1), 48.0);
    EXPECT_EQ(NavPointLongitude(1), 11.0);
    EXPECT_EQ(NavPointLatitude(0), kNavNoLatitude) << "only the current point is stored";

    // No storing without a fix.
    Press(5);
    Gps().fix.quality = '1';
    Press(10);
    EXPECT_EQ(Nav().entryState, 0);
}

TEST_F(NavTest, TypedCoordinatesAreStoredAndOutOfRangeValuesBecomeZero)
{
    Fix(48.0, 11.0, 0);
    Press(10);  // offered
    Press(8);   // D: the typed form
    Press(8);   // D: the latitude
    ASSERT_TRUE(Nav().entryOpen);
    for (std::uint8_t k : {18, 19, 12, 14, 14, 15})  // "45.001"
        Press(k);
    Press(10);  // F: the sign
    Press(9);   // E ends the latitude and is taken again next pass
    EXPECT_FALSE(Nav().entryOpen);
    EXPECT_EQ(NavPointLatitude(0), -45.001);
    EXPECT_EQ(Nav().entryState, 3);
    EXPECT_EQ(Fw().postedKey, 9);

    Press(9);  // E: the longitude
    ASSERT_TRUE(Nav().entryOpen);
    for (std::uint8_t k : {15, 22, 15})  // "181"
        Press(k);
    Press(9);
    EXPECT_EQ(NavPointLongitude(0), 0.0) << "181 is out of range";
    EXPECT_TRUE(Nav().pointValid);
    EXPECT_EQ(Nav().entryState, 0);
}

TEST_F(NavTest, TheArrowGrowsWithTheDistanceAndPointsAlongTheRelativeBearing)
{
    struct Case {
        std::int32_t distance;
        bool metric;
        std::int16_t rel;
        std::int16_t x, y;
    };
    const Case cases[] = {
        {0, false, 0, 0, 3},          // the shortest arrow, straight ahead
        {1440, false, 0, 0, 63},      // (1440 * 60 + 720) / 1440 + 3
        {1441, false, 900, 63, 0},    // longer: 63, to the right
        {720, false, 1800, 0, -33},   // (720 * 60 + 720) / 1440 + 3 = 33
        {2362, true, 2700, -63, 0},
        {1181, true, 0, 0, 33},       // (1181 * 60 + 1181) / 2362 + 3
    };
    for (const Case& c : cases) {
        eeImage[EE_METRIC] = c.metric ? 1 : 0;
        Gps().fix.quality = '3';
        Nav().distance = c.distance;
        Nav().relBearing = c.rel;
        Nav().redraw = true;
        NavDrawArrow();
        EXPECT_NEAR(Nav().arrowEndX, c.x, 1) << c.distance << " " << c.rel;
        EXPECT_NEAR(Nav().arrowEndY, c.y, 1) << c.distance << " " << c.rel;
        EXPECT_FALSE(Nav().redraw);
    }
}

TEST_F(NavTest, DegreesShowNineDecimalsAndTheDegreeSign)
{
    const std::pair<double, std::string> cases[] = {
        {45.000123, " 45.000123000\x17"},
        {-7.5, "-7.500000000\x17"},
        {0.0, " 0.000000000\x17"},
        // A fraction that rounds up to a whole degree is carried over.
        {179.9999999996, " 180.000000000\x17"},
        {12.3456789994, " 12.345678999\x17"},
        {12.3456789995, " 12.345679000\x17"},
    };
    for (const auto& [value, text] : cases) {
        FormatDegrees(value);
        EXPECT_EQ(std::string(Nav().valueText + 1), text) << value;
        EXPECT_EQ(Nav().valueText[0], static_cast<char>(text.size() + 1));
    }
}

}  // namespace
