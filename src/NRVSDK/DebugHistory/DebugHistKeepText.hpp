#pragma once

#include <cstddef>
#include <string_view>

// A copy of text that lives as long as the program, for a "%s" argument built
// at run time (a path, a unit read from a file, a designator a peer sent): an
// entry keeps only the pointer, and the caller's own text may be gone or
// overwritten by the time the history is dumped. Equal texts share one copy.
// Once DEBUG_HIST_KEPT_TEXT_LIMIT bytes are kept, a text not kept yet comes
// back as DEBUG_HIST_TEXT_NOT_KEPT, so outside input cannot grow memory
// without end. Safe from any task.
//
//     DebugHistoryLog(&log, "Could not delete %s", DebugHistoryKeepText(path));
constexpr std::size_t DEBUG_HIST_KEPT_TEXT_LIMIT = 64 * 1024;
inline constexpr char DEBUG_HIST_TEXT_NOT_KEPT[] = "(text not kept)";
const char* DebugHistoryKeepText(std::string_view text);
