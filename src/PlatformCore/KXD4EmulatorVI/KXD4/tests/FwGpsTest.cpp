#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwGeo.hpp"
#include "KXD4/FwGps.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwSpeed.hpp"
#include "KXD4/FwCurve.hpp"
#include "KXD4/FwGuidance.hpp"
#include "KXD4/FwLightbar.hpp"
#include "KXD4/FwLinePage.hpp"
#include "KXD4/FwModes.hpp"
#include "KXD4/FwRunQueue.hpp"
#include "KXD4/FwTrack.hpp"
#include "KXD4/IO_NRV.hpp"
#include "PathStoreLoader.hpp"

namespace {

// A position set as the receiver sends it: ISO 11783 encodings, little
// endian, latitude and longitude in 1e-7 degree from -210.
struct Fix {
    double latitude = 48.0;
    double longitude = 11.0;
    std::uint16_t compass = 0;    // 1/128 degree
    std::uint16_t speed = 2000;   // 1/256 km/h
    std::uint8_t quality = 3;
    std::uint8_t month = 6;
    std::uint8_t day = 15;
};

void PutLe32(std::uint8_t* out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

GpsMessages Messages(const Fix& f)
{
    GpsMessages m;
    PutLe32(m.position.data(), static_cast<std::uint32_t>(std::llround((f.latitude + 210.0) * 1e7)));
    PutLe32(m.position.data() + 4, static_cast<std::uint32_t>(std::llround((f.longitude + 210.0) * 1e7)));
    m.time = {120, 30, 10, f.month, f.day, 36, 0, 0};
    m.direction = {static_cast<std::uint8_t>(f.compass), static_cast<std::uint8_t>(f.compass >> 8),
                   static_cast<std::uint8_t>(f.speed), static_cast<std::uint8_t>(f.speed >> 8), 0x34, 0x12, 0, 0};
    m.extension[9] = f.quality;
    m.extension[10] = 2;
    return m;
}

class FwGpsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        eeImage.fill(0);
        FwReset();
        GpsReset();
        SpeedReset();
    }
};

TEST_F(FwGpsTest, DecodesAGoodFixAndAsksForTheSpeedFrame)
{
    GpsDecodeFix(Messages({48.1234567, -11.5, 90 * 128, 0x0A64, 3, 6, 15}));
    const GpsFix& fix = Gps().fix;
    EXPECT_EQ(fix.quality, '3');
    EXPECT_EQ(fix.differential, '2');
    EXPECT_NEAR(fix.latitude, 48.1234567, 1e-9);
    EXPECT_NEAR(fix.longitude, -11.5, 1e-9);
    EXPECT_EQ(fix.seconds, 30);
    EXPECT_NEAR(fix.speed, 0x0A64 * 0.0024272313, 1e-4);
    EXPECT_EQ(fix.heading, 900);
    EXPECT_EQ(Gps().slope, 0x1234);
    EXPECT_TRUE(Spd().gpsSpeedFrameDue);
    EXPECT_EQ(Spd().gpsSpeedHigh, 0x0A);
    EXPECT_EQ(Spd().gpsSpeedLow, 0x64);
}

TEST_F(FwGpsTest, LatitudeLimitsAndAMissingDate)
{
    GpsDecodeFix(Messages({90.0, 11.0}));
    EXPECT_NEAR(Gps().fix.latitude, 90.0, 1e-9);
    EXPECT_EQ(Gps().fix.quality, '3');

    GpsReset();
    GpsDecodeFix(Messages({90.0000001, 11.0}));
    EXPECT_EQ(Gps().fix.latitude, 99.0);
    EXPECT_EQ(Gps().fix.quality, '1');

    GpsReset();
    GpsDecodeFix(Messages({48.0, 180.5}));
    EXPECT_EQ(Gps().fix.longitude, 199.0);
    EXPECT_EQ(Gps().fix.quality, '1');

    GpsReset();
    Fix noMonth;
    noMonth.month = 0;
    GpsDecodeFix(Messages(noMonth));
    EXPECT_EQ(Gps().fix.quality, '0');
    EXPECT_EQ(Gps().fix.differential, '0');
    EXPECT_EQ(Gps().fix.latitude, 99.0);
    EXPECT_EQ(Gps().fix.longitude, 199.0);
    EXPECT_EQ(Spd().gpsSpeedHigh, 255);
    EXPECT_EQ(Spd().gpsSpeedLow, 255);
}

