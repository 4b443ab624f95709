#pragma once

#include <cstdint>

// The guidance module's parts that the setup pages call after a change of
// mode, slot, track or width, and the request of a track kept by the other
// display.

// Starts the guidance again on the reference of the applied mode.
void GuidanceStateReset();
// The width-dependent guidance values after a new implement width.
void GuidanceWidthRefresh();
// Asks the other display (the guidance partner at 252) for a track it keeps.
void ShareTrackRequest(std::uint8_t track, bool circle);
