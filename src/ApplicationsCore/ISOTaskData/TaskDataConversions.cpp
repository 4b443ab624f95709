/*
 * Converts numbers to and from text and appends values to SQL statements. Integer parsers share
 * ReadLeadingInteger, which skips white space and ignores whatever follows the digits; they differ
 * in what they do with a number that does not fit: some give 0, some clamp and the narrow ones
 * wrap. Doubles are written with nine decimals by one helper, used for text output and for
 * rounding values bound for the database. The SQLAppend functions add one value, or two for a
 * reference, and then a comma when more is non-zero, so they must be called in column order with 0
 * for the last.
 */
#include "ISOTaskData/TaskDataConversions.hpp"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "ISOTaskData/TaskDataSchema.hpp"
#include "ISOTaskData/TaskDataStatement.hpp"
#include "NRVUtilities/ScopedRoundToNearest.hpp"

namespace {

bool IsSpace(char c)
{
    // The range from tab to carriage return also covers line feed, vertical tab and form feed.
    // Unlike isspace, the result does not depend on the locale.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

int HexDigit(char c)
{
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // The terminating NUL also ends up here, which is what stops the digit loops.
    return -1;
}

// A leading integer: white space, an optional sign, digits. The magnitude is
// kept saturated so that an overflow can be told from a large value.
struct LeadingInteger {
    // Kept apart from the magnitude, so each parser can apply the sign by its own rule.
    bool negative = false;
    // Tells a text with the number 0 from one without digits.
    bool found = false;
    bool overflow = false;
    std::uint64_t magnitude = 0;
};

LeadingInteger ReadLeadingInteger(const char* text, int base)
{
    LeadingInteger r;
    if (text == nullptr)
        return r;
    const char* p = text;
    while (IsSpace(*p))
        ++p;
    if (*p == '+' || *p == '-') {
        r.negative = *p == '-';
        ++p;
    }
    // The prefix is skipped only when a hex digit follows it, so "0xg" still reads as the number
    // 0. The tests run left to right and stop at a NUL, so nothing past the end is read.
    if (base == 16 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && HexDigit(p[2]) >= 0)
        p += 2;
    for (;; ++p) {
        const int digit = base == 16 ? HexDigit(*p) : (IsDigit(*p) ? *p - '0' : -1);
        if (digit < 0)
            break;
        r.found = true;
        const std::uint64_t limit = std::numeric_limits<std::uint64_t>::max();
        // Tested before multiplying, because the product itself would wrap. With
        // 1844674407370955161 read so far in base 10, a next digit 5 gives exactly the 64-bit
        // maximum and fits, while a 6 sets overflow.
        if (r.magnitude > (limit - static_cast<std::uint64_t>(digit)) / static_cast<std::uint64_t>(base)) {
            r.overflow = true;
            r.magnitude = limit;
        } else if (!r.overflow) {
            r.magnitude = r.magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        }
    }
    return r;
}

// The value as a signed number of the given range, or 0 outside it.
std::int64_t SignedInRange(const LeadingInteger& r, std::int64_t min, std::int64_t max)
{
    if (!r.found || r.overflow)
        return 0;
    if (r.negative) {
        // The negative side reaches one further than the positive. The sum is made unsigned
        // because max + 1 does not fit the signed type when max is the 64-bit limit.
        if (r.magnitude > static_cast<std::uint64_t>(max) + 1)
            return 0;
        // The lowest value is returned directly, since for 64 bits its magnitude cannot be held as
        // a positive signed number and then negated.
        return r.magnitude == static_cast<std::uint64_t>(max) + 1 ? min : -static_cast<std::int64_t>(r.magnitude);
    }
    if (r.magnitude > static_cast<std::uint64_t>(max))
        return 0;
    return static_cast<std::int64_t>(r.magnitude);
}

std::int32_t LeadingInt32(const char* text)
{
    // "12abc" gives 12; null, text without digits and numbers outside 32 bits, such as
    // "3000000000", give 0.
    return static_cast<std::int32_t>(SignedInRange(ReadLeadingInteger(text, 10), std::numeric_limits<std::int32_t>::min(),
                                                   std::numeric_limits<std::int32_t>::max()));
}

// The text of a leading decimal number (digits, fraction, exponent), or empty.
std::string LeadingDecimalText(const char* text)
{
    if (text == nullptr)
        return {};
    const char* p = text;
    while (IsSpace(*p))
        ++p;
    const char* start = p;
    if (*p == '+' || *p == '-')
        ++p;
    bool digits = false;
    while (IsDigit(*p)) {
        ++p;
        digits = true;
    }
    if (*p == '.') {
        ++p;
        while (IsDigit(*p)) {
            ++p;
            digits = true;
        }
    }
    // A sign or a point alone is no number. Words such as "nan" and "inf", which strtod would
    // accept, also end here.
    if (!digits)
        return {};
    if (*p == 'e' || *p == 'E') {
        const char* e = p + 1;
        if (*e == '+' || *e == '-')
            ++e;
        // The exponent is taken only when it has a digit: "5e+" gives "5", while "1.5e3x" gives
        // "1.5e3".
        if (IsDigit(*e)) {
            while (IsDigit(*e))
                ++e;
            p = e;
        }
    }
    return std::string(start, p);
}

// "%.9f" of a finite double: at most 309 integer digits, a point and nine.
constexpr std::size_t kDoubleTextSize = 330;

// The text "%.9f" gives with rounding to nearest, whatever rounding the
// calling thread is set to; several times faster than printf, which matters
// for the hundreds of thousands of coordinates of one import or export.
std::size_t FormatNineDecimals(char (&text)[kDoubleTextSize], double value)
{
    // One byte is held back for the NUL, which to_chars does not write. The longest finite result
    // is 320 characters: a sign, 309 digits, the point and nine decimals.
    const std::to_chars_result written =
        std::to_chars(text, text + kDoubleTextSize - 1, value, std::chars_format::fixed, 9);
    *written.ptr = '\0';
    return static_cast<std::size_t>(written.ptr - text);
}

void AppendSeparator(TaskDataStatement& statement, int more)
{
    if (more != 0)
        statement.Append(", ");
}

}  // namespace

std::int32_t ParseElementIdValue(const char* text)
{
    return LeadingInt32(text);
}

std::int32_t ParseElementTypeCode(const char* text)
{
    return LeadingInt32(text);
}

std::uint8_t ParseUInt8(const char* text)
{
    // Keeps the low 8 bits and does not clamp: "300" gives 44 and "-1" gives 255. A number beyond
    // 32 bits is already 0 before the mask.
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(LeadingInt32(text)) & 0xFFu);
}

