#include "CormiraKX3UIApp/Pages/Diagnostics/KXDiagnosticsFormat.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

#include "NRVUtilities/DateTime.hpp"

namespace kxdiag {

namespace {

constexpr char kDegreeSign = '\xB0';

constexpr std::uint16_t kDifferentialTexts[9] = {1691, 4855, 4855, 4423, 4419, 3799, 4421, 4420, kEmptyVariable};
constexpr std::uint16_t kWestOfThirtyTypeThree = 4423;
constexpr std::uint16_t kEastOfThirtyTypeThree = 4425;
constexpr double kServiceBoundaryLongitude = -30.0;

constexpr std::uint16_t kPositionModeTexts[4] = {kEmptyVariable, 1691, 4418, 3796};
constexpr std::uint16_t kQualityTexts[3] = {4856, 4858, 4859};
constexpr std::uint16_t kTrackingModeTexts[7] = {1933, 1943, 1951, 1961, 1973, 1981, 4789};
// By the bit's position, 0x0001 to 0x2000.
constexpr std::uint16_t kRecordingSourceTexts[14] = {5468, 5469, 5470, 5471, 2888, 5473, 5474,
                                                     5475, 5476, 5477, 5478, 5479, 5480, 4879};

constexpr std::uint8_t kRed = 12;
constexpr std::uint8_t kOrange = 214;
constexpr std::uint8_t kGreen = 2;
constexpr std::uint8_t kYellow = 220;

std::string Coordinate(double degrees, char positive, char negative)
{
    const char hemisphere = degrees > 0.0 ? positive : degrees < 0.0 ? negative : ' ';
    char text[48];
    std::snprintf(text, sizeof text, "%.6f%c %c", std::fabs(degrees), kDegreeSign, hemisphere);
    return text;
}

}  // namespace

std::int32_t ClampDifferentialType(std::int32_t type) { return type < 0 || type > 7 ? 8 : type; }

std::uint16_t DifferentialText(std::int32_t type, double longitude)
{
    const std::int32_t d = ClampDifferentialType(type);
    if (d == 3)
        return longitude < kServiceBoundaryLongitude ? kWestOfThirtyTypeThree : kEastOfThirtyTypeThree;
    return kDifferentialTexts[d];
}

std::uint16_t PositionModeText(std::int32_t mode)
{
    return mode >= 0 && mode < 4 ? kPositionModeTexts[mode] : kEmptyVariable;
}

std::uint16_t GPSQualityText(std::int32_t quality)
{
    return quality >= 0 && quality < 3 ? kQualityTexts[quality] : kEmptyVariable;
}

std::uint16_t TrackingModeText(std::int32_t mode)
{
    return mode >= 0 && mode < 7 ? kTrackingModeTexts[mode] : kEmptyVariable;
}

std::uint16_t RecordingSourceText(std::uint32_t source)
{
    if (!std::has_single_bit(source))
        return kEmptyVariable;
    const int bit = std::countr_zero(source);
    return bit < 14 ? kRecordingSourceTexts[bit] : kEmptyVariable;
}

std::string FormatLatitude(double degrees) { return Coordinate(degrees, 'N', 'S'); }

std::string FormatLongitude(double degrees) { return Coordinate(degrees, 'E', 'W'); }

std::string FormatHeading(double degrees)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.2f%c", degrees, kDegreeSign);
    return text;
}

std::string FormatDop(double value)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

std::string FormatFixDate(const DateTime& time)
{
    char text[48];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", time.GetLocalMonth(), time.GetLocalDay(), time.GetLocalYear());
    return text;
}

std::string FormatFixTime(const DateTime& time)
{
    char text[48];
    std::snprintf(text, sizeof text, "%02d:%02d:%02.0f", time.GetLocalHour(), time.GetLocalMinute(),
                  static_cast<double>(time.GetLocalSeconds()));
    return text;
}

std::string FormatSatelliteList(const std::uint8_t* numbers, std::size_t count)
{
    count = numbers == nullptr ? 0 : std::min(count, kMaxSatellites);
    std::string text;
    if (count == 0)
        text = kClearedText;
    const bool dense = count > 12;
    const std::size_t perLine = dense ? 4 : 3;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            text += i % perLine == 0 ? "\n\r" : dense ? "," : ", ";
        text += std::to_string(numbers[i]);
    }
    text.resize(std::max(text.size(), kSatelliteListLength), ' ');
    return text;
}

SignalBarLook SignalBar(std::uint32_t level, std::int32_t differentialType, std::uint32_t accuracyLevel)
{
    switch (ClampDifferentialType(differentialType)) {
    case 1:
    case 2:
    case 6:
    case 7: {
        constexpr std::uint8_t byAccuracy[3] = {kRed, kOrange, kGreen};
        return {byAccuracy[std::min<std::uint32_t>(accuracyLevel, 2)], 10};
    }
    case 3:
    case 4:
        return {level < 5 ? kRed : kYellow, 10};
    case 5: {
        const std::uint16_t target = level < 9 ? 9 : 10;
        if (level < 5)
            return {kRed, target};
        if (level < 9)
            return {kYellow, target};
        return {level <= 10 ? kGreen : kYellow, target};
    }
    default:
        return {kYellow, 10};
    }
}

