/*
 * Defines guidance tracks through the setup keys and checks the reference records that end up in
 * the EEPROM image. Lines come from two points or a typed heading, circles from a driven arc or a
 * typed centre; FixAt supplies the simulated positions. Screen, typed text, error and definition
 * state are global and carry over from key to key, so the order of the keys is part of each test,
 * and tables of independent cases call SetUp for every row. Refused entries are checked for their
 * error text and for what they must leave untouched.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "KXD4/FwGeo.hpp"
#include "SetupKeys.hpp"

namespace {

constexpr double kLatitude = 52.0;
constexpr double kLongitude = 5.0;
constexpr std::size_t kSlot1 = 72 + 24;

class TrackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetupPagesReset();
        eeImage[kEeGuidanceMode] = 0x30;  // straight
        eeImage[kEeTrackSlot] = 1;
        FixAt(0.0, 0.0);
    }

    // A fix at north/east inches from the test's point.
    static void FixAt(double north, double east)
    {
        // The scales must be set first, because both divisions below use them.
        GeoSetLatitudeScales(kLatitude);
        Gps().fix.quality = '2';
        Gps().fix.latitude = kLatitude + north / gInchesPerDegLat;
        Gps().fix.longitude = kLongitude + east / gInchesPerDegLon;
    }

    // Drives the circle fit over positions (inches from the test's point)
    // with their headings; the arc is then finished with key F.
    static int DriveArc(const std::vector<std::array<double, 3>>& samples)
    {
        CircleKey(kKeyE);
        Gps().fix.speed = 5.0F;
        Gps().filteredSpeed = 20.0F;  // more than 5 ft a position
        FixAt(samples[0][0], samples[0][1]);
        Gps().fix.heading = static_cast<std::uint16_t>(samples[0][2]);
        for (int i = 0; i < 12; ++i)
            CircleFitStep(false);
        for (const auto& [north, east, heading] : samples) {
            FixAt(north, east);
            Gps().fix.heading = static_cast<std::uint16_t>(heading);
            CircleFitStep(false);
        }
        // The record and fitTurned are read before key F finishes the fit, so that its effect can
        // be told by comparison.
        const ReferenceRecord before = ReferenceRead(kEeCircleRecord);
        const bool turned = Track().fitTurned;
        CircleKey(kKeyF);
        const ReferenceRecord after = ReferenceRead(kEeCircleRecord);
        return turned && std::memcmp(&before, &after, sizeof before) != 0 ? 1 : 0;
    }
};

// The limit applies to north and east separately, not to the distance: 119 N 119 E is about 168
// inches away and still refused, while -130 N 40 E passes on its north part alone. Exactly 120 is
// refused.
TEST_F(TrackTest, PointBMustLieMoreThan120InchesFromA)
{
    struct Case {
        double north;
        double east;
        bool accepted;
    };
    static const Case kCases[] = {
        {121.0, 0.0, true}, {120.0, 0.0, false}, {-121.0, 0.0, true}, {0.0, 121.0, true},
        {0.0, -120.0, false}, {119.0, 119.0, false}, {-130.0, 40.0, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.north << " N " << c.east << " E");
        SetUp();
        FixAt(0.0, 0.0);
        StraightKey(kKeyF);
        ASSERT_EQ(Track().defineState, 1);
        FixAt(c.north, c.east);
        StraightKey(kKeyD);
        const ReferenceRecord line = ReferenceRead(kSlot1);
        if (c.accepted) {
            EXPECT_EQ(SetupEntry().errorText, kNoEntryError);
            EXPECT_EQ(Track().defineState, 0);
            EXPECT_DOUBLE_EQ(line.latitude, kLatitude);
            EXPECT_DOUBLE_EQ(line.longitude, kLongitude);
            // The record keeps A as its position and the way from A to B, in inches, as a (north)
            // and b (east).
            EXPECT_NEAR(line.a, c.north, 1e-3);
            EXPECT_NEAR(line.b, c.east, 1e-3);
        } else {
            EXPECT_EQ(SetupEntry().errorText, kTextPointsTooClose);
            EXPECT_EQ(Track().defineState, 1);  // the definition stays open
            EXPECT_EQ(line.a, 0.0F);
            EXPECT_EQ(line.b, 0.0F);
        }
    }
}

TEST_F(TrackTest, SettingAWithoutAFixIsRefused)
{
    Gps().fix.quality = '1';
    StraightKey(kKeyF);
    EXPECT_EQ(SetupEntry().errorText, kTextNoFix);
    EXPECT_EQ(Track().defineState, 0);
}

TEST_F(TrackTest, TypedHeadingsUpTo360DegreesDefineTheLineThroughA)
{
    struct Case {
        const char* typed;
        bool accepted;
        float north;
        float east;
    };
    static const Case kCases[] = {
        {"0", true, 1000000.0F, 0.0F},
        {"360.0", true, 1000000.0F, 0.0F},
        {"360.0001", false, 0.0F, 0.0F},
        {"90", true, 0.0F, 1000000.0F},
        {"225.5", true, -700909.3F, -713250.4F},
        {"361", false, 0.0F, 0.0F},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.typed);
        SetUp();
        // The first F sets A at the current fix, the second opens the heading entry.
        StraightKey(kKeyF);
        StraightKey(kKeyF);
        ASSERT_EQ(SetupScreens().screen, 5);
        Type(c.typed, HeadingKey);
        KeyIs(kKeyA);
        HeadingKey();
        const ReferenceRecord line = ReferenceRead(kSlot1);
        if (c.accepted) {
            EXPECT_EQ(SetupEntry().errorText, kNoEntryError);
            EXPECT_EQ(SetupScreens().screen, 2);
            EXPECT_EQ(Fw().setupKeySaved, kKeyA);  // handed in again
            EXPECT_NEAR(line.a, c.north, 1.0);
            EXPECT_NEAR(line.b, c.east, 1.0);
            EXPECT_DOUBLE_EQ(line.latitude, kLatitude);
        } else {
            EXPECT_EQ(SetupEntry().errorText, kTextHeadingRange);
            EXPECT_EQ(SetupScreens().screen, 5);
            EXPECT_EQ(line.a, 0.0F);
        }
    }
}

// Positions around a centre 1000 inches east of the test's point, driven
// clockwise from its west side, with the heading of the tangent.
std::vector<std::array<double, 3>> Arc(double radius, double degrees, int count)
{
    std::vector<std::array<double, 3>> samples;
    for (int i = 0; i < count; ++i) {
        // count must be at least 2, as the step divides by count - 1. With radius 1000 the first
        // bearing, 270, gives north 0 and east 1000 - 1000 = 0, which is the test's own point.
        const double bearing = (270.0 + degrees * i / (count - 1)) * M_PI / 180.0;
        // Driving clockwise, the tangent is 90 degrees ahead of the bearing; fmod turns the first
        // 360 into 0. The samples hold headings in tenths of a degree.
        const double heading = std::fmod(270.0 + degrees * i / (count - 1) + 90.0, 360.0);
        samples.push_back({radius * std::cos(bearing), 1000.0 + radius * std::sin(bearing), heading * 10.0});
    }
    return samples;
}

TEST_F(TrackTest, ADrivenArcGivesItsCentreAndTheShiftOfTheTrackGrid)
{
    eeImage[kEeGuidanceMode] = 0x90;  // circle
    // The track spacing, 360 inches at 1270 to the inch. The shift is kept within half a spacing
    // either way, hence the 180 below.
    EePut32(436, 360 * 1270);
    ASSERT_EQ(DriveArc(Arc(1000.0, 90.0, 40)), 1);
    const ReferenceRecord circle = ReferenceRead(kEeCircleRecord);
    // The scales are global, so they are set again to convert with the test's latitude whatever
    // the fit left there.
    GeoSetLatitudeScales(kLatitude);
    EXPECT_NEAR((circle.latitude - kLatitude) * gInchesPerDegLat, 0.0, 0.5);
    EXPECT_NEAR((circle.longitude - kLongitude) * gInchesPerDegLon, 1000.0, 0.5);
    // k = 2: 720 - 1000 = -280 is below -180, so 80.
    EXPECT_NEAR(circle.a, 80.0F, 0.5F);
    EXPECT_EQ(circle.b, 0.0F);
    EXPECT_EQ(Track().defineState, 0);
    EXPECT_EQ(SetupEntry().errorText, kNoEntryError);
}

// Both arcs swing their heading by 90 degrees halfway, so it is their positions that fail: points
// on one line, or one point repeated, determine no centre.
TEST_F(TrackTest, ArcsWithoutACircleAreRefusedAndKeepTheOldCircle)
{
    struct Case {
        const char* name;
        std::vector<std::array<double, 3>> samples;
    };
    std::vector<std::array<double, 3>> line;
    std::vector<std::array<double, 3>> spot;
    for (int i = 0; i < 40; ++i) {
        // The heading swings so that the arc counts as turned.
        line.push_back({100.0 * i, 50.0 * i, i < 20 ? 0.0 : 900.0});
        spot.push_back({10.0, 10.0, i < 20 ? 0.0 : 900.0});
    }
    const Case kCases[] = {{"collinear", line}, {"repeated", spot}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        SetUp();
        eeImage[kEeGuidanceMode] = 0x90;
        EePut32(436, 360 * 1270);
        const ReferenceRecord old{51.5, 4.5, 12.0F, 0.0F};
        ReferenceWrite(kEeCircleRecord, old);
        EXPECT_EQ(DriveArc(c.samples), 0);
        const ReferenceRecord kept = ReferenceRead(kEeCircleRecord);
        EXPECT_EQ(kept.latitude, old.latitude);
        EXPECT_EQ(kept.longitude, old.longitude);
        EXPECT_EQ(kept.a, old.a);
        EXPECT_EQ(SetupEntry().errorText, kTextPointsTooClose);
        EXPECT_EQ(Track().defineState, 1);
    }
}

// Offsets are hundredths of an inch cut to whole inches, so 1250 and 3099 give 12 - 30 = -18.
// Sides 1 and 2 are opposite, side 0 turns an offset off, and offset 2 counts its sides the other
// way round from offset 1.
TEST_F(TrackTest, LateralOffsetsMoveANewLineSideways)
{
    struct Case {
        std::uint32_t offset1, offset2;
        std::uint8_t side1, side2;
        double east;  // where A moves, inches
    };
    static const Case kCases[] = {
        {0, 1200, 0, 1, -12.0},   // offset 2, side 1: west of a line north
        {1200, 0, 1, 0, 12.0},    // offset 1, side 1: east
        {0, 1200, 0, 2, 12.0},
        {1200, 0, 2, 0, -12.0},
        {1250, 3099, 1, 1, 12.0 - 30.0},  // whole inches
        {1200, 1200, 0, 0, 0.0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.offset1 << "/" << int(c.side1) << " " << c.offset2 << "/" << int(c.side2));
        SetUp();
        EePut32(kEeOffset1, c.offset1);
        EePut32(kEeOffset2, c.offset2);
        eeImage[kEeOffset1Side] = c.side1;
        eeImage[kEeOffset2Side] = c.side2;
        // A line through A heading north.
        StraightKey(kKeyF);
        StraightKey(kKeyF);
        Type("0", HeadingKey);
        KeyIs(kKeyF);
        HeadingKey();
        const ReferenceRecord line = ReferenceRead(kSlot1);
        ASSERT_EQ(line.a, 1000000.0F);
        GeoSetLatitudeScales(kLatitude);
        EXPECT_NEAR((line.longitude - kLongitude) * gInchesPerDegLon, c.east, 1e-6);
        EXPECT_NEAR((line.latitude - kLatitude) * gInchesPerDegLat, 0.0, 1e-6);
    }
}

// A number from 1 to 5 selects that slot. 6 to 250 is stored and requested while the slot stays 1,
// and a number outside 1 to 250 changes nothing.
TEST_F(TrackTest, SharedTrackNumbersAbove5AreAskedOfTheOtherDisplay)
{
    struct Case {
        const char* typed;
        std::uint16_t error;
        std::uint8_t number;   // stored track number
        std::uint8_t slot;     // stored slot
        std::uint8_t request;  // asked of the other display
    };
    static const Case kCases[] = {
        {"3", kNoEntryError, 3, 3, 0},
        {"6", kNoEntryError, 6, 1, 6},
        {"250", kNoEntryError, 250, 1, 250},
        {"251", kTextTrackRange, 1, 1, 0},
        {"0", kTextTrackRange, 1, 1, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.typed);
        SetUp();
        eeImage[kEeTrackNumber] = 1;
        ReferenceWrite(kSlot1, {kLatitude, kLongitude, 1.0F, 0.0F});
        // At 16 tracks count as shared, so key C opens the number entry instead of stepping
        // through the slots.
        Track().sharingLevel = 16;
        StraightKey(kKeyC);
        ASSERT_EQ(SetupScreens().screen, 17);
        Type(c.typed, TrackNumberKey);
        KeyIs(kKeyC);
        TrackNumberKey();
        EXPECT_EQ(SetupEntry().errorText, c.error);
        EXPECT_EQ(eeImage[kEeTrackNumber], c.number);
        EXPECT_EQ(eeImage[kEeTrackSlot], c.slot);
        EXPECT_EQ(Track().requestedTrack, c.request);
        // Asking for a track writes no slot: slot 1 keeps its line and 2 to 5 stay empty.
        EXPECT_EQ(ReferenceRead(kSlot1).a, 1.0F);
        for (std::size_t slot = 2; slot <= 5; ++slot)
            EXPECT_EQ(ReferenceRead(72 + 24 * slot).a, 0.0F);
    }
}

TEST_F(TrackTest, WithoutSharingKeyCStepsThroughTheFiveSlots)
{
    eeImage[kEeTrackNumber] = 1;
    for (const std::uint8_t expected : {2, 3, 4, 5, 1}) {
        StraightKey(kKeyC);
        EXPECT_EQ(eeImage[kEeTrackSlot], expected);
        EXPECT_EQ(eeImage[kEeTrackNumber], expected);
    }
    eeImage[kEeTrackNumber] = 40;  // a shared number stays
    StraightKey(kKeyC);
    EXPECT_EQ(eeImage[kEeTrackNumber], 40);
}

// Key F first wipes the old circle. defineState is 2 while only the latitude is in and returns to
// 0 once the longitude follows.
TEST_F(TrackTest, ATypedCentreNeedsBothCoordinatesWithinTheirLimits)
{
    eeImage[kEeGuidanceMode] = 0x90;
    ReferenceWrite(kEeCircleRecord, {51.0, 4.0, 5.0F, 0.0F});
    CircleKey(kKeyF);
    EXPECT_EQ(ReferenceRead(kEeCircleRecord).latitude, 0.0);
    CircleKey(kKeyD);
    ASSERT_EQ(SetupScreens().screen, 18);
    Type("90.5", CentreKey);
    KeyIs(kKeyA);
    CentreKey();
    EXPECT_EQ(SetupEntry().errorText, kTextLatitudeRange);
    KeyIs(13);  // 'X' starts the text over
    CentreKey();
    Type("52.12345678", CentreKey);
    KeyIs(kKeyD);
    CentreKey();
    EXPECT_EQ(SetupEntry().errorText, kNoEntryError);
    EXPECT_DOUBLE_EQ(ReferenceRead(kEeCircleRecord).latitude, 52.12345678);
    EXPECT_EQ(Track().defineState, 2);
    CircleKey(kKeyE);
    KeyIs(kKeyF);
    CentreKey();  // the sign
    Type("0", CentreKey);
    KeyIs(kKeyE);
    CentreKey();
    EXPECT_EQ(SetupEntry().errorText, kTextLongitudeRange);
    // The sign given before the refused 0 still applies, so 4.5 is stored as -4.5.
    Type("4.5", CentreKey);
    KeyIs(kKeyE);
    CentreKey();
    EXPECT_EQ(SetupEntry().errorText, kNoEntryError);
    EXPECT_DOUBLE_EQ(ReferenceRead(kEeCircleRecord).longitude, -4.5);
    EXPECT_EQ(Track().defineState, 0);
}

}  // namespace
