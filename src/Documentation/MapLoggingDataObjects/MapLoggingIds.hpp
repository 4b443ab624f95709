#pragma once

#include <cstdint>

#include "IPC/IPCIds.hpp"

constexpr IPCId_T MT_POINT_DATA = 0x0202000A;
constexpr IPCId_T MT_RX_POINT_DATA = 0x02020024;

// The map logging task's region and its two partitions.
constexpr IPCId_T MAP_LOGGING_REGION_ID = 0x05020002;
constexpr IPCId_T MAP_LOGGING_POINT_PARTITION_ID = 0x03020002;
constexpr IPCId_T MAP_LOGGING_RX_PARTITION_ID = 0x03020003;
constexpr std::uint32_t MAP_LOGGING_POINT_COPY_COUNT = 25;
constexpr std::uint32_t MAP_LOGGING_POINT_PARTITION_SIZE = 62464;  // 0xF400
constexpr std::uint32_t MAP_LOGGING_RX_COPY_COUNT = 5;
constexpr std::uint32_t MAP_LOGGING_RX_PARTITION_SIZE = 1160;
constexpr std::uint32_t MAP_LOGGING_POINT_UPDATE_LENGTH = 64;
