#pragma once

#include <cstdint>

class DebugHistory;
class IPCMessage;

// Until the guidance pages exist, the user interface's placeholder shows what
// the guidance business logic tells the pages: each guidance message it
// receives goes to the history "UIKX3Task stand-in" by name, with its value
// where the business logic's senders put it. It also stands in for the user
// interface's handler router: subscribed at the display services' command
// router, it logs each UI support message (record length and first payload
// bytes). What the guidance map sends it (turning view, AB line layer,
// coverage fill, map layer status, map reference) is logged one line each.
// Other messages are not logged.
void UIStandInLogGuidanceMessage(const IPCMessage& message);
void UIStandInSubscribe(std::uint32_t queue);
DebugHistory& UIStandInLog();
// The code of the last guidance status record logged (0 before the first),
// readable from any thread.
unsigned UIStandInLastStatusCode();
