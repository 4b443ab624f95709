#include "BoomSectionControl/BSCDebugHistory.hpp"

#include <mutex>

#include "DebugHistory/DebugHistory.hpp"

DebugHistory& BSC_DebugHistory()
{
    static DebugHistory history("Boom Section Control", 1024, true, true);
    static std::once_flag registered;
    std::call_once(registered, [] { DebugHistoryRegister(&history); });
    return history;
}
