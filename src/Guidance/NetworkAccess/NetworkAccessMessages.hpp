#pragma once

#include <cstddef>
#include <cstdint>

#include "IPC/IPCMessage.hpp"

// Layouts of the messages the vehicle gateway exchanges with the guidance
// business logic and the other guidance tasks. Bodies start at byte 20; every
// builder clears the whole message first, so padding travels as zero. Where a
// body is one value the foundation's value messages are the layout.

// ---- Gateway to the business logic (and track and error, turn predictor) ----

// MT_RVX_STATUS: the steering controller's state (0 to 4, 4 = engaged).
using RVXStatusMessage = IPCUInt32Message;
// MT_RVX_DEACTIVATION_CODE: the exit code (7 = RVXFault).
using RVXDeactivationCodeMessage = IPCUInt32Message;
// MT_RVX_TRANSMISSION_MODE.
using RVXTransmissionModeMessage = IPCUInt32Message;
// MT_RVX_SEAT_SWITCH, MT_MULTIPLE_RVX, MT_RVX_SECURITY_ERROR, MT_RVX_COMM_ERROR,
// MT_QJ_ADV_SETTINGS_CHANGED_ACCEPTED, MT_QJ_SEAT_SWITCH, MT_QJ_RESUME_SWITCH,
// MT_QJ_OPERATOR_ACTIVITY, MT_QJ_DIRECTION_UNKNOWN_STATUS: one byte.
using RVXByteMessage = IPCUInt8Message;
// MT_QJ_SOFTWARE_TYPE, MT_QJ_TOTAL_HOURS_X10, MT_QJ_HELMSURE_HOURS_X10,
// MT_QJ_ALLOW_DIRECTION_CHANGE: one 32-bit word.
using RVXWordMessage = IPCUInt32Message;
// MT_QJU_ENCODER and MT_COMP_QJ_WAS_TYPE: one 16-bit value.
using RVXHalfWordMessage = IPCUInt16Message;
// MT_NO_RVX: header only.
using NoRVXMessage = IPCBasicMessage;
static_assert(sizeof(RVXStatusMessage) == 24 && offsetof(RVXStatusMessage, Value) == 20);
static_assert(sizeof(RVXByteMessage) == 24 && offsetof(RVXByteMessage, Value) == 20);
static_assert(sizeof(RVXHalfWordMessage) == 24 && offsetof(RVXHalfWordMessage, Value) == 20);
static_assert(sizeof(NoRVXMessage) == 20);

// MT_RVX_CAPABILITIES: the steering unit's capability bit field as five flags.
struct RVXCapabilitiesMessage {
    IPCMessageHeader Header;
    std::uint8_t CurvedTrack;        // bit 0
    std::uint8_t GainAdjust;         // bit 1 or bit 3
    std::uint8_t ReverseSteering;    // bit 2
    std::uint8_t CenterTrackResume;  // bit 4
    std::uint8_t AdvancedSettings;   // bit 5
    std::uint8_t Pad[3];
};
static_assert(sizeof(RVXCapabilitiesMessage) == 28);
static_assert(offsetof(RVXCapabilitiesMessage, CurvedTrack) == 20);
static_assert(offsetof(RVXCapabilitiesMessage, GainAdjust) == 21);
static_assert(offsetof(RVXCapabilitiesMessage, ReverseSteering) == 22);
static_assert(offsetof(RVXCapabilitiesMessage, CenterTrackResume) == 23);
static_assert(offsetof(RVXCapabilitiesMessage, AdvancedSettings) == 24);

// MT_RVX_SET_STEERING_GAIN (both directions): the gain at byte 20.
using RVXSteeringGainMessage = IPCUInt8Message;

// MT_RVX_SET_STEERING_GAIN_LIMIT.
struct RVXSteeringGainLimitMessage {
    IPCMessageHeader Header;
    std::uint8_t First;
    std::uint8_t Second;
    std::uint8_t Pad[2];
};
static_assert(sizeof(RVXSteeringGainLimitMessage) == 24);
static_assert(offsetof(RVXSteeringGainLimitMessage, First) == 20);
static_assert(offsetof(RVXSteeringGainLimitMessage, Second) == 21);

