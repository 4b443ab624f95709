#include "DebugHistoryViewer/DebugHistoryList.hpp"

#include <atomic>

#include "DebugHistory/DebugHistory.hpp"
#include "OSWrapper/DebugPrint.hpp"

namespace {
std::atomic<DebugHistoryListAccess> g_access{nullptr};
}

void DebugHistoryViewerSetListAccess(DebugHistoryListAccess access)
{
    g_access.store(access);
}

void DebugHistoryViewerWithList(const DebugHistoryListAction& action)
{
    if (DebugHistoryListAccess access = g_access.load())
        access(action);
    else
        action(DebugHistoryList{});
}

void DebugHistoryViewerPrintLine(int index, const DebugHistory& history)
{
    DebugPrintf("%3d. %-32.32s %s\n\r", index, history.GetName(), history.IsEnabled() ? "ON" : "OFF");
}
