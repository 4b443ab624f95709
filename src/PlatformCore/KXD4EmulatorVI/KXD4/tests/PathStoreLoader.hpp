#pragma once

#include <array>
#include <cstdint>

#include "KXD4/FwPathStore.hpp"

// The store's backing, which the firmware itself can only read (its flash
// operations only log): tests preload it with records in the firmware's own
// encoding.
std::array<std::uint8_t, kPathStoreBytes>& PathStoreBacking();

inline void PathStoreLoadWords(std::uint32_t record, const std::array<std::uint16_t, 4>& words)
{
    std::uint8_t* at = PathStoreBacking().data() + record * 8u;
    for (std::size_t w = 0; w < 4; ++w) {
        at[2 * w] = static_cast<std::uint8_t>(words[w]);
        at[2 * w + 1] = static_cast<std::uint8_t>(words[w] >> 8);
    }
}

inline void PathStoreLoadPoint(std::uint32_t record, std::int32_t north, std::int32_t east, std::uint16_t slope = 0)
{
    PathStoreLoadWords(record, PathEncodePoint(north, east, slope));
}

inline void PathStoreLoadSeparator(std::uint32_t record)
{
    PathStoreLoadWords(record, {0xFFFF, 0, 0, 0xFFFF});
}
