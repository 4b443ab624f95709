#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "FileSystem/SettingsFile.hpp"
#include "IPC/ComponentRegistry.hpp"
#include "IPC/RuntimeRegistry.hpp"
#include "MessageLibrary/VTMessage.hpp"
#include "SoundManager/SoundManager.hpp"
#include "VTCommon/VTLightbarNightMode.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "VTObjects/VTOutputNumber.hpp"
#include "VTObjects/VTOutputString.hpp"
#include "VTUserSettingsTestSupport.hpp"

using namespace usersettings_test;

namespace {

VTSmallMessage NetworkBrightness(std::uint8_t source, std::uint8_t command, std::uint8_t value)
{
    const std::uint8_t bytes[4] = {0x24, source, command, value};
    VTSmallMessage message;
    message.SetData(bytes, sizeof bytes, VT_MSG_KIND_PROPRIETARY);
    return message;
}

class BrightnessTest : public SettingsPoolTest {
protected:
    VTBrightnessKX3& brightness = pool.GetBrightness();
};

TEST_F(BrightnessTest, TheNetworkLevelAndBalanceGiveTheBacklightThroughTheTable)
{
    VTMetricsSetSyncBrightness(1, false);
    struct Case {
        std::int32_t level;
        std::int32_t balance;
        std::uint32_t percent;
    };
    const Case cases[] = {
        {45, 50, 45},    // 40 + trunc((50 - 40) x 0.1 x 5), then x 99 / 100 + 1
        {100, 50, 100},  // row 10, not interpolated
        {105, 0, 10},    // 101 to 109: row 10 as well
        {200, 50, 100},  // beyond the table: taken as 100
        {255, 20, 44},
        {0, 0, 1},       // the lowest level still lights the backlight
        {7, 90, 41},     // 36 + trunc((44 - 36) x 0.1 x 7) = 41
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << " at " << c.balance);
        VTMetricsSetDayNetworkBrightnessBalance(c.balance, false);
        brightness.SetNetworkBrightnessLevel(1, c.level);
        EXPECT_EQ(brightness.GetMode(), VTBrightnessBase::kModeNetwork);
        EXPECT_EQ(brightness.ComputeLCDPercent(), c.percent);
    }
    // The message form, and a command it does not know.
    testsupport::OutputCapture output;
    brightness.OnNetworkBrightnessData(NetworkBrightness(1, 0, 60));
    EXPECT_EQ(brightness.GetNetworkLevel(), 60);
    EXPECT_EQ(BarValue(VTBrightnessKX3::kBrightnessBar), 6u);
    EXPECT_EQ(brightness.OnNetworkBrightnessData(NetworkBrightness(1, 7, 60)), 0u);
    EXPECT_TRUE(output.Contains("VTBrightness: WARNING OnNetworkBrightnessData() received bad cmd (7)\n"));
}

TEST_F(BrightnessTest, TheLocalBrightnessNeverDarkensTheBacklight)
{
    struct Case {
        std::int32_t brightness;
        std::uint32_t percent;
    } cases[] = {{0, 1}, {50, 50}, {100, 100}};
    for (const auto& c : cases) {
        brightness.SetBrightness(c.brightness);
        EXPECT_EQ(VTMetricsGetDayBrightness(), c.brightness);
        EXPECT_EQ(brightness.ComputeLCDPercent(), c.percent) << c.brightness;
    }
    brightness.SetBrightness(101);
    EXPECT_EQ(VTMetricsGetDayBrightness(), 100);
    // At night the night value counts, and the lightbar is told.
    static std::vector<std::uint8_t> lightbar;
    lightbar.clear();
    VTSetLightbarNightModeFunction([](std::uint8_t night) { lightbar.push_back(night); });
    brightness.ToggleDayNight();
    VTSetLightbarNightModeFunction(nullptr);
    EXPECT_EQ(lightbar, std::vector<std::uint8_t>{1});
    EXPECT_EQ(Pointed(VTBrightnessKX3::kDayNightShown), VTBrightnessKX3::kNightPicture);
    brightness.SetBrightness(30);
    EXPECT_EQ(VTMetricsGetNightBrightness(), 30);
    EXPECT_EQ(VTMetricsGetDayBrightness(), 100);
    EXPECT_EQ(brightness.ComputeLCDPercent(), 30u);
}

