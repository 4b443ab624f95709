#include "NetworkAccess/NetworkAccessLog.hpp"

#include <mutex>

#include "DebugHistory/DebugHistory.hpp"

DebugHistory& NetworkAccessLog()
{
    static DebugHistory history("Network Access", 1024, true, true);
    static std::once_flag registered;
    std::call_once(registered, [] { DebugHistoryRegister(&history); });
    return history;
}
