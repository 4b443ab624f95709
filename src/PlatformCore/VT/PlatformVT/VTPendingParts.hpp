#pragma once

#include <cstdint>

class VTMessage;

// What the message handling calls of parts of the terminal that are not
// built yet. Each answers 0 and changes nothing until its part lands.

// A test automation command.
std::uint32_t VTTestHandleCommand(const VTMessage& message);
