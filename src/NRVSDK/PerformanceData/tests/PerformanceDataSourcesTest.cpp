// The radar input and its calibrations, the implement switch, the CCD side
// and the speeds the display sends on ISO 11783 for others.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "Board/BoardIoctl.hpp"
#include "Board/BoardSim.hpp"
#include "CCDServ/CCDServ.hpp"
#include "IPC/SyncComponent.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "PerformanceDataTestSupport.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/SteppedTimerEnvironment.hpp"
#include "TestSupport/WaitFor.hpp"
#include "TimerService/SteppedClock.hpp"

namespace {

using namespace pdtest;
using testsupport::WaitFor;

// The frames the CAN side would have put on the bus.
struct SentFrame {
    std::uint32_t pgn;
    std::uint8_t destination;
    std::array<std::uint8_t, 8> data;
};

// A task without the CCD bus, on a board whose pulse input is started.
class RadarTest : public PerformanceDataFixture {
protected:
    void SetUp() override
    {
        BoardSimReset();
        PerformanceDataFixture::SetUp();
        task.CCD().SetUpValues();
        task.CAN().SetSender([this](std::uint32_t pgn, std::uint8_t destination, const std::array<std::uint8_t, 8>& d) {
            sent.push_back({pgn, destination, d});
            return 0u;
        });
    }
    void TearDown() override
    {
        PerformanceDataFixture::TearDown();
        BoardSimReset();
        RadarInputStart();  // the next test's input starts from the power-on board
    }
    void Calibrate(std::uint32_t pulses)
    {
        Command(MT_PD_RADAR_CALIBRATION, 1);
        BoardSimGptSetPulseCount(pulses);
        Command(MT_PD_RADAR_CALIBRATION, 0);
    }

