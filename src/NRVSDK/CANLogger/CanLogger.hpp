#pragma once

#include <cstdint>

class DebugHistory;

// Records every CAN frame the stack receives, the display's own frames
// included (seen through the controller's loop-back), into the debug history
// "CanSniff Log". on = 1 starts, 0 stops.
void CanLogger(std::uint32_t on);

// The history, null until the first CanLogger call created it.
DebugHistory* CanLoggerHistory();
