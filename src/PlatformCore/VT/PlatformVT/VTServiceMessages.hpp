#pragma once

#include <cstdint>

class DateTime;
class VTMessage;

// The ISO 11783 service messages the terminal's nodes send besides the
// VT-to-ECU traffic. The receive side's handlers are in VTCanHandlers.hpp.

// The operator's language, formats and units (PGN 0xFE0F) on each enabled
// bus. 1.
std::uint32_t VTCanSendLanguageCommand();
// Answers a time and date request (the 0x28 message its request handler
// posted): 0 sent, 1 when the clock or the offsets give no valid message.
std::uint32_t VTCanSendTimeDate(const VTMessage& request);
// The Time/Date message (PGN 0xFEE6) for a local date and time, the
// millisecond tick that gives the quarter second and the local offsets;
// false, with nothing written, when a field would leave its range.
bool VTBuildTimeDate(const DateTime& now, std::uint32_t tickMs, std::int32_t hourOffset, std::int32_t minuteOffset,
                     std::uint8_t out[8]);
// ISO 11783-9 Maintain Power asking to keep ECU power, from the
// implement-bus node.
void VTCanSendMaintainPower();
// Maintain Power requests to keep ECU power received from other nodes so far.
std::uint32_t VTCanGetMaintainPowerCount();
// The terminal's brightness for the cab's other displays (PGN 0xFDCC).
std::uint32_t VTCanSendNetworkBrightness(std::uint32_t percent);
