#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace testsupport {

// CRC-32 computed bit by bit (reflected polynomial 0xEDB88320, no final
// inversion) from the given start value: written apart from the table-driven
// one the system uses, so the tests check it against an independent reckoning.
// The published check value of "123456789" is ~0xCBF43926 from 0xFFFFFFFF.
std::uint32_t ReferenceCrc32(const void* data, std::size_t size, std::uint32_t start);
inline std::uint32_t ReferenceCrc32(std::string_view bytes, std::uint32_t start)
{
    return ReferenceCrc32(bytes.data(), bytes.size(), start);
}

// CRC-16 over the polynomial 0x1021 with each byte fed least significant bit
// first, from 0xFFFF, no final exclusive-or (the MCRF4XX variant): reckoned
// as plain polynomial division on bit-reversed input rather than with the
// reflected shift the firmware uses. "123456789" gives 0x6F91.
std::uint16_t ReferenceCrc16Mcrf4xx(const void* data, std::size_t size, std::uint16_t start = 0xFFFF);
inline std::uint16_t ReferenceCrc16Mcrf4xx(std::string_view bytes, std::uint16_t start = 0xFFFF)
{
    return ReferenceCrc16Mcrf4xx(bytes.data(), bytes.size(), start);
}

}  // namespace testsupport