    std::vector<SentFrame> sent;
};

// The tractor's radar and wheel speed on the CCD bus, through the program's
// CCD service on the simulated bus and the side's own receive task.
class CCDBusTest : public RadarTest {
protected:
    void SetUp() override
    {
        RadarTest::SetUp();
        BoardSimCcdConnect();
        ASSERT_EQ(CCDServInit(), 0u);
        ASSERT_TRUE(task.StartCCDSide());
        task.Start();
        BoardSimCcdTakeSent();
        Forget();
    }
    void TearDown() override
    {
        task.Stop();
        task.CCD().StopReceiveTask();
        CCDServSetBusConnected(false);
        CCDServShutdown();
        RadarTest::TearDown();
    }
    // A message from the tractor, handled once a marker behind it was.
    void FromTractor(const Bytes& message)
    {
        BoardSimCcdDeliver(message);
        Settle();
    }
    // Everything delivered so far has been handled: the receive task works
    // in order, and the marker's engine speed shows when it got there.
    void Settle()
    {
        static std::uint16_t marker = 1000;
        ++marker;
        BoardSimCcdDeliver({104, std::uint8_t(marker >> 8), std::uint8_t(marker)});
        ASSERT_TRUE(WaitFor([&] {
            std::lock_guard held(task.Lock());
            return task.CCD().EngineSpeed() == marker;
        }));
    }
    std::vector<Bytes> WaitPublished(std::uint32_t type)
    {
        std::vector<Bytes> got;
        EXPECT_TRUE(WaitFor([&] {
            for (Bytes& m : Published(type))
                got.push_back(std::move(m));
            return !got.empty();
        }));
        return got;
    }
};

// --- The radar's constant and its calibration ---

TEST(RadarConstant, TheExternalFormIsThePulseFrequencyAtOneHundredMilesPerHour)
{
    struct Case {
        std::uint32_t external;
        double metresPerPulse;
    };
    const Case cases[] = {{5742, 0.0077854}, {0, 0.0}, {44704, 0.001}, {1, 44.704}};
    for (const Case& c : cases) {
        EXPECT_NEAR(RadarConstantFromExternal(c.external), c.metresPerPulse, 5e-8) << c.external;
        EXPECT_EQ(RadarConstantToExternal(RadarConstantFromExternal(c.external)), c.external);
    }
    EXPECT_EQ(RadarConstantToExternal(0.007785), 5742u);  // the default
}

TEST(RadarConstant, TheCourseCalibrationAcceptsATenthEitherSide)
{
    struct Case {
        std::uint32_t pulses;
        bool succeeds;
    };
    const Case cases[] = {{15660, true}, {14094, true}, {17226, true}, {14093, false}, {17227, false}, {0, false}};
    for (const Case& c : cases) {
        const RadarCalibration result = CalibrateRadar(c.pulses);
        EXPECT_EQ(result.succeeded, c.succeeds) << c.pulses;
        if (c.succeeds) {
            EXPECT_DOUBLE_EQ(result.metresPerPulse, 122.0 / c.pulses) << c.pulses;
        }
    }
    EXPECT_NEAR(CalibrateRadar(15660).metresPerPulse, 0.0077905, 5e-8);
}

TEST(RadarEntryPoints, BeforeTheTaskExistsTheyLogAndDoNothing)
{
    ASSERT_EQ(PerformanceDataInstance(), nullptr);
    const std::string before = testsupport::HistoryText(PerformanceDataLog());
    EXPECT_EQ(PerfDataGetRadarCalibrationConstant(), 0u);
    PerfDataSetRadarCalibrationConstant(5742);
    const std::string after = testsupport::HistoryText(PerformanceDataLog()).substr(before.size());
    EXPECT_NE(after.find("Call to PerfDataGetRadarCalibrationConstant() Failed!"), std::string::npos) << after;
    EXPECT_NE(after.find("Call to PerfDataSetRadarCalibrationConstant() Failed!"), std::string::npos) << after;
}

TEST_F(RadarTest, TheCalibrationRunPublishesItsResultWithItsLogLine)
{
    RadarInputStart();
    Command(MT_PD_RADAR_CONNECTED_SET, 1);
    struct Case {
        std::uint32_t pulses;
        std::uint32_t result;
        const char* line;
    };
    const Case cases[] = {
        {15660, 1, "Calibration SUCCEEDED. (Percent diff is 0.0000000). New const is 0.0077905"},
        {14094, 1, "Calibration SUCCEEDED. (Percent diff is 0.1000000). New const is 0.0086562"},
        {17226, 1, "Calibration SUCCEEDED. (Percent diff is 0.1000000). New const is 0.0070823"},
        {14093, 0, "Calibration FAILED. Expected= 15660, actual= 14093, percent diff= 0.1000639"},
        {17227, 0, "Calibration FAILED. Expected= 15660, actual= 17227, percent diff= 0.1000639"},
        {0, 0, "Calculating new const, actual count is 0"},
    };
    for (const Case& c : cases) {
        const std::string before = NewHistory();
        BoardSimGptSetPulseCount(999);
        Command(MT_PD_RADAR_CALIBRATION, 1);
        EXPECT_EQ(BoardSimGptGetPulseCount(), 0u) << "the start sets the count to 0";
        BoardSimGptSetPulseCount(c.pulses);
        Command(MT_PD_RADAR_CALIBRATION, 0);
        const std::vector<Bytes> results = Published(MT_PD_RADAR_CALIBRATION_RESULT);
        ASSERT_EQ(results.size(), 1u) << c.pulses;
        EXPECT_EQ(Word(results[0]), c.result) << c.pulses;
        const std::string lines = NewHistory().substr(before.size());
        EXPECT_NE(lines.find(c.line), std::string::npos) << lines;
        EXPECT_NE(lines.find("Received radar cal message 0, IsRadarConnected= 1"), std::string::npos) << lines;
    }
    // The last success holds: the failures left it.
    EXPECT_EQ(PerfDataGetRadarCalibrationConstant(), RadarConstantToExternal(122.0 / 17226));
}

TEST_F(RadarTest, TheConstantFromTheEntryPointGivesTheOwnRadarSpeedAndItsPublication)
{
    BoardSimGptSetTiming(1000000, 2000);  // 500 pulses a second
    RadarInputStart();
    PerfDataSetRadarCalibrationConstant(5742);
    EXPECT_EQ(PerfDataGetRadarCalibrationConstant(), 5742u);
    EXPECT_NEAR(task.OwnRadarSpeed(), 500 * 44.704 / 5742, 1e-9);
    std::vector<Bytes> connected = Published(MT_PD_RADAR_CONNECTED);
    ASSERT_EQ(connected.size(), 1u);
    EXPECT_EQ(Word(connected[0]), 1u);
    EXPECT_NE(NewHistory().find("External calibration value is 57.4200000"), std::string::npos) << NewHistory();

    PerfDataSetRadarCalibrationConstant(0);
    connected = Published(MT_PD_RADAR_CONNECTED);
    ASSERT_EQ(connected.size(), 1u);
    EXPECT_EQ(Word(connected[0]), 0u);
    EXPECT_EQ(task.OwnRadarSpeed(), 0.0);
    BoardSimGptSetPulseCount(77);
    EXPECT_EQ(PerfDataGetRadarPulseCount(), 77u);
}

TEST_F(RadarTest, TheStartSequenceGoesOutInOrderAndAFailedStepShutsTheInputDown)
{
    BoardSimGptSetTiming(1000000, 2000);
    BoardSimGptTakeControls();
    RadarInputStart();
    EXPECT_EQ(BoardSimGptTakeControls(),
              (std::vector<std::uint32_t>{0x8000202C, 0x80002030, 0x80002028, 0x80002018, 0x80002008, 0x80002010,
                                          0x80002020}));
    EXPECT_EQ(RadarPulseFrequency(), 500u);
    BoardSimGptTakeControls();

    BoardSimGptFailControl(0x80002018);
    RadarInputStart();
    EXPECT_EQ(BoardSimGptTakeControls(),
              (std::vector<std::uint32_t>{0x8000202C, 0x80002030, 0x80002028, 0x80002018, 0x8000200C, 0x80002014}));
    BoardSimGptFailControl(0);
    BoardSimGptSetPulseCount(15660);
    EXPECT_EQ(RadarPulseFrequency(), 0u);
    EXPECT_EQ(PerfDataGetRadarPulseCount(), 0u);
    EXPECT_FALSE(RadarSetPulseCount(0));
    EXPECT_TRUE(BoardSimGptTakeControls().empty()) << "nothing reaches a closed input";

    BoardSimSetOpenFails("GPT1:", true);
    RadarInputStart();
    EXPECT_EQ(RadarPulseFrequency(), 0u);
    // The calibration then counts nothing and fails.
    Command(MT_PD_RADAR_CONNECTED_SET, 1);
    Calibrate(15660);
    const std::vector<Bytes> results = Published(MT_PD_RADAR_CALIBRATION_RESULT);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(Word(results[0]), 0u);
}

TEST_F(RadarTest, WithoutTheCCDBusTheWheelSlipCalibrationFailsAtOnce)
{
    Command(MT_PD_WHEEL_SLIP_CALIBRATION);
    const std::vector<Bytes> results = Published(MT_PD_WHEEL_SLIP_CALIBRATION_RESULT);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(Word(results[0]), 0u);
    EXPECT_FALSE(task.CalibrationPending());
    for (int i = 0; i < 3; ++i)
        task.EverySecond();
    EXPECT_TRUE(Published(MT_PD_WHEEL_SLIP_CALIBRATION_RESULT).empty()) << "no time-out follows";
}

// --- The speeds the display sends ---

TEST_F(RadarTest, TheOwnRadarGoesOutAsGroundBasedSpeedWhenItsOutputIsEnabled)
{
    BoardSimGptSetTiming(1000000, 2000);
    RadarInputStart();
    Command(MT_PD_RADAR_CONNECTED_SET, 1);
    PerfDataSetRadarCalibrationConstant(5742);
    task.SendGroundSpeed();
    EXPECT_TRUE(sent.empty()) << "the output is not enabled";

    Command(MT_PD_RADAR_OUTPUT, 1);
    Frame(65096, SpeedFrame(2500));  // 9 km/h: the current speed for the distance
    task.EverySecond();
    task.EverySecond();
    task.SendGroundSpeed();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].pgn, 65097u);
    // 3892 mm/s (0x0F34) and 5000 mm (0x1388), then not available.
    EXPECT_EQ(sent[0].data, (std::array<std::uint8_t, 8>{0x34, 0x0F, 0x88, 0x13, 0, 0, 0xFF, 0xFF}));
}

