#pragma once

#include <cstdint>

#include "BoundaryRecording/BoundaryCollectionHandle.hpp"

class BR_BoundaryCollection;

// Scoped access to the boundary collection: it tries once, at construction,
// and never waits out the recording task's long work unless forced. A reader
// that gets no collection skips its work for this time; whatever it keeps
// from the collection it copies before the access ends.
class BR_BoundaryCollectionAccess {
public:
    BR_BoundaryCollectionAccess(BoundaryCollectionHandle* handle, std::uint32_t force);
    virtual ~BR_BoundaryCollectionAccess();
    BR_BoundaryCollectionAccess(const BR_BoundaryCollectionAccess&) = delete;
    BR_BoundaryCollectionAccess& operator=(const BR_BoundaryCollectionAccess&) = delete;

    // None unless held.
    BR_BoundaryCollection* GetCollection() const;
    std::uint8_t IsLocked() const { return held; }

    StatusCode Acquire() { return Acquire(force); }
    StatusCode Acquire(std::uint32_t forced);
    StatusCode Release();

private:
    BoundaryCollectionHandle* handle;
    std::uint32_t force;
    std::uint8_t held = 0;
};
