/*
 * Drives the SETUP mode as an operator would, one key per pass, and checks the state number, the
 * stored settings and the bus frames that result. Most tests bring up the setup list or jump
 * straight to a machine setup step, then press row keys and digits through Step. Another
 * controller takes part through a registered address, whose page the display opens, feeds with
 * keys and asks to close. Several tests run SetUp again for each case, because the settings,
 * states and frame counters are global and would otherwise carry over.
 */
#include "PageFixture.hpp"

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwAreas.hpp"
#include "KXD4/FwModes.hpp"
#include "KXD4/FwNodes.hpp"
#include "KXD4/FwNumbers.hpp"
#include "KXD4/FwSetupMode.hpp"
#include "KXD4/FwSetupScreens.hpp"
#include "KXD4/FwSpeed.hpp"
#include "KXD4/FwStatus.hpp"
#include "KXD4/IO_NRV.hpp"

#include <gtest/gtest.h>

namespace {

class SetupModeTest : public PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        SetupModeReset();
        SetupScreensReset();
        SpeedReset();
        StatusReset();
        ModesResetAll();
        LoadShipped();
        Fw().mode = 2;
        Fw().modePrevious = 2;
        Fw().setupState = 0;
    }
    // One pass of the SETUP mode with the key, then the local queue drained.
    static void Step(char key = 0)
    {
        Press(SetupModeStep, key);
        // Marks the next pass as a continuation of the mode. Any other previous mode makes the
        // pass count as an entry, which starts the list anew.
        Fw().modePrevious = 2;
        Drain();
    }
    static void DrawList()
    {
        // The list is built over several passes, so keyless steps are made until it reports ready,
        // 20 at most. The ASSERT checks the state only and, being in a helper, does not stop the
        // calling test.
        for (int i = 0; i < 20 && !(Fw().setupState == 2 && SetupMode().listReady); ++i)
            Step();
        ASSERT_EQ(Fw().setupState, 2);
    }
    static void SteeringController(bool on)
    {
        // Clears all four bytes from 504 before setting the first, so nothing left by an earlier
        // case counts as a steering controller. The capability bit has to agree with them.
        for (std::size_t i = 0; i < 4; ++i)
            eeImage[504 + i] = 0;
        eeImage[504] = on ? 1 : 0;
        Spd().steeringCaps = on ? 0x02 : 0;
    }
};

TEST_F(SetupModeTest, TheListShowsTheGuidanceEntryTheControllersWithSetupPagesAndTheOwnMenu)
{
    struct Case {
        bool setupPages;  // the controller at 40 offers setup pages
        bool steering;
        std::uint8_t controllerKey;  // 0 none
        std::uint8_t ownKey;
        std::uint8_t helmsureKey;
    };
    // Row keys are handed out without gaps, starting at 5 for guidance (key A). A controller with
    // setup pages takes 6 and moves the own menu to 7; Helmsure always follows the own menu.
    static const Case kCases[] = {
        {false, false, 0, 6, 0},
        {true, false, 6, 7, 0},
        {false, true, 0, 6, 7},
        {true, true, 6, 7, 8},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.setupPages << c.steering);
        SetUp();
        Register(40, "Sprayer", c.setupPages ? 0x01 : 0x04);
        SteeringController(c.steering);
        // The result is dropped on purpose: the call empties the collected frames, so the count
        // below covers only the next step.
        Sent();
        // A previous mode other than 2 makes the next pass an entry into SETUP, which is what
        // sends the opening frame to all.
        Fw().modePrevious = 3;
        Step();
        const auto opened = SentWith(0x04);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].data, (std::vector<std::uint8_t>{0x04, 1, 0}));
        EXPECT_EQ(opened[0].destination, 255);
        DrawList();
        const SetupModeState& setup = SetupMode();
        EXPECT_EQ(setup.guidanceRowKey, 5);
        EXPECT_EQ(setup.ownRowKey, c.ownKey);
        EXPECT_EQ(setup.helmsureRowKey, c.helmsureKey);
        for (std::uint8_t row = 0; row < 6; ++row)
            EXPECT_EQ(setup.listRowAddress[row], row + 5 == c.controllerKey ? 40 : 255) << int(row);
        // One page only: P does nothing.
        Step('P');
        EXPECT_EQ(Fw().setupState, 2);
        EXPECT_EQ(setup.listPage, 1);
    }
}