TEST_F(BrightnessTest, DimModeTransitionsAndWhatTheyRefuse)
{
    std::uint8_t shared = 9;
    std::uint32_t length = 0;
    brightness.SetDimMode(true, false);
    EXPECT_EQ(brightness.GetFlags() & 0x70, VTBrightnessBase::kEnteringDim);
    EXPECT_TRUE(brightness.IsDimLockout());
    EXPECT_EQ(brightness.ComputeLCDPercent(), 0u);
    ASSERT_TRUE(RuntimeRegistryGet("DimModeState", &shared, sizeof shared, &length));
    EXPECT_EQ(shared, 1);
    // A graceful request while a transition runs is ignored ...
    brightness.SetDimMode(false, false);
    EXPECT_EQ(brightness.GetFlags() & 0x70, VTBrightnessBase::kEnteringDim);
    // ... an immediate exit is not.
    brightness.SetDimMode(false, true);
    EXPECT_FALSE(brightness.IsDimActive());
    EXPECT_EQ(brightness.GetMode(), VTBrightnessBase::kModeLocal);

    // While dim the operator's brightness changes nothing, not even the
    // stored value.
    brightness.SetDimMode(true, true);
    EXPECT_EQ(brightness.GetFlags() & 0x70, VTBrightnessBase::kDim);
    const std::int32_t before = VTMetricsGetDayBrightness();
    brightness.SetBrightness(before == 20 ? 30 : 20);
    EXPECT_EQ(VTMetricsGetDayBrightness(), before);

    // Leaving gracefully holds keys off until 2000 ms after the ramp.
    brightness.SetDimMode(false, false);
    EXPECT_EQ(brightness.GetFlags() & 0x70, VTBrightnessBase::kLeavingDim);
    clock.Advance(2000);
    brightness.ServiceBrightness();
    EXPECT_TRUE(brightness.IsDimLockout());
    clock.Advance(2);
    brightness.ServiceBrightness();
    EXPECT_FALSE(brightness.IsDimActive());
    ASSERT_TRUE(RuntimeRegistryGet("DimModeState", &shared, sizeof shared, &length));
    EXPECT_EQ(shared, 0);
}

TEST_F(BrightnessTest, AnotherSourcesLevelIsAppliedWhileThePriorityOneLapses)
{
    VTMetricsSetSyncBrightness(1, false);
    VTMetricsSetDayNetworkBrightnessBalance(50, false);
    brightness.SetNetworkBrightnessLevel(1, 80);
    EXPECT_EQ(brightness.GetFlags() & 0x06, VTBrightnessBase::kPrioritySource);
    clock.Advance(20000);
    brightness.SetNetworkBrightnessLevel(0, 30);
    EXPECT_EQ(brightness.GetNetworkLevel(), 30);
    EXPECT_EQ(brightness.ComputeLCDPercent(), 30u);
    // The other source does not renew the priority source's time-out.
    clock.Advance(12000);
    brightness.ServiceBrightness();
    EXPECT_NE(brightness.GetFlags() & VTBrightnessBase::kPrioritySource, 0);
    clock.Advance(1);
    brightness.ServiceBrightness();
    EXPECT_EQ(brightness.GetFlags() & 0x06, 0);
    EXPECT_EQ(brightness.GetMode(), VTBrightnessBase::kModeLocal);
    EXPECT_EQ(Pointed(VTBrightnessKX3::kSourcePointer), VTBrightnessKX3::kLocalSource);

    // Another source alone lapses after 8001 ms.
    brightness.SetNetworkBrightnessLevel(0, 40);
    EXPECT_EQ(brightness.GetFlags() & 0x06, VTBrightnessBase::kOtherSource);
    EXPECT_EQ(Pointed(VTBrightnessKX3::kSourcePointer), VTBrightnessKX3::kNetworkSource);
    clock.Advance(8000);
    brightness.ServiceBrightness();
    EXPECT_EQ(brightness.GetFlags() & 0x06, VTBrightnessBase::kOtherSource);
    clock.Advance(1);
    brightness.ServiceBrightness();
    EXPECT_EQ(brightness.GetFlags() & 0x06, 0);
}

