#include "TrackAndError/TrackAndErrorLogs.hpp"

#include "DebugHistory/DebugHistory.hpp"

// Written only from the track-and-error task's thread.
DebugHistory& TrackAndErrorPeriodicLog()
{
    static DebugHistory s_log("T&E Periodic", 2048, false, true);
    return s_log;
}

DebugHistory& PathHandlingLog()
{
    static DebugHistory s_log("PathHandling", 1024, false, true);
    return s_log;
}

DebugHistory& TrackAndErrorLog()
{
    static DebugHistory s_log("T&E", 1024, false, true);
    return s_log;
}
