#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "NRVUtilities/DateTime.hpp"
#include "TestSupport/TempDir.hpp"

namespace {

// The bias is program-wide: every test that changes it puts it back.
class BiasGuard {
public:
    BiasGuard() : m_bias(DateTime::GetTimeZoneBias()) {}
    ~BiasGuard() { DateTime::SetTimeZoneBias(0, m_bias / 60); }

private:
    std::int32_t m_bias;
};

void ExpectFields(const DateTime& d, const std::tm& tm, const char* what)
{
    EXPECT_EQ(d.GetYear(), tm.tm_year + 1900) << what;
    EXPECT_EQ(d.GetMonth(), tm.tm_mon + 1) << what;
    EXPECT_EQ(d.GetDay(), tm.tm_mday) << what;
    EXPECT_EQ(d.GetHour(), tm.tm_hour) << what;
    EXPECT_EQ(d.GetMinute(), tm.tm_min) << what;
    EXPECT_EQ(d.GetSecondsFloat(), static_cast<float>(tm.tm_sec)) << what;
}

}  // namespace

TEST(DateTimeTest, AgreesWithGlibcForEveryDayFrom1980To2069)
{
    struct TimeOfDay {
        int h, m, s;
    } times[] = {{0, 0, 0}, {12, 34, 56}, {23, 59, 59}};
    int failures = 0;
    for (int year = 1980; year <= 2069 && failures < 10; ++year) {
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= 31; ++day) {
                std::tm probe{};
                probe.tm_year = year - 1900;
                probe.tm_mon = month - 1;
                probe.tm_mday = day;
                const std::time_t midnight = timegm(&probe);
                std::tm normal{};
                gmtime_r(&midnight, &normal);
                if (normal.tm_mday != day)
                    continue;  // no such day in this month
                for (const auto& t : times) {
                    const std::time_t expected = midnight + t.h * 3600 + t.m * 60 + t.s;
                    DateTime d;
                    ASSERT_TRUE(d.SetDate(year, month, day)) << year << "-" << month << "-" << day;
                    ASSERT_TRUE(d.SetTime(t.h, t.m, static_cast<float>(t.s)));
                    if (d.GetSeconds() != static_cast<std::uint32_t>(expected)) {
                        ADD_FAILURE() << year << "-" << month << "-" << day << ": " << d.GetSeconds() << " != "
                                      << expected;
                        ++failures;
                    }
                    std::tm broken{};
                    gmtime_r(&expected, &broken);
                    const DateTime back(static_cast<std::uint32_t>(expected));
                    ExpectFields(back, broken, "from seconds");
                    if (::testing::Test::HasFailure())
                        ++failures;
                }
            }
        }
    }
}

TEST(DateTimeTest, DefaultIs1980)
{
    const DateTime d;
    EXPECT_EQ(d.GetSeconds(), 315532800u);
    EXPECT_EQ(d.GetYear(), 1980);
    EXPECT_EQ(d.GetMonth(), 1);
    EXPECT_EQ(d.GetDay(), 1);
    EXPECT_FALSE(d.IsValid());  // before 2008
    EXPECT_TRUE(d.IsTimeValid());
}

TEST(DateTimeTest, YearRule)
{
    struct Case {
        std::uint32_t in;
        bool ok;
        std::uint16_t year;
    } cases[] = {
        {69, true, 2069}, {70, true, 1970},    {0, true, 2000},    {99, true, 1999},     {100, false, 0},
        {1969, false, 0}, {1970, true, 1970},  {2069, true, 2069}, {2070, false, 0},     {12, true, 2012},
    };
    for (const auto& c : cases) {
        DateTime d;
        EXPECT_EQ(d.SetYear(c.in), c.ok) << c.in;
        EXPECT_EQ(d.GetYear(), c.ok ? c.year : 1980) << c.in;
    }
}

