#pragma once

#include "OSWrapper/StatusCodes.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

// A budget for objectCount objects of objectSize bytes, created in a region.
// Objects are placed in it with the placement new of PlacementOperators.hpp.
class MemoryPartition {
public:
    MemoryPartition(std::uint32_t objectCount, std::uint32_t objectSize, const char* name);
    ~MemoryPartition();
    MemoryPartition(const MemoryPartition&) = delete;
    MemoryPartition& operator=(const MemoryPartition&) = delete;

    // objectCount x (objectSize rounded up to 8, plus 8) + 328.
    static std::uint32_t SizeFor(std::uint32_t objectCount, std::uint32_t objectSize);

    // SC_SUCCESS or SC_MEM_PART_CREATE_ERROR. A null address attaches to the
    // region by the partition's own domain and region id.
    StatusCode Create(void* address);
    void* Alloc(std::uint32_t size);
    StatusCode Free(void* block);

    void SetRegionId(std::uint32_t regionId) { RegionId = regionId; }
    void SetDomainId(std::uint32_t domainId) { DomainId = domainId; }
    std::uint32_t GetPartitionId() const { return PartitionId; }
    std::uint32_t GetRegionId() const { return RegionId; }
    std::uint32_t GetSize() const { return Size; }
    std::uint32_t GetObjectCount() const { return ObjectCount; }
    std::uint32_t GetObjectSize() const { return ObjectSize; }
    const std::string& GetName() const { return Name; }
    // The status of the lower-layer delete the destructor does (SC_SUCCESS
    // or SC_MEM_PART_DELETE_ERROR); Delete may be called once before.
    StatusCode Delete();

private:
    std::string Name;
    std::uint32_t DomainId = 0;
    std::uint32_t RegionId = 0;
    std::uint32_t ObjectCount;
    std::uint32_t ObjectSize;
    void* BaseAddress = nullptr;
    std::uint32_t PartitionId = 0;
    std::uint32_t Size = 0;
};
