/*
 * Checks the record itself together with its writer, its key and its source. The tests cover the
 * defaults after a reset, which values the setters accept, how satellites and two-bit flags are
 * stored, and what a copy carries over. Getters answer according to the valid bits, so several
 * tests force bits on with SetValid to look at stored values. The last two tests compare keys and
 * check the rules for a source's kind, number and id.
 */
#include "GPSDataObject/GPSDataObject.hpp"

#include "GPSDataObject/GPSDataObjectKey.hpp"
#include "GPSDataObject/GPSDataObjectWriter.hpp"
#include "IPC/IPCMessage.hpp"
#include "TestSupport/AssertionRecorder.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// Reads four bytes at a byte offset into the record's update message, in the machine's own byte
// order. memcpy avoids reading through a cast pointer, which would break alignment and aliasing
// rules.
std::uint32_t UpdateWord(const GPSDataObject& o, std::size_t offset)
{
    std::uint32_t w = 0;
    std::memcpy(&w, o.UpdateMessageBytes() + offset, 4);
    return w;
}

} // namespace

TEST(GPSDataObject, ResetGivesTheDefaults)
{
    GPSDataObject record;
    {
        // Gives the fields values that differ from their defaults, for example update rate 10
        // against 5 and vertical accuracy 3 against 0xFF, so that a field the reset misses shows
        // up below.
        GPSDataObjectWriter w(&record);
        w.SetSource(GPSSource::KIND_SERIAL, 2, reinterpret_cast<const std::uint8_t*>("COM3"));
        w.SetLatitude(48.0);
        w.SetLongitude(11.0);
        w.SetDate(2024, 5, 6);
        w.SetIntGear(1);
        w.SetRVXGear(0);
        w.SetUpdateRate(10);
        w.SetVerticalAccuracy(3);
    }
    record.ResetToDefault();
    GPSDataObjectReader r(&record);
    // Bit 0 alone is the cleared state: no field is valid.
    EXPECT_EQ(r.GetValid(), 1u);
    EXPECT_TRUE(r.IsCleared());
    EXPECT_EQ(r.GetUpdateRate(), 5);
    EXPECT_EQ(r.GetRVXGear(), 4u);
    EXPECT_EQ(r.GetNavDirection(), 4u);
    EXPECT_EQ(r.GetIntGear(), 0u);
    EXPECT_EQ(r.GetCopied(), 0);
    GPSSource source;
    ASSERT_TRUE(r.GetSource(source));
    EXPECT_EQ(source.GetKind(), GPSSource::KIND_ANY);
    EXPECT_EQ(source.GetNumber(), 2); // the number survives a reset
    EXPECT_EQ(source.GetName(), 0u);

    // Readable fields once their bits are forced on: the stored defaults.
    GPSDataObjectWriter w(&record);
    // After the reset the getters would refuse because their bits are clear. Forcing the bits on
    // lets the test see the values stored underneath.
    w.SetValid(0xFFFFFFFEu);
    std::uint32_t mode = 0;
    ASSERT_TRUE(r.GetPositionMode(mode));
    EXPECT_EQ(mode, 1u);
    std::uint8_t accuracy = 0;
    ASSERT_TRUE(r.GetVerticalAccuracy(accuracy));
    EXPECT_EQ(accuracy, 0xFF);
    DateTime when;
    ASSERT_TRUE(r.GetDateTime(when));
    EXPECT_EQ(when.GetYear(), 1980);
    EXPECT_EQ(when.GetMonth(), 1);
    EXPECT_EQ(when.GetDay(), 1);
    GPSPosition position;
    ASSERT_TRUE(r.GetPosition(position, false));
    // A successful GetPosition doesn't prove there is a usable fix. The bits let the call through,
    // but the stored default coordinates count as unset, so callers need IsLatLonSet as well.
    EXPECT_FALSE(position.IsLatLonSet());

    // The update message embedded in the record has to survive a reset with its length of 64 and
    // with a pointer to this very record.
    EXPECT_EQ(UpdateWord(record, offsetof(IPCMessageHeader, MessageLength)), 64u);
    void* address = nullptr;
    std::memcpy(&address, record.UpdateMessageBytes() + offsetof(IPCDataObjectUpdateMessage, DataObject),
                sizeof(address));
    EXPECT_EQ(address, &record);
}

