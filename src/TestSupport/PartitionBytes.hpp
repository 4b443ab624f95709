#pragma once

#include <cstdint>

#include "OSWrapper/MemoryPartition.hpp"

namespace testsupport {

// The bytes a partition has left: what a test compares before and after
// placing and releasing records, to see that nothing was lost or leaked.
std::uint32_t PartitionFreeBytes(const MemoryPartition& partition);

} // namespace testsupport
