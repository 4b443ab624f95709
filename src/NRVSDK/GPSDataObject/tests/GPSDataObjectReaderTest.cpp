/*
 * Checks what the reader's getters answer for records prepared through the writer. A test
 * typically fills a GPSDataObject with setters, fixes the valid bits with SetValid and then
 * compares the returned flags and values. The tables use a new record for every case, so no bit or
 * value carries over from the one before. Several tests read through the writer itself, which
 * offers the reader's getters too.
 */
#include "GPSDataObject/GPSDataObjectWriter.hpp"

#include <cstdint>
#include <gtest/gtest.h>

namespace {

// Every bit, every field filled: what a getter can possibly answer.
void FillEverything(GPSDataObjectWriter& w)
{
    w.SetLatitude(48.1173);
    w.SetLongitude(11.5166667);
    w.SetCourse(84.4f);
    w.SetSpeed(5.0f);
    w.SetDate(1994, 3, 23);
    w.SetTime(12, 35, 19.0f);
    w.SetPitch(1.0f);
    w.SetAltitude(545.4f);
    w.SetRoll(2.0);
    w.SetYaw(3.0);
    w.SetVerticalAccuracy(4);
    w.SetLocalHourOffset(1);
    w.SetLocalMinuteOffset(30);
    w.SetPositionMode(3);
    w.SetGPSQuality(2);
    w.SetDifferentialType(5);
    w.SetGAI(9);
    w.SetPDOP(2.5f);
    w.SetHDOP(1.3f);
    w.SetVDOP(2.1f);
    // Raises every bit but bit 0, the one that marks a cleared record. It also covers fields that
    // got no value above, such as the satellites.
    w.SetValid(0xFFFFFFFEu);
}

} // namespace

// The record is filled first so that Clear has something to undo; a newly built record could pass
// even if Clear did nothing.
TEST(GPSDataObjectReader, ClearedRecordAnswersEveryGetterFalse)
{
    GPSDataObject filled;
    GPSDataObjectWriter w(&filled);
    FillEverything(w);
    w.Clear();
    ASSERT_TRUE(w.IsCleared());

    GPSDataObjectReader r(&filled);
    GPSPosition p;
    float f = 0;
    double d = 0;
    DateTime t;
    std::uint8_t b = 0;
    std::int8_t sb = 0;
    std::uint16_t h = 0;
    std::uint32_t u = 0;
    EXPECT_FALSE(r.GetPosition(p, false));
    EXPECT_FALSE(r.GetCourse(f, false));
    EXPECT_FALSE(r.GetSpeed(f, false));
    EXPECT_FALSE(r.GetDateTime(t));
    EXPECT_FALSE(r.GetPitch(f));
    EXPECT_FALSE(r.GetAltitude(f));
    EXPECT_FALSE(r.GetRoll(d));
    EXPECT_FALSE(r.GetCosineRoll(d));
    EXPECT_FALSE(r.GetYaw(d));
    EXPECT_FALSE(r.GetVerticalAccuracy(b));
    // b was 0 until this getter ran, so 0xFF shows that a failing call still writes its "not
    // available" value to the output.
    EXPECT_EQ(b, 0xFF);
    EXPECT_FALSE(r.GetLocalHourOffset(sb));
    EXPECT_FALSE(r.GetLocalMinuteOffset(b));
    EXPECT_FALSE(r.GetPositionMode(u));
    EXPECT_FALSE(r.GetGPSQuality(u));
    EXPECT_FALSE(r.GetGPSDifferentialType(u));
    EXPECT_FALSE(r.GetAccuracyLevel(u));
    EXPECT_EQ(u, 0xFFu);
    EXPECT_FALSE(r.GetSatellites(b, 12, nullptr));
    EXPECT_FALSE(r.GetPDOP(f));
    EXPECT_FALSE(r.GetHDOP(f));
    EXPECT_FALSE(r.GetVDOP(f));
    EXPECT_FALSE(r.GetDiffAge(b));
    EXPECT_FALSE(r.GetLockStatus(u));
    EXPECT_FALSE(r.GetSNR(f));
    EXPECT_FALSE(r.GetGAI(b));
    EXPECT_FALSE(r.GetNumPackets(h));
    EXPECT_FALSE(r.GetNumGoodPackets(h));
    EXPECT_FALSE(r.GetHWVersion(f));
    EXPECT_FALSE(r.GetSWVersion(f));
    EXPECT_FALSE(r.GetSerialNumber(u));
    EXPECT_FALSE(r.IsComplete());
}

