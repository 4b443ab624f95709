#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "CCDServ/CCDServ.hpp"
#include "KXD4/Eeprom.hpp"
#include "KXD4/FwCurve.hpp"
#include "KXD4/FwDiag.hpp"
#include "KXD4/FwGeo.hpp"
#include "KXD4/FwGps.hpp"
#include "KXD4/FwGuidance.hpp"
#include "KXD4/FwLightbar.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwModes.hpp"
#include "KXD4/FwRings.hpp"
#include "KXD4/FwRowEnd.hpp"
#include "KXD4/FwRunQueue.hpp"
#include "KXD4/FwSetupMode.hpp"
#include "KXD4/FwSpeed.hpp"
#include "KXD4/IO_NRV.hpp"
#include "OSWrapper/MsgQ.hpp"

namespace {

constexpr double kRefLat = 52.0;
constexpr double kRefLon = 10.0;
constexpr std::uint32_t kWidth = 240;  // inches
// Receiver speeds in 1/256 km/h.
constexpr std::uint16_t kTenKmh = 2560;  // 109 in/s
constexpr std::uint16_t kTenInchesPerSecond = 235;
constexpr std::uint16_t kNineInchesPerSecond = 234;

void Put32(std::uint8_t* at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

double Rad(double degrees) { return degrees * M_PI / 180.0; }

class FwRowEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OSWrapperInit();
        eeImage.fill(0);
        NRVReset();
        FwReset();
        RingsResetAll();
        GpsReset();
        SpeedReset();
        RunQueueReset();
        LightbarReset();
        GuidanceReset();
        DiagResetAll();
        Type(0x30);
        Put32(eeImage.data() + EE_IMPLEMENT_WIDTH, kWidth * 1270);
        GeoSetLatitudeScales(kRefLat);
        CCDServ.SetBusConnected(true);
    }
    void TearDown() override
    {
        CCDServ.SetBusConnected(false);
        CcdTxBusy();
    }

    static void Type(std::uint8_t type)
    {
        Fw().machineType = type;
        eeImage[EE_MACHINE_TYPE] = type;
    }

    // A straight line in slot 1 through the reference point.
    static void Line(double headingDegrees)
    {
        const double lat = kRefLat;
        const double lon = kRefLon;
        const auto north = static_cast<float>(std::cos(Rad(headingDegrees)));
        const auto east = static_cast<float>(std::sin(Rad(headingDegrees)));
        std::memcpy(eeImage.data() + 96, &lat, 8);
        std::memcpy(eeImage.data() + 104, &lon, 8);
        std::memcpy(eeImage.data() + 112, &north, 4);
        std::memcpy(eeImage.data() + 116, &east, 4);
    }

    // A circle around the reference point.
    static void Circle()
    {
        Type(0x90);
        const double lat = kRefLat;
        const double lon = kRefLon;
        std::memcpy(eeImage.data() + 520, &lat, 8);
        std::memcpy(eeImage.data() + 528, &lon, 8);
    }

    void Position(double north, double east, double headingDegrees, std::uint16_t speed = kTenKmh,
                  std::uint8_t quality = 2, std::uint8_t diff = 2)
    {
        const double lat = kRefLat + north / gInchesPerDegLat;
        const double lon = kRefLon + east / gInchesPerDegLon;
        headingDegrees = std::fmod(std::fmod(headingDegrees, 360.0) + 360.0, 360.0);
        GpsMessages m;
        Put32(m.position.data(), static_cast<std::uint32_t>(std::llround((lat + 210.0) * 1e7)));
        Put32(m.position.data() + 4, static_cast<std::uint32_t>(std::llround((lon + 210.0) * 1e7)));
        m.time[0] = static_cast<std::uint8_t>((second_++ % 60) * 4);
        m.time[3] = 1;
        m.time[4] = 1;
        const auto compass = static_cast<std::uint32_t>(std::lround(headingDegrees * 128.0));
        m.direction[0] = static_cast<std::uint8_t>(compass);
        m.direction[1] = static_cast<std::uint8_t>(compass >> 8);
        m.direction[2] = static_cast<std::uint8_t>(speed);
        m.direction[3] = static_cast<std::uint8_t>(speed >> 8);
        m.extension[9] = quality;
        m.extension[10] = diff;
        Guidance().pendingMessages = m;
        Guidance().newPositionFlag = true;
        Gps().smoothedHeading = static_cast<float>(headingDegrees);
        GuidanceStep();
    }

