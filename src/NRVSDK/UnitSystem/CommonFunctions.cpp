#include "UnitSystem/CommonFunctions.hpp"

#include <cmath>

std::string TrimSpaces(std::string_view text)
{
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos)
        text = text.substr(0, nul);
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::string();
    const std::size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

namespace {

// Truncation of a non-negative value that may lie outside the 16-bit range.
std::int32_t TruncateClamped(double a)
{
    if (a >= 32768.0)
        return 32768;
    return static_cast<std::int32_t>(a);
}

}  // namespace

std::int16_t RoundHalfToOdd(double x)
{
    if (std::isnan(x))
        return 0;
    // Rounded on the magnitude and signed afterwards: rounding "x + 1" toward
    // zero is only correct for positive x (-1.6 would give 0).
    const bool negative = x < 0.0;
    const double a = std::fabs(x);
    const std::int32_t t = TruncateClamped(a);
    const double d = a - static_cast<double>(t);
    std::int32_t r = t;
    if (d > 0.5 || (d == 0.5 && (t % 2) == 0))
        r = TruncateClamped(a + 1.0);
    if (negative)
        return static_cast<std::int16_t>(r > 32768 ? -32768 : -r);
    return static_cast<std::int16_t>(r > 32767 ? 32767 : r);
}
