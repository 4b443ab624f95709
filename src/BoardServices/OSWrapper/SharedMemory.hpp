#pragma once

#include <cstdint>

// Shared data regions and memory partitions by numeric id. All tasks share one
// process, so a region is bookkeeping and a partition is a budget of bytes
// drawn from the heap, with a free count and a low-water mark.
// Results are SHARED_MEM_STATUS_OK (0) or SHARED_MEM_STATUS_ERROR (1) unless
// said otherwise.

constexpr int SHARED_MEM_STATUS_OK = 0;
constexpr int SHARED_MEM_STATUS_ERROR = 1;

constexpr std::uint32_t NULL_REGION_ID = 0;
constexpr std::uint32_t NULL_PARTITION_ID = 0;
constexpr std::uint32_t NULL_DOMAIN_ID = 0;
// The domain a task attaches to its own region with.
constexpr std::uint32_t SELF_DOMAIN_ID = 0xFFFFFFF0u;

// The new region id, or 0. Without a physical address, a no-memory region
// gets its id as a token address (no storage), otherwise size bytes of heap.
std::uint32_t SharedData_RegionCreate(const char* name, std::uint32_t size, bool noMemory,
                                      std::uint32_t option, void* virtualAddress, void* physicalAddress,
                                      void** out);
std::uint32_t SharedData_RegionFind(const char* name);
// Adds one attach entry of domain; the region's address, or nullptr.
void* SharedData_RegionAttach(std::uint32_t domain, std::uint32_t regionId, std::uint32_t unused = 0);
// Removes one attach entry of domain: 0, or 1 for an unknown region.
int SharedData_RegionDetach(std::uint32_t domain, std::uint32_t regionId, std::uint32_t unused = 0);
int SharedData_RegionDelete(std::uint32_t regionId, std::uint32_t unused = 0);
// The number of attach entries, or -1 for an unknown region.
int SharedData_RegionAttachCount(std::uint32_t regionId);
// The size the region was created with; 0 for an unknown region or one
// without storage. A reader of a region filled by someone else checks it
// before it copies.
std::uint32_t SharedData_RegionSize(std::uint32_t regionId);

struct SMPartition;
// A new partition id, or 0. An address equal to a region's id places the
// partition in that region.
std::uint32_t SharedData_PartitionCreate(void* address, std::uint32_t size);
SMPartition* SharedData_PartitionSetName(std::uint32_t partitionId, const char* name);
void* SharedData_Alloc(std::uint32_t partitionId, std::uint32_t size);
int SharedData_Free(std::uint32_t partitionId, void* block);
int SharedData_PartitionDelete(std::uint32_t partitionId);
void SharedData_PartitionShow();

struct SharedDataPartitionInfo {
    std::uint32_t poolSize;
    std::uint32_t bytesFree;
    std::uint32_t lowestFree;
    std::uint32_t regionId; // 0 for a partition without a region
};
// 0 and the partition's counters, or 1 for an unknown partition.
int SharedData_PartitionGetInfo(std::uint32_t partitionId, SharedDataPartitionInfo* info);

// Protection domains and the module log: kept for the debug commands; the
// module operations only write their log lines.
std::uint32_t ProtectionDomainCreate(const char* name, std::uint32_t attribute1, std::uint32_t attribute2,
                                     std::uint32_t attribute3, std::uint32_t attribute4, const char* text1,
                                     const char* text2);
std::uint32_t ProtectionDomainFind(const char* name);
int ModuleLoad(const char* name);
int ModuleLoadAndRun(const char* name);
int ModuleStart(std::uint32_t moduleId);
int ModuleUnload(std::uint32_t moduleId);
// The module-log switch (initially 2); 0 silences the lines above.
void SetModuleLog(std::uint32_t value);
