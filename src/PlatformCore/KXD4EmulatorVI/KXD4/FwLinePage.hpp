#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The guidance line page: the line in use with its heading and point A,
// stepping through the five stored lines or typing a line number (others
// are asked of the data device), the curve mode's segment-number option and
// the reset page of the stored device entries.

// Line n (1-5) at 72 + 24 n: point A latitude and longitude (doubles), two
// direction components (floats). 72-95 itself holds the service intervals.
inline constexpr std::size_t kEeLineSlots = 72;
inline constexpr std::size_t kEeLineSlotBytes = 24;
inline constexpr std::size_t kEeCircleCentre = 520;
inline constexpr std::size_t kEeShowSegNumber = 500;
inline constexpr std::uint16_t kLineRangeText = 420;
inline constexpr std::uint16_t kLineNotSetText = 73;

struct LineRecord {
    double latitude = 0.0;
    double longitude = 0.0;
    float first = 0.0F;
    float second = 0.0F;
};

struct LinePageState {
    std::uint8_t state = 0;
    std::uint8_t lineSel = 1;
    bool editPending = false;
    bool redo = false;
    // Set by the line sharing with another display.
    bool remoteSource = false;
    LineRecord remoteLine;
    std::uint16_t timer = 0;
    bool entryOpen = false;
    // The text the page's message row shows last (0 none), and the heading
    // text of the details (length, then the display codes).
    std::uint16_t message = 0;
    std::array<std::uint8_t, 16> headingText{};
    bool leave = false;
};

LinePageState& LinePage();
void LinePageReset();

LineRecord LineSlot(std::uint8_t line);
void LineSlotStore(std::uint8_t line, const LineRecord& record);
// atan2 of the components in 1/10000 degree, 0-3599999.
std::uint32_t LineHeading(float first, float second);
// The page-table entry.
void LinePageHandler();
// The page as the INFO list's guidance map entry: opened on the current
// track, back to the list when G leaves it.
void LinePageOpen();
void LinePageInInfo();
void LinePageOfferInInfo();
void LineDetails(std::uint8_t line);
int LineIsSet();
