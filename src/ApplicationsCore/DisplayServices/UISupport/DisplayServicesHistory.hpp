#pragma once

class DebugHistory;

// "Display Services": the history of the display services task and of its
// command router (1024 entries, thread-safe), created at program start.
DebugHistory& DisplayServicesHistory();