    // At (along, cross) inches in the frame of a north-going line, the
    // machine heading north unless told otherwise.
    void At(double along, double cross, double heading = 0.0, std::uint16_t speed = kTenKmh)
    {
        Position(along, -cross, heading, speed);
    }

    // On the circle of this radius at the bearing from the centre, going
    // round against the clock.
    void OnCircle(double radius, double bearing, std::uint16_t speed = kTenKmh)
    {
        Position(radius * std::cos(Rad(bearing)), radius * std::sin(Rad(bearing)), bearing - 90.0, speed);
    }

    // The sound pattern a call started, 0 for none.
    template <typename F>
    static int Sound(F&& step)
    {
        NRV().soundPattern = 0;
        step();
        return NRV().soundPattern;
    }

    unsigned second_ = 0;
};

TEST_F(FwRowEndTest, TheMemoryArmsAfterFiftyPositionsOnTheRowAndRecordsTheRowEndOnATrackChange)
{
    eeImage[496] = 1;
    Line(0.0);
    struct Case {
        double cross;
        std::uint16_t speed;
        int positions;
        int armCount;  // after the positions
    };
    // 38 inches off the track still counts, 39 or a crawl starts again.
    const Case cases[] = {
        {0, kTenKmh, 1, 1},
        {38, kTenKmh, 29, 30},
        {-39, kTenKmh, 1, 0},
        {-38, kTenInchesPerSecond, 20, 20},
        {0, kNineInchesPerSecond, 1, 0},
        {0, kTenKmh, 50, 50},
    };
    double along = 0.0;
    for (const Case& c : cases) {
        for (int i = 0; i < c.positions; ++i) {
            At(along, c.cross, 0.0, c.speed);
            along += 100.0;
        }
        EXPECT_EQ(RowEnd().armCount, c.armCount) << c.cross;
        EXPECT_EQ(RowEnd().rowEndArmed, 0) << c.cross;
    }
    At(along, 0);
    EXPECT_EQ(RowEnd().rowEndArmed, 1) << "the 51st position arms";
    ASSERT_EQ(RowEnd().entries[0].position, 0);

    // Over to the next track: the row end of the one left, 6/16 of the
    // width ahead of where the machine was.
    At(6000, kWidth);
    EXPECT_EQ(Guidance().trackNumberSigned, 1);
    EXPECT_NEAR(RowEnd().entries[0].position, 6000 + 90, 1.5);
    EXPECT_EQ(RowEnd().entries[0].track, 0);
    EXPECT_EQ(RowEnd().shownTrack, 0);
    EXPECT_EQ(RowEnd().rowEndArmed, 0);
    // Not armed again yet: the next change records nothing.
    At(6100, 2 * kWidth);
    EXPECT_EQ(RowEnd().entries[1].position, 0);
}

TEST_F(FwRowEndTest, TurningBeyondFortyFiveDegreesOnTheRowRecordsItsEndAndResetsTheFirstGroup)
{
    eeImage[496] = 2;
    Line(0.0);
    for (int i = 0; i <= 51; ++i)
        At(100.0 * i, 2 * kWidth);
    ASSERT_EQ(RowEnd().rowEndArmed, 1);
    Gps().engageCount = {5, 7};
    At(5300, 2 * kWidth, 44.0);
    EXPECT_EQ(RowEnd().entries[0].position, 0) << "44 degrees is still on the row";
    At(5400, 2 * kWidth + 10, 46.0);
    EXPECT_EQ(Guidance().trackNumberSigned, 2);
    EXPECT_NEAR(RowEnd().entries[0].position, 5400 + 90, 1.5);
    EXPECT_EQ(RowEnd().entries[0].track, 2);
    EXPECT_EQ(RowEnd().rowEndArmed, 0);
    EXPECT_EQ(Gps().engageCount[1], 0);
    EXPECT_EQ(Gps().engageCount[0], 5);
}

