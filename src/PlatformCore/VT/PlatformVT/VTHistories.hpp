#pragma once

#include "DebugHistory/DebugHistory.hpp"

// The terminal's debug histories, registered on first use.
DebugHistory& VTDebugLog();       // "TheVT Debug Log"
DebugHistory& VTStatusTaskLog();  // "VTStatusTask status Debug Log"
DebugHistory& VTTaskLog();        // "VTTask status Debug Log"
DebugHistory& VTTickLog();        // "VTTick Debug Log"