TEST_F(RadarTest, AtTenSecondsWithoutTheCCDBusTheDisplayBecomesTheRadarSourceUnlessAnotherIs)
{
    task.Start();
    task.DecideSpeedSourcing();
    EXPECT_EQ(Count(NewHistory(), "Becoming the source for CAN radar speed messages"), 1u);
    EXPECT_EQ(Count(NewHistory(), "wheel speed messages"), 0u);
    task.Stop();

    task.Start();
    Frame(65097, SpeedFrame(1000));
    Forget();
    task.DecideSpeedSourcing();
    EXPECT_EQ(Count(NewHistory(), "Becoming the source for CAN radar speed messages"), 1u) << "still the first";
    EXPECT_TRUE(Published(MT_PD_CALIBRATION_ENABLED).empty()) << "the buttons are the tractor's radar's";
    task.Stop();
}

TEST_F(RadarTest, AnImplementControllerReportsItsWorkStateOnPGN65095)
{
    struct Case {
        const char* what;
        std::uint8_t source;
        Bytes data;
        std::uint32_t states;
        std::size_t requests;  // the code requests sent so far
    };
    const Case cases[] = {
        {"not identified yet: asked for its code", 213, {0xFF, 0x04}, 0, 1},
        {"identified", 0, {}, 0, 1},
        {"bits 4-3 at 01: in work", 213, {0xFF, 0x04, 0xFF}, 8192, 1},
        {"10 (error): out of work", 213, {0xFF, 0x08}, 0, 1},
        {"a frame without byte 2 says nothing", 213, {0xFF}, 0, 1},
        {"in work again", 213, {0xFF, 0xF7}, 8192, 1},
        {"a controller of another code", 34, {0xFF, 0x08}, 8192, 1},
    };
    for (const Case& c : cases) {
        if (c.data.empty()) {
            Frame(65289, {'I', 'D', 'C', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 213);
            Frame(65289, {'S', 'C', 'C', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 34);
        } else {
            Frame(65095, c.data, c.source);
        }
        EXPECT_EQ(task.SwitchStates(), c.states) << c.what;
        EXPECT_EQ(sent.size(), c.requests) << c.what;
    }
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].pgn, 59904u);
    EXPECT_EQ(sent[0].destination, 213);
}

