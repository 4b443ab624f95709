#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwAreas.hpp"
#include "KXD4/FwFuel.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwSpeed.hpp"
#include "KXD4/FwWork.hpp"
#include "KXD4/IO_NRV.hpp"
#include "TestSupport/TempDir.hpp"

namespace {

void PutLe(std::size_t offset, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        eeImage[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

class FwWorkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The image file of this test alone, so the saves it triggers land here.
        m_image = (m_dir.Path() / "KXD4EEPROM.dat").string();
        EeSetPath(m_image.c_str());
        ASSERT_EQ(EeBulkErase(), 0);
        eeImage.fill(0);
        EeFlushMarksOff();
        NRVReset();
        FwReset();
        AreasResetAll();
        SpeedReset();
        WorkReset();
        FuelReset();
        eeImage[443] = 1;  // metric
    }
    // Marks left over from another test would hide the ones looked for.
    static void EeFlushMarksOff()
    {
        if (EeIsMarked())
            EeFlush();
    }
    static void Drive(std::uint16_t width, std::uint16_t speed, bool workSwitch = true)
    {
        PutLe(56, width, 2);
        Spd().groundSpeed = speed;
        Spd().workSwitch = workSwitch;
    }
    testsupport::TempDir m_dir;
    std::string m_image;
};

TEST_F(FwWorkTest, AreaAndWorkRateAtSixMetresAndTenKilometresAnHour)
{
    Drive(600, 10000);
    EXPECT_EQ(WorkRateValue(), 60u);
    AreaCount();
    EXPECT_EQ(AreaCounter(1), 17u);
    EXPECT_EQ(AreaCounter(2), 17u);
    EXPECT_EQ(Work().areaRemainder1, 47200u);
    AreaCount();
    EXPECT_EQ(AreaCounter(1), 34u);
    EXPECT_EQ(Work().areaRemainder1, 94400u) << "no carry yet";
    AreaCount();
    EXPECT_EQ(AreaCounter(1), 52u) << "17 x 3 plus the carried square metre";
    EXPECT_EQ(Work().areaRemainder1, 41600u);

    // Not counting: the work switch is off.
    Spd().workSwitch = false;
    AreaCount();
    EXPECT_EQ(AreaCounter(1), 52u);
    EXPECT_EQ(WorkRateValue(), 0u);

    // Counting mode 1 follows the window's own switch instead.
    eeImage[441] = 1;
    Areas().windowFlags |= kWindowCountingOn;
    AreaCount();
    EXPECT_EQ(AreaCounter(1), 69u);

    eeImage[443] = 0;
    EXPECT_EQ(WorkRateValue(), 60u * 80969 / 32768);
}

TEST_F(FwWorkTest, TheRemaindersAreIndependent)
{
    Drive(600, 10000);
    Work().areaRemainder2 = 60000;
    AreaCount();
    EXPECT_EQ(AreaCounter(1), 17u);
    EXPECT_EQ(AreaCounter(2), 18u);
    EXPECT_EQ(Work().areaRemainder2, 7200u);
}

TEST_F(FwWorkTest, StoppedCountsNothingAndMarksTheCountersOnce)
{
    Drive(600, 500);
    PutLe(64, 1234, 4);
    AreaCount();
    EXPECT_EQ(AreaCounter(1), 1234u);
    EXPECT_TRUE(EeIsMarked());
    EXPECT_TRUE(Work().saveDone);
    EXPECT_FALSE(EeFlush());
    const std::string saved = testsupport::ReadFileBytes(m_image);
    ASSERT_GE(saved.size(), 72u);
    EXPECT_EQ(static_cast<std::uint8_t>(saved[64]), 1234 % 256);
    EXPECT_EQ(static_cast<std::uint8_t>(saved[65]), 1234 / 256);
    AreaCount();
    EXPECT_FALSE(EeIsMarked()) << "marked once per stop";
    Spd().groundSpeed = 501;
    AreaCount();
    EXPECT_FALSE(Work().saveDone);
}

TEST_F(FwWorkTest, CountersWrapByUnits)
{
    struct Case {
        std::uint8_t metric;
        std::uint32_t start, expected;
    };
    // 600 cm at 700 m/h: 600 x 203 = 121800 = 1 m2 and 21800 a call; with
    // 80000 in the remainder it carries to 2 m2.
    const Case cases[] = {{1, 99999999, 1}, {0, 40469999, 1}, {1, 40469999, 40470001}};
    for (const Case& c : cases) {
        WorkReset();
        eeImage[443] = c.metric;
        Drive(600, 700);
        Work().areaRemainder1 = 80000;
        PutLe(64, c.start, 4);
        AreaCount();
        EXPECT_EQ(AreaCounter(1), c.expected) << c.metric << " " << c.start;
    }
}

TEST_F(FwWorkTest, TripDistanceCountsWhenSwitchedOnAndWraps)
{
    Spd().groundSpeed = 10000;
    DistanceCount();
    EXPECT_EQ(Work().totalDistance, 10000u * 4772 / 65536);
    EXPECT_EQ(Work().tripDistance, 0u);
    Areas().windowFlags |= kWindowDistanceOn;
    Work().tripDistance = 9999999 - 100;
    DistanceCount();
    EXPECT_EQ(Work().tripDistance, 9999999u - 100 + 728 - 10000000);
    EXPECT_EQ(DistanceWindowValue(), 0u);

    eeImage[443] = 0;
    Work().tripDistance = 30479999 - 100;
    DistanceCount();
    EXPECT_EQ(Work().tripDistance, 30479999u - 100 + 728 - 30480000);
    Work().tripDistance = 3048;
    EXPECT_EQ(DistanceWindowValue(), 10u) << "feet, rounded";
}

TEST_F(FwWorkTest, WindowValuesInDisplayUnits)
{
    Spd().groundSpeed = 10000;
    EXPECT_EQ(SpeedWindowValue(), 100u);  // 10.0 km/h
    Spd().groundSpeed = 1609;
    eeImage[443] = 0;
    EXPECT_EQ(SpeedWindowValue(), 10u);  // 1.0 mph
    PutLe(64, 40470, 4);
    EXPECT_EQ(AreaWindowValue(1), 100u);  // 10.0 ac
    eeImage[443] = 1;
    EXPECT_EQ(AreaWindowValue(1), 40u);   // 4.0 ha
}

TEST_F(FwWorkTest, ServiceRemindersComeOnceWhenTheIntervalIsReached)
{
    PutLe(72, 250, 2);  // reminder 1 every 250 h
    eeImage[444] = 0x00;
    eeImage[445] = 0x03;
    eeImage[446] = 0xE8;  // reference 1000 tenths
    Spd().engineHours = 1000 + 2499;
    ServiceReminderCheck();
    EXPECT_FALSE(Work().reminder1Shown);
    Spd().engineHours = 1000 + 2500;
    ServiceReminderCheck();
    EXPECT_TRUE(Work().reminder1Shown);
    EXPECT_FALSE(Work().reminder2Shown) << "interval 0 is off";
    Spd().engineHours += 10;
    ServiceReminderCheck();
    ASSERT_EQ(Work().reminderWarningCount, 1);
    EXPECT_EQ(Work().reminderWarnings[0], 14);
}

TEST_F(FwWorkTest, AFullCaptionQueueRestartsTheWindowSetUp)
{
    for (std::uint8_t i = 0; i < 23; ++i)
        LabelQueuePut(i, 1, 200);
    EXPECT_EQ(Areas().windowFlags & kWindowReinit, 0);
    LabelItem item;
    ASSERT_TRUE(LabelQueueTake(item));
    EXPECT_EQ(item.label, 0);
    LabelQueuePut(23, 1, 200);
    LabelQueuePut(24, 1, 200);
    EXPECT_NE(Areas().windowFlags & kWindowReinit, 0);
    EXPECT_FALSE(LabelQueueTake(item)) << "emptied";
}

TEST_F(FwWorkTest, FuelPerAreaFromTheRate)
{
    Drive(600, 8000);
    FuelOutputs(200);
    EXPECT_EQ(Fuel().fuelRate, 200);
    EXPECT_EQ(Fuel().fuelPerArea, 416);
    Drive(0, 8000);
    FuelOutputs(200);
    EXPECT_EQ(Fuel().fuelPerArea, 0);
    Drive(600, 0);
    FuelOutputs(200);
    EXPECT_EQ(Fuel().fuelPerArea, 0);

    eeImage[443] = 0;
    Drive(600, 8000);
    FuelOutputs(100);
    EXPECT_EQ(Fuel().fuelRate, 26);
    EXPECT_EQ(Fuel().fuelPerArea, 208u * 1069 / 10000) << "from the metric rate";
}

TEST_F(FwWorkTest, FuelEstimateSettlesAndAMeasuredRateEndsIt)
{
    Drive(600, 8000);
    Spd().fuelLoadFactor = 160;  // k = 100
    Spd().fuelLoadValue = 400;   // x = 40000, x / 50 = 800
    Spd().ccdEngineSpeed = 2000;
    for (int i = 0; i < 300; ++i)
        FuelEstimate();
    // The sums settle where the eighth taken off equals what is added.
    EXPECT_EQ(Fuel().fuelLoadSum, 6400u);
    EXPECT_EQ(Fuel().fuelSpeedSum, 32000u);
    EXPECT_EQ(Fuel().fuelLoadAvg, 400);
    EXPECT_EQ(Fuel().fuelSpeedAvg, 2000);
    EXPECT_EQ(Fuel().fuelRate, 574) << "400 x 2000 / 835 x 60 / 100";
    EXPECT_EQ(Fuel().fuelPerArea, 574u * 10000 / 600 * 1000 / 8000);

    // The tractor's fuel economy message: 246 x 0.05 L/h = 12.3 L/h.
    const std::uint8_t economy[] = {0xF6, 0x00, 0, 0, 0, 0, 0, 0};
    CanOnMessage(6, 255, 0xFE, 0x30, economy, 8, 0xFEF2);
    FuelEstimate();
    EXPECT_TRUE(Fuel().fuelMeasured);
    EXPECT_EQ(Fuel().fuelRate, 123);
    Spd().fuelLoadValue = 4000;
    for (int i = 0; i < 10; ++i)
        FuelEstimate();
    EXPECT_EQ(Fuel().fuelRate, 123);
    EXPECT_EQ(Fuel().fuelLoadSum, 6400u);
    // A later measured rate is shown; the estimate stays stopped.
    const std::uint8_t later[] = {0x90, 0x01, 0, 0, 0, 0, 0, 0};  // 400: 20.0 L/h
    CanOnMessage(6, 255, 0xFE, 0x30, later, 8, 0xFEF2);
    FuelEstimate();
    EXPECT_EQ(Fuel().fuelRate, 200);
    EXPECT_EQ(Fuel().fuelPerArea, 416);
}

}  // namespace
