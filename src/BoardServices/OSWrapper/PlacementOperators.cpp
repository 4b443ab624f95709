#include "OSWrapper/PlacementOperators.hpp"

#include "OSWrapper/Assert.hpp"
#include "OSWrapper/TaskDB.hpp"

void* operator new(std::size_t size, MemoryPartition& partition) noexcept
{
    return partition.Alloc(static_cast<std::uint32_t>(size));
}

void* operator new[](std::size_t size, MemoryPartition& partition) noexcept
{
    return partition.Alloc(static_cast<std::uint32_t>(size));
}

// A constructor stopped by a failed check of its task (which unwinds the
// task) was reported by that check already; its block goes back, so that the
// partition is whole when its owner deletes it.
void operator delete(void* block, MemoryPartition& partition) noexcept
{
    if (TaskDBCurrentTaskEnding())
        partition.Free(block);
    else
        AssertionFailed("0", "BoardServices\\OSWrapper\\PlacementOperators", __LINE__);
}

void operator delete[](void* block, MemoryPartition& partition) noexcept
{
    if (TaskDBCurrentTaskEnding())
        partition.Free(block);
    else
        AssertionFailed("0", "BoardServices\\OSWrapper\\PlacementOperators", __LINE__);
}