TEST_F(SetupModeTest, TheListRowsOpenTheirPages)
{
    Register(40, "Sprayer", 0x01);
    SteeringController(true);
    DrawList();
    Step('A');
    EXPECT_EQ(Fw().setupState, 7);
    Step();  // the guidance page is built
    EXPECT_EQ(SetupScreens().screen, 2);
    Step('G');
    // G only asks to leave; the state returns to 1 on the pass after it. S on the Helmsure page
    // below returns in the same pass.
    Step();
    EXPECT_EQ(Fw().setupState, 1);  // the list again
    DrawList();
    Step('D');  // A guidance, B the sprayer, C the own menu, D Helmsure
    EXPECT_EQ(Fw().setupState, 9);
    Step('S');
    EXPECT_EQ(Fw().setupState, 1);  // back to the list, started at once
    DrawList();
    Sent();
    Step('B');
    EXPECT_EQ(Fw().setupState, 3);
    EXPECT_EQ(Nodes().pageOwner, 40);
    const auto open = SentWith(0x04);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].destination, 40);
    EXPECT_EQ(open[0].data, (std::vector<std::uint8_t>{0x04, 2, 0}));
    // While a controller owns the page, D is no longer a list row: it is passed on to that
    // controller as a key frame.
    Step('D');
    const auto forwarded = SentWith(0x03);
    ASSERT_EQ(forwarded.size(), 1u);
    EXPECT_EQ(forwarded[0].data, (std::vector<std::uint8_t>{0x03, 'D'}));
}

TEST_F(SetupModeTest, LeavingAControllerPageWaitsForItsAgreementOr32Frames)
{
    enum class Answer { agree, refuse, none };
    for (const Answer answer : {Answer::agree, Answer::refuse, Answer::none}) {
        SCOPED_TRACE(static_cast<int>(answer));
        SetUp();
        Register(40, "Sprayer", 0x01);
        SteeringController(false);
        DrawList();
        Step('B');
        ASSERT_EQ(Fw().setupState, 3);
        Sent();
        Fw().modeRequest = 0;
        Step('R');
        const auto close = SentWith(0x05);
        ASSERT_EQ(close.size(), 1u);
        EXPECT_EQ(close[0].data, (std::vector<std::uint8_t>{0x05, 2}));
        EXPECT_EQ(close[0].destination, 40);
        // One frame short of the limit, so the close request is still open. The cast keeps the
        // 16-bit counter wrapping as it does in operation.
        NRV().frameCounter = static_cast<std::uint16_t>(NRV().frameCounter + 31);
        Step();
        EXPECT_EQ(Fw().modeRequest, 0);  // still waiting
        EXPECT_EQ(Nodes().pageOwner, 40);
        if (answer == Answer::agree)
            Modes().answer = 1;
        else if (answer == Answer::refuse)
            Modes().answer = 2;
        else
            NRV().frameCounter = static_cast<std::uint16_t>(NRV().frameCounter + 1);
        Step();
        if (answer == Answer::refuse) {
            EXPECT_EQ(Fw().modeRequest, 0);
            EXPECT_EQ(Nodes().pageOwner, 40);
            Sent();
            Step('C');  // keys go to the controller again
            EXPECT_EQ(SentWith(0x03).size(), 1u);
        } else {
            EXPECT_EQ(Fw().modeRequest, 3);
            EXPECT_EQ(Nodes().pageOwner, 255);
            const auto closed = SentWith(0x05);
            ASSERT_EQ(closed.size(), 1u);
            EXPECT_EQ(closed[0].data, (std::vector<std::uint8_t>{0x05, 3}));
        }
    }
}

TEST_F(SetupModeTest, TheHelmsureValueKeepsWithinTheReportedRangeOr250)
{
    struct Case {
        bool range;
        const char* typed;
        bool accepted;
    };
    // Without a reported range the upper limit is 250. With 100 to 255 reported, that range
    // replaces it, so 251 is accepted and 99 is not; 255 shows that the maximum itself is allowed.
    static const Case kCases[] = {
        {false, "251", false}, {false, "250", true}, {true, "251", true},
        {true, "255", true},   {true, "99", false},  {true, "256", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.range << " " << c.typed);
        SetUp();
        SteeringController(true);
        SetupMode().helmsureRange = c.range;
        SetupMode().helmsureMin = 100;
        SetupMode().helmsureMax = 255;
        Spd().helmsureValue = 7;
        DrawList();
        // No controller is registered here, so Helmsure sits on key C and not on D as in the test
        // of the list rows.
        Step('C');
        ASSERT_EQ(Fw().setupState, 9);
        Step();
        Step('A');
        for (const char* d = c.typed; *d != 0; ++d)
            Step(*d);
        Step('G');
        if (c.accepted) {
            EXPECT_EQ(Spd().helmsureValue, std::stoi(c.typed));
            EXPECT_TRUE(Status().helmsureSendPending);
            EXPECT_EQ(Fw().setupState, 0);
            EXPECT_FALSE(SetupMode().rangeErrorShown);
        } else {
            EXPECT_TRUE(SetupMode().rangeErrorShown);
            EXPECT_FALSE(Status().helmsureSendPending);
            EXPECT_EQ(Fw().setupState, 9);  // the entry stays open
            EXPECT_TRUE(SetupMode().entryActive);
        }
    }
}

