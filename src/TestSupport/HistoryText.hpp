#pragma once

#include <string>

class DebugHistory;

namespace testsupport {

// A history as its dump file shows it, through the history's own writer.
std::string HistoryText(DebugHistory& history);

} // namespace testsupport