// MT_QJ_SERIAL_NUMBER, MT_QJ_SOFTWARE_VERSION, MT_QJ_HARDWARE_VERSION: six
// characters, not terminated.
constexpr std::size_t RVX_TEXT_LENGTH = 6;
struct RVXTextMessage {
    IPCMessageHeader Header;
    char Text[RVX_TEXT_LENGTH];
    std::uint8_t Pad[2];
};
static_assert(sizeof(RVXTextMessage) == 28);
static_assert(offsetof(RVXTextMessage, Text) == 20);

// MT_QJU_STORED_DATA (variables 0 to 54), MT_COMP_QJ_STORED_DATA (0 to 31),
// MT_VIVI_STORED_DATA (0 to 12): the unit's 16-bit variables in order,
// variable k at body byte 2k. The record length is LENGTH; the struct may be
// padded past it.
template <std::size_t N>
struct RVXStoredDataMessage {
    static constexpr std::size_t COUNT = N;
    static constexpr std::uint32_t LENGTH = static_cast<std::uint32_t>(IPC_HEADER_SIZE + 2 * N);
    IPCMessageHeader Header;
    std::uint16_t Variables[N];
};
using QJUStoredDataMessage = RVXStoredDataMessage<55>;
using CompQJStoredDataMessage = RVXStoredDataMessage<32>;
using VIVIStoredDataMessage = RVXStoredDataMessage<13>;
static_assert(QJUStoredDataMessage::LENGTH == 130 && offsetof(QJUStoredDataMessage, Variables) == 20);
static_assert(CompQJStoredDataMessage::LENGTH == 84 && offsetof(CompQJStoredDataMessage, Variables) == 20);
static_assert(VIVIStoredDataMessage::LENGTH == 46 && offsetof(VIVIStoredDataMessage, Variables) == 20);

// MT_COMP_QJ_CALIBRATION_STATUS: four words.
struct CalibrationStatusMessage {
    IPCMessageHeader Header;
    std::uint32_t Command;
    std::uint32_t Argument;
    std::uint32_t Status;
    std::uint32_t Value;  // the unit's whole variable; its low byte is the progress
};
static_assert(sizeof(CalibrationStatusMessage) == 36);
static_assert(offsetof(CalibrationStatusMessage, Command) == 20);
static_assert(offsetof(CalibrationStatusMessage, Argument) == 24);
static_assert(offsetof(CalibrationStatusMessage, Status) == 28);
static_assert(offsetof(CalibrationStatusMessage, Value) == 32);

// MT_QJ_ADV_SETTINGS_STORED_DATA_AVAILABLE: 48 bytes of advanced settings.
constexpr std::size_t RVX_ADVANCED_SETTINGS_SIZE = 48;
struct AdvancedSettingsStoredDataMessage {
    IPCMessageHeader Header;
    std::uint8_t Settings[RVX_ADVANCED_SETTINGS_SIZE];
};
static_assert(sizeof(AdvancedSettingsStoredDataMessage) == 68);
static_assert(offsetof(AdvancedSettingsStoredDataMessage, Settings) == 20);

// MT_QJ_ADV_SETTINGS_CHANGED (to the gateway) and MT_QJ_ADV_SETTINGS_DATA_UPDATE
// (from it): a setting id and its value.
struct AdvancedSettingMessage {
    IPCMessageHeader Header;
    std::uint32_t SettingId;
    std::uint32_t Value;
};
static_assert(sizeof(AdvancedSettingMessage) == 28);
static_assert(offsetof(AdvancedSettingMessage, SettingId) == 20);
static_assert(offsetof(AdvancedSettingMessage, Value) == 24);

// MT_MA_VEHICLE_FACILITIES: a facilities report (bits at 20, flag at 24) or a
// function authorisation report (word at 28, flag at 32).
struct VehicleFacilitiesMessage {
    IPCMessageHeader Header;
    std::uint32_t FacilityBits;
    std::uint8_t FacilitiesReport;
    std::uint8_t Pad1[3];
    std::uint32_t AuthorisationWord;
    std::uint8_t AuthorisationReport;
    std::uint8_t Pad2[3];
};
static_assert(sizeof(VehicleFacilitiesMessage) == 36);
static_assert(offsetof(VehicleFacilitiesMessage, FacilityBits) == 20);
static_assert(offsetof(VehicleFacilitiesMessage, FacilitiesReport) == 24);
static_assert(offsetof(VehicleFacilitiesMessage, AuthorisationWord) == 28);
static_assert(offsetof(VehicleFacilitiesMessage, AuthorisationReport) == 32);

