#pragma once

#include "OSWrapper/MemoryPartition.hpp"

#include <cstddef>

// Places an object in a partition: new (partition) T(...), nullptr when the
// partition is exhausted (the allocation does not throw). To remove it the
// owner calls its destructor and then partition.Free(object).
void* operator new(std::size_t size, MemoryPartition& partition) noexcept;
void* operator new[](std::size_t size, MemoryPartition& partition) noexcept;
// Run only when a constructor fails during such a new: reports and frees nothing.
void operator delete(void* block, MemoryPartition& partition) noexcept;
void operator delete[](void* block, MemoryPartition& partition) noexcept;
