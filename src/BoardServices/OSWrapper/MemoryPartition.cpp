/*
 * Sets up a fixed budget of shared memory and hands out blocks from it through the SharedData
 * functions. The constructor only works out the size; Create must succeed before Alloc or Free can
 * be used, and without an address it needs the domain and region ids set first. PartitionId ties
 * the methods together: it is set by Create, tested by Alloc and Free, and cleared by Delete.
 */
#include "OSWrapper/MemoryPartition.hpp"

#include "OSWrapper/Assert.hpp"
#include "OSWrapper/SharedMemory.hpp"

namespace {
constexpr const char* kSourcePath = "BoardServices\\OSWrapper\\MemoryPartition";
}

MemoryPartition::MemoryPartition(std::uint32_t objectCount, std::uint32_t objectSize, const char* name)
    : Name(name != nullptr ? name : ""), ObjectCount(objectCount), ObjectSize(objectSize)
{
    if (objectCount == 0)
        AssertionFailed("objectCount > 0", kSourcePath, __LINE__);
    if (objectSize == 0)
        AssertionFailed("objectSize > 0", kSourcePath, __LINE__);
    Size = SizeFor(objectCount, objectSize);
}

MemoryPartition::~MemoryPartition()
{
    // A partition never created, or already deleted, has no id and is skipped.
    if (PartitionId != NULL_PARTITION_ID)
        Delete();
}

// Each object is charged its size rounded up to 8 plus an 8-byte heap header;
// 328 bytes cover the partition's own bookkeeping.
std::uint32_t MemoryPartition::SizeFor(std::uint32_t objectCount, std::uint32_t objectSize)
{
    // Adding 7 and clearing the low three bits rounds up: 10 objects of 20 bytes cost 10 x (24 +
    // 8) + 328 = 648 bytes.
    return objectCount * (((objectSize + 7u) & ~7u) + 8u) + 328u;
}

StatusCode MemoryPartition::Create(void* address)
{
    // Tested before BaseAddress is touched, so a repeated Create leaves the live partition as it
    // was; after Delete, Create may run again.
    if (PartitionId != NULL_PARTITION_ID) {
        AssertionFailed("NULL_PARTITION_ID == PartitionId", kSourcePath, __LINE__);
        return SC_MEM_PART_CREATE_ERROR;
    }
    BaseAddress = address;
    if (BaseAddress == nullptr) {
        if (DomainId == NULL_DOMAIN_ID)
            AssertionFailed("NULL_DOMAIN_ID != DomainId", kSourcePath, __LINE__);
        if (RegionId == NULL_REGION_ID)
            AssertionFailed("NULL_REGION_ID != RegionId", kSourcePath, __LINE__);
        void* VirtualAddress = SharedData_RegionAttach(DomainId, RegionId);
        if (VirtualAddress == nullptr)
            AssertionFailed("NULL_SHARED_MEM_ADDR != VirtualAddress", kSourcePath, __LINE__);
        BaseAddress = VirtualAddress;
    }
    // Still null only when the attach failed and AssertionFailed returned; no partition is then
    // created on a null base.
    if (BaseAddress == nullptr) {
        AssertionFailed("NULL_SHARED_MEM_ADDR != VirtualAddress", kSourcePath, __LINE__);
        return SC_MEM_PART_CREATE_ERROR;
    }
    if (Size == 0)
        Size = SizeFor(ObjectCount, ObjectSize);
    PartitionId = SharedData_PartitionCreate(BaseAddress, Size);
    if (PartitionId == NULL_PARTITION_ID) {
        AssertionFailed("NULL_PARTITION_ID != PartitionId", kSourcePath, __LINE__);
        return SC_MEM_PART_CREATE_ERROR;
    }
    if (!Name.empty())
        SharedData_PartitionSetName(PartitionId, Name.c_str());
    return SC_SUCCESS;
}

void* MemoryPartition::Alloc(std::uint32_t size)
{
    if (PartitionId == NULL_PARTITION_ID) {
        AssertionFailed("NULL_PARTITION_ID != PartitionId", kSourcePath, __LINE__);
        return nullptr;
    }
    void* pointer = SharedData_Alloc(PartitionId, size);
    if (pointer == nullptr)
        AssertionFailed("NULL != pointer", kSourcePath, __LINE__);
    return pointer;
}

StatusCode MemoryPartition::Free(void* block)
{
    if (PartitionId == NULL_PARTITION_ID) {
        AssertionFailed("NULL_PARTITION_ID != PartitionId", kSourcePath, __LINE__);
        return SC_MEM_PART_FREE_ERROR;
    }
    int status = SharedData_Free(PartitionId, block);
    if (status != SHARED_MEM_STATUS_OK) {
        AssertionFailed("SHARED_MEM_STATUS_OK == status", kSourcePath, __LINE__);
        return SC_MEM_PART_FREE_ERROR;
    }
    return SC_SUCCESS;
}

StatusCode MemoryPartition::Delete()
{
    if (PartitionId == NULL_PARTITION_ID)
        return SC_MEM_PART_DELETE_ERROR;
    int sdStatus = SharedData_PartitionDelete(PartitionId);
    // Cleared whatever the status, so neither the destructor nor a second Delete hands the same id
    // down again.
    PartitionId = NULL_PARTITION_ID;
    if (sdStatus != SHARED_MEM_STATUS_OK) {
        AssertionFailed("SHARED_MEM_STATUS_OK == sdStatus", kSourcePath, __LINE__);
        return SC_MEM_PART_DELETE_ERROR;
    }
    return SC_SUCCESS;
}
