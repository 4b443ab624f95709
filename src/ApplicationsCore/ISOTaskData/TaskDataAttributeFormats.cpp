/*
 * Turns task data attribute values into XML attribute text, and checks and parses such text coming
 * back. A writer formats into a local buffer and hands the result to the element, doing nothing
 * when the element is null. Checkers and parsers are separate steps: ParseXmlId and
 * ParseIsoDateTime expect text that its checker has accepted, while ParseXsDateTime calls
 * IsIsoDateTime itself. Date parsers build a local DateTime and assign it to the caller's value as
 * the last step. The checkers that use strtoll, strtoull or strtod for a range error clear errno
 * first, because those functions set it but do not reset it.
 */
#include "ISOTaskData/TaskDataAttributeFormats.hpp"

#include <cerrno>
#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "ISOTaskData/TaskDataConversions.hpp"
#include "ISOTaskData/TaskDataDatabaseAccessor.hpp"
#include "NRVUtilities/DateTime.hpp"
#include "NRVUtilities/ScopedRoundToNearest.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"

namespace {

// Three letters of code and at least one more character. The upper limit leaves 11 characters
// after the code, just enough for a minus sign and ten digits, as in "FRM-2147483647".
constexpr std::size_t kMinXmlIdLength = 4;
constexpr std::size_t kMaxXmlIdLength = 14;

bool OnlyCharacters(const char* text, const char* allowed)
{
    // An empty text passes, so callers that need at least one character must test for it
    // themselves.
    return std::strspn(text, allowed) == std::strlen(text);
}

void AddFormatted(QBXMLWRTRElement* element, const char* name, const char* text)
{
    if (element != nullptr)
        element->AddAttribute(name, text);
}

}  // namespace

void WriteXmlIdAttribute(QBXMLWRTRElement* element, const char* name, std::int32_t typeCode, std::int32_t idValue)
{
    if (element == nullptr || typeCode == 0)
        return;
    std::string text;
    // An unknown type code still produces an attribute, with this text in place of the
    // three-letter code.
    if (TaskDataDatabaseAccessor::LookupElementCode(typeCode, text) == 0)
        text = "Invalid_Element_Type";
    char number[16];
    // Adding one to -1 would print "0" without its sign, and that text reads back as id 1. Other
    // values go through the arithmetic below: 6 gives "5" and -6 gives "-5".
    if (idValue == -1)
        std::snprintf(number, sizeof number, "-0");
    else
        std::snprintf(number, sizeof number, "%lld",
                      static_cast<long long>(idValue >= 0 ? static_cast<std::int64_t>(idValue) - 1
                                                          : static_cast<std::int64_t>(idValue) + 1));
    text += number;
    element->AddAttribute(name, text.c_str());
}

void ParseXmlId(const char* text, std::int32_t& typeCode, std::int32_t& idValue)
{
    // Both results are cleared first, so an early return leaves zeros and not the caller's old
    // values. An id that does not fit 32 bits leaves idValue 0 while the type code found stays
    // set.
    typeCode = 0;
    idValue = 0;
    if (text == nullptr)
        return;
    const std::size_t length = std::strlen(text);
    const std::string code(text, length < 3 ? length : 3);
    TaskDataDatabaseAccessor::LookupElementType(code.c_str(), typeCode);
    if (length < 3)
        return;
    const long long n = std::strtoll(text + 3, nullptr, 10);
    // The sign is taken from the character, not from n, because "-0" parses to plain 0 and must
    // give -1. "FRM0" gives 1 and "FRM-5" gives -6. The step of one relies on the length limit in
    // IsValidXmlId, which keeps n far from the 64-bit edges.
    const long long value = text[3] == '-' ? n - 1 : n + 1;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return;
    idValue = static_cast<std::int32_t>(value);
}

bool IsValidXmlId(const char* text, std::int32_t expectedType)
{
    if (text == nullptr)
        return false;
    // The length is tested before the code is copied, so three characters are sure to exist and
    // text[3] is not past the end.
    const std::size_t length = std::strlen(text);
    if (length < kMinXmlIdLength || length > kMaxXmlIdLength)
        return false;
    const std::string code(text, 3);
    std::int32_t type = 0;
    if (TaskDataDatabaseAccessor::LookupElementType(code.c_str(), type) == 0 || type != expectedType)
        return false;
    const bool negative = text[3] == '-';
    const char* digits = text + 3 + (negative ? 1 : 0);
    if (!OnlyCharacters(digits, "0123456789"))
        return false;
    // At most 11 digits remain, so the number itself fits 64 bits; the id
    // value it gives must fit the 32-bit column.
    const long long n = *digits == '\0' ? 0 : std::strtoll(digits, nullptr, 10);
    // Must stay the same mapping as in ParseXmlId. "FRM2147483647" gives 2147483648 and is
    // refused, while "FRM-2147483647" gives -2147483648 and just fits. A lone "FRM-" counts as
    // number 0 and gives -1.
    const long long value = negative ? -n - 1 : n + 1;
    return value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max();
}

