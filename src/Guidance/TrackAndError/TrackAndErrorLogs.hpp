#pragma once

class DebugHistory;

// The track-and-error task's periodic history: one group of lines per fix.
// The task registers it when it starts.
DebugHistory& TrackAndErrorPeriodicLog();  // "T&E Periodic", 2048 entries