TEST_F(FwGpsTest, OneBadCycleKeepsTheFixTwoDropIt)
{
    GpsDecodeFix(Messages({48.5, 11.25}));
    Fix bad{48.6, 11.3};
    bad.quality = 1;
    GpsDecodeFix(Messages(bad));
    EXPECT_EQ(Gps().fix.quality, '3');
    EXPECT_NEAR(Gps().fix.latitude, 48.5, 1e-9);
    GpsDecodeFix(Messages(bad));
    EXPECT_EQ(Gps().fix.quality, '1');
    EXPECT_EQ(Gps().fix.latitude, 99.0);
    // A good fix again re-arms the hold.
    GpsDecodeFix(Messages({48.7, 11.0}));
    GpsDecodeFix(Messages(bad));
    EXPECT_NEAR(Gps().fix.latitude, 48.7, 1e-9);
}

TEST_F(FwGpsTest, HeadingHoldsBelowTheSpeedThreshold)
{
    // 0.31 mph is about 128 raw units; the filter reaches it after a few fixes.
    for (int i = 0; i < 20; ++i)
        GpsDecodeFix(Messages({48.0, 11.0, 45 * 128, 400}));
    ASSERT_TRUE(Gps().headingValid);
    EXPECT_EQ(Gps().fix.heading, 450);
    for (int i = 0; i < 20 && Gps().headingValid; ++i)
        GpsDecodeFix(Messages({48.0, 11.0, 45 * 128, 0}));
    ASSERT_FALSE(Gps().headingValid);
    EXPECT_GT(Gps().filteredRaw, 0) << "held while the filtered speed is still above zero";
    for (int i = 0; i < 30; ++i)
        GpsDecodeFix(Messages({48.0, 11.0, 200 * 128, 0}));
    EXPECT_FALSE(Gps().headingValid);
    EXPECT_EQ(Gps().fix.heading, 450);
    EXPECT_NEAR(Gps().smoothedHeading, 45.0, 0.01);
}

TEST_F(FwGpsTest, AHeadingStepOfMoreThanNinetyDegreesFlipsTheDirection)
{
    for (int i = 0; i < 20; ++i)
        GpsDecodeFix(Messages({48.0, 11.0, 10 * 128, 1000}));
    EXPECT_FALSE(TravelDirectionWatch());
    EXPECT_EQ(Gps().travelDirection, 1);
    GpsDecodeFix(Messages({48.0, 11.0, 100 * 128, 1000}));  // 90 degrees: no flip
    EXPECT_FALSE(TravelDirectionWatch());
    GpsDecodeFix(Messages({48.0, 11.0, 191 * 128, 1000}));  // 91 degrees
    EXPECT_TRUE(TravelDirectionWatch());
    EXPECT_EQ(Gps().travelDirection, 2);
    GpsDecodeFix(Messages({48.0, 11.0, 280 * 128, 1000}));  // across north back
    EXPECT_FALSE(TravelDirectionWatch());
    GpsDecodeFix(Messages({48.0, 11.0, 11 * 128, 1000}));  // 91 degrees across north
    EXPECT_TRUE(TravelDirectionWatch());
    EXPECT_EQ(Gps().travelDirection, 1);
}

// The relative position agrees with the degree lengths at the reference.
TEST_F(FwGpsTest, RelativePositionInInchesFromTheReference)
{
    GeoSetLatitudeScales(48.0);
    Gps().referenceLatitude = 48.0;
    Gps().referenceLongitude = 11.0;
    GpsDecodeFix(Messages({48.001, 10.999}));
    GpsRelativePosition();
    const double north = 0.001 * gInchesPerDegLat;
    const double east = -0.001 * gInchesPerDegLon;
    EXPECT_NEAR(Gps().north, north, 0.6);
    EXPECT_NEAR(Gps().east, east, 0.6);
    EXPECT_EQ(Gps().north8, static_cast<std::int32_t>((Gps().fix.latitude - 48.0) * gInchesPerDegLat * 8));
    EXPECT_LT(Gps().east, 0);

    // In curve mode the reference is the stored one.
    Fw().machineType = 112;
    const double lat = 48.001;
    const double lon = 10.999;
    std::memcpy(eeImage.data() + 408, &lat, 8);
    std::memcpy(eeImage.data() + 416, &lon, 8);
    GpsRelativePosition();
    EXPECT_EQ(Gps().north, 0);
    EXPECT_EQ(Gps().east, 0);
}

