#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "BuildPaths.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "ISO11783/ISOName.hpp"
#include "ISO11783/ISOStack.hpp"
#include "PerformanceDataTestSupport.hpp"
#include "TestSupport/HistoryEnvironment.hpp"
#include "TestSupport/PlatformEnvironment.hpp"
#include "TestSupport/RepresentationEnvironment.hpp"
#include "TestSupport/SteppedTimerEnvironment.hpp"

namespace {

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);
const auto* const g_timers = ::testing::AddGlobalTestEnvironment(new testsupport::SteppedTimerEnvironment);
const auto* const g_histories = ::testing::AddGlobalTestEnvironment(new testsupport::HistoryEnvironment);
const auto* const g_catalogues =
    ::testing::AddGlobalTestEnvironment(new testsupport::RepresentationEnvironment(NRV_CONTENT_DIR));

using namespace pdtest;
using PerformanceDataTest = PerformanceDataFixture;
using Log = SpeedSourceStep::Log;

constexpr float kSecond = 1.0f / 3600.0f;

// --- The speed source ---

TEST(SpeedSourceRule, EachStepOfTheRule)
{
    struct Case {
        const char* what;
        SpeedSource current;
        SpeedSource offered;
        double canWheel;
        SpeedSource next;
        Log log;
    };
    const Case cases[] = {
        {"the first speed is taken", SpeedSource::None, SpeedSource::CANGround, 0, SpeedSource::CANGround,
         Log::Setting},
        {"the GPS replaces a radar", SpeedSource::CANGround, SpeedSource::GPS, 0, SpeedSource::GPS, Log::Upgrading},
        {"the GPS replaces a CCD radar", SpeedSource::CCDRadar, SpeedSource::GPS, 0, SpeedSource::GPS,
         Log::Upgrading},
        {"a slow wheel takes it from the GPS", SpeedSource::GPS, SpeedSource::CANWheel, 1.0, SpeedSource::CANWheel,
         Log::None},
        {"a fast wheel gives it to the next speed", SpeedSource::CANWheel, SpeedSource::GPS, 3.0, SpeedSource::GPS,
         Log::None},
        {"a fast wheel gives it to a ground speed", SpeedSource::CANWheel, SpeedSource::CANGround, 3.0,
         SpeedSource::CANGround, Log::None},
        {"a slow wheel keeps it", SpeedSource::CANWheel, SpeedSource::GPS, 1.0, SpeedSource::CANWheel, Log::None},
        {"exactly 2.4 takes nothing", SpeedSource::GPS, SpeedSource::CANWheel, 2.4, SpeedSource::GPS, Log::None},
        {"exactly 2.4 gives nothing", SpeedSource::CANWheel, SpeedSource::GPS, 2.4, SpeedSource::CANWheel,
         Log::None},
        {"a fast wheel does not take the GPS's place", SpeedSource::GPS, SpeedSource::CANWheel, 3.0,
         SpeedSource::GPS, Log::None},
        {"a radar does not replace the GPS", SpeedSource::GPS, SpeedSource::CANGround, 0, SpeedSource::GPS,
         Log::None},
    };
    for (const Case& c : cases) {
        const SpeedSourceStep step = ChooseSpeedSource(c.current, c.offered, c.canWheel, 0);
        EXPECT_EQ(step.next, c.next) << c.what;
        EXPECT_EQ(step.log, c.log) << c.what;
    }
}

TEST_F(PerformanceDataTest, WithNoSourceTheSpeedIsTheWheelSpeedOfZeroAndNothingAccumulates)
{
    Command(MT_PD_RECORDING, 1);
    EXPECT_EQ(task.CurrentSource(), SpeedSource::None);
    EXPECT_EQ(task.CurrentSpeed(), 0.0);
    for (int i = 0; i < 3; ++i)
        task.EverySecond();
    EXPECT_EQ(task.TotalDistance().GetSourceValue(), 0.0);
    EXPECT_EQ(task.TotalMovingHours(), 0.0f);
    EXPECT_EQ(task.CurrentArea().GetSourceValue(), 0.0);
}

