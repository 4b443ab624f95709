#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "FileSystem/SettingsFile.hpp"
#include "MessageLibrary/VTMessage.hpp"
#include "NRVUtilities/DateTime.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "VTObjects/VTObjectTypes.hpp"
#include "VTPoolWriter/VTPoolWriter.hpp"
#include "VTObjects/VTInputNumber.hpp"
#include "VTUserSettingsTestSupport.hpp"

using namespace usersettings_test;
namespace pw = vtpoolwriter;

namespace {

struct Role {
    std::uint16_t id;
    std::uint8_t type;
};

// Every object the controllers and the drop-downs rely on, with its kind.
const Role kRoles[] = {
    {2325, VT_TYPE_DATA_MASK},        {2108, VT_TYPE_DATA_MASK},        {2300, VT_TYPE_DATA_MASK},
    {2291, VT_TYPE_DATA_MASK},        {1078, VT_TYPE_BUTTON},           {1456, VT_TYPE_BUTTON},
    {1457, VT_TYPE_BUTTON},           {1580, VT_TYPE_INPUT_BOOLEAN},    {2081, VT_TYPE_BUTTON},
    {2243, VT_TYPE_BUTTON},           {2245, VT_TYPE_BUTTON},           {2666, VT_TYPE_INPUT_NUMBER},
    {2664, VT_TYPE_NUMBER_VARIABLE},  {2418, VT_TYPE_NUMBER_VARIABLE},  {2326, VT_TYPE_OBJECT_POINTER},
    {2098, VT_TYPE_OBJECT_POINTER},   {2967, VT_TYPE_OBJECT_POINTER},   {2106, VT_TYPE_OUTPUT_STRING},
    {2107, VT_TYPE_OUTPUT_STRING},    {2084, VT_TYPE_OUTPUT_STRING},    {2152, VT_TYPE_OUTPUT_STRING},
    {2091, VT_TYPE_OUTPUT_STRING},    {2450, VT_TYPE_LINEAR_BAR_GRAPH}, {2415, VT_TYPE_LINEAR_BAR_GRAPH},
    {2464, VT_TYPE_CONTAINER},        {1459, VT_TYPE_BUTTON},           {2667, VT_TYPE_INPUT_NUMBER},
    {2668, VT_TYPE_NUMBER_VARIABLE},  {2427, VT_TYPE_LINEAR_BAR_GRAPH}, {2297, VT_TYPE_OUTPUT_STRING},
    {2299, VT_TYPE_OUTPUT_STRING},    {1801, VT_TYPE_OUTPUT_STRING},    {1803, VT_TYPE_OUTPUT_STRING},
    {1809, VT_TYPE_OUTPUT_STRING},    {1811, VT_TYPE_OUTPUT_NUMBER},    {1812, VT_TYPE_OUTPUT_NUMBER},
    {2721, VT_TYPE_OUTPUT_STRING},    {2732, VT_TYPE_OUTPUT_NUMBER},    {2725, VT_TYPE_OUTPUT_STRING},
    {2731, VT_TYPE_OUTPUT_NUMBER},    {2723, VT_TYPE_OUTPUT_STRING},    {2734, VT_TYPE_OUTPUT_NUMBER},
    {2726, VT_TYPE_OUTPUT_STRING},    {2733, VT_TYPE_OUTPUT_NUMBER},    {1825, VT_TYPE_OUTPUT_NUMBER},
    {1826, VT_TYPE_OUTPUT_STRING},    {1829, VT_TYPE_OUTPUT_STRING},    {1836, VT_TYPE_OUTPUT_STRING},
    {1835, VT_TYPE_OUTPUT_STRING},    {2719, VT_TYPE_CONTAINER},        {2720, VT_TYPE_CONTAINER},
    {2728, VT_TYPE_STRING_VARIABLE},  {2727, VT_TYPE_STRING_VARIABLE},  {2722, VT_TYPE_STRING_VARIABLE},
    {2729, VT_TYPE_STRING_VARIABLE},  {2730, VT_TYPE_STRING_VARIABLE},  {1828, VT_TYPE_STRING_VARIABLE},
    {1827, VT_TYPE_STRING_VARIABLE},  {1830, VT_TYPE_STRING_VARIABLE},  {1831, VT_TYPE_STRING_VARIABLE},
    {1833, VT_TYPE_STRING_VARIABLE},  {1834, VT_TYPE_STRING_VARIABLE},  {30003, VT_TYPE_RECTANGLE},
    {30006, VT_TYPE_RECTANGLE},       {30007, VT_TYPE_RECTANGLE},       {1004, VT_TYPE_BUTTON},
    {1056, VT_TYPE_BUTTON},           {1058, VT_TYPE_BUTTON},           {1087, VT_TYPE_BUTTON},
};

using PoolTest = SettingsPoolTest;

TEST_F(PoolTest, TheShippedPoolHoldsEveryObjectTheControllersUse)
{
    EXPECT_EQ(pool.GetObjectId(), VT_POOL_USER_SETTINGS);
    EXPECT_TRUE(pool.IsPoolLoaded());
    for (const Role& role : kRoles) {
        const VTObject* object = pool.FindObject(role.id);
        ASSERT_NE(object, nullptr) << role.id;
        EXPECT_EQ(object->GetType(), role.type) << role.id;
    }
    EXPECT_EQ(ShownMask(), 2325);
}

TEST(UserSettingsPoolFile, AMissingFileIsRefusedAndLogged)
{
    testsupport::TempDir root{"usersettings-empty"};
    FSSetDataRoot(root.Str());
    testsupport::OutputCapture output;
    VTUserSettingsKX3 pool;
    EXPECT_FALSE(pool.LoadPool());
    EXPECT_TRUE(output.Contains("Unable to load object pool"));
    pool.Activate(15);
    EXPECT_FALSE(pool.IsPoolLoaded());
    EXPECT_TRUE(output.Contains("\nUnable to get WorkingSet for UserSettings; UserSettings.iop may not have loaded"));
}

// --- Notices ---

class NoticeTest : public SettingsPoolTest {
protected:
    void SetUp() override
    {
        SettingsPoolTest::SetUp();
        std::vector<pw::Bytes> masks;
        for (std::uint16_t id : {kFirst, kSecond, kUrgent})
            masks.push_back(pw::AlarmMask(id).Priority(1));
        ASSERT_EQ(vtobjects_test::Load(pool, masks), 0u);
    }
    VTAlarmItem Entry(std::uint16_t mask, std::uint8_t priority, std::uint32_t key = 0)
    {
        clock.Advance(10);
        return VTAlarmItem(VT_POOL_USER_SETTINGS, mask, TimerServiceGetTimestamp(), priority, key);
    }
    static constexpr std::uint16_t kFirst = 40900;
    static constexpr std::uint16_t kSecond = 40901;
    static constexpr std::uint16_t kUrgent = 40902;
};

TEST_F(NoticeTest, OfEqualPriorityTheOlderShowsAndClosingItShowsTheNewer)
{
    pool.QueueNotice(Entry(kFirst, 5));
    pool.QueueNotice(Entry(kSecond, 5));
    EXPECT_EQ(ShownMask(), kFirst);
    pool.QueueNotice(Entry(kUrgent, 9));
    EXPECT_EQ(ShownMask(), kUrgent);
    pool.CloseNotice();
    EXPECT_EQ(ShownMask(), kFirst);
    pool.CloseNotice();
    EXPECT_EQ(ShownMask(), kSecond);
    pool.CloseNotice();
    // The last one closed: the page shown before the first notice returns.
    EXPECT_EQ(ShownMask(), 2325);
    EXPECT_TRUE(pool.GetNotices().empty());
}

TEST_F(NoticeTest, QueuingAMaskAgainReplacesItsEntryAndItsTime)
{
    pool.QueueNotice(Entry(kFirst, 5));
    pool.QueueNotice(Entry(kSecond, 5));
    const VTAlarmItem again = Entry(kFirst, 5);
    pool.QueueNotice(again);
    ASSERT_EQ(pool.GetNotices().size(), 2u);
    EXPECT_EQ(ShownMask(), kSecond);
    EXPECT_EQ(pool.GetNotices()[1].GetTimeStamp(), again.GetTimeStamp());
    // By key when the entry has one: another mask under the same key replaces it.
    pool.QueueNotice(Entry(kUrgent, 5, 77));
    pool.QueueNotice(Entry(kFirst, 5, 77));
    ASSERT_EQ(pool.GetNotices().size(), 3u);
    EXPECT_EQ(pool.GetNotices()[2].GetKey(), 77u);
    EXPECT_EQ(pool.GetNotices()[2].GetMaskId(), kFirst);
    EXPECT_EQ(pool.GetNotices()[1].GetKey(), 0u);
}

TEST_F(NoticeTest, APageChangeDuringANoticeWaitsForTheLastOne)
{
    pool.QueueNotice(Entry(kFirst, 5));
    pool.QueueNotice(Entry(kSecond, 4));
    pool.GoToMask(2300);
    EXPECT_EQ(ShownMask(), kFirst);
    // Key number 0 of a button activation closes the notice shown.
    pool.ProcessMessage(vtobjects_test::Message({0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF}));
    EXPECT_EQ(ShownMask(), kSecond);
    pool.RemoveNotice(kSecond, VT_POOL_USER_SETTINGS);
    EXPECT_EQ(ShownMask(), 2300);
    // With no notice a page change is at once.
    pool.GoToMask(2108);
    EXPECT_EQ(ShownMask(), 2108);
}

// --- GPS time ---

VTSmallMessage GpsTime(std::vector<std::uint8_t> bytes)
{
    bytes.insert(bytes.begin(), 0x27);
    VTSmallMessage message;
    message.SetData(bytes.data(), static_cast<std::uint32_t>(bytes.size()), VT_MSG_KIND_PROPRIETARY);
    return message;
}

class GpsTimeTest : public SettingsPoolTest {
protected:
    void SetUp() override
    {
        SettingsPoolTest::SetUp();
        before = DateTime::Now();
        VTMetricsSetGPSEnabled(1, false);
        VTMetricsSetGPSHourOffset(0, false);
        VTMetricsSetGPSMinuteOffset(0, false);
    }
    void TearDown() override
    {
        before.SetSystemClock(2);
        SettingsPoolTest::TearDown();
    }
    DateTime before;
};

TEST_F(GpsTimeTest, ValidTimeSetsTheProgramClockOnceAndInvalidIsLoggedAndKeepsTheRequest)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;  // seconds x4, minutes, hours, month, day x4, years since 1985, 2 spare, flag
        bool valid;
        std::uint16_t year;
        std::uint8_t day;
    };
    const Case cases[] = {
        {"Year22", {0, 30, 10, 6, 20, 22, 0xFF, 0xFF, 0}, false, 0, 0},
        {"Year85", {0, 30, 10, 6, 20, 85, 0xFF, 0xFF, 0}, false, 0, 0},
        {"Month13", {0, 30, 10, 13, 20, 30, 0xFF, 0xFF, 0}, false, 0, 0},
        {"Hour24", {0, 30, 24, 6, 20, 30, 0xFF, 0xFF, 0}, false, 0, 0},
        {"Seconds251", {251, 30, 10, 6, 20, 30, 0xFF, 0xFF, 0}, false, 0, 0},
        {"CutBeforeTheYear", {0, 30, 10, 6, 20}, false, 0, 0},
        {"Year23Is2008", {0, 30, 10, 6, 20, 23, 0xFF, 0xFF, 0}, true, 2008, 5},
        {"Day5Rounded", {0, 30, 10, 6, 5, 30, 0xFF, 0xFF, 1}, true, 2015, 2},
        {"Day5Plain", {0, 30, 10, 6, 5, 30, 0xFF, 0xFF, 0}, true, 2015, 1},
        // Without byte 9 the rounding flag is clear.
        {"Day5WithoutFlag", {0, 30, 10, 6, 5, 30, 0xFF, 0xFF}, true, 2015, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::OutputCapture output;
        pool.RequestGPSTime();
        const std::time_t hostBefore = std::time(nullptr);
        EXPECT_EQ(pool.OnGPSTimeUpdate(GpsTime(c.bytes)), 0u);
        EXPECT_TRUE(pool.IsGPSTimeSeen());
        if (!c.valid) {
            EXPECT_TRUE(output.Contains("WARNING: Invalid GPS data in VTUserSettingsBase::OnGPSTimeUpdate: Yr:0x"));
            EXPECT_TRUE(pool.IsGPSTimeWanted());
            continue;
        }
        EXPECT_FALSE(pool.IsGPSTimeWanted());
        const DateTime now = DateTime::Now();
        EXPECT_EQ(now.GetYear(), c.year);
        EXPECT_EQ(now.GetMonth(), 6);
        EXPECT_EQ(now.GetDay(), c.day);
        EXPECT_EQ(now.GetHour(), 10);
        EXPECT_EQ(now.GetMinute(), 30);
        // The program's clock moved; the host's did not.
        EXPECT_LE(std::time(nullptr) - hostBefore, 5);
        EXPECT_GT(services.languageCommands, 0);
    }
}