TEST(DateTimeTest, SettersRefuseBadPartsAndKeepTheOldValue)
{
    DateTime d;
    ASSERT_TRUE(d.SetDate(2012, 2, 29));
    ASSERT_TRUE(d.SetTime(10, 20, 30.5f));
    const std::uint32_t before = d.GetSeconds();

    EXPECT_FALSE(d.SetDate(2013, 2, 29));
    EXPECT_FALSE(d.SetDate(2012, 13, 1));
    EXPECT_FALSE(d.SetDate(2012, 4, 31));
    EXPECT_FALSE(d.SetTime(24, 0, 0));
    EXPECT_FALSE(d.SetTime(1, 60, 0));
    EXPECT_FALSE(d.SetTime(1, 1, 60.0f));
    EXPECT_FALSE(d.SetTime(1, 1, -0.5f));
    EXPECT_FALSE(d.SetMonth(0));
    EXPECT_FALSE(d.SetDay(30));
    EXPECT_EQ(d.GetYear(), 2012);
    EXPECT_EQ(d.GetMonth(), 2);
    EXPECT_EQ(d.GetDay(), 29);
    EXPECT_EQ(d.GetHour(), 10);
    EXPECT_EQ(d.GetMinute(), 20);
    EXPECT_EQ(d.GetSecondsFloat(), 30.5f);
    EXPECT_EQ(d.GetSeconds(), before);
    EXPECT_TRUE(d.IsValid());

    // A leap day's year can move on through SetDate when the day comes with it.
    EXPECT_TRUE(d.SetDate(2013, 2, 28));
    EXPECT_EQ(d.GetDay(), 28);
}

TEST(DateTimeTest, LeapDayRoundTrip)
{
    DateTime d;
    ASSERT_TRUE(d.SetDate(2000, 2, 29));
    ASSERT_TRUE(d.SetTime(13, 14, 15));
    const DateTime back(d.GetSeconds());
    EXPECT_EQ(back.GetYear(), 2000);
    EXPECT_EQ(back.GetMonth(), 2);
    EXPECT_EQ(back.GetDay(), 29);
    EXPECT_EQ(back.GetHour(), 13);
    EXPECT_EQ(back.GetMinute(), 14);
    EXPECT_EQ(back.GetSecondsFloat(), 15.0f);
    EXPECT_EQ(back.GetSeconds(), 951830055u);
}

TEST(DateTimeTest, AddSecondsRefusesToGoBefore1970)
{
    DateTime d(1000);
    EXPECT_FALSE(d.AddSeconds(-1000));
    EXPECT_EQ(d.GetSeconds(), 1000u);
    EXPECT_TRUE(d.AddSeconds(-999));
    EXPECT_EQ(d.GetSeconds(), 1u);
    EXPECT_TRUE(d.AddSeconds(86400));
    EXPECT_EQ(d.GetDay(), 2);
    DateTime end(UINT32_MAX - 5);
    EXPECT_FALSE(end.AddSeconds(10));
    EXPECT_EQ(end.GetSeconds(), UINT32_MAX - 5);
}

TEST(DateTimeTest, LocalFieldsFollowTheBias)
{
    BiasGuard keep;
    DateTime d;
    ASSERT_TRUE(d.SetDate(2012, 12, 31));
    ASSERT_TRUE(d.SetTime(23, 30, 0));
    DateTime::SetTimeZoneBias(1, 0);
    EXPECT_EQ(DateTime::GetTimeZoneBias(), 3600);
    EXPECT_EQ(d.GetLocalYear(), 2013);
    EXPECT_EQ(d.GetLocalMonth(), 1);
    EXPECT_EQ(d.GetLocalDay(), 1);
    EXPECT_EQ(d.GetLocalHour(), 0);
    EXPECT_EQ(d.GetLocalMinute(), 30);
    EXPECT_EQ(d.GetDay(), 31);  // UTC unchanged

    DateTime::SetTimeZoneBias(-5, -30);
    EXPECT_EQ(DateTime::GetTimeZoneBias(), -19800);
    EXPECT_EQ(d.GetLocalHour(), 18);
    EXPECT_EQ(d.GetLocalMinute(), 0);

    // Setting local parts converts back through the bias.
    ASSERT_TRUE(d.SetLocalTime(6, 15, 42.25f));
    EXPECT_EQ(d.GetHour(), 11);
    EXPECT_EQ(d.GetMinute(), 45);
    EXPECT_EQ(d.GetSecondsFloat(), 42.25f);
    EXPECT_EQ(d.GetLocalSecond(), 42);
    EXPECT_EQ(d.GetLocalSeconds(), 42.0f);
    ASSERT_TRUE(d.SetLocalDate(13, 3, 1));
    EXPECT_EQ(d.GetLocalYear(), 2013);
    EXPECT_EQ(d.GetLocalMonth(), 3);
    EXPECT_EQ(d.GetLocalDay(), 1);
    EXPECT_EQ(d.GetLocalHour(), 6);
    EXPECT_FALSE(d.SetLocalDate(2013, 2, 29));
    EXPECT_FALSE(d.SetLocalHour(24));
    EXPECT_TRUE(d.SetLocalHour(23));
    EXPECT_EQ(d.GetDay(), 2);  // 23:15 local is 04:45 UTC the next day
    EXPECT_EQ(d.GetHour(), 4);
    EXPECT_TRUE(d.SetLocalMinute(0));
    EXPECT_EQ(d.GetMinute(), 30);
}

