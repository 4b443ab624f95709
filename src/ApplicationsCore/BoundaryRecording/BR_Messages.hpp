#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "CSDR/CSDRIds.hpp"
#include "GPSDataObject/GPSIds.hpp"
#include "IPC/IPCMessage.hpp"
#include "RecordingSource/RecordingSourceMessages.hpp"
#include "TimerService/TimerService.hpp"

class UnitOfMeasure;

// The boundary recording task's messages. Addresses that the 32-bit device
// kept in one word are pointer-wide here; every other field keeps its place.
constexpr std::uint32_t MT_BR_UI_NOTIFICATION = 0x0201004A;
constexpr std::uint32_t MT_BR_UI_COMMAND = 0x0201004B;
constexpr std::uint32_t MT_BR_RECORDING_STATE = 0x02010069;

// The GPS-loss timer's id in its expiry message.
constexpr std::uint32_t BR_GPS_LOSS_TIMER_ID = 0xFACADE;
constexpr std::uint32_t BR_GPS_LOSS_TIMEOUT_MS = 3000;

// Command numbers at byte 20 of MT_BR_UI_COMMAND.
enum BR_Command : std::uint32_t {
    BR_COMMAND_NAME_INTERIOR = 6,
    BR_COMMAND_CLEAR_POINTS = 7,
    BR_COMMAND_IDENTIFY = 8,
    BR_COMMAND_SELECT_TYPE = 9,
    BR_COMMAND_SET_OFFSET = 10,
    BR_COMMAND_SET_RECORDING_STATE = 11,
    BR_COMMAND_PUBLISH = 12,
};

// Requests of command 11 and of the task itself.
enum BR_RecordingRequest : std::int32_t {
    BR_REQUEST_FINISH = 0,
    BR_REQUEST_CANCEL = 1,
    BR_REQUEST_RECORD = 2,
    BR_REQUEST_PAUSE = 3,
    BR_REQUEST_HOLD = 4,
    BR_REQUEST_RELEASE_HOLD = 5,
};

// Why a recording does not run.
enum BR_PauseReason : std::uint16_t {
    BR_PAUSE_OPERATOR = 1,
    BR_PAUSE_REVERSE = 2,
    BR_PAUSE_HOLD = 4,
    BR_PAUSE_GPS_LOST = 8,
};

// Notice kinds at byte 20 of MT_BR_UI_NOTIFICATION, and the status codes of
// kind 1.
enum BR_NoticeKind : std::uint32_t {
    BR_NOTICE_STATUS = 1,
    BR_NOTICE_SETTINGS = 3,
    BR_NOTICE_STATE = 4,
    BR_NOTICE_COLLECTION = 5,
};
enum BR_StatusCode : std::uint32_t {
    BR_STATUS_GPS_LOST = 0,
    BR_STATUS_CALCULATING = 1,
    BR_STATUS_NOTHING_RECORDED = 2,
    BR_STATUS_REPAIRED = 3,
    BR_STATUS_DISCARDED = 4,
    BR_STATUS_STORED = 5,
};

constexpr std::uint32_t BR_NAME_LENGTH = 25;

struct BR_NameInteriorCommand {
    IPCMessageHeader header;
    std::uint32_t command;
    std::uint32_t boundaryType;
    char name[BR_NAME_LENGTH + 1];
    std::uint8_t pad[2];
};
static_assert(sizeof(BR_NameInteriorCommand) == 56);
static_assert(offsetof(BR_NameInteriorCommand, boundaryType) == 24);
static_assert(offsetof(BR_NameInteriorCommand, name) == 28);

// Command 8: the field the operator chose, by its setup data id.
struct BR_FieldCommand {
    IPCMessageHeader header;
    std::uint32_t command;
    std::uint8_t fieldId[16];
    std::uint8_t unused[16];
};
static_assert(sizeof(BR_FieldCommand) == 56);
static_assert(offsetof(BR_FieldCommand, fieldId) == 24);

// Commands 7 and 9.
struct BR_BoundaryCommand {
    IPCMessageHeader header;
    std::uint32_t command;
    std::uint32_t boundaryType;
    std::uint8_t unused[16];
    std::int32_t interiorId;
};
static_assert(sizeof(BR_BoundaryCommand) == 48);
static_assert(offsetof(BR_BoundaryCommand, boundaryType) == 24);
static_assert(offsetof(BR_BoundaryCommand, interiorId) == 44);

struct BR_OffsetCommand {
    IPCMessageHeader header;
    std::uint32_t command;
    double offset;
    UnitOfMeasure* unit;
    std::uint32_t side;
    std::uint32_t positionSource;
};
static_assert(sizeof(BR_OffsetCommand) == 48);
static_assert(offsetof(BR_OffsetCommand, offset) == 24);
static_assert(offsetof(BR_OffsetCommand, unit) == 32);
static_assert(offsetof(BR_OffsetCommand, side) == 40);
static_assert(offsetof(BR_OffsetCommand, positionSource) == 44);