TEST_F(PerformanceDataTest, AGroundSpeedThenAGPSSpeedUpgradeTheSource)
{
    Frame(65097, SpeedFrame(2000));
    EXPECT_EQ(task.CurrentSource(), SpeedSource::CANGround);
    EXPECT_NEAR(task.CurrentSpeed(), 2.0, 1e-9);
    task.TakeGPSSpeed(true, 7.2f);
    EXPECT_EQ(task.CurrentSource(), SpeedSource::GPS);
    EXPECT_NEAR(task.CurrentSpeed(), 2.0, 1e-6);
    const std::string log = NewHistory();
    const auto setting = log.find("Setting the speed source from 0 to 4");
    const auto upgrading = log.find("Upgrading speed source from 4 to 1");
    ASSERT_NE(setting, std::string::npos) << log;
    ASSERT_NE(upgrading, std::string::npos) << log;
    EXPECT_LT(setting, upgrading);
}

TEST_F(PerformanceDataTest, ASlowWheelTakesTheSourceFromTheGPSAndAFastOneGivesItBack)
{
    task.TakeGPSSpeed(true, 5.0f);
    ASSERT_EQ(task.CurrentSource(), SpeedSource::GPS);
    Frame(65096, SpeedFrame(278));  // 1.0 km/h
    EXPECT_EQ(task.CurrentSource(), SpeedSource::CANWheel);
    Frame(65096, SpeedFrame(833));  // 3.0 km/h
    EXPECT_EQ(task.CurrentSource(), SpeedSource::CANWheel);
    task.TakeGPSSpeed(true, 3.1f);
    EXPECT_EQ(task.CurrentSource(), SpeedSource::GPS);
}

TEST_F(PerformanceDataTest, ALostGPSSpeedLeavesNoSourceAndTheNextSpeedIsTaken)
{
    task.TakeGPSSpeed(true, 10.0f);
    task.TakeGPSSpeed(false, 0);
    EXPECT_EQ(task.CurrentSource(), SpeedSource::None);
    EXPECT_EQ(task.CurrentSpeed(), 0.0);
    task.TakeGPSSpeed(false, 0);
    Frame(65096, SpeedFrame(5000));
    EXPECT_EQ(task.CurrentSource(), SpeedSource::CANWheel);
    EXPECT_NE(NewHistory().find("Setting the speed source from 0 to 3"), std::string::npos);
}

// --- Accounting ---

TEST_F(PerformanceDataTest, StandingStillWithTheEngineRunningCountsFuelAndHoursButNoAreaOrDistance)
{
    Command(MT_PD_RECORDING, 1);
    VariableNumber width;
    width.SetValueWithUnitId(20, "m", 10);
    auto message = IPCMakeMessage<PerformanceNumberMessage>(MT_PD_IMPLEMENT_WIDTH);
    IPCSerialize serialize(message.number, sizeof message.number);
    VariableNumberIPCHelper::SerializeByPointer(&serialize, width);
    task.ProcessMessage(IPCMessage(&message, sizeof message));
    Frame(61444, EngineFrame(800));
    Frame(65266, FuelFrame(18));
    Frame(65096, SpeedFrame(0));
    Forget();
    for (int i = 0; i < 10; ++i)
        task.EverySecond();
    EXPECT_NEAR(task.TotalFuel().GetSourceValue(), 18.0 / 360.0, 1e-9);
    EXPECT_FLOAT_EQ(task.TotalEngineHours(), 10 * kSecond);
    EXPECT_FLOAT_EQ(task.TotalIdleTime(), 10 * kSecond);
    EXPECT_EQ(task.SecondsSinceService(), 10u);
    EXPECT_EQ(task.CurrentArea().GetSourceValue(), 0.0);
    EXPECT_EQ(task.TotalArea(), 0.0f);
    EXPECT_EQ(task.TotalDistance().GetSourceValue(), 0.0);
    EXPECT_EQ(task.TotalMovingHours(), 0.0f);
    EXPECT_EQ(task.TotalMovingRecordingHours(), 0.0f);
    EXPECT_EQ(Published(MT_PD_ENGINE_HOURS).size(), 10u);
    EXPECT_EQ(Published(MT_PD_IDLE_HOURS).size(), 10u);
    EXPECT_EQ(Published(MT_PD_TOTAL_FUEL).size(), 10u);
    EXPECT_TRUE(Published(MT_PD_TOTAL_DISTANCE).empty()) << "not moving";

    // Moving: 5 m/s over a 10 m implement for one second.
    Frame(65096, SpeedFrame(5000));
    task.EverySecond();
    EXPECT_NEAR(task.TotalDistance().GetSourceValue(), 5.0, 1e-9);
    EXPECT_NEAR(task.CurrentArea().GetSourceValue(), 0.005, 1e-9);
    EXPECT_FLOAT_EQ(task.TotalMovingRecordingHours(), kSecond);
    EXPECT_FLOAT_EQ(task.TotalIdleTime(), 10 * kSecond) << "the wheels turn";
    task.EveryRatesTick();
    const auto productivity = Published(MT_PD_PRODUCTIVITY);
    ASSERT_EQ(productivity.size(), 1u);
    EXPECT_NEAR(Number(productivity[0]).GetSourceValue(), 5 * 10 * 3600 * 0.0001, 1e-9);  // 18 ha/h
    const auto fuelPerArea = Published(MT_PD_FUEL_PER_AREA);
    ASSERT_EQ(fuelPerArea.size(), 1u);
    EXPECT_NEAR(Number(fuelPerArea[0]).GetSourceValue(), 1.0, 1e-9);  // 18 l/h over 18 ha/h
}

