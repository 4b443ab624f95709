#include "OSWrapper/EventLog.hpp"

#include "OSWrapper/DebugPrint.hpp"

int WVOn()
{
    DebugPrintf("WVON: event logging is not available on this platform.\r\n");
    return 1;
}

int WVOff()
{
    DebugPrintf("WVOFF: event logging is not available on this platform.\r\n");
    return 1;
}

int WVSetBufferSize(std::uint32_t)
{
    DebugPrintf("WVSETBUFSZ: event logging is not available on this platform.\r\n");
    return 1;
}

void WVLogEvent(std::uint32_t, ...) {}

void WVSetZones(std::uint32_t) {}