std::int32_t taskdata::WriteStringAttribute(QBXMLWRTRElement* element, const char* name, const std::string& value)
{
    // Returns 0 without an element, otherwise whatever AddAttribute returns.
    if (element == nullptr)
        return 0;
    return element->AddAttribute(name, value.c_str());
}

bool FitsLength(const std::string& value, std::size_t maximum)
{
    // Counts bytes, so a letter outside ASCII takes more than one of the maximum when the text is
    // UTF-8.
    return value.size() <= maximum;
}

bool IsHexString(const std::string& value, std::size_t maximumLength)
{
    // Empty text and an odd number of digits are both accepted.
    return value.size() <= maximumLength && OnlyCharacters(value.c_str(), "0123456789abcdefABCDEF");
}

void WriteHexAttribute(QBXMLWRTRElement* element, const char* name, std::uint64_t value, int width)
{
    char text[80];
    const int digits = width == 4 || width == 14 || width == 16 ? width : 64;
    // The precision is a minimum number of digits, so a larger value is not cut: with width 4,
    // 0x2A gives "002A" and 0x12345 gives "12345". The buffer holds the widest case, 64 digits and
    // the NUL.
    std::snprintf(text, sizeof text, "%.*llX", digits, static_cast<unsigned long long>(value));
    AddFormatted(element, name, text);
}

std::uint64_t ParseHex64Text(const char* text)
{
    // Gives 0 both for text without hex digits and for a number beyond 64 bits.
    return ParseHexUInt64(text);
}

bool IsSignedDecimalInRange(const char* text, std::int64_t minimum, std::int64_t maximum)
{
    if (text == nullptr || !OnlyCharacters(text, "-0123456789."))
        return false;
    errno = 0;
    char* end = nullptr;
    // Reading stops at the point, so "12.9" is tested as 12 and passes a maximum of 12. Text
    // without a leading integer, such as "" or "-", counts as 0 and passes when the range includes
    // 0.
    long long value = std::strtoll(text, &end, 10);
    if (end == text)
        value = 0;
    // strtoll clamps a number that is too large to the 64-bit limit, which would pass if the
    // caller's maximum were that limit.
    if (errno == ERANGE)
        return false;
    return value >= minimum && value <= maximum;
}

bool IsUnsignedDecimalInRange(const char* text, std::uint64_t minimum, std::uint64_t maximum)
{
    // The minus sign is left out of the allowed characters because strtoull accepts it and wraps:
    // "-1" would become 18446744073709551615.
    if (text == nullptr || !OnlyCharacters(text, "0123456789."))
        return false;
    errno = 0;
    char* end = nullptr;
    unsigned long long value = std::strtoull(text, &end, 10);
    if (end == text)
        value = 0;
    if (errno == ERANGE)
        return false;
    return value >= minimum && value <= maximum;
}

bool IsDoubleInRange(const char* text, double minimum, double maximum)
{
    // With another rounding mode, a text equal to the limit could read as the neighbouring double
    // and fall outside. Null and text without a number read as 0.
    ScopedRoundToNearest nearest;
    const double value = std::atof(text != nullptr ? text : "");
    // A NaN is in no range.
    return value >= minimum && value <= maximum;
}

bool IsNonFiniteNumber(const char* text)
{
    if (text == nullptr)
        return false;
    // Plain digits of a sane length are finite: most numbers of a file are
    // known so without reading them twice.
    if (std::strpbrk(text, "nNiIeE") == nullptr && std::strlen(text) < 300)
        return false;
    // Reached by texts with a letter that NaN, infinity or an exponent needs, since "1e999" is too
    // large in five characters, and by very long texts.
    ScopedRoundToNearest nearest;
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text)
        return false;
    // ERANGE is also set for numbers too close to zero. The comparison with 1.0 keeps those apart,
    // so "1e-999" is not reported.
    return !std::isfinite(value) || (errno == ERANGE && std::fabs(value) >= 1.0);
}

void taskdata::WriteIntAttribute(QBXMLWRTRElement* element, const char* name, std::int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%" PRId32, value);
    AddFormatted(element, name, text);
}

void WriteInt32Attribute(QBXMLWRTRElement* element, const char* name, std::int32_t value)
{
    taskdata::WriteIntAttribute(element, name, value);
}

void WriteUInt8Attribute(QBXMLWRTRElement* element, const char* name, std::uint8_t value)
{
    taskdata::WriteIntAttribute(element, name, value);
}

void WriteInt64Attribute(QBXMLWRTRElement* element, const char* name, std::int64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    AddFormatted(element, name, text);
}

void WriteDoubleAttribute(QBXMLWRTRElement* element, const char* name, double value)
{
    // Larger than the longest text FormatDouble makes for a finite double, so nothing is cut. 1.5
    // is written as "1.500000000".
    char text[400];
    FormatDouble(text, sizeof text, value);
    AddFormatted(element, name, text);
}

bool IsIsoDateTime(const std::string& value)
{
    if (value.size() != 19)
        return false;
    // A 'd' stands for any digit and each other character must match itself. "2024-99-99T99:99:99"
    // therefore passes here and is refused later, when the date is set.
    static constexpr const char kShape[] = "dddd-dd-ddTdd:dd:dd";
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (kShape[i] == 'd' ? (c < '0' || c > '9') : c != kShape[i])
            return false;
    }
    return true;
}