// --- The implement switch ---

bool Basic() { return false; }
bool Advanced() { return true; }

TEST(ImplementSwitch, AnyWordButZeroIsInWork)
{
    BoardSimReset();
    ImplementSwitchKX3WinCE input(&Basic);
    ASSERT_EQ(input.Initialize(), 1u);
    EXPECT_EQ(input.Initialize(), 0u) << "a second initialisation";
    struct Case {
        std::uint32_t word;
        std::uint8_t state;
        std::uint32_t changed;
    };
    const Case cases[] = {{0, 0, 0}, {1, 1, 1}, {0x80000000, 1, 0}, {0, 0, 1}, {0x10, 1, 1}, {0x10, 1, 0}};
    for (const Case& c : cases) {
        BoardSimSetPioInput(c.word);
        EXPECT_EQ(input.Poll(), c.changed) << std::hex << c.word;
        EXPECT_EQ(input.GetState(), c.state) << std::hex << c.word;
    }
    EXPECT_EQ(input.Shutdown(), 1u);
    EXPECT_EQ(input.Poll(), 0u);
}

TEST(ImplementSwitch, TheAdvancedPersonalityLeavesTheInputUnused)
{
    BoardSimReset();
    BoardSimSetPioInput(1);
    ImplementSwitchKX3WinCE input(&Advanced);
    EXPECT_EQ(input.Initialize(), 1u);
    EXPECT_EQ(input.Initialize(), 1u);
    EXPECT_EQ(input.Poll(), 0u);
    EXPECT_EQ(input.GetState(), 0u);
    EXPECT_FALSE(input.IsInitialized());
}

TEST_F(RadarTest, TheSwitchIsPublishedAtStartAndOnEachChange)
{
    BoardSimSetPioInput(5);
    ImplementSwitchKX3WinCE input(&Basic);
    ASSERT_EQ(input.Initialize(), 1u);
    task.UseImplementSwitch(input);
    task.Start();
    std::vector<Bytes> states = Published(MT_IMPLEMENT_SWITCH_STATE);
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(Word(states[0]), 1u);
    task.EveryRatesTick();
    EXPECT_TRUE(Published(MT_IMPLEMENT_SWITCH_STATE).empty());
    BoardSimSetPioInput(0);
    task.EveryRatesTick();
    states = Published(MT_IMPLEMENT_SWITCH_STATE);
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(Word(states[0]), 0u);
    EXPECT_EQ(PerfDataGetImplementSwitchState(), TheImplementSwitch().GetState());
    task.Stop();
}

TEST_F(RadarTest, ASwitchThatCannotOpenSaysSoAndIsPublishedAtStartOnly)
{
    BoardSimSetOpenFails("PIO1:", true);
    BoardSimSetPioInput(1);
    ImplementSwitchKX3WinCE input(&Basic);
    {
        testsupport::OutputCapture console;
        EXPECT_EQ(input.Initialize(), 0u);
        EXPECT_EQ(console.Text(), "PerformanceData: ERROR - couldn't initialize implement switch driver.\n");
    }
    task.UseImplementSwitch(input);
    task.Start();
    std::vector<Bytes> states = Published(MT_IMPLEMENT_SWITCH_STATE);
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(Word(states[0]), 0u);
    BoardSimSetOpenFails("PIO1:", false);
    task.EveryRatesTick();
    EXPECT_TRUE(Published(MT_IMPLEMENT_SWITCH_STATE).empty());
    task.Stop();
}

// --- The CCD side's messages ---

using CCDMessagesTest = RadarTest;

TEST_F(CCDMessagesTest, SpeedsAreThousandthsOfAKilometrePerHourMostSignificantByteFirst)
{
    const Bytes wheel = {40, 0x13, 0x88};
    task.CCD().Handle(wheel.data(), 3);
    EXPECT_DOUBLE_EQ(task.CCD().WheelSpeed(), 5.0);
    EXPECT_TRUE(task.CCD().WheelReceived());
    EXPECT_EQ(task.CurrentSource(), SpeedSource::CCDWheel);
    EXPECT_NE(NewHistory().find("Setting the speed source from 0 to 5"), std::string::npos) << NewHistory();

    // A radar that sends zeros has not measured yet.
    const Bytes zero = {72, 0, 0}, radar = {72, 0x46, 0x50};
    task.CCD().Handle(zero.data(), 3);
    EXPECT_FALSE(task.CCD().RadarReceived());
    EXPECT_TRUE(Published(MT_PD_RADAR_CALIBRATABLE).empty());
    task.CCD().Handle(radar.data(), 3);
    EXPECT_DOUBLE_EQ(task.CCD().RadarSpeed(), 18.0);
    for (std::uint32_t type : {MT_PD_RADAR_CALIBRATABLE, MT_PD_CALIBRATION_ENABLED}) {
        const std::vector<Bytes> enabled = Published(type);
        ASSERT_EQ(enabled.size(), 1u) << std::hex << type;
        EXPECT_EQ(Word(enabled[0]), 1u);
    }
    EXPECT_EQ(Count(NewHistory(), "Received a valid radar message, enabling calibration buttons"), 1u);
    task.CCD().Handle(zero.data(), 3);
    EXPECT_EQ(task.CCD().RadarSpeed(), 0.0);
    EXPECT_TRUE(Published(MT_PD_RADAR_CALIBRATABLE).empty()) << "the first valid message only";
}

