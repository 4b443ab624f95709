/*
 * Each accessor builds its history as a function-local static on the first call and registers it
 * through a once_flag, so concurrent first calls still register it once.
 */
#include "BoundaryRecording/BR_DebugHistories.hpp"

#include <mutex>

#include "DebugHistory/DebugHistory.hpp"

DebugHistory& BR_GpsPositionLog()
{
    static DebugHistory history("BR Gps Position Log", 1024, true, true);
    static std::once_flag registered;
    std::call_once(registered, [] { DebugHistoryRegister(&history); });
    return history;
}

DebugHistory& BR_DebugHistory()
{
    static DebugHistory history("BR Debug History", 256, true, true);
    static std::once_flag registered;
    std::call_once(registered, [] { DebugHistoryRegister(&history); });
    return history;
}
