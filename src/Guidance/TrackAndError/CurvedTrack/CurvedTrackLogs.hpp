#pragma once

class DebugHistory;

// The curve code's histories. They live with the curve code, below the task,
// so that search and navigation log without reaching up to it; the task
// registers them with its own.
DebugHistory& TrackAndErrorCurvedTrackLog();  // "T&E CurvedTrack", 4096 entries
DebugHistory& TrackAndErrorPerformanceLog();  // "T&E Performance", 128 entries, off until enabled
DebugHistory& ABCurvesLog();                  // "ABCurvesLog", 4096 entries: the AB curves mode and its navigator
DebugHistory& CTSpatialInterfaceLog();        // "CTSpatialInterface", 1024 entries
DebugHistory& ABCurvesSpatialInterfaceLog();  // "ABCurvesSpatialInterface", 1024 entries
