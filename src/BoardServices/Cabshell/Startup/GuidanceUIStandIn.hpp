#pragma once

class DebugHistory;
class IPCMessage;

// Until the guidance pages' logic exists, its queue "GdUILogicQ" is served by
// a placeholder that takes every message and logs its type and, for the
// pages' events, the event, in the history "GdUILogicQ stand-in".
void GuidanceUIStandInLogMessage(const IPCMessage& message);
DebugHistory& GuidanceUIStandInLog();
