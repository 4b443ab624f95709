#pragma once

class DebugHistory;

// A history of the business logic by name (1024 entries), made and
// registered with the list of all histories on first use. The mode objects
// log into their own pair of these.
DebugHistory& BusinessLogicHistory(const char* name);