TEST_F(BrightnessTest, WhileFollowingTheCabTheOperatorsLevelGoesToTheDimmer)
{
    VTMetricsSetSyncBrightness(1, false);
    brightness.SetBrightness(70);  // no source yet: the local value
    EXPECT_EQ(VTMetricsGetDayBrightness(), 70);
    brightness.SetNetworkBrightnessLevel(1, 40);
    brightness.SetBrightness(90);
    ASSERT_EQ(services.requests.size(), 1u);
    EXPECT_TRUE(services.requests[0].ccd);
    EXPECT_EQ(services.requests[0].requested, 90);
    EXPECT_EQ(services.requests[0].current, 40);
    EXPECT_EQ(VTMetricsGetDayBrightness(), 70);
    EXPECT_EQ(brightness.GetNetworkLevel(), 40);
}

TEST_F(BrightnessTest, TheBalanceEditIsUndoneByCancel)
{
    VTMetricsSetDayNetworkBrightnessBalance(50, false);
    VTMetricsSetSyncBrightness(1, false);
    EXPECT_TRUE(brightness.OnButton(VTBrightnessKX3::kBalanceButton));
    EXPECT_EQ(ShownMask(), VTBrightnessKX3::kBalancePage);
    brightness.SetNetworkBalance(90);
    brightness.SetSyncBrightness(false);
    EXPECT_TRUE(brightness.OnButton(VTBrightnessKX3::kCancelBalance));
    EXPECT_EQ(VTMetricsGetDayNetworkBrightnessBalance(), 50);
    EXPECT_EQ(VTMetricsGetSyncBrightness(), 1);
    EXPECT_EQ(ShownMask(), VTBrightnessKX3::kMainPage);
    EXPECT_FALSE(brightness.IsEditOpen());
    EXPECT_FALSE(brightness.OnButton(4711));
}

TEST_F(BrightnessTest, TheBacklightsProtectionCodeForcesItOffAndBack)
{
    VTSmallMessage status;
    const std::uint8_t active[10] = {0x68, 2, 0x6A, 0x05, 0, 0, 31, 0, 0, 0};
    status.SetData(active, sizeof active, VT_MSG_KIND_PROPRIETARY);
    pool.OnTroubleCodeStatus(status);
    pool.PollOwnTroubleCodes();
    EXPECT_TRUE(brightness.IsBacklightForcedOff());
    EXPECT_EQ(brightness.GetMode(), VTBrightnessBase::kModeForcedOff);
    EXPECT_EQ(brightness.ComputeLCDPercent(), 0u);
    EXPECT_TRUE(pool.IsCodeHandled(1386));
    pool.PollOwnTroubleCodes();  // once handled nothing more happens
    EXPECT_TRUE(brightness.IsBacklightForcedOff());

    const std::uint8_t start[2] = {0x68, 0};
    const std::uint8_t end[2] = {0x68, 1};
    status.SetData(start, sizeof start, VT_MSG_KIND_PROPRIETARY);
    pool.OnTroubleCodeStatus(status);
    status.SetData(end, sizeof end, VT_MSG_KIND_PROPRIETARY);
    pool.OnTroubleCodeStatus(status);
    pool.PollOwnTroubleCodes();
    EXPECT_FALSE(brightness.IsBacklightForcedOff());
    EXPECT_FALSE(pool.IsCodeHandled(1386));
    EXPECT_EQ(brightness.ComputeLCDPercent(), 50u);
}