bool ParseIsoDateTime(const char* text, DateTime& value)
{
    // Longer text is accepted and anything after the first 19 characters is ignored.
    if (text == nullptr || std::strlen(text) < 19)
        return false;
    auto field = [text](std::size_t first, std::size_t length) {
        return static_cast<std::uint32_t>(std::atoi(std::string(text + first, length).c_str()));
    };
    DateTime read;
    if (!read.SetLocalDate(field(0, 4), field(5, 2), field(8, 2)) ||
        !read.SetLocalTime(field(11, 2), field(14, 2), static_cast<float>(field(17, 2))))
        return false;
    value = read;
    return true;
}

bool ParseXsDateTime(const char* text, DateTime& value)
{
    if (text == nullptr)
        return false;
    const std::string whole(text);
    if (whole.size() < 19 || !IsIsoDateTime(whole.substr(0, 19)))
        return false;
    // Marks the first character not yet read, moving past the fraction if there is one; what
    // remains must be exactly a zone.
    std::size_t at = 19;
    if (at < whole.size() && whole[at] == '.') {
        const std::size_t digits = whole.find_first_not_of("0123456789", at + 1);
        const std::size_t end = digits == std::string::npos ? whole.size() : digits;
        // A point must be followed by at least one digit.
        if (end == at + 1)
            return false;
        at = end;
    }
    bool zoned = false;
    // How far the zone's clock is ahead of UTC: "+02:00" gives 7200 and "-05:30" gives -19800.
    // Without a zone the fields are taken as local time.
    std::int32_t offsetSeconds = 0;
    if (at < whole.size()) {
        const std::string zone = whole.substr(at);
        if (zone == "Z") {
            zoned = true;
        } else if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':' &&
                   std::isdigit(static_cast<unsigned char>(zone[1])) &&
                   std::isdigit(static_cast<unsigned char>(zone[2])) &&
                   std::isdigit(static_cast<unsigned char>(zone[4])) &&
                   std::isdigit(static_cast<unsigned char>(zone[5]))) {
            const int hours = (zone[1] - '0') * 10 + (zone[2] - '0');
            const int minutes = (zone[4] - '0') * 10 + (zone[5] - '0');
            // The xs:dateTime type allows offsets up to 14:00 inclusive.
            if (minutes > 59 || hours > 14 || (hours == 14 && minutes != 0))
                return false;
            zoned = true;
            offsetSeconds = (zone[0] == '-' ? -1 : 1) * (hours * 3600 + minutes * 60);
        } else {
            return false;
        }
    }
    auto field = [text](std::size_t first, std::size_t length) {
        return static_cast<std::uint32_t>(std::atoi(std::string(text + first, length).c_str()));
    };
    std::uint32_t hour = field(11, 2);
    const std::uint32_t minute = field(14, 2);
    const std::uint32_t second = field(17, 2);
    // The end of a day: only exactly 24:00:00, which is the next midnight.
    const bool endOfDay = hour == 24;
    if (endOfDay) {
        // Position 20 is the first digit of the fraction. A non-zero character found at or after
        // the end of the fraction belongs to the zone and does not count, so "24:00:00.00+01:00"
        // is accepted and "24:00:00.01" is not.
        if (minute != 0 || second != 0 || whole.find_first_not_of("0", 20) < at)
            return false;
        // The hour becomes 0 of the same date, and the missing day is added once the date is set:
        // 2023-12-31T24:00:00Z becomes midnight of 1 January 2024.
        hour = 0;
    }
    DateTime read;
    if (zoned) {
        // The fields are those of the zone's clock: as UTC they are off by
        // the zone's offset.
        if (!read.SetDate(field(0, 4), field(5, 2), field(8, 2)) ||
            !read.SetTime(hour, minute, static_cast<float>(second)) || !read.AddSeconds(-offsetSeconds))
            return false;
    } else if (!read.SetLocalDate(field(0, 4), field(5, 2), field(8, 2)) ||
               !read.SetLocalTime(hour, minute, static_cast<float>(second))) {
        return false;
    }
    if (endOfDay && !read.AddSeconds(24 * 3600))
        return false;
    value = read;
    return true;
}

void WriteDateTimeAttribute(QBXMLWRTRElement* element, const char* name, const DateTime& value)
{
    char text[48];
    // The text has local fields and no zone, which is how both date parsers take a text without
    // one.
    std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02.0f", static_cast<unsigned>(value.GetLocalYear()),
                  static_cast<unsigned>(value.GetLocalMonth()), static_cast<unsigned>(value.GetLocalDay()),
                  static_cast<unsigned>(value.GetLocalHour()), static_cast<unsigned>(value.GetLocalMinute()),
                  static_cast<double>(value.GetLocalSeconds()));
    AddFormatted(element, name, text);
}

std::string TextUpToNul(const std::string& text)
{
    // Building from c_str() drops everything from the first NUL on, the same cut the string writer
    // makes, so the stored text has the length that is written.
    return std::string(text.c_str());
}
