#pragma once

#include <cstdint>

// Little-endian fields of ISO 11783-10 messages and pool records, read and
// written byte by byte so that the host's byte order never matters.
namespace tce {

inline std::uint16_t ReadU16LE(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t ReadU32LE(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline void WriteU16LE(std::uint8_t* p, std::uint32_t value)
{
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
}

inline void WriteU32LE(std::uint8_t* p, std::uint32_t value)
{
    WriteU16LE(p, value);
    WriteU16LE(p + 2, value >> 16);
}

} // namespace tce
