#pragma once

#include <type_traits>
#include <utility>

#include "OSWrapper/Assert.hpp"
#include "OSWrapper/MemoryPartition.hpp"
#include "OSWrapper/PlacementOperators.hpp"

// Records of the documentation data objects live in their object's memory
// partition; these place and release them there.

// A new T in the partition, or null when the partition has no room.
template <typename T, typename... Args>
T* FDSRPlacementNew(MemoryPartition* partition, Args&&... args)
{
    if (partition == nullptr) {
        AssertionFailed("NULL != partition", "PlacementOperators", __LINE__);
        return nullptr;
    }
    return new (*partition) T(std::forward<Args>(args)...);
}

// Runs the object's destructor (the virtual one for a polymorphic base) and
// returns its block to the partition.
template <typename T>
void FDSRPlacementDelete(T* o, MemoryPartition* partition)
{
    if (o == nullptr) {
        AssertionFailed("NULL != o", "PlacementOperators", __LINE__);
        return;
    }
    if (partition == nullptr) {
        AssertionFailed("NULL != partition", "PlacementOperators", __LINE__);
        return;
    }
    void* block;
    if constexpr (std::is_polymorphic_v<T>)
        block = dynamic_cast<void*>(o);
    else
        block = o;
    o->~T();
    partition->Free(block);
}
