#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class DateTime;

// What the diagnostics pages show, worked out apart from the pages so that
// each rule is checked on its own; the pages only place the results.
namespace kxdiag {

// String variables of the pool the pages point their fields at.
constexpr std::uint16_t kEmptyVariable = 1247;
constexpr std::uint16_t kPresent = 1335;
constexpr std::uint16_t kConditionMet = 2712;
constexpr std::uint16_t kConditionNotMet = 2708;
constexpr std::uint16_t kOn = 4954;
constexpr std::uint16_t kOff = 4865;
// What a cleared text field without a variable shows.
constexpr const char* kClearedText = "-----";

// The satellite list is always sent this long, so the terminal's object
// never keeps the tail of a longer list.
constexpr std::size_t kSatelliteListLength = 80;
constexpr std::size_t kMaxSatellites = 16;

// Differential types outside 0-7 read as 8 (none known). Type 3 depends on
// the hemisphere of the correction service, west of -30 degrees or not.
std::uint16_t DifferentialText(std::int32_t type, double longitude);
std::int32_t ClampDifferentialType(std::int32_t type);
// Modes 0-3; any other mode shows the empty variable.
std::uint16_t PositionModeText(std::int32_t mode);
// Qualities 0-2; any other quality shows the empty variable.
std::uint16_t GPSQualityText(std::int32_t quality);
// Tracking modes 0-6; any other the empty variable.
std::uint16_t TrackingModeText(std::int32_t mode);
// A single bit of the 14 the recording source task knows, else the empty
// variable.
std::uint16_t RecordingSourceText(std::uint32_t source);

// Degrees with six decimals, the degree sign (ISO 8859-1 0xB0), a blank and
// the hemisphere letter; a blank instead of the letter on the equator or the
// prime meridian.
std::string FormatLatitude(double degrees);
std::string FormatLongitude(double degrees);
// "%.2f" with the degree sign.
std::string FormatHeading(double degrees);
std::string FormatDop(double value);
// Month/day/year and hour:minute:seconds of the local time.
std::string FormatFixDate(const DateTime& time);
std::string FormatFixTime(const DateTime& time);
// The numbers in order, three to a line with ", " between them, or four to
// a line with "," once there are more than 12; lines end in "\n\r". At most
// 16 numbers; "-----" without any. Always padded to 80 characters.
std::string FormatSatelliteList(const std::uint8_t* numbers, std::size_t count);

struct SignalBarLook {
    std::uint8_t colour;
    std::uint16_t target;
    bool operator==(const SignalBarLook&) const = default;
};
// Level 0-100 of the signal, the differential type and the accuracy level
// (0-2) the data model computed.
SignalBarLook SignalBar(std::uint32_t level, std::int32_t differentialType, std::uint32_t accuracyLevel);

// The steering pages. Kinds 1-4 and levels 0-3; any other the empty
// variable.
std::uint16_t SteeringKindText(std::int32_t kind);
std::uint16_t SteeringLevelText(std::int64_t level);
// The three health bits of the steering unit as one of eight texts.
std::uint16_t SteeringHealthText(bool first, bool second, bool third);
// The correction the steering unit takes its position from (0-2).
std::uint16_t SteeringCorrectionText(std::int64_t source);
// The three tracking icons of the steering page for a tracking mode and
// the unit's line-acquisition state with its two sides.
std::array<std::uint16_t, 3> SteeringTrackingIcons(std::int32_t trackingMode, std::int64_t acquisition, bool left,
                                                   bool right);

// The section control page. A controller type or state without a text, or
// a model code without one, gives no variable (kNoVariable).
constexpr std::uint16_t kNoVariable = 0xFFFF;
std::uint16_t SectionControllerTypeText(std::uint8_t type);
std::uint16_t SectionStateIcon(std::uint32_t state);
// Codes up to 9 name a model by a four-character designation (code 0 by
// "-----"), codes above 9 by a variable; false when the code has neither.
struct SectionModel {
    bool isText = false;
    std::string text;
    std::uint16_t variable = kNoVariable;
};
bool SectionControllerModel(std::uint8_t code, SectionModel& model);
// Each section's state modulo 10 as a digit and a blank; at most the 64
// sections a record holds.
constexpr std::size_t kMaxSections = 64;
std::string FormatSectionStates(const std::uint8_t* states, std::size_t count);

}  // namespace kxdiag
