/*
 * Feeds speeds to the selection as CCD frames, as CAN messages or straight into the state, and
 * checks which source SpeedSelect chooses and what speed it reports in metres per hour. Wheel and
 * ground speeds are cross-checked, SpeedDeviationWatch turns the counted deviations into a
 * warning, and SpeedSourcesAge drops sources that stop arriving. The last tests go the other way
 * and read the frames that CcdTransmitStep leaves waiting in the transmit buffer.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "CCDServ/CCDServ.hpp"
#include "KXD4/Eeprom.hpp"
#include "KXD4/FwGps.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwRings.hpp"
#include "KXD4/FwSpeed.hpp"
#include "KXD4/IO_NRV.hpp"
#include "OSWrapper/MsgQ.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

class FwSpeedTest : public ::testing::Test {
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
        // Connected but not running: the service refuses the frame, which
        // then waits in the adaptation layer's buffer where the test reads it.
        CCDServ.SetBusConnected(true);
    }
    void TearDown() override
    {
        // The bus is disconnected first so that the call after it discards a waiting frame, and
        // none is carried over into the next test.
        CCDServ.SetBusConnected(false);
        CcdTxBusy();
    }

    static void Frame(const Bytes& frame) { CcdHandle(frame.data(), static_cast<std::uint32_t>(frame.size())); }
    static Bytes Pending() { return Bytes(NRV().ccdTx.begin(), NRV().ccdTx.begin() + NRV().ccdTxLength); }
    // Takes the waiting frame off the bus buffer so the next one can be built.
    static void Drain()
    {
        // The order matters: the frame is given up while the bus is off, and the bus must be on
        // again before the next frame is built, or that one would not wait to be read.
        CCDServ.SetBusConnected(false);
        CcdTxBusy();
        CCDServ.SetBusConnected(true);
    }
    // Bypasses the receive handlers, so the speeds stay put from one SpeedSelect to the next as
    // long as no ageing runs.
    static void Sources(std::uint8_t bits, std::uint16_t isoGround, std::uint16_t isoWheel)
    {
        Spd().speedSources = bits;
        Spd().isoGroundSpeed = isoGround;
        Spd().isoWheelSpeed = isoWheel;
    }
};

TEST_F(FwSpeedTest, FramesWithTheWrongLengthChangeNothing)
{
    // CCD words come high byte first, so 0x13 0x88 is 5000. The four-byte frame after it would
    // change the value if its length were not checked.
    Frame({0x28, 0x13, 0x88});
    EXPECT_EQ(Spd().ccdWheelSpeed, 5000);
    EXPECT_EQ(Spd().speedSources & kSrcCcdWheel, kSrcCcdWheel);
    Frame({0x28, 0x00, 0x10, 0x00});
    EXPECT_EQ(Spd().ccdWheelSpeed, 5000);

    // The second byte selects the content: 0x05 carries the engine hours, and the same frame with
    // 0x06 leaves them alone.
    Frame({0x19, 0x05, 0x01, 0x02, 0x03});
    EXPECT_EQ(Spd().engineHours, 0x010203u);
    Frame({0x19, 0x06, 0x09, 0x09, 0x09});
    EXPECT_EQ(Spd().engineHours, 0x010203u);

    // Bit 5 is the work switch, set in 0x23 and clear in 0x03. A change in either direction sets
    // statusChanged.
    Frame({0xB1, 0x23});
    EXPECT_TRUE(Spd().workSwitch);
    EXPECT_TRUE(Spd().statusChanged);
    Spd().statusChanged = false;
    Frame({0xB1, 0x23, 0, 0, 0});
    Frame({0xB1, 0x03});
    EXPECT_FALSE(Spd().workSwitch);
    EXPECT_TRUE(Spd().statusChanged);

    // The low nibble is the direction and a high nibble of 1 marks it as valid. So 0x12 changes it
    // to 2, while 0x1F has no direction to offer and 0x02 is not valid, and both keep the last
    // one.
    Frame({0x3B, 0x11});
    EXPECT_EQ(Spd().reportedDirection, 1);
    Frame({0x3B, 0x1F});  // not available
    EXPECT_EQ(Spd().directionCode, 1);
    Frame({0x3B, 0x02});  // not valid
    EXPECT_EQ(Spd().reportedDirection, 1);
    Frame({0x3B, 0x12});
    EXPECT_EQ(Spd().reportedDirection, 2);

    EXPECT_TRUE(CcdHasHandler(0xC7));
    EXPECT_FALSE(CcdHasHandler(0x64));
}

TEST_F(FwSpeedTest, LowSpeedOnTheWheelHoldsTypeFiveUpTo2332)
{
    // The two speeds are far apart, but a wheel speed up to 2332 is taken without looking at the
    // ground speed. At 2333 the hold ends, the comparison counts its first period, and the wheel
    // wins again because of the deviation.
    Sources(kSrcIsoWheel | kSrcIsoGround, 9000, 1609);
    SpeedSelect();
    EXPECT_EQ(Spd().speedType, 5);
    EXPECT_EQ(Spd().groundSpeed, 1609);
    EXPECT_EQ(Spd().periodCount, 0) << "the hold skips the cross-checks";
    Spd().isoWheelSpeed = 2332;
    SpeedSelect();
    EXPECT_EQ(Spd().speedType, 5);
    EXPECT_EQ(Spd().groundSpeed, 2332);
    Spd().isoWheelSpeed = 2333;
    SpeedSelect();
    EXPECT_FALSE(Spd().lowSpeedHold);
    EXPECT_EQ(Spd().periodCount, 1);
    EXPECT_EQ(Spd().speedType, 5) << "9000 deviates from 2333";
    EXPECT_EQ(Spd().deviationCount, 1);
}

TEST_F(FwSpeedTest, GroundAgainstWheelAtFortyAndFortyOnePercent)
{
    // The gap is 2000 of 5000, exactly 40 percent, which still agrees, so the ground speed is used
    // as type 4. With 5100 it is 2100 of 5100, about 41 percent, and the wheel speed takes over as
    // type 5.
    Sources(kSrcIsoWheel | kSrcIsoGround, 3000, 5000);
    SpeedSelect();
    EXPECT_EQ(Spd().speedType, 4);
    EXPECT_EQ(Spd().groundSpeed, 3000);
    EXPECT_EQ(Spd().agreeTotal, 1);
    EXPECT_EQ(Spd().deviationCount, 0);
    Spd().isoWheelSpeed = 5100;
    SpeedSelect();
    EXPECT_EQ(Spd().speedType, 5);
    EXPECT_EQ(Spd().groundSpeed, 5100);
    EXPECT_EQ(Spd().deviationCount, 1);
    EXPECT_EQ(Spd().deviationRun, 1);
    EXPECT_EQ(Spd().agreeTotal, 1);
}

// The tractor's ISO speeds reach the choice through the receive handler:
// 2778 mm/s is 10000 m/h, and a wheel speed beside it is cross-checked.
TEST_F(FwSpeedTest, IsoSpeedsFromTheBusBecomeSources)
{
    // ISO words come low byte first, unlike the CCD ones: 0xDA 0x0A is 0x0ADA, or 2778. Times 3.6
    // that is 10000.8, reported as 10000.
    const std::uint8_t ground[] = {0xDA, 0x0A, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};  // 2778 mm/s
    CanOnMessage(3, 255, 0xFE, 0x30, ground, 8, 0xFE49);
    SpeedSelect();
    EXPECT_EQ(Spd().speedType, 4);
    EXPECT_EQ(Spd().groundSpeed, 10000);
    EXPECT_EQ(Spd().speedSources, kSrcIsoGround);

    const std::uint8_t wheel[] = {0x88, 0x13, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};  // 5000 mm/s
    CanOnMessage(3, 255, 0xFE, 0x30, wheel, 8, 0xFE48);
    SpeedSelect();
    EXPECT_EQ(Spd().speedType, 5) << "10000 deviates from 18000 by 44 %";
    EXPECT_EQ(Spd().groundSpeed, 18000);
    EXPECT_EQ(Spd().deviationCount, 1);

    // Nothing new arrived: the sources stay until they age out.
    SpeedSourcesAge();
    SpeedSourcesAge();
    SpeedSelect();
    EXPECT_EQ(Spd().speedSources, 0);
    EXPECT_EQ(Spd().speedType, 0);
}

TEST_F(FwSpeedTest, WithoutCrossChecksTheFirstPresentSourceWins)
{
    SpeedSelect();
    EXPECT_EQ(Spd().speedType, 0);
    EXPECT_EQ(Spd().groundSpeed, 0);

    // A ground speed of 0 does not count as a source until that sensor has shown movement, so the
    // wheel speed of 0x03E8, or 1000, is chosen as type 3.
    Frame({0x48, 0x00, 0x00});  // CCD ground 0 before it was ever seen moving
    Frame({0x28, 0x03, 0xE8});  // CCD wheel 1000: low-speed hold
    SpeedSelect();
    EXPECT_EQ(Spd().speedType, 3);

    SpeedReset();
    // The unit code scales the reply: 10 becomes 1609 under unit 3, a factor of 160.9, and 1000
    // under unit 20, a factor of 100.
    Spd().speedReplySeen = true;
    Spd().speedSources = kSrcReply;
    Spd().replySpeed = 10;
    Spd().replyUnit = 3;
    SpeedSelect();
    EXPECT_EQ(Spd().speedType, 6);
    EXPECT_EQ(Spd().groundSpeed, 1609);
    Spd().replyUnit = 20;
    SpeedSelect();
    EXPECT_EQ(Spd().groundSpeed, 1000);
}

TEST_F(FwSpeedTest, SourcesAgeOutWhenNotRefreshed)
{
    Frame({0x48, 0x0B, 0xB8});
    Frame({0x28, 0x0B, 0xB8});
    SpeedSourcesAge();
    EXPECT_EQ(Spd().speedSources, kSrcCcdGround | kSrcCcdWheel) << "fresh since the last ageing";
    // Only the wheel speed is refreshed between the two calls, so the second one drops the ground
    // source and also sets its speed to 0.
    Frame({0x28, 0x0B, 0xB8});
    SpeedSourcesAge();
    EXPECT_EQ(Spd().speedSources, kSrcCcdWheel);
    EXPECT_EQ(Spd().ccdGroundSpeed, 0);
    EXPECT_EQ(Spd().ccdWheelSpeed, 3000);
}

TEST_F(FwSpeedTest, WarningAfter240DeviatingPeriodsAndOffAfter120Agreeing)
{
    // 4000 of 9000 is above 40 percent, so each period deviates. SpeedSelect does the counting and
    // SpeedDeviationWatch judges the count, so they run as a pair in this order. The loops stop
    // one short, at 239 and 119, to show that the next period is the one that switches.
    Sources(kSrcIsoWheel | kSrcIsoGround, 9000, 5000);
    for (int i = 0; i < 239; ++i) {
        SpeedSelect();
        SpeedDeviationWatch();
    }
    EXPECT_FALSE(Spd().speedWarningOn);
    SpeedSelect();
    SpeedDeviationWatch();
    EXPECT_TRUE(Spd().speedWarningOn);
    Spd().isoGroundSpeed = 5000;
    for (int i = 0; i < 119; ++i) {
        SpeedSelect();
        SpeedDeviationWatch();
    }
    EXPECT_TRUE(Spd().speedWarningOn);
    SpeedSelect();
    SpeedDeviationWatch();
    EXPECT_FALSE(Spd().speedWarningOn);
    EXPECT_EQ(Spd().deviationCount, 0);
    // The totals are kept apart from the running count and survive the end of the warning, until
    // SpeedDeviationReset clears them.
    EXPECT_EQ(Spd().deviationTotal, 240);
    EXPECT_EQ(Spd().agreeTotal, 120);

    // SetUp fills the image with zeros, so the byte is given a value first; otherwise the check
    // for 0 would prove nothing.
    eeImage[428] = 7;
    SpeedDeviationReset();
    EXPECT_EQ(Spd().deviationTotal, 0);
    EXPECT_EQ(eeImage[428], 0);
}

TEST_F(FwSpeedTest, SteeringCommandFrameAndChecksum)
{
    Rings().addressClaimed = true;
    Gps().fix.quality = '3';
    Spd().steerStatus = 0x01;
    Spd().crossTrackWord = 32000;
    Spd().headingError = 0;
    Spd().steerCommandDue = true;
    CcdTransmitStep();
    // 32000 is 0x7D00, sent high byte first, and a heading error of 0 is sent as 0x6400. The last
    // byte is the XOR of those before it: 0x64 ^ 0x01 ^ 0x7D ^ 0x00 ^ 0x64 ^ 0x00 = 0x7C.
    EXPECT_EQ(Pending(), (Bytes{0x64, 0x01, 0x7D, 0x00, 0x64, 0x00, 0x7C}));
    EXPECT_FALSE(Spd().steerCommandDue);

    const std::uint8_t* can = TxPeek();
    ASSERT_NE(can, nullptr);
    // The same command is also queued for CAN, with both words low byte first and without the XOR
    // byte.
    EXPECT_EQ(Bytes(can + 6, can + 14), (Bytes{0x77, 0x01, 0x00, 0x00, 0x7D, 0x00, 0x64, 0xFF}));

    // Limited to 90 degrees, and with the curvature byte in the checksum.
    Drain();
    Spd().headingError = 20000;
    Spd().steeringCaps = 0x01;
    Spd().curvature = 0x55;
    Spd().steerStatus = 0x0C;
    Gps().fix.quality = '2';
    Spd().steerCommandDue = true;
    CcdTransmitStep();
    const Bytes frame = Pending();
    ASSERT_EQ(frame.size(), 8u);
    EXPECT_EQ(frame[1], 0x00) << "bits 2 and 3 need quality 3";
    // The limit of 90 degrees gives 0x9100, which is 11520 above the 0x6400 for zero, or 128
    // counts for each degree. The size of 8 comes from the curvature byte, which the capability
    // bit adds.
    EXPECT_EQ(frame[4], 145);
    EXPECT_EQ(frame[5], 0);
    EXPECT_EQ(frame[6], 0x64 ^ 0x00 ^ 0x7D ^ 0x00 ^ 145 ^ 0x00 ^ 0x55);

    Drain();
    // With both requests due, the two-byte short frame goes out before the full command.
    Spd().steerShortDue = true;
    Spd().steerCommandDue = true;
    CcdTransmitStep();
    EXPECT_EQ(Pending(), (Bytes{0x64, 0x00}));
}

TEST_F(FwSpeedTest, OneShotFramesGoOutOneAPassWhileTheBusIsFree)
{
    GpsSpeedFrameRequest(0x0A, 0x64);
    Spd().unitsFrameDue = true;
    eeImage[443] = 1;
    CcdTransmitStep();
    EXPECT_EQ(Pending(), (Bytes{0x24, 0x0A, 0x64}));
    // The first frame is still waiting, so this pass sends nothing. The units request must stay
    // set, or the frame would be lost.
    CcdTransmitStep();
    EXPECT_TRUE(Spd().unitsFrameDue) << "busy transmitter keeps the request";
    Drain();
    CcdTransmitStep();
    EXPECT_EQ(Pending(), (Bytes{0xBC, 0x80, 0x80}));

    // Without a source the speed request repeats until 0x7A answers it.
    Drain();
    SpeedRequestCheck();
    CcdTransmitStep();
    EXPECT_EQ(Pending(), (Bytes{0x72, 0, 0, 0, 0, 0}));
    Drain();
    // Asks again although the request has just gone out, because no reply has been seen. Once
    // speedReplySeen is set, the same call leaves the request off.
    SpeedRequestCheck();
    EXPECT_TRUE(Spd().speedRequestDue);
    Frame({0x7A});
    Spd().speedRequestDue = false;
    Spd().speedReplySeen = true;
    SpeedRequestCheck();
    EXPECT_FALSE(Spd().speedRequestDue);
}

}  // namespace
