#pragma once

#include <string>

#include "CopyDataChannel/CopyDataChannel.hpp"

// The window's debug commands, by id. The argument arrives as UTF-16 and is
// kept as at most 200 8-bit characters. Output goes to the debug console.
int OnDebugCommand(unsigned id, const std::string& argument);
int CabshellRunCopyData(const CopyDataCommand& command);