TEST_F(BrightnessTest, WakingUpForgetsDimForcedOffAndNight)
{
    brightness.ToggleDayNight();
    brightness.SetDimMode(true, true);
    brightness.SetBacklightForcedOff(true);
    pool.OnSleep(true);
    EXPECT_TRUE(pool.IsSleeping());
    pool.OnSleep(false);
    EXPECT_FALSE(brightness.IsDimActive());
    EXPECT_FALSE(brightness.IsBacklightForcedOff());
    EXPECT_FALSE(brightness.IsNight());
    EXPECT_EQ(brightness.GetNetworkDay(), -1);
}

// --- Volume ---

class VolumeTest : public SettingsPoolTest {
protected:
    void SetUp() override
    {
        SettingsPoolTest::SetUp();
        for (std::int32_t i = 0; i < SM_LEVEL_COUNT; ++i)
            SetVolumeLevel(i, 50);
    }
    void WriteMinVolume(std::uint16_t value)
    {
        ScopedSettingsFile file(SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, "PlatformVT", "VTData.sdm", 1, 0));
        ASSERT_TRUE(file);
        ASSERT_NE(SDSetValue(file.Get(), "VTMetrics", "MinVolume", SD_TYPE_UNSIGNED, &value, sizeof value), 0u);
    }
    VTVolumeKX3& volume = pool.GetVolume();
};

// The value buttons of the brightness and the volume put the focus on their
// number, as the operator's doing only when the last action was a touch.
TEST_F(VolumeTest, TheValueButtonsFocusTheirNumberAsTheOperatorOnlyAfterATouch)
{
    VTBrightnessKX3& brightness = pool.GetBrightness();
    for (const bool touch : {true, false}) {
        SCOPED_TRACE(touch ? "touched" : "by keys");
        services.touchMode = touch;
        services.setFocus.clear();
        EXPECT_TRUE(brightness.OnButton(VTBrightnessKX3::kBrightnessEditButton));
        EXPECT_TRUE(volume.OnButton(VTVolumeKX3::kVolumeEditButton));
        const std::vector<std::pair<VTPoolObjRef, bool>> expected = {
            {VTPoolObjRef(pool.GetObjectId(), VTBrightnessKX3::kBrightnessValue), touch},
            {VTPoolObjRef(pool.GetObjectId(), VTVolumeKX3::kVolumeValue), touch}};
        EXPECT_EQ(services.setFocus, expected);
        EXPECT_TRUE(services.forcedFocus.empty());
    }
}

TEST_F(VolumeTest, TheSettingScalesIntoTheUserLevelAboveTheMinimum)
{
    struct Case {
        std::int32_t volume;
        std::uint8_t level;
    } cases[] = {{50, 40}, {100, 80}, {0, 0}, {25, 20}};
    for (const auto& c : cases) {
        volume.SetVolume(c.volume, false);
        EXPECT_EQ(GetVolumeLevel(SM_LEVEL_USER), c.level) << c.volume;
        EXPECT_EQ(BarValue(VTVolumeKX3::kVolumeBar), static_cast<std::uint32_t>(c.volume / 10));
    }
    volume.SetVolume(101, false);
    EXPECT_EQ(VTMetricsGetVolume(), 25);
}

TEST_F(VolumeTest, TheMinimumRaisesTheLowerLevelsAndIsIgnoredAtTheMaximum)
{
    SetVolumeLevel(SM_LEVEL_LOUD, 10);
    SetVolumeLevel(SM_LEVEL_MEDIUM, 30);
    WriteMinVolume(20);
    volume.LoadMinVolume();
    EXPECT_EQ(volume.GetMinimumLevel(), 20u);
    EXPECT_EQ(GetVolumeLevel(SM_LEVEL_LOUD), 20u);
    EXPECT_EQ(GetVolumeLevel(SM_LEVEL_MEDIUM), 30u);
    volume.SetVolume(0, false);
    EXPECT_EQ(GetVolumeLevel(SM_LEVEL_USER), 20u);
    volume.SetVolume(100, false);
    EXPECT_EQ(GetVolumeLevel(SM_LEVEL_USER), 80u);

    VTVolumeKX3 other;
    other.SetOwner(&pool);
    WriteMinVolume(80);  // not below the maximum
    other.LoadMinVolume();
    EXPECT_EQ(other.GetMinimumLevel(), 0u);
}

