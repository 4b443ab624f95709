#pragma once

#include <cstdint>

#include "CANController/CANControllerService.hpp"

namespace testsupport {

// What the bus tools (the file server and task controller clients) share on
// their command lines.

// A number (decimal, or hexadecimal with 0x) of at most max.
bool ToolNumber(const char* text, unsigned long max, unsigned long* out);
// "--udp LOCAL0 PEER0 LOCAL1 PEER1" or "--socketcan IF0 IF1" at argv[i]:
// the controller set up for it and i moved past it. False when neither is
// there in full.
bool ToolBusOption(int argc, char** argv, int& i, CANControllerConfig& controller);
// The OS wrapper, the platform's task rows and the timer service; false
// (with the step's line printed) when the timer service cannot start.
bool ToolStartPlatform();

// Declared in main right after ToolStartPlatform: the timer service's task
// ends before the program's statics go, whichever way main returns.
class ToolPlatformStop {
public:
    ToolPlatformStop() = default;
    ~ToolPlatformStop();
    ToolPlatformStop(const ToolPlatformStop&) = delete;
    ToolPlatformStop& operator=(const ToolPlatformStop&) = delete;
};

}  // namespace testsupport
