/*
 * Splits a double into a saturating integer part and a rounded seven-digit fraction, both taken
 * from one SplitDouble so that they agree on the carry.
 */
#include "DebugHistory/LogNumbers.hpp"

#include <cmath>
#include <cstdint>

namespace {

struct Split {
    std::int32_t integer;
    std::uint32_t fraction;
    bool negativeZero;
};

Split SplitDouble(double x)
{
    if (std::isnan(x))
        return {0, 0, false};
    const double magnitude = std::fabs(x);
    if (magnitude >= 2147483648.0)
        return {x < 0 ? INT32_MIN : INT32_MAX, 0, false};
    const double whole = std::trunc(magnitude);
    // Adding 0.5 before the cut rounds to nearest: 0.99999999 gives 9999999.9 + 0.5, cut to
    // 10000000, which is carried below.
    auto fraction = static_cast<std::uint32_t>((magnitude - whole) * 10000000.0 + 0.5);
    auto integer = static_cast<std::int64_t>(whole);
    if (fraction >= 10000000u) {
        // 0.99999999 is 1.0000000, not "0.10000000".
        fraction -= 10000000u;
        ++integer;
    }
    if (integer > INT32_MAX)
        return {x < 0 ? INT32_MIN : INT32_MAX, 0, false};
    const bool negative = x < 0;
    const auto signedInteger = static_cast<std::int32_t>(negative ? -integer : integer);
    // The sign needs a word of its own only here: -0.00000001 rounds to fraction 0 and stays
    // unsigned.
    return {signedInteger, fraction, negative && integer == 0 && fraction != 0};
}

}  // namespace

LogIntegerPart DoubleIntegerPart(double x)
{
    const Split s = SplitDouble(x);
    return LogIntegerPart(s.integer, s.negativeZero);
}

std::uint32_t DoubleFractionE7(double x)
{
    return SplitDouble(x).fraction;
}
