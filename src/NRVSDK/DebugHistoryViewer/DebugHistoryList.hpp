#pragma once

#include <functional>
#include <vector>

class DebugHistory;

// The viewer and the DbgHist command address histories by their index in a
// copy of the list of all histories (the one HistoryDumpAllToFile writes).
// The debug-history module owns that list and its lock "ListOfAllLock"; it
// hands them over through an access function installed at start-up.

using DebugHistoryList = std::vector<DebugHistory*>;
using DebugHistoryListAction = std::function<void(const DebugHistoryList& list)>;
// Runs the action on a copy of the list of all while holding the list's lock,
// so that no history of the copy goes away meanwhile.
using DebugHistoryListAccess = void (*)(const DebugHistoryListAction& action);

// Until one is installed the viewer sees an empty list.
void DebugHistoryViewerSetListAccess(DebugHistoryListAccess access);
void DebugHistoryViewerWithList(const DebugHistoryListAction& action);

// One listing line: "%3d. %-32.32s %s\n\r" with ON or OFF.
void DebugHistoryViewerPrintLine(int index, const DebugHistory& history);