// A fix half a world from the reference, or a curve reference read from
// erased memory (all bytes 0xFF, a NaN), gives the nearest 32-bit value, or 0.
TEST_F(FwGpsTest, APositionBeyondTheThirtyTwoBitRangeSaturates)
{
    GeoSetLatitudeScales(48.0);
    Gps().referenceLatitude = -40.0;
    Gps().referenceLongitude = -170.0;
    GpsDecodeFix(Messages({48.0, 11.0}));
    GpsRelativePosition();
    EXPECT_GT(Gps().north, 0);
    EXPECT_EQ(Gps().north8, INT32_MAX);
    EXPECT_EQ(Gps().east8, INT32_MAX);

    Gps().referenceLatitude = 48.0 + 100.0;
    GpsRelativePosition();
    EXPECT_EQ(Gps().north8, INT32_MIN);

    Fw().machineType = 112;
    std::memset(eeImage.data() + 408, 0xFF, 16);
    GpsRelativePosition();
    EXPECT_EQ(Gps().north, 0);
    EXPECT_EQ(Gps().east, 0);
}

TEST_F(FwGpsTest, CrossTrackSignsFoldsAndOffset)
{
    struct Case {
        std::uint8_t direction;
        std::int32_t e, x;
        std::int32_t crossTrack, shown, error;
    };
    const Case cases[] = {
        {1, 50, 10, 10, 10, 50},        // forward, no fold
        {1, 1000, 10, -10, 10, -800},   // forward, a fold negates
        {1, -900, 10, -10, -10, 900},   // -90 degrees folds too
        {2, -50, 10, -10, 10, -50},     // reverse, no fold negates
        {2, 1000, 10, 10, -10, -800},   // reverse, fold
    };
    for (const Case& c : cases) {
        Gps().travelDirection = c.direction;
        const CrossTrack r = CrossTrackNormalise(c.e, c.x);
        EXPECT_EQ(r.crossTrack, c.crossTrack) << c.direction << " " << c.e;
        EXPECT_EQ(r.shown, c.shown) << c.direction << " " << c.e;
        EXPECT_EQ(r.headingError, c.error) << c.direction << " " << c.e;
    }
    // Offset 2.50 to side 1: rounded to 3, subtracted.
    eeImage[424] = 250;
    eeImage[508] = 1;
    Gps().travelDirection = 1;
    const CrossTrack r = CrossTrackNormalise(50, 10);
    EXPECT_EQ(r.crossTrack, 7);
    EXPECT_EQ(r.shown, 7);
    Gps().travelDirection = 2;
    const CrossTrack reversed = CrossTrackNormalise(-50, 10);
    EXPECT_EQ(reversed.crossTrack, -13);
    EXPECT_EQ(reversed.shown, 13);
}

TEST_F(FwGpsTest, OffLineFlagNeedsTheWarningAndDifferentialTwo)
{
    GpsDecodeFix(Messages({48.0, 11.0}));
    ASSERT_EQ(Gps().fix.differential, '2');
    CrossTrackNormalise(500, 0);
    EXPECT_FALSE(Gps().offLineFlag) << "warning not enabled";
    eeImage[476] = 0x01;
    CrossTrackNormalise(400, 0);
    EXPECT_FALSE(Gps().offLineFlag);
    CrossTrackNormalise(500, 0);
    EXPECT_TRUE(Gps().offLineFlag);
}

TEST_F(FwGpsTest, ImplementWidthAndGuidanceActive)
{
    PutLe32(eeImage.data() + 436, 457200);
    EXPECT_EQ(ImplementWidthUpdate(), 360u);
    PutLe32(eeImage.data() + 436, 1270 * 240 - 636);
    EXPECT_EQ(ImplementWidthUpdate(), 239u) << "rounded to the nearest inch";

    // Recorded curves: the slope value and the segment's factor scale it.
    // w = 457200 (360 in): w / 2540 = 180.
    PutLe32(eeImage.data() + 436, 457200);
    Fw().machineType = 112;
    struct Case {
        std::uint16_t slope, factor;
        bool transfer;
        std::uint16_t segment;
        std::uint32_t inches;
    };
    const Case cases[] = {
        {0, 0, false, 0, 360},                 // neither: rounded
        {32768, 0, false, 0, 270},             // s 5000: 180 x 15000
        {0, 32768, false, 0, 270},             // f 5000: 180 x 15000
        {32768, 16384, false, 0, 135},         // s + f = 7500
        {32768, 16384, true, 3, 135},          // a transfer past the first segment
        {32768, 16384, true, 0, 180},          // first segment of a transfer: 360 x 5000
        {0, 16384, true, 0, 360},
    };
    for (const Case& c : cases) {
        Gps().slope = c.slope;
        Gps().segmentFactor = c.factor;
        Gps().curveTransfer = c.transfer;
        Gps().currentSegment = c.segment;
        EXPECT_EQ(ImplementWidthUpdate(), c.inches) << c.slope << " " << c.factor << " " << c.transfer;
    }

    Fw().machineType = 50;
    EXPECT_TRUE(GuidanceActive(false));
    Fw().machineType = 0x93;
    EXPECT_FALSE(GuidanceActive(false));
    EXPECT_TRUE(GuidanceActive(true));
    Fw().machineType = 20;
    EXPECT_FALSE(GuidanceActive(true));
}