TEST_F(GpsTimeTest, OnlyARequestedTimeSetsTheClock)
{
    // The pages ask for GPS time when they are set up; that request is
    // answered once.
    EXPECT_TRUE(pool.IsGPSTimeWanted());
    EXPECT_EQ(pool.OnGPSTimeUpdate(GpsTime({0, 30, 10, 6, 20, 30, 0xFF, 0xFF, 0})), 0u);
    EXPECT_FALSE(pool.IsGPSTimeWanted());
    ASSERT_EQ(DateTime::Now().GetYear(), 2015);
    EXPECT_EQ(pool.OnGPSTimeUpdate(GpsTime({0, 30, 10, 6, 20, 31, 0xFF, 0xFF, 0})), 0u);
    EXPECT_TRUE(pool.IsGPSTimeSeen());
    EXPECT_EQ(DateTime::Now().GetYear(), 2015) << "a time nobody asked for leaves the clock";
    // With GPS time switched off a request waits as well.
    pool.RequestGPSTime();
    VTMetricsSetGPSEnabled(0, false);
    pool.OnGPSTimeUpdate(GpsTime({0, 30, 10, 6, 20, 30, 0xFF, 0xFF, 0}));
    EXPECT_TRUE(pool.IsGPSTimeWanted());
}

TEST_F(GpsTimeTest, AnInvalidClockTakesTheStoredDefaultOrTheFirstOf2008)
{
    DateTime filled;
    pool.LoadDefaultDateTime(filled);
    EXPECT_TRUE(pool.IsClockDefaulted());
    EXPECT_EQ(DateTime::Now().GetLocalYear(), 2008);
    EXPECT_EQ(DateTime::Now().GetLocalMonth(), 1);
    EXPECT_EQ(DateTime::Now().GetLocalHour(), 12);

    DateTime stored;
    ASSERT_TRUE(stored.SetDate(2024, 3, 7));
    ASSERT_TRUE(stored.SetTime(9, 45, 0.0f));
    {
        ScopedSettingsFile file(SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, "PlatformVT", "VTData.sdm", 1, 0));
        ASSERT_TRUE(file);
        const std::uint32_t seconds = stored.GetSeconds();
        ASSERT_NE(SDSetValue(file.Get(), "VTUserSettings", "DefaultDateTime", SD_TYPE_UNSIGNED, &seconds, sizeof seconds), 0u);
    }
    DateTime again;
    pool.LoadDefaultDateTime(again);
    const DateTime now = DateTime::Now();
    EXPECT_EQ(now.GetYear(), 2024);
    EXPECT_EQ(now.GetDay(), 7);
    EXPECT_EQ(now.GetHour(), 9);
    EXPECT_EQ(now.GetMinute(), 45);
}

