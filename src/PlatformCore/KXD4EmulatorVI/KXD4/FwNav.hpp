#pragma once

#include <cstddef>
#include <cstdint>

// Point navigation: five stored points ("a" to "e", 16 bytes each in the
// EEPROM image: latitude and longitude doubles, 99.0 / 199.0 when not set),
// the distance to the current one with its unit and a direction word
// relative to the travel direction, and an arrow from the vehicle symbol.

inline constexpr std::size_t kEeNavPoints = 240;
inline constexpr std::size_t kEeNavPointNo = 482;
inline constexpr double kNavNoLatitude = 99.0;
inline constexpr double kNavNoLongitude = 199.0;

struct NavState {
    std::uint8_t pointNo = 0;
    bool pointValid = false;
    // 0 idle, 1 store-position offered, 2 latitude entry, 3 longitude entry.
    std::uint8_t entryState = 0;
    bool entryOpen = false;
    bool entryNegative = false;
    std::uint8_t entryKey = 0;
    std::int32_t distance = 0;       // inches
    std::int16_t bearing = 0;        // tenths of a degree
    std::int16_t relBearing = 0;
    std::int16_t headingHold = 0;
    std::int16_t displayHeading = 0;
    bool redraw = false;
    std::int16_t arrowEndX = 0;
    std::int16_t arrowEndY = 0;
    std::int16_t drawnRelBearing = -1;
    std::int32_t drawnDistance = -1;
    std::uint8_t countDown = 3;
    char shownFix = 0;
    bool pageActive = false;
    // The last value text of FormatDegrees: length + 1, then the text.
    char valueText[24] = {};
};

NavState& Nav();
void NavReset();

double NavPointLatitude(std::uint8_t point);
double NavPointLongitude(std::uint8_t point);
void NavPointStore(std::uint8_t point, double latitude, double longitude);

// The number, its unit text and the direction word (0 for none).
struct NavDistanceText {
    char number[12];
    std::uint16_t unitText;
    std::uint16_t directionText;
};
NavDistanceText NavFormatDistance(std::int32_t inches, bool metric, std::int16_t relBearing);
std::uint16_t NavDirectionText(std::int16_t relBearing);

void NavSelectPoint();
void NavCompute();
void NavDrawDistance();
void NavDrawArrow();
void NavPageRefresh();
void NavPageEnter();
void NavKey();
void NavEntryBegin(bool latitude);
void NavEntryToggleSign();
void NavEntryCommit();
void NavEntryKey();
void FormatDegrees(double value);
