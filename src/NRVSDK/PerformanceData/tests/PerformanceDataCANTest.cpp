// The tractor's messages against the field tables of SAE J1939-71 and
// ISO 11783-7 (resolution per bit, offset 0, the ranges 0xFB.. reserved,
// 0xFE.. error, 0xFF.. not available), not against what this task makes of
// them.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "PerformanceDataTestSupport.hpp"

namespace {

using namespace pdtest;
using PerformanceDataCANTest = PerformanceDataFixture;

struct Decoded {
    double wheel;     // km/h
    double distance;  // m
    double ground;
    double engine;    // rpm
    double fuel;      // l/h
    double rearPTO;
    double frontPTO;
};

Decoded Read(PerformanceData& task)
{
    std::lock_guard held(task.Lock());
    PerformanceDataCAN& can = task.CAN();
    return {can.WheelSpeed(),  can.WheelDistance(), can.GroundSpeed(), can.EngineSpeed(),
            can.FuelRate().GetSourceValue(), can.RearPTOSpeed(), can.FrontPTOSpeed()};
}

TEST_F(PerformanceDataCANTest, EachParameterAtItsStandardResolutionAndItsNotAvailableAndErrorValues)
{
    // Every case starts from these values, so that a frame that carries no
    // value can be seen to change nothing.
    const auto prime = [this] {
        Frame(65096, SpeedFrame(1000, 2000));                          // 1 m/s, 2 m
        Frame(65097, SpeedFrame(1000));
        Frame(61444, EngineFrame(100));
        Frame(65266, FuelFrame(1));
        Frame(65091, Cat({U16(800), {0xFF, 0xFF, 0x3F, 0xFF, 0xFF, 0xFF}}));  // 100 rpm
        Frame(65092, Cat({U16(800), {0xFF, 0xFF, 0x3F, 0xFF, 0xFF, 0xFF}}));
    };
    const Decoded primed{3.6, 2.0, 3.6, 100, 1, 100, 100};
    struct Case {
        const char* what;
        std::uint32_t pgn;
        Bytes data;
        Decoded expected;
    };
    const Case cases[] = {
        // PGN 65096 wheel-based machine speed: 0.001 m/s per bit, 0 to 64.255 m/s; distance 0.001 m per bit.
        {"65096 0x1388 is 5.000 m/s", 65096, {0x88, 0x13, 0x10, 0x27, 0x00, 0x00, 0xFF, 0xFF},
         {18.0, 10.0, 3.6, 100, 1, 100, 100}},
        {"65096 the largest speed 0xFAFF", 65096, {0xFF, 0xFA, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         {64.255 * 3.6, 2.0, 3.6, 100, 1, 100, 100}},
        {"65096 high byte 0xFB is reserved", 65096, {0x88, 0xFB, 0x10, 0x27, 0x00, 0x00, 0xFF, 0xFF}, primed},
        {"65096 0xFExx is an error", 65096, {0x00, 0xFE, 0x10, 0x27, 0x00, 0x00, 0xFF, 0xFF}, primed},
        {"65096 0xFFFF is not available", 65096, {0xFF, 0xFF, 0x10, 0x27, 0x00, 0x00, 0xFF, 0xFF}, primed},
        {"65096 distance not available keeps the last", 65096, {0x88, 0x13, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         {18.0, 2.0, 3.6, 100, 1, 100, 100}},
        {"65096 the largest distance 0xFAFFFFFF", 65096, {0x88, 0x13, 0xFF, 0xFF, 0xFF, 0xFA, 0xFF, 0xFF},
         {18.0, 4211081.215, 3.6, 100, 1, 100, 100}},
        {"65096 a frame of two bytes has no distance", 65096, {0x88, 0x13}, {18.0, 2.0, 3.6, 100, 1, 100, 100}},
        {"65096 a frame of one byte has no speed", 65096, {0x88}, primed},
        // PGN 65097 ground-based machine speed: the same scaling; no value is speed 0.
        {"65097 0x1388 is 5.000 m/s", 65097, {0x88, 0x13, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         {3.6, 2.0, 18.0, 100, 1, 100, 100}},
        {"65097 not available is 0", 65097, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         {3.6, 2.0, 0, 100, 1, 100, 100}},
        // PGN 61444 EEC1 engine speed, bytes 4-5: 0.125 rpm per bit, 0 to 8031.875 rpm.
        {"61444 0x0C80 is 400 rpm", 61444, {0xFF, 0xFF, 0xFF, 0x80, 0x0C, 0xFF, 0xFF, 0xFF},
         {3.6, 2.0, 3.6, 400, 1, 100, 100}},
        {"61444 0xFAFF is 8031.875 rpm", 61444, {0xFF, 0xFF, 0xFF, 0xFF, 0xFA, 0xFF, 0xFF, 0xFF},
         {3.6, 2.0, 3.6, 8031.875, 1, 100, 100}},
        {"61444 not available", 61444, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, primed},
        {"61444 cut after byte 4", 61444, {0xFF, 0xFF, 0xFF, 0x80}, primed},
        // PGN 65265 CCVS wheel-based vehicle speed, bytes 2-3: 1/256 km/h per bit, 0 to 250.996 km/h.
        {"65265 0x1200 is 18 km/h", 65265, {0xFF, 0x00, 0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         {18.0, 2.0, 3.6, 100, 1, 100, 100}},
        {"65265 0xFAFF is 250.996 km/h", 65265, {0xFF, 0xFF, 0xFA, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         {64255.0 / 256.0, 2.0, 3.6, 100, 1, 100, 100}},
        {"65265 an error", 65265, {0xFF, 0x00, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, primed},
        // PGN 65266 LFE fuel rate, bytes 1-2: 0.05 l/h per bit, 0 to 3212.75 l/h.
        {"65266 0x0190 is 20 l/h", 65266, {0x90, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         {3.6, 2.0, 3.6, 100, 20, 100, 100}},
        {"65266 0xFAFF is 3212.75 l/h", 65266, {0xFF, 0xFA, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         {3.6, 2.0, 3.6, 100, 3212.75, 100, 100}},
        {"65266 not available", 65266, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, primed},
        // PGNs 65091 and 65092 PTO output shaft speed, bytes 1-2: 0.125 rpm per bit.
        {"65091 0x1F40 is 1000 rpm", 65091, {0x40, 0x1F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         {3.6, 2.0, 3.6, 100, 1, 1000, 100}},
        {"65092 0x3E80 is 2000 rpm", 65092, {0x80, 0x3E, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         {3.6, 2.0, 3.6, 100, 1, 100, 2000}},
        {"65092 not available", 65092, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, primed},
    };
    for (const Case& c : cases) {
        prime();
        Frame(c.pgn, c.data);
        const Decoded d = Read(task);
        EXPECT_NEAR(d.wheel, c.expected.wheel, 1e-9) << c.what;
        EXPECT_NEAR(d.distance, c.expected.distance, 1e-6) << c.what;
        EXPECT_NEAR(d.ground, c.expected.ground, 1e-9) << c.what;
        EXPECT_NEAR(d.engine, c.expected.engine, 1e-9) << c.what;
        EXPECT_NEAR(d.fuel, c.expected.fuel, 1e-9) << c.what;
        EXPECT_NEAR(d.rearPTO, c.expected.rearPTO, 1e-9) << c.what;
        EXPECT_NEAR(d.frontPTO, c.expected.frontPTO, 1e-9) << c.what;
    }
}

TEST_F(PerformanceDataCANTest, AWheelSpeedWithoutValueOnlyMarksItReceived)
{
    task.TakeGPSSpeed(true, 5.0f);
    Frame(65096, {0x88, 0xFB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    std::lock_guard held(task.Lock());
    EXPECT_TRUE(task.CAN().WheelReceived());
    EXPECT_EQ(task.CAN().WheelSpeed(), 0.0);
    EXPECT_FALSE(task.CAN().GroundReceived());
}

TEST_F(PerformanceDataCANTest, AGroundSpeedFromAnotherNodeIsSaidOnce)
{
    Frame(65097, SpeedFrame(1000), 0x30);
    Frame(65097, SpeedFrame(1000), 0x31);
    const auto other = Published(MT_PD_OTHER_GROUND_SPEED);
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(other[0].size(), 24u);
    EXPECT_EQ(Word(other[0]), 1u);
}

// ISO 11783-7 engagement and in-work states: 00 off, 01 on, 10 error,
// 11 not available.
TEST_F(PerformanceDataCANTest, PTOAndHitchStatesReportTheirSwitchBits)
{
    struct Case {
        const char* what;
        std::uint32_t pgn;
        Bytes data;
        bool reported;
        std::uint32_t states;  // after the frame
    };
    const Case cases[] = {
        {"rear PTO engaged", 65091, {0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF}, true, 4},
        {"rear PTO engaged again", 65091, {0xFF, 0xFF, 0xFF, 0xFF, 0x40, 0xFF, 0xFF, 0xFF}, false, 4},
        {"rear PTO error changes nothing", 65091, {0xFF, 0xFF, 0xFF, 0xFF, 0xBF, 0xFF, 0xFF, 0xFF}, false, 4},
        {"rear PTO not available", 65091, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, false, 4},
        {"front PTO disengaged, first report", 65092, {0xFF, 0xFF, 0xFF, 0xFF, 0x3F, 0xFF, 0xFF, 0xFF}, true, 4},
        {"a cut frame has no engagement", 65092, {0xFF, 0xFF, 0xFF, 0xFF}, false, 4},
        {"hitch in work", 65093, {0x00, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, true, 4 | 16},
        {"hitch out of work", 65093, {0x00, 0x3F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, true, 4},
        {"hitch not available after a state", 65093, {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, false, 4},
    };
    for (const Case& c : cases) {
        Frame(c.pgn, c.data);
        const auto reports = Published(MT_IMPLEMENT_CAN_OR_CCD_STATUS);
        EXPECT_EQ(reports.size(), c.reported ? 1u : 0u) << c.what;
        EXPECT_EQ(task.SwitchStates(), c.states) << c.what;
        if (!reports.empty()) {
            EXPECT_EQ(reports[0].size(), 28u);
            EXPECT_EQ(Word(reports[0], 24), c.states) << c.what;
        }
    }
    EXPECT_EQ(task.SwitchKnown(), 4u | 8u | 16u);
}

TEST_F(PerformanceDataCANTest, OneRetractSwitchesAValveOnAndThreeExtendsInARowOff)
{
    // Auxiliary valve 1 estimated flow, byte 3 bits 4-1 the valve state.
    const auto valve = [this](std::uint8_t state) {
        Frame(65041, {0x7D, 0x7D, std::uint8_t(0xF0 | state), 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
        return (task.SwitchStates() & 128) != 0;
    };
    EXPECT_TRUE(valve(2));
    EXPECT_TRUE(valve(1));
    EXPECT_TRUE(valve(1));
    EXPECT_FALSE(valve(1));
    EXPECT_TRUE(valve(2));
    EXPECT_TRUE(valve(1));
    EXPECT_TRUE(valve(1));
    EXPECT_TRUE(valve(0));
    EXPECT_TRUE(valve(1)) << "the run of extends starts again";
    EXPECT_TRUE(valve(15)) << "not available changes nothing";
}

TEST_F(PerformanceDataCANTest, AnUnknownControllerIsAskedForItsCodeEverySecondReport)
{
    std::vector<std::pair<std::uint32_t, std::uint8_t>> sent;
    std::vector<std::array<std::uint8_t, 8>> bytes;
    task.CAN().SetSender([&](std::uint32_t pgn, std::uint8_t destination, const std::array<std::uint8_t, 8>& data) {
        sent.emplace_back(pgn, destination);
        bytes.push_back(data);
        return 0u;
    });
    const Bytes valve8 = {0x27, 8, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    for (int i = 0; i < 4; ++i)
        Frame(0xFFFF, valve8, 34);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], std::make_pair(59904u, std::uint8_t(34)));
    EXPECT_EQ(bytes[0], (std::array<std::uint8_t, 8>{0x09, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(task.SwitchKnown(), 0u) << "otherwise ignored";
    Frame(0xFFFF, valve8, 0x55);
    EXPECT_EQ(sent.size(), 2u) << "not one of the three controllers";

    Frame(65289, {'S', 'C', 'C', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 34);
    Frame(0xFFFF, {0x27, 0, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 34);
    Frame(0xFFFF, {0x27, 11, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 34);
    EXPECT_EQ(task.SwitchKnown(), 0u) << "valves 0 and 11 do not exist";
    Frame(0xFFFF, valve8, 34);
    EXPECT_EQ(task.SwitchStates(), 0x8000u);
    Frame(65041, {0x7D, 0x7D, 0xF2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(task.SwitchKnown(), 0x8000u) << "the valve state machine has ended";
    Frame(0xFFFF, {0x26, 8, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 34);
    EXPECT_EQ(task.SwitchStates(), 0x8000u) << "not a switch report";
    Frame(0xFFFF, {0x27, 8, 0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 34);
    EXPECT_EQ(task.SwitchStates(), 0u);
    EXPECT_EQ(sent.size(), 2u);

    // An implement-in-work controller.
    Frame(65289, {'I', 'D', 'C', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 213);
    Frame(0xFFFF, {0x27, 0, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 213);
    EXPECT_EQ(task.SwitchStates(), 8192u);
    // The codes are forgotten at each start.
    task.CAN().ResetIdentification();
    Frame(0xFFFF, {0x27, 0, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 213);
    EXPECT_EQ(task.SwitchStates(), 8192u);
    EXPECT_EQ(sent.size(), 3u);
}

TEST_F(PerformanceDataCANTest, AFailedSendIsLoggedWithItsBytes)
{
    task.CAN().SetSender([](std::uint32_t, std::uint8_t, const std::array<std::uint8_t, 8>&) { return 1u; });
    Frame(0xFFFF, {0x27, 8, 0x01}, 233);
    const std::string log = NewHistory();
    EXPECT_NE(log.find("The CAN message 59904 could not be sent to 233!"), std::string::npos) << log;
    EXPECT_NE(log.find("Message data [0:3] is 0x09ff00ff"), std::string::npos) << log;
    EXPECT_NE(log.find("Message data [4:7] is 0xffffffff"), std::string::npos) << log;
    EXPECT_NE(log.find("Sending TLA request message failed."), std::string::npos) << log;
}

TEST_F(PerformanceDataCANTest, IdleNeedsTheEngineRunningStillWheelsStillPTOsAndNoValveMoving)
{
    const auto idle = [this] {
        std::lock_guard held(task.Lock());
        return task.CAN().IsIdle();
    };
    EXPECT_FALSE(idle()) << "engine not running";
    Frame(61444, EngineFrame(700));
    EXPECT_TRUE(idle());
    Frame(65041, {0x7D, 0x7D, 0xF1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_FALSE(idle()) << "valve extending";
    Frame(65041, {0x7D, 0x7D, 0xF0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_TRUE(idle());
    Frame(65091, {0x40, 0x1F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_FALSE(idle()) << "rear PTO turning";
}

// The receiver's thread stores the tractor's values, offers speeds and
// reports switches while the task's thread counts, publishes and loses its
// GPS speed: one lock keeps them apart (run under TSan).
TEST_F(PerformanceDataCANTest, TheReceiverThreadAndTheTaskShareTheirValuesUnderOneLock)
{
    Command(MT_PD_RECORDING, 1);
    std::atomic<bool> sent{false};
    std::thread receiver([this, &sent] {
        for (std::uint32_t i = 0; i < 1500; ++i) {
            Frame(65096, SpeedFrame(i % 2 == 0 ? 500 : 3000, i * 10));
            Frame(65097, SpeedFrame(2800, i * 9));
            Frame(61444, EngineFrame(1000 + i % 50));
            Frame(65266, FuelFrame(10 + i % 5));
            Frame(65041, {0x7D, 0x7D, std::uint8_t(0xF0 | (i % 3)), 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
            Frame(65091, {0x40, 0x1F, 0xFF, 0xFF, std::uint8_t(i % 2 == 0 ? 0x7F : 0x3F), 0xFF, 0xFF, 0xFF});
        }
        sent = true;
    });
    // The task's passes go on until the receiver has sent everything, so
    // that the last one counts a second with the engine running however the
    // two threads were scheduled.
    for (int i = 0;; ++i) {
        const bool last = i >= 299 && sent.load();
        task.TakeGPSSpeed(i % 7 != 0, 9.0f);
        task.EveryRefreshTick();
        task.EveryRatesTick();
        task.EverySecond();
        task.FuelAverageStep();
        Forget();
        if (last)
            break;
    }
    receiver.join();
    Forget();
    const SpeedSource source = task.CurrentSource();
    EXPECT_TRUE(source == SpeedSource::None || source == SpeedSource::GPS || source == SpeedSource::CANWheel ||
                source == SpeedSource::CANGround)
        << static_cast<int>(source);
    EXPECT_EQ(task.SwitchKnown(), 128u | 4u);
    EXPECT_EQ(task.SwitchStates() & 4u, 0u) << "the last rear PTO frame said disengaged";
    EXPECT_GT(task.TotalEngineHours(), 0.0f);
}

}  // namespace
