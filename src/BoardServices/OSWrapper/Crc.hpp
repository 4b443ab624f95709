#pragma once

#include <cstdint>

// Table-driven CRC updates; the caller chooses the initial value and any final
// inversion (CRC-32: start with 0xFFFFFFFF and invert the result).
std::uint32_t Crc32Update(const void* data, std::uint32_t length, std::uint32_t crc);
std::uint32_t Crc16Update(std::uint32_t crc, const void* data, std::uint16_t length);
