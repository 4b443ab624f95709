#include "CSDR/CSDRLog.hpp"

#include "DebugHistory/DebugHistory.hpp"

DebugHistory* CSDRDebugLog()
{
    // One writer: the current setup data task's thread.
    static DebugHistory s_log("CSDRDebugLog", 2048, false, true);
    return &s_log;
}
