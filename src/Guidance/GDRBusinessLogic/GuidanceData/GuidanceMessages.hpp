#pragma once

#include <cstddef>
#include <cstdint>

#include "IPC/IPCMessage.hpp"

// Layouts of the guidance messages that more than one guidance task builds or
// reads. Every builder clears the whole message first, so bytes a layout
// calls unset travel as zero.

// The user interface's requests to the business logic (and a few answers):
// the event at 20, a selector word at 24, the payload after it.
struct GuidanceUInt32Message {
    IPCMessageHeader Header;
    std::uint32_t Value;
};
static_assert(sizeof(GuidanceUInt32Message) == 24);
static_assert(offsetof(GuidanceUInt32Message, Value) == 20);

template <typename T>
struct GuidanceEventPayloadMessage {
    IPCMessageHeader Header;
    std::uint32_t Event;
    std::uint32_t Value;
    std::uint32_t Unset;
    alignas(8) T Payload;
};
using GuidanceEventUInt32Message = GuidanceEventPayloadMessage<std::uint32_t>;
using GuidanceEventUInt16Message = GuidanceEventPayloadMessage<std::uint16_t>;
using GuidanceEventUInt8Message = GuidanceEventPayloadMessage<std::uint8_t>;
using GuidanceEventFloat64Message = GuidanceEventPayloadMessage<double>;
static_assert(sizeof(GuidanceEventUInt32Message) == 40 && offsetof(GuidanceEventUInt32Message, Payload) == 32);
static_assert(sizeof(GuidanceEventUInt16Message) == 40 && offsetof(GuidanceEventUInt16Message, Payload) == 32);
static_assert(sizeof(GuidanceEventUInt8Message) == 40 && offsetof(GuidanceEventUInt8Message, Payload) == 32);
static_assert(sizeof(GuidanceEventFloat64Message) == 40 && offsetof(GuidanceEventFloat64Message, Payload) == 32);
static_assert(offsetof(GuidanceEventUInt32Message, Event) == 20 && offsetof(GuidanceEventUInt32Message, Value) == 24);

struct GuidanceEventTwoFloat64Message {
    IPCMessageHeader Header;
    std::uint32_t Event;
    std::uint32_t Value;
    std::uint32_t Unset;
    double First;
    double Second;
};
static_assert(sizeof(GuidanceEventTwoFloat64Message) == 48);
static_assert(offsetof(GuidanceEventTwoFloat64Message, First) == 32);
static_assert(offsetof(GuidanceEventTwoFloat64Message, Second) == 40);

struct GuidanceEventUInt32UInt8Message {
    IPCMessageHeader Header;
    std::uint32_t Event;
    std::uint32_t Value;
    std::uint8_t Payload;
    std::uint8_t Unset[19];
};
static_assert(sizeof(GuidanceEventUInt32UInt8Message) == 48);
static_assert(offsetof(GuidanceEventUInt32UInt8Message, Payload) == 28);

struct GuidanceEventValueMessage {
    IPCMessageHeader Header;
    std::uint32_t Event;
    std::uint32_t Value;
    std::uint8_t Unset[20];
};
static_assert(sizeof(GuidanceEventValueMessage) == 48);

// A name longer than this many characters is cut; a zero always follows it.
constexpr std::size_t GUIDANCE_NAME_LENGTH = 24;

struct GuidanceEventNameIdMessage {
    IPCMessageHeader Header;
    std::uint32_t Event;
    std::uint32_t Value;
    std::uint32_t Unread;
    std::uint8_t Id[16];
    char Name[GUIDANCE_NAME_LENGTH + 1];
    std::uint8_t Unset[3];
};
static_assert(sizeof(GuidanceEventNameIdMessage) == 76);
static_assert(offsetof(GuidanceEventNameIdMessage, Id) == 32);
static_assert(offsetof(GuidanceEventNameIdMessage, Name) == 48);

constexpr std::size_t GUIDANCE_RECORD_SIZE = 32;
constexpr std::size_t GUIDANCE_LARGE_RECORD_SIZE = 56;

template <typename T>
struct GuidanceEventRecordMessage {
    IPCMessageHeader Header;
    std::uint32_t Event;
    std::uint32_t Value;
    std::uint32_t Unset;
    std::uint8_t Record[GUIDANCE_RECORD_SIZE];
    T Payload;
    std::uint8_t Tail[16 - sizeof(T)];
};
using GuidanceEventRecordUInt32Message = GuidanceEventRecordMessage<std::uint32_t>;
using GuidanceEventRecordUInt8Message = GuidanceEventRecordMessage<std::uint8_t>;
static_assert(sizeof(GuidanceEventRecordUInt32Message) == 80);
static_assert(offsetof(GuidanceEventRecordUInt32Message, Record) == 32);
static_assert(offsetof(GuidanceEventRecordUInt32Message, Payload) == 64);
static_assert(sizeof(GuidanceEventRecordUInt8Message) == 80);
static_assert(offsetof(GuidanceEventRecordUInt8Message, Payload) == 64);

struct GuidanceEventLargeRecordMessage {
    IPCMessageHeader Header;
    std::uint32_t Event;
    std::uint32_t Value;
    std::uint32_t Unset;
    std::uint8_t Record[GUIDANCE_LARGE_RECORD_SIZE];
    std::uint32_t First;
    std::uint32_t Second;
};
static_assert(sizeof(GuidanceEventLargeRecordMessage) == 96);
static_assert(offsetof(GuidanceEventLargeRecordMessage, Record) == 32);
static_assert(offsetof(GuidanceEventLargeRecordMessage, First) == 88);
static_assert(offsetof(GuidanceEventLargeRecordMessage, Second) == 92);

constexpr std::size_t GUIDANCE_CALIBRATION_RECORD_SIZE = 16;

struct GuidanceCalibrationCommandMessage {
    IPCMessageHeader Header;
    std::uint8_t Record[GUIDANCE_CALIBRATION_RECORD_SIZE];
};
static_assert(sizeof(GuidanceCalibrationCommandMessage) == 36);
static_assert(offsetof(GuidanceCalibrationCommandMessage, Record) == 20);

// MT_AB_LINE_DATA and MT_CIRCLE_DATA: the sender's master travels by address
// (every task shares one address space), laid out as every data-object
// update: the change count at 20 and, where a 32-bit target kept the address
// in one word, a whole pointer at 24.
using GuidanceMasterMessage = IPCDataObjectUpdateMessage;
static_assert(sizeof(GuidanceMasterMessage) == 32);
static_assert(offsetof(GuidanceMasterMessage, Key) == 20);
static_assert(offsetof(GuidanceMasterMessage, DataObject) == 24);

// MT_AB_LINE_SAVE_STATUS and MT_CIRCLE_SAVE_STATUS: the master and the result
// of saving it.
class IPCDataObject;
struct GuidanceMasterSaveStatusMessage {
    IPCMessageHeader Header;
    std::uint32_t Unset;
    IPCDataObject* Master;
    std::int32_t Status;
    std::uint32_t Tail;
};
static_assert(sizeof(GuidanceMasterSaveStatusMessage) == 40);
static_assert(offsetof(GuidanceMasterSaveStatusMessage, Master) == 24);
static_assert(offsetof(GuidanceMasterSaveStatusMessage, Status) == 32);

// The AB line master's data-object id; the circle's is MT_CIRCLE_DATA of the
// guidance domain. Both serve as the type of the message carrying the master.
constexpr IPCId_T MT_AB_LINE_DATA = 0x0201000F;
