#pragma once

#include <cstdint>

// The external lightbar follows the display's night state. The vehicle
// gateway, which drives the lightbar, registers its setter when it starts
// and removes it (null) when it stops; the terminal calls it whenever its
// day/night display changes, and does not link the gateway.
using VTLightbarNightModeFunction = void (*)(std::uint8_t night);
void VTSetLightbarNightModeFunction(VTLightbarNightModeFunction function);
// Calls the registered setter, if any.
void VTTellLightbarNightMode(std::uint8_t night);
