#pragma once

#include "CurvedTrack/CurvedTrackLogs.hpp"

class DebugHistory;

// The track-and-error task's periodic history: one group of lines per fix.
// The task registers it when it starts.
DebugHistory& TrackAndErrorPeriodicLog();  // "T&E Periodic", 2048 entries
// The task's event history: commands, mode changes, settings.
DebugHistory& TrackAndErrorLog();  // "T&E", 1024 entries
// The path classes' history: the path manager's mode changes and resets and
// the extent path creator's work. Registered with the task's other histories.
DebugHistory& PathHandlingLog();  // "PathHandling", 1024 entries
DebugHistory& TrackAndErrorCircleTrackLog();  // "T&E CircleTrack", 1024 entries
DebugHistory& HeadlandTransitionLog();        // "Headland Transition Monitor", 1024 entries
DebugHistory& PassableTransitionLog();        // "Passable Transition Monitor", 1024 entries
DebugHistory& ImplementGuidanceLog();         // "ImpGuid", 1024 entries: implement guidance on curves
DebugHistory& BoundaryRegionFinderLog();      // "Boundary Region Finder", 32 entries
DebugHistory& CollisionDetectionLog();        // "Collision Detection", 1024 entries
// Registers the histories above once per program, whichever task comes first.
void RegisterTrackAndErrorLogs();
