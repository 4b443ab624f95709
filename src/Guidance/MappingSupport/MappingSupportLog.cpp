#include "MappingSupport/MappingSupportLog.hpp"

#include "DebugHistory/DebugHistory.hpp"

namespace {

DebugHistory& Registered(const char* name)
{
    // Lives as long as the program: the list of all histories keeps a pointer.
    auto* history = new DebugHistory(name, 1024, true, true);
    DebugHistoryRegister(history);
    return *history;
}

}  // namespace

DebugHistory& GuidanceMappingLog()
{
    static DebugHistory& history = Registered("Guidance Mapping");
    return history;
}

DebugHistory& GuidanceMappingPeriodicLog()
{
    static DebugHistory& history = Registered("Guidance Mapping: Periodic");
    return history;
}
