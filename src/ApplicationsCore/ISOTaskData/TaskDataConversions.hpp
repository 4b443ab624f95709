#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TaskDataStatement;

// Text to number. Each gives 0 for an empty text or one that does not begin
// with a number; leading white space and a sign are accepted. A number outside
// the result's range reads 0, except ParseLong and ParseULong, which saturate
// at the 32-bit limits as the device's 32-bit "%ld" and "%lu" scans do.
std::int32_t ParseElementIdValue(const char* text);
std::int32_t ParseElementTypeCode(const char* text);
// The decimal integer's low 8 or 16 bits: "300" gives 44.
std::uint8_t ParseUInt8(const char* text);
std::uint16_t ParseUInt16(const char* text);
std::int32_t ParseLong(const char* text);
std::uint32_t ParseULong(const char* text);
std::int64_t ParseInt64(const char* text);
// Hexadecimal digits, "0x" allowed in front.
std::uint64_t ParseHexUInt64(const char* text);
// Decimal digits with an optional fraction and exponent only: "nan", "inf"
// and hexadecimal "0x10" read 0.
double ParseDouble(const char* text);
float ParseFloat(const char* text);

// Number to text into the caller's buffer of size bytes (always terminated);
// returns the characters written.
std::size_t FormatInt(char* buffer, std::size_t size, std::int32_t value);
std::size_t FormatInt64(char* buffer, std::size_t size, std::int64_t value);
std::size_t FormatDouble(char* buffer, std::size_t size, double value);
std::size_t FormatHex64(char* buffer, std::size_t size, std::uint64_t value);

// Statement appends: each adds "?" bound to its value, then ", " when more is
// non-zero. The value is bound with the type SQLite would have given the text
// the value was once formatted into: integers as integers, "%.9f" numbers as
// the real that text reads back as, hexadecimal and quoted texts as text.
void SQLAppendInt(TaskDataStatement& statement, std::int32_t value, int more);
void SQLAppendInt64(TaskDataStatement& statement, std::int64_t value, int more);
// A NaN or infinity has no "%.9f" form and is stored as the empty marker.
void SQLAppendDouble(TaskDataStatement& statement, double value, int more);
void SQLAppendFloat(TaskDataStatement& statement, float value, int more);
// Bound as the 16 upper-case hexadecimal digits of "%.16llX".
void SQLAppendHex64(TaskDataStatement& statement, std::uint64_t value, int more);
void SQLAppendQuoted(TaskDataStatement& statement, const char* text, int more);
// Binding keeps every quote as it is, so the caller's text is not changed.
void SQLAppendEscapedText(TaskDataStatement& statement, const std::string& text, int more);
// The id value, then the type code, as a reference's two columns are ordered.
void SQLAppendElementRef(TaskDataStatement& statement, std::int32_t typeCode, std::int32_t idValue, int more);

// Doubles every single quote of the text in place.
void SQLEscapeQuotes(std::string& text);

// Deletes every element of an owned list (skipping null positions) and empties
// the list, keeping its capacity.
template <typename T>
void DeleteOwnedPointers(std::vector<T*>& elements)
{
    for (auto& element : elements) {
        delete element;
        element = nullptr;
    }
    elements.clear();
}