// Each expiry of the one-second timer counts the seconds of the timer's grid
// since Start not counted yet: a second whose expiry the timer service skipped
// or a full queue lost is counted with the next, an expiry left from before
// the last Start counts nothing.
TEST_F(PerformanceDataTest, EverySecondOfTheTimersGridIsCountedAlsoWhenExpiriesAreLost)
{
    task.Start();
    const std::uint32_t start = TimerServiceGetTimestamp();
    Frame(65096, SpeedFrame(5000));
    Frame(61444, EngineFrame(800));
    const auto expiry = [this](std::uint32_t at) {
        struct Expiry {
            IPCMessageHeader header;
            std::uint32_t timerId;
            std::uint32_t at;
        };
        auto message = IPCMakeMessage<Expiry>(MT_TIMER_EXPIRED);
        message.timerId = 1;
        message.at = at;
        task.ProcessMessage(IPCMessage(&message, sizeof message));
        return task.TotalDistance().GetSourceValue();
    };
    EXPECT_NEAR(expiry(start + 1000), 5.0, 1e-9);
    EXPECT_NEAR(expiry(start + 2004), 10.0, 1e-9) << "a late check";
    EXPECT_NEAR(expiry(start + 5001), 25.0, 1e-9) << "two expiries lost";
    EXPECT_NEAR(expiry(start - 1000), 25.0, 1e-9) << "from before the start";
    EXPECT_FLOAT_EQ(task.TotalEngineHours(), 5 * kSecond);
    EXPECT_EQ(task.SecondsSinceService(), 5u);
    task.Stop();
}

void WriteTotals(const std::filesystem::path& path, const std::string& keys)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << "[PerformanceData]\r\n" << keys;
}

TEST_F(PerformanceDataTest, TotalsRollOverAtTheirLimits)
{
    WriteTotals(SettingsPath(), "CurrentArea=40468.600000\r\n"  // 99999.97 ac
                                "TotalArea=99999.900000\r\n"
                                "TotalDistance=30480.000000\r\n"  // 99999.99 ft
                                "DistanceAvgSpeed=9999995.000000\r\n"
                                "TotalMovingHours=100.000000\r\n");
    ASSERT_EQ(task.LoadTotals(), 0u);
    ASSERT_NEAR(task.CurrentArea().GetSourceValue(), 40468.6, 0.01);
    Command(MT_PD_RECORDING, 1);
    Frame(65096, SpeedFrame(5000));
    task.EverySecond();
    EXPECT_EQ(task.CurrentArea().GetSourceValue(), 0.0);
    EXPECT_EQ(task.TotalArea(), 0.0f);
    EXPECT_EQ(task.TotalDistance().GetSourceValue(), 0.0);
    EXPECT_EQ(task.DistanceAvgSpeed(), 0.0f);
    EXPECT_FLOAT_EQ(task.TotalMovingHours(), kSecond) << "cleared, then this second";

    // Just below each limit nothing rolls over.
    WriteTotals(SettingsPath(), "CurrentArea=40400.000000\r\nTotalDistance=30000.000000\r\n"
                                "DistanceAvgSpeed=9000000.000000\r\nTotalMovingHours=100.000000\r\n");
    ASSERT_EQ(task.LoadTotals(), 0u);
    task.EverySecond();
    EXPECT_NEAR(task.TotalDistance().GetSourceValue(), 30005.0, 0.01);
    EXPECT_NEAR(task.DistanceAvgSpeed(), 9000005.0f, 1.0f);
    EXPECT_GT(task.CurrentArea().GetSourceValue(), 40000.0);
}

