#pragma once

#include <cstdint>

// The CCD frames from the tractor and the steering controller, the choice
// of the ground speed among its sources, and the display's own CCD frames.

// Bits of the speed sources.
inline constexpr std::uint8_t kSrcOwnWheel = 0x02;
inline constexpr std::uint8_t kSrcCcdGround = 0x04;
inline constexpr std::uint8_t kSrcCcdWheel = 0x08;
inline constexpr std::uint8_t kSrcIsoGround = 0x10;
inline constexpr std::uint8_t kSrcIsoWheel = 0x20;
inline constexpr std::uint8_t kSrcReply = 0x40;
inline constexpr std::uint8_t kSrcNavigation = 0x80;

struct SpeedState {
    std::uint32_t engineHours = 0;
    // Metres per hour.
    std::uint16_t ccdWheelSpeed = 0;
    std::uint16_t ccdGroundSpeed = 0;
    std::uint16_t isoGroundSpeed = 0;
    std::uint16_t isoWheelSpeed = 0;
    std::uint16_t ownWheelSpeed = 0;
    std::uint8_t speedSources = 0;
    std::uint8_t speedFresh = 0;
    bool groundSpeedSeen = false;

    std::uint8_t directionCode = 0;
    std::uint8_t reportedDirection = 0;
    std::uint16_t directionAge = 0;
    bool directionSeen = false;
    bool directionFrameSeen = false;

    std::uint8_t fuelLoadFactor = 0;
    std::uint16_t fuelLoadValue = 0;
    std::uint16_t ccdEngineSpeed = 0;

    bool speedReplySeen = false;
    std::uint8_t replySpeed = 0;
    std::uint8_t replyUnit = 0;
    bool speedRequestLatched = false;

    bool workSwitch = false;
    bool workSwitchChanged = false;
    bool statusChanged = false;
    std::uint8_t remoteSelect = 0;
    bool remoteSelectChanged = false;
    std::uint8_t remoteValue = 3;
    std::uint8_t remoteValuePrevious = 0;
    bool guidanceChoiceRedraw = false;
    std::uint8_t engageWatchLimit = 0;
    std::uint8_t steeringCaps = 0;
    std::uint8_t steeringState = 0;
    // The steering block flag of the CCD steering status: nothing on this
    // bus sets it; each steering state frame clears it.
    std::uint8_t steeringBlock = 0;

    // The navigation speed record (1/256 km/h) and its status byte.
    std::uint16_t navigationSpeed = 0;
    std::uint8_t navigationStatus = 0;

    // 0 none, 1 own wheel input, 2 CCD ground, 3 CCD wheel, 4 ISO ground,
    // 5 ISO wheel, 6 speed reply, 7 navigation speed.
    std::uint8_t speedType = 0;
    std::uint16_t groundSpeed = 0;

    std::uint16_t deviationRun = 0;
    std::uint16_t deviationCount = 0;
    std::uint16_t deviationTotal = 0;
    std::uint16_t agreeTotal = 0;
    std::uint16_t agreeRun = 0;
    std::uint16_t periodCount = 0;
    bool lowSpeedHold = false;
    bool speedWarningOn = false;
    bool speedAlarmsSuppressed = false;

    // Requests for the transmit step, each cleared when its frame is taken.
    bool steerCommandDue = false;
    bool steerShortDue = false;
    bool gpsSpeedFrameDue = false;
    bool calStartFrameDue = false;
    bool calEndFrameDue = false;
    bool unitsFrameDue = false;
    bool speedRequestDue = false;
    std::uint8_t gpsSpeedHigh = 0;
    std::uint8_t gpsSpeedLow = 0;

    // The steering command's inputs from the guidance cycle.
    std::uint8_t steerStatus = 0;
    std::uint16_t crossTrackWord = 32000;
    std::int32_t headingError = 0;
    std::uint8_t curvature = 0;
    bool gpsOutage = false;
    bool recentreApplied = false;
    std::uint8_t flag10Sends = 0;
    std::uint8_t flag40Sends = 0;
    bool relayToPrimary = false;
    std::uint8_t helmsureValue = 0;
};
SpeedState& Spd();
void SpeedReset();

bool CcdHasHandler(std::uint8_t firstByte);
void CcdHandle(const std::uint8_t* message, std::uint32_t count);

// The ISO wheel- and ground-based speeds received since the last call
// become present and fresh sources; SpeedSelect takes them first.
void SpeedIsoIntake();
void SpeedSelect();
void SpeedSourcesAge();
void SpeedRequestCheck();
void SpeedDeviationWatch();
void SpeedDeviationReset();
void CcdTransmitStep();
int HelmsureValueCcdSend();
void GpsSpeedFrameRequest(std::uint8_t high, std::uint8_t low);