TEST_F(FwGpsTest, OutputPercentWhileMovingOutsideCircleModes)
{
    eeImage[322] = 127;  // half of 254: 50 %
    struct Case {
        std::uint16_t speed;
        std::uint8_t machineType, status, percent;
    };
    const Case cases[] = {
        {1609, 0x30, 0x00, 50},  // status bits 1 and 3 clear
        {1608, 0x30, 0x00, 0},   // below 1 mph
        {5000, 0x93, 0x00, 0},   // circle family
        {5000, 0x30, 0x0A, 0},   // bits 1 and 3 set, bit 0 clear
        {5000, 0x30, 0x0B, 50},  // bit 0 set
        {5000, 0x30, 0x02, 50},  // bit 3 clear
    };
    for (const Case& c : cases) {
        Spd().groundSpeed = c.speed;
        Fw().machineType = c.machineType;
        OutputPercent(c.status);
        EXPECT_EQ(Gps().outputPercent, c.percent) << c.speed << " " << int(c.machineType) << " " << int(c.status);
    }
    eeImage[322] = 254;
    OutputPercent(0);
    EXPECT_EQ(Gps().outputPercent, 100);
}

}  // namespace

namespace {

void StoreLine(std::size_t record, double latitude, double longitude, float north, float east)
{
    std::memcpy(eeImage.data() + record, &latitude, 8);
    std::memcpy(eeImage.data() + record + 8, &longitude, 8);
    std::memcpy(eeImage.data() + record + 16, &north, 4);
    std::memcpy(eeImage.data() + record + 20, &east, 4);
}

double StoredDouble(std::size_t offset)
{
    double value = 0.0;
    std::memcpy(&value, eeImage.data() + offset, 8);
    return value;
}

// The cross-track the guidance measures at a fix on the current line.
std::int32_t MeasuredCrossTrack(double latitude, double longitude)
{
    Gps().fix.latitude = latitude;
    Gps().fix.longitude = longitude;
    GuidanceReference();
    LineFrame();
    return Guidance().gCrossTrack;
}

}  // namespace

class FwGpsLineTest : public FwGpsTest {
protected:
    void SetUp() override
    {
        FwGpsTest::SetUp();
        GuidanceReset();
        LightbarReset();
        LinePageReset();
        RunQueueReset();
        CurveStateReset();
        PathReset();
        NRVReset();
    }
    void TearDown() override
    {
        PathReset();
        CurveStateReset();
    }
};

TEST_F(FwGpsLineTest, ShiftingAStraightLineMovesItUnderTheMachine)
{
    // A line running north-east through the machine's own position.
    Fw().machineType = 0x30;
    const std::size_t record = 72 + 24;
    StoreLine(record, 48.1, 11.5, 70.0F, 70.0F);
    ASSERT_EQ(GuidanceLineRecord(), record);
    EXPECT_EQ(MeasuredCrossTrack(48.1, 11.5), 0);

    Guidance().gCrossTrack = 10;
    GuidanceShiftLine(24.39F, false);
    // 100 + 243 tenths rounds to 34; the readout takes it in quarters.
    EXPECT_EQ(Guidance().gCrossTrack, 34);
    EXPECT_EQ(Lightbar().in.crossTrack, 136);
    // The line has moved: the same place now lies 24.3 inches beside it,
    // and the direction (so point B) is unchanged.
    EXPECT_NEAR(MeasuredCrossTrack(48.1, 11.5), 24, 1);
    EXPECT_NE(StoredDouble(record), 48.1);
    EXPECT_TRUE(LinePage().redo);

    // Driving against the line, a shift moves it the other way.
    Guidance().gReverse = true;
    GuidanceShiftLine(48.0F, false);
    Guidance().gReverse = false;
    EXPECT_NEAR(MeasuredCrossTrack(48.1, 11.5), -24, 1);

    EXPECT_EQ(NRV().soundPattern, 0);
    GuidanceShiftLine(0.0F, true);
    EXPECT_EQ(NRV().soundPattern, 3) << "the key click";
}

