#pragma once

#include <string>

#include "CopyDataChannel/CopyDataChannel.hpp"

// The window's debug commands, by id. The argument arrives as UTF-16 and is
// kept as at most 200 8-bit characters. Output goes to the debug console (and
// back to the sender). Returns 1 when the command ran, 0 when it printed its
// usage or the id is not one of the program's.
int OnDebugCommand(unsigned id, const std::string& argument);

int CabshellRunCopyData(const CopyDataCommand& command);