TEST_F(CCDMessagesTest, EachIdTakesOnlyItsLengths)
{
    struct Case {
        Bytes message;
        double engine;
        double front;
        double rear;
    };
    const Case cases[] = {
        {{104, 0x07, 0x08}, 1800, 0, 0},
        {{104, 0x01, 0x00, 0x00}, 1800, 0, 0},  // four bytes: ignored
        {{56, 0x02, 0x1C}, 1800, 540, 0},
        {{88, 0x03, 0xE8}, 1800, 540, 1000},
        {{88, 0x03}, 1800, 540, 1000},
        {{56, 0x00, 0x01, 0x02}, 1800, 540, 1000},
    };
    for (const Case& c : cases) {
        task.CCD().Handle(c.message.data(), static_cast<std::uint32_t>(c.message.size()));
        EXPECT_EQ(task.CCD().EngineSpeed(), c.engine) << c.message.size();
        EXPECT_EQ(task.CCD().FrontPTOSpeed(), c.front);
        EXPECT_EQ(task.CCD().RearPTOSpeed(), c.rear);
    }
    EXPECT_TRUE(task.CCD().FrontPTOReceived());
    EXPECT_TRUE(task.CCD().RearPTOReceived());

    const Bytes unknown = {99, 1, 2};
    task.CCD().Handle(unknown.data(), 3);
    EXPECT_NE(NewHistory().find("Received an unregistered CCD message 99"), std::string::npos) << NewHistory();
    const Bytes identity = {45, 0, 0, 0x12, 0x34, 0x56};
    task.CCD().Handle(identity.data(), 6);
    EXPECT_EQ(task.CCD().Identity(), 0x123456u);
}

TEST_F(CCDMessagesTest, TheFuelRateComesFromFactorQuantityAndEngineSpeed)
{
    const Bytes engine = {104, 0x06, 0x86};  // 1670 rpm
    task.CCD().Handle(engine.data(), 3);
    struct Case {
        std::uint8_t factor;
        std::uint16_t quantity;
        double litresPerHour;
    };
    // (quantity) x (factor x 0.00625) x rpm / 835 x 0.06
    const Case cases[] = {{160, 1000, 120.0}, {80, 1000, 60.0}, {160, 0, 0.0}, {1, 0xFFFF, 0.00625 * 65535 * 0.12}};
    for (const Case& c : cases) {
        const Bytes fuel = {73, c.factor, std::uint8_t(c.quantity >> 8), std::uint8_t(c.quantity)};
        task.CCD().Handle(fuel.data(), 4);
        EXPECT_NEAR(task.CCD().FuelRate().GetSourceValue(), c.litresPerHour, 1e-9) << int(c.factor);
    }
}

TEST_F(CCDMessagesTest, ValveDirectionsFollowTheirBitsAndTheNewerFormatWins)
{
    struct Case {
        const char* what;
        Bytes message;
        std::size_t valve;
        std::uint8_t positive;
        std::uint8_t negative;
    };
    const Case cases[] = {
        {"172 extends valve 2", {172, 2, 1, 0}, 2, 1, 0},
        {"172 retracts valve 2", {172, 2, 255, 0}, 2, 0, 1},
        {"172 with another value", {172, 2, 7, 0}, 2, 0, 1},
        {"57 bit 3 extends valve 1", {57, 0x08, 0, 0}, 1, 1, 0},
        {"57 bits 3 and 1 leave valve 1 neither way", {57, 0x0A, 0, 0}, 1, 0, 0},
        {"57 bit 2 retracts valve 1", {57, 0x04, 0, 0}, 1, 0, 1},
        {"57 byte 2 bits 7-5 are valve 2", {57, 0, 0x80, 0, 0}, 2, 1, 0},
        {"57 byte 2 bits 3-1 are valve 3", {57, 0, 0x04, 0}, 3, 0, 1},
        {"185 bits 7-5 are valve 4", {185, 0x40, 0, 0}, 4, 0, 1},
        {"185 bits 3-1 are valve 5", {185, 0x08, 0, 0}, 5, 1, 0},
        {"172 after a 57 changes nothing", {172, 5, 255, 0}, 5, 1, 0},
        {"57 of three bytes is ignored", {57, 0x04, 0}, 5, 1, 0},
    };
    for (const Case& c : cases) {
        task.CCD().Handle(c.message.data(), static_cast<std::uint32_t>(c.message.size()));
        const PerformanceDataCCD::Direction d = task.CCD().ValveDirection(c.valve);
        EXPECT_EQ(d.positive, c.positive) << c.what;
        EXPECT_EQ(d.negative, c.negative) << c.what;
    }
}