TEST(GPSDataObject, SettersKeepTheirRanges)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        bool (*set)(GPSDataObjectWriter&);
        bool accepted;
        // The valid bit that must follow the setter's answer, or 0 where a row checks the refusal
        // alone.
        std::uint32_t bit;
    };
    // Most rows sit next to a limit: hour offset 23 passes and 24 fails, minute offset 59 passes
    // and 60 fails, course 0 and 360 both pass while half a degree beyond either fails. 2024 is a
    // leap year, yet February still ends on the 29th, so the day is checked against the month's
    // real length.
    const Case cases[] = {
        {"course 360", [](GPSDataObjectWriter& w) { return w.SetCourse(360.0f); }, true, GPSValid::COURSE},
        {"course 0", [](GPSDataObjectWriter& w) { return w.SetCourse(0.0f); }, true, GPSValid::COURSE},
        {"course -0.5", [](GPSDataObjectWriter& w) { return w.SetCourse(-0.5f); }, false, GPSValid::COURSE},
        {"course 360.5", [](GPSDataObjectWriter& w) { return w.SetCourse(360.5f); }, false, GPSValid::COURSE},
        {"hour offset -24", [](GPSDataObjectWriter& w) { return w.SetLocalHourOffset(-24); }, true,
         GPSValid::LOCAL_HOUR},
        {"hour offset 23", [](GPSDataObjectWriter& w) { return w.SetLocalHourOffset(23); }, true,
         GPSValid::LOCAL_HOUR},
        {"hour offset 24", [](GPSDataObjectWriter& w) { return w.SetLocalHourOffset(24); }, false,
         GPSValid::LOCAL_HOUR},
        {"minute offset 59", [](GPSDataObjectWriter& w) { return w.SetLocalMinuteOffset(59); }, true,
         GPSValid::LOCAL_MINUTE},
        {"minute offset 60", [](GPSDataObjectWriter& w) { return w.SetLocalMinuteOffset(60); }, false,
         GPSValid::LOCAL_MINUTE},
        {"latitude 91", [](GPSDataObjectWriter& w) { return w.SetLatitude(91.0); }, false,
         GPSValid::LATITUDE},
        {"longitude -181", [](GPSDataObjectWriter& w) { return w.SetLongitude(-181.0); }, false,
         GPSValid::LONGITUDE},
        {"date 2024-02-30", [](GPSDataObjectWriter& w) { return w.SetDate(2024, 2, 30); }, false,
         GPSValid::DATE},
        {"time 24:00", [](GPSDataObjectWriter& w) { return w.SetTime(24, 0, 0.0f); }, false, GPSValid::TIME},
        {"position mode 0", [](GPSDataObjectWriter& w) { return w.SetPositionMode(0); }, false, 0},
        {"position mode 4", [](GPSDataObjectWriter& w) { return w.SetPositionMode(4); }, false, 0},
        {"quality 3", [](GPSDataObjectWriter& w) { return w.SetGPSQuality(3); }, false, 0},
        {"GAI 11", [](GPSDataObjectWriter& w) { return w.SetGAI(11); }, false, 0},
        {"differential type 10", [](GPSDataObjectWriter& w) { return w.SetDifferentialType(10); }, false, 0},
        {"lock status 129", [](GPSDataObjectWriter& w) { return w.SetLockStatus(129); }, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GPSDataObject record;
        GPSDataObjectWriter w(&record);
        EXPECT_EQ(c.set(w), c.accepted);
        // A refused value must leave its bit clear. For rows with bit 0 both sides are false, so
        // the return value above is their real check.
        EXPECT_EQ((w.GetValid() & c.bit) != 0, c.accepted && c.bit != 0);
    }

    GPSDataObject record;
    GPSDataObjectWriter w(&record);
    w.SetLatitude(45.0);
    w.SetLongitude(9.0);
    // 360 is accepted but stored as 0, so one direction has one value. Starting course at -1
    // proves that the 0 was written by the getter.
    ASSERT_TRUE(w.SetCourse(360.0f));
    float course = -1.0f;
    ASSERT_TRUE(w.GetCourse(course, false));
    EXPECT_EQ(course, 0.0f);
}

