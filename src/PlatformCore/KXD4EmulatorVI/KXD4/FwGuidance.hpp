#pragma once

#include <cstddef>
#include <cstdint>

#include "KXD4/FwGps.hpp"

struct ReferenceRecord;

// The per-position guidance cycle: the active line, the machine's place in
// the line's frame (track, offset, cross-track and heading error for the
// steering controller), the steering status flags and the watch over the
// GPS data.

struct GuidanceState {
    bool newPositionFlag = false;
    // The position set waiting for its decode, and whether it was decoded.
    GpsMessages pendingMessages;
    bool decoded = false;
    // The last GPS second processed + 1, or 'F' without a differential fix.
    std::uint8_t gpsSecondMark = 'F';
    bool started = false;
    bool lineValid = false;
    bool lineUsable = false;
    bool pivotLost = false;
    // Q31 unit vector (north, east) of a straight line.
    std::int32_t vectorNorth = 0;
    std::int32_t vectorEast = 0;
    double lineLength = 0.0;
    std::uint16_t gDesiredHeadingTenths = 0;
    std::uint16_t gDesiredHeading = 0;
    std::uint16_t shownHeadingTenths = 0;
    std::int32_t gCrossTrack = 0;
    std::int32_t gCrossTrack8 = 0;
    std::int32_t alongDistance = 0;
    bool gReverse = false;
    std::int32_t trackNumberSigned = 0;
    std::uint16_t gSegCounter = 0;
    std::int32_t gOffset = 0;
    std::int32_t trackOffsetFiltered = 0;
    std::int32_t filterTrack = 0;
    std::int32_t steerCross = 0;
    std::int32_t steerTrack = 0;
    std::uint16_t steerCrossWord = 32000;
    std::int32_t headingError = 0;
    std::uint8_t gCurvatureByte = 128;
    std::uint8_t gGuidanceEvents = 0x02;
    std::int32_t gSpeed = 0;
    std::uint8_t gpsBadCount = 0;
    std::uint8_t gpsMissingCount = 0;
    bool gpsOutage = false;
    std::uint32_t dataTimerStart = 0;
    std::uint32_t dataTimerLength = 1500;
    // The values the off-line test reads.
    std::int32_t savedOffset = 0;
    std::int32_t savedHeadingError = 0;
    std::uint8_t steerHoldOff = 0;
    // 0 none, 1 no fix, 2 no differential.
    std::uint8_t warningState = 0;
    bool recentreRequest = false;
    bool shiftRequest = false;
    std::uint8_t trackSlot = 1;
    std::uint32_t widthInches = 0;
    bool areaSetUp = false;
    // Inches driven while a curve is recorded.
    std::uint32_t curveDistance = 0;
    // Positions decoded since start (tests and the status page read it).
    std::uint32_t positions = 0;
};
GuidanceState& Guidance();
void GuidanceReset();

// The steering controller's 4-bit state (bit 1 engaged).
std::uint8_t& SteerState();

void GuidanceStep();
void GuidanceCycle();
void GuidanceReference();
// The EEPROM offset of the current line's 24-byte record.
std::size_t GuidanceLineRecord();
// True while the current line is the other display's, held in memory
// (tracks shared, and a circle or a track number outside 1-5).
bool GuidanceLineShared();
ReferenceRecord GuidanceLine();
void GpsWatch();
// The position set the receive side collected, when one is complete.
bool GuidancePositionIntake();
int GuidanceOffLine();
// Lines through a stored point are lost four widths along them.
void PivotLostCheck();
void GuidanceStatusBroadcast(std::uint8_t state);
// The guidance view's state as it is now.
void GuidanceStatusBroadcast();
void LineFrame();
void TrackFromOffset();
void SteerCrossTrack();
// The lateral amount added to or taken from a cross-track value by the
// second offset's side (EEPROM 509).
std::int32_t GuidanceOffsetApply(std::int32_t value, std::int32_t amount);
void SteerStatusFlags();
void GuidanceStatusWarnings();
