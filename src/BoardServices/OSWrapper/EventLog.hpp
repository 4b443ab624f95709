#pragma once

#include <cstdint>

// Control of the device's kernel event log and its capture tool. The host has
// no such log: the commands are accepted, answer that event logging is not
// available and change nothing.

// The WVON, WVOFF and WVSETBUFSZ debug commands. Each prints the answer and
// returns 1.
int WVOn();
int WVOff();
int WVSetBufferSize(std::uint32_t size);

// Called by modules to mark phases and by the start-up settings: nothing is
// recorded and nothing is printed (they run on every start-up and phase).
void WVLogEvent(std::uint32_t eventNumber, ...);
void WVSetZones(std::uint32_t bits);
