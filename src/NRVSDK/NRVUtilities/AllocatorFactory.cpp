/*
 * Makes a Win32Allocator with a non-throwing new, so running out of memory gives null instead of
 * an exception.
 */
#include "NRVUtilities/AllocatorFactory.hpp"

#include "NRVUtilities/Win32Allocator.hpp"
#include "OSWrapper/Assert.hpp"

#include <new>

Win32Allocator* AllocatorFactory::CreateAllocator(std::uint32_t AllocSpecifierReserved)
{
    NRV_ASSERT(0 == AllocSpecifierReserved, "NRVSDK\\NRVUtilities\\MemoryAllocator\\AllocatorFactory");
    return new (std::nothrow) Win32Allocator();
}
