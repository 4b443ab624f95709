#pragma once

#include <cstdint>

#include "BSCMessages/BSCMessages.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "IPC/IPCIds.hpp"

// The messages of the guidance map that no other module defines.
constexpr IPCId_T MT_ABLINE_LAYER_STATE = 0x0201005C;
constexpr IPCId_T MT_COVERAGE_LAYER_NEARLY_FULL = 0x0201006D;
constexpr IPCId_T MT_COVERAGE_LAYER_FULL = 0x0201006E;
constexpr IPCId_T MT_MAPPING_CLEAR_SPECIFIC_DATA = 0x0201006F;
constexpr IPCId_T MT_MAPPING_CLEAR_DATA = 0x02010070;
// Section control reads it as the coverage layer loaded (body byte 1) or not.
constexpr IPCId_T MT_MAPPING_SET_GAI_EFFECT = 0x02010072;

// Queue ids of the receivers.
constexpr IPCId_T kUIKX3TaskQueueId = 0x0401002C;       // "UIKX3Task"
constexpr IPCId_T kNetworkAccessQueueId = 0x04030004;   // "GdNetAccessQ"
constexpr IPCId_T kMapLoggingQueueId = 0x04020003;      // "FdMapLoggingQ"

