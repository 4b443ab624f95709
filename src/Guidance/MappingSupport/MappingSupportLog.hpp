#pragma once

class DebugHistory;

// "Guidance Mapping" keeps the task's events, "Guidance Mapping: Periodic"
// what happens every guidance cycle or map point, so that a burst of cycles
// does not push the events out. Registered on first use.
DebugHistory& GuidanceMappingLog();
DebugHistory& GuidanceMappingPeriodicLog();