TEST_F(PoolTest, TheClockIsShownWhenItsMinuteChangesAndNotOverAnEditedValue)
{
    // The minute input shows the clock; a value scribbled into it tells
    // whether the clock was shown again.
    auto* minute = dynamic_cast<VTInputNumber*>(pool.GetInputNumber(1155));
    ASSERT_NE(minute, nullptr);
    pool.UpdateDisplayedDateTime(true);
    const std::uint32_t shown = DateTime::Now().GetLocalMinute();
    EXPECT_EQ(minute->GetValue(), shown);
    const std::uint32_t scribbled = (shown + 1) % 60;
    minute->SetValue(scribbled, false);
    pool.UpdateDisplayedDateTime(false);
    EXPECT_EQ(minute->GetValue(), scribbled) << "the same minute is not shown again";
    pool.UpdateDisplayedDateTime(true);
    EXPECT_EQ(minute->GetValue(), shown);
    minute->SetValue(scribbled, false);
    services.padOpen = true;
    pool.UpdateDisplayedDateTime(true);
    EXPECT_EQ(minute->GetValue(), scribbled) << "the number pad's value is not overwritten";
}

// --- Own trouble codes ---

VTSmallMessage CodeStatus(std::uint8_t kind, std::uint32_t spn = 0, std::uint32_t fmi = 0)
{
    VTSmallMessage message;
    const std::uint8_t bytes[10] = {0x68,
                                    kind,
                                    std::uint8_t(spn),
                                    std::uint8_t(spn >> 8),
                                    std::uint8_t(spn >> 16),
                                    std::uint8_t(spn >> 24),
                                    std::uint8_t(fmi),
                                    std::uint8_t(fmi >> 8),
                                    std::uint8_t(fmi >> 16),
                                    std::uint8_t(fmi >> 24)};
    message.SetData(bytes, sizeof bytes, VT_MSG_KIND_PROPRIETARY);
    return message;
}

