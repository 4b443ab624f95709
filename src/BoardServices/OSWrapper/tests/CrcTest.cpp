#include "OSWrapper/Crc.hpp"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

std::uint32_t Crc32(const std::string& text)
{
    return ~Crc32Update(text.data(), static_cast<std::uint32_t>(text.size()), 0xFFFFFFFFu);
}

// Check values of the catalogued CRC-32 (ISO-HDLC) and CRC-16/ARC.
TEST(Crc, PublishedCheckValues)
{
    struct Case {
        std::string text;
        std::uint32_t crc32;
        std::uint32_t crc16;
    } cases[] = {
        {"abc", 0x352441C2u, 0x9738u},
        {"123456789", 0xCBF43926u, 0xBB3Du},
        {"", 0x00000000u, 0x0000u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u, 0xFCDFu},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Crc32(c.text), c.crc32) << c.text;
        EXPECT_EQ(Crc16Update(0, c.text.data(), static_cast<std::uint16_t>(c.text.size())), c.crc16)
            << c.text;
    }
}

TEST(Crc, UpdatesChainAcrossPieces)
{
    const std::string text = "123456789";
    std::uint32_t crc32 = 0xFFFFFFFFu;
    std::uint32_t crc16 = 0;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        std::size_t n = std::min<std::size_t>(4, text.size() - i);
        crc32 = Crc32Update(text.data() + i, static_cast<std::uint32_t>(n), crc32);
        crc16 = Crc16Update(crc16, text.data() + i, static_cast<std::uint16_t>(n));
    }
    EXPECT_EQ(~crc32, 0xCBF43926u);
    EXPECT_EQ(crc16, 0xBB3Du);
}

TEST(Crc, NullDataLeavesTheValue)
{
    EXPECT_EQ(Crc32Update(nullptr, 10, 0x12345678u), 0x12345678u);
    EXPECT_EQ(Crc16Update(0x1234u, nullptr, 10), 0x1234u);
}

} // namespace
