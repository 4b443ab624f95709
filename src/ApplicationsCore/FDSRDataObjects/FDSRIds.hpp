#pragma once

#include <cstdint>

#include "IPC/IPCIds.hpp"

constexpr IPCId_T MT_FDSR_CONFIGURATION_DATA = 0x02020015;
constexpr IPCId_T MT_FDSR_RUNTIME_DATA = 0x02020016;

// The object size of the partitions FdFDSRConfigPart and FdFDSRRuntimePart:
// one copy of a data object with everything it holds fits in it.
constexpr std::uint32_t FDSR_DATA_OBJECT_PARTITION_SIZE = 30720;
constexpr std::uint32_t FDSR_DATA_OBJECT_COPY_COUNT = 5;