TEST_F(FwRowEndTest, RecordingTakesTheTracksEntryThenAFreeOneThenTheFarthest)
{
    Guidance().widthInches = kWidth;
    struct Step {
        std::uint8_t mode;
        std::int32_t track;
        std::int32_t along;
        bool reverse;
        std::size_t entry;
        std::int32_t stored;
    };
    const Step steps[] = {
        {1, 4, 1000, false, 0, 1000},  // mode 1 as it is
        {2, 5, 1000, false, 1, 1090},
        {0, 6, 1000, true, 2, 910},    // ahead is down the line
        {2, 4, 2000, false, 0, 2090},  // the track's own entry again
        {1, 7, 0, false, 3, 1},        // 0 would read as free
    };
    for (const Step& s : steps) {
        Guidance().alongDistance = s.along;
        Guidance().gReverse = s.reverse;
        RowEndRecord(s.mode, s.track);
        EXPECT_EQ(RowEnd().entries[s.entry].position, s.stored) << s.track;
        EXPECT_EQ(RowEnd().entries[s.entry].track, s.track);
        EXPECT_EQ(RowEnd().shownTrack, s.track);
    }
    for (std::int32_t t = 8; t < 19; ++t)
        RowEndRecord(1, t);
    ASSERT_NE(RowEnd().entries[14].position, 0);
    // Full: track 30 replaces the entry farthest from it (track 4).
    Guidance().alongDistance = 3000;
    RowEndRecord(1, 30);
    EXPECT_EQ(RowEnd().entries[0].track, 30);
    EXPECT_EQ(RowEnd().entries[0].position, 3000);
}

TEST_F(FwRowEndTest, ThePredictionUsesTheNearestRowEndsAheadAndBendsBeyond393)
{
    struct Entry {
        std::int32_t track, position;
    };
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        std::int32_t along;
        bool reverse;
        bool found;
        std::int32_t predicted;
    };
    const Case cases[] = {
        {"one point", {{2, 5000}}, 0, false, true, 5000},
        {"two points", {{2, 5000}, {1, 4800}}, 0, false, true, 5200},
        {"two points around the track", {{4, 5100}, {2, 5000}}, 0, false, true, 5050},
        {"three points, the third 393 off", {{2, 5000}, {1, 4800}, {0, 4993}}, 0, false, true, 5200},
        // Through (2, 5000), (1, 4800), (0, 4994) at 3: 15000 - 14400 + 4994.
        {"three points, the third 394 off", {{2, 5000}, {1, 4800}, {0, 4994}}, 0, false, true, 5594},
        {"nearest three of five", {{-5, 100}, {11, 9000}, {2, 5000}, {0, 4600}, {1, 4800}}, 0, false, true, 5200},
        {"the other headland is behind", {{2, 5000}, {1, -90}, {4, 5600}}, 2000, false, true, 5300},
        {"driving back down", {{2, -90}, {1, -80}, {0, 5090}}, 2000, true, true, -100},
        {"beyond eight tracks", {{12, 5000}, {-6, 5000}}, 0, false, false, 0},
        {"all behind", {{2, 5000}}, 5001, false, false, 0},
    };
    for (const Case& c : cases) {
        RowEndReset();
        for (std::size_t i = 0; i < c.entries.size(); ++i)
            RowEnd().entries[i] = {c.entries[i].position, c.entries[i].track};
        Guidance().alongDistance = c.along;
        Guidance().gReverse = c.reverse;
        std::int32_t predicted = 0;
        EXPECT_EQ(RowEndPredict(3, predicted), c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(predicted, c.predicted) << c.name;
        }
    }
}

TEST_F(FwRowEndTest, TheAlertsSoundTenSecondsBeforeTheRowEndAndAtIt)
{
    struct Setting {
        std::uint8_t value;
        int first, second;
    };
    for (const Setting s : {Setting{1, 11, 12}, Setting{2, 13, 14}}) {
        SCOPED_TRACE(int(s.value));
        GuidanceReset();
        eeImage[496] = s.value;
        Line(0.0);
        RowEnd().entries[0] = {5050, 0};
        Gps().engageCount = {5, 7};
        // 26 positions of run-in, the row end predicted on the 26th.
        for (int i = 0; i < 26; ++i) {
            EXPECT_EQ(RowEnd().rowEndState, 0) << i;
            At(100.0 * i, 5);
        }
        ASSERT_EQ(RowEnd().rowEndState, 2);
        EXPECT_TRUE(RowEnd().refValid);
        EXPECT_EQ(RowEnd().rowEndRef, 5050);
        EXPECT_EQ(Gps().engageCount[0], 5) << "a candidate was found";
        struct Step {
            double along;
            int sound;
            bool warned1, warned2;
            int countdown;
        };
        // 109 in/s: the first alert below 1090 inches.
        const Step steps[] = {
            {3900, 0, false, false, 0},  // 1150 in: 10 s
            {4000, s.first, true, false, 50},
            {4100, 0, true, false, 49},
            {5000, 0, true, false, 48},  // 50 in
            {5100, s.second, true, true, 25},
            {5200, 0, true, true, 24},
        };
        for (const Step& st : steps) {
            EXPECT_EQ(Sound([&] { At(st.along, 5); }), st.sound) << st.along;
            EXPECT_NEAR(RowEnd().rowEndDistance, 5050 - st.along, 1.5) << st.along;
            EXPECT_EQ(RowEnd().rowEndWarned1, st.warned1) << st.along;
            EXPECT_EQ(RowEnd().rowEndWarned2, st.warned2) << st.along;
            EXPECT_EQ(RowEnd().rowEndCountdown, st.countdown) << st.along;
        }
    }
}