TEST_F(PerformanceDataTest, TheFirstFuelAverageIsTheRateOfThatMomentThenTwentySamplesAreAveraged)
{
    Frame(65266, FuelFrame(20));
    task.FuelAverageStep();
    EXPECT_NEAR(task.CAN().AverageFuelRate().GetSourceValue(), 20.0, 1e-9);
    Frame(65266, FuelFrame(40));
    task.FuelAverageStep();
    EXPECT_NEAR(task.CAN().AverageFuelRate().GetSourceValue(), 21.0, 1e-9);
    for (int i = 0; i < 19; ++i)
        task.FuelAverageStep();
    EXPECT_NEAR(task.CAN().AverageFuelRate().GetSourceValue(), 40.0, 1e-9) << "the 20 newest samples";
    task.EveryRatesTick();
    const auto published = Published(MT_PD_AVERAGE_FUEL_RATE);
    ASSERT_FALSE(published.empty());
    EXPECT_NEAR(Number(published.back()).GetSourceValue(), 40.0, 1e-9);
}

TEST_F(PerformanceDataTest, WheelSlipIsTheMeanOfFourAndNeverNegative)
{
    struct Case {
        std::uint32_t wheel;  // mm/s
        std::uint32_t ground;
        std::uint32_t slip;   // after the histories filled
    };
    const Case cases[] = {{2000, 2500, 0}, {3000, 2000, 33}, {2000, 2000, 0}, {0, 1000, 0}};
    for (const Case& c : cases) {
        Frame(65096, SpeedFrame(c.wheel));
        Frame(65097, SpeedFrame(c.ground));
        for (int i = 0; i < 10; ++i)
            task.EveryRefreshTick();
        Forget();
        task.EveryRatesTick();
        const auto slip = Published(MT_PD_WHEEL_SLIP);
        ASSERT_EQ(slip.size(), 1u);
        EXPECT_EQ(slip[0].size(), 24u);
        EXPECT_EQ(slip[0][20], c.slip) << c.wheel << " against " << c.ground;
    }
}

TEST_F(PerformanceDataTest, AServiceResetPublishesZeroAtOnceAndOneAfterAnEngineHour)
{
    Frame(61444, EngineFrame(1500));
    for (int i = 0; i < 100; ++i)
        task.EverySecond();
    Forget();
    EXPECT_EQ(task.SecondsSinceService(), 100u);
    Command(MT_PD_RESET_SERVICE_HOURS);
    auto hours = Published(MT_PD_HOURS_SINCE_SERVICE);
    ASSERT_EQ(hours.size(), 1u);
    EXPECT_EQ(Word(hours[0]), 0u);
    std::size_t early = 0;
    for (int i = 0; i < 3599; ++i) {
        task.EverySecond();
        if (i % 50 == 0) {
            early += Published(MT_PD_HOURS_SINCE_SERVICE).size();
            Forget();
        }
    }
    EXPECT_EQ(early + Published(MT_PD_HOURS_SINCE_SERVICE).size(), 0u);
    task.EverySecond();
    hours = Published(MT_PD_HOURS_SINCE_SERVICE);
    ASSERT_EQ(hours.size(), 1u);
    EXPECT_EQ(Word(hours[0]), 1u);
    EXPECT_EQ(task.SecondsSinceService(), 3600u);
}

TEST_F(PerformanceDataTest, TheFirstRepublishAndTheFirstRecordingOffDoNothingLaterOnesAct)
{
    Command(MT_PD_REPUBLISH);
    Command(MT_PD_RECORDING, 0);
    EXPECT_TRUE(Published(MT_PD_CURRENT_AREA).empty());
    EXPECT_TRUE(Published(MT_PD_PRODUCTIVITY).empty());
    task.Start();
    task.Stop();
    task.Start();
    Forget();
    Command(MT_PD_REPUBLISH);
    EXPECT_EQ(Published(MT_PD_CURRENT_AREA).size(), 1u);
    EXPECT_EQ(Published(MT_PD_PRODUCTIVITY).size(), 1u);
    EXPECT_EQ(Published(MT_PD_FUEL_PER_AREA).size(), 1u);
    EXPECT_EQ(Published(MT_PD_AVERAGE_PRODUCTIVITY).size(), 1u);
    EXPECT_EQ(Published(MT_PD_AVERAGE_FUEL_PER_AREA).size(), 1u);
    Command(MT_PD_RECORDING, 0);
    const auto productivity = Published(MT_PD_PRODUCTIVITY);
    ASSERT_EQ(productivity.size(), 1u);
    EXPECT_EQ(Number(productivity[0]).GetSourceValue(), 0.0);
    EXPECT_EQ(Published(MT_PD_FUEL_PER_AREA).size(), 1u);
    // While recording a republish request is not answered.
    Command(MT_PD_RECORDING, 1);
    Command(MT_PD_REPUBLISH);
    EXPECT_TRUE(Published(MT_PD_CURRENT_AREA).empty());
    task.Stop();
}