TEST_F(PoolTest, AReportWithoutActiveCodesMakesEveryActiveCodeInactive)
{
    testsupport::OutputCapture output;
    pool.OnTroubleCodeStatus(CodeStatus(0));
    pool.OnTroubleCodeStatus(CodeStatus(2, 1386, 31));
    pool.OnTroubleCodeStatus(CodeStatus(2, 523530, 4));
    pool.OnTroubleCodeStatus(CodeStatus(2, 999, 4));  // not one of the display's own: ignored
    pool.OnTroubleCodeStatus(CodeStatus(1));
    EXPECT_TRUE(pool.IsCodeActive(1386));
    EXPECT_TRUE(pool.IsCodeActive(523530));
    EXPECT_FALSE(pool.IsCodeActive(999));
    EXPECT_TRUE(output.Contains("VT: DTC 1386.31 ACTIVE\n"));

    // Still active in the next report: no new log line.
    output.Clear();
    pool.OnTroubleCodeStatus(CodeStatus(0));
    pool.OnTroubleCodeStatus(CodeStatus(2, 523530, 4));
    pool.OnTroubleCodeStatus(CodeStatus(1));
    EXPECT_FALSE(pool.IsCodeActive(1386));
    EXPECT_TRUE(pool.IsCodeActive(523530));
    EXPECT_FALSE(output.Contains("523530.4 ACTIVE"));
    EXPECT_TRUE(output.Contains("VT: DTC 1386.31 INACTIVE\n"));

    pool.OnTroubleCodeStatus(CodeStatus(0));
    pool.OnTroubleCodeStatus(CodeStatus(1));
    EXPECT_FALSE(pool.IsCodeActive(523530));
    // A status cut short changes nothing.
    VTSmallMessage cut;
    const std::uint8_t bytes[4] = {0x68, 2, 0x6A, 0x05};
    cut.SetData(bytes, sizeof bytes, VT_MSG_KIND_PROPRIETARY);
    EXPECT_EQ(pool.OnTroubleCodeStatus(cut), 0u);
    EXPECT_FALSE(pool.IsCodeActive(1386));
}

