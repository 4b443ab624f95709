#pragma once

#include <cstdint>

class VTMessage;

// What the message handling calls of parts of the terminal that are not
// built yet. Each answers 0 and changes nothing until its part lands.

// The time and date answer to a client's request.
std::uint32_t VTCanSendTimeDate(std::uint32_t destination);
// A parameter write of the display's diagnostic node.
std::uint32_t VTOBDNodeSetParameter(const VTMessage& message);
// A test automation command.
std::uint32_t VTTestHandleCommand(const VTMessage& message);
