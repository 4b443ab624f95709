#include "CurvedTrack/CurvedTrackLogs.hpp"

#include "DebugHistory/DebugHistory.hpp"

// Written only from the track-and-error task's thread.
DebugHistory& TrackAndErrorCurvedTrackLog()
{
    static DebugHistory s_log("T&E CurvedTrack", 4096, false, true);
    return s_log;
}

DebugHistory& TrackAndErrorPerformanceLog()
{
    static DebugHistory s_log("T&E Performance", 128, false, false);
    return s_log;
}

DebugHistory& ABCurvesLog()
{
    static DebugHistory s_log("ABCurvesLog", 4096, false, true);
    return s_log;
}

// The storages' own: the first object of each registers it.
DebugHistory& CTSpatialInterfaceLog()
{
    static DebugHistory s_log("CTSpatialInterface", 1024, true, true);
    return s_log;
}

DebugHistory& ABCurvesSpatialInterfaceLog()
{
    static DebugHistory s_log("ABCurvesSpatialInterface", 1024, true, true);
    return s_log;
}