TEST_F(CCDMessagesTest, SwitchesAreReportedOnChangeAndOnceAtFirst)
{
    struct Case {
        const char* what;
        Bytes message;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> reports;  // known, states
    };
    const Case cases[] = {
        {"front PTO engaged", {33, 0x20, 0x20}, {{8, 8}}},
        {"front again: no change", {33, 0x20, 0x20}, {}},
        {"rear PTO present and off: its first report", {33, 0x00, 0x10}, {{12, 8}}},
        {"no state present", {33, 0x30, 0x00}, {}},
        {"hitch out of work, first", {51, 0x00, 0x00}, {{28, 8}}},
        {"hitch in work", {51, 0x00, 0x10, 0, 0, 0}, {{28, 24}}},
        {"a hitch message without its byte", {51, 0x00}, {}},
        {"valve 1 lever up, extend, flow stops", {29, 1, 0, 50, 0}, {}},
        {"", {172, 1, 1, 0}, {}},
        {"the flow reports valve 1", {193, 0x41, 0}, {{28 | 128, 24 | 128}}},
        {"the same again: nothing", {193, 0x41, 0}, {}},
    };
    for (const Case& c : cases) {
        task.CCD().Handle(c.message.data(), static_cast<std::uint32_t>(c.message.size()));
        const std::vector<Bytes> reports = Published(MT_IMPLEMENT_CAN_OR_CCD_STATUS);
        ASSERT_EQ(reports.size(), c.reports.size()) << c.what;
        for (std::size_t i = 0; i < reports.size(); ++i) {
            EXPECT_EQ(Word(reports[i], 20), c.reports[i].first) << c.what;
            EXPECT_EQ(Word(reports[i], 24), c.reports[i].second) << c.what;
        }
    }
}

TEST_F(CCDMessagesTest, IdleMeansTheEngineRunsAndNothingElseMoves)
{
    const Bytes engine = {104, 0x03, 0x20}, stop = {104, 0, 0}, wheel = {40, 0, 1}, still = {40, 0, 0},
                flow = {193, 0x41, 30}, noFlow = {193, 0x41, 0};
    EXPECT_FALSE(task.CCD().IsIdle()) << "the engine stands";
    task.CCD().Handle(engine.data(), 3);
    EXPECT_TRUE(task.CCD().IsIdle());
    task.CCD().Handle(wheel.data(), 3);
    EXPECT_FALSE(task.CCD().IsIdle());
    task.CCD().Handle(still.data(), 3);
    task.CCD().Handle(flow.data(), 3);
    EXPECT_FALSE(task.CCD().IsIdle());
    task.CCD().Handle(noFlow.data(), 3);
    EXPECT_TRUE(task.CCD().IsIdle());
    task.CCD().Handle(stop.data(), 3);
    EXPECT_FALSE(task.CCD().IsIdle());
}

TEST_F(CCDMessagesTest, AReceiveTaskWaitingForALateServiceEndsOnStopAndOnQuit)
{
    ASSERT_FALSE(CCDServ.IsInitialized());
    ASSERT_TRUE(task.CCD().SpawnReceiveTask());
    task.CCD().StopReceiveTask();  // returns: the poll for the service ended

    ASSERT_TRUE(task.CCD().SpawnReceiveTask());
    SyncComponent::SetQuitRequested(true);
    EXPECT_FALSE(task.CCD().WaitForQueue());
    task.CCD().StopReceiveTask();
    SyncComponent::SetQuitRequested(false);
}

// --- On the simulated bus ---

TEST_F(CCDBusTest, AWheelSpeedOnTheBusReachesTheTaskAndIsPublishedAsSourceFive)
{
    FromTractor({40, 0x13, 0x88});
    EXPECT_EQ(task.CurrentSource(), SpeedSource::CCDWheel);
    for (int i = 0; i < 2; ++i)
        task.EveryRefreshTick();
    task.EveryRatesTick();
    const std::vector<Bytes> wheel = Published(MT_PERF_DATA_SPEED);
    ASSERT_EQ(wheel.size(), 1u);
    EXPECT_DOUBLE_EQ(Number(wheel[0]).GetSourceValue(), 5.0);
    EXPECT_EQ(Word(wheel[0], 20 + 2 * PD_NUMBER_SIZE), 5u);
    EXPECT_TRUE(Published(MT_PD_GROUND_SPEED).empty()) << "no radar yet";
}

