/*
 * Drives the LED, backlight and LCD code against the simulated board, with a hand-stepped clock as
 * the time base. A test calls a setter, a task of the service does the work on its own thread, and
 * the result is read back from the simulator. Expected changes are therefore polled for with
 * WaitFor, while a change that must not come is checked after a short real pause. The fixtures
 * bring up the board, then the clock, then the service under test, and take them down in the
 * opposite order.
 */
#include <gtest/gtest.h>

#include "Board/Board.hpp"
#include "Board/BoardIoctl.hpp"
#include "Board/BoardRegistry.hpp"
#include "SystemState/BacklightWinCEKX3.hpp"
#include "SystemState/LCDServ.hpp"
#include "SystemState/SysLED.hpp"
#include "SystemStateTestSupport.hpp"
#include "TestSupport/TempDir.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerClock.hpp"

namespace {

// Registered during static initialisation, before the tests run. GoogleTest takes ownership of the
// environment, so it is not deleted here.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);

class BoardFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, but TearDown still runs.
        ASSERT_TRUE(BoardInit(m_root.Path()));
        TimerServiceSetClock(&m_clock);
    }
    void TearDown() override
    {
        // m_clock dies with the fixture, so the steady clock goes back in before that.
        TimerServiceSetClock(nullptr);
        BoardRelease();
    }

    testsupport::TempDir m_root;
    SteppedClock m_clock{1000};
};

class SysLEDTest : public BoardFixture {
protected:
    void SetUp() override
    {
        BoardFixture::SetUp();
        ASSERT_EQ(SysLED_Init(), 0u);
    }
    void TearDown() override
    {
        // The LED service ends first, while the clock and the board it works with are still in
        // place.
        SysLED_Exit();
        BoardFixture::TearDown();
    }
    // Waits until the LED task has written the outputs again.
    void AfterLedWrite(std::uint32_t before) { ASSERT_TRUE(WaitFor([&] { return BoardSimGetLedWriteCount() > before; })); }
};

}  // namespace

TEST_F(SysLEDTest, ColoursLightTheirOutputs)
{
    EXPECT_EQ(LedShown(), Led::A);  // on, colour 1 from the start
    // Each entry differs from the colour shown before it (A, B, Both, A, B), so a wait cannot be
    // met by the output of the previous step.
    struct Case {
        std::uint32_t colour;
        Led shown;
    } cases[] = {{0, Led::B}, {2, Led::Both}, {1, Led::A}, {0, Led::B}};
    for (const Case& c : cases) {
        ASSERT_EQ(SysLED_SetColor(c.colour), 0u);
        EXPECT_TRUE(WaitFor([&] { return LedShown() == c.shown; })) << c.colour << " shows " << LedShown();
    }
    ASSERT_EQ(SysLED_SetOnOff(false), 0u);
    EXPECT_TRUE(WaitFor([] { return LedShown() == Led::Dark; }));
    // The colour is kept while off and shows again when switched on.
    ASSERT_EQ(SysLED_SetColor(2), 0u);
    ASSERT_EQ(SysLED_SetOnOff(true), 0u);
    EXPECT_TRUE(WaitFor([] { return LedShown() == Led::Both; }));

    testsupport::OutputCapture output;
    // 3 is the first value past the colours 0 to 2.
    EXPECT_EQ(SysLED_SetColor(3), 81u);
    EXPECT_TRUE(output.Contains("SystemState: ERROR - Invalid color (3) in SysLED_SetColor().\n"));
}

TEST_F(SysLEDTest, BlinkingFlipsThePhaseOnceMoreThanAPeriodHasPassed)
{
    // The count is read before the call, so a write that lands before the wait begins still
    // counts.
    std::uint32_t writes = BoardSimGetLedWriteCount();
    ASSERT_EQ(SysLED_SetBlink(250), 0u);
    AfterLedWrite(writes);
    // Blinking starts with the lit phase, so the first write leaves A on.
    EXPECT_EQ(LedShown(), Led::A);

    writes = BoardSimGetLedWriteCount();
    m_clock.Advance(250);  // exactly one period: not more than one
    LetTasksRun();
    EXPECT_EQ(BoardSimGetLedWriteCount(), writes);
    // 252 ms since the start of blinking is the first 2 ms tick beyond the period of 250.
    m_clock.Advance(2);
    AfterLedWrite(writes);
    EXPECT_EQ(LedShown(), Led::Dark);

    writes = BoardSimGetLedWriteCount();
    // The next period counts from the flip at 252 ms, so it takes another 252 ms to get past 250.
    m_clock.Advance(252);
    AfterLedWrite(writes);
    EXPECT_EQ(LedShown(), Led::A);

    // Steady again: lit, since the LED is on.
    writes = BoardSimGetLedWriteCount();
    ASSERT_EQ(SysLED_SetBlink(0), 0u);
    AfterLedWrite(writes);
    EXPECT_EQ(LedShown(), Led::A);
    writes = BoardSimGetLedWriteCount();
    // 600 ms is more than two of the former periods, so a blink still running would have written
    // by now.
    m_clock.Advance(600);
    LetTasksRun();
    EXPECT_EQ(BoardSimGetLedWriteCount(), writes);
}

