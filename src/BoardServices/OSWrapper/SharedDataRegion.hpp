#pragma once

#include "OSWrapper/MemoryPartition.hpp"
#include "OSWrapper/SharedMemory.hpp"
#include "OSWrapper/StatusCodes.hpp"

#include <cstdint>
#include <string>
#include <vector>

// A task's region of shared data: the partitions its data objects are placed
// in. Partitions are added first, then Create makes the region and creates
// them; Destroy (also run by the destructor) removes them again.
class SharedDataRegion {
public:
    SharedDataRegion();
    virtual ~SharedDataRegion();
    SharedDataRegion(const SharedDataRegion&) = delete;
    SharedDataRegion& operator=(const SharedDataRegion&) = delete;

    void SetName(const char* name);
    const std::string& GetName() const { return Name; }
    // A new partition owned by the region, or nullptr.
    MemoryPartition* AddPartition(std::uint32_t objectCount, std::uint32_t objectSize, const char* name);
    // SC_SUCCESS, SC_SD_CREATE_ERROR or the first failing partition's status.
    StatusCode Create();
    StatusCode Destroy();
    std::uint32_t GetRegionId() const { return RegionId; }
    std::uint32_t GetTotalPartitionSizes() const { return TotalPartitionSizes; }

private:
    std::string Name;
    std::uint32_t TotalSize = 0;
    bool NoMemory = true;
    std::uint32_t Option = 0;
    void* VirtualAddress = nullptr;
    void* PhysicalAddress = nullptr;
    std::uint32_t DomainId = SELF_DOMAIN_ID;
    std::uint32_t RegionId = NULL_REGION_ID;
    void* NextAvailableAddress = nullptr;
    std::uint32_t TotalPartitionSizes = 0;
    std::vector<MemoryPartition*> Partitions;
};
