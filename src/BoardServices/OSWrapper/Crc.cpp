#include "OSWrapper/Crc.hpp"

#include <array>

namespace {

template <typename T> constexpr std::array<T, 256> ReflectedTable(T polynomial)
{
    std::array<T, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        T value = static_cast<T>(i);
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1) ? static_cast<T>((value >> 1) ^ polynomial) : static_cast<T>(value >> 1);
        table[i] = value;
    }
    return table;
}

constexpr auto kCrc32Table = ReflectedTable<std::uint32_t>(0xEDB88320u);
constexpr auto kCrc16Table = ReflectedTable<std::uint16_t>(0xA001u);

static_assert(kCrc32Table[1] == 0x77073096u);
static_assert(kCrc16Table[1] == 0xC0C1u);

} // namespace

std::uint32_t Crc32Update(const void* data, std::uint32_t length, std::uint32_t crc)
{
    if (data == nullptr)
        return crc;
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::uint32_t i = 0; i < length; ++i)
        crc = kCrc32Table[(crc ^ bytes[i]) & 0xFFu] ^ (crc >> 8);
    return crc;
}

std::uint32_t Crc16Update(std::uint32_t crc, const void* data, std::uint16_t length)
{
    if (data == nullptr)
        return crc;
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::uint16_t i = 0; i < length; ++i)
        crc = kCrc16Table[(crc ^ bytes[i]) & 0xFFu] ^ ((crc >> 8) & 0xFFFFu);
    return crc;
}