TEST_F(SetupModeTest, TheMachineWidthIsTakenInCentimetres)
{
    struct Case {
        bool metric;
        const char* typed;
        std::uint16_t cm;
    };
    // Both entries mean the same width: 19.69 feet times 30.48 is 600.15, stored as 600
    // centimetres.
    static const Case kCases[] = {{true, "6.00", 600}, {false, "19.69", 600}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.typed);
        SetUp();
        eeImage[443] = c.metric ? 1 : 0;
        SetupMode().machineSetupStep = 0;
        Fw().setupState = 5;
        Step();
        Step('A');
        for (const char* d = c.typed; *d != 0; ++d)
            Step(*d);
        Step('B');
        // The width is stored low byte first: 600 is 0x0258, so byte 56 holds 0x58 and byte 57
        // holds 0x02.
        EXPECT_EQ(eeImage[56] | eeImage[57] << 8, c.cm);
        EXPECT_EQ(SetupMode().machineSetupStep, 1);
    }
}

TEST_F(SetupModeTest, TheWheelSpeedCalibrationRunsOrIsTypedWithoutAGroundSpeed)
{
    struct Case {
        bool metric;
        std::uint8_t sources;
        const char* typed;
        std::uint16_t stored;  // 0: E does not open the entry
        bool runs;
    };
    // The value is stored in hundredths of the non-metric entry, so 57.42 becomes 5742, while the
    // metric 3.57 is converted first and becomes 574, not 357. Source 0x04 blocks both the run and
    // the entry; source 0x08 blocks only the entry.
    static const Case kCases[] = {
        {false, 0x00, "57.42", 5742, true},
        {true, 0x00, "3.57", 574, true},
        {false, 0x04, "", 0, false},  // a CCD ground speed
        {false, 0x08, "", 0, true},   // a wheel speed: a run, no entry
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.metric << " " << int(c.sources));
        SetUp();
        eeImage[443] = c.metric ? 1 : 0;
        Spd().speedSources = c.sources;
        SetupMode().machineSetupStep = 3;
        Fw().setupState = 5;
        Sent();
        Step();
        const auto opened = SentWith(0x04);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].data, (std::vector<std::uint8_t>{0x04, 11, 0}));
        Step('C');
        EXPECT_EQ(Fw().calibrationRequested, c.runs);
        EXPECT_EQ(Spd().calStartFrameDue, c.runs);
        if (c.runs) {
            // The same key starts and ends the run, so the second press is made only where the
            // first one started something.
            Step('C');
            EXPECT_TRUE(Spd().calEndFrameDue);
            EXPECT_TRUE(Fw().calibrationFinished);
        }
        EXPECT_EQ(SetupMode().machineSetupStep, 4);
        // Cleared after the run, so a value found below can only come from the typed entry. Where
        // E opens nothing, the bytes must still be zero.
        eeImage[58] = eeImage[59] = 0;
        Step('E');
        for (const char* d = c.typed; *d != 0; ++d)
            Step(*d);
        Step('A');
        EXPECT_EQ(eeImage[58] | eeImage[59] << 8, c.stored);
        Sent();
        Step('G');
        const auto left = SentWith(0x04);
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left[0].data, (std::vector<std::uint8_t>{0x04, 11, 1}));
        EXPECT_EQ(SetupMode().machineSetupStep, 0);
    }
}

TEST_F(SetupModeTest, ChangedSettingsAreAnnouncedOnceTheDisplayPagesAreLeft)
{
    SettingsMarkChanged();
    // State 4 holds the announcement back without losing it: the change mark survives the first
    // call and is used up by the one made in state 2, which is why the third call sends nothing.
    Fw().setupState = 4;
    Areas().windowFlags = 0;
    Sent();
    SettingsChangeApply();
    EXPECT_TRUE(SentWith(0x62).empty());
    Fw().setupState = 2;
    SettingsChangeApply();
    const auto status = SentWith(0x62);
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0].destination, 255);
    EXPECT_TRUE(Spd().unitsFrameDue);
    EXPECT_EQ(Areas().windowFlags & 0x08, 0x08);
    SettingsChangeApply();
    EXPECT_TRUE(SentWith(0x62).empty());  // once
}

}  // namespace
