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

}  // namespace testsupport
