#pragma once

#include <cstdint>

#include "KXD4/FwPathStore.hpp"

// Guidance along the recorded paths: find a segment of the store to follow,
// move along it with the vehicle, and give the cross-track distance, desired
// heading, heading error and steering curvature. Between two stored points
// the desired path is a smooth cubic through the bisectors of the vertices.
// While the operator records, the line lies one track spacing beside an
// earlier pass, and the guidance switches to the adjacent pass at a
// headland. Runs once per position fix on the main-loop thread.

// Inputs, written by the guidance tick and the settings.
extern std::int32_t gCtrlNorth;
extern std::int32_t gCtrlEast;
extern std::int32_t gAntNorth;
extern std::int32_t gAntEast;
extern std::int32_t gVehHeading;
extern std::int16_t gVehHeadingTenths;
extern std::int32_t gSpeed;
extern std::int32_t gTrackSpacing;
extern std::int32_t gSpacingCopy;
extern bool gRecording;
// Half spacings: 0 and 1 without recording, 1 and 3 with it.
extern std::int32_t gBandInner;
extern std::int32_t gBandOuter;
// Bit 1: steering engaged.
extern std::uint16_t gSteerStatus;
// The guidance tick's offset from the nearest pass.
extern std::int32_t gOffset;
extern bool gEngageShown;
// Set by the run-page handling while element 23 shows the curve alarms.
extern bool gWarnRedraw;

// The segments: followed, following in the direction of travel, the one
// before, a look-ahead scratch and the followed one moved by one spacing.
extern PathSegment gCurveSeg;
extern PathSegment gCurveNext;
extern PathSegment gCurvePrev;
extern PathSegment gCurveProbe;
extern PathSegment gCurveOffsetSeg;

// Vertex corrections in inches: start and end vertex of the current
// segment; gCornerNext is the end vertex taken as the next one's start.
extern std::int16_t gCornerStart;
extern std::int16_t gCornerEnd;
extern std::int16_t gCornerNext;

// Outputs.
extern std::int32_t gCrossTrack;
extern std::int32_t gCrossTrack8;
extern std::int32_t gDesiredHeading;
extern std::int16_t gDesiredHeadingTenths;
extern std::int16_t gHeadingError;
extern std::uint8_t gCurvatureByte;
extern std::uint8_t gReverse;
extern std::uint8_t gTrackLost;
extern std::uint16_t gCurSegIndex;
extern std::uint16_t gMapSegIndex;
extern std::uint8_t gMapReverse;
extern std::uint16_t gSegCounter;

// Other state shared with the smoothing, pass switch and warnings.
extern std::uint8_t gPassSwitched;
extern std::uint8_t gPassSwitchArmed;
extern std::uint16_t gSwitchIndex;
extern std::uint8_t gJumpedSeparator;
extern std::int8_t gSideSign;
extern std::int16_t gHeldCurvature;
extern std::int16_t gHeldHeadingCorr;
extern std::int16_t gHeldCrossCorr;
extern std::uint8_t gSearchCycle;
extern std::uint16_t gSearchPos;
extern std::uint16_t gLastLostIndex;
extern std::uint8_t gWarnEndOn;
extern std::uint16_t gWarnEndIndex;
extern std::uint8_t gWarnTurnOn;
extern std::uint16_t gWarnTurnIndex;
extern std::uint16_t gWarnCheckIndex;
extern std::int32_t gWarnCheckSpeed;
extern bool gSteerEngaged;
// Bit 4: track lost.
extern std::uint16_t gGuidanceEvents;
extern std::int32_t gLookNorth;
extern std::int32_t gLookEast;

inline constexpr std::uint8_t kWarnPathEnd = 31;
inline constexpr std::uint8_t kWarnSharpTurn = 32;

// Every variable above as at start: nothing followed, outputs reset.
void CurveStateReset();
// The recording switch with its acceptance band.
void CurveSetRecording(bool on);

// Nonzero while a track is followed.
int CurveGuidanceStep();
int CurveAcquire();
// Point 1 the control point, 2 the look-ahead point. 0 no segment, 1 the
// point lies outside the segment's length, 2 not acceptable, 3 acceptable.
int CurveCandidate(PathSegment& segment, int point);
int CurveAdvance(PathSegment& current, PathSegment& next);
void CurveBridge(PathSegment& probe, PathSegment& current, PathSegment& next, int step);
void CurveOffsetSegment();
int CurveOnDirectionChange();
void CurveLoseTrack();
void CurveReset();

// The smooth-curve corrections at the control point; all 0 unless the
// previous, current and next segments are present.
void CurveShape(std::int16_t& curvature, std::int16_t& headingCorr, std::int16_t& crossCorr);
void CurvePassSwitch();
void CurveApproachWarnings();
// 0 the end-of-path warning, 1 the sharp-turn warning.
void CurveClearWarning(int which);