TEST_F(CCDBusTest, AStartRegistersEachMessageOnceAndSetsUpTheFiveValves)
{
    task.Stop();
    BoardSimCcdTakeSent();
    task.Start();
    std::vector<Bytes> setUp;
    for (std::uint8_t n = 1; n <= 5; ++n)
        setUp.push_back({150, std::uint8_t(0x20 | n), 192});
    EXPECT_EQ(BoardSimCcdTakeSent(), setUp);
    for (std::uint8_t id : {104, 72, 40, 182, 73, 56, 88, 33, 51, 57, 185, 29, 193, 172}) {
        EXPECT_EQ(task.CCD().RegistrationCount(id), 1u) << int(id);
        EXPECT_TRUE(BoardSimCcdIdEnabled(id)) << int(id);
    }

    // The same id twice reaches the service once: one unregistration at the
    // service removes it.
    const std::uint32_t queue = MsgQFindByName("PerfDataCCDRxQ");
    ASSERT_NE(queue, MSGQ_NULL_ID);
    task.CCD().RegisterMessage(200);
    task.CCD().RegisterMessage(200);
    EXPECT_EQ(task.CCD().RegistrationCount(200), 2u);
    EXPECT_EQ(CCDServRxMsgUnregister(200, queue), 0u);
    EXPECT_EQ(CCDServRxMsgUnregister(200, queue), 6u);
    task.CCD().UnregisterMessage(200);
    EXPECT_EQ(Count(NewHistory(), "did not accept unregistration"), 0u) << "the first of two stays away";
    task.CCD().UnregisterMessage(200);
    EXPECT_EQ(Count(NewHistory(), "CCD service did not accept unregistration message"), 1u)
        << "the last one reaches the service, which no longer has it";

    // One registration unregistered twice calls the service once.
    task.CCD().RegisterMessage(201);
    task.CCD().UnregisterMessage(201);
    EXPECT_FALSE(BoardSimCcdIdEnabled(201));
    task.CCD().UnregisterMessage(201);
    EXPECT_EQ(task.CCD().RegistrationCount(201), 0u);
    EXPECT_EQ(Count(NewHistory(), "did not accept unregistration"), 1u) << NewHistory();
}

TEST_F(CCDBusTest, TheTractorsIdentityNamesTheVehicleFolder)
{
    FromTractor({45, 0, 0, 0x00, 0x12, 0x67});
    task.DetermineVehicleIdentity();
    EXPECT_EQ(task.Vehicle().system, "Tractor");
    EXPECT_EQ(task.Vehicle().number, "4711");
}

TEST_F(CCDBusTest, TheIdentityIsAwaitedForTwentyReadingsOfATenthOfASecond)
{
    struct Case {
        std::uint32_t arrivesAfterMs;  // 0: never
        const char* system;
        const char* number;
    };
    const Case cases[] = {{1500, "Tractor", "4711"}, {0, "NonSpecificSystem", "0"}};
    for (const Case& c : cases) {
        std::atomic<bool> done{false};
        std::thread identify([&] {
            task.DetermineVehicleIdentity();
            done = true;
        });
        const std::uint32_t start = TimerServiceGetTimestamp();
        bool delivered = false;
        // Each reading waits 100 ms of the program's clock.
        EXPECT_TRUE(WaitFor([&] {
            const std::uint32_t waited = TimerServiceGetTimestamp() - start;
            if (c.arrivesAfterMs != 0 && !delivered && waited >= c.arrivesAfterMs) {
                FromTractor({45, 0, 0, 0x00, 0x12, 0x67});
                delivered = true;
            }
            if (!done)
                testsupport::SteppedTimerClock().Advance(20);
            return done.load();
        }));
        identify.join();
        if (c.arrivesAfterMs == 0) {
            EXPECT_GE(TimerServiceGetTimestamp() - start, 2000u) << "twenty readings, 100 ms apart";
        }
        EXPECT_EQ(task.Vehicle().system, c.system);
        EXPECT_EQ(task.Vehicle().number, c.number);
        const Bytes none = {45, 0, 0, 0, 0, 0};
        FromTractor(none);
    }
}