TEST_F(FwGpsLineTest, ShiftingPointLinesMarksTheirStoredPoints)
{
    Fw().machineType = 0x50;
    StoreLine(216, 48.1, 11.5, 0.0F, 100.0F);
    // The guidance has taken the line up (and its latitude's scales) before
    // the operator shifts it.
    EXPECT_EQ(MeasuredCrossTrack(48.1, 11.5), 0);
    EeFlush();
    ASSERT_FALSE(EeIsMarked());
    GuidanceShiftLine(-6.0F, false);
    EXPECT_TRUE(EeIsMarked());
    EXPECT_NEAR(MeasuredCrossTrack(48.1, 11.5), -6, 1);
    // Not a line-page machine type: the page is left as it is.
    EXPECT_FALSE(LinePage().redo);
}

TEST_F(FwGpsLineTest, ACirclesOffsetStaysWithinHalfAWidthUnlessFree)
{
    struct Case {
        float offset;
        float shift;
        bool free;
        float expected;
    };
    const Case cases[] = {
        {50.0F, 20.0F, false, -50.0F},
        {-50.0F, -20.0F, false, 50.0F},
        {10.0F, 250.0F, false, 20.0F},
        {50.0F, 20.0F, true, 70.0F},
        {0.0F, 30.0F, false, 30.0F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset + c.shift);
        LightbarReset();
        LinePageReset();
        Fw().machineType = 0x90;
        Fw().implementWidthInches = 120;
        Gps().freeOffset = c.free;
        ReferenceWrite(kEeCircleRecord, {48.1, 11.5, 0.0F, c.offset});
        GuidanceShiftLine(c.shift, false);
        EXPECT_FLOAT_EQ(ReferenceRead(kEeCircleRecord).b, c.expected);
        EXPECT_TRUE(Lightbar().fullRedrawTop);
        EXPECT_TRUE(LinePage().redo);
    }
    // No change, no redraw.
    LightbarReset();
    LinePageReset();
    ReferenceWrite(kEeCircleRecord, {48.1, 11.5, 0.0F, 10.0F});
    Gps().freeOffset = false;
    GuidanceShiftLine(120.0F, false);
    EXPECT_FLOAT_EQ(ReferenceRead(kEeCircleRecord).b, 10.0F);
    EXPECT_FALSE(Lightbar().fullRedrawTop);
    EXPECT_FALSE(LinePage().redo);
}

TEST_F(FwGpsLineTest, ShiftingACurveMovesItsReferenceAcrossTheSegment)
{
    Fw().machineType = 112;
    const double latitude = 48.1;
    const double longitude = 11.5;
    std::memcpy(eeImage.data() + 408, &latitude, 8);
    std::memcpy(eeImage.data() + 416, &longitude, 8);
    GeoSetLatitudeScales(latitude);
    // The followed segment runs east from the reference.
    gCurveSeg = {};
    gCurveSeg.index = 1;
    gCurveSeg.east2 = 1000;
    gCurveSeg.length = 1000;
    EeFlush();
    GuidanceShiftLine(30.0F, false);
    EXPECT_TRUE(EeIsMarked());

    Gps().fix.latitude = latitude;
    Gps().fix.longitude = longitude;
    GpsRelativePosition();
    PathSegment seg = gCurveSeg;
    PathProjectOnSegment(seg, Gps().north, Gps().east);
    EXPECT_NEAR(seg.cross, 30, 1);
    EXPECT_NEAR(StoredDouble(416), longitude, 1e-9);
}

