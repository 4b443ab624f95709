#include "GPSDecode/GPSDecodeLogs.hpp"

#include "DebugHistory/DebugHistory.hpp"

// All are written from the decode task's loop and its CAN and serial receive
// paths, so each is thread-safe.
DebugHistory& GpsDMainLog()
{
    static DebugHistory s_log("GpsD Main Log", 256, true, true);
    return s_log;
}

DebugHistory& GpsDCANLog()
{
    static DebugHistory s_log("GpsD CAN Log", 256, true, true);
    return s_log;
}

DebugHistory& GpsDSerialLog()
{
    static DebugHistory s_log("GpsD Serial Log", 256, true, true);
    return s_log;
}

DebugHistory& GpsDPeriodicLog()
{
    static DebugHistory s_log("GpsD Periodic Log", 2056, true, true);
    return s_log;
}
