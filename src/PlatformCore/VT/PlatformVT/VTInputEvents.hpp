#pragma once

#include <cstdint>

// Operator input posted to the terminal's first stage as proprietary events
// of the active pool.

// Key event carrying the bus (byte 6) and the requester's source address
// (byte 7), as a print-screen request from the bus needs.
void VTPostKeyEventFor(std::uint32_t keyCode, std::uint8_t bus, std::uint8_t sourceAddress);
