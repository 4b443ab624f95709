#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "CCDServ/CCDServ.hpp"
#include "KXD4/Eeprom.hpp"
#include "KXD4/FwDiag.hpp"
#include "KXD4/FwGeo.hpp"
#include "KXD4/FwCurve.hpp"
#include "KXD4/FwGps.hpp"
#include "KXD4/FwGuidance.hpp"
#include "KXD4/FwLightbar.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwNav.hpp"
#include "KXD4/FwPathStore.hpp"
#include "KXD4/FwRings.hpp"
#include "KXD4/FwRunQueue.hpp"
#include "KXD4/FwSpeed.hpp"
#include "KXD4/FwTrack.hpp"
#include "KXD4/IO_NRV.hpp"
#include "OSWrapper/MsgQ.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr double kRefLat = 52.0;
constexpr double kRefLon = 10.0;
constexpr std::uint32_t kWidth = 240;  // inches

void Put32(std::uint8_t* at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

class FwGuidanceTest : public ::testing::Test {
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
        Fw().machineType = 0x30;
        eeImage[EE_MACHINE_TYPE] = 0x30;
        Put32(eeImage.data() + EE_IMPLEMENT_WIDTH, kWidth * 1270);
        // The scales the cycle sets at the line's reference point.
        GeoSetLatitudeScales(kRefLat);
        CCDServ.SetBusConnected(true);
    }
    void TearDown() override
    {
        CCDServ.SetBusConnected(false);
        CcdTxBusy();
    }

    // A straight line in slot 1 through the reference point.
    static void Line(double headingDegrees)
    {
        const double r = headingDegrees * M_PI / 180.0;
        Direction(static_cast<float>(std::cos(r)), static_cast<float>(std::sin(r)));
    }
    static void Direction(float north, float east)
    {
        const double lat = kRefLat;
        const double lon = kRefLon;
        std::memcpy(eeImage.data() + 96, &lat, 8);
        std::memcpy(eeImage.data() + 104, &lon, 8);
        std::memcpy(eeImage.data() + 112, &north, 4);
        std::memcpy(eeImage.data() + 116, &east, 4);
    }

    // One position set as the receiver sends it; quality and differential
    // as the receiver codes them.
    void Position(double lat, double lon, double headingDegrees, std::uint8_t quality = 2, std::uint8_t diff = 2)
    {
        GpsMessages m;
        Put32(m.position.data(), static_cast<std::uint32_t>(std::llround((lat + 210.0) * 1e7)));
        Put32(m.position.data() + 4, static_cast<std::uint32_t>(std::llround((lon + 210.0) * 1e7)));
        m.time[0] = static_cast<std::uint8_t>((second_++ % 60) * 4);
        m.time[3] = 1;
        m.time[4] = 1;
        const std::uint32_t compass = static_cast<std::uint32_t>(std::lround(headingDegrees * 128.0));
        m.direction[0] = static_cast<std::uint8_t>(compass);
        m.direction[1] = static_cast<std::uint8_t>(compass >> 8);
        m.direction[2] = 0x00;
        m.direction[3] = 0x0A;  // 10 km/h
        m.extension[9] = quality;
        m.extension[10] = diff;
        Guidance().pendingMessages = m;
        Guidance().newPositionFlag = true;
        Gps().smoothedHeading = static_cast<float>(headingDegrees);
        GuidanceStep();
    }

    // The position at (along, cross) inches in the frame of a line with
    // this heading; the scales are those the cycle set at the reference.
    void At(double headingDegrees, double along, double cross)
    {
        const double r = headingDegrees * M_PI / 180.0;
        const double north = along * std::cos(r) + cross * std::sin(r);
        const double east = along * std::sin(r) - cross * std::cos(r);
        Position(kRefLat + north / gInchesPerDegLat, kRefLon + east / gInchesPerDegLon, headingDegrees);
    }

    static Bytes Pending() { return Bytes(NRV().ccdTx.begin(), NRV().ccdTx.begin() + NRV().ccdTxLength); }
    static void Drain()
    {
        CCDServ.SetBusConnected(false);
        CcdTxBusy();
        CCDServ.SetBusConnected(true);
    }

    unsigned second_ = 0;
};