// MT_MA_FUNCTION_STATEANDEXITCODE.
struct FunctionStateAndExitCodeMessage {
    IPCMessageHeader Header;
    std::uint32_t FunctionBit;
    std::uint32_t State;
    std::uint32_t ValueCode;  // 0 to 13, 14 when the tractor gave none
    double Speed;
    std::int32_t Gear;
    std::uint32_t ExitCode;  // 8 bits
    std::uint8_t Skipped;
    std::uint8_t Pad[7];
};
static_assert(sizeof(FunctionStateAndExitCodeMessage) == 56);
static_assert(offsetof(FunctionStateAndExitCodeMessage, FunctionBit) == 20);
static_assert(offsetof(FunctionStateAndExitCodeMessage, State) == 24);
static_assert(offsetof(FunctionStateAndExitCodeMessage, ValueCode) == 28);
static_assert(offsetof(FunctionStateAndExitCodeMessage, Speed) == 32);
static_assert(offsetof(FunctionStateAndExitCodeMessage, Gear) == 40);
static_assert(offsetof(FunctionStateAndExitCodeMessage, ExitCode) == 44);
static_assert(offsetof(FunctionStateAndExitCodeMessage, Skipped) == 48);

// ---- The business logic (and the pages through it) to the gateway ----

// The steering-unit settings (MT_QJ_VEHICLE_TYPE ... MT_COMP_QJ_WAS_TYPE): a
// 16-bit value each.
using RVXSettingMessage = IPCUInt16Message;
// MT_QJ_OPERATOR_TIMEOUT_ACCEPT (1: operator presence confirmed) and
// MT_TURNING_VIEW_STATUS (bool).
using RVXFlagMessage = IPCUInt8Message;
// MT_ENG_HELMSURE_DIAGNOSTIC_MSG_STATE: 0 off, 1 on.
using DiagnosticSwitchMessage = IPCUInt32Message;

// MT_COMP_QJ_CALIBRATION_COMMAND's 16-byte body (the message is the guidance
// vocabulary's GuidanceCalibrationCommandMessage).
struct CalibrationCommandBody {
    std::uint32_t Command;  // 0 stop, 1 start, 2-4 the WAS steps, 5 one valve step
    std::uint8_t Argument;  // commands 1 and 5, else 0
    std::uint8_t Pad1[3];
    std::uint32_t Zero;
    std::uint8_t ZeroByte;
    std::uint8_t Pad2[3];
};
static_assert(sizeof(CalibrationCommandBody) == 16);
static_assert(offsetof(CalibrationCommandBody, Command) == 0);
static_assert(offsetof(CalibrationCommandBody, Argument) == 4);
static_assert(offsetof(CalibrationCommandBody, Zero) == 8);
static_assert(offsetof(CalibrationCommandBody, ZeroByte) == 12);

// MT_MA_LEARNING_MODE_STATUS: the learning state.
using LearningModeStatusMessage = IPCUInt32Message;
// MT_MA_EXECUTE_SEQUENCE: the command counter to start a sequence, 0 to end it.
using ExecuteSequenceMessage = IPCUInt8Message;

// MT_MA_RUN_FUNCTION.
struct RunFunctionMessage {
    IPCMessageHeader Header;
    std::uint8_t CommandCounter;
    std::uint8_t Pad1[3];
    std::uint32_t FunctionBit;
    std::uint32_t ValueCode;
    double Speed;
    std::uint32_t Zero;
    std::int32_t Gear;
};
static_assert(sizeof(RunFunctionMessage) == 48);
static_assert(offsetof(RunFunctionMessage, CommandCounter) == 20);
static_assert(offsetof(RunFunctionMessage, FunctionBit) == 24);
static_assert(offsetof(RunFunctionMessage, ValueCode) == 28);
static_assert(offsetof(RunFunctionMessage, Speed) == 32);
static_assert(offsetof(RunFunctionMessage, Zero) == 40);
static_assert(offsetof(RunFunctionMessage, Gear) == 44);