// Uses the plain board fixture, since SysLEDTest would already have called SysLED_Init().
TEST_F(BoardFixture, LedCallsBeforeInitAreRefused)
{
    testsupport::OutputCapture output;
    EXPECT_EQ(SysLED_SetOnOff(true), 81u);
    EXPECT_EQ(SysLED_SetColor(1), 81u);
    EXPECT_EQ(SysLED_SetBlink(100), 81u);
    // Comparing the whole text also proves one line per refused call, in call order.
    EXPECT_EQ(output.Text(), "SystemState: ERROR - SysLED_SetOnOff() called before SysLED_Init().\n"
                             "SystemState: ERROR - SysLED_SetColor() called before SysLED_Init().\n"
                             "SystemState: ERROR - SysLED_SetBlink() called before SysLED_Init().\n");
    BoardSimSetOpenFails("PIO1:", true);
    EXPECT_EQ(SysLED_Init(), 81u);
    EXPECT_TRUE(output.Contains("SystemState: ERROR - LEDServOpenDriver() failed.\n"));
}

TEST_F(BoardFixture, BacklightLevelsGoToTheRegistryAndTheDriver)
{
    BacklightWinCEKX3 backlight;
    ASSERT_TRUE(BoardRegSetDword("ControlPanel\\BackLight", "ACBacklightLevel", 128));
    ASSERT_TRUE(backlight.Open());
    // 128 of 255 is 50.2 percent, which reads as 50.
    EXPECT_EQ(backlight.GetPercent(), 50u);
    // The level is percent * 255 / 100 with the fraction dropped: 1 gives 2.55, so 2, and 50 gives
    // 127.5, so 127.
    struct Case {
        std::uint32_t percent;
        std::uint32_t level;
    } cases[] = {{100, 255}, {1, 2}, {0, 0}, {60, 153}, {50, 127}};
    for (const Case& c : cases) {
        backlight.SetLevel(c.percent);
        // Cleared on each turn, so a value from the previous case cannot pass for this one.
        std::uint32_t ac = 0, batt = 0;
        ASSERT_TRUE(BoardRegQueryDword("ControlPanel\\BackLight", "ACBacklightLevel", &ac));
        ASSERT_TRUE(BoardRegQueryDword("ControlPanel\\BackLight", "BattBacklightLevel", &batt));
        EXPECT_EQ(ac, c.level) << c.percent;
        EXPECT_EQ(batt, c.level) << c.percent;
        EXPECT_EQ(BoardSimGetBacklight().level, c.level) << c.percent;
        // The way back has to return the percent that was set, though the level lost its fraction:
        // 2 of 255 is only 0.8 percent and must read as 1, and 127 is 49.8 and must read as 50.
        EXPECT_EQ(backlight.GetPercent(), c.percent);
    }
    EXPECT_EQ(backlight.Off(), 0u);
    EXPECT_EQ(BoardSimGetBacklight().powerState, DEVICE_POWER_D4);
    EXPECT_EQ(backlight.On(), 0u);
    EXPECT_EQ(BoardSimGetBacklight().powerState, DEVICE_POWER_D0);
    BoardSimSetOpenFails("BKL1:", true);
    // Fails with 81 even though Open() succeeded earlier.
    EXPECT_EQ(backlight.Off(), 81u);
    backlight.Close();
}

namespace {

class LCDServTest : public BoardFixture {
protected:
    // The registry level has to be written before LCD_Init(), which takes its starting brightness
    // from it: 128 gives 50 percent.
    void StartAt(std::uint32_t level)
    {
        ASSERT_TRUE(BoardRegSetDword("ControlPanel\\BackLight", "ACBacklightLevel", level));
        ASSERT_EQ(LCD_Init(), 0u);
    }
    void TearDown() override
    {
        LCD_Exit();
        BoardFixture::TearDown();
    }
};

}  // namespace