TEST_F(PerformanceDataTest, AChangeOf25IsPublishedAtOnceASmallerOneATickLater)
{
    const auto publishedWheel = [this] {
        Forget();
        task.EveryRatesTick();
        const auto wheel = Published(MT_PERF_DATA_SPEED);
        EXPECT_EQ(wheel.size(), 1u);
        EXPECT_EQ(wheel[0].size(), PD_SPEED_MESSAGE_SIZE);
        return wheel.empty() ? -1.0 : Number(wheel[0]).GetSourceValue();
    };
    Frame(65096, SpeedFrame(6944));  // 24.9984 km/h
    task.EveryRefreshTick();
    EXPECT_EQ(publishedWheel(), 0.0) << "a change below 25 waits a tick";
    task.EveryRefreshTick();
    EXPECT_NEAR(publishedWheel(), 24.9984, 1e-9);
    Frame(65096, SpeedFrame(13889));  // 50.0004 km/h
    task.EveryRefreshTick();
    EXPECT_NEAR(publishedWheel(), 50.0004, 1e-9) << "a change of 25 at once";
    Frame(65096, SpeedFrame(14389));  // 51.8004 km/h
    task.EveryRefreshTick();
    EXPECT_NEAR(publishedWheel(), 50.0004, 1e-9) << "a change of 1.8 waits a tick";
    task.EveryRefreshTick();
    EXPECT_NEAR(publishedWheel(), 51.8004, 1e-9);
}

TEST_F(PerformanceDataTest, SpeedMessagesCarryTheRecordFieldByField)
{
    Frame(65096, SpeedFrame(5000, 123456));
    for (int i = 0; i < 2; ++i)
        task.EveryRefreshTick();
    Forget();
    task.EveryRatesTick();
    EXPECT_TRUE(Published(MT_PD_GROUND_SPEED).empty()) << "no ground-based speed yet";
    const auto wheel = Published(MT_PERF_DATA_SPEED);
    ASSERT_EQ(wheel.size(), 1u);
    const SpeedDistanceMessage* m = reinterpret_cast<const SpeedDistanceMessage*>(wheel[0].data());
    EXPECT_EQ(m->header.MessageLength, PD_SPEED_MESSAGE_SIZE);
    const VariableNumber speed = Number(wheel[0], offsetof(SpeedDistanceMessage, speed));
    const VariableNumber distance = Number(wheel[0], offsetof(SpeedDistanceMessage, distance));
    double kmh = 0;
    speed.GetValueInUnit(&kmh, "km1hr-1");
    EXPECT_NEAR(kmh, 18.0, 1e-9);
    EXPECT_NEAR(distance.GetSourceValue(), 123.456, 1e-9);
    EXPECT_EQ(m->source, 3u);
    EXPECT_EQ(m->wordA, 1u);
    EXPECT_EQ(m->wordB, 0u);
}

// --- The settings file ---

