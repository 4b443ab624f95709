#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace testsupport {

// A message as a task receives it: zeros of the given length with its type
// and length in the header and one value at a byte offset.
template <typename T>
std::vector<std::uint8_t> MessageImage(std::uint32_t type, std::uint32_t length, std::size_t offset, T value)
{
    std::vector<std::uint8_t> m(length, 0);
    std::memcpy(m.data(), &type, 4);
    std::memcpy(m.data() + 4, &length, 4);
    std::memcpy(m.data() + offset, &value, sizeof value);
    return m;
}

}  // namespace testsupport
