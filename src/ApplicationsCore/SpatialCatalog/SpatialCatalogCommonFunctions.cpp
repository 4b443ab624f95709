/*
 * Converts catalog values to and from their file texts and checks layer file stems. Enumerated
 * values use tables in which the position is the value, so the order of a table is part of the
 * file format. The readers return a fixed fallback for null or unusable text, except
 * DateTimeFromText, which reports failure. Writers and readers form pairs, so a change to one side
 * has to be matched on the other.
 */
#include "SpatialCatalog/SpatialCatalogCommonFunctions.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "BDC/BDC_UUID.hpp"
#include "BDC/BDC_XMLLoaderUtility.hpp"
#include "FileSystem/FSPaths.hpp"
#include "NRVUtilities/DateTime.hpp"
#include "NRVUtilities/ScopedRoundToNearest.hpp"
#include "OSWrapper/Assert.hpp"

namespace {
constexpr char kSource[] = "ApplicationsCore\\SpatialCatalog\\SpatialCatalogCommonFunctions";

constexpr const char* kGeometryTexts[] = {"point", "line", "polygon", "rasterGrid"};
constexpr const char* kFlagModeTexts[] = {"point", "line", "area"};

bool Equal(const char* text, const char* expected)
{
    // Null equals nothing, so a missing attribute takes the same fallback as an unknown text.
    return text != nullptr && std::strcmp(text, expected) == 0;
}

// The text of a value numbered by its place in the table; a value outside it
// is a programming error.
template <std::size_t N>
const char* TextOf(const char* const (&texts)[N], std::int32_t value)
{
    // The range is tested before the table is indexed: with the three flag modes, -1 and 3 both
    // end here. The empty text covers the case in which the assertion returns.
    if (value < 0 || value >= static_cast<std::int32_t>(N)) {
        NRV_ASSERT(false, kSource);
        return "";
    }
    return texts[value];
}

template <std::size_t N>
std::int32_t ValueOf(const char* const (&texts)[N], const char* text, std::int32_t otherwise)
{
    for (std::size_t i = 0; i < N; ++i)
        if (Equal(text, texts[i]))
            return static_cast<std::int32_t>(i);
    return otherwise;
}
}  // namespace

std::string NumberToText(double value)
{
    ScopedRoundToNearest nearest;
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%.8f", value);
    // snprintf returns the full length even when it had to cut. 1e21 needs 31 characters and fits
    // with its terminator; 1e22 needs 32 and is formatted again below.
    if (length >= 0 && static_cast<std::size_t>(length) < sizeof text)
        return text;
    // The extra character makes room for the terminator, and pop_back removes it so that the size
    // matches the text.
    std::string full(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(full.data(), full.size(), "%.8f", value);
    full.pop_back();
    return full;
}

double NumberFromText(const char* text)
{
    if (text == nullptr)
        return 0.0;
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r')
        ++text;
    bool negative = false;
    // from_chars accepts no plus sign, so the sign is taken off here and applied at the end. A
    // second sign, as in "+-5", fails the digit test and gives 0.0.
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    // Only a decimal number counts: no hexadecimal, infinity or NaN.
    const bool digitFirst = *text >= '0' && *text <= '9';
    // ".5" is a number, a lone "." is not. Reading text[1] is within bounds, as it is at worst the
    // terminator.
    const bool pointFirst = *text == '.' && text[1] >= '0' && text[1] <= '9';
    if (!digitFirst && !pointFirst)
        return 0.0;
    ScopedRoundToNearest nearest;
    double value = 0.0;
    // Parsing ignores the locale and stops at the first character that does not fit: "12.5 m"
    // gives 12.5, "1e3" gives 1000 and "0x10" gives 0. An out-of-range "1e999" sets an error and
    // gives 0.0.
    const auto result = std::from_chars(text, text + std::strlen(text), value, std::chars_format::general);
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0.0;
    return negative ? -value : value;
}

std::string UIntToText(std::uint32_t value)
{
    return std::to_string(value);
}

std::uint32_t UIntFromText(const char* text)
{
    return text != nullptr ? BDC_ParseDecimalId(text) : 0;
}

const char* BoolToText(bool value)
{
    return value ? "true" : "false";
}

bool BoolFromText(const char* text)
{
    return Equal(text, "true");
}

const char* GeometryTypeToText(std::int32_t geometry)
{
    return TextOf(kGeometryTexts, geometry);
}

std::int32_t GeometryTypeFromText(const char* text)
{
    return ValueOf(kGeometryTexts, text, 0);
}

const char* FlagModeToText(std::int32_t mode)
{
    return TextOf(kFlagModeTexts, mode);
}

std::int32_t FlagModeFromText(const char* text)
{
    return ValueOf(kFlagModeTexts, text, 2);
}

std::string ERIDToText(const BDC_ERID& erid, bool braces)
{
    return BDC_UUID(erid).ToString(braces);
}

BDC_ERID ERIDFromText(const char* text)
{
    BDC_UUID uuid;
    if (text == nullptr || !uuid.Parse(text))
        return BDC_ERID();
    return uuid.GetERID();
}

std::string DateTimeToText(const DateTime& time)
{
    ScopedRoundToNearest nearest;
    char text[48];
    std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02.0fZ", unsigned(time.GetLocalYear()),
                  unsigned(time.GetLocalMonth()), unsigned(time.GetLocalDay()), unsigned(time.GetLocalHour()),
                  unsigned(time.GetLocalMinute()), double(time.GetLocalSeconds()));
    return text;
}

bool DateTimeFromText(const char* text, DateTime& time)
{
    unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // All six fields must be converted; a date without a time fills three and is refused.
    if (text == nullptr ||
        std::sscanf(text, "%u-%u-%uT%u:%u:%u", &year, &month, &day, &hour, &minute, &second) != 6)
        return false;
    // The date may be accepted and the time then refused, so both are set on a copy and the
    // caller's value is replaced only when both succeed.
    DateTime read(time);
    if (!read.SetLocalDate(year, month, day) || !read.SetLocalTime(hour, minute, static_cast<float>(second)))
        return false;
    time = read;
    return true;
}

bool IsLayerFileStem(const std::string& stem)
{
    // The search finds ".." anywhere, so "a..b" is refused as well.
    if (stem.size() > kMaxLayerFileStem || !FSIsPathPart(stem.c_str()) || stem.find("..") != std::string::npos)
        return false;
    for (const char c : stem)
        if (c == '*' || c == '?' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    return true;
}
