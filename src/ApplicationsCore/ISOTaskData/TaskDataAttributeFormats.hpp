#pragma once

#include <cstdint>
#include <string>

class DateTime;
class QBXMLWRTRElement;

// The value formats of task data attributes: one writer and one checker per
// format, shared by every element class. Checkers only answer; the element
// class reports what failed. Every writer writes nothing without an element.

// An element's XML id ("FRM0", "FRM-0", "FRM-5") from its {type code, id
// value}: values of 1 and above are written less one, -1 as "-0", values below
// -1 plus one, so that the file's numbering starts at 0 on both sides.
void WriteXmlIdAttribute(QBXMLWRTRElement* element, const char* name, std::int32_t typeCode, std::int32_t idValue);
// Type code 0 when the code is unknown. Only for texts that passed
// IsValidXmlId (or fixed texts).
void ParseXmlId(const char* text, std::int32_t& typeCode, std::int32_t& idValue);
// 4 to 14 characters, a code of the expected type, an optional minus sign and
// digits only, and an id value that fits 32 bits.
bool IsValidXmlId(const char* text, std::int32_t expectedType);

// The setup data's XML writer has helpers of these two names with other
// results and formats; a program linking both would bind one module's calls
// to the other's.
namespace taskdata {
std::int32_t WriteStringAttribute(QBXMLWRTRElement* element, const char* name, const std::string& value);
void WriteIntAttribute(QBXMLWRTRElement* element, const char* name, std::int32_t value);
}  // namespace taskdata
bool FitsLength(const std::string& value, std::size_t maximum);
bool IsHexString(const std::string& value, std::size_t maximumLength);
// Upper-case, zero-padded to width 4, 14 or 16 digits (64 for any other width).
void WriteHexAttribute(QBXMLWRTRElement* element, const char* name, std::uint64_t value, int width);
std::uint64_t ParseHex64Text(const char* text);
// The characters must be digits, '-' or '.'; the leading integer must lie in
// the range. A number too large for 64 bits is out of every range.
bool IsSignedDecimalInRange(const char* text, std::int64_t minimum, std::int64_t maximum);
bool IsUnsignedDecimalInRange(const char* text, std::uint64_t minimum, std::uint64_t maximum);
bool IsDoubleInRange(const char* text, double minimum, double maximum);
// True when the text reads as a NaN, an infinity, or a number too large for
// a double: no value a file may give.
bool IsNonFiniteNumber(const char* text);
void WriteInt32Attribute(QBXMLWRTRElement* element, const char* name, std::int32_t value);
void WriteUInt8Attribute(QBXMLWRTRElement* element, const char* name, std::uint8_t value);
void WriteInt64Attribute(QBXMLWRTRElement* element, const char* name, std::int64_t value);
void WriteDoubleAttribute(QBXMLWRTRElement* element, const char* name, double value);

// "YYYY-MM-DDThh:mm:ss" by its separators and digits; the values are not
// range-checked.
bool IsIsoDateTime(const std::string& value);
// Local date and time of a text that passed IsIsoDateTime; false, and value
// untouched, when the date or time is not one (month 13, 31 April, hour 24,
// a year outside 1970 to 2069).
bool ParseIsoDateTime(const char* text, DateTime& value);
// Any xs:dateTime of a four-digit year: "YYYY-MM-DDThh:mm:ss", then
// optionally a fraction of a second and a zone ("Z" or "+hh:mm"/"-hh:mm"),
// 24:00:00 standing for the next midnight. The value is kept as the
// display's local time to the whole second: a zoned time is turned into the
// same instant in local time, a fraction is cut. False, and value untouched,
// for any other text and for a date or time that is not one.
bool ParseXsDateTime(const char* text, DateTime& value);
void WriteDateTimeAttribute(QBXMLWRTRElement* element, const char* name, const DateTime& value);

// A text as the element keeps it: up to its first NUL.
std::string TextUpToNul(const std::string& text);