// The Enter click on a changed volume, on the running sound manager: each
// request it queues takes the next serial number, so a probe tone's number
// tells how many were queued since the last probe.
class ClickTest : public VolumeTest {
protected:
    void SetUp() override
    {
        VolumeTest::SetUp();
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("SDL_AUDIODRIVER");
        InitializeSoundManager();
    }
    void TearDown() override
    {
        ShutdownSoundManager();
        VolumeTest::TearDown();
    }
    static std::int32_t Probe() { return PlaySimpleTone(1, 1000, 1, 0, 1, 10, 9); }
};

TEST_F(ClickTest, OnlyAChangedVolumeClicks)
{
    volume.SetVolume(40, false);
    const std::int32_t first = Probe();
    ASSERT_GT(first, 0);
    volume.SetVolume(40, true);
    const std::int32_t second = Probe();
    EXPECT_EQ(second, first + 1);
    volume.SetVolume(60, true);
    EXPECT_EQ(Probe(), second + 2);
    EXPECT_EQ(VTMetricsGetVolume(), 60);
}

// --- Readings ---

class ReadingsTest : public SettingsPoolTest {
protected:
    void Publish(std::uint32_t parameter, std::uint32_t value)
    {
        const std::size_t at = (parameter - 4) * 12 + 4;
        std::memcpy(&record[at], &value, sizeof value);
        ASSERT_TRUE(RuntimeRegistrySet("VTOBDNodeData", record.data(), static_cast<std::uint32_t>(record.size())));
    }
    std::uint16_t Shows(std::uint16_t outputString)
    {
        auto* text = dynamic_cast<VTOutputString*>(pool.GetOutputString(outputString));
        return text != nullptr ? text->GetVariableReference() : 0;
    }
    std::uint32_t Number(std::uint16_t id)
    {
        auto* number = dynamic_cast<VTOutputNumber*>(pool.GetOutputNumber(id));
        return number != nullptr ? number->GetValue() : 0xFFFFFFFFu;
    }
    void GoToPage() { pool.GoToMask(VTReadingsKX3::kBasicPage); }
    std::vector<std::uint8_t> record = std::vector<std::uint8_t>(336, 0);
    VTReadingsKX3& readings = pool.GetReadings();
};

TEST_F(ReadingsTest, TheFirstReadShowsEverythingAndLaterOnesWhatChanged)
{
    Publish(31, 1);
    Publish(8, 1234);
    readings.ReadReadings(true);
    EXPECT_TRUE(readings.HasReadOnce());
    EXPECT_EQ(Shows(1835), 1833);
    EXPECT_EQ(Number(1811), 1234u);

    struct Case {
        std::uint32_t value;
        std::uint16_t word;
    } levels[] = {{8, 2728}, {9, 2727}, {17, 2727}, {18, 2722}, {33, 2722}, {34, 2729}, {41, 2729}, {42, 2730}};
    GoToPage();
    for (const auto& c : levels) {
        Publish(12, c.value);
        readings.ReadReadings(false);
        EXPECT_EQ(Shows(2721), c.word) << c.value;
        EXPECT_EQ(Number(2732), c.value);
    }
    // Off the page nothing is read.
    pool.GoToMask(2325);
    Publish(12, 1);
    readings.ReadReadings(false);
    EXPECT_EQ(Number(2732), 42u);
}

TEST_F(ReadingsTest, AMissingItemIsLoggedAndTheValuesStay)
{
    testsupport::OutputCapture output;
    std::vector<std::uint8_t> tooLong(400, 0);
    ASSERT_TRUE(RuntimeRegistrySet("VTOBDNodeData", tooLong.data(), static_cast<std::uint32_t>(tooLong.size())));
    readings.ReadReadings(true);
    EXPECT_TRUE(output.Contains("Readings ERROR: Cannot read VT Readings shared data.\n"));
    EXPECT_FALSE(readings.HasReadOnce());
}

}  // namespace
