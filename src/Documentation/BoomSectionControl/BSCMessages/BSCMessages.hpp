#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "IPC/IPCIds.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

class IPCSerialize;

// Byte positions count from the start of the message, header included; the
// messages never leave the process, so values are in the host's order.

constexpr IPCId_T BSC_QUEUE_ID = 0x04020008;  // "FdBSCQ"

// --- to the implement interfaces ("FdImplementInterfacesQ") ---
constexpr IPCId_T MT_BSC_SECTION_COMMAND = 0x0202002E;
constexpr IPCId_T MT_BSC_LOOK_AHEAD_TIMES = 0x0202002F;
constexpr IPCId_T MT_BSC_SECTION_CONTROL_STATE = 0x02020031;

// One meter's sections, one state byte per section id of the meter.
constexpr std::size_t BSC_SECTION_COMMAND_SIZE = 96;
constexpr std::size_t BSC_COMMAND_EQUIPMENT_AT = 20;
constexpr std::size_t BSC_COMMAND_METER_AT = 24;
constexpr std::size_t BSC_COMMAND_COUNT_AT = 28;
constexpr std::size_t BSC_COMMAND_MODE_AT = 29;
constexpr std::size_t BSC_COMMAND_STATES_AT = 30;
// The most sections a meter, the widths of the settings and a status slot
// carry.
constexpr std::size_t BSC_MAX_SECTIONS = 64;
static_assert(BSC_COMMAND_STATES_AT + BSC_MAX_SECTIONS <= BSC_SECTION_COMMAND_SIZE);

constexpr std::size_t BSC_LOOK_AHEAD_TIMES_SIZE = 32;
constexpr std::size_t BSC_LOOK_AHEAD_EQUIPMENT_AT = 20;
constexpr std::size_t BSC_LOOK_AHEAD_ON_AT = 24;   // float, seconds
constexpr std::size_t BSC_LOOK_AHEAD_OFF_AT = 28;  // float, seconds

constexpr std::size_t BSC_SECTION_CONTROL_STATE_SIZE = 24;
constexpr std::size_t BSC_SECTION_CONTROL_STATE_AT = 20;

// --- to map-based control ("FdMapBasedControlQ") ---
constexpr IPCId_T MT_BSC_STATUS = 0x02020030;
constexpr std::size_t BSC_STATUS_SIZE = 24;
constexpr std::size_t BSC_STATUS_STATE_AT = 20;

// --- from map support: the coverage layer loaded (body byte 1) or not (0) ---
constexpr IPCId_T MT_OSM_LAYER_STATUS = 0x02010071;
constexpr std::size_t BSC_LAYER_STATUS_LOADED_AT = 20;

// --- with the user interface ("UIKX3Task") ---
constexpr IPCId_T MT_BSC_UI_UPDATE = 0x020300D8;
constexpr IPCId_T MT_BSC_UI_COMMAND = 0x020300D9;
constexpr IPCId_T MT_BSC_DIAGNOSTICS = 0x02020035;

constexpr std::size_t BSC_UI_KIND_AT = 20;
constexpr std::size_t BSC_UI_VALUE_AT = 32;
constexpr std::size_t BSC_UI_PAYLOAD_AT = 40;
constexpr std::size_t BSC_UI_VALUE_SIZE = 40;
constexpr std::size_t BSC_UI_LOOK_AHEAD_SIZE = 56;
constexpr std::size_t BSC_UI_LOOK_AHEAD_ON_AT = 40;   // double, seconds
constexpr std::size_t BSC_UI_LOOK_AHEAD_OFF_AT = 48;  // double, seconds

// Implement info: 64 + 2n bytes for n sections (at most 64).
constexpr std::size_t BSC_UI_INFO_TYPE_AT = 40;
constexpr std::size_t BSC_UI_INFO_SUB_TYPE_AT = 44;
constexpr std::size_t BSC_UI_INFO_COUNT_AT = 48;
constexpr std::size_t BSC_UI_INFO_METERS_AT = 52;
constexpr std::size_t BSC_UI_INFO_LAST_EDGE_AT = 56;
constexpr std::size_t BSC_UI_INFO_EDGES_AT = 60;
constexpr std::size_t BSC_UI_INFO_FIXED_SIZE = 64;
constexpr std::size_t BSC_UI_INFO_MAX_SIZE = BSC_UI_INFO_FIXED_SIZE + 2 * BSC_MAX_SECTIONS;
constexpr std::size_t BSCImplementInfoSize(std::size_t sections) { return BSC_UI_INFO_FIXED_SIZE + 2 * sections; }

