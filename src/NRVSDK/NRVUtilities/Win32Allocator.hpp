#pragma once

#include "NRVUtilities/IQBMemAllocator.hpp"

// The process-heap allocator.
class Win32Allocator : public IQBMemAllocator {
public:
    void* Allocate(std::uint32_t size) override;
    void Free(void* block) override;
    virtual ~Win32Allocator() = default;
};