// --- Tables ---

TEST(UserSettingsTables, LanguagesCountriesAndCharacterSets)
{
    EXPECT_EQ(VTUserSettingsBase::GetLanguageCount(), 136u);
    EXPECT_EQ(VTUserSettingsBase::FindLanguage("DE"), VTUserSettingsBase::FindLanguage("de"));
    EXPECT_EQ(VTUserSettingsBase::FindLanguageByName(1068), VTUserSettingsBase::FindLanguage("de"));
    EXPECT_EQ(VTUserSettingsBase::FindLanguageByName(1), 136u);
    struct CharacterSetCase {
        const char* code;
        std::uint32_t set;
    } sets[] = {{"de", 255}, {"PL", 254}, {"ru", 253}, {"lt", 252}, {"el", 251}, {"tr", 250}, {"ja", 256}};
    for (const auto& c : sets)
        EXPECT_EQ(VTUserSettingsBase::GetLanguageCharacterSet(c.code), c.set) << c.code;

    EXPECT_EQ(VTUserSettingsBase::GetCountryCount(), 38u);
    EXPECT_EQ(VTUserSettingsBase::GetCountry(38), nullptr);
    const VTCountry* us = VTUserSettingsBase::GetCountry(VTUserSettingsBase::FindCountry("US"));
    ASSERT_NE(us, nullptr);
    EXPECT_STREQ(us->language, "en");
    EXPECT_EQ(us->nameId, 1494);
    EXPECT_EQ(us->unitSystem, 2u);
    EXPECT_EQ(us->temperature, 1u);
    EXPECT_EQ(us->dateFormat, 3u);
    EXPECT_EQ(us->decimalFormat, 1u);
    EXPECT_EQ(us->dateSeparator, 0u);
    EXPECT_EQ(VTUserSettingsBase::FindCountry("xx"), 38u);
    // Every country's language is one the terminal knows.
    for (std::uint32_t i = 0; i < VTUserSettingsBase::GetCountryCount(); ++i)
        EXPECT_TRUE(VTUserSettingsBase::IsLanguageKnown(VTUserSettingsBase::GetCountry(i)->language)) << i;
}

TEST_F(PoolTest, TheLanguageAndCountrySettingsTakeOnlyWhatTheTablesKnow)
{
    EXPECT_EQ(VTMetricsSetActiveLanguage("xx", false), 0);
    EXPECT_EQ(VTMetricsSetActiveLanguage("fr", false), 1);
    EXPECT_EQ(VTMetricsSetCountryCode("zz", false), 0);
    EXPECT_EQ(VTMetricsSetCountryCode("ch", false), 1);
}

}  // namespace
