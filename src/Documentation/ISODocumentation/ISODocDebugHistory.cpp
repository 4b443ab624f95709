#include "ISODocumentation/ISODocDebugHistory.hpp"

#include <mutex>

#include "DebugHistory/DebugHistory.hpp"

DebugHistory& ISODocLog()
{
    static DebugHistory history("ISODoc BL", 512, true, true);
    static std::once_flag registered;
    std::call_once(registered, [] { DebugHistoryRegister(&history); });
    return history;
}
