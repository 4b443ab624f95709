#pragma once

#include <cstdint>

class VTMessage;

// The terminal's test automation commands. Automation is not built yet: a
// command answers 0 and changes nothing.
std::uint32_t VTTestHandleCommand(const VTMessage& message);