// Kinds of MT_BSC_UI_UPDATE.
enum BSCUIItem : std::uint32_t {
    BSC_ITEM_IMPLEMENT_INFO = 0,
    BSC_ITEM_LOOK_AHEAD_TIMES = 1,
    BSC_ITEM_SECTION_CONTROL_STATE = 3,
    BSC_ITEM_EXTERIOR_OVERLAP = 4,
    BSC_ITEM_INTERIOR_OVERLAP = 5,
    BSC_ITEM_COVERAGE_OVERLAP = 6,
    BSC_ITEM_AVAILABLE = 7,
    BSC_ITEM_ARMED = 9,
    BSC_ITEM_APPLYING = 10,
    BSC_ITEM_DISTANCE_WARNING = 12,
    BSC_ITEM_CANNOT_SWITCH_ON_SPRAYER = 13,
    BSC_ITEM_CANNOT_SWITCH_ON = 14,
};

// Kinds of MT_BSC_UI_COMMAND. The look-ahead times travel as the update's
// doubles, the overlaps and the on/off request in byte 32 (the sender may
// write a whole word there), the clear as a mode word and a field id.
enum BSCUICommand : std::uint32_t {
    BSC_COMMAND_LOOK_AHEAD_TIMES = 1,
    BSC_COMMAND_CLEAR_COVERAGE = 2,
    BSC_COMMAND_SECTION_CONTROL = 3,
    BSC_COMMAND_EXTERIOR_OVERLAP = 4,
    BSC_COMMAND_INTERIOR_OVERLAP = 5,
    BSC_COMMAND_COVERAGE_OVERLAP = 6,
};
constexpr std::size_t BSC_UI_COMMAND_BYTE_SIZE = BSC_UI_VALUE_SIZE;
constexpr std::size_t BSC_UI_COMMAND_LOOK_AHEAD_SIZE = BSC_UI_LOOK_AHEAD_SIZE;
constexpr std::size_t BSC_UI_CLEAR_MODE_AT = 40;
constexpr std::size_t BSC_UI_CLEAR_FIELD_AT = 44;
constexpr std::size_t BSC_UI_CLEAR_SIZE = 64;

// Modes of the clear command: which fields' coverage files go.
enum BSCClearMode : std::uint32_t {
    BSC_CLEAR_CURRENT_FIELD = 0,
    BSC_CLEAR_ALL_FIELDS = 1,
    BSC_CLEAR_ALL_BUT_CURRENT = 2,
    BSC_CLEAR_GIVEN_FIELD = 3,
};

// --- the diagnostics record, every 200 ms to the user interface ---
constexpr std::size_t BSC_DIAGNOSTICS_MESSAGE_SIZE = 228;
constexpr std::size_t BSC_DIAGNOSTICS_AREA_AT = 20;
constexpr std::size_t BSC_DIAGNOSTICS_AREA_SIZE = BSC_DIAGNOSTICS_MESSAGE_SIZE - BSC_DIAGNOSTICS_AREA_AT;
constexpr std::size_t BSC_IMPLEMENT_SLOTS = 2;

struct BSCImplementSlot {
    std::uint8_t equipmentType = 0;
    std::uint8_t subType = 0;
    std::uint8_t sectionCount = 0;
    std::uint8_t capable = 0;
    std::uint8_t reserved = 0;
};

struct BSCDiagnosticsRecord {
    std::uint8_t valid = 0;
    std::array<BSCImplementSlot, BSC_IMPLEMENT_SLOTS> slots{};
    std::uint8_t boundaryCount = 0;
    // From the field's start point, inches.
    VariableNumber distance;
    std::uint32_t taskState = 0;
    std::uint8_t coveredPercent = 0;
    // The last decision of each section, by its position in the meters' lists.
    std::array<std::array<std::uint8_t, BSC_MAX_SECTIONS>, BSC_IMPLEMENT_SLOTS> status{};
};

// Serialized order: valid; per slot type, sub-type, capable, reserved,
// section count; boundary count; the distance in pointer form; task state;
// covered percent; per slot its first section-count status bytes. A slot
// never carries more status bytes than it holds, whatever its count says.
std::uint32_t BSCSerializeDiagnostics(const BSCDiagnosticsRecord& record, IPCSerialize& out);
std::uint32_t BSCReadDiagnostics(IPCSerialize& in, BSCDiagnosticsRecord& record);

// The whole message: 228 bytes, only type and length set in the header.
std::uint32_t BSCBuildDiagnosticsMessage(const BSCDiagnosticsRecord& record,
                                         std::array<std::uint8_t, BSC_DIAGNOSTICS_MESSAGE_SIZE>& message);
// SC_FAIL for a message shorter than its layout or of another type.
std::uint32_t BSCReadDiagnosticsMessage(const std::uint8_t* message, std::size_t size, BSCDiagnosticsRecord& record);
