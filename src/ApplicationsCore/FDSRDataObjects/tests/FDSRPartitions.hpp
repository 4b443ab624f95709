#pragma once

#include <gtest/gtest.h>

#include "FDSRDataObjects/FDSRIds.hpp"
#include "OSWrapper/MemoryPartition.hpp"
#include "OSWrapper/SharedDataRegion.hpp"
#include "TestSupport/PartitionBytes.hpp"

// The documentation task's region as tests need it: two partitions of five
// 30720-byte objects, and what each had free before the test placed anything.
class FDSRPartitions : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_region.SetName("FdFDSRTestRegion");
        m_config =
            m_region.AddPartition(FDSR_DATA_OBJECT_COPY_COUNT, FDSR_DATA_OBJECT_PARTITION_SIZE, "FdFDSRConfigPart");
        m_runtime =
            m_region.AddPartition(FDSR_DATA_OBJECT_COPY_COUNT, FDSR_DATA_OBJECT_PARTITION_SIZE, "FdFDSRRuntimePart");
        ASSERT_EQ(m_region.Create(), SC_SUCCESS);
        m_configBaseline = testsupport::PartitionFreeBytes(*m_config);
        m_runtimeBaseline = testsupport::PartitionFreeBytes(*m_runtime);
    }

    std::uint32_t ConfigFree() const { return testsupport::PartitionFreeBytes(*m_config); }
    std::uint32_t RuntimeFree() const { return testsupport::PartitionFreeBytes(*m_runtime); }

    SharedDataRegion m_region;
    MemoryPartition* m_config = nullptr;
    MemoryPartition* m_runtime = nullptr;
    std::uint32_t m_configBaseline = 0;
    std::uint32_t m_runtimeBaseline = 0;
};
