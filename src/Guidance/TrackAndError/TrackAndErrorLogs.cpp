/*
 * Holds the debug histories of the track-and-error task and its helpers, each as a function-local
 * static that is built on the first call and then handed out by reference. Construction waits for
 * first use, so callers need no start-up order, and C++ makes that first call thread-safe.
 * RegisterTrackAndErrorLogs passes these histories, together with the curved-track ones, to the
 * debug history registry.
 */
#include "TrackAndError/TrackAndErrorLogs.hpp"

#include "DebugHistory/DebugHistory.hpp"

#include <mutex>

// Written only from the track-and-error task's thread.
DebugHistory& TrackAndErrorPeriodicLog()
{
    static DebugHistory s_log("T&E Periodic", 2048, false, true);
    return s_log;
}

DebugHistory& PathHandlingLog()
{
    static DebugHistory s_log("PathHandling", 1024, false, true);
    return s_log;
}

DebugHistory& TrackAndErrorLog()
{
    static DebugHistory s_log("T&E", 1024, false, true);
    return s_log;
}

DebugHistory& TrackAndErrorCircleTrackLog()
{
    static DebugHistory s_log("T&E CircleTrack", 1024, false, true);
    return s_log;
}

DebugHistory& HeadlandTransitionLog()
{
    static DebugHistory s_log("Headland Transition Monitor", 1024, false, true);
    return s_log;
}

DebugHistory& PassableTransitionLog()
{
    static DebugHistory s_log("Passable Transition Monitor", 1024, false, true);
    return s_log;
}

DebugHistory& ImplementGuidanceLog()
{
    static DebugHistory s_log("ImpGuid", 1024, false, true);
    return s_log;
}

DebugHistory& BoundaryRegionFinderLog()
{
    static DebugHistory s_log("Boundary Region Finder", 32, false, true);
    return s_log;
}

DebugHistory& CollisionDetectionLog()
{
    static DebugHistory s_log("Collision Detection", 1024, false, true);
    return s_log;
}

void RegisterTrackAndErrorLogs()
{
    // A task built again (a new boot in the same program, or a test) must not
    // list a history twice.
    static std::once_flag registered;
    std::call_once(registered, [] {
        // Taking the addresses calls each accessor, so a history that nothing has logged to yet is
        // built here. The pointers to the histories above stay good until the program exits,
        // because the objects are statics.
        for (DebugHistory* log : {&TrackAndErrorLog(), &TrackAndErrorPeriodicLog(), &TrackAndErrorCurvedTrackLog(),
                                  &TrackAndErrorCircleTrackLog(),
                                  &TrackAndErrorPerformanceLog(), &ABCurvesLog(), &PathHandlingLog(),
                                  &HeadlandTransitionLog(), &PassableTransitionLog(), &ImplementGuidanceLog(),
                                  &BoundaryRegionFinderLog(), &CollisionDetectionLog()})
            DebugHistoryRegister(log);
    });
}
