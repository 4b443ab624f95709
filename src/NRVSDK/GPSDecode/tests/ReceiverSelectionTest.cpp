/*
 * Checks which receiver gets the machine and the implement role, and how the hitch model weights
 * and predicts. The role test feeds a table of four CAN slots and two serial ports to
 * GpsSelectRoles. The hitch tests check the blend weight at fixed distances, then step one model
 * repeatedly, each step starting from the angle the last one left.
 */
#include "GPSDecode/ReceiverSelection.hpp"

#include "GPSDecode/GpsCanHandler.hpp"
#include "GPSDecode/HitchModel.hpp"

#include <gtest/gtest.h>

namespace {

constexpr std::uint32_t kOtherMaker = 33;

// Device class, maker and id are packed into the NAME, while the address stays beside it, so a
// case can vary each on its own. Cases with several CAN receivers pass ids 2 and 3 to keep the
// NAMEs distinct.
GpsCanCandidate Receiver(std::uint32_t deviceClass, std::uint8_t address, std::uint32_t maker,
                         std::uint32_t id = 1)
{
    GpsCanCandidate c;
    c.active = true;
    ISOBuildNAME(1, 2, 0, deviceClass, GPS_RECEIVER_FUNCTION, 0, 0, maker, id, &c.name);
    c.sourceAddress = address;
    return c;
}

} // namespace

TEST(ReceiverSelection, RolesFromDeviceClassAddressAndMaker)
{
    const GpsCanCandidate none;
    struct Case {
        const char* name;
        GpsCanCandidate can[4];
        bool serial[2];
        // Expected roles share one index: 0 to 3 is a CAN slot, 4 and 5 are the serial ports, -1
        // is nobody. A tractor receiver in slot 0 plus the second serial port gives high 0 and
        // second 5.
        int high;
        int second;
    };
    const Case cases[] = {
        {"nothing active", {none, none, none, none}, {false, false}, -1, -1},
        {"one tractor receiver", {Receiver(0, 0x1C, kOtherMaker), none, none, none}, {false, false}, 0, -1},
        {"class 2 alone takes only the implement role",
         {Receiver(2, 0x9C, kOtherMaker), none, none, none},
         {false, false},
         -1,
         0},
        {"class 2 alone, serial takes the machine role",
         {Receiver(2, 0x9C, kOtherMaker), none, none, none},
         {true, false},
         4,
         0},
        {"address 28 with the maker's code wins the machine role",
         {Receiver(0, 0x80, kOtherMaker), Receiver(0, 0x1C, GPS_RECEIVER_MAKER_CODE, 2), none, none},
         {false, false},
         1,
         0},
        {"equal scores: the lower slot keeps the machine role",
         {Receiver(0, 0x1C, kOtherMaker), Receiver(0, 0x1C, kOtherMaker, 2), none, none},
         {false, false},
         0,
         1},
        {"implement class at 156 takes the implement role",
         {Receiver(2, 0x9C, kOtherMaker), Receiver(0, 0x1C, kOtherMaker, 2), none, none},
         {false, false},
         1,
         0},
        {"a better second candidate replaces the first",
         {Receiver(0, 0x1C, GPS_RECEIVER_MAKER_CODE), Receiver(0, 0x80, kOtherMaker, 2),
          Receiver(2, 0x9C, kOtherMaker, 3), none},
         {false, false},
         0,
         2},
        {"serial fills what CAN leaves",
         {Receiver(0, 0x1C, kOtherMaker), none, none, none},
         {false, true},
         0,
         5},
        {"two serial receivers, port order", {none, none, none, none}, {true, true}, 4, 5},
        {"an inactive receiver counts for nothing",
         {GpsCanCandidate{false, Receiver(0, 0x1C, GPS_RECEIVER_MAKER_CODE).name, 0x1C}, none, none, none},
         {false, false},
         -1,
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GpsRoles roles = GpsSelectRoles(c.can, c.serial);
        EXPECT_EQ(roles.high, c.high);
        EXPECT_EQ(roles.second, c.second);
    }
}

TEST(HitchModel, BlendWeightFallsWithTheReceiverAheadOfTheControlPoint)
{
    struct Case {
        double inlineCm;
        double weight;
    };
    // The weights fit a line from 1.0 at 0 to 0.1 at -609.6, flat beyond both ends: halfway, at
    // -304.8, it is 1 - 0.9 / 2 = 0.55.
    const Case cases[] = {{0.0, 1.0}, {100.0, 1.0}, {-304.8, 0.55}, {-609.6, 0.1}, {-1000.0, 0.1}};
    for (const Case& c : cases)
        EXPECT_NEAR(GpsBlendWeight(c.inlineCm), c.weight, 1e-12) << c.inlineCm;
}

TEST(HitchModel, PredictionClampsAtEightyDegreesAndRestartsInReverse)
{
    ImplementModel model;
    model.HitchLength = 1000.0;
    model.TongueLength = 3000.0;
    // Turning hard at walking pace: the angle grows each step until the clamp.
    for (int i = 0; i < 200; ++i)
        GpsPredictHitchAngle(model, false, 2.0, 100.0);
    EXPECT_DOUBLE_EQ(model.PredictedHitchAngle, GPS_HITCH_ANGLE_LIMIT);
    for (int i = 0; i < 200; ++i)
        GpsPredictHitchAngle(model, false, -2.0, 100.0);
    // The run starts at the positive limit, so the angle has to cross zero and stop at the other
    // clamp.
    EXPECT_DOUBLE_EQ(model.PredictedHitchAngle, -GPS_HITCH_ANGLE_LIMIT);
    EXPECT_EQ(GpsPredictHitchAngle(model, true, -2.0, -100.0), 0.0);

    // One step from straight: 0.2 s x yaw rate x (1 + L1 / L2).
    ImplementModel straight = model;
    // From a zero angle the 2000.0 has no part in the expected step: 0.2 * 0.1 * 1.3333 is about
    // 0.0267. That result is the starting angle for the decay check below.
    straight.PredictedHitchAngle = 0.0;
    EXPECT_NEAR(GpsPredictHitchAngle(straight, false, 0.1, 2000.0), 0.2 * 0.1 * (1.0 + 1000.0 / 3000.0),
                1e-15);
    // Driving straight on, an angle decays towards the machine's line.
    const double before = straight.PredictedHitchAngle;
    GpsPredictHitchAngle(straight, false, 0.0, 2000.0);
    EXPECT_LT(std::abs(straight.PredictedHitchAngle), before);
}
