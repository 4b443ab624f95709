#pragma once

#include <atomic>
#include <cstdio>
#include <functional>
#include <string_view>

#include "DebugHistory/DebugHistory.hpp"

// Receives every IPC log line formatted, with the history it went to; for the
// debug console and tests. An empty function removes it. Returns the previous.
using IPCLogObserver = std::function<void(std::string_view history, std::string_view line)>;
IPCLogObserver IPCSetLogObserver(IPCLogObserver observer);

namespace ipclog_detail {
extern std::atomic<bool> g_observed;
void Notify(std::string_view history, const char* line);

template <typename... Args>
void Observe(std::string_view history, const char* format, Args... args)
{
    if (!g_observed.load(std::memory_order_acquire))
        return;
    char line[512];
    if constexpr (sizeof...(Args) == 0)
        std::snprintf(line, sizeof(line), "%s", format);
    else
        std::snprintf(line, sizeof(line), format, args...);
    Notify(history, line);
}
}  // namespace ipclog_detail

// The IPC layer logs its task life and rejected messages to the "IPC Debug"
// history and its failures to the "Severe Log" (which also prints at once).
// String arguments must be constant texts: histories keep the raw words and
// format only when dumped.
template <typename... Args>
void IPCDebugLog(const char* format, Args... args)
{
    DebugHistoryLog(DebugHistoryIPCDebug(), format, args...);
    ipclog_detail::Observe("IPC Debug", format, args...);
}

template <typename... Args>
void IPCSevereLog(const char* format, Args... args)
{
    DebugHistoryLog(DebugHistorySevereLog(), format, args...);
    ipclog_detail::Observe("Severe Log", format, args...);
}