TEST(DateTimeTest, ComparisonAndDifference)
{
    const DateTime a(1000), b(4000);
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(b > a);
    EXPECT_TRUE(a <= a);
    EXPECT_FALSE(b <= a);
    EXPECT_EQ(DateTime::Difference(a, b), -3000);
    EXPECT_EQ(DateTime::Difference(DateTime(UINT32_MAX), DateTime(0)), static_cast<std::int64_t>(UINT32_MAX));
}

TEST(DateTimeTest, SystemClockIsTheProgramsOwn)
{
    BiasGuard keep;
    DateTime::SetTimeZoneBias(0, 0);
    const std::time_t hostBefore = std::time(nullptr);
    DateTime set;
    ASSERT_TRUE(set.SetDate(2030, 6, 15));
    ASSERT_TRUE(set.SetTime(14, 5, 7));
    ASSERT_TRUE(set.SetSystemClock(2));
    const DateTime now = DateTime::Now();
    EXPECT_GE(now.GetSeconds(), set.GetSeconds());
    EXPECT_LE(now.GetSeconds(), set.GetSeconds() + 2);
    // The host's clock is untouched.
    EXPECT_LE(std::abs(std::time(nullptr) - hostBefore), 2);

    ASSERT_TRUE(set.SetSystemClock(1));  // seconds dropped
    EXPECT_LE(DateTime::Now().GetSeconds() - (set.GetSeconds() - 7), 2u);

    // A change of bias moves the local clock by the change.
    const std::int64_t before = DateTime::SystemLocalMilliseconds();
    ASSERT_TRUE(DateTime::SetTimeZoneAndClock(2, 0));
    const std::int64_t after = DateTime::SystemLocalMilliseconds();
    EXPECT_NEAR(static_cast<double>(after - before), 7200000.0, 1000.0);
    EXPECT_EQ(DateTime::GetTimeZoneBias(), 7200);
    // Now() is UTC again: local clock minus bias.
    EXPECT_LE(DateTime::Now().GetSeconds() - (set.GetSeconds() - 7), 2u);

    // Give the rest of the program the host's time back.
    DateTime::SetTimeZoneBias(0, 0);
    std::tm local{};
    const std::time_t host = std::time(nullptr);
    localtime_r(&host, &local);
    DateTime(static_cast<std::uint32_t>(host + local.tm_gmtoff)).SetSystemClock(2);
}

TEST(DateTimeTest, FromFileTime)
{
    BiasGuard keep;
    DateTime::SetTimeZoneBias(0, 0);
    testsupport::TempDir dir;
    const auto path = dir.Path() / "stamp.txt";
    testsupport::WriteFileBytes(path, "x");
    const std::time_t when = 1700000000;  // 2023-11-14 22:13:20 UTC
    std::filesystem::last_write_time(
        path, std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(when)));
    std::tm local{};
    localtime_r(&when, &local);
    DateTime d;
    ASSERT_TRUE(d.FromFileTime(path.c_str()));
    EXPECT_EQ(d.GetSeconds(), static_cast<std::uint32_t>(when + local.tm_gmtoff));

    DateTime missing(12345);
    EXPECT_FALSE(missing.FromFileTime((dir.Path() / "none").c_str()));
    EXPECT_EQ(missing.GetSeconds(), 315532800u);
}

TEST(DateTimeTest, DisplaySettingsAreProgramWide)
{
    DateTime::SetDateFormatMode(2);
    DateTime::Set12HourClock(true);
    EXPECT_EQ(DateTime::GetDateFormatMode(), 2u);
    EXPECT_TRUE(DateTime::Is12HourClock());
    DateTime::SetDateFormatMode(0);
    DateTime::Set12HourClock(false);
    EXPECT_FALSE(DateTime::Is12HourClock());
}