// Whoever decoded it, a value that is not a number is no measurement: no
// setter takes one, and its bit stays clear.
TEST(GPSDataObject, SettersRefuseValuesThatAreNotNumbers)
{
    struct Setter {
        const char* what;
        // Takes a double for every setter so one table serves them all. NaN and the infinities
        // stay what they are when a row narrows them to float.
        bool (*set)(GPSDataObjectWriter&, double);
        std::uint32_t bit;
    };
    const Setter setters[] = {
        {"latitude", [](GPSDataObjectWriter& w, double v) { return w.SetLatitude(v); }, GPSValid::LATITUDE},
        {"longitude", [](GPSDataObjectWriter& w, double v) { return w.SetLongitude(v); }, GPSValid::LONGITUDE},
        {"course", [](GPSDataObjectWriter& w, double v) { return w.SetCourse(float(v)); }, GPSValid::COURSE},
        {"seconds", [](GPSDataObjectWriter& w, double v) { return w.SetTime(12, 0, float(v)); }, GPSValid::TIME},
        {"speed", [](GPSDataObjectWriter& w, double v) { return w.SetSpeed(float(v)); }, GPSValid::SPEED},
        {"pitch", [](GPSDataObjectWriter& w, double v) { return w.SetPitch(float(v)); }, GPSValid::PITCH},
        {"altitude", [](GPSDataObjectWriter& w, double v) { return w.SetAltitude(float(v)); }, GPSValid::ALTITUDE},
        {"roll", [](GPSDataObjectWriter& w, double v) { return w.SetRoll(v); }, GPSValid::ROLL},
        {"yaw", [](GPSDataObjectWriter& w, double v) { return w.SetYaw(v); }, GPSValid::YAW},
        {"PDOP", [](GPSDataObjectWriter& w, double v) { return w.SetPDOP(float(v)); }, GPSValid::PDOP},
        {"HDOP", [](GPSDataObjectWriter& w, double v) { return w.SetHDOP(float(v)); }, GPSValid::HDOP},
        {"VDOP", [](GPSDataObjectWriter& w, double v) { return w.SetVDOP(float(v)); }, GPSValid::VDOP},
        {"antenna fore/aft", [](GPSDataObjectWriter& w, double v) { return w.SetAntennaForeAft(v); },
         GPSValid::ANTENNA_FORE_AFT},
        {"antenna height", [](GPSDataObjectWriter& w, double v) { return w.SetAntennaHeight(v); },
         GPSValid::ANTENNA_HEIGHT},
        {"cosine roll", [](GPSDataObjectWriter& w, double v) { return w.SetCosineRoll(v); }, 0},
        {"SNR", [](GPSDataObjectWriter& w, double v) { return w.SetSNR(float(v)); }, 0},
    };
    for (const Setter& s : setters) {
        // Infinities are refused just like NaN, although they do compare with limits in the
        // ordinary way. NaN needs its own check, since every ordered comparison with it is false.
        for (double value : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
            SCOPED_TRACE(std::string(s.what) + " " + std::to_string(value));
            GPSDataObject record;
            GPSDataObjectWriter w(&record);
            EXPECT_FALSE(s.set(w, value));
            // CLEARED is masked out because it marks an empty record and not a measured field; no
            // other bit may be set.
            EXPECT_EQ(w.GetValid() & ~GPSValid::CLEARED, 0u);
        }
        GPSDataObject record;
        GPSDataObjectWriter w(&record);
        // The counter-check: the same setter takes 1.0, so the refusals above come from the value
        // and not from a setter that refuses everything. Cosine roll and SNR have no bit listed,
        // so the second check holds trivially for them.
        EXPECT_TRUE(s.set(w, 1.0)) << s.what;
        EXPECT_EQ(w.GetValid() & s.bit, s.bit) << s.what;
    }
}

TEST(GPSDataObject, SatellitesUsedBecomeMaskBits)
{
    GPSDataObject record;
    GPSDataObjectWriter w(&record);
    // Only 1 to 32 fit the 32-bit mask. 3 and 32 become bits 2 and 31, while 0 and 33 are dropped
    // without making the call fail.
    const std::uint8_t prns[] = {3, 0, 33, 32};
    ASSERT_TRUE(w.SetSatellitesUsed(prns, 4));
    w.SetValid(GPSValid::NMEA_GSA);
    std::uint8_t listed[32] = {};
    std::uint8_t count = 0;
    ASSERT_TRUE(w.GetSatellites(count, 32, listed));
    ASSERT_EQ(count, 2);
    EXPECT_EQ(listed[0], 3);
    EXPECT_EQ(listed[1], 32);
    // Without a list the getter reports the stored number, 4, instead of the count of mask bits it
    // could list, 2.
    ASSERT_TRUE(w.GetSatellites(count, 32, nullptr));
    EXPECT_EQ(count, 4);

    // Only the first 12 entries count; the number is stored as given.
    std::uint8_t many[14];
    // Fills in satellites 1 to 14, so 13 and 14 lie beyond the twelve entries that reach the mask.
    for (std::uint8_t i = 0; i < 14; ++i)
        many[i] = std::uint8_t(i + 1);
    ASSERT_TRUE(w.SetSatellitesUsed(many, 14));
    ASSERT_TRUE(w.GetSatellites(count, 32, listed));
    EXPECT_EQ(count, 12);
    EXPECT_EQ(listed[11], 12);
    // The two counts now differ on purpose: 12 satellites can be listed, but the number handed in
    // was 14.
    ASSERT_TRUE(w.GetSatellites(count, 255, nullptr));
    EXPECT_EQ(count, 14);
}

