#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Readers of the numeric fields of an NMEA 0183 sentence. A field is the text
// between two commas of a sentence whose checksum was right: the checksum
// says the receiver sent it, not that it is a number. Each reader takes only
// the plain form the standard writes (digits, one decimal point, a sign where
// the field may be negative) and a value inside the field's range, and
// refuses anything else (empty, "nan", "inf", exponents, trailing text,
// longer than any receiver writes) before the text is converted further, so
// that no caller ever computes with a value that is not a number.
namespace nmea {

// Longer than any receiver writes a number; also keeps the parse bounded.
constexpr std::size_t kMaxNumberLength = 20;

// A decimal number ("-12.5", "4807.038", "022.4") between min and max.
std::optional<double> Real(std::string_view text, double min, double max, bool allowSign = false);

// Plain decimal digits with a value up to max.
std::optional<std::uint32_t> Unsigned(std::string_view text, std::uint32_t max);

// "ddmm.mmmm" (latitude, maxDegrees 90) or "dddmm.mmmm" (longitude, 180) in
// degrees; the minutes must be below 60.
std::optional<double> Degrees(std::string_view text, std::uint32_t maxDegrees);

struct Time {
    std::uint32_t hours;
    std::uint32_t minutes;
    double seconds;
};
// "hhmmss" or "hhmmss.sss": hours below 24, minutes below 60, seconds up to
// 60 (a leap second is a time a receiver may send; the record decides whether
// it keeps it).
std::optional<Time> TimeOfDay(std::string_view text);

struct Date {
    std::uint32_t day;
    std::uint32_t month;
    std::uint32_t year; // two digits
};
// "ddmmyy": six digits; the record checks the calendar.
std::optional<Date> DayMonthYear(std::string_view text);

} // namespace nmea