TEST_F(FwGpsLineTest, CurveSteerValueFromHeadingAndLookAhead)
{
    Fw().machineType = 112;
    // Points 1-2 east along the path, 3 off to the north-east.
    PathStoreLoadPoint(1, 0, 0);
    PathStoreLoadPoint(2, 0, 1000);
    PathStoreLoadPoint(3, 500, 1500);
    gCurveSeg = {};
    gCurveSeg.index = 1;
    ASSERT_EQ(PathReadSegment(gCurveSeg), 1);

    struct Case {
        const char* what;
        std::int32_t headingError;
        std::int32_t speed;
        std::uint8_t lookAhead;
        std::int16_t along;
        bool reverse;
        std::int32_t expected;
    };
    // 30 degrees: sine 512, heading term 3840 * 1 * 100 / 7333 = 52.
    const Case cases[] = {
        {"on the line", 0, 100, 1, 0, false, 0},
        {"heading error", 3840, 100, 1, 0, false, (50 - 52) * 100 / 5},
        {"heading error against the order", 3840, 100, 1, 0, true, (50 + 52) * 100 / 5},
        // The look-ahead point 200 beyond the segment's end lies 141 north.
        {"look-ahead beyond the segment", 0, 10, 30, 900, false, -(141 / 30) * 10 * 100 / 5},
        {"look-ahead before the path's start", 0, 10, 30, 100, true, 0},
        {"standing still", 3840, 0, 1, 0, false, 0},
        {"no look-ahead setting", 3840, 100, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GpsReset();
        gHeadingError = static_cast<std::int16_t>(c.headingError);
        Guidance().gSpeed = c.speed;
        eeImage[498] = c.lookAhead;
        gCurveSeg.along = c.along;
        gReverse = c.reverse ? 1 : 0;
        EXPECT_EQ(CurveSteerValue(), c.expected);
    }

    // The value follows its command by a fifth a cycle and stays in range.
    GpsReset();
    gReverse = 0;
    gCurveSeg.along = 0;
    gHeadingError = -23040;
    Guidance().gSpeed = 1;
    eeImage[498] = 1;
    std::int32_t value = 0;
    for (int i = 0; i < 60; ++i)
        value = CurveSteerValue();
    EXPECT_EQ(value, 10000);
    gHeadingError = 23040;
    for (int i = 0; i < 60; ++i)
        value = CurveSteerValue();
    EXPECT_EQ(value, -10000);
}

TEST_F(FwGpsLineTest, ResettingTheEngagementGroups)
{
    GpsState& gps = Gps();
    const auto prime = [&gps] {
        gps.engageCount = {5, 7};
        gps.engageHistory[0].fill(3);
        gps.engageHistory[1].fill(4);
        gps.engageHistoryCount = {15, 15};
        Lightbar().gShownTrackNo = 2;
    };
    prime();
    GuidanceResetEngagement(false, 0x02);
    EXPECT_EQ(gps.engageCount[0], 0);
    EXPECT_EQ(gps.engageCount[1], 7);
    EXPECT_EQ(gps.engageHistoryCount[0], 15);
    EXPECT_EQ(Lightbar().gShownTrackNo, 2);

    prime();
    GuidanceResetEngagement(false, 0x01);
    EXPECT_EQ(gps.engageCount[0], 5);
    EXPECT_EQ(gps.engageCount[1], 0);

    prime();
    GuidanceResetEngagement(true, 0x03);
    EXPECT_EQ(gps.engageCount[0], 0);
    EXPECT_EQ(gps.engageCount[1], 0);
    EXPECT_EQ(gps.engageHistory[0][14], 0);
    EXPECT_EQ(gps.engageHistory[1][0], 0);
    EXPECT_EQ(gps.engageHistoryCount[1], 0);
    EXPECT_EQ(Lightbar().gShownTrackNo, 1000);
}

TEST_F(FwGpsLineTest, EnteringRunWithTheGuidanceViewSetMarksTheLineChanged)
{
    // The readouts were last drawn as they are now.
    const auto settled = [] {
        LightbarReset();
        Lightbar().in.trackNumber = 4;
        Lightbar().gShownTrackNo = 4;
    };
    struct Case {
        std::uint8_t config;
        std::uint8_t view;
        std::uint8_t steer;
        bool marked;
    };
    const Case cases[] = {
        {0x10, 1, 0, true},
        {0x00, 1, 0, false},
        {0x10, 0, 0, false},
        {0x10, 1, 0x02, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.config) * 100 + c.view * 10 + c.steer);
        settled();
        eeImage[468] = c.config;
        eeImage[484] = c.view;
        SteerState() = c.steer;
        Fw().modePrevious = 2;
        Fw().mode = 3;
        RunModeStep();
        EXPECT_EQ(Lightbar().fullRedrawTop, c.marked);
        EXPECT_EQ(Lightbar().gShownTrackNo != Lightbar().in.trackNumber, c.marked);
    }
}
