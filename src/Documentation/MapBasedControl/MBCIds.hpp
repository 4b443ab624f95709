#pragma once

#include "IPC/IPCIds.hpp"

#include <cstdint>

constexpr IPCId_T MT_MBC_RATE_DATA = 0x0202001F;

// The map-based control task's region and the partition of its rate copies.
constexpr IPCId_T MBC_REGION_ID = 0x05020003;
constexpr IPCId_T MBC_RATE_PARTITION_ID = 0x03020004;
constexpr std::uint32_t MBC_RATE_COPY_COUNT = 10;
// One copy with its meter map and every section table fits a block this size.
constexpr std::uint32_t MBC_RATE_PARTITION_SIZE = 17820;