TEST_F(FwGuidanceTest, TrackAndOffsetFollowTheLineAcrossItsTracks)
{
    for (const double heading : {0.0, 30.0, 117.5}) {
        SCOPED_TRACE(heading);
        GuidanceReset();
        Line(heading);
        At(heading, 0, 0);  // regains the line and sets the scales
        ASSERT_TRUE(Guidance().lineValid);
        for (double cross = -1003.0; cross <= 1003.0; cross += 37.0) {
            At(heading, 500.0, cross);
            // Independently in double precision from the decoded fix.
            const double r = heading * M_PI / 180.0;
            const double north = (Gps().fix.latitude - kRefLat) * gInchesPerDegLat;
            const double east = (Gps().fix.longitude - kRefLon) * gInchesPerDegLon;
            const double x = -east * std::cos(r) + north * std::sin(r);
            const double track = std::round(x / kWidth);
            const double offset = x - track * kWidth;
            EXPECT_EQ(Guidance().trackNumberSigned, static_cast<std::int32_t>(track)) << cross;
            // North and east are whole inches before the rotation.
            EXPECT_NEAR(Guidance().gOffset, offset, 1.5) << cross;
            EXPECT_EQ(Guidance().gSegCounter, std::abs(static_cast<int>(track)));
        }
    }
}

TEST_F(FwGuidanceTest, ThirtyNineInchesStayOnLineAndFortyAreOff)
{
    Line(0.0);
    At(0.0, 0, 0);
    struct Case {
        double cross;
        int offLine;
    };
    for (const Case c : {Case{0, 0}, Case{39, 0}, Case{-39, 0}, Case{40, 1}, Case{-40, 1}, Case{200, 1}}) {
        At(0.0, 100, c.cross);
        EXPECT_EQ(std::abs(Guidance().gOffset), std::abs(c.cross) > 120 ? 40 : std::abs(c.cross)) << c.cross;
        EXPECT_EQ(GuidanceOffLine(), c.offLine) << c.cross;
    }
    // While the controller steers the machine is never off line.
    SteerState() = 0x0E;
    EXPECT_EQ(GuidanceOffLine(), 0);
}

TEST_F(FwGuidanceTest, ATrackChangeIsSentInExactlyFiveSteeringCommands)
{
    eeImage[504] = 1;
    SteerState() = 0x04;
    Line(0.0);
    At(0.0, 0, 0);
    std::vector<int> bits;
    for (const double cross : {100.0, 110.0, 130.0, 140.0, 150.0, 160.0, 170.0, 180.0, 190.0, 200.0}) {
        Drain();
        At(0.0, 100, cross);
        ASSERT_TRUE(Spd().steerCommandDue);
        CcdTransmitStep();
        const Bytes frame = Pending();
        ASSERT_GE(frame.size(), 7u);
        ASSERT_EQ(frame[0], 0x64);
        bits.push_back((frame[1] & 0x10) != 0 ? 1 : 0);
        EXPECT_EQ(frame[1] & 0x02, 0x02);
    }
    EXPECT_EQ(bits, (std::vector<int>{0, 0, 1, 1, 1, 1, 1, 0, 0, 0}));
}

TEST_F(FwGuidanceTest, TheHeadingErrorIsLimitedInTheSteeringCommand)
{
    struct Case {
        std::int32_t error;
        std::uint16_t word;
    };
    for (const Case c : {Case{20000, 11520 + 25600}, Case{-20000, 25600 - 11520}, Case{-300, 25300}}) {
        Drain();
        Guidance().headingError = c.error;
        SteerStatusFlags();
        Spd().steerCommandDue = true;
        CcdTransmitStep();
        const Bytes frame = Pending();
        ASSERT_GE(frame.size(), 6u);
        EXPECT_EQ(frame[4] << 8 | frame[5], c.word) << c.error;
    }
}

