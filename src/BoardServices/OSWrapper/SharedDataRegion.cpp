#include "OSWrapper/SharedDataRegion.hpp"

#include "OSWrapper/Assert.hpp"

#include <new>

namespace {
constexpr const char* kSourcePath = "BoardServices\\OSWrapper\\SharedDataRegion";
}

SharedDataRegion::SharedDataRegion() = default;

SharedDataRegion::~SharedDataRegion()
{
    Destroy();
}

void SharedDataRegion::SetName(const char* name)
{
    Name = name != nullptr ? name : "";
}

MemoryPartition* SharedDataRegion::AddPartition(std::uint32_t objectCount, std::uint32_t objectSize,
                                                const char* name)
{
    if (objectCount == 0)
        AssertionFailed("objectCount > 0", kSourcePath, __LINE__);
    if (objectSize == 0)
        AssertionFailed("objectSize > 0", kSourcePath, __LINE__);
    if (DomainId != SELF_DOMAIN_ID)
        return nullptr;
    auto* partition = new (std::nothrow) MemoryPartition(objectCount, objectSize, name);
    if (partition == nullptr) {
        AssertionFailed("NULL != partition", kSourcePath, __LINE__);
        return nullptr;
    }
    TotalPartitionSizes += partition->GetSize();
    Partitions.push_back(partition);
    return partition;
}

StatusCode SharedDataRegion::Create()
{
    if (TotalPartitionSizes == 0) {
        AssertionFailed("TotalPartitionSizes > 0", kSourcePath, __LINE__);
        return SC_SD_CREATE_ERROR;
    }
    TotalSize = TotalPartitionSizes;
    if (RegionId != NULL_REGION_ID)
        return SC_SD_CREATE_ERROR;
    RegionId = SharedData_RegionCreate(Name.c_str(), TotalSize, NoMemory, Option, VirtualAddress,
                                       PhysicalAddress, nullptr);
    if (RegionId == NULL_REGION_ID) {
        AssertionFailed("NULL_REGION_ID != RegionId", kSourcePath, __LINE__);
        return SC_SD_CREATE_ERROR;
    }

    if (DomainId == NULL_DOMAIN_ID)
        AssertionFailed("DOMAIN_ID(NULL) != domainId", kSourcePath, __LINE__);
    void* addr = SharedData_RegionAttach(SELF_DOMAIN_ID, RegionId);
    if (addr == nullptr)
        AssertionFailed("NULL_SHARED_MEM_ADDR != addr", kSourcePath, __LINE__);
    if (NextAvailableAddress == nullptr && DomainId == SELF_DOMAIN_ID)
        NextAvailableAddress = addr;

    // Every partition is created at the same address: with no memory of its
    // own the region's address is its id, which ties each partition to it.
    StatusCode status = SC_SUCCESS;
    for (MemoryPartition* partition : Partitions) {
        status = partition->Create(NextAvailableAddress);
        partition->SetRegionId(RegionId);
        if (status != SC_SUCCESS) {
            AssertionFailed("SC_SUCCESS == status", kSourcePath, __LINE__);
            break;
        }
    }
    return status;
}

StatusCode SharedDataRegion::Destroy()
{
    for (MemoryPartition* partition : Partitions)
        delete partition;
    Partitions.clear();
    TotalPartitionSizes = 0;
    // A region that was never created has nothing to detach or delete; going
    // to the lower layer anyway would report errors (and, outside the
    // wrapper's lifetime, stop the task) for every task object that never ran.
    if (RegionId == NULL_REGION_ID)
        return SC_SUCCESS;
    int detachStatus = SharedData_RegionDetach(SELF_DOMAIN_ID, RegionId);
    if (SharedData_RegionDelete(RegionId) == SHARED_MEM_STATUS_OK) {
        RegionId = NULL_REGION_ID;
        NextAvailableAddress = nullptr;
        return SC_SUCCESS;
    }
    return detachStatus != SHARED_MEM_STATUS_OK ? SC_SD_DETACH_ERROR : SC_SUCCESS;
}
