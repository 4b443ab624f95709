#pragma once

#include "BSCMessages/BSCMessages.hpp"
#include "CAN_Implements/CAN_ImplementMessages.hpp"
#include "DisplayServices/DisplaySrvcMessages.hpp"
#include "IPC/IPCIds.hpp"
#include "IPC/IPCMessage.hpp"
#include "TaskController/ISOBUSHandler/TC_Messages.hpp"

#include <cstddef>
#include <cstdint>

// Messages the implement interfaces task takes at "FdImplementInterfacesQ"
// and sends, beside those whose producers define them.
constexpr IPCId_T MT_TOTALS_DATA_OBJECT = 0x02010077;
constexpr IPCId_T MT_UNHANDLED_FDSR_NOTICE = 0x02010028;
constexpr IPCId_T MT_ISO_IMPLEMENT_NOTICE = 0x02020008;
constexpr IPCId_T MT_ISO_IMPLEMENT_SELECTION = 0x02020009;
constexpr IPCId_T MT_IMPLEMENT_NOTIFICATION_UPDATE = 0x0202001C;
constexpr IPCId_T MT_FDSR_RUNTIME_DATA_REQUEST = 0x0202001D;
constexpr IPCId_T MT_SELECTED_CROP = 0x0202002C;

// MT_IMPLEMENT_RECORDING_COMMAND: 1 while any implement records.
struct ImplementRecordingCommandMessage {
    IPCMessageHeader Header;
    std::uint8_t RecordStatus;
    std::uint8_t Pad[43];
};
static_assert(offsetof(ImplementRecordingCommandMessage, RecordStatus) == 20);
static_assert(sizeof(ImplementRecordingCommandMessage) == 64);

// MT_BSC_SECTION_COMMAND: the body the manager hands to the implements.
constexpr std::size_t SECTION_COMMAND_BODY_SIZE = 76;
constexpr std::size_t SECTION_COMMAND_MESSAGE_SIZE = BSC_SECTION_COMMAND_SIZE;

// MT_FDSR_RUNTIME_DATA_REQUEST: the run-time copy to fill, pointer wide.
struct RuntimeDataRequestMessage {
    IPCMessageHeader Header;
    std::uint32_t Reserved;
    void* RunTimeObject;
};
static_assert(offsetof(RuntimeDataRequestMessage, RunTimeObject) == 24);

// MT_ISO_DEVICE_STATUS, simple data: a working set's device became an
// implement in use (1) or stopped being one (0). The working set is named by
// the engine's node index, which ISO documentation hands back to it.
struct ISODeviceStatusMessage {
    IPCMessageHeader Header;
    std::uint8_t NodeIndex;
    std::uint8_t InUse;
    std::uint8_t Pad[2];
};
static_assert(offsetof(ISODeviceStatusMessage, NodeIndex) == 20);
static_assert(offsetof(ISODeviceStatusMessage, InUse) == 21);
static_assert(sizeof(ISODeviceStatusMessage) == 24);

// MT_ISO_IMPLEMENT_NOTICE, to the user interface: a notice code and what
// goes with it.
struct ISOImplementNoticeMessage {
    IPCMessageHeader Header;
    std::uint32_t NoticeCode;
    std::uint8_t Payload[28];
};
static_assert(offsetof(ISOImplementNoticeMessage, NoticeCode) == 20);
static_assert(offsetof(ISOImplementNoticeMessage, Payload) == 24);
static_assert(sizeof(ISOImplementNoticeMessage) == 52);

// MT_ISO_IMPLEMENT_SELECTION, the operator's answer to a notice.
struct ISOImplementSelectionMessage {
    IPCMessageHeader Header;
    std::uint32_t NoticeCode;
    std::uint8_t Answer;
    std::uint8_t Reserved;
    std::uint8_t ChosenNode;
    std::uint8_t Pad;
};
static_assert(offsetof(ISOImplementSelectionMessage, NoticeCode) == 20);
static_assert(offsetof(ISOImplementSelectionMessage, Answer) == 24);
static_assert(offsetof(ISOImplementSelectionMessage, ChosenNode) == 26);
static_assert(sizeof(ISOImplementSelectionMessage) == 28);
