#pragma once

#include <cstdint>

// The program's calendar value: seconds since 1970-01-01 00:00:00 UTC kept
// together with its broken-down UTC date and time. A program-wide time-zone
// bias (local = UTC + bias) gives local time for display and for the system
// clock. The system clock is the program's own: setting it keeps an offset to
// the host's clock, which is never changed.
class DateTime {
public:
    DateTime();  // 1980-01-01 00:00:00
    explicit DateTime(std::uint32_t secondsSince1970);
    DateTime(const DateTime& other) = default;
    DateTime& operator=(const DateTime& other) = default;
    virtual ~DateTime();

    // UTC fields.
    std::uint16_t GetYear() const { return m_year; }
    std::uint8_t GetMonth() const { return m_month; }
    std::uint8_t GetDay() const { return m_day; }
    std::uint8_t GetHour() const { return m_hour; }
    std::uint8_t GetMinute() const { return m_minute; }
    float GetSecondsFloat() const { return m_seconds; }
    // Seconds since 1970 (whole seconds).
    std::uint32_t GetSeconds() const { return m_secondsSince1970; }

    // Local fields (of seconds + bias).
    std::uint16_t GetLocalYear() const;
    std::uint8_t GetLocalMonth() const;
    std::uint8_t GetLocalDay() const;
    std::uint8_t GetLocalHour() const;
    std::uint8_t GetLocalMinute() const;
    float GetLocalSeconds() const;  // whole seconds
    std::uint8_t GetLocalSecond() const;

    // Year 2008..2069 and a day that exists in its month.
    bool IsValid() const;
    bool IsTimeValid() const;

    // Each returns false and changes nothing when a part is invalid.
    // 1970..2069 as is; 0..69 is 20yy and 70..99 is 19yy.
    bool SetYear(std::uint32_t year);
    bool SetMonth(std::uint32_t month);
    bool SetDay(std::uint32_t day);
    bool SetDate(std::uint32_t year, std::uint32_t month, std::uint32_t day);
    bool SetHour(std::uint32_t hour);
    bool SetMinute(std::uint32_t minute);
    bool SetSeconds(float seconds);
    bool SetTime(std::uint32_t hour, std::uint32_t minute, float seconds);
    void SetFromSeconds(std::uint32_t secondsSince1970);
    // Refused when the result would fall before 1970 (or past the end of the
    // 32-bit seconds).
    bool AddSeconds(std::int32_t delta);

    bool SetLocalDate(std::uint32_t year, std::uint32_t month, std::uint32_t day);
    bool SetLocalHour(std::uint32_t hour);
    bool SetLocalMinute(std::uint32_t minute);
    bool SetLocalSeconds(float seconds);
    bool SetLocalTime(std::uint32_t hour, std::uint32_t minute, float seconds);

    bool operator<(const DateTime& other) const { return m_secondsSince1970 < other.m_secondsSince1970; }
    bool operator>(const DateTime& other) const { return m_secondsSince1970 > other.m_secondsSince1970; }
    bool operator<=(const DateTime& other) const { return m_secondsSince1970 <= other.m_secondsSince1970; }
    // a's seconds minus b's.
    static std::int64_t Difference(const DateTime& a, const DateTime& b);

    // The system's local time, in whole seconds.
    static DateTime Now();
    // Sets the system's local clock from this value's local fields: mode 1 with
    // seconds and milliseconds 0, mode 2 with the value's whole seconds and
    // milliseconds 0, any other mode keeping the clock's current seconds and
    // milliseconds. True when accepted.
    bool SetSystemClock(int mode) const;
    // The file's last-write time as local date and time; false (and the
    // default value) when the file is not found.
    bool FromFileTime(const char* path);
    // The same for a write time the caller took itself (whole seconds since
    // 1970, UTC, as the host's files carry it).
    bool FromHostWriteTime(std::int64_t utcSeconds);

    // bias = hours x 3600 + minutes x 60 (local = UTC + bias).
    static void SetTimeZoneBias(std::int32_t hours, std::int32_t minutes);
    // Changes the bias and moves the system's local clock by the change.
    static bool SetTimeZoneAndClock(std::int32_t hours, std::int32_t minutes);
    static std::int32_t GetTimeZoneBias();

    // How dates and times are shown; kept here for the whole program.
    static void SetDateFormatMode(std::uint32_t mode);
    static std::uint32_t GetDateFormatMode();
    static void Set12HourClock(bool twelveHour);
    static bool Is12HourClock();

    // The system's local clock in milliseconds since 1970 (local time), cheap
    // and lock-free: the time of day of log entries comes from it.
    static std::int64_t SystemLocalMilliseconds();

private:
    void FieldsFromSeconds(std::uint32_t seconds);
    std::int64_t LocalSeconds() const;
    bool SetFromLocal(std::int64_t localSeconds, float fraction);

    std::uint8_t m_month;
    std::uint8_t m_day;
    std::uint16_t m_year;
    std::uint8_t m_hour;
    std::uint8_t m_minute;
    float m_seconds;
    std::uint32_t m_secondsSince1970;
};
