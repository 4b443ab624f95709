#pragma once

#include <string>

#include "CopyDataChannel/CopyDataChannel.hpp"

// The window's debug commands, by id. The argument arrives as UTF-16 and is
// kept as at most 200 8-bit characters. Output goes to the debug console.
int OnDebugCommand(unsigned id, const std::string& argument);

// The simulated board's own command ("board ignition on|off"), sent by the
// shell stand-in; the debug-command library never sends it.
constexpr unsigned kBoardSimulationCommand = 1000;
int CabshellRunCopyData(const CopyDataCommand& command);
