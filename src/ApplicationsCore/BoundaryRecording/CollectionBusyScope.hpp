#pragma once

class BR_BoundaryCollectionAccess;
struct BoundaryCollectionHandle;

// Lets the recording task run slow work on its collection (simplifying,
// saving, loading) with the collection lock given up: ordinary readers are
// refused at once meanwhile instead of stalling the guidance cycle, forced
// readers still get in. The task takes its access back, forced, at the end.
class CollectionBusyScope {
public:
    CollectionBusyScope(BR_BoundaryCollectionAccess& access, BoundaryCollectionHandle& handle);
    virtual ~CollectionBusyScope();
    CollectionBusyScope(const CollectionBusyScope&) = delete;
    CollectionBusyScope& operator=(const CollectionBusyScope&) = delete;

private:
    BR_BoundaryCollectionAccess& access;
    BoundaryCollectionHandle& handle;
};