std::uint16_t ParseUInt16(const char* text)
{
    // Wraps in the same way at 16 bits: "65537" gives 1.
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(LeadingInt32(text)) & 0xFFFFu);
}

std::int32_t ParseLong(const char* text)
{
    // Clamps to the nearest 32-bit limit where ParseElementIdValue gives 0: "3000000000" gives
    // 2147483647. Overflow needs no test of its own, because the saturated magnitude is above both
    // limits.
    const LeadingInteger r = ReadLeadingInteger(text, 10);
    if (!r.found)
        return 0;
    constexpr std::uint64_t kMax = std::numeric_limits<std::int32_t>::max();
    if (r.negative)
        return r.magnitude > kMax + 1 ? std::numeric_limits<std::int32_t>::min()
                                      : static_cast<std::int32_t>(-static_cast<std::int64_t>(r.magnitude));
    return r.magnitude > kMax ? std::numeric_limits<std::int32_t>::max() : static_cast<std::int32_t>(r.magnitude);
}

std::uint32_t ParseULong(const char* text)
{
    // As strtoul: a minus sign negates in the unsigned range, a magnitude too
    // large for it gives the maximum whatever the sign.
    const LeadingInteger r = ReadLeadingInteger(text, 10);
    if (!r.found)
        return 0;
    if (r.overflow || r.magnitude > std::numeric_limits<std::uint32_t>::max())
        return std::numeric_limits<std::uint32_t>::max();
    const auto magnitude = static_cast<std::uint32_t>(r.magnitude);
    // Unsigned subtraction wraps by definition: "-1" gives 4294967295 and "-4294967295" gives 1.
    return r.negative ? static_cast<std::uint32_t>(0u - magnitude) : magnitude;
}

std::int64_t ParseInt64(const char* text)
{
    // A number outside 64 bits gives 0, not the nearest limit.
    return SignedInRange(ReadLeadingInteger(text, 10), std::numeric_limits<std::int64_t>::min(),
                         std::numeric_limits<std::int64_t>::max());
}

std::uint64_t ParseHexUInt64(const char* text)
{
    const LeadingInteger r = ReadLeadingInteger(text, 16);
    if (!r.found || r.overflow)
        return 0;
    // A minus sign wraps, so "-1" gives sixteen F digits. More than 16 significant digits overflow
    // and give 0.
    return r.negative ? 0u - r.magnitude : r.magnitude;
}

double ParseDouble(const char* text)
{
    // Only the decimal part is passed on, so strtod does not get to see hex floats: "0x1p3" is cut
    // to "0".
    const std::string number = LeadingDecimalText(text);
    if (number.empty())
        return 0.0;
    errno = 0;
    // Numbers in files are read as the device's C library reads them.
    const double value = [&] {
        // The lambda keeps the change of rounding mode to this one conversion.
        ScopedRoundToNearest nearest;
        return std::strtod(number.c_str(), nullptr);
    }();
    // An overflow gives infinity; it is out of range.
    if (!std::isfinite(value) || (errno == ERANGE && std::fabs(value) >= 1.0))
        return 0.0;
    // A number too close to zero also sets ERANGE but passes the test above, so "1e-400" returns
    // what strtod gave and is not treated as out of range.
    return value;
}

