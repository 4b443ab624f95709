/*
 * Feeds received messages to the firmware's command table and checks what they leave in the
 * steering, guidance, GPS and EEPROM state and in the transmit ring. Command dispatches one record
 * at once, and Sent then drains the frames it caused, so a step is judged alone only if the ring
 * was emptied before it. The state is global and outlives a test, which is why the fixture resets
 * it first and some tests reset further modules themselves. Some tests call text, alarm list or
 * position functions directly.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "KXD4/FwLightbar.hpp"
#include "KXD4/Eeprom.hpp"
#include "KXD4/FwCurve.hpp"
#include "KXD4/FwDiag.hpp"
#include "KXD4/FwGps.hpp"
#include "KXD4/FwGuidance.hpp"
#include "KXD4/FwLightbar.hpp"
#include "KXD4/FwTrack.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwNodes.hpp"
#include "KXD4/FwRings.hpp"
#include "KXD4/FwRunQueue.hpp"
#include "KXD4/FwSetupMode.hpp"
#include "KXD4/FwSetupScreens.hpp"
#include "KXD4/FwLinePage.hpp"
#include "KXD4/FwSpeed.hpp"
#include "KXD4/FwStatus.hpp"
#include "KXD4/IO_NRV.hpp"
#include "OSWrapper/MsgQ.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

class FwStatusTest : public ::testing::Test {
protected:
    // Also called by one test between its cases to start afresh. The EEPROM image is zeroed before
    // the modules are reset, and the machine type is written afterwards to both the image and the
    // running copy, since the zeroing would wipe it.
    void SetUp() override
    {
        OSWrapperInit();
        eeImage.fill(0);
        NRVReset();
        FwReset();
        RingsResetAll();
        NodesResetAll();
        GpsReset();
        SpeedReset();
        RunQueueReset();
        GuidanceReset();
        StatusReset();
        Rings().addressClaimed = true;
        eeImage[EE_MACHINE_TYPE] = 0x30;
        Fw().machineType = 0x30;
    }

    // A record [source][n][command][parameters] through the command table.
    static void Command(std::uint8_t source, std::uint8_t command, const Bytes& params)
    {
        record_ = {source, static_cast<std::uint8_t>(params.size() + 1), command};
        record_.insert(record_.end(), params.begin(), params.end());
        // gCurMsg points into record_, so the bytes must outlive this function. That is why
        // record_ is static; the next call overwrites it.
        gCurMsg = record_.data();
        gCurNode = nullptr;
        gCurRing = 0;
        CmdDispatch();
    }
    // The data bytes of every frame waiting in the transmit ring.
    static std::vector<Bytes> Sent()
    {
        std::vector<Bytes> frames;
        // Reading empties the ring, so a second call returns only frames queued since the first.
        // The data length sits in the upper half of byte 5 (0x70 means seven bytes) and the data
        // starts at byte 6. The bytes are copied before TxPop gives the entry up.
        while (const std::uint8_t* r = TxPeek()) {
            frames.emplace_back(r + 6, r + 6 + (r[5] >> 4));
            TxPop();
        }
        return frames;
    }
    static inline Bytes record_;
};

// The expected states fit the even bits of the parameter packed together: 0x54 has bits 2, 4 and
// 6, giving 2 + 4 + 8 = 14, and 0x10 has bit 4, giving 4.
TEST_F(FwStatusTest, EngagingAndReleasingTheSteeringPlaysTheirPatternsOnce)
{
    Command(30, 0x76, {0x54});
    EXPECT_EQ(SteerState(), 14);
    EXPECT_EQ(NRV().soundPattern, 9);
    NRV().soundPattern = 0;
    Command(30, 0x76, {0x54});
    EXPECT_EQ(NRV().soundPattern, 0) << "the same state plays nothing";
    Command(30, 0x76, {0x10});
    EXPECT_EQ(SteerState(), 4);
    EXPECT_EQ(NRV().soundPattern, 10);

    // Odd bits make the message malformed.
    NRV().soundPattern = 0;
    // This is 0x54 with bit 1 added. The whole message is dropped, so the state stays 4 instead of
    // going to 14.
    Command(30, 0x76, {0x56});
    EXPECT_EQ(SteerState(), 4);
    EXPECT_EQ(NRV().soundPattern, 0);
}

// Only the machine type in the EEPROM image is changed; the running copy keeps the 0x30 from
// SetUp.
TEST_F(FwStatusTest, WithoutGuidanceConfiguredTheStateIsOnlyStored)
{
    eeImage[EE_MACHINE_TYPE] = 0x01;
    Command(30, 0x76, {0x54});
    EXPECT_EQ(SteerState(), 14);
    EXPECT_EQ(NRV().soundPattern, 0);
    EXPECT_EQ(Status().steerPrevious, 14);
}

// In this longer form the third parameter holds the flags and the fourth the steering state. Flags
// of 255 mean no value, so steerFlags keeps the 0x02 of the message before.
TEST_F(FwStatusTest, ExtendedStatusAsksForVersionsAndKeepsFlagsOn255)
{
    Command(30, 0x76, {0x00, 0, 0x02, 112, 0, 0, 0});
    const auto frames = Sent();
    ASSERT_EQ(frames.size(), 1u);
    // The last two bytes name the wanted answer: 242 is 0xF2, the command under which the versions
    // arrive below, and 3 is the first parameter of that answer.
    EXPECT_EQ(frames[0], (Bytes{0xF1, 0, 0x00, 0xEF, 0x00, 242, 3}));
    EXPECT_EQ(Spd().steeringState, 112);
    Command(30, 0x76, {0x00, 0, 255, 113, 0, 0, 0});
    EXPECT_EQ(Status().steerFlags, 0x02);
    EXPECT_EQ(Sent().size(), 1u) << "asked again while unanswered";
    // With the versions known nobody asks again.
    Command(30, 0xF2, {3, 1, 7});
    Command(30, 0x76, {0x00, 0, 0x0A, 113, 0, 0, 1});
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(Guidance().recentreRequest);
}

// The 0x52 frame closes a set and triggers the check, even when it arrives alone. In the first
// round the position and the 0x51 frame came before it, which gives the two bits of 0x09.
TEST_F(FwStatusTest, AnIncompleteReceiverSetIsBroadcastWithItsMask)
{
    CanIn().gpsReceived = CanInputs::kGpsPosition;
    Command(28, 0x51, {1, 2, 3, 4, 5, 6, 7});
    Command(28, 0x52, {1, 2, 3, 4, 5, 6, 7});
    auto frames = Sent();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], (Bytes{0x4E, 3, 0x09, 0}));
    EXPECT_EQ(Status().incompleteSets, 1u);
    EXPECT_FALSE(Status().setComplete);
    // The mask starts again: a 0x52 alone reports only the ISO parts.
    CanIn().gpsReceived = 0;
    Command(28, 0x52, {1});
    frames = Sent();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], (Bytes{0x4E, 3, 0x00, 0}));
    // Frames from another sender are not the receiver's.
    Command(29, 0x51, {1});
    EXPECT_EQ(Status().partMask, 0);
}

// A complete set takes two steps to become the fix: GuidancePositionIntake takes it, once, and
// GpsWatch then puts it into Gps().fix. Quality and differential state arrive as the numbers 4 and
// 2 and end up as the characters '4' and '2'.
TEST_F(FwStatusTest, ACompleteReceiverSetBecomesTheNextPosition)
{
    CanIn().gpsReceived = 7;
    // Coordinates travel in steps of 1e-7 degrees with 210 degrees added, so western and southern
    // values stay positive. 52 degrees becomes 2620000000, which fits 32 bits only unsigned.
    const std::uint32_t lat = static_cast<std::uint32_t>((52.0 + 210.0) * 1e7);
    const std::uint32_t lon = static_cast<std::uint32_t>((10.0 + 210.0) * 1e7);
    for (unsigned i = 0; i < 4; ++i) {
        CanIn().gps[0][i] = static_cast<std::uint8_t>(lat >> (8 * i));
        CanIn().gps[0][4 + i] = static_cast<std::uint8_t>(lon >> (8 * i));
    }
    CanIn().gps[1][3] = 1;
    CanIn().gps[1][4] = 1;
    Command(28, 0x51, {0, 0, 0, 0, 0, 0, 0});
    // Quality and differential state of the fix.
    Command(28, 0x52, {4, 2, 0, 0, 0, 0, 0});
    EXPECT_TRUE(Sent().empty());
    ASSERT_TRUE(Status().setComplete);
    ASSERT_TRUE(GuidancePositionIntake());
    GpsWatch();
    EXPECT_EQ(Gps().fix.quality, '4');
    EXPECT_EQ(Gps().fix.differential, '2');
    EXPECT_NEAR(Gps().fix.latitude, 52.0, 1e-6);
    EXPECT_FALSE(GuidancePositionIntake()) << "taken once";
}

// 0x4B carries two values: its upper half is the differential type 4, its lower half the signal
// 11.
TEST_F(FwStatusTest, ReceiverStatusFramesFillTheGpsStatus)
{
    Command(28, 0x53, {0, 0, 0x4B});
    EXPECT_EQ(RunQueue().receiver.diffType, 4);
    EXPECT_EQ(RunQueue().receiver.signal, 11);
    Command(28, 0x54, {0, 0, 0, 77});
    EXPECT_EQ(Status().correctionAge, 77);
    Command(30, 0xE1, {100});
    EXPECT_EQ(Status().correctionFrequency, 900u * 64u);
    Command(30, 0xE1, {225});
    EXPECT_EQ(Status().correctionFrequency, 0u);
}

// 0x08 carries the state in its top two bits (0x40 is 1, 0xC0 is 3), 0x5E in its lowest two. A
// redraw comes when 3 is left for 0 or 1, while going from 3 to 2 causes none.
TEST_F(FwStatusTest, RemoteSwitchesRedrawOnlyWhenLeavingThree)
{
    struct Case {
        std::uint8_t source, command, param;
        std::uint8_t state;
        bool redraw;
        std::uint8_t hold;
    };
    // The rows form one sequence, each starting from the state the row before left, so they cannot
    // be reordered. The last row would give 3 if it came from 246; from 45 the state stays 0.
    const Case cases[] = {
        {246, 0x08, 0x40, 1, true, 5},   // from 3 to 1
        {246, 0x08, 0xC0, 3, false, 0},  // back to 3
        {30, 0x5E, 0x02, 2, false, 0},   // from 3 to 2: bit 1 kept
        {30, 0x5E, 0x03, 3, false, 0},
        {30, 0x5E, 0x00, 0, true, 7},
        {45, 0x08, 0xC0, 0, false, 0},   // 0x08 from anybody but 246
    };
    for (const Case& c : cases) {
        Spd().guidanceChoiceRedraw = false;
        Status().switchHold = 0;
        Command(c.source, c.command, {c.param, c.param});
        EXPECT_EQ(Spd().remoteValue, c.state) << int(c.param);
        EXPECT_EQ(Spd().guidanceChoiceRedraw, c.redraw) << int(c.param);
        EXPECT_EQ(Status().switchHold, c.hold) << int(c.param);
    }
}

TEST_F(FwStatusTest, AddressLinesHaveThreeDigitsAndTwoBlanks)
{
    char line[80];
    char second[80];
    AddressLineText(7, line, second);
    EXPECT_EQ(std::string(line), "007  ");
    EXPECT_EQ(std::string(second), "");
    AddressLineText(255, line, second);
    EXPECT_EQ(std::string(line), "255  ");
}

// A list entry is two bytes, the code first. Clearing zeroes the matching entries in place and
// does not close up the list. Group 1 takes 50, 40 and 61, group 0 then takes 90 and 12, and 47
// and 55 outlast both.
TEST_F(FwStatusTest, ClearingAlarmCodesByGroup)
{
    const std::uint8_t codes[8] = {47, 50, 40, 61, 55, 90, 0, 12};
    for (unsigned i = 0; i < 8; ++i) {
        eeImage[EE_DIAG_LIST + 2 * i] = codes[i];
        eeImage[EE_DIAG_LIST + 2 * i + 1] = codes[i] == 0 ? 0 : 1;
    }
    AlarmCodesClear(1);
    const std::uint8_t afterGroup1[8] = {47, 0, 0, 0, 55, 90, 0, 12};
    for (unsigned i = 0; i < 8; ++i)
        EXPECT_EQ(eeImage[EE_DIAG_LIST + 2 * i], afterGroup1[i]) << i;
    AlarmCodesClear(0);
    const std::uint8_t afterGroup0[8] = {47, 0, 0, 0, 55, 0, 0, 0};
    for (unsigned i = 0; i < 8; ++i)
        EXPECT_EQ(eeImage[EE_DIAG_LIST + 2 * i], afterGroup0[i]) << i;
}

// The first four rows each switch between two neighbouring texts. The last follows speedType: 7
// gives 352, 3 gives 134 and the reset value gives 131.
TEST_F(FwStatusTest, StatusPageRowsFollowTheirSources)
{
    using Texts = std::array<std::uint16_t, 5>;
    EXPECT_EQ(StatusPageTexts(), (Texts{123, 126, 128, 130, 131}));
    CanIn().inWork = true;
    Spd().speedSources = kSrcOwnWheel | kSrcReply;
    Rings().transmitDisabled = true;
    Spd().speedType = 7;
    EXPECT_EQ(StatusPageTexts(), (Texts{124, 125, 127, 129, 352}));
    Spd().speedType = 3;
    EXPECT_EQ(StatusPageTexts()[4], 134);
}

// Both functions write to the same hexText, so a result must be read before the next call. The
// second drops the top four bits of its value.
TEST_F(FwStatusTest, HexTexts)
{
    HexByteText(0x0A);
    EXPECT_EQ(std::string(Status().hexText), "0A");
    Hex12Text(0xF3C7);
    EXPECT_EQ(std::string(Status().hexText), "3C7");
}

// A request from 252 or 210 leaves only flag 0x04 standing; from 30 or 128 the flags stay as they
// are.
TEST_F(FwStatusTest, AnIdentificationRequestFromTheSharingPartnersClearsTheControllerFlags)
{
    for (const std::uint8_t from : {30, 252, 210, 128}) {
        SCOPED_TRACE(int(from));
        Status().steerFlags = 0x0F;
        Command(from, 0x2C, {});
        EXPECT_EQ(Status().steerFlags, from == 252 || from == 210 ? 0x04 : 0x0F);
        EXPECT_FALSE(Sent().empty()) << "the request is still answered";
    }
}

// valueX is the trace of a draw: it is zeroed before each message and reads 160 afterwards if the
// value was drawn.
TEST_F(FwStatusTest, AChangedHelmsureValueIsRedrawnOnlyOnItsShownPage)
{
    SetupModeReset();
    Fw().mode = 2;
    Fw().setupState = 9;
    SetupMode().helmsureStep = 1;
    struct Case {
        std::uint8_t flags;
        std::uint8_t value;
        std::uint8_t step;
        bool drawn;
    };
    // The rows build on each other: the second repeats 42 and draws nothing, the third brings 43
    // and draws. The last changes the step, which leaves the page.
    for (const Case c : {Case{0, 42, 1, true}, Case{1, 42, 1, false}, Case{1, 43, 1, true}, Case{0, 50, 1, false},
                         Case{1, 44, 2, false}}) {
        SCOPED_TRACE(int(c.value));
        SetupMode().helmsureStep = c.step;
        Rings().valueX = 0;
        Command(30, 0xF2, {1, c.flags, c.value});
        EXPECT_EQ(Rings().valueX == 160, c.drawn);
    }
    EXPECT_EQ(Status().controllerHelmsure, 44);
    // Outside the page nothing is drawn.
    Fw().setupState = 0;
    Rings().valueX = 0;
    Command(30, 0xF2, {1, 1, 45});
    EXPECT_EQ(Rings().valueX, 0);
    SetupModeReset();
}

// The hold needs both the controller flag 0x04 and a configuration of 0x30 or 0x90. The open
// definition ends in every row, whether readiness is held or not.
TEST_F(FwStatusTest, ThePartnersTrackEndsADefinitionAndHoldsReadinessOnlyOnLinesAndCircles)
{
    struct Case {
        std::uint8_t config;
        std::uint8_t flags;
        bool held;
    };
    for (const Case c : {Case{0x30, 0x04, true}, Case{0x90, 0x04, true}, Case{0x50, 0x04, false},
                         Case{0x30, 0x00, false}}) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.config) << " " << int(c.flags));
        GuidanceReset();
        TrackReset();
        eeImage[468] = c.config;
        // A line in every slot, so that the one selected again is current.
        const double lat = 52.0;
        const float north = 1.0F;
        for (std::size_t slot = 1; slot <= 5; ++slot) {
            // A slot record takes 24 bytes: latitude and longitude as doubles, then two floats for
            // the direction. Slot 1 therefore starts at 96. The 52.0 serves for both coordinates.
            std::memcpy(eeImage.data() + 72 + 24 * slot, &lat, 8);
            std::memcpy(eeImage.data() + 80 + 24 * slot, &lat, 8);
            std::memcpy(eeImage.data() + 88 + 24 * slot, &north, 4);
        }
        Status().steerFlags = c.flags;
        Lightbar().gShownTrackNo = 7;
        Track().lineBeingDefined = true;
        Track().defineState = 1;
        Command(252, 0x4F, {17, 0, 3});
        EXPECT_EQ(Track().sharingLevel, 3);
        EXPECT_FALSE(Track().lineBeingDefined);
        EXPECT_EQ(Track().defineState, 0);
        ASSERT_TRUE(Guidance().lineValid);
        EXPECT_EQ(Guidance().steerHoldOff, c.held ? 5 : 0);
    }
    // The same track again holds nothing.
    Guidance().steerHoldOff = 0;
    eeImage[468] = 0x30;
    Status().steerFlags = 0x04;
    Command(252, 0x4F, {17, 0, 3});
    EXPECT_EQ(Guidance().steerHoldOff, 0);
}

// There are two separate effects. The first extended status sets gTrackLost in every row, but
// gWarnCheckSpeed is cleared only for modes 112 and 127, not for 100 or 128, and not when flag
// 0x04 is set.
TEST_F(FwStatusTest, TheFirstExtendedStatusRestartsTheCurveGuidanceAndReleasingClearsItsWarnings)
{
    struct Case {
        std::uint8_t mode;
        std::uint8_t flags;
        bool subStatesReset;
    };
    for (const Case c : {Case{112, 0x00, true}, Case{127, 0x02, true}, Case{112, 0x04, false}, Case{100, 0x00, false},
                         Case{128, 0x00, false}}) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << " " << int(c.flags));
        // Makes the next extended status count as the first again.
        StatusReset();
        gWarnCheckSpeed = 77;
        gTrackLost = 0;
        Command(30, 0x76, {0x00, 0, c.flags, c.mode, 0, 0, 0});
        EXPECT_EQ(gWarnCheckSpeed, c.subStatesReset ? 0 : 77);
        EXPECT_EQ(gTrackLost, 1) << "the curve guidance starts over";
        // Only the first extended status does it.
        gWarnCheckSpeed = 77;
        gTrackLost = 0;
        Command(30, 0x76, {0x00, 0, c.flags, c.mode, 0, 0, 0});
        EXPECT_EQ(gWarnCheckSpeed, 77);
        EXPECT_EQ(gTrackLost, 0);
        (void)Sent();
    }
    // Leaving the engaged state takes the curve warnings down.
    Command(30, 0x76, {0x54});
    gWarnEndOn = 1;
    gWarnTurnOn = 1;
    Command(30, 0x76, {0x54});
    EXPECT_EQ(gWarnEndOn, 1) << "still engaged";
    Command(30, 0x76, {0x10});
    EXPECT_EQ(gWarnEndOn, 0);
    EXPECT_EQ(gWarnTurnOn, 0);
}

} // namespace

TEST_F(FwStatusTest, APartnersNewTrackResetsTheEngagementOnlyWhenTheShownTrackDiffers)
{
    LightbarReset();
    const auto engaged = [] {
        Gps().engageCount = {5, 7};
        Gps().engageHistoryCount = {15, 15};
    };
    engaged();
    Lightbar().gShownTrackNo = 0;
    Command(129, 0x4F, {17, 0, 3});
    EXPECT_EQ(Gps().engageCount[0], 5) << "the shown track is the selected one";

    engaged();
    Lightbar().gShownTrackNo = 2;
    Command(129, 0x4F, {17, 0, 4});
    EXPECT_EQ(Gps().engageCount[0], 0);
    EXPECT_EQ(Gps().engageCount[1], 0);
    EXPECT_EQ(Gps().engageHistoryCount[0], 0);
    EXPECT_EQ(Lightbar().gShownTrackNo, 1000);
    EXPECT_EQ(Guidance().steerHoldOff, 0) << "the engage hold needs a straight line or circle current";

    // A repeated number is ignored even though gShownTrackNo, now 1000, differs from it. The shown
    // track matters only when the partner's number is new.
    engaged();
    Command(129, 0x4F, {17, 0, 4});
    EXPECT_EQ(Gps().engageCount[1], 7) << "the same track again changes nothing";
}

namespace {

// The number in byte 1 must be compared too, as an incomplete receiver set goes out in the same
// four-byte 0x4E form with 3 there.
bool Alarm240Sent(const std::vector<Bytes>& frames)
{
    for (const Bytes& f : frames)
        if (f.size() == 4 && f[0] == 0x4E && f[1] == 240)
            return true;
    return false;
}

} // namespace

// The alarm needs an engaged state from the message before and a running hold; with only one of
// them the line and its offset of 120 stay. The first message of each case merely sets that
// earlier state.
TEST_F(FwStatusTest, ControllerAt240DuringALineHoldRaisesAlarm240AndDropsTheLine)
{
    struct Case {
        const char* name;
        std::uint8_t firstState;
        std::uint8_t holdOff;
        bool alarm;
    };
    const Case cases[] = {
        {"engaged before, line hold running", 0x54, 5, true},
        {"engaged before, no hold", 0x54, 0, false},
        {"idle before, hold running", 0x00, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Guidance().lineValid = Guidance().lineUsable = true;
        Command(240, 0x76, {c.firstState});
        (void)Sent();
        Guidance().steerHoldOff = c.holdOff;
        Guidance().gOffset = 120;
        Command(240, 0x76, {c.firstState});
        EXPECT_EQ(Alarm240Sent(Sent()), c.alarm);
        EXPECT_EQ(Guidance().lineUsable, !c.alarm);
        EXPECT_EQ(Guidance().gOffset, c.alarm ? 0 : 120);
        EXPECT_FALSE(Status().alarm240Marker);
    }
}

// The block alone raises nothing: the first engaging message finds the controller idle before it,
// the second finds it engaged. Unlike the alarm in the test above, this one also sets
// alarm240Marker.
TEST_F(FwStatusTest, BlockedCcdSteeringWhileActiveRaisesAlarm240AndAFrameUnblocksIt)
{
    Guidance().lineValid = Guidance().lineUsable = true;
    Spd().steeringBlock = 1;
    Command(30, 0x76, {0x54});
    EXPECT_FALSE(Alarm240Sent(Sent())) << "no alarm before the controller was active";
    EXPECT_TRUE(Guidance().lineUsable);

    Command(30, 0x76, {0x54});
    EXPECT_TRUE(Alarm240Sent(Sent()));
    EXPECT_FALSE(Guidance().lineUsable);
    EXPECT_TRUE(Status().alarm240Marker);

    // The controller's steering state frame on the CCD bus lifts the block.
    Guidance().lineUsable = true;
    const std::uint8_t frame[] = {0xC7, 0x01, 0x00};
    CcdHandle(frame, sizeof frame);
    Command(30, 0x76, {0x54});
    EXPECT_FALSE(Alarm240Sent(Sent()));
    EXPECT_TRUE(Guidance().lineUsable);
    EXPECT_FALSE(Status().alarm240Marker);
}

// The last two parameters form the track number as high * 16 + low: {17, 2, 4} gives 36, {17, 1,
// 4} gives 20, and {17, 0, 3} gives 3, which is below 16.
TEST_F(FwStatusTest, ThePagesShowingATrackFollowThePartnersTrack)
{
    TrackReset();
    SetupScreensReset();
    LinePageReset();
    // SETUP, the guidance page in straight mode while tracks are shared.
    Fw().mode = 2;
    SetupScreens().screen = 2;
    SetupScreens().liveMode = 0x30;
    eeImage[kEeTrackNumber] = 7;
    Command(129, 0x4F, {17, 2, 4});
    EXPECT_EQ(Track().sharingLevel, 36);
    EXPECT_EQ(eeImage[kEeTrackNumber], 36);

    // Not shared (below 16) the page shows slots, not a track number.
    Command(129, 0x4F, {17, 0, 3});
    EXPECT_EQ(eeImage[kEeTrackNumber], 36);

    // In pivot mode the page shows no track.
    SetupScreens().liveMode = 0x50;
    // This is track 40, shared and new, so only the pivot mode keeps the stored 36.
    Command(129, 0x4F, {17, 2, 8});
    EXPECT_EQ(eeImage[kEeTrackNumber], 36);

    // INFO with the line page on its keys: the page turns to that line.
    SetupScreensReset();
    Fw().mode = 1;
    Nodes().infoState = 6;
    LinePage().state = 2;
    LinePage().lineSel = 1;
    Command(129, 0x4F, {17, 1, 4});
    EXPECT_EQ(LinePage().lineSel, 20);
    EXPECT_EQ(LinePage().state, 0) << "redrawn for the new line";
    // While a number is typed the page is left alone.
    LinePage().state = 6;
    Command(129, 0x4F, {17, 1, 5});
    EXPECT_EQ(LinePage().lineSel, 20);
    Nodes().infoState = 0;
    LinePageReset();
    TrackReset();
}