TEST_F(FwRowEndTest, PassingTheRowEndBeforeTheFirstAlertMarksBothDone)
{
    eeImage[496] = 1;
    Line(0.0);
    RowEnd().entries[0] = {5050, 0};
    // 10 in/s: the first alert would be below 100 inches.
    for (int i = 0; i < 26; ++i)
        At(100.0 * i, 0, 0.0, kTenInchesPerSecond);
    ASSERT_EQ(RowEnd().rowEndState, 2);
    for (const double along : {4800.0, 4940.0, 5110.0, 5300.0}) {
        EXPECT_EQ(Sound([&] { At(along, 0, 0.0, kTenInchesPerSecond); }), 0) << along;
        EXPECT_EQ(RowEnd().rowEndWarned1, along > 5050) << along;
        EXPECT_EQ(RowEnd().rowEndWarned2, along > 5050) << along;
    }
}

TEST_F(FwRowEndTest, WithoutACandidateTheSecondGroupIsResetAndATrackChangeResetsBoth)
{
    eeImage[496] = 1;
    Line(0.0);
    Gps().engageCount = {5, 7};
    for (int i = 0; i < 26; ++i)
        At(100.0 * i, 0);
    EXPECT_EQ(RowEnd().rowEndState, 2);
    EXPECT_FALSE(RowEnd().refValid);
    EXPECT_EQ(Gps().engageCount[0], 0);
    EXPECT_EQ(Gps().engageCount[1], 7);
    EXPECT_EQ(Sound([] { RowEndWatch(); }), 0);

    // A track change starts the approach again and makes the readouts show
    // the offset afresh.
    Gps().engageCount = {5, 7};
    Lightbar().gShownTrackNo = 0;
    Guidance().trackNumberSigned = -1;
    RowEndWatch();
    EXPECT_EQ(Gps().engageCount[0], 0);
    EXPECT_EQ(Gps().engageCount[1], 0);
    EXPECT_EQ(Lightbar().gShownTrackNo, 1000);
    EXPECT_EQ(RowEnd().rowEndState, 0);
}

TEST_F(FwRowEndTest, OnACircleTheRowEndIsAHeadingAndTheDistanceTheArcOnTheTrack)
{
    eeImage[496] = 2;
    Circle();
    constexpr double kRadius = 5 * kWidth;
    OnCircle(kRadius, 250.0);
    ASSERT_TRUE(Guidance().lineValid);
    ASSERT_EQ(Guidance().trackNumberSigned, 5);
    ASSERT_FALSE(Guidance().gReverse);

    // Recorded where the machine crosses north of the centre going west,
    // and the opposite heading when it goes round the other way.
    Guidance().gDesiredHeading = 34560;
    Guidance().gReverse = true;
    RowEndRecord(2, 5);
    EXPECT_EQ(RowEnd().entries[0].position, 11520);
    Guidance().gReverse = false;
    RowEndRecord(2, 5);
    EXPECT_EQ(RowEnd().entries[0].position, 34560);
    EXPECT_EQ(RowEnd().entries[0].track, 5);

    RowEndReset();
    RowEnd().entries[0] = {34560, 5};
    double bearing = 250.0;
    for (int i = 0; i < 26; ++i, bearing -= 4.0)
        OnCircle(kRadius, bearing);
    ASSERT_EQ(RowEnd().rowEndState, 2);
    ASSERT_TRUE(RowEnd().refValid);
    std::vector<double> firstAt, secondAt;
    for (; bearing >= -10.0; bearing -= 4.0) {
        const int sound = Sound([&] { OnCircle(kRadius, bearing); });
        // The arc to the bearing 0 on the track's radius.
        EXPECT_NEAR(RowEnd().rowEndDistance, Rad(bearing) * kRadius, 8.0) << bearing;
        if (sound == 13)
            firstAt.push_back(bearing);
        if (sound == 14)
            secondAt.push_back(bearing);
    }
    // 109 in/s: below 1090 inches from 52 degrees on.
    EXPECT_EQ(firstAt, std::vector<double>{50.0});
    EXPECT_EQ(secondAt, std::vector<double>{-2.0});
}