TEST_F(PerformanceDataTest, AMissingFileIsCreatedEmptyAndTheFirstStopWritesAllSixteenKeys)
{
    ASSERT_FALSE(std::filesystem::exists(SettingsPath()));
    EXPECT_EQ(task.LoadTotals(), 81u);
    EXPECT_TRUE(std::filesystem::exists(SettingsPath()));
    EXPECT_EQ(std::filesystem::file_size(SettingsPath()), 0u);
    EXPECT_EQ(task.TotalEngineHours(), 0.0f);
    EXPECT_EQ(task.TotalDistance().GetSourceValue(), 0.0);

    Frame(61444, EngineFrame(1000));
    Frame(65266, FuelFrame(36));
    Frame(65096, SpeedFrame(2000));
    Command(MT_PD_SERVICE_INTERVAL_SET, 250);
    for (int i = 0; i < 5; ++i)
        task.EverySecond();
    task.Stop();

    ScopedSettingsFile file(SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_VEHICLE, "", "PerformanceData.sdm", 0, 0));
    ASSERT_TRUE(file);
    char names[1024];
    ASSERT_NE(SDListNames(file.Get(), "PerformanceData", names, sizeof names), 0u);
    std::vector<std::string> keys;
    for (const char* n = names; *n != '\0'; n += std::strlen(n) + 1)
        keys.emplace_back(n);
    const std::vector<std::string> expected = {
        "ServiceInterval", "HoursSinceService", "CurrentArea",       "TotalArea",
        "AvgProductivity", "AvgFuelPerArea",    "AvgFuelEconomy",    "AvgOperatingSpeed",
        "TotalEngineHours", "TotalMovingHours", "TotalMovingRecordingHours", "TotalIdleTime",
        "TotalDistance",   "DistanceAvgSpeed",  "TotalFuel",         "RadarCalibrationData"};
    EXPECT_EQ(keys, expected);

    Probe loaded;
    loaded.DeclareAndSetUp();
    ASSERT_EQ(loaded.LoadTotals(), 0u);
    EXPECT_EQ(loaded.ServiceInterval(), 250u);
    EXPECT_EQ(loaded.SecondsSinceService(), 5u);
    // The file keeps six decimals.
    EXPECT_NEAR(loaded.TotalEngineHours(), task.TotalEngineHours(), 1e-6);
    EXPECT_NEAR(loaded.TotalMovingHours(), task.TotalMovingHours(), 1e-6);
    EXPECT_FLOAT_EQ(loaded.DistanceAvgSpeed(), 10.0f);
    EXPECT_NEAR(loaded.TotalDistance().GetSourceValue(), 10.0, 1e-5);
    EXPECT_NEAR(loaded.TotalFuel().GetSourceValue(), 0.05, 1e-5);
    EXPECT_EQ(loaded.RadarExternal(), 0u);
}

TEST(RadarConstant, TheExternalFormIsThePulseRateAtOneHundredMilesPerHour)
{
    EXPECT_EQ(RadarConstantToExternal(0.007785), 5742u);
    EXPECT_NEAR(RadarConstantFromExternal(5742), 44.704 / 5742, 1e-15);
    EXPECT_EQ(RadarConstantToExternal(0), 0u);
    EXPECT_EQ(RadarConstantFromExternal(0), 0.0);
}

// --- The vehicle ---

TEST(VehicleIdentity, TheFirstNodeOfFunctionZeroOr134NamesTheVehicle)
{
    const auto node = [](std::uint32_t function, std::uint32_t vehicleSystem, std::uint32_t identity) {
        ISONodeEntry entry{};
        entry.inUse = 1;
        ISOBuildNAME(1, 2, 0, vehicleSystem, function, 0, 0, 33, identity, &entry.name);
        return entry;
    };
    struct Case {
        const char* what;
        std::vector<ISONodeEntry> nodes;
        std::vector<bool> readable;
        VehicleIdentity expected;
    };
    const Case cases[] = {
        {"no node", {}, {}, {"NonSpecificSystem", "0"}},
        {"none of function 0 or 134", {node(29, 1, 5), node(130, 2, 6)}, {true, true}, {"NonSpecificSystem", "0"}},
        {"a tractor ECU", {node(29, 1, 5), node(134, 0, 4711)}, {true, true}, {"Tractor", "4711"}},
        {"function 0 gives its device class", {node(0, 6, 2097151), node(134, 0, 4711)}, {true, true},
         {"Sprayers", "2097151"}},
        {"an unreadable entry is skipped", {node(134, 0, 1), node(134, 0, 2)}, {false, true}, {"Tractor", "2"}},
        {"a class beyond the list", {node(0, 18, 7)}, {true}, {"UnknownDeviceClass", "7"}},
    };
    for (const Case& c : cases) {
        const VehicleIdentity found =
            FindVehicleIdentity(static_cast<std::uint32_t>(c.nodes.size()), [&c](std::uint8_t i, ISONodeEntry& e) {
                e = c.nodes[i];
                return static_cast<bool>(c.readable[i]);
            });
        EXPECT_EQ(found.system, c.expected.system) << c.what;
        EXPECT_EQ(found.number, c.expected.number) << c.what;
    }
}

}  // namespace