TEST_F(FwGuidanceTest, EightPositionsWithoutAFixRaiseTheAlarmOnceAndTheNextFixSounds)
{
    eeImage[476] = 1;
    Line(0.0);
    for (int i = 0; i < 7; ++i) {
        Position(kRefLat, kRefLon, 0.0, 0, 0);
        EXPECT_EQ(Diag().timers[214], 0) << i;
    }
    Position(kRefLat, kRefLon, 0.0, 0, 0);
    EXPECT_NE(Diag().timers[214], 0);
    Diag().timers[214] = 0;
    for (int i = 0; i < 5; ++i)
        Position(kRefLat, kRefLon, 0.0, 0, 0);
    EXPECT_EQ(Diag().timers[214], 0) << "raised once only";
    EXPECT_EQ(Guidance().gpsBadCount, 8);
    NRV().soundPattern = 0;
    Position(kRefLat, kRefLon, 0.0, 2, 2);
    EXPECT_EQ(NRV().soundPattern, 3);
    EXPECT_EQ(Guidance().gpsBadCount, 0);
    NRV().soundPattern = 0;
    Position(kRefLat, kRefLon, 0.0, 2, 2);
    EXPECT_EQ(NRV().soundPattern, 0);
}

TEST_F(FwGuidanceTest, APositionTheReceiverCouldNotPlaceLeavesTheTrackAndOffsetAlone)
{
    Line(0.0);
    At(0.0, 1000.0, 30.0);
    const std::int32_t offset = Guidance().gOffset;
    ASSERT_EQ(std::abs(offset), 30);
    const std::int32_t cross = Guidance().gCrossTrack;
    // Latitude 95 decodes as 99 with fix quality 1; the differential stays 2.
    for (int i = 0; i < 3; ++i)
        Position(95.0, kRefLon, 0.0, 2, 2);
    EXPECT_EQ(Gps().fix.quality, '1');
    EXPECT_EQ(Guidance().gCrossTrack, cross);
    EXPECT_EQ(Guidance().gOffset, 0);
    At(0.0, 1100.0, 30.0);
    EXPECT_EQ(Guidance().gOffset, offset) << "the next placed position guides again";
}

TEST_F(FwGuidanceTest, AZeroDirectionMakesTheLineInvalid)
{
    At(0.0, 0, 0);
    EXPECT_FALSE(Guidance().lineValid);
    struct Case {
        float north, east;
        std::uint16_t tenths, fine;
    };
    // atan2 truncated, negative headings brought into the turn.
    for (const Case c : {Case{3, 4, 531, 6800}, Case{-3, -4, 2332, 29841}, Case{0, -2, 2700, 34560}}) {
        Direction(c.north, c.east);
        GuidanceReference();
        EXPECT_TRUE(Guidance().lineValid);
        EXPECT_EQ(Guidance().gDesiredHeadingTenths, c.tenths) << c.north << "," << c.east;
        EXPECT_EQ(Guidance().gDesiredHeading, c.fine) << c.north << "," << c.east;
    }
    Direction(0, 0);
    GuidanceReference();
    EXPECT_FALSE(Guidance().lineValid);
}

TEST_F(FwGuidanceTest, EachFamilyTakesItsOwnLineRecord)
{
    struct Case {
        std::uint8_t type;
        std::size_t record;
    };
    for (const Case c : {Case{0x30, 96}, Case{0x31, 96}, Case{0x50, 216}, Case{0x90, 520}}) {
        Fw().machineType = c.type;
        eeImage.fill(0);
        const double lat = kRefLat;
        const double lon = kRefLon;
        const float east = 1.0F;
        std::memcpy(eeImage.data() + c.record, &lat, 8);
        std::memcpy(eeImage.data() + c.record + 8, &lon, 8);
        std::memcpy(eeImage.data() + c.record + 20, &east, 4);
        GuidanceReference();
        EXPECT_TRUE(Guidance().lineValid) << int(c.type);
        EXPECT_EQ(GuidanceLineRecord(), c.record) << int(c.type);
        if (c.type != 0x90) {
            EXPECT_EQ(Guidance().gDesiredHeadingTenths, 900) << int(c.type);
        }
    }
}

