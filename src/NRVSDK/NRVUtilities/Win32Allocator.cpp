#include "NRVUtilities/Win32Allocator.hpp"

#include <cstdlib>

void* Win32Allocator::Allocate(std::uint32_t size)
{
    return std::malloc(size);
}

void Win32Allocator::Free(void* block)
{
    std::free(block);
}