// With the flag set to true the getters answer for the direction of travel, with false they return
// what was stored. Internal gear 1 turns the course by 180 degrees and negates the speed; gears 0
// and 4 change neither.
TEST(GPSDataObjectReader, TravelDirectionTurnsCourseAndSpeedInReverse)
{
    struct Case {
        std::uint32_t intGear;
        float course;
        float travelCourse;
        float signedSpeed;
    };
    // The first two rows cover both sides of the wrap: 350 + 180 = 530, less 360 is 170, while 10
    // + 180 = 190 needs no wrap.
    const Case cases[] = {
        {1, 350.0f, 170.0f, -5.0f},
        {1, 10.0f, 190.0f, -5.0f},
        {0, 350.0f, 350.0f, 5.0f},
        {4, 350.0f, 350.0f, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "IntGear " << c.intGear << " course " << c.course);
        GPSDataObject record;
        GPSDataObjectWriter w(&record);
        w.SetLatitude(48.0);
        w.SetLongitude(11.0);
        w.SetCourse(c.course);
        w.SetSpeed(5.0f);
        w.SetIntGear(c.intGear);
        float v = 0.0f;
        ASSERT_TRUE(w.GetSpeed(v, true));
        EXPECT_EQ(v, c.signedSpeed);
        ASSERT_TRUE(w.GetSpeed(v, false));
        EXPECT_EQ(v, 5.0f);
        ASSERT_TRUE(w.GetCourse(v, true));
        EXPECT_FLOAT_EQ(v, c.travelCourse);
        ASSERT_TRUE(w.GetCourse(v, false));
        EXPECT_EQ(v, c.course);
        // The position's heading has to follow the same rule as GetCourse, or a reversing machine
        // would get a point and a course that disagree.
        GPSPosition p;
        ASSERT_TRUE(w.GetPosition(p, true));
        ASSERT_TRUE(p.GetHeading(v));
        EXPECT_FLOAT_EQ(v, c.travelCourse);
    }
}

