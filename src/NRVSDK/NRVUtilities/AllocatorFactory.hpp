#pragma once

#include <cstdint>

class Win32Allocator;

class AllocatorFactory {
public:
    // The argument is reserved for choosing another heap and must be 0. The
    // caller owns the result (null when it cannot be made).
    static Win32Allocator* CreateAllocator(std::uint32_t AllocSpecifierReserved);
};
