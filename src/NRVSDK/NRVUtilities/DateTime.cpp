/*
 * Keeps a point in time in two forms, seconds since 1970 and calendar fields, and converts between
 * them with Gregorian day arithmetic. A field setter changes its field and recomputes the seconds;
 * SetFromSeconds goes the other way. Local values are not stored: they are worked out on each call
 * by adding the program-wide bias, and the local setters subtract it again. The program's clock is
 * the host's clock plus the host's zone and an adjustment, so setting it leaves the host alone.
 * The settings are guarded by one semaphore, the adjustment is atomic.
 */
#include "NRVUtilities/DateTime.hpp"

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>

#include "OSWrapper/BinarySemaphore.hpp"
#include "OSWrapper/HostFile.hpp"

namespace {

constexpr std::uint32_t kSecondsPerDay = 86400;
constexpr std::uint32_t kDefaultSeconds = 315532800;  // 1980-01-01 00:00:00
// The first row is for common years, the second for leap years.
constexpr std::uint32_t kDaysPerMonth[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

bool IsLeap(std::uint32_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must already be known to lie in 1..12, as it is used as an array index without a
// check.
std::uint32_t DaysInMonth(std::uint32_t year, std::uint32_t month)
{
    return kDaysPerMonth[IsLeap(year) ? 1 : 0][month - 1];
}

// Days since 1970-01-01 of a Gregorian date. Counting 4-year blocks from 1970
// gives the same days from 1970 to 2099; this also holds beyond. A day past
// the end of its month simply counts on into the next one.
std::int64_t DaysFromCivil(std::int64_t y, std::uint32_t m, std::uint32_t d)
{
    // Years are counted from March, so January and February belong to the year before and the leap
    // day falls at the very end.
    y -= m <= 2 ? 1 : 0;
    // An era is 400 years, rounded down for negative years too.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t mp = (m + 9) % 12;
    // The days before month mp, with March as 0: April gives (153 + 2) / 5 = 31.
    const std::int64_t doy = (153 * mp + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the number of days in 400 years, and 719468 the days from 1 March of year 0 to
    // 1970-01-01. For that date era is 4 and doe 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

struct Civil {
    std::int64_t year;
    std::uint32_t month, day, hour, minute, second;
};

// Rounds down where plain division rounds towards zero: -1 over 86400 gives -1, not 0. Local times
// before 1970, which a negative bias can produce, depend on it.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

// The inverse of SecondsFromCivil, also for negative input: -1 is day -1 with 86399 seconds, thus
// 1969-12-31 23:59:59.
Civil CivilFromSeconds(std::int64_t seconds)
{
    const std::int64_t days = FloorDiv(seconds, kSecondsPerDay);
    const std::int64_t secOfDay = seconds - days * kSecondsPerDay;
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // The leap days are taken out before dividing by 365. For the last day of an era, 146096 - 100
    // + 4 - 1 = 145999 gives year 399 and not 400.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Undoes the month formula: day 30 gives 152 / 153 = 0, March, and day 31 gives 157 / 153 = 1,
    // April.
    const std::int64_t mp = (5 * doy + 2) / 153;
    Civil c{};
    c.day = static_cast<std::uint32_t>(doy - (153 * mp + 2) / 5 + 1);
    c.month = static_cast<std::uint32_t>(mp < 10 ? mp + 3 : mp - 9);
    c.year = yoe + era * 400 + (c.month <= 2 ? 1 : 0);
    c.hour = static_cast<std::uint32_t>(secOfDay / 3600);
    c.minute = static_cast<std::uint32_t>(secOfDay / 60 % 60);
    c.second = static_cast<std::uint32_t>(secOfDay % 60);
    return c;
}

std::int64_t SecondsFromCivil(std::int64_t year, std::uint32_t month, std::uint32_t day, std::uint32_t hour,
                              std::uint32_t minute, std::uint32_t second)
{
    return DaysFromCivil(year, month, day) * kSecondsPerDay + hour * 3600 + minute * 60 + second;
}

// 1970..2069 as given, two digits mapped onto 1970..2069; 0 when refused.
std::uint32_t FullYear(std::uint32_t year)
{
    // Year 0 means 2000, which leaves the result 0 free to mean refused.
    if (year <= 69)
        return 2000 + year;
    if (year <= 99)
        return 1900 + year;
    if (year >= 1970 && year <= 2069)
        return year;
    return 0;
}

bool ValidSeconds(float s)
{
    return s >= 0.0f && s < 60.0f;  // false for NaN
}

// The program-wide settings and the lock that guards them.
struct Settings {
    std::int32_t bias = 0;
    std::uint32_t dateFormatMode = 0;
    bool twelveHour = false;
};

Settings g_settings;

BinarySemaphore& SettingsLock()
{
    // Lives to the very end: histories and files may read the time while the
    // program's static objects are being destroyed.
    static BinarySemaphore* lock = new BinarySemaphore(true, "DTULockSem");
    return *lock;
}

// The program's clock: the host's UTC clock, shifted by the host's time zone
// as it was at start (the system's local time) and by whatever the program
// set the clock to since.
std::int64_t HostZoneSeconds()
{
    // Read once, on the first call, and then kept, so a later daylight saving change on the host
    // does not make the program's clock jump. When the local time cannot be had, the offset is 0.
    static const std::int64_t offset = [] {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        if (localtime_r(&now, &local) == nullptr)
            return std::int64_t{0};
        return static_cast<std::int64_t>(local.tm_gmtoff);
    }();
    return offset;
}

// Milliseconds added to the host's local time. It is a single value with no other data depending
// on it, so relaxed access is enough.
std::atomic<std::int64_t> g_clockAdjustMs{0};

std::int64_t HostUtcMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// For a positive b the result lies in 0..b-1: -1 modulo 60 is 59.
std::int64_t FloorMod(std::int64_t a, std::int64_t b)
{
    return a - FloorDiv(a, b) * b;
}

}  // namespace

DateTime::DateTime()
{
    SetFromSeconds(kDefaultSeconds);
}

DateTime::DateTime(std::uint32_t secondsSince1970)
{
    SetFromSeconds(secondsSince1970);
}

DateTime::~DateTime() = default;

// Only whole seconds go in, so a fraction held in m_seconds before is lost. The largest 32-bit
// value falls in 2106, so the year fits its 16 bits.
void DateTime::FieldsFromSeconds(std::uint32_t seconds)
{
    const Civil c = CivilFromSeconds(seconds);
    m_year = static_cast<std::uint16_t>(c.year);
    m_month = static_cast<std::uint8_t>(c.month);
    m_day = static_cast<std::uint8_t>(c.day);
    m_hour = static_cast<std::uint8_t>(c.hour);
    m_minute = static_cast<std::uint8_t>(c.minute);
    m_seconds = static_cast<float>(c.second);
}

void DateTime::SetFromSeconds(std::uint32_t secondsSince1970)
{
    m_secondsSince1970 = secondsSince1970;
    FieldsFromSeconds(secondsSince1970);
}

namespace {

std::uint32_t ComputeSeconds(std::uint16_t year, std::uint8_t month, std::uint8_t day, std::uint8_t hour,
                             std::uint8_t minute, float seconds)
{
    // The fraction is cut off, so 12.9 counts as 12; it lives on in m_seconds only.
    const auto whole = static_cast<std::uint32_t>(seconds);
    return static_cast<std::uint32_t>(SecondsFromCivil(year, month, day, hour, minute, whole));
}

}  // namespace

bool DateTime::SetYear(std::uint32_t year)
{
    const std::uint32_t full = FullYear(year);
    if (full == 0)
        return false;
    m_year = static_cast<std::uint16_t>(full);
    m_secondsSince1970 = ComputeSeconds(m_year, m_month, m_day, m_hour, m_minute, m_seconds);
    return true;
}

bool DateTime::SetMonth(std::uint32_t month)
{
    if (month < 1 || month > 12)
        return false;
    // The day is not checked here. A 31 kept into February of a common year counts on to 3 March
    // in the seconds, while the fields still read 31 February until SetDay follows.
    m_month = static_cast<std::uint8_t>(month);
    m_secondsSince1970 = ComputeSeconds(m_year, m_month, m_day, m_hour, m_minute, m_seconds);
    return true;
}

bool DateTime::SetDay(std::uint32_t day)
{
    if (day < 1 || day > DaysInMonth(m_year, m_month))
        return false;
    m_day = static_cast<std::uint8_t>(day);
    m_secondsSince1970 = ComputeSeconds(m_year, m_month, m_day, m_hour, m_minute, m_seconds);
    return true;
}

bool DateTime::SetDate(std::uint32_t year, std::uint32_t month, std::uint32_t day)
{
    const auto oldYear = m_year;
    const auto oldMonth = m_month;
    const auto oldDay = m_day;
    // The order matters: SetDay checks against the year and month just set, so 29 February passes
    // only once a leap year is in place. The first refusal stops the chain, and the fields changed
    // so far are put back below.
    if (SetYear(year) && SetMonth(month) && SetDay(day))
        return true;
    m_year = oldYear;
    m_month = oldMonth;
    m_day = oldDay;
    m_secondsSince1970 = ComputeSeconds(m_year, m_month, m_day, m_hour, m_minute, m_seconds);
    return false;
}

bool DateTime::SetHour(std::uint32_t hour)
{
    if (hour >= 24)
        return false;
    m_hour = static_cast<std::uint8_t>(hour);
    m_secondsSince1970 = ComputeSeconds(m_year, m_month, m_day, m_hour, m_minute, m_seconds);
    return true;
}

bool DateTime::SetMinute(std::uint32_t minute)
{
    if (minute >= 60)
        return false;
    m_minute = static_cast<std::uint8_t>(minute);
    m_secondsSince1970 = ComputeSeconds(m_year, m_month, m_day, m_hour, m_minute, m_seconds);
    return true;
}

bool DateTime::SetSeconds(float seconds)
{
    if (!ValidSeconds(seconds))
        return false;
    m_seconds = seconds;
    m_secondsSince1970 = ComputeSeconds(m_year, m_month, m_day, m_hour, m_minute, m_seconds);
    return true;
}

bool DateTime::SetTime(std::uint32_t hour, std::uint32_t minute, float seconds)
{
    const auto oldHour = m_hour;
    const auto oldMinute = m_minute;
    const auto oldSeconds = m_seconds;
    // Each part has its own fixed range, so any order would do; a refusal midway is undone below.
    if (SetSeconds(seconds) && SetMinute(minute) && SetHour(hour))
        return true;
    m_hour = oldHour;
    m_minute = oldMinute;
    m_seconds = oldSeconds;
    m_secondsSince1970 = ComputeSeconds(m_year, m_month, m_day, m_hour, m_minute, m_seconds);
    return false;
}

bool DateTime::AddSeconds(std::int32_t delta)
{
    const std::int64_t result = static_cast<std::int64_t>(m_secondsSince1970) + delta;
    // Going back must end above 0: 100 with a delta of -100 is refused. A delta of 0 is accepted
    // even at 0.
    if (result <= 0 && delta < 0)
        return false;
    if (result > static_cast<std::int64_t>(UINT32_MAX))
        return false;
    SetFromSeconds(static_cast<std::uint32_t>(result));
    return true;
}

std::int64_t DateTime::LocalSeconds() const
{
    // Signed 64-bit, since the bias can take the sum below 0 or beyond 32 bits.
    return static_cast<std::int64_t>(m_secondsSince1970) + GetTimeZoneBias();
}

std::uint16_t DateTime::GetLocalYear() const
{
    return static_cast<std::uint16_t>(CivilFromSeconds(LocalSeconds()).year);
}

std::uint8_t DateTime::GetLocalMonth() const
{
    return static_cast<std::uint8_t>(CivilFromSeconds(LocalSeconds()).month);
}

std::uint8_t DateTime::GetLocalDay() const
{
    return static_cast<std::uint8_t>(CivilFromSeconds(LocalSeconds()).day);
}

std::uint8_t DateTime::GetLocalHour() const
{
    return static_cast<std::uint8_t>(CivilFromSeconds(LocalSeconds()).hour);
}

std::uint8_t DateTime::GetLocalMinute() const
{
    return static_cast<std::uint8_t>(CivilFromSeconds(LocalSeconds()).minute);
}

float DateTime::GetLocalSeconds() const
{
    return static_cast<float>(CivilFromSeconds(LocalSeconds()).second);
}

std::uint8_t DateTime::GetLocalSecond() const
{
    return static_cast<std::uint8_t>(CivilFromSeconds(LocalSeconds()).second);
}

bool DateTime::IsValid() const
{
    // The lower bound of 2008 makes a default-constructed object, which stands at 1980, invalid.
    // The month is tested before DaysInMonth uses it as an index.
    return m_year >= 2008 && m_year <= 2069 && m_month >= 1 && m_month <= 12 && m_day >= 1 &&
           m_day <= DaysInMonth(m_year, m_month);
}

bool DateTime::IsTimeValid() const
{
    return m_hour < 24 && m_minute < 60 && ValidSeconds(m_seconds);
}

bool DateTime::SetFromLocal(std::int64_t localSeconds, float fraction)
{
    const std::int64_t utc = localSeconds - GetTimeZoneBias();
    // A refusal leaves the object as it was. With a bias of 3600, local 3600 becomes 0 and passes,
    // and 3599 is refused.
    if (utc < 0 || utc > static_cast<std::int64_t>(UINT32_MAX))
        return false;
    SetFromSeconds(static_cast<std::uint32_t>(utc));
    // SetFromSeconds has just set whole seconds, so the fraction must be added after it.
    m_seconds += fraction;
    return true;
}

bool DateTime::SetLocalDate(std::uint32_t year, std::uint32_t month, std::uint32_t day)
{
    const std::uint32_t full = FullYear(year);
    if (full == 0 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(full, month))
        return false;
    // The local time of day is kept. The bias is in whole seconds, so the fraction of m_seconds
    // holds for local time as well.
    const Civil c = CivilFromSeconds(LocalSeconds());
    return SetFromLocal(SecondsFromCivil(full, month, day, c.hour, c.minute, c.second),
                        m_seconds - std::floor(m_seconds));
}

bool DateTime::SetLocalTime(std::uint32_t hour, std::uint32_t minute, float seconds)
{
    if (hour >= 24 || minute >= 60 || !ValidSeconds(seconds))
        return false;
    // The date kept is the local one, which can differ from the stored date when the bias crosses
    // midnight.
    const Civil c = CivilFromSeconds(LocalSeconds());
    const auto whole = static_cast<std::uint32_t>(seconds);
    return SetFromLocal(SecondsFromCivil(c.year, c.month, c.day, hour, minute, whole),
                        seconds - static_cast<float>(whole));
}

bool DateTime::SetLocalHour(std::uint32_t hour)
{
    const Civil c = CivilFromSeconds(LocalSeconds());
    // An hour out of range is refused by SetLocalTime, with nothing changed.
    return SetLocalTime(hour, c.minute, static_cast<float>(c.second) + (m_seconds - std::floor(m_seconds)));
}

bool DateTime::SetLocalMinute(std::uint32_t minute)
{
    const Civil c = CivilFromSeconds(LocalSeconds());
    return SetLocalTime(c.hour, minute, static_cast<float>(c.second) + (m_seconds - std::floor(m_seconds)));
}

bool DateTime::SetLocalSeconds(float seconds)
{
    const Civil c = CivilFromSeconds(LocalSeconds());
    return SetLocalTime(c.hour, c.minute, seconds);
}

std::int64_t DateTime::Difference(const DateTime& a, const DateTime& b)
{
    // Positive when a is the later one. Widening first lets the result go negative; fractions of a
    // second do not count.
    return static_cast<std::int64_t>(a.m_secondsSince1970) - static_cast<std::int64_t>(b.m_secondsSince1970);
}

std::int64_t DateTime::SystemLocalMilliseconds()
{
    return HostUtcMilliseconds() + HostZoneSeconds() * 1000 + g_clockAdjustMs.load(std::memory_order_relaxed);
}

DateTime DateTime::Now()
{
    DateTime now;
    // The bias is subtracted here and added again by the local getters, so they show the program's
    // clock whatever the bias is. Milliseconds are dropped, and a refused value leaves the default
    // date.
    now.SetFromLocal(FloorDiv(SystemLocalMilliseconds(), 1000), 0.0f);
    return now;
}

// Sets the program's clock from this object's local time. With the object at 10:30:45 and the
// clock at 08:15:20.500, mode 1 gives 10:30:00, mode 2 gives 10:30:45, and other modes keep the
// running seconds and give 10:30:20.500.
bool DateTime::SetSystemClock(int mode) const
{
    const std::int64_t local = LocalSeconds();
    const std::int64_t minuteStart = (local - FloorMod(local, 60)) * 1000;
    std::int64_t target;
    if (mode == 1)
        target = minuteStart;
    else if (mode == 2)
        target = local * 1000;
    else
        target = minuteStart + FloorMod(SystemLocalMilliseconds(), 60000);
    // SystemLocalMilliseconds solved for the adjustment, so the clock reads target now and runs on
    // from there.
    g_clockAdjustMs.store(target - HostUtcMilliseconds() - HostZoneSeconds() * 1000, std::memory_order_relaxed);
    return true;
}

bool DateTime::FromFileTime(const char* path)
{
    *this = DateTime();
    if (path == nullptr)
        return false;
    std::int64_t utc = 0;
    if (!HostFileWriteTime(path, &utc))
        return false;
    return FromHostWriteTime(utc);
}

bool DateTime::FromHostWriteTime(std::int64_t utcSeconds)
{
    *this = DateTime();
    // The host's zone is added but not the clock adjustment, so setting the clock does not move
    // file times. When zone and bias are equal they cancel out and the UTC value is stored
    // unchanged.
    return SetFromLocal(utcSeconds + HostZoneSeconds(), 0.0f);
}

void DateTime::SetTimeZoneBias(std::int32_t hours, std::int32_t minutes)
{
    SemaphoreGuard guard(SettingsLock());
    // For a negative bias both parts carry the sign: -3 and -30 give -12600.
    g_settings.bias = hours * 3600 + minutes * 60;
}

bool DateTime::SetTimeZoneAndClock(std::int32_t hours, std::int32_t minutes)
{
    // The time must be read before the bias changes, so that its UTC value stays fixed and the
    // clock moves by the difference. Going from a bias of 0 to one hour takes 10:15:20 to
    // 11:15:20.
    const DateTime now = Now();
    SetTimeZoneBias(hours, minutes);
    return now.SetSystemClock(0);
}

std::int32_t DateTime::GetTimeZoneBias()
{
    SemaphoreGuard guard(SettingsLock());
    return g_settings.bias;
}

void DateTime::SetDateFormatMode(std::uint32_t mode)
{
    SemaphoreGuard guard(SettingsLock());
    g_settings.dateFormatMode = mode;
}

std::uint32_t DateTime::GetDateFormatMode()
{
    SemaphoreGuard guard(SettingsLock());
    return g_settings.dateFormatMode;
}

void DateTime::Set12HourClock(bool twelveHour)
{
    SemaphoreGuard guard(SettingsLock());
    // Only stored here: GetLocalHour still returns 0..23.
    g_settings.twelveHour = twelveHour;
}

bool DateTime::Is12HourClock()
{
    SemaphoreGuard guard(SettingsLock());
    return g_settings.twelveHour;
}
