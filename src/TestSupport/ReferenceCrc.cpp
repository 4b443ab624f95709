#include "TestSupport/ReferenceCrc.hpp"

namespace testsupport {

std::uint32_t ReferenceCrc32(const void* data, std::size_t size, std::uint32_t start)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::uint32_t crc = start;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return crc;
}

}  // namespace testsupport
