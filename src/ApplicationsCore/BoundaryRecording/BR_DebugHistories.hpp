#pragma once

class DebugHistory;

// The boundary recording's histories, registered on first use.
// "BR Gps Position Log": the recorder's state changes and recorded points.
DebugHistory& BR_GpsPositionLog();
// "BR Debug History": the recording task's own log.
DebugHistory& BR_DebugHistory();
