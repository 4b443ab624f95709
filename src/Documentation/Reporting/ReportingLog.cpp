#include "Reporting/ReportingLog.hpp"

#include <mutex>

#include "DebugHistory/DebugHistory.hpp"

DebugHistory& ReportingLog()
{
    static DebugHistory history("Reporting PDF", 512, true, true);
    static std::once_flag registered;
    std::call_once(registered, [] { DebugHistoryRegister(&history); });
    return history;
}
