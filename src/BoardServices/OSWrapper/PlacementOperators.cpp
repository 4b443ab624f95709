#include "OSWrapper/PlacementOperators.hpp"

#include "OSWrapper/Assert.hpp"

void* operator new(std::size_t size, MemoryPartition& partition) noexcept
{
    return partition.Alloc(static_cast<std::uint32_t>(size));
}

void* operator new[](std::size_t size, MemoryPartition& partition) noexcept
{
    return partition.Alloc(static_cast<std::uint32_t>(size));
}

void operator delete(void*, MemoryPartition&) noexcept
{
    AssertionFailed("0", "BoardServices\\OSWrapper\\PlacementOperators", __LINE__);
}

void operator delete[](void*, MemoryPartition&) noexcept
{
    AssertionFailed("0", "BoardServices\\OSWrapper\\PlacementOperators", __LINE__);
}