TEST_F(FwRowEndTest, TheAntennaOffsetMovesTheGuidedPointAlongTheHeading)
{
    struct Case {
        float heading;
        std::int32_t offset;
    };
    const Case cases[] = {{0.0F, 120},   {30.0F, 120},  {117.5F, -150}, {200.3F, 64},
                          {271.0F, 300}, {359.9F, -33}, {45.0F, 0}};
    for (const Case& c : cases) {
        Gps().north = 1000;
        Gps().east = -2000;
        Gps().north8 = 8000;
        Gps().east8 = -16000;
        Gps().smoothedHeading = c.heading;
        AntennaForeAft() = c.offset;
        const GuidedPoint p = AntennaCorrected();
        const double north = c.offset * std::cos(Rad(c.heading));
        const double east = c.offset * std::sin(Rad(c.heading));
        EXPECT_NEAR(p.north, 1000 + north, 1.0) << c.heading;
        EXPECT_NEAR(p.east, -2000 + east, 1.0) << c.heading;
        EXPECT_NEAR(p.north8, 8000 + 8 * north, 2.0) << c.heading;
        EXPECT_NEAR(p.east8, -16000 + 8 * east, 2.0) << c.heading;
    }

    // In the line's frame: a north-going line, the machine at 1000 along.
    Line(0.0);
    At(0, 0);
    for (const double heading : {0.0, 60.0, 300.0, 89.0}) {
        AntennaForeAft() = 120;
        At(1000, 0, heading);
        EXPECT_NEAR(Guidance().alongDistance, 1000 + 120 * std::cos(Rad(heading)), 1.5) << heading;
        EXPECT_NEAR(Guidance().gCrossTrack, -120 * std::sin(Rad(heading)), 1.5) << heading;
        EXPECT_NEAR(Guidance().gCrossTrack8, -960 * std::sin(Rad(heading)), 4.0) << heading;
    }
    // A curve is followed by the guided point too, the antenna kept beside it.
    Type(0x70);
    const double lat = kRefLat;
    const double lon = kRefLon;
    std::memcpy(eeImage.data() + 408, &lat, 8);
    std::memcpy(eeImage.data() + 416, &lon, 8);
    AntennaForeAft() = -200;
    Position(500, 300, 30.0);
    EXPECT_NEAR(gAntNorth, 500, 1.0);
    EXPECT_NEAR(gAntEast, 300, 1.0);
    EXPECT_NEAR(gCtrlNorth, 500 - 200 * std::cos(Rad(30.0)), 1.5);
    EXPECT_NEAR(gCtrlEast, 300 - 200 * std::sin(Rad(30.0)), 1.5);
    Type(0x30);

    AntennaForeAft() = 0;
    At(1000, 0, 60.0);
    EXPECT_NEAR(Guidance().alongDistance, 1000, 1.0);
    EXPECT_NEAR(Guidance().gCrossTrack, 0, 1.0);
}