struct BR_RecordingStateCommand {
    IPCMessageHeader header;
    std::uint32_t command;
    std::uint32_t request;
};
static_assert(sizeof(BR_RecordingStateCommand) == 28);

struct BR_StatusNotice {
    IPCMessageHeader header;
    std::uint32_t kind;
    std::uint32_t code;
    std::uint8_t show;
    std::uint8_t pad[3];
};
static_assert(sizeof(BR_StatusNotice) == 32);
static_assert(offsetof(BR_StatusNotice, show) == 28);

// A number as the pages read it: the value, its source unit, its display unit
// and the value in that unit, as the number holds them in memory.
struct BR_NumberImage {
    double value;
    const UnitOfMeasure* sourceUnit;
    const UnitOfMeasure* targetUnit;
    double targetValue;
};
static_assert(std::is_trivially_copyable_v<BR_NumberImage>);
static_assert(sizeof(BR_NumberImage) == 32);

struct BR_SettingsNotice {
    IPCMessageHeader header;
    std::uint32_t kind;
    std::uint32_t boundaryType;
    std::uint8_t unused[4];
    BR_NumberImage lateralOffset;
    std::uint32_t offsetSide;
    std::uint32_t positionSource;
    std::uint8_t headlandTag[16];
    std::int32_t interiorId;
    std::int32_t impassableInteriorId;
    BR_NumberImage angleValue;
    BR_NumberImage distanceValue1;
    BR_NumberImage distanceValue2;
    std::uint32_t machineKind;
    std::uint8_t pad[4];
};
static_assert(sizeof(BR_SettingsNotice) == 200);
static_assert(offsetof(BR_SettingsNotice, boundaryType) == 24);
static_assert(offsetof(BR_SettingsNotice, lateralOffset) == 32);
static_assert(offsetof(BR_SettingsNotice, offsetSide) == 64);
static_assert(offsetof(BR_SettingsNotice, positionSource) == 68);
static_assert(offsetof(BR_SettingsNotice, headlandTag) == 72);
static_assert(offsetof(BR_SettingsNotice, interiorId) == 88);
static_assert(offsetof(BR_SettingsNotice, impassableInteriorId) == 92);
static_assert(offsetof(BR_SettingsNotice, angleValue) == 96);
static_assert(offsetof(BR_SettingsNotice, distanceValue1) == 128);
static_assert(offsetof(BR_SettingsNotice, distanceValue2) == 160);
static_assert(offsetof(BR_SettingsNotice, machineKind) == 192);

struct BR_StateNotice {
    IPCMessageHeader header;
    std::uint32_t kind;
    std::uint32_t state;
    std::uint16_t pauseReasons;
    std::uint8_t pad[2];
    std::uint32_t boundaryType;
    std::uint8_t passable;
    std::uint8_t pad2[3];
};
static_assert(sizeof(BR_StateNotice) == 40);
static_assert(offsetof(BR_StateNotice, pauseReasons) == 28);
static_assert(offsetof(BR_StateNotice, boundaryType) == 32);
static_assert(offsetof(BR_StateNotice, passable) == 36);

struct BR_CollectionNotice {
    IPCMessageHeader header;
    std::uint32_t kind;
    std::uint8_t fieldId[16];
    double netAreaAcres;
    std::uint8_t nothingDrawn;
    std::uint8_t pad[7];
};
static_assert(sizeof(BR_CollectionNotice) == 56);
static_assert(offsetof(BR_CollectionNotice, fieldId) == 24);
static_assert(offsetof(BR_CollectionNotice, netAreaAcres) == 40);
static_assert(offsetof(BR_CollectionNotice, nothingDrawn) == 48);

// MT_BR_RECORDING_STATE, MT_CSDR_LOCK_DATA and MT_CSDR_UNLOCK_DATA: two words.
struct BR_TwoWordMessage {
    IPCMessageHeader header;
    std::uint32_t first;
    std::uint32_t second;
};
static_assert(sizeof(BR_TwoWordMessage) == 28);

struct BR_PendOnChangeMessage {
    IPCMessageHeader header;
    std::uint16_t status;
    std::uint8_t changeKind;
    std::uint8_t pad;
};
static_assert(sizeof(BR_PendOnChangeMessage) == 24);
static_assert(offsetof(BR_PendOnChangeMessage, changeKind) == 22);

struct BR_TransportModeMessage {
    IPCMessageHeader header;
    std::uint32_t source;
    std::uint8_t ended;
    std::uint8_t pad[3];
};
static_assert(sizeof(BR_TransportModeMessage) == 28);
