#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "CANController/VirtualCanBus.hpp"
#include "IPC/RuntimeRegistry.hpp"
#include "NRVUtilities/DateTime.hpp"
#include "PlatformVT/VT.hpp"
#include "PlatformVT/VTCanNodes.hpp"
#include "VTCanFixture.hpp"
#include "SoundManager/SoundManager.hpp"
#include "VTCommon/VTMetrics.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kVtAddress = 38;
constexpr std::uint32_t kClaimFromVt = 0x18EEFF00u | kVtAddress;
constexpr std::uint32_t kLanguageFromVt = 0x18FE0F00u | kVtAddress;
constexpr std::int64_t kDayMs = 86400000;

std::uint32_t FunctionInstance(std::uint64_t name) { return std::uint32_t(name >> 35) & 0x1F; }

// The terminal's nodes on the stack with a listener on the implement bus,
// the runtime registry for VTDataForOBD, and the display's clock given back
// to the host's time afterwards.
class OBDNodeManagerTest : public VTCanFixture {
protected:
    void SetUp() override
    {
        VTCanFixture::SetUp();
        ASSERT_TRUE(RuntimeRegistryInit());
        Settings(kVTCanSettings);
        Init();
        peer->TakeAll();
    }
    void TearDown() override
    {
        peer.reset();
        VTCanFixture::TearDown();
        RuntimeRegistryExit();
        VTMetricsReset();
        std::tm local{};
        const std::time_t host = std::time(nullptr);
        localtime_r(&host, &local);
        DateTime(static_cast<std::uint32_t>(host + local.tm_gmtoff)).SetSystemClock(2);
    }

    // The diagnostic node's write as its VT client sends it, handled by the
    // terminal's second stage on a thread of its own while time moves on (a
    // new function instance is claimed).
    void Write(std::uint8_t parameter, std::uint32_t value)
    {
        const std::uint8_t bytes[8] = {0xE0,
                                       parameter,
                                       std::uint8_t(value),
                                       std::uint8_t(value >> 8),
                                       std::uint8_t(value >> 16),
                                       std::uint8_t(value >> 24),
                                       0,
                                       0};
        VTSmallMessage message;
        message.SetData(bytes, sizeof bytes, VT_MSG_KIND_PROPRIETARY);
        message.SetSource(3);  // the message centre's client
        RunStepping([&] { TheVT().HandleMessage(message); });
    }

    static VTDataForOBD Published()
    {
        VTDataForOBD record{};
        std::uint32_t length = 0;
        EXPECT_TRUE(RuntimeRegistryGet(kVTDataForOBDName, &record, sizeof record, &length));
        EXPECT_EQ(length, sizeof record);
        return record;
    }

    std::vector<Bytes> Heard(std::uint32_t id)
    {
        std::vector<Bytes> found;
        for (const CanWireFrame& f : peer->TakeAll())
            if (f.id == id)
                found.emplace_back(f.data.begin(), f.data.begin() + f.length);
        return found;
    }

    std::unique_ptr<VirtualCanPeer> peer = std::make_unique<VirtualCanPeer>(1);
};