// 0 and 1 are stored; 2 and 3 mean error and not available and leave the last known state alone.
// Just the two lowest bits of the argument count.
TEST(GPSDataObject, TwoBitFlagsKeepTheirValueOnErrorAndNotAvailable)
{
    using Setter = bool (GPSDataObjectWriter::*)(std::uint8_t);
    using Getter = std::uint8_t (GPSDataObjectReader::*)() const;
    struct Flag {
        const char* name;
        Setter set;
        Getter get;
    };
    const Flag flags[] = {
        {"SV1", &GPSDataObjectWriter::SetSV1Active, &GPSDataObjectReader::GetSV1Active},
        {"SV2", &GPSDataObjectWriter::SetSV2Active, &GPSDataObjectReader::GetSV2Active},
        {"RTK", &GPSDataObjectWriter::SetRTKActive, &GPSDataObjectReader::GetRTKActive},
        {"dual frequency", &GPSDataObjectWriter::SetDualFrequency, &GPSDataObjectReader::GetDualFrequency},
    };
    for (const Flag& f : flags) {
        SCOPED_TRACE(f.name);
        GPSDataObject record;
        GPSDataObjectWriter w(&record);
        // The steps run in order on one record, since the result of 2 or 3 depends on what came
        // before. 5 is binary 101, whose low bits are 01, so it sets 1; 0xFE ends in 10 and keeps
        // that 1; 0xFC ends in 00 and sets 0.
        const std::pair<std::uint8_t, std::uint8_t> steps[] = {{1, 1}, {2, 1}, {3, 1},    {0, 0},   {2, 0},
                                                               {3, 0}, {5, 1}, {0xFE, 1}, {0xFC, 0}};
        for (auto [state, expected] : steps) {
            // The setter also returns true when it keeps the old value, so its result doesn't tell
            // whether the flag changed.
            ASSERT_TRUE((w.*f.set)(state));
            EXPECT_EQ((w.*f.get)(), expected) << "state " << int(state);
        }
    }
}

