#pragma once

#include <cstddef>
#include <cstdint>

#include "IPC/IPCIds.hpp"
#include "IPC/IPCMessage.hpp"
#include "PerformanceData/PerformanceDataMessages.hpp"

// What the recording source receives and publishes at "AcRcSQ".
constexpr IPCId_T MT_IMPLEMENT_RECORDING_COMMAND = 0x0201003B;
constexpr IPCId_T MT_IMPLEMENT_CONTROLLER_TYPE = 0x0201003C;
constexpr IPCId_T MT_RECORD_BLOCK_STATUS = 0x0201003D;
constexpr IPCId_T MT_RECORD_STATE = 0x02010040;
constexpr IPCId_T MT_WORK_STATUS = 0x02010041;
constexpr IPCId_T MT_RECORDING_SOURCE_SELECTION = 0x02010042;
constexpr IPCId_T MT_MANUAL_BUTTON_ENABLED = 0x02010043;
constexpr IPCId_T MT_RECORDING_SOURCE_AVAILABILITY = 0x02010044;
constexpr IPCId_T MT_RECORDING_SOURCE_SELECTION_ENABLED = 0x02010045;
constexpr IPCId_T MT_RECORDING_ENABLED = 0x02010046;
constexpr IPCId_T MT_NO_GPS_MONITOR_MODE_SELECTION = 0x02010047;
constexpr IPCId_T MT_RECORDING_GPS_PRESENT = 0x02010048;
constexpr IPCId_T MT_NO_GPS_DOCUMENTATION = 0x02010049;
constexpr IPCId_T MT_DOCUMENTATION_READY = 0x0201006B;
constexpr IPCId_T MT_RECORDING_SOURCE_ALARM = 0x0201009B;
constexpr IPCId_T MT_DIAGNOSTIC_STATUS_FLAG = 0x020100A7;

// Source bits: one per recording source.
constexpr std::uint32_t RECORDING_SOURCE_MANUAL = 0x00001;
constexpr std::uint32_t RECORDING_SOURCE_AUTOMATIC = 0x00002;
constexpr std::uint32_t RECORDING_SOURCE_IMPLEMENT_SWITCH = 0x00020;
constexpr std::uint32_t RECORDING_SOURCE_IMPLEMENT_SWITCH_INVERTED = 0x00040;
constexpr std::uint32_t RECORDING_SOURCE_WORK_STATE_SIGNALS = 0x3FF9C;
constexpr std::uint32_t RECORDING_SOURCE_HIGHEST = 0x3FFFF;

// Record block bits: 0-3 from map logging, 4-13 from field documentation.
constexpr std::uint32_t RECORD_BLOCK_CARD_FULL = 0x0001;
constexpr std::uint32_t RECORD_BLOCK_NOT_MOVING = 0x0002;
constexpr std::uint32_t RECORD_BLOCK_NO_POSITION = 0x0004;
constexpr std::uint32_t RECORD_BLOCK_NO_APPS_DATA = 0x0008;
constexpr std::uint32_t RECORD_BLOCK_MAP_LOGGING = 0x000F;
constexpr std::uint32_t RECORD_BLOCK_NO_TASK = 0x0010;
constexpr std::uint32_t RECORD_BLOCK_NO_FIELD = 0x0020;
constexpr std::uint32_t RECORD_BLOCK_DOCUMENTATION = 0x3FF0;
constexpr std::uint32_t RECORD_BLOCK_OPERATIONS_COMPLETE = 0x1540;

// The alarm id and the diagnostics flag of the recording source.
constexpr std::uint32_t RECORDING_SOURCE_ALARM_BLOCKED = 1;
constexpr std::uint32_t DIAGNOSTIC_FLAG_RECORDING_SOURCE = 8;

// MT_IMPLEMENT_CAN_OR_CCD_STATUS and MT_RECORDING_SOURCE_AVAILABILITY.
struct RecordingSourceMasksMessage {
    IPCBasicMessage BasicMessage;
    std::uint32_t Availability;
    std::uint32_t States;
};
static_assert(sizeof(RecordingSourceMasksMessage) == 28);
static_assert(offsetof(RecordingSourceMasksMessage, Availability) == 20);
static_assert(offsetof(RecordingSourceMasksMessage, States) == 24);

// MT_IMPLEMENT_CONTROLLER_TYPE.
struct ImplementControllerTypeMessage {
    IPCBasicMessage BasicMessage;
    std::uint8_t QBCANOnline;
    std::uint8_t RS232Online;
    std::uint8_t Pad[2];
};
static_assert(sizeof(ImplementControllerTypeMessage) == 24);
static_assert(offsetof(ImplementControllerTypeMessage, QBCANOnline) == 20);
static_assert(offsetof(ImplementControllerTypeMessage, RS232Online) == 21);

// MT_RECORDING_SOURCE_ALARM and MT_DIAGNOSTIC_STATUS_FLAG: a word and a byte.
struct RecordingSourceFlagMessage {
    IPCBasicMessage BasicMessage;
    std::uint32_t Id;
    std::uint8_t State;
    std::uint8_t Pad[3];
};
static_assert(sizeof(RecordingSourceFlagMessage) == 28);
static_assert(offsetof(RecordingSourceFlagMessage, Id) == 20);
static_assert(offsetof(RecordingSourceFlagMessage, State) == 24);
