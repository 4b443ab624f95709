#include "TestSupport/PartitionBytes.hpp"

#include <gtest/gtest.h>

#include "OSWrapper/SharedMemory.hpp"

namespace testsupport {

std::uint32_t PartitionFreeBytes(const MemoryPartition& partition)
{
    SharedDataPartitionInfo info{};
    EXPECT_EQ(SharedData_PartitionGetInfo(partition.GetPartitionId(), &info), SHARED_MEM_STATUS_OK)
        << partition.GetName();
    return info.bytesFree;
}

} // namespace testsupport