TEST_F(FwGuidanceTest, OnACircleTheTrackIsTheRadiusInWidths)
{
    Fw().machineType = 0x90;
    eeImage[EE_MACHINE_TYPE] = 0x90;
    const double lat = kRefLat;
    const double lon = kRefLon;
    std::memcpy(eeImage.data() + 520, &lat, 8);
    std::memcpy(eeImage.data() + 528, &lon, 8);
    Position(kRefLat, kRefLon, 0.0);
    ASSERT_TRUE(Guidance().lineValid);
    for (const double radius : {250.0, 1210.0, 4790.0}) {
        // North of the centre heading east: along the circle clockwise.
        Position(kRefLat + radius / gInchesPerDegLat, kRefLon, 90.0);
        EXPECT_EQ(Guidance().trackNumberSigned, static_cast<int>(std::lround(radius / kWidth))) << radius;
        EXPECT_NEAR(Guidance().gOffset, radius - std::lround(radius / kWidth) * kWidth, 1.0) << radius;
        EXPECT_LE(std::abs(Guidance().headingError), 128) << radius;
    }
}

TEST_F(FwGuidanceTest, APointLineIsLostFourWidthsAlongIt)
{
    Fw().machineType = 0x50;
    eeImage[EE_MACHINE_TYPE] = 0x50;
    eeImage[492] = 1;
    const double lat = kRefLat;
    const double lon = kRefLon;
    const float north = 1.0F;
    std::memcpy(eeImage.data() + 216, &lat, 8);
    std::memcpy(eeImage.data() + 224, &lon, 8);
    std::memcpy(eeImage.data() + 232, &north, 4);
    At(0.0, 0, 0);
    struct Case {
        double along;
        bool lost;
    };
    // Lost beyond 4 widths, regained below 3.5.
    for (const Case c : {Case{900, false}, Case{970, true}, Case{850, true}, Case{830, false}}) {
        At(0.0, c.along, 30);
        EXPECT_EQ(Guidance().pivotLost, c.lost) << c.along;
        EXPECT_EQ(GuidanceOffLine(), c.lost ? 1 : 0) << c.along;
    }
}

TEST_F(FwGuidanceTest, GuidanceWarningsFollowTheFixWhileOnLine)
{
    eeImage[476] = 1;
    Line(0.0);
    SteerState() = 0x02;  // engaged: never off line
    struct Case {
        std::uint8_t quality, diff;
        std::uint8_t state;
        int pushed;  // warning pushed, -1 none
        int cleared; // clearing record posted for, -1 none
    };
    const Case cases[] = {
        {2, 2, 0, -1, -1},
        {0, 0, 0, -1, -1},  // the first bad position after a fix is held
        {0, 0, 1, 20, -1},
        {2, 2, 0, -1, 20},
        {2, 1, 2, 21, -1},
        {2, 1, 2, -1, -1},
    };
    for (const Case& c : cases) {
        const std::uint8_t before = Diag().warnWrite;
        CmdLocalReset();
        Position(kRefLat, kRefLon, 0.0, c.quality, c.diff);
        EXPECT_EQ(Guidance().warningState, c.state) << int(c.quality) << int(c.diff);
        if (c.pushed < 0) {
            EXPECT_EQ(Diag().warnWrite, before);
        } else {
            ASSERT_NE(Diag().warnWrite, before);
            EXPECT_EQ(Diag().warnQueue[before], c.pushed);
        }
        // The clearing record among the records posted in the step.
        bool clearing = false;
        for (std::uint32_t i = Rings().localRead; i != Rings().localWrite; i = (i + 1) % Rings().local.size()) {
            const std::uint8_t* r = Rings().local[i];
            clearing = clearing || (r[0] == 128 && r[1] == 2 && r[2] == 0x07 && r[3] == c.cleared);
        }
        EXPECT_EQ(clearing, c.cleared >= 0) << int(c.quality) << int(c.diff);
    }
}

std::uint32_t g_clock = 0;
const KXD4Hal kClock{
    [] { return g_clock; },         [](std::uint32_t) { return false; }, [] { return std::uint32_t{0}; },
    [] {},                          [](std::uint32_t) {},                [] { return true; },
};

