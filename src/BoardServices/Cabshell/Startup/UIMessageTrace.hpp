#pragma once

#include <cstdint>

class DebugHistory;
class IPCMessage;

// The user interface task traces what the guidance business logic tells the
// pages, for the start-up checks and the debug files: each guidance message
// it takes (on "UIKX3Task" or "GdUILogicQ") goes to the history "UIKX3Task
// messages" by name, with its value where the business logic's senders put it; each UI
// support message with its record length and first payload bytes. What the
// guidance map sends it (turning view, AB line layer, coverage fill, map
// layer status, map reference) and each current setup update are logged one
// line each. Other messages are not logged.
void UITraceGuidanceMessage(const IPCMessage& message);
DebugHistory& UITraceLog();
// The code of the last guidance status record logged (0 before the first),
// readable from any thread.
unsigned UITraceLastStatusCode();
// How many current setup updates the user interface task has taken, readable
// from any thread: the first one decides its start page, and operator input
// that comes after it is handled after it.
unsigned UITraceCurrentSetupUpdates();
