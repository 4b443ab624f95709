#pragma once

#include <cstdint>

// Where a component takes its working memory from; the factory decides which
// heap stands behind it.
class IQBMemAllocator {
public:
    virtual void* Allocate(std::uint32_t size) = 0;
    virtual void Free(void* block) = 0;

protected:
    ~IQBMemAllocator() = default;
};
