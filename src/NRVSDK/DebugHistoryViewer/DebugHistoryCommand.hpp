#pragma once

// The DbgHist console command: lists, dumps, starts and stops histories by
// their index in the list of all ("DbgHist ?" prints the usage). Runs in the
// calling task; output goes to the debug output.
void DebugHistoryCommand(const char* arguments);