// The bits a record needs depend on the source kind and on the two receiver flags. Serial needs
// 0xE00, so 0x600 fails for lack of 0x800. Plain CAN needs 0xE. An extended receiver needs 0xFE,
// and 0x7E fails for lack of 0x80. An alternative receiver needs 0x1000 on top of 0xE. Without a
// kind even 0xFFFE is not complete.
TEST(GPSDataObjectReader, CompletenessByReceiverKind)
{
    struct Case {
        const char* name;
        std::uint32_t kind;
        bool extended;
        bool alternative;
        std::uint32_t bits;
        bool complete;
    };
    const Case cases[] = {
        {"serial RMC+GGA", GPSSource::KIND_SERIAL, false, false, 0x600, false},
        {"serial RMC+GGA+GSA", GPSSource::KIND_SERIAL, false, false, 0xE00, true},
        {"serial with CAN bits", GPSSource::KIND_SERIAL, false, false, 0xFE, false},
        {"CAN plain 0xE", GPSSource::KIND_CAN, false, false, 0xE, true},
        {"CAN plain 0x6", GPSSource::KIND_CAN, false, false, 0x6, false},
        {"CAN extended 0x7E", GPSSource::KIND_CAN, true, false, 0x7E, false},
        {"CAN extended 0xFE", GPSSource::KIND_CAN, true, false, 0xFE, true},
        {"CAN alternative 0xE", GPSSource::KIND_CAN, false, true, 0xE, false},
        {"CAN alternative 0x100E", GPSSource::KIND_CAN, false, true, 0x100E, true},
        {"no kind", GPSSource::KIND_NONE, false, false, 0xFFFE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GPSDataObject record;
        GPSDataObjectWriter w(&record);
        w.SetSource(c.kind, 1, nullptr);
        w.SetExtendedStatusReceiver(c.extended);
        w.SetAlternativeStatusReceiver(c.alternative);
        // Sets the bits directly instead of through field setters, because completeness is judged
        // here by bits and receiver kind and not by field values.
        w.SetValid(c.bits);
        EXPECT_EQ(w.IsComplete(), c.complete);
    }
}

TEST(GPSDataObjectReader, AccuracyLevelFromDifferentialTypeAndGAI)
{
    struct Case {
        unsigned type;
        unsigned gai;
        bool ok;
        std::uint32_t level;
    };
    // Type 5 shows the GAI steps: 9 gives level 2, 8 and 5 give level 1, 4 gives level 0. Types 6
    // and 7 reach level 2 even with GAI 0, and type 0 stays at level 0 even with GAI 10. Types 8
    // and 9 have no level.
    const Case cases[] = {
        {5, 9, true, 2},  {5, 8, true, 1},      {5, 5, true, 1},      {5, 4, true, 0},
        {6, 0, true, 2},  {7, 0, true, 2},      {1, 5, true, 1},      {4, 4, true, 0},
        {0, 10, true, 0}, {8, 10, false, 0xFF}, {9, 10, false, 0xFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " GAI " << c.gai);
        GPSDataObject record;
        GPSDataObjectWriter w(&record);
        w.SetDifferentialType(c.type);
        w.SetGAI(c.gai);
        w.SetValid(GPSValid::CAN_DIFFERENTIAL);
        // 7 is not an expected level, so a getter that leaves the output untouched fails in every
        // row, including those that expect 0xFF.
        std::uint32_t level = 7;
        EXPECT_EQ(w.GetAccuracyLevel(level), c.ok);
        EXPECT_EQ(level, c.level);
    }
}

TEST(GPSDataObjectReader, SatellitesListStopsAtTheMaximum)
{
    GPSDataObject record;
    GPSDataObjectWriter w(&record);
    // Bit n stands for satellite n + 1, so bits 1, 6 and 30 are satellites 2, 7 and 31.
    w.SetSatelliteMask((1u << 1) | (1u << 6) | (1u << 30));
    w.SetNumberOfSatellites(3);
    w.SetValid(GPSValid::CAN_SATELLITES);
    // The third entry is a guard: with a maximum of 2 the getter must not write 31 there.
    std::uint8_t list[3] = {0, 0, 0xAA};
    std::uint8_t count = 0;
    ASSERT_TRUE(w.GetSatellites(count, 2, list));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(list[0], 2);
    EXPECT_EQ(list[1], 7);
    EXPECT_EQ(list[2], 0xAA);
    // A maximum of 0 still counts as success, with an empty list.
    ASSERT_TRUE(w.GetSatellites(count, 0, list));
    EXPECT_EQ(count, 0);
}

TEST(GPSDataObjectReader, PositionIntoMillimetresScalesTheFactors)
{
    GPSDataObject record;
    GPSDataObjectWriter w(&record);
    w.SetLatitude(45.0);
    w.SetLongitude(10.0);
    w.SetCourse(12.0f);
    GPSPosition stored;
    ASSERT_TRUE(w.GetPosition(stored, false));
    // The target's units are chosen by the caller and kept by GetPosition, which converts the
    // per-degree distances to them. Ten times as many millimetres means that the default position
    // counts in centimetres.
    GPSPosition mm(GPSPosition::UNITS_MILLIMETRES);
    ASSERT_TRUE(w.GetPosition(mm, false));
    double a = 0.0;
    double b = 0.0;
    stored.GetDistancePerDegreeLatitude(a);
    mm.GetDistancePerDegreeLatitude(b);
    EXPECT_DOUBLE_EQ(b, 10.0 * a);
    stored.GetDistancePerDegreeLongitude(a);
    mm.GetDistancePerDegreeLongitude(b);
    EXPECT_DOUBLE_EQ(b, 10.0 * a);
    EXPECT_EQ(mm.GetUnits(), GPSPosition::UNITS_MILLIMETRES);
}
