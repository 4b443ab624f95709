#pragma once

#include <array>
#include <cstdint>

// Status from other controllers through the proprietary commands (the
// steering controller's state, the GPS receiver's frames, the guidance
// partner's groups, remote switches and single values), and the display's
// status page, value fields and bus-address lines.

struct StatusState {
    // The steering controller: 4-bit state (its bits 0, 2, 4, 6 packed),
    // the previous state and its extended flags.
    std::uint8_t steerRaw = 0;
    std::uint8_t steerPrevious = 0;
    std::uint8_t steerFlags = 0;
    std::uint8_t guidanceMode = 0;
    bool statusActive = false;
    bool statusSeen = false;
    bool extendedSeen = false;
    bool steeringPresent = false;
    bool from240 = false;
    // Set when alarm 240 was raised for the blocked steering.
    bool alarm240Marker = false;
    bool lineOnce = false;
    std::array<std::uint8_t, 2> versions{};

    // The receiver's position set: position, time, direction (bits 0-2 of
    // the mask, from its ISO messages) and the frames 0x51 (bit 3), 0x52.
    std::array<std::uint8_t, 8> part51{};
    std::array<std::uint8_t, 8> part52{};
    std::uint8_t partMask = 0;
    bool setComplete = false;
    std::uint32_t incompleteSets = 0;
    std::uint8_t correctionAge = 0;

    std::uint8_t switchHold = 0;
    std::uint8_t subState = 0;
    std::uint8_t subStateLast = 0;
    std::uint16_t subStateCounter = 0;
    std::uint32_t correctionFrequency = 0;
    bool frequencyReceived = false;

    bool controllerHelmsureStored = false;
    std::uint8_t controllerHelmsure = 0;
    std::uint8_t helmsureAge = 0;
    // Set by the Helmsure value page when its value is to go out.
    bool helmsureSendPending = false;

    bool node28RequestSent = false;
    char hexText[4] = {};
};
StatusState& Status();
void StatusReset();

void HandleRemoteSwitch08();
void HandlePartnerGroup();
void HandleReceiver51();
void HandleReceiver52();
void HandleReceiver53();
void HandleReceiver54();
void HandleRemoteSwitch5E();
void HandleGuidanceSubState();
void HandleCorrectionFrequency();
void HandleSteeringInfo();
void HandleSteeringStatus();

void HelmsureValueSend();

// The counter pages' value fields, 0 to 7 in the order area 1, area 2, trip
// distance, hours since reference 1 and 2, engine hours, service intervals.
void CounterFieldDraw(std::uint8_t field);
// The text and position of a field; false for an unknown field.
bool CounterFieldText(std::uint8_t field, std::uint8_t* text, std::uint16_t& x, std::uint16_t& y);
void AlarmCodesClear(std::uint8_t group);
// The line of a bus address: three digits, two blanks and the known name
// (at most 79 characters); the second line of a two-line name, or "".
void AddressLineText(std::uint8_t address, char line[80], char second[80]);
void AddressLineDraw(std::uint8_t address);
// The text numbers of the status page's rows, top first.
std::array<std::uint16_t, 5> StatusPageTexts();
void StatusPageDraw();
void HexByteText(std::uint8_t value);
void Hex12Text(std::uint16_t value);
