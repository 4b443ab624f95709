#pragma once

#include <atomic>
#include <cstdint>

#include "OSWrapper/MutualExclusionSemaphore.hpp"

class BR_BoundaryCollection;

// What other tasks are given to reach the boundary recording task's
// collection (its address travels in MT_BOUNDARY_DATA_CHANGED). The key lock
// is held only for the short hand-over of the collection lock and the busy
// flag; it is always taken before the collection lock, never inside it.
struct BoundaryCollectionHandle {
    BR_BoundaryCollection* collection = nullptr;
    MutualExclusionSemaphore collectionLock{"BR_BoundaryCollectionMutex"};
    MutualExclusionSemaphore keyLock{"BR_BoundaryKeyMutex"};
    // 1 while the task works on the collection without its lock: ordinary
    // readers are refused at once instead of waiting through the work.
    std::atomic<std::uint8_t> busy{0};
};

// Sent to the boundary recording task's subscribers after every change of
// the collection: the handle's address at byte 24 (every task shares one
// address space; pointer-wide, laid out as a data-object update).
constexpr std::uint32_t MT_BOUNDARY_DATA_CHANGED = 0x0201004C;
