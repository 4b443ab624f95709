/*
 * Tests how the system goes to sleep, wakes, powers off and reads the ignition, on the simulated
 * board with a stepped clock. A test changes an input and polls; the poll posts an event, and the
 * system state task handles it on its own thread and moves the sleep state. The count of handled
 * events tells the test when the task has caught up, and clock steps then let its timed waits run
 * out. In a sleep the task stays blocked inside the fake power manager's Suspend() until the test
 * wakes it with a reason.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "ADCServ/ADCServ.hpp"
#include "Board/Board.hpp"
#include "Board/BoardIoctl.hpp"
#include "Board/BoardRegistry.hpp"
#include "CANController/CANControllerService.hpp"
#include "ISO11783/ISOStack.hpp"
#include "SystemState/LCDServ.hpp"
#include "SystemState/SysLED.hpp"
#include "SystemState/SystemState.hpp"
#include "SystemStateTestSupport.hpp"
#include "TestSupport/TempDir.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerClock.hpp"

namespace {

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);

// Atomic, as the hook can run on a task's thread while a test reads the count. It is global
// because the hook is a lambda without captures.
std::atomic<int> g_splashRedraws{0};

class SystemStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(BoardInit(m_root.Path()));
        // Must precede LCD_Init(), so that the brightness starts at 100 percent.
        ASSERT_TRUE(BoardRegSetDword("ControlPanel\\BackLight", "ACBacklightLevel", 255));
        TimerServiceSetClock(&m_clock);
        // The switched-power reading comes through the ISO stack's
        // controller driver from the CAN controller stand-in.
        ASSERT_EQ(CANControllerStart(), 0u);
        ASSERT_EQ(ISOInitStack(), 0u);
        ADC_Init();
        // The power manager and the redraw hook are installed before State_Init(), so the task
        // finds them from its first event on.
        State_SetPowerManager(&m_power);
        // The counter outlives the fixture, so each test starts it again from 0.
        g_splashRedraws = 0;
        State_SetSplashRedrawHook([] { ++g_splashRedraws; });
        ASSERT_EQ(LCD_Init(), 0u);
        ASSERT_EQ(State_Init(), 0u);
    }
    void TearDown() override
    {
        m_power.WakeForGood();  // a test that failed half-way leaves no task suspended
        // The state task ends before the power manager, the hook and the services it uses are
        // taken away.
        State_Exit();
        LCD_Exit();
        State_SetSplashRedrawHook(nullptr);
        State_SetPowerManager(nullptr);
        ADC_Exit();
        ISOShutdownStack();
        // Clears the failure switch in case a test stopped before doing so itself.
        CANControllerSetControlsFail(false);
        CANControllerStop();
        TimerServiceSetClock(nullptr);
        BoardRelease();
    }

    // Runs one poll of the system manager and waits until the task has
    // handled the event it posted, if any.
    void Poll(bool expectEvent)
    {
        // Read before the poll, so an event handled before the wait begins is not missed.
        const std::uint32_t before = State_GetHandledEventCount();
        State_PollIgnition();
        // Without an expected event this returns at once; the caller then has to give the task
        // time before checking that nothing happened.
        if (expectEvent) {
            ASSERT_TRUE(WaitFor([&] { return State_GetHandledEventCount() > before; }));
        }
    }
    // Use only while sleep is pending: in the normal state no event is handled for it and the wait
    // would fail.
    void MaintainPower()
    {
        const std::uint32_t before = State_GetHandledEventCount();
        State_MaintainPower();
        ASSERT_TRUE(WaitFor([&] { return State_GetHandledEventCount() > before; }));
    }
    // Ignition off until the task suspends through the power manager.
    void GoToSuspend()
    {
        BoardSimSetIgnition(false);
        Poll(true);
        ASSERT_EQ(State_GetSleepState(), SLEEP_PEND);
        m_clock.Advance(SS_SLEEP_WAIT_MS);
        // SLEEPING has to be seen before the next step, because the 200 ms pause only begins with
        // the sleep.
        ASSERT_TRUE(WaitFor([] { return State_GetSleepState() == SLEEPING; }));
        m_clock.Advance(200);  // the pause before the backlight goes off
        // Expects the first suspend of the test. On return the task is still held in Suspend()
        // until Wake() is called.
        ASSERT_TRUE(WaitFor([&] { return m_power.Suspends() == 1; }));
    }

    testsupport::TempDir m_root;
    SteppedClock m_clock{5000};
    FakePowerManager m_power;
};

}  // namespace

TEST_F(SystemStateTest, IgnitionOffSuspendsTwoSecondsAfterTheLastMaintainPower)
{
    EXPECT_TRUE(WaitFor([] { return LedShown() == Led::A; }));
    BoardSimSetIgnition(false);
    Poll(true);
    EXPECT_EQ(State_GetSleepState(), SLEEP_PEND);
    EXPECT_TRUE(WaitFor([] { return LedShown() == Led::Both; }));

    // The system manager keeps the power on while it stops the applications.
    for (int i = 0; i < 5; ++i) {
        // Five steps of 1 s add up to more than the 2 s wait, so the sleep would begin within the
        // loop if maintain-power did not restart the wait each time.
        m_clock.Advance(1000);
        MaintainPower();
    }
    // One 2 ms tick short of the wait, counted from the last maintain-power.
    m_clock.Advance(SS_SLEEP_WAIT_MS - 2);
    LetTasksRun();
    EXPECT_EQ(State_GetSleepState(), SLEEP_PEND);
    EXPECT_EQ(m_power.Suspends(), 0);

    // The applications have stopped: 2 s after the last maintain-power the
    // sleep begins.
    m_clock.Advance(2);
    ASSERT_TRUE(WaitFor([] { return State_GetSleepState() == SLEEPING; }));
    // The backlight is still on when the sleep begins and goes off only after the 200 ms pause.
    EXPECT_EQ(BoardSimGetBacklight().powerState, DEVICE_POWER_D0);
    m_clock.Advance(200);
    ASSERT_TRUE(WaitFor([&] { return m_power.Suspends() == 1; }));
    // Needs no wait of its own: the suspend comes last, so the backlight and the wake source are
    // already set when it is seen.
    EXPECT_EQ(BoardSimGetBacklight().powerState, DEVICE_POWER_D4);
    EXPECT_EQ(BoardSimGetWakeSources(), IGN_WAKE_SOURCE_IGNITION);
    EXPECT_TRUE(WaitFor([] { return LedShown() == Led::Dark; }));
    EXPECT_FALSE(State_IsTECUStateKnown());
    m_power.Wake(IGN_WAKE_REASON_IGNITION);
}

TEST_F(SystemStateTest, IgnitionBackOnWithinTheWaitReturnsToNormal)
{
    BoardSimSetIgnition(false);
    Poll(true);
    ASSERT_EQ(State_GetSleepState(), SLEEP_PEND);
    // 1.5 s of the 2 s have passed, so the sleep is still pending when the ignition returns.
    m_clock.Advance(1500);
    BoardSimSetIgnition(true);
    Poll(true);
    EXPECT_EQ(State_GetSleepState(), NORMAL);
    EXPECT_TRUE(WaitFor([] { return LedShown() == Led::A; }));
    // Far beyond the 500 ms that were left, so a wait that had not been cancelled would end in a
    // suspend here.
    m_clock.Advance(10000);
    LetTasksRun();
    EXPECT_EQ(m_power.Suspends(), 0);
    EXPECT_EQ(State_GetSleepState(), NORMAL);
}

TEST_F(SystemStateTest, WakeByIgnitionResumesAndIgnoresTheIgnitionForFivePolls)
{
    GoToSuspend();
    // The task is held in Suspend() at this point, so the count moves only after the wake.
    const std::uint32_t before = State_GetHandledEventCount();
    // Set before the wake, so the resumed task already finds the ignition on.
    BoardSimSetIgnition(true);
    m_power.Wake(IGN_WAKE_REASON_IGNITION);
    ASSERT_TRUE(WaitFor([&] { return State_GetHandledEventCount() > before; }));
    EXPECT_EQ(State_GetSleepState(), NORMAL);
    EXPECT_TRUE(WaitFor([] { return LedShown() == Led::A; }));
    EXPECT_EQ(g_splashRedraws, 1);
    EXPECT_EQ(BoardSimGetBacklight().powerState, DEVICE_POWER_D0);
    // Brightness comes back at 60 percent, not at the 100 it started with. The clock is not
    // stepped here, so this cannot be a ramp in 50 ms steps.
    EXPECT_TRUE(WaitFor([] { return LCD_GetBrightness() == 60 && LCD_IsBrightnessSettled(); }));
    EXPECT_EQ(m_power.PowerOffs(), 0);
    EXPECT_FALSE(State_IsSleepRequestActive()) << "the reading from before the sleep still counts";

    // The ignition drops again at once: five polls pass it by, the sixth sees it.
    BoardSimSetIgnition(false);
    for (int i = 0; i < 5; ++i) {
        // No event is expected, so the pause that follows gives an unwanted one time to show.
        Poll(false);
        LetTasksRun();
        EXPECT_EQ(State_GetSleepState(), NORMAL) << "poll " << i + 1;
    }
    Poll(true);
    EXPECT_EQ(State_GetSleepState(), SLEEP_PEND);
}

TEST_F(SystemStateTest, WakeReasonOnePowersOff)
{
    GoToSuspend();
    m_power.Wake(IGN_WAKE_REASON_POWER_OFF);
    ASSERT_TRUE(WaitFor([&] { return m_power.PowerOffs() == 1; }));
    EXPECT_EQ(m_power.Reboots(), 0);
    EXPECT_NE(State_GetSleepState(), NORMAL);
    // Colour 2 was lit for the power-off, then the LED goes dark with it.
    EXPECT_TRUE(WaitFor([] { return LedShown() == Led::Dark; }));
}

TEST_F(SystemStateTest, ApplicationRequestSleepsWithTheIgnitionOn)
{
    State_SetAppSleepRequest(true);
    EXPECT_TRUE(State_IsSleepRequestActive());
    // The request alone changes nothing yet; it is the poll that sees it and posts the event.
    Poll(true);
    EXPECT_EQ(State_GetSleepState(), SLEEP_PEND);
    m_clock.Advance(SS_SLEEP_WAIT_MS);
    ASSERT_TRUE(WaitFor([] { return State_GetSleepState() == SLEEPING; }));
    m_clock.Advance(200);
    ASSERT_TRUE(WaitFor([&] { return m_power.Suspends() == 1; }));
    // The request is consumed by the sleep; polling is off while sleeping.
    EXPECT_TRUE(State_IsSleepRequestActive());
    m_power.Wake(IGN_WAKE_REASON_IGNITION);
    ASSERT_TRUE(WaitFor([] { return State_GetSleepState() == NORMAL; }));
    // Waited for separately, as the request may clear a little after the state is back to normal.
    ASSERT_TRUE(WaitFor([] { return !State_IsSleepRequestActive(); }));
}

TEST_F(SystemStateTest, TractorEcuReportOfIgnitionOffCountsAsOff)
{
    EXPECT_FALSE(State_IsTECUStateKnown());
    State_SetTECUIgnitionSwitchState(true);
    EXPECT_TRUE(State_IsTECUStateKnown());
    EXPECT_TRUE(State_IgnitionIsOn());
    EXPECT_FALSE(State_IsSleepRequestActive());
    // The simulated switch is not touched in this test, so the change to off comes from the report
    // alone.
    State_SetTECUIgnitionSwitchState(false);
    EXPECT_FALSE(State_IgnitionIsOn());
    EXPECT_TRUE(State_IsSleepRequestActive());
    Poll(true);
    EXPECT_EQ(State_GetSleepState(), SLEEP_PEND);
}

TEST_F(SystemStateTest, RebootAndShutdownGoThroughThePowerManagement)
{
    testsupport::OutputCapture output;
    State_Reboot();
    // Read without waiting, so the request must have reached the power manager before
    // State_Reboot() returns.
    EXPECT_EQ(m_power.Reboots(), 1);
    EXPECT_TRUE(WaitFor([] { return LedShown() == Led::Dark; }));
    // The fake only counts the reboot and returns, so the shutdown can be tried in the same test.
    State_Shutdown();
    EXPECT_EQ(m_power.PowerOffs(), 1);
    EXPECT_TRUE(output.Contains("SystemState: Starting reboot in State_Reboot()\n"));
    EXPECT_TRUE(output.Contains("SystemState: Starting shutdown in State_Shutdown()\n"));
}

TEST_F(SystemStateTest, IgnitionSwitchReadsTheDriverThenTheSwitchedPower)
{
    // The pair 98 and 99 pins the limit at 5 V; 272 is about 13.8 V on the same scale. The first
    // case has good voltage, so only the driver can make it off.
    struct Case {
        bool switchOn;
        std::int32_t counts;  // switched power; -1 = the read fails
        bool on;
    } cases[] = {
        {false, 272, false},  // the driver says off
        {true, 272, true},
        {true, 98, false},   // 4.96 V
        {true, 99, true},    // 5.01 V
        {true, 0, false},
        {true, -1, true},    // a failed read counts as on
    };
    for (const Case& c : cases) {
        BoardSimSetIgnition(c.switchOn);
        // Set on every turn, so the failure applies only to the case with -1.
        CANControllerSetControlsFail(c.counts < 0);
        if (c.counts >= 0)
            BoardSimSetRawAnalog(9, BoardSimRawFromCounts(static_cast<std::uint32_t>(c.counts)));
        EXPECT_EQ(SysIgnSw_IsOn(), c.on) << c.switchOn << " " << c.counts;
    }
    CANControllerSetControlsFail(false);

    // Level 2 brings the messages compared below; the level goes back to 1 right after the one
    // reading.
    State_SetDebugLevel(2);
    testsupport::OutputCapture output;
    BoardSimSetIgnition(true);
    BoardSimSetRawAnalog(9, BoardSimRawFromCounts(98));
    EXPECT_FALSE(SysIgnSw_IsOn());
    State_SetDebugLevel(1);
    EXPECT_EQ(output.Text(), "SystemState: Ignition ON at driver in SysIgnSw_IsOn())\n"
                             "SystemState: Ignition OFF (496 V) at ADC in SysIgnSw_IsOn())\n");

    // A driver that cannot be opened reads as off.
    State_Exit();
    BoardSimSetOpenFails("PIO1:", true);
    EXPECT_FALSE(SysIgnSw_IsOn());
    BoardSimSetOpenFails("PIO1:", false);
    EXPECT_FALSE(State_IsSleepRequestActive());  // not running
}

TEST_F(SystemStateTest, MaintainPowerOnlyMattersWhileSleepIsPending)
{
    const std::uint32_t before = State_GetHandledEventCount();
    State_MaintainPower();
    // An event that must not come cannot be waited for, so the task gets a short while before the
    // count is compared.
    LetTasksRun();
    EXPECT_EQ(State_GetHandledEventCount(), before);
}
