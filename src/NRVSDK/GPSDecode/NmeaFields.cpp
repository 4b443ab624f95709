#include "GPSDecode/NmeaFields.hpp"

#include <charconv>
#include <cmath>

namespace nmea {

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool AllDigits(std::string_view text)
{
    for (char c : text)
        if (!IsDigit(c))
            return false;
    return true;
}

} // namespace

std::optional<double> Real(std::string_view text, double min, double max, bool allowSign)
{
    if (text.empty() || text.size() > kMaxNumberLength)
        return std::nullopt;
    std::size_t at = 0;
    if (allowSign && text[0] == '-')
        ++at;
    bool point = false;
    bool digit = false;
    for (std::size_t i = at; i < text.size(); ++i) {
        if (IsDigit(text[i]))
            digit = true;
        else if (text[i] == '.' && !point)
            point = true;
        else
            return std::nullopt;
    }
    if (!digit)
        return std::nullopt;
    double value = 0.0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value < min ||
        value > max)
        return std::nullopt;
    return value;
}

std::optional<std::uint32_t> Unsigned(std::string_view text, std::uint32_t max)
{
    if (text.empty() || text.size() > kMaxNumberLength || !AllDigits(text))
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        value = value * 10 + std::uint64_t(c - '0');
        if (value > max)
            return std::nullopt;
    }
    return std::uint32_t(value);
}

std::optional<double> Degrees(std::string_view text, std::uint32_t maxDegrees)
{
    const auto v = Real(text, 0.0, maxDegrees * 100.0);
    if (!v)
        return std::nullopt;
    // In range, so the whole degrees fit any integer.
    const double degrees = double(std::int32_t(*v / 100.0));
    const double minutes = *v - degrees * 100.0;
    if (minutes >= 60.0)
        return std::nullopt;
    return minutes * 0.016666666666666666 + degrees;
}

std::optional<Time> TimeOfDay(std::string_view text)
{
    if (text.size() < 5 || !AllDigits(text.substr(0, 4)))
        return std::nullopt;
    const auto hours = Unsigned(text.substr(0, 2), 23);
    const auto minutes = Unsigned(text.substr(2, 2), 59);
    const auto seconds = Real(text.substr(4), 0.0, 60.0);
    if (!hours || !minutes || !seconds)
        return std::nullopt;
    return Time{*hours, *minutes, *seconds};
}

std::optional<Date> DayMonthYear(std::string_view text)
{
    if (text.size() != 6 || !AllDigits(text))
        return std::nullopt;
    return Date{*Unsigned(text.substr(0, 2), 99), *Unsigned(text.substr(2, 2), 99), *Unsigned(text.substr(4, 2), 99)};
}

} // namespace nmea
