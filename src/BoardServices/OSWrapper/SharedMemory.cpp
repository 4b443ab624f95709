#include "OSWrapper/SharedMemory.hpp"

// First cut: the interface only.
void SharedMemoryListsCreate() {}
void SharedMemoryListsDelete() {}
std::uint32_t SharedData_RegionCreate(const char*, std::uint32_t, bool, std::uint32_t, void*, void*, void**) { return 0; }
std::uint32_t SharedData_RegionFind(const char*) { return 0; }
void* SharedData_RegionAttach(std::uint32_t, std::uint32_t, std::uint32_t) { return nullptr; }
int SharedData_RegionDetach(std::uint32_t, std::uint32_t, std::uint32_t) { return 1; }
int SharedData_RegionDelete(std::uint32_t, std::uint32_t) { return 1; }
int SharedData_RegionAttachCount(std::uint32_t) { return -1; }
std::uint32_t SharedData_PartitionCreate(void*, std::uint32_t) { return 0; }
SMPartition* SharedData_PartitionSetName(std::uint32_t, const char*) { return nullptr; }
void* SharedData_Alloc(std::uint32_t, std::uint32_t) { return nullptr; }
int SharedData_Free(std::uint32_t, void*) { return 1; }
int SharedData_PartitionDelete(std::uint32_t) { return 1; }
void SharedData_PartitionShow() {}
int SharedData_PartitionGetInfo(std::uint32_t, SharedDataPartitionInfo*) { return 1; }
std::uint32_t ProtectionDomainCreate(const char*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                                     const char*, const char*)
{
    return 0;
}
std::uint32_t ProtectionDomainFind(const char*) { return 0; }
int ModuleLoad(const char*) { return 0; }
int ModuleLoadAndRun(const char*) { return 0; }
int ModuleStart(std::uint32_t) { return 1; }
int ModuleUnload(std::uint32_t) { return 0; }
void SetModuleLog(std::uint32_t) {}
