#pragma once

class DebugHistory;

// "Network Access": the gateway task's history, registered on first use. The
// debug commands log into it from the window's thread, hence thread-safe.
DebugHistory& NetworkAccessLog();
