#pragma once

#include <cstdint>

// The terminal's link to the CCD bus: the cab's dimmer (message 0x69) and
// light switch (0xBC) become the proprietary network brightness events
// (0x24, origin 1) of the second stage, and the operator's brightness changes
// go back to the dimmer as steps. The receive thread is task "VTCCD" on the
// queue "VTCCDRxQ".
void VTCCDStart();
void VTCCDStop();
// The change from previous to requested percent, as one or two steps of the
// dimmer; nothing while the previous level is unknown (-1).
void VTCCDSendBrightness(std::int32_t requested, std::int32_t previous);
// The event a received CCD message becomes, written into event (4 bytes);
// false when it carries none.
bool VTCCDTranslate(const std::uint8_t* message, std::uint32_t length, std::uint8_t event[4]);