TEST(GPSDataObject, CopyFromPreviousCarriesTheRecordForwardMarked)
{
    static const std::uint8_t kName[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    GPSDataObject previous;
    {
        GPSDataObjectWriter w(&previous);
        w.SetSource(GPSSource::KIND_CAN, 1, kName);
        w.SetLatitude(48.1173);
        w.SetLongitude(11.5166667);
        w.SetCourse(84.4f);
        w.SetSpeed(41.4848f);
        w.SetDate(1994, 3, 23);
        w.SetTime(12, 35, 19.5f);
        w.SetAntennaHeight(2.5);
        w.SetValid(GPSValid::CAN_COMPLETE);
    }
    // The cast selects the constructor that takes a manager; a bare nullptr would not say which
    // pointer type is meant.
    GPSDataObject target(static_cast<IPCDataObjectManager*>(nullptr));
    target.CopyFromPrevious(previous);
    GPSDataObjectReader r(&target);
    // The mark lets readers tell a carried-over record from a freshly received one, because the
    // valid bits are the same in both.
    EXPECT_EQ(r.GetCopied(), 1);
    EXPECT_EQ(r.GetValid(), GPSDataObjectReader(&previous).GetValid());
    GPSSource source;
    r.GetSource(source);
    EXPECT_EQ(source, GPSSource(GPSSource::KIND_CAN, 1, kName));
    GPSPosition position(GPSPosition::UNITS_MILLIMETRES);
    ASSERT_TRUE(r.GetPosition(position, false));
    double latitude = 0.0;
    position.GetLatitude(latitude);
    // Compared exactly, because the copy must hand on the same double and not one that went
    // through a conversion.
    EXPECT_EQ(latitude, 48.1173);
    DateTime when;
    ASSERT_TRUE(r.GetDateTime(when));
    // 764426119 is 1994-03-23 12:35:19 UTC in Unix time: 8847 days of 86400 seconds plus 45319
    // seconds. It has no fraction, so the half second set above must not show in GetSeconds.
    EXPECT_EQ(when.GetSeconds(), DateTime(764426119).GetSeconds());
    float speed = 0.0f;
    ASSERT_TRUE(r.GetSpeed(speed, false));
    EXPECT_EQ(speed, 41.4848f);

    target.ResetToDefault();
    EXPECT_EQ(GPSDataObjectReader(&target).GetCopied(), 0);

    // An unset position stays unset through a copy.
    GPSDataObject unset;
    // The bits claim a position although no coordinates were ever set, so GetPosition succeeds and
    // IsLatLonSet has to tell the truth.
    GPSDataObjectWriter(&unset).SetValid(GPSValid::LATITUDE | GPSValid::LONGITUDE | GPSValid::COURSE);
    GPSDataObject copy(unset);
    // position still holds the coordinates read earlier in this test, so the check below also
    // shows that GetPosition overwrites them with the unset state.
    ASSERT_TRUE(GPSDataObjectReader(&copy).GetPosition(position, false));
    EXPECT_FALSE(position.IsLatLonSet());
}

TEST(GPSDataObject, WriterWithoutRecordReportsAndRefuses)
{
    // Has to exist before the writer is used, so that the assertion raised for the missing record
    // is recorded.
    testsupport::AssertionRecorder recorder;
    GPSDataObjectWriter w(static_cast<GPSDataObject*>(nullptr));
    EXPECT_FALSE(w.SetSpeed(1.0f));
    EXPECT_FALSE(w.SetLatitude(1.0));
    EXPECT_TRUE(recorder.Saw("NULL != MyObject"));
    EXPECT_FALSE(w.IsComplete());
    // Without a record the reader answers with the same value as a cleared one: bit 0 alone.
    EXPECT_EQ(w.GetValid(), 1u);
}

TEST(GPSDataObjectKey, KindZeroMatchesAnyReceiver)
{
    // The two names differ in their first byte only, which must be enough to tell two receivers
    // apart.
    const std::uint8_t nameA[8] = {1, 0, 0, 0, 0, 0, 0x17, 0x80};
    const std::uint8_t nameB[8] = {2, 0, 0, 0, 0, 0, 0x17, 0x80};
    const GPSDataObjectKey can1A(GPSSource::KIND_CAN, 1, nameA);
    const GPSDataObjectKey can2A(GPSSource::KIND_CAN, 2, nameA);
    const GPSDataObjectKey can1B(GPSSource::KIND_CAN, 1, nameB);
    const GPSDataObjectKey serial(GPSSource::KIND_SERIAL, 1, reinterpret_cast<const std::uint8_t*>("COM2"));
    const GPSDataObjectKey any(GPSSource::KIND_ANY, 0, nullptr);
    // KIND_ANY ignores number and name, so it matches keys that differ from each other in kind,
    // number or name.
    for (const GPSDataObjectKey* k : {&can1A, &can2A, &can1B, &serial})
        EXPECT_TRUE(*k == any);
    EXPECT_TRUE(can1A == GPSDataObjectKey(GPSSource::KIND_CAN, 1, nameA));
    EXPECT_FALSE(can1A == can2A);
    EXPECT_FALSE(can1A == can1B);
    EXPECT_FALSE(serial == can1A);
    // A key of the plain base type for system GPS data must not match a receiver's key either.
    EXPECT_FALSE(can1A == IPCDataObjectKey(MT_SYSTEM_GPS_DATA));
}

TEST(GPSSource, SettersCheckKindNumberAndId)
{
    GPSSource s;
    EXPECT_EQ(s.GetKind(), GPSSource::KIND_NONE);
    // Refused values lie just outside the range: kinds end below 4, and of the numbers 0 and 3
    // fail while 1 and 2 are used elsewhere in these tests.
    EXPECT_FALSE(s.SetKind(4));
    EXPECT_FALSE(s.SetNumber(0));
    EXPECT_FALSE(s.SetNumber(3));
    const std::uint8_t id[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_FALSE(s.SetId(id)); // kind none keeps no id
    EXPECT_EQ(s.GetName(), 0u);
    ASSERT_TRUE(s.SetKind(GPSSource::KIND_SERIAL));
    // Fills all eight id bytes through the CAN kind first. Changing the kind leaves them in place,
    // so the serial id written next shows exactly which bytes it touches.
    const std::uint8_t junk[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    ASSERT_TRUE(s.SetKind(GPSSource::KIND_CAN));
    ASSERT_TRUE(s.SetId(junk));
    ASSERT_TRUE(s.SetKind(GPSSource::KIND_SERIAL));
    ASSERT_TRUE(s.SetId(id)); // a port id: the first four bytes, the rest left
    EXPECT_EQ(std::memcmp(s.GetId(), "\x01\x02\x03\x04\x09\x09\x09\x09", 8), 0);
    // A null id is accepted and clears the id completely, including the four bytes a serial id
    // leaves alone.
    ASSERT_TRUE(s.SetId(nullptr));
    EXPECT_EQ(s.GetName(), 0u);
}