TEST_F(OBDNodeManagerTest, EachWriteIsAppliedByItsRowAndRepublished)
{
    VTUserSettingsKX3& page = TheVT().GetUserSettings();
    const std::uint32_t instance = FunctionInstance(VTCanGetNAME(true));
    ASSERT_NE(instance, 5u);

    struct Case {
        const char* name;
        std::uint8_t parameter;
        std::uint32_t value;
        std::function<void()> before;
        std::function<void()> check;
    };
    std::int64_t mark = 0;
    DateTime today;
    const Case cases[] = {
        {"FunctionInstanceFromTheLowByte", 8, 0x105, {},
         [&] {
             EXPECT_EQ(FunctionInstance(VTCanGetNAME(true)), 5u);
             EXPECT_EQ(Published().ImpBusFunctionInstance, 5);
             // The node claims again under its new NAME: ECU instance 5,
             // function instance 5 in byte 5 (ISO 11783-5).
             const std::vector<Bytes> claims = Heard(kClaimFromVt);
             ASSERT_FALSE(claims.empty());
             EXPECT_EQ(claims.back()[4], 5 | 5 << 3);
         }},
        {"FunctionInstanceOutOfRange", 8, 0x20, {},
         [&] {
             EXPECT_TRUE(quiet.Contains(
                 "\r\nError: value out of range: FunctionInstance value must be less than 0x20"));
             EXPECT_EQ(FunctionInstance(VTCanGetNAME(true)), 5u);
             EXPECT_TRUE(Heard(kClaimFromVt).empty());
         }},
        {"BrightnessRefused", 3, 101, {},
         [&] {
             EXPECT_EQ(VTMetricsGetDayBrightness(), 50);
             EXPECT_EQ(page.GetBrightness().ComputeLCDPercent(), 50u);
         }},
        {"BrightnessFromTheLowByte", 3, 0x150, {},
         [&] {
             EXPECT_EQ(VTMetricsGetDayBrightness(), 80);
             EXPECT_EQ(Published().DayBrightness, 80);
             EXPECT_EQ(page.GetBrightness().ComputeLCDPercent(), 80u);
         }},
        {"VolumeFromTheLowByte", 7, 0x14B, {},
         [&] {
             EXPECT_EQ(VTMetricsGetVolume(), 75);
             // The sound manager's user level: 75 % of the range 0 to 80.
             EXPECT_EQ(GetVolumeLevel(SM_LEVEL_USER), 60u);
         }},
        {"NoLeapDayIn2025", 23, 2292025, [&] { today = DateTime::Now(); },
         [&] {
             const DateTime now = DateTime::Now();
             EXPECT_EQ(now.GetLocalDay(), today.GetLocalDay());
             EXPECT_EQ(now.GetLocalMonth(), today.GetLocalMonth());
             EXPECT_EQ(now.GetLocalYear(), today.GetLocalYear());
         }},
        {"DateKeepsTheTimeOfDay", 23, 12152025, [&] { mark = DateTime::SystemLocalMilliseconds() % kDayMs; },
         [&] {
             const DateTime now = DateTime::Now();
             EXPECT_EQ(now.GetLocalYear(), 2025);
             EXPECT_EQ(now.GetLocalMonth(), 12);
             EXPECT_EQ(now.GetLocalDay(), 15);
             const std::int64_t moved = DateTime::SystemLocalMilliseconds() % kDayMs - mark;
             EXPECT_GE(moved, 0);
             EXPECT_LT(moved, 5000);
             EXPECT_FALSE(Heard(kLanguageFromVt).empty());
         }},
        {"TimeToTheSecond", 24, 235959,
         [&] {
             DateTime at = DateTime::Now();
             ASSERT_TRUE(at.SetLocalTime(23, 59, 59));
             mark = (std::int64_t(at.GetSeconds()) + DateTime::GetTimeZoneBias()) * 1000;
         },
         [&] {
             const std::int64_t since = DateTime::SystemLocalMilliseconds() - mark;
             EXPECT_GE(since, 0);
             EXPECT_LT(since, 5000);
         }},
        {"TimeOutOfRange", 24, 246000, [&] { mark = DateTime::SystemLocalMilliseconds(); },
         [&] {
             const std::int64_t since = DateTime::SystemLocalMilliseconds() - mark;
             EXPECT_GE(since, 0);
             EXPECT_LT(since, 5000);
             EXPECT_TRUE(Heard(kLanguageFromVt).empty());
         }},
        {"ActiveLanguageLowerCased", 11, 0x4445, {},
         [&] {
             EXPECT_EQ(VTMetricsGetActiveLanguage(), "de");
             const VTDataForOBD record = Published();
             EXPECT_EQ(record.ActiveLanguage[0], 'e');
             EXPECT_EQ(record.ActiveLanguage[1], 'd');
             const std::vector<Bytes> announced = Heard(kLanguageFromVt);
             ASSERT_EQ(announced.size(), 1u);
             EXPECT_EQ(announced[0][0], 'd');
             EXPECT_EQ(announced[0][1], 'e');
         }},
        // Chosen in the page's list as the operator would; without the pages'
        // pool file the list offers nothing.
        {"PageLanguageTheListDoesNotOffer", 10, 0x4652, {},
         [&] {
             EXPECT_NE(VTMetricsGetActiveLanguage(), "fr");
             EXPECT_TRUE(Heard(kLanguageFromVt).empty());
         }},
        {"ManufacturerCodeFromTheLow16Bits", 34, 0x10123, {},
         [&] { EXPECT_EQ(VTMetricsGetUIMManufacturerCode(), 0x123); }},
        {"OutsideTheTable", 36, 7, {},
         [&] {
             EXPECT_EQ(VTMetricsGetActiveLanguage(), "de");
             EXPECT_TRUE(Heard(kLanguageFromVt).empty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before)
            c.before();
        peer->TakeAll();
        // Something else in the record's place: only a republication puts
        // the settings back.
        VTDataForOBD stale;
        std::memset(&stale, 0xAB, sizeof stale);
        ASSERT_TRUE(RuntimeRegistrySet(kVTDataForOBDName, &stale, sizeof stale));
        Write(c.parameter, c.value);
        EXPECT_EQ(Published().Spare, 0) << "VTDataForOBD published again";
        c.check();
    }
}

}  // namespace