float ParseFloat(const char* text)
{
    const double value = ParseDouble(text);
    // Must come before the cast, because converting a double beyond the range of float is
    // undefined. "1e39" gives 0.
    if (std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max()))
        return 0.0f;
    ScopedRoundToNearest nearest;
    return static_cast<float>(value);
}

std::size_t FormatInt(char* buffer, std::size_t size, std::int32_t value)
{
    return FormatInt64(buffer, size, value);
}

std::size_t FormatInt64(char* buffer, std::size_t size, std::int64_t value)
{
    if (buffer == nullptr || size == 0)
        return 0;
    const int n = std::snprintf(buffer, size, "%lld", static_cast<long long>(value));
    // snprintf returns the length the full text would have; the result here is what the buffer
    // holds. 12345 in a buffer of 4 leaves "123" and returns 3.
    return n < 0 ? 0 : std::min(static_cast<std::size_t>(n), size - 1);
}

std::size_t FormatDouble(char* buffer, std::size_t size, double value)
{
    if (buffer == nullptr || size == 0)
        return 0;
    // Formatted at full size first and then cut, so a small buffer gets the leading characters and
    // still ends in a NUL.
    char text[kDoubleTextSize];
    const std::size_t length = FormatNineDecimals(text, value);
    const std::size_t kept = std::min(length, size - 1);
    std::memcpy(buffer, text, kept);
    buffer[kept] = '\0';
    return kept;
}

std::size_t FormatHex64(char* buffer, std::size_t size, std::uint64_t value)
{
    if (buffer == nullptr || size == 0)
        return 0;
    // Sixteen digits with leading zeros, so 255 gives "00000000000000FF"; the buffer needs 17
    // bytes to hold it whole.
    const int n = std::snprintf(buffer, size, "%.16llX", static_cast<unsigned long long>(value));
    return n < 0 ? 0 : std::min(static_cast<std::size_t>(n), size - 1);
}

void SQLAppendInt(TaskDataStatement& statement, std::int32_t value, int more)
{
    statement.AppendInteger(value);
    AppendSeparator(statement, more);
}

void SQLAppendInt64(TaskDataStatement& statement, std::int64_t value, int more)
{
    statement.AppendInteger(value);
    AppendSeparator(statement, more);
}

void SQLAppendDouble(TaskDataStatement& statement, double value, int more)
{
    // NaN and infinity have no decimal form to round, so the marker text takes the column's place
    // and the number of values stays right.
    if (!std::isfinite(value)) {
        statement.AppendText(TASKDATA_EMPTY_MARKER);
    } else {
        // The value is rounded by writing it with nine decimals and reading that back, so the row
        // holds the same number the text form shows: 0.1234567894 becomes 0.123456789.
        char text[kDoubleTextSize];
        const std::size_t length = FormatNineDecimals(text, value);
        // Reading, unlike the formatting, follows the rounding mode.
        ScopedRoundToNearest nearest;
        double rounded = 0.0;
        std::from_chars(text, text + length, rounded);
        statement.AppendReal(rounded);
    }
    AppendSeparator(statement, more);
}

void SQLAppendFloat(TaskDataStatement& statement, float value, int more)
{
    // Widening exposes the float's own error: 0.1f is stored as 0.100000001.
    SQLAppendDouble(statement, static_cast<double>(value), more);
}

void SQLAppendHex64(TaskDataStatement& statement, std::uint64_t value, int more)
{
    char text[24];
    FormatHex64(text, sizeof text, value);
    // Stored as text of fixed width, so comparing two texts gives the same order as comparing the
    // numbers.
    statement.AppendText(text);
    AppendSeparator(statement, more);
}

void SQLAppendQuoted(TaskDataStatement& statement, const char* text, int more)
{
    // Null is stored as an empty text, so the column still gets a value.
    statement.AppendText(text != nullptr ? text : "");
    AppendSeparator(statement, more);
}

void SQLAppendEscapedText(TaskDataStatement& statement, const std::string& text, int more)
{
    // The text is passed on unchanged; quotes are not doubled here.
    statement.AppendText(text);
    AppendSeparator(statement, more);
}

void SQLAppendElementRef(TaskDataStatement& statement, std::int32_t typeCode, std::int32_t idValue, int more)
{
    // Fills two columns, the id before the type, which is the reverse of the parameter order. A
    // query that reads or lists these columns must keep that order.
    statement.AppendInteger(idValue);
    statement.Append(", ");
    statement.AppendInteger(typeCode);
    AppendSeparator(statement, more);
}

void SQLEscapeQuotes(std::string& text)
{
    // Going on at + 2 steps over both the inserted quote and the original. With at + 1 the
    // original would be found again and the loop would not end. "O'Neil" becomes "O''Neil" and the
    // search resumes at the N.
    for (std::size_t at = text.find('\''); at != std::string::npos; at = text.find('\'', at + 2))
        text.insert(at, 1, '\'');
}
