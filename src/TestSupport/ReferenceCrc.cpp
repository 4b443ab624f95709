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

namespace {

std::uint16_t Reverse16(std::uint16_t v)
{
    std::uint16_t r = 0;
    for (int i = 0; i < 16; ++i)
        if (v & (1u << i))
            r = static_cast<std::uint16_t>(r | 1u << (15 - i));
    return r;
}

}  // namespace

std::uint16_t ReferenceCrc16Mcrf4xx(const void* data, std::size_t size, std::uint16_t start)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // The register in the unreflected orientation; the reflected start value
    // and result are mirrored into and out of it.
    std::uint32_t reg = Reverse16(start);
    for (std::size_t i = 0; i < size; ++i) {
        for (int b = 0; b < 8; ++b) {
            const std::uint32_t in = (bytes[i] >> b) & 1u;
            const std::uint32_t top = (reg >> 15) & 1u;
            reg = (reg << 1) & 0xFFFFu;
            if (top ^ in)
                reg ^= 0x1021u;
        }
    }
    return Reverse16(static_cast<std::uint16_t>(reg));
}

}  // namespace testsupport
