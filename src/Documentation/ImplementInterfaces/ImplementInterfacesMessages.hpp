#pragma once

#include "IPC/IPCIds.hpp"
#include "IPC/IPCMessage.hpp"

#include <cstddef>
#include <cstdint>

// Messages the implement interfaces task takes at "FdImplementInterfacesQ"
// and sends, beside those whose producers define them.
constexpr IPCId_T MT_UNIT_SYSTEM_CHANGE = 0x02010074;
constexpr IPCId_T MT_TOTALS_DATA_OBJECT = 0x02010077;
constexpr IPCId_T MT_UNHANDLED_FDSR_NOTICE = 0x02010028;
constexpr IPCId_T MT_ISO_IMPLEMENT_SELECTION = 0x02020009;
constexpr IPCId_T MT_IMPLEMENT_NOTIFICATION_UPDATE = 0x0202001C;
constexpr IPCId_T MT_FDSR_RUNTIME_DATA_REQUEST = 0x0202001D;
constexpr IPCId_T MT_POSSIBLE_CROPS = 0x0202002A;
constexpr IPCId_T MT_COMBINE_STATUS_ENDED = 0x0202002B;
constexpr IPCId_T MT_SELECTED_CROP = 0x0202002C;
constexpr IPCId_T MT_SELECTED_TURNOUT = 0x0202002D;
constexpr IPCId_T MT_SECTION_CONTROL_COMMAND = 0x0202002E;
constexpr IPCId_T MT_SECTION_LOOK_AHEAD_TIMES = 0x0202002F;
constexpr IPCId_T MT_SECTION_CONTROL_STATE = 0x02020031;
constexpr IPCId_T MT_NEW_LOAD = 0x02020037;
constexpr IPCId_T MT_TC_ENGINE_AVAILABLE = 0x0204003D;
constexpr IPCId_T MT_TC_DESCRIPTION_REJECTED = 0x0204003E;

// MT_IMPLEMENT_RECORDING_COMMAND: 1 while any implement records.
struct ImplementRecordingCommandMessage {
    IPCMessageHeader Header;
    std::uint8_t RecordStatus;
    std::uint8_t Pad[43];
};
static_assert(offsetof(ImplementRecordingCommandMessage, RecordStatus) == 20);
static_assert(sizeof(ImplementRecordingCommandMessage) == 64);

// MT_SECTION_CONTROL_COMMAND: the body the manager hands to the implements.
constexpr std::size_t SECTION_COMMAND_BODY_SIZE = 76;
constexpr std::size_t SECTION_COMMAND_MESSAGE_SIZE = 96;

// MT_FDSR_RUNTIME_DATA_REQUEST: the run-time copy to fill, pointer wide.
struct RuntimeDataRequestMessage {
    IPCMessageHeader Header;
    std::uint32_t Reserved;
    void* RunTimeObject;
};
static_assert(offsetof(RuntimeDataRequestMessage, RunTimeObject) == 24);