TEST_F(LCDServTest, RampsToTheTargetInStepsOfFiveEvery50ms)
{
    StartAt(128);
    ASSERT_EQ(LCD_GetBrightness(), 50u);
    ASSERT_TRUE(LCD_IsBrightnessSettled());
    ASSERT_EQ(LCD_SetBrightness(100, false), 0u);
    // The first step is taken at once, without any movement of the clock.
    ASSERT_TRUE(WaitFor([] { return LCD_GetBrightness() == 55; }));
    EXPECT_FALSE(LCD_IsBrightnessSettled());
    for (std::uint32_t expected = 60; expected <= 100; expected += 5) {
        // 48 ms is one tick short of the 50 ms step; the 2 ms below complete it.
        m_clock.Advance(48);
        LetTasksRun();
        EXPECT_EQ(LCD_GetBrightness(), expected - 5) << "a step came early";
        m_clock.Advance(2);
        ASSERT_TRUE(WaitFor([&] { return LCD_GetBrightness() == expected; })) << expected;
    }
    EXPECT_TRUE(WaitFor([] { return LCD_IsBrightnessSettled(); }));
    EXPECT_EQ(BoardSimGetBacklight().level, 255u);

    // Down, by the same steps, and an immediate jump.
    ASSERT_EQ(LCD_SetBrightness(92, false), 0u);
    ASSERT_TRUE(WaitFor([] { return LCD_GetBrightness() == 95; }));
    m_clock.Advance(50);
    // The last step is shortened to land on the target: from 95 it goes to 92, not 90.
    ASSERT_TRUE(WaitFor([] { return LCD_GetBrightness() == 92 && LCD_IsBrightnessSettled(); }));
    // With true the level jumps: 20 is reached without a clock step.
    ASSERT_EQ(LCD_SetBrightness(20, true), 0u);
    ASSERT_TRUE(WaitFor([] { return LCD_GetBrightness() == 20 && LCD_IsBrightnessSettled(); }));
}

TEST_F(LCDServTest, FromDarkTheBacklightIsSwitchedOnFirstAndToDarkOffLast)
{
    StartAt(0);
    ASSERT_EQ(LCD_GetBrightness(), 0u);
    // Counting the power commands shows a new switch-on even if the state already read D0.
    const std::uint32_t sets = BoardSimGetBacklight().powerSets;
    ASSERT_EQ(LCD_SetBrightness(10, false), 0u);
    ASSERT_TRUE(WaitFor([&] { return BoardSimGetBacklight().powerSets == sets + 1; }));
    EXPECT_EQ(BoardSimGetBacklight().powerState, DEVICE_POWER_D0);
    // The supply gets 300 ms before the first level.
    m_clock.Advance(298);
    // 298 ms is one tick before the supply's time is up, so the level must still be 0.
    LetTasksRun();
    EXPECT_EQ(LCD_GetBrightness(), 0u);
    m_clock.Advance(2);
    ASSERT_TRUE(WaitFor([] { return LCD_GetBrightness() == 5; }));
    m_clock.Advance(50);
    ASSERT_TRUE(WaitFor([] { return LCD_GetBrightness() == 10 && LCD_IsBrightnessSettled(); }));
    EXPECT_EQ(BoardSimGetBacklight().level, 25u);

    ASSERT_EQ(LCD_SetBrightness(0, true), 0u);
    ASSERT_TRUE(WaitFor([] { return BoardSimGetBacklight().powerState == DEVICE_POWER_D4; }));
    // Read without waiting: once D4 is seen, level 0 must already have been written, which proves
    // that switching off comes last.
    EXPECT_EQ(BoardSimGetBacklight().level, 0u);

    ASSERT_EQ(LCD_SetOnOff(1), 0u);
    ASSERT_TRUE(WaitFor([] { return BoardSimGetBacklight().powerState == DEVICE_POWER_D0; }));
}

TEST_F(LCDServTest, BadCallsAreRefusedWithTheirCodes)
{
    testsupport::OutputCapture output;
    // Code 1 means not initialised, code 2 an argument out of range.
    EXPECT_EQ(LCD_SetBrightness(50, false), 1u);
    EXPECT_EQ(LCD_SetOnOff(1), 1u);
    StartAt(128);
    EXPECT_EQ(LCD_SetBrightness(101, false), 2u);
    EXPECT_EQ(LCD_SetOnOff(2), 2u);
    EXPECT_EQ(output.Text(), "LCDServ: ERROR - LCD_SetBrightness() called before LCD_Init().\n"
                             "LCDServ: ERROR - LCD_SetOnOff() called before LCD_Init().\n"
                             "LCDServ: ERROR - LCD_SetBrightness() called with invalid percent (101).\n"
                             "LCDServ: ERROR - LCD_SetOnOff() called with invalid onFlag (2).\n");
}