TEST_F(CCDBusTest, TheTractorsCalibrationAnswersAfterTheEchoOfItsRequest)
{
    struct Case {
        const char* what;
        std::uint32_t command;
        std::uint32_t value;
        Bytes request;
        std::vector<Bytes> answers;
        std::uint32_t result;
        const char* line;
    };
    const Case cases[] = {
        {"radar, answer bit 7 clear", MT_PD_RADAR_CALIBRATION, 0, {182, 2}, {{182, 0x01}}, 1, nullptr},
        {"radar, answer bit 7 set", MT_PD_RADAR_CALIBRATION, 0, {182, 2}, {{182, 0x81}}, 0, nullptr},
        {"radar, echo only", MT_PD_RADAR_CALIBRATION, 0, {182, 2}, {}, 0, "CCD Radar Calibration timed out"},
        {"wheel slip, answer", MT_PD_WHEEL_SLIP_CALIBRATION, 0, {182, 4}, {{182, 0x00}}, 1, nullptr},
        {"wheel slip, echo only", MT_PD_WHEEL_SLIP_CALIBRATION, 0, {182, 4}, {}, 0,
         "CCD Wheel Slip Calibration timed out"},
    };
    for (const Case& c : cases) {
        const std::string before = NewHistory();
        const std::uint32_t resultType = c.command == MT_PD_RADAR_CALIBRATION ? MT_PD_RADAR_CALIBRATION_RESULT
                                                                                : MT_PD_WHEEL_SLIP_CALIBRATION_RESULT;
        Command(c.command, c.value);
        EXPECT_EQ(BoardSimCcdTakeSent(), std::vector<Bytes>{c.request}) << c.what;
        for (const Bytes& answer : c.answers)
            BoardSimCcdDeliver(answer);
        Settle();
        if (c.answers.empty()) {
            EXPECT_TRUE(task.CalibrationPending()) << c.what << ": the echo alone answers nothing";
            task.EverySecond();
            EXPECT_TRUE(Published(resultType).empty()) << c.what;
            task.EverySecond();
        }
        const std::vector<Bytes> results = Published(resultType);
        ASSERT_EQ(results.size(), 1u) << c.what;
        EXPECT_EQ(Word(results[0]), c.result) << c.what;
        EXPECT_FALSE(task.CalibrationPending()) << c.what;
        const std::string lines = NewHistory().substr(before.size());
        if (c.line != nullptr) {
            EXPECT_NE(lines.find(c.line), std::string::npos) << lines;
        }
        EXPECT_EQ(lines.find("Assume success"), std::string::npos) << lines;
    }
    // The start of a radar calibration only asks the tractor to begin.
    Command(MT_PD_RADAR_CALIBRATION, 1);
    EXPECT_EQ(BoardSimCcdTakeSent(), std::vector<Bytes>{Bytes({182, 1})});
    Settle();
    EXPECT_FALSE(task.CalibrationPending());
    // A wheel-slip calibration after it waits for its own echo first: that
    // echo is no answer.
    Command(MT_PD_WHEEL_SLIP_CALIBRATION);
    Settle();
    task.EverySecond();
    task.EverySecond();
    const std::vector<Bytes> results = Published(MT_PD_WHEEL_SLIP_CALIBRATION_RESULT);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(Word(results[0]), 0u);
}

TEST_F(CCDBusTest, AtTenSecondsTheDisplaySendsTheTractorsSpeedsNobodyElseSends)
{
    task.DecideSpeedSourcing();
    EXPECT_EQ(Count(NewHistory(), "Becoming the source for CAN radar speed messages"), 1u);
    EXPECT_EQ(Count(NewHistory(), "Becoming the source for CAN wheel speed messages"), 0u) << "no CCD wheel speed";
    task.SendGroundSpeed();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].pgn, 65097u);
    EXPECT_EQ(sent[0].data, (std::array<std::uint8_t, 8>{0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF})) << "no speed known";

    FromTractor({72, 0x46, 0x50});  // 18 km/h
    FromTractor({40, 0x4A, 0x38});  // 19 km/h
    task.Stop();
    task.Start();
    FromTractor({72, 0x46, 0x50});
    FromTractor({40, 0x4A, 0x38});
    Forget();
    sent.clear();
    task.DecideSpeedSourcing();
    EXPECT_EQ(Count(NewHistory(), "Becoming the source for CAN wheel speed messages"), 1u);
    task.SendGroundSpeed();
    task.SendWheelSpeed();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].data, (std::array<std::uint8_t, 8>{0x88, 0x13, 0, 0, 0, 0, 0xFF, 0xFF}));  // 5000 mm/s
    EXPECT_EQ(sent[1].pgn, 65096u);
    EXPECT_EQ(sent[1].data[0] | sent[1].data[1] << 8, 5277);  // 19 km/h in mm/s

    // A ground-based speed from another node within the ten seconds: the
    // display stays silent and enables the calibration buttons.
    task.Stop();
    task.Start();
    Frame(65097, SpeedFrame(1000), 0x90);
    Forget();
    const std::string before = NewHistory();
    task.DecideSpeedSourcing();
    EXPECT_EQ(NewHistory().substr(before.size()).find("radar speed messages"), std::string::npos);
    for (std::uint32_t type : {MT_PD_RADAR_CALIBRATABLE, MT_PD_CALIBRATION_ENABLED}) {
        const std::vector<Bytes> enabled = Published(type);
        ASSERT_EQ(enabled.size(), 1u) << std::hex << type;
        EXPECT_EQ(Word(enabled[0]), 1u);
    }
}

}  // namespace
