#pragma once

#include <array>
#include <cstdint>

// The GPS receiver's three vehicle messages turned into the firmware's fix
// record, the position relative to the active line's reference in inches,
// the travel-direction watch and the signs of the guidance errors.

struct GpsFix {
    double latitude = 99.0;
    double longitude = 199.0;
    float speed = 0.0F;  // miles per hour
    std::uint16_t heading = 0;  // tenths of a degree
    std::uint8_t seconds = 0;
    char differential = '0';
    char quality = '0';
};

// One received position set: the eight data bytes of each message and the
// receiver's extension bytes.
struct GpsMessages {
    std::array<std::uint8_t, 8> position{};
    std::array<std::uint8_t, 8> time{};
    std::array<std::uint8_t, 8> direction{};
    std::array<std::uint8_t, 24> extension{};
};

struct GpsState {
    GpsFix fix;
    bool holdFlag = false;
    std::int32_t filteredRaw = 0;  // 1/256 km/h
    float filteredSpeed = 0.0F;    // miles per hour
    float smoothedHeading = 0.0F;  // degrees
    bool headingValid = false;
    bool headingStarted = false;
    std::uint16_t startHeading = 0;
    std::uint16_t slope = 0;
    bool slopeFrozen = false;
    // 6 when the firmware's own speed stands in without a fix.
    std::uint8_t speedSource = 0;
    std::uint32_t ownSpeed = 0;  // metres per hour

    // The reference outside curve mode: the active line's point A.
    double referenceLatitude = 0.0;
    double referenceLongitude = 0.0;
    std::int32_t north = 0;
    std::int32_t east = 0;
    std::int32_t north8 = 0;
    std::int32_t east8 = 0;

    std::uint8_t travelDirection = 1;  // 1 forward, 2 reverse
    std::uint16_t directionCounter = 0;
    std::uint16_t watchHeading = 0;
    std::uint8_t requestedDirection = 0;
    bool requestTaken = false;
    bool requestPending = false;

    bool offLineLatch = false;
    bool offLineFlag = false;
    bool curveTransfer = false;
    bool curveOffLineChecks = false;
    // The output percentage the firmware reports (0-100).
    std::uint8_t outputPercent = 0;
    // The recorded path's current segment and its width factor (65536 = 1).
    std::uint16_t currentSegment = 0;
    std::uint16_t segmentFactor = 0;

    // A circle's track offset may then lie beyond half a width.
    bool freeOffset = false;
    // The curve steering value, -10000 to 10000.
    std::int32_t curveSteer = 0;
    // The two groups of the steering engagement state (bit 1 steering,
    // bit 0 the second) and their position histories.
    std::array<std::uint8_t, 2> engageCount{};
    std::array<std::array<std::int32_t, 15>, 2> engageHistory{};
    std::array<std::uint8_t, 2> engageHistoryCount{};
};
GpsState& Gps();
void GpsReset();

// Machine type codes 112 to 127 steer recorded curves.
bool GpsCurveMode();

void GpsDecodeFix(const GpsMessages& messages);
void GpsRelativePosition();
bool TravelDirectionWatch();

struct CrossTrack {
    std::int32_t crossTrack;  // normalised
    std::int32_t shown;       // the signed copy for display
    std::int32_t headingError;
};
CrossTrack CrossTrackNormalise(std::int32_t headingError, std::int32_t crossTrack);

// The working implement width in inches; on recorded curves scaled by the
// slope value and the current segment's factor.
std::uint32_t ImplementWidthUpdate();
bool GuidanceActive(bool guidanceFlag);
// From the output setting (EEPROM 322) while moving at 1 mph or more on a
// machine that is not a circle type, with the steering status bits.
void OutputPercent(std::uint8_t steerStatus);

// Moves the active line sideways by a shift in inches (tenths count).
void GuidanceShiftLine(float shift, bool click);
// After each guidance cycle on recorded curves.
std::int32_t CurveSteerValue();
void GuidanceResetEngagement(bool clearHistory, std::uint8_t groups);
// The run page shows the guidance values and the GPS status afresh.
void GuidanceMarkChanged();
