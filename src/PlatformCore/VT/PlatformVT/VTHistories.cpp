#include "PlatformVT/VTHistories.hpp"

namespace {

DebugHistory& Registered(DebugHistory& history)
{
    DebugHistoryRegister(&history);
    return history;
}

}  // namespace

DebugHistory& VTDebugLog()
{
    static DebugHistory history("TheVT Debug Log", 1024, true, true);
    static DebugHistory& registered = Registered(history);
    return registered;
}

DebugHistory& VTStatusTaskLog()
{
    static DebugHistory history("VTStatusTask status Debug Log", 1024, true, true);
    static DebugHistory& registered = Registered(history);
    return registered;
}

DebugHistory& VTTaskLog()
{
    static DebugHistory history("VTTask status Debug Log", 1024, true, true);
    static DebugHistory& registered = Registered(history);
    return registered;
}

DebugHistory& VTTickLog()
{
    static DebugHistory history("VTTick Debug Log", 1024, true, true);
    static DebugHistory& registered = Registered(history);
    return registered;
}
