#include "OSWrapper/MemoryPartition.hpp"

// First cut: the interface only.
MemoryPartition::MemoryPartition(std::uint32_t objectCount, std::uint32_t objectSize, const char* name)
    : Name(name ? name : ""), ObjectCount(objectCount), ObjectSize(objectSize), Size(SizeFor(objectCount, objectSize))
{
}
MemoryPartition::~MemoryPartition() = default;
std::uint32_t MemoryPartition::SizeFor(std::uint32_t objectCount, std::uint32_t objectSize)
{
    return objectCount * (((objectSize + 7u) & ~7u) + 8u) + 328u;
}
StatusCode MemoryPartition::Create(void*) { return SC_MEM_PART_CREATE_ERROR; }
void* MemoryPartition::Alloc(std::uint32_t) { return nullptr; }
StatusCode MemoryPartition::Free(void*) { return SC_MEM_PART_FREE_ERROR; }
StatusCode MemoryPartition::Delete() { return SC_MEM_PART_DELETE_ERROR; }