TEST_F(FwGuidanceTest, WithoutPositionDataTheWatchMarksTheOutageAndGivesUpTheFix)
{
    NRVSetHal(&kClock);
    g_clock = 1000;
    eeImage[504] = 1;
    SteerState() = 0x04;
    Line(0.0);
    At(0.0, 0, 0);
    ASSERT_EQ(Gps().fix.quality, '2');
    g_clock += 1499;
    GpsWatch();
    EXPECT_FALSE(Guidance().gpsOutage) << "1.5 s not yet over";
    const std::uint8_t second = Gps().fix.seconds;
    for (int s = 1; s <= 40; ++s) {
        Spd().steerCommandDue = false;
        g_clock += s == 1 ? 1 : 1000;
        GpsWatch();
        ASSERT_TRUE(Guidance().gpsOutage) << s;
        EXPECT_TRUE(Spd().steerCommandDue) << "the 2-byte command goes on";
        EXPECT_TRUE(Spd().steerShortDue);
        EXPECT_EQ(Gps().fix.seconds, (second + s) % 60);
        EXPECT_EQ(Guidance().gpsMissingCount, s);
        EXPECT_EQ(Gps().fix.quality, s < 8 ? '2' : '0') << s;
        EXPECT_EQ(Diag().timers[208] != 0, s >= 39) << s;
    }
    g_clock += 1000;
    GpsWatch();
    EXPECT_EQ(Guidance().gpsMissingCount, 40);
    // Data again: the outage ends.
    At(0.0, 0, 0);
    EXPECT_FALSE(Guidance().gpsOutage);
    EXPECT_EQ(Guidance().gpsMissingCount, 0);
    NRVSetHal(nullptr);
}

TEST_F(FwGuidanceTest, TheSecondSideOffsetMovesTheSteeringCrossTrackBySideAndDirection)
{
    Put32(eeImage.data() + 432, 1250);  // 12.5 inches: whole inches count
    struct Case {
        double heading;  // driving along the line or against it
        std::uint8_t side;
        std::int32_t delta;  // eighths of an inch
    };
    for (const Case c : {Case{0.0, 0, 0}, Case{0.0, 1, -96}, Case{0.0, 2, 96}, Case{0.0, 3, 0}, Case{180.0, 1, 96},
                         Case{180.0, 2, -96}}) {
        SCOPED_TRACE(testing::Message() << c.heading << " side " << int(c.side));
        GuidanceReset();
        Line(0.0);
        At(c.heading, 0, 0);
        eeImage[509] = 0;
        At(c.heading, 100, 30);
        const std::int32_t plain = Guidance().steerCross;
        ASSERT_NE(plain, 0);
        eeImage[509] = c.side;
        At(c.heading, 100, 30);
        EXPECT_EQ(Guidance().steerCross - plain, c.delta);
        const std::int32_t s = Guidance().steerCross;
        const std::int32_t sign = s > 0 ? 1 : s < 0 ? -1 : 0;
        EXPECT_EQ(Guidance().steerCrossWord, (s * 254 + 200 * sign) / 400 + 32000);
    }
    // Backwards along the line the sides turn over as well.
    GuidanceReset();
    Line(0.0);
    At(0.0, 0, 0);
    eeImage[509] = 1;
    Gps().travelDirection = 2;
    EXPECT_EQ(GuidanceOffsetApply(100, 96), 196);
    Gps().travelDirection = 1;
    EXPECT_EQ(GuidanceOffsetApply(100, 96), 4);
}

TEST_F(FwGuidanceTest, LosingTheFixWhileACircleIsDefinedAbortsItAndTellsThePartner)
{
    Rings().addressClaimed = true;
    Fw().machineType = 0x90;
    eeImage[EE_MACHINE_TYPE] = 0x90;
    eeImage[468] = 0x90;
    for (const bool lose : {false, true}) {
        SCOPED_TRACE(lose);
        while (TxPeek() != nullptr)
            TxPop();
        At(0.0, 0, 0);
        Track().circleBeingDefined = true;
        Track().defineState = 1;
        if (lose) {
            // The first bad position keeps the old fix for one call.
            Position(kRefLat, kRefLon, 0.0, 0, 0);
            ASSERT_TRUE(Track().circleBeingDefined);
            Position(kRefLat, kRefLon, 0.0, 0, 0);
        } else
            At(0.0, 10, 0);
        EXPECT_EQ(Track().circleBeingDefined, !lose);
        EXPECT_EQ(Track().defineState, lose ? 0 : 1);
        std::vector<Bytes> group15;
        while (const std::uint8_t* r = TxPeek()) {
            const Bytes data(r + 6, r + 6 + (r[5] >> 4));
            if (data.size() >= 2 && data[0] == 0x4F && data[1] == 15)
                group15.push_back(data);
            TxPop();
        }
        ASSERT_EQ(group15.size(), lose ? 1u : 0u);
        if (lose) {
            EXPECT_EQ(group15[0].size(), 4u);
        }
    }
}