namespace {

constexpr std::uint16_t kGuidanceHealthTexts = 5010;
constexpr std::uint16_t kSteeringLevelTexts[4] = {2381, 4273, 4274, 4275};
constexpr std::uint16_t kSteeringCorrectionTexts[3] = {4419, 3799, 1691};
constexpr std::uint16_t kUnknownIcon = 4275;
constexpr std::int32_t kTrackingStraight = 2;
constexpr std::int32_t kTrackingCurved = 3;
constexpr std::int32_t kTrackingABCurves = 4;
constexpr std::int32_t kTrackingCircle = 5;

struct ControllerType {
    std::uint8_t code;
    std::uint16_t text;
};
constexpr ControllerType kControllerTypes[] = {{0, 1691}, {28, 1691}, {2, 2299},  {3, 2302},  {13, 2302}, {4, 5362},
                                               {5, 5363}, {6, 5363},  {12, 5363}, {18, 5364}, {16, 5365}, {7, 3770}};
constexpr std::uint8_t kFirstModelVariableCode = 30;
constexpr std::uint16_t kModelVariables[5] = {5549, 5550, 5551, 5552, 5553};
// Code 1 has no designation.
constexpr const char* kModelDesignations[10] = {kClearedText, nullptr, "MC02", "MC03", "MC04",
                                                "MC05",       "MC06",  "MC07", "MC08", "MC09"};
constexpr std::uint16_t kStateIcons[9] = {5555, 5554, 5556, 5557, 5558, 5559, 5560, 5561, 5562};

}  // namespace

std::uint16_t SteeringKindText(std::int32_t kind)
{
    switch (kind) {
    case 1:
    case 2:
        return 5020;
    case 3:
        return 5019;
    case 4:
        return kOn;
    default:
        return kEmptyVariable;
    }
}

std::uint16_t SteeringLevelText(std::int64_t level)
{
    return level >= 0 && level < 4 ? kSteeringLevelTexts[level] : kEmptyVariable;
}

std::uint16_t SteeringHealthText(bool first, bool second, bool third)
{
    return static_cast<std::uint16_t>(kGuidanceHealthTexts + (first ? 4 : 0) + (second ? 2 : 0) + (third ? 1 : 0));
}

std::uint16_t SteeringCorrectionText(std::int64_t source)
{
    return source >= 0 && source < 3 ? kSteeringCorrectionTexts[source] : kEmptyVariable;
}

std::array<std::uint16_t, 3> SteeringTrackingIcons(std::int32_t trackingMode, std::int64_t acquisition, bool left,
                                                   bool right)
{
    constexpr std::array<std::uint16_t, 3> cleared = {kEmptyVariable, kEmptyVariable, kEmptyVariable};
    if (trackingMode == kTrackingCurved || trackingMode == kTrackingABCurves)
        return {kUnknownIcon, kUnknownIcon, kUnknownIcon};
    if (trackingMode != kTrackingStraight && trackingMode != kTrackingCircle)
        return cleared;
    switch (acquisition) {
    case 0:
        return {kConditionMet, left ? kConditionMet : kConditionNotMet, right ? kConditionMet : kConditionNotMet};
    case 1:
        return {kConditionNotMet, kEmptyVariable, kEmptyVariable};
    case 2:
        return {kUnknownIcon, kUnknownIcon, kUnknownIcon};
    default:
        return cleared;
    }
}

std::uint16_t SectionControllerTypeText(std::uint8_t type)
{
    for (const ControllerType& entry : kControllerTypes)
        if (entry.code == type)
            return entry.text;
    return kNoVariable;
}

std::uint16_t SectionStateIcon(std::uint32_t state)
{
    const std::uint32_t low = state & 0xFF;
    return low < std::size(kStateIcons) ? kStateIcons[low] : kNoVariable;
}

bool SectionControllerModel(std::uint8_t code, SectionModel& model)
{
    model = {};
    if (code < std::size(kModelDesignations)) {
        if (kModelDesignations[code] == nullptr)
            return false;
        model.isText = true;
        model.text = kModelDesignations[code];
        return true;
    }
    if (code < kFirstModelVariableCode || code >= kFirstModelVariableCode + std::size(kModelVariables))
        return false;
    model.variable = kModelVariables[code - kFirstModelVariableCode];
    return true;
}

std::string FormatSectionStates(const std::uint8_t* states, std::size_t count)
{
    count = states == nullptr ? 0 : std::min(count, kMaxSections);
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += static_cast<char>('0' + states[i] % 10);
        text += ' ';
    }
    return text;
}

}  // namespace kxdiag
