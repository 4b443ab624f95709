/*
 * Raises the busy flag and gives up the collection lock for the scope's lifetime, then takes the
 * lock back before lowering the flag.
 */
#include "BoundaryRecording/CollectionBusyScope.hpp"

#include "BoundaryRecording/BR_BoundaryCollectionAccess.hpp"
#include "OSWrapper/Assert.hpp"

namespace {
constexpr const char* kSource = "ApplicationsCore\\BoundaryRecording\\CollectionBusyScope";
}

CollectionBusyScope::CollectionBusyScope(BR_BoundaryCollectionAccess& access, BoundaryCollectionHandle& handle)
    : access(access), handle(handle)
{
    if (access.IsLocked() == 0)
        AssertionFailed("Access.IsLocked()", kSource, __LINE__);
    // Set before the release, so nobody finds the lock free while the flag is still 0.
    handle.busy.store(1);
    access.Release();
}

CollectionBusyScope::~CollectionBusyScope()
{
    access.Acquire(1);
    handle.busy.store(0);
}