TEST_F(FwRowEndTest, TwoReCentresMeasureTheLinesDrift)
{
    eeImage[472] = 1;
    eeImage[504] = 1;
    SteerState() = 0x04;
    Line(0.0);
    At(0, 0);
    At(100, 30);
    ASSERT_NEAR(Guidance().gOffset, 30, 1);
    GuidanceShiftRequest();
    EXPECT_EQ(GuidanceShift().state, 5);
    EXPECT_EQ(Sound([&] { At(200, 30); }), 3);
    EXPECT_EQ(GuidanceShift().state, 6);
    EXPECT_EQ(Lightbar().in.shiftState, 1) << "measuring";
    EXPECT_TRUE(Spd().recentreApplied);
    // Held off from the shift on: the first cycle has counted one down.
    EXPECT_EQ(Guidance().steerHoldOff, 4);
    EXPECT_EQ(Spd().steerStatus & 0x01, 0);
    At(300, 30);
    EXPECT_NEAR(Guidance().gOffset, 0, 1) << "the line moved under the machine";

    // The line drifts 20 inches: the second re-centre measures it.
    At(400, 50);
    GuidanceShiftRequest();
    EXPECT_EQ(GuidanceShift().state, 7);
    GuidanceShiftRequest();
    EXPECT_EQ(GuidanceShift().state, 7) << "already waiting";
    EXPECT_EQ(Sound([&] { At(500, 50); }), 3);
    EXPECT_EQ(GuidanceShift().state, 1);
    EXPECT_NEAR(GuidanceShift().measured, -20, 1);
    EXPECT_EQ(Lightbar().in.shiftState, 2);
    EXPECT_EQ(Lightbar().in.measuredShift, GuidanceShift().measured);
    At(600, 50);
    EXPECT_NEAR(Guidance().gOffset, 0, 1);

    // A centred machine needs no shift, and the measuring starts anyway.
    GuidanceShiftRequest();
    EXPECT_EQ(GuidanceShift().state, 5);
    Spd().recentreApplied = false;
    EXPECT_EQ(Sound([&] { At(700, 50); }), 3);
    EXPECT_EQ(GuidanceShift().state, 6);
    EXPECT_FALSE(Spd().recentreApplied);

    // Without a usable fix the re-centre is refused and the line stays.
    At(800, 70);
    GuidanceShiftRequest();
    EXPECT_EQ(GuidanceShift().state, 7);
    const std::int32_t offset = Guidance().gOffset;
    EXPECT_EQ(Sound([] { GuidanceRecentre(false); }), 4);
    EXPECT_EQ(GuidanceShift().state, 0);
    EXPECT_EQ(Lightbar().in.shiftState, 0);
    EXPECT_FALSE(Guidance().recentreRequest);
    At(900, 70);
    EXPECT_EQ(Guidance().gOffset, offset);
}

TEST_F(FwRowEndTest, AReCentreWaitsTwentyFivePositionsUnlessTheSettingIsFive)
{
    Line(0.0);
    At(0, 0);
    for (const std::uint8_t use : {1, 5}) {
        SCOPED_TRACE(int(use));
        GuidanceShiftClear();
        eeImage[472] = use;
        // The line cannot be used while the live type differs from the saved.
        Fw().machineType = 0x31;
        GuidanceShiftRequest();
        for (int i = 1; i <= 24; ++i)
            EXPECT_EQ(Sound([&] { At(100, 30); }), 0) << i;
        EXPECT_EQ(GuidanceShift().state, 5);
        EXPECT_EQ(Sound([&] { At(100, 30); }), use == 5 ? 0 : 4);
        EXPECT_EQ(GuidanceShift().state, use == 5 ? 5 : 0);
        EXPECT_EQ(Guidance().recentreRequest, use == 5);
        Fw().machineType = 0x30;
    }
    // The lost differential state ends it too.
    Position(0, 0, 0.0, kTenKmh, 2, 1);
    EXPECT_EQ(GuidanceShift().state, 0);

    // Unmeasured: the re-centre only shifts the line.
    eeImage[472] = 0;
    At(100, 0);
    At(200, 25);
    GuidanceShiftRequest();
    EXPECT_EQ(Sound([&] { At(300, 25); }), 0);
    EXPECT_EQ(GuidanceShift().state, 0);
    At(400, 25);
    EXPECT_NEAR(Guidance().gOffset, 0, 1);
}

TEST_F(FwRowEndTest, TheSetupModesKeysForAnotherModeAbandonTheMeasuring)
{
    eeImage[472] = 1;
    struct Case {
        std::uint8_t key;
        std::uint8_t state;
    };
    for (const Case c : {Case{kKeyS, 0}, Case{kKeyI, 0}, Case{kKeyR, 0}, Case{5, 6}}) {
        SetupModeReset();
        GuidanceShift().state = 6;
        Lightbar().in.shiftState = 1;
        Fw().keyIndex = c.key;
        SetupModeKeys();
        EXPECT_EQ(GuidanceShift().state, c.state) << int(c.key);
        EXPECT_EQ(Lightbar().in.shiftState, c.state == 0 ? 0 : 1) << int(c.key);
    }
}

} // namespace
