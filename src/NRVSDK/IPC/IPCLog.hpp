#pragma once

#include <functional>
#include <string_view>

// The IPC layer logs its task life and rejected messages to the "IPC Debug"
// history and its failures to the "Severe Log". String arguments must be
// constant texts: histories keep the raw words and format only when dumped.
void IPCDebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void IPCSevereLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Receives every IPC log line formatted, with the history it went to; for the
// debug console and tests. An empty function removes it. Returns the previous.
using IPCLogObserver = std::function<void(std::string_view history, std::string_view line)>;
IPCLogObserver IPCSetLogObserver(IPCLogObserver observer);
