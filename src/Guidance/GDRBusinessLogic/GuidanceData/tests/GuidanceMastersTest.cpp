/*
 * Exercises the masters that hold an AB line or a circle through the writers and readers attached
 * to them. A setter answers with a result code, Complete accepts a finished shape and clears its
 * changed flag, and Shift derives a parallel line while the stored points stay put. Further tests
 * cover copying, comparing and reaching a master through its update message. The last one runs a
 * writing thread against a copying one and counts on a point pair set through one writer being
 * seen whole.
 */
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "GuidanceData/ABLineMasterWriter.hpp"
#include "GuidanceData/CircleMasterWriter.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceMessages.hpp"
#include "GuidanceData/GuidanceTypes.hpp"

namespace {

// Positions are made in millimetres, the unit in which the distances and shifts below are given;
// 3048.0 is ten feet.
GPSPosition At(double latitude, double longitude)
{
    GPSPosition p(GPSPosition::UNITS_MILLIMETRES);
    p.SetLatitude(latitude);
    p.SetLongitude(longitude);
    return p;
}

// The position due north of `from` whose distance from it, as the masters
// measure it, is the largest not above `distance`.
GPSPosition NorthAtMost(const GPSPosition& from, double distance)
{
    double latitude = 0.0;
    double longitude = 0.0;
    double perLatitude = 0.0;
    from.GetLatitude(latitude);
    from.GetLongitude(longitude);
    from.GetDistancePerDegreeLatitude(perLatitude);
    // A linear first guess: 3048 mm at roughly 111 million mm per degree adds about 0.0000274
    // degrees. It must be close, because the loops below correct it by one representable double at
    // a time, near latitude 45 less than a millionth of a millimetre.
    double target = latitude + distance / perLatitude;
    // First come back inside the limit, then creep outwards as long as the next step still fits.
    // In this order the result is the last latitude within the distance, whichever side the guess
    // fell on.
    while (from.GetDistanceTo(At(target, longitude)) > distance)
        target = std::nextafter(target, -90.0);
    while (from.GetDistanceTo(At(std::nextafter(target, 90.0), longitude)) <= distance)
        target = std::nextafter(target, 90.0);
    return At(target, longitude);
}

const GPSPosition kA = At(45.12345678, -93.5);

TEST(ABLineMasterTest, BPointMustLieFartherThanTenFeetFromA)
{
    ABLineMaster master;
    ABLineMasterWriter writer(&master);
    ASSERT_EQ(writer.SetAPoint(kA), ABLINE_SAVE_SUCCESS);
    // Distances are measured from the point as the master returns it, so whatever storing does to
    // kA cannot move the boundary under test.
    const GPSPosition a = writer.GetAPoint();

    // The farthest point not beyond 3048.0 mm is refused, the next
    // representable latitude north of it (less than a micrometre farther) is
    // not.
    const GPSPosition atMost = NorthAtMost(a, 3048.0);
    // Guards the helper: a point well short of the limit would also be refused and prove nothing
    // about the boundary.
    ASSERT_NEAR(a.GetDistanceTo(atMost), 3048.0, 1e-5);
    EXPECT_EQ(writer.SetBPoint(atMost), ABLINE_SAVE_ERROR_B_PT_TOO_CLOSE);
    EXPECT_FALSE(writer.IsLineValid());
    double latitude = 0.0, longitude = 0.0;
    atMost.GetLatitude(latitude);
    atMost.GetLongitude(longitude);
    const GPSPosition justBeyond = At(std::nextafter(latitude, 90.0), longitude);
    ASSERT_GT(a.GetDistanceTo(justBeyond), 3048.0);
    {
        // A second master takes the accepted point, so the first one still has no B for the checks
        // that follow.
        ABLineMaster other;
        ABLineMasterWriter second(&other);
        second.SetAPoint(kA);
        EXPECT_EQ(second.SetBPoint(justBeyond), ABLINE_SAVE_SUCCESS);
    }
    // The entry by latitude and longitude obeys the same limit; 1e-6 degrees is only about 111 mm.
    EXPECT_EQ(writer.SetBPointLatLon(writer.GetALatitude() + 1e-6, writer.GetALongitude()),
              ABLINE_SAVE_ERROR_B_PT_TOO_CLOSE);

    // The earlier refusals do not block the writer: a tenth of a millimetre beyond the limit is
    // enough.
    EXPECT_EQ(writer.SetBPoint(NorthAtMost(a, 3048.1)), ABLINE_SAVE_SUCCESS);
    EXPECT_TRUE(writer.IsLineValid());
    // A position with units but no coordinates is reported as missing GPS, not as too close.
    EXPECT_EQ(writer.SetBPoint(GPSPosition(GPSPosition::UNITS_MILLIMETRES)), ABLINE_SAVE_ERROR_NO_GPS);
}

TEST(ABLineMasterTest, SettersRefuseValuesOutOfRange)
{
    ABLineMaster master;
    ABLineMasterWriter writer(&master);
    struct Case {
        const char* what;
        // Filled while the array is built. Braced initializers are evaluated in order, so all
        // setters have run on the one master, row by row, before the loop compares anything;
        // reordering rows can change the values checked at the end.
        int result;
        int expected;
    } cases[] = {
        {"heading 360", writer.SetHeading(360.0f), ABLINE_SAVE_ERROR_SET_DATA_VALUE},
        {"heading -0.5", writer.SetHeading(-0.5f), ABLINE_SAVE_ERROR_SET_DATA_VALUE},
        {"heading 0", writer.SetHeading(0.0f), ABLINE_SAVE_SUCCESS},
        {"heading 359.9", writer.SetHeading(359.9f), ABLINE_SAVE_SUCCESS},
        {"method 0", writer.SetMethod(0), ABLINE_SAVE_ERROR_INVALID_METHOD},
        {"method 6", writer.SetMethod(6), ABLINE_SAVE_ERROR_INVALID_METHOD},
        {"method 5", writer.SetMethod(5), ABLINE_SAVE_SUCCESS},
        {"latitude 90.1", writer.SetALatitude(90.1), ABLINE_SAVE_ERROR_SET_DATA_VALUE},
        {"longitude -180.1", writer.SetBLongitude(-180.1), ABLINE_SAVE_ERROR_SET_DATA_VALUE},
        {"pair with a zero", writer.SetAPointLatLon(45.0, 0.0), ABLINE_SAVE_ERROR_SET_DATA_VALUE},
        {"pair", writer.SetAPointLatLon(45.0, -93.0), ABLINE_SAVE_SUCCESS},
        {"unset A point", writer.SetAPoint(GPSPosition()), ABLINE_SAVE_ERROR_NO_GPS},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;
    EXPECT_FLOAT_EQ(writer.GetHeading(), 359.9f);
    EXPECT_EQ(writer.GetMethod(), 5u);
    // The unset A point is refused after this pair was stored, so 45.0 also shows that the refusal
    // left the stored point alone.
    EXPECT_EQ(writer.GetALatitude(), 45.0);
}

TEST(ABLineMasterTest, NewAPointDropsBAndShiftsAndHeadingMethodRebuildsB)
{
    ABLineMaster master;
    ABLineMasterWriter writer(&master);
    ASSERT_EQ(writer.SetMethod(ABLINE_METHOD_B_POINT), ABLINE_SAVE_SUCCESS);
    ASSERT_EQ(writer.SetAPoint(kA), ABLINE_SAVE_SUCCESS);
    ASSERT_EQ(writer.SetBPoint(NorthAtMost(kA, 20000.0)), ABLINE_SAVE_SUCCESS);
    ASSERT_EQ(writer.Complete(), ABLINE_SAVE_SUCCESS);
    EXPECT_FALSE(writer.IsChanged());
    EXPECT_NEAR(writer.GetHeading(), 0.0f, 1e-3);
    writer.Shift(1000.0, nullptr);
    // Without a shift in place first, the later check for zero would pass without showing a reset.
    ASSERT_NE(writer.GetTotalShift(), 0.0);

    const GPSPosition newA = At(45.2, -93.4);
    ASSERT_EQ(writer.SetAPoint(newA), ABLINE_SAVE_SUCCESS);
    EXPECT_TRUE(writer.IsChanged());
    EXPECT_FALSE(writer.GetBPoint().IsLatLonSet());
    // A dropped B point reads as latitude 0.0, so IsLatLonSet is what tells it from a real
    // position.
    EXPECT_EQ(writer.GetBLatitude(), 0.0);
    EXPECT_EQ(writer.GetTotalShift(), 0.0);

    ASSERT_EQ(writer.SetMethod(ABLINE_METHOD_HEADING), ABLINE_SAVE_SUCCESS);
    ASSERT_EQ(writer.SetHeading(30.0f), ABLINE_SAVE_SUCCESS);
    EXPECT_TRUE(writer.IsComplete()) << "a heading line is complete with its A point";
    ASSERT_EQ(writer.Complete(), ABLINE_SAVE_SUCCESS);
    EXPECT_FALSE(writer.IsChanged());
    const GPSPosition a = writer.GetAPoint();
    const GPSPosition b = writer.GetBPoint();
    // The B point was not entered but derived from A and the heading. Its distance of 3049 mm is
    // one more than the 3048 mm limit that an entered B has to exceed.
    EXPECT_NEAR(a.GetDistanceTo(b), 3049.0, 1e-6);
    EXPECT_NEAR(a.GetHeadingTo(b), 30.0f, 1e-3);
}

TEST(ABLineMasterTest, CompleteNeedsItsPointsAndAMethod)
{
    ABLineMaster master;
    ABLineMasterWriter writer(&master);
    // With neither method nor points the method error wins, so the method is judged before the
    // line.
    EXPECT_EQ(writer.Complete(), ABLINE_SAVE_ERROR_INVALID_METHOD);
    writer.SetMethod(ABLINE_METHOD_MANUAL_ENTRY);
    writer.SetAPoint(kA);
    // Manual entry needs both points; the A point alone does not make a line.
    EXPECT_EQ(writer.Complete(), ABLINE_SAVE_ERROR_INVALID_LINE);
    writer.SetMethod(ABLINE_METHOD_MANUAL_A_HEADING);
    master.Clear();
    EXPECT_EQ(writer.Complete(), ABLINE_SAVE_ERROR_INVALID_METHOD) << "Clear forgets the method";
    writer.SetMethod(ABLINE_METHOD_MANUAL_A_HEADING);
    // Clear took the A point as well, and even a heading method cannot complete without it.
    EXPECT_EQ(writer.Complete(), ABLINE_SAVE_ERROR_INVALID_LINE);
}

// For a shift d and heading h the offsets are north = -d * sin(h) and east = d * cos(h). With d =
// 1000 and h = 90 that gives -1000 north and 0 east: a line heading east moves south.
TEST(ABLineMasterTest, ShiftMovesTheLineToTheRightOfItsHeading)
{
    struct Case {
        float heading;
        double north;
        double east;
    } cases[] = {{0.0f, 0.0, 1000.0}, {90.0f, -1000.0, 0.0}, {180.0f, 0.0, -1000.0}};
    for (const Case& c : cases) {
        ABLineMaster master;
        ABLineMasterWriter writer(&master);
        writer.SetAPoint(kA);
        writer.SetBPoint(NorthAtMost(kA, 10000.0));
        // Set after the points, which still run due north. The shift follows the stored heading
        // and not the direction from A to B, so one pair of points serves all three cases.
        writer.SetHeading(c.heading);
        ABLine shifted;
        ASSERT_EQ(writer.Shift(1000.0, &shifted), 1);
        EXPECT_NEAR(writer.GetNorthShift(), c.north, 1e-9) << c.heading;
        EXPECT_NEAR(writer.GetEastShift(), c.east, 1e-9) << c.heading;
        double north = 0.0;
        double east = 0.0;
        // Measured from the stored A point to the shifted one, which shows that Shift keeps the
        // original and reports the moved line separately.
        ASSERT_TRUE(writer.GetAPoint().GetNorthEastOffsetTo(shifted.aPoint, north, east));
        EXPECT_NEAR(north, c.north, 1e-3) << c.heading;
        EXPECT_NEAR(east, c.east, 1e-3) << c.heading;
        ASSERT_TRUE(writer.GetBPoint().GetNorthEastOffsetTo(shifted.bPoint, north, east));
        // B moves by the A point's factors; 10 m further north a degree of
        // longitude is about 1.6e-6 shorter.
        EXPECT_NEAR(east, c.east, 1e-2) << c.heading;
        EXPECT_EQ(shifted.heading, c.heading);
    }
    ABLineMaster empty;
    ABLineMasterWriter writer(&empty);
    ABLine out;
    EXPECT_EQ(writer.Shift(1000.0, &out), 0) << "no shifted line without a valid line";
    EXPECT_EQ(writer.GetShiftedLine(nullptr), 0);
}

TEST(ABLineMasterTest, ACopyIsEqualUntilOnlyTheEastShiftDiffers)
{
    ABLineMaster original;
    ABLineMaster copy;
    {
        ABLineMasterWriter writer(&original);
        writer.SetMethod(ABLINE_METHOD_B_POINT);
        writer.SetAPoint(kA);
        writer.SetBPoint(NorthAtMost(kA, 5000.0));
        writer.Complete();
        writer.Shift(250.0, nullptr);
    }
    ABLineMasterReader from(&original);
    ABLineMasterWriter to(&copy);
    // The two must differ beforehand, otherwise the equality after the copy would prove nothing.
    EXPECT_TRUE(to.IsDifferent(original));
    to.CopyFrom(original);
    EXPECT_FALSE(to.IsDifferent(original));
    // The value is read back from the copy, so the two masters differ by exactly this one field.
    to.SetEastShift(to.GetEastShift() + 1.0);
    EXPECT_TRUE(to.IsDifferent(original));
}

TEST(ABLineMasterTest, ReaderOnTheCarryingMessageReachesTheMaster)
{
    ABLineMaster master;
    {
        ABLineMasterWriter writer(&master);
        writer.SetAPoint(kA);
    }
    const std::uint8_t* message = master.GetUpdateMessage();
    GuidanceMasterMessage layout;
    // Copied into a typed struct because the message is a plain byte pointer, which promises
    // neither the alignment nor the type needed to read it in place.
    std::memcpy(&layout, message, sizeof(layout));
    EXPECT_EQ(layout.BasicMessage.Header.MessageType, MT_AB_LINE_DATA);
    EXPECT_EQ(layout.BasicMessage.Header.MessageLength, 32u);
    // The message carries the address of the IPCDataObject base, which may differ from that of the
    // whole master. The inner cast makes that adjustment before the type is dropped.
    EXPECT_EQ(layout.DataObject, static_cast<void*>(static_cast<IPCDataObject*>(&master)));
    ABLineMasterReader reader(message);
    ASSERT_TRUE(reader.HasMaster());
    EXPECT_EQ(reader.GetALongitude(), -93.5);

    // A message carrying another kind of object (or none) reads as an empty line.
    CircleMaster circle;
    ABLineMasterWriter wrongKind(circle.GetUpdateMessage());
    EXPECT_FALSE(wrongKind.HasMaster());
    // A writer without a master stays usable: setters answer with an error code and queries report
    // an invalid line.
    EXPECT_EQ(wrongKind.SetAPoint(kA), ABLINE_SAVE_ERROR_NO_MASTER);
    EXPECT_FALSE(wrongKind.IsLineValid());
}

TEST(CircleMasterTest, ResultsAndTheChangedFlag)
{
    CircleMaster master;
    CircleMasterWriter writer(&master);
    EXPECT_EQ(writer.SetCenter(GPSPosition()), CIRCLE_ERROR_NO_GPS);
    EXPECT_TRUE(writer.IsChanged()) << "a refused centre still marks the circle changed";
    EXPECT_EQ(writer.Complete(), CIRCLE_ERROR_INVALID_CIRCLE);

    // Needed before the next checks, since the refused centre above left the changed flag set.
    master.Clear();
    EXPECT_FALSE(writer.IsChanged());
    EXPECT_EQ(writer.SetCenterLatLon(45.0, 0.0), CIRCLE_ERROR_SET_DATA_VALUE);
    EXPECT_FALSE(writer.IsChanged()) << "a refused pair changes nothing";
    // Unlike the refused pair, a refused single coordinate does mark the circle changed.
    EXPECT_EQ(writer.SetCenterLatitude(91.0), CIRCLE_ERROR_SET_DATA_VALUE);
    EXPECT_TRUE(writer.IsChanged());
    EXPECT_EQ(writer.SetRadialHeading(360.0f), CIRCLE_ERROR_SET_DATA_VALUE);
    EXPECT_EQ(writer.SetMethod(3), CIRCLE_ERROR_INVALID_METHOD);

    EXPECT_EQ(writer.SetCenter(At(45.123456789, -93.987654321)), CIRCLE_SUCCESS);
    EXPECT_EQ(writer.GetCenterLatitude(), 45.12345679) << "rounded to 8 decimals";
    EXPECT_EQ(writer.GetCenterLongitude(), -93.98765432);
    // The centre is valid by now, so this error also shows that the refused method 3 was not
    // stored.
    EXPECT_EQ(writer.Complete(), CIRCLE_ERROR_INVALID_METHOD);
    EXPECT_EQ(writer.SetMethod(CIRCLE_METHOD_CENTER_ENTRY), CIRCLE_SUCCESS);
    EXPECT_EQ(writer.Complete(), CIRCLE_SUCCESS);
    EXPECT_FALSE(writer.IsChanged());

    CircleMaster copy;
    CircleMasterWriter to(&copy);
    to.CopyFrom(master);
    EXPECT_FALSE(to.IsDifferent(master));
    // The radius offset alone is enough to make two circles different.
    to.SetRadiusOffset(1.0);
    EXPECT_TRUE(to.IsDifferent(master));
}

// A receiver copies the owner's master while the owner keeps moving the line:
// every copy holds an A and a B point that were set together.
TEST(ABLineMasterConcurrencyTest, ACopyNeverMixesTwoLines)
{
    ABLineMaster source;
    std::atomic<bool> stop{false};
    std::thread owner([&] {
        // The A latitude runs from 45.0 to 45.0999 in steps of 1e-4 and B lies 0.05 north of it.
        // Points from neighbouring rounds would therefore miss the expected gap by 1e-4, a
        // thousand times the tolerance used below.
        for (int i = 0; !stop.load(); i = (i + 1) % 1000) {
            // One writer spans both setters, because a new A point drops the old B and the pair
            // must not be seen in between. It ends with each round, which gives the receiver its
            // turn.
            ABLineMasterWriter writer(&source);
            const GPSPosition a = At(45.0 + i * 1e-4, -93.0);
            writer.SetAPoint(a);
            writer.SetBPoint(At(45.0 + i * 1e-4 + 0.05, -93.0));
        }
    });
    // Stops and joins the owner however the test ends.
    struct Join {
        std::atomic<bool>& stop;
        std::thread& thread;
        ~Join()
        {
            // The flag has to be set before joining, or the owner's loop would not end. The
            // destructor matters because a failed ASSERT returns from the test early, and
            // destroying a thread that is still joinable terminates the program.
            stop = true;
            thread.join();
        }
    } join{stop, owner};
    ABLineMaster copy;
    int complete = 0;
    // Until 2000 copies of a whole line were taken; the bound only keeps a
    // broken build from hanging.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int n = 0; complete < 2000 && std::chrono::steady_clock::now() < end; ++n) {
        {
            ABLineMasterReader from(&source);
            ABLineMasterWriter to(&copy);
            // The reader on the source stays alive for the whole copy. The inner scope then ends
            // both accessors before the copy is examined and the owner goes on.
            to.CopyFrom(*from.GetMaster());
        }
        ABLineMasterReader check(&copy);
        // A copy taken before the owner has set its first pair holds no line and is not counted.
        if (!check.IsLineValid())
            continue;
        ++complete;
        ASSERT_NEAR(check.GetBLatitude() - check.GetALatitude(), 0.05, 1e-7) << "copy " << n;
    }
    // Fails when the loop ended by its deadline, so too few whole copies cannot pass as success.
    EXPECT_EQ(complete, 2000);
}

}  // namespace
