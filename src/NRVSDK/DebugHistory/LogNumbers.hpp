#pragma once

#include <cstdint>

// Histories keep integer words only, so a fractional value is logged as two
// integers printed with "%d.%07u": the integer part and the fraction in units
// of 1e-7:
//
//     DebugHistoryLog(&log, "LAT=%d.%07u", DoubleIntegerPart(lat), DoubleFractionE7(lat));
//
// The two agree on rounding: a fraction that rounds up to a whole unit is
// carried into the integer part (0.99999999 logs as 1.0000000), and a value
// between -1 and 0 keeps its sign in a history ("-0.5000000").

// The word a history keeps for the integer part of a value between -1 and 0;
// "%d" shows it as "-0".
constexpr std::uint64_t LOG_NEGATIVE_ZERO_WORD = 0x4E45475A00000000ull;

// The integer part of a logged number. It converts to a plain int32; given to
// a history it also carries the sign of a value between -1 and 0.
class LogIntegerPart {
public:
    constexpr LogIntegerPart(std::int32_t value, bool negativeZero) : m_value(value), m_negativeZero(negativeZero) {}
    constexpr operator std::int32_t() const { return m_value; }
    constexpr bool IsNegativeZero() const { return m_negativeZero; }
    constexpr std::uint64_t DebugHistWord() const
    {
        return m_negativeZero ? LOG_NEGATIVE_ZERO_WORD : static_cast<std::uint64_t>(static_cast<std::int64_t>(m_value));
    }

private:
    std::int32_t m_value;
    bool m_negativeZero;
};

// Truncated toward zero (after the fraction's rounding carry); saturates at the
// int32 limits; 0 for NaN.
LogIntegerPart DoubleIntegerPart(double x);
// The fraction of |x| in units of 1e-7, rounded, 0..9999999; 0 for NaN and
// infinities.
std::uint32_t DoubleFractionE7(double x);
