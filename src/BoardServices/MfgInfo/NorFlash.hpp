#pragma once

#include <cstdint>

// The program's area of the board's NOR flash ("NRF1:"): offsets 0x1C0000 to
// 0x1FFFFF in 64 KiB sectors. Each call opens the device, issues one control
// and closes it. 0 on success, 81 (SC_FAIL) on any failure.

constexpr std::uint32_t NOR_AREA_START = 0x1C0000;
constexpr std::uint32_t NOR_AREA_END = 0x200000;  // first offset past the area
constexpr std::uint32_t NOR_SECTOR_SIZE = 0x10000;

std::uint32_t norFlashInit();
std::uint32_t norFlashRead(void* buffer, int bsize, std::uint32_t foffset);
std::uint32_t norFlashWrite(const void* buffer, int bsize, std::uint32_t foffset);
// Erases the whole 64 KiB sector that holds foffset.
std::uint32_t norFlashSectorErase(std::uint32_t foffset);