TEST_F(FwGuidanceTest, TheOpenPointNavigationFollowsEachPosition)
{
    Line(0.0);
    At(0.0, 0, 0);
    NavPointStore(0, kRefLat + 2000.0 / gInchesPerDegLat, kRefLon);
    Nav().pointNo = 0;
    Nav().pointValid = true;
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open);
        Nav().pageActive = open;
        Nav().distance = -1;
        At(0.0, 500, 0);
        if (open) {
            EXPECT_NEAR(Nav().distance, 1500, 3);
        } else {
            EXPECT_EQ(Nav().distance, -1);
        }
    }
    Nav().pageActive = false;
}

TEST_F(FwGuidanceTest, ARecordedCurveCountsItsDistanceAndTicksTheRecorder)
{
    Fw().machineType = 0x70;
    eeImage[EE_MACHINE_TYPE] = 0x70;
    eeImage[468] = 0x70;
    const double lat = kRefLat;
    const double lon = kRefLon;
    std::memcpy(eeImage.data() + 408, &lat, 8);
    std::memcpy(eeImage.data() + 416, &lon, 8);
    PathReset();
    for (const bool recording : {false, true}) {
        SCOPED_TRACE(recording);
        RunQueue().in.curveOption = recording;
        Guidance().curveDistance = 0;
        At(0.0, 0, 0);
        At(0.0, 100, 0);
        ASSERT_TRUE(GpsCurveMode());
        // 10 km/h is 109 inches per second.
        EXPECT_EQ(Guidance().curveDistance, recording ? 2u * 109u : 0u);
        EXPECT_EQ(Path().in.speedValue, 109);
        EXPECT_EQ(Path().in.recording, recording) << "the recorder follows the switch";
        EXPECT_EQ(gRecording, recording) << "and so does the curve guidance's band";
    }
}

// The operator's recording switch on the run page records the pass driven;
// switched off, the curve guidance takes the recorded pass up and follows it
// from beside it, and the store is kept for the next start.
TEST_F(FwGuidanceTest, TheRecordingSwitchRecordsAPassThatTheCurveGuidanceThenFollows)
{
    Fw().machineType = 0x70;
    eeImage[EE_MACHINE_TYPE] = 0x70;
    PathReset();
    RunQueue().in.curveOption = true;
    // A bend: north for 100 feet, then north-east for 100 feet.
    auto at = [&](double north, double east, double heading) {
        Position(kRefLat + north / gInchesPerDegLat, kRefLon + east / gInchesPerDegLon, heading);
    };
    for (int along = 0; along <= 1200; along += 109)
        at(along, 0, 0.0);
    for (int along = 109; along <= 1200; along += 109)
        at(1200 + along * M_SQRT1_2, along * M_SQRT1_2, 45.0);
    RunQueue().in.curveOption = false;
    at(1200 + 1300 * M_SQRT1_2, 1300 * M_SQRT1_2, 45.0);
    EXPECT_FALSE(gRecording);
    // Record 1 as zeros, the points of the pass, its separator.
    ASSERT_GE(Path().count, 5u);
    EXPECT_EQ(Path().recState, PathRecState::Idle);

    // Along the first leg again, two feet west of it.
    for (int along = 100; along <= 700; along += 109)
        at(along, -24, 0.0);
    EXPECT_NE(gCurSegIndex, 0u) << "a recorded segment is followed";
    // The smooth curve towards the bend lies up to 10 inches off the
    // straight stretch.
    EXPECT_NEAR(std::abs(Guidance().gCrossTrack), 24, 10);
    EXPECT_GT(Guidance().gCrossTrack, 0) << "west of a pass driven north: on its left";
}

} // namespace
