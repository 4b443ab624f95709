#pragma once

#include <cstddef>
#include <cstdint>

#include "IPC/IPCMessage.hpp"
#include "RepresentationSystem/VariableNumberIPCHelper.hpp"

// The messages of "AcPerfDataQ": what it publishes as simple data and the
// commands it takes from the basic performance monitor. Bodies start at
// byte 20; a number in pointer form (VariableNumberIPCHelper) takes 36 bytes
// on this host, where the device's 32-bit words gave 24.

// Published.
constexpr std::uint32_t MT_PD_GROUND_SPEED = 0x02010039;      // SpeedDistanceMessage
constexpr std::uint32_t MT_PERF_DATA_SPEED = 0x0201003A;      // SpeedDistanceMessage
constexpr std::uint32_t MT_IMPLEMENT_CAN_OR_CCD_STATUS = 0x0201003E;  // PerformanceSwitchMessage
constexpr std::uint32_t MT_IMPLEMENT_SWITCH_STATE = 0x0201003F;       // u32, read as its low byte
constexpr std::uint32_t MT_PD_REAR_PTO_SPEED = 0x0201007A;    // IPCFloat64Message
constexpr std::uint32_t MT_PD_FRONT_PTO_SPEED = 0x0201007B;   // IPCFloat64Message
constexpr std::uint32_t MT_PD_AVERAGE_FUEL_RATE = 0x0201007C;
constexpr std::uint32_t MT_PD_ENGINE_HOURS = 0x0201007D;      // f32
constexpr std::uint32_t MT_PD_WHEEL_SLIP = 0x0201007E;        // byte
constexpr std::uint32_t MT_PD_CURRENT_AREA = 0x0201007F;
constexpr std::uint32_t MT_PD_PRODUCTIVITY = 0x02010081;
constexpr std::uint32_t MT_PD_FUEL_PER_AREA = 0x02010082;
constexpr std::uint32_t MT_PD_TOTAL_DISTANCE = 0x02010083;
constexpr std::uint32_t MT_PD_AVERAGE_PRODUCTIVITY = 0x02010084;
constexpr std::uint32_t MT_PD_AVERAGE_FUEL_PER_AREA = 0x02010085;
constexpr std::uint32_t MT_PD_AVERAGE_FUEL_ECONOMY = 0x02010086;
constexpr std::uint32_t MT_PD_TOTAL_FUEL = 0x02010087;
constexpr std::uint32_t MT_PD_AVERAGE_SPEED = 0x02010088;
constexpr std::uint32_t MT_PD_IDLE_HOURS = 0x02010089;        // f32
constexpr std::uint32_t MT_PD_LAST_SECOND_DISTANCE = 0x02010080;
constexpr std::uint32_t MT_PD_HOURS_SINCE_SERVICE = 0x0201008B;  // u32
constexpr std::uint32_t MT_PD_RADAR_CALIBRATION_RESULT = 0x02010090;
constexpr std::uint32_t MT_PD_WHEEL_SLIP_CALIBRATION_RESULT = 0x02010091;
constexpr std::uint32_t MT_PD_RADAR_CONNECTED = 0x02010092;
constexpr std::uint32_t MT_PD_OTHER_GROUND_SPEED = 0x02010093;
constexpr std::uint32_t MT_PD_SERVICE_INTERVAL = 0x02010094;  // u32
constexpr std::uint32_t MT_PD_RADAR_CALIBRATABLE = 0x02010095;
constexpr std::uint32_t MT_PD_CALIBRATION_ENABLED = 0x02010096;

// Taken (the monitor publishes them; the task registers at "AcBPMQ").
constexpr std::uint32_t MT_PD_REPUBLISH = 0x0201000C;
constexpr std::uint32_t MT_PD_RESET_SERVICE_HOURS = 0x0201008C;
constexpr std::uint32_t MT_PD_RESET_TOTALS = 0x0201008D;
constexpr std::uint32_t MT_PD_RESET_AREA = 0x0201008E;
constexpr std::uint32_t MT_PD_RESET_DISTANCE = 0x0201008F;
constexpr std::uint32_t MT_PD_RADAR_CALIBRATION = 0x02010090;
constexpr std::uint32_t MT_PD_WHEEL_SLIP_CALIBRATION = 0x02010091;
constexpr std::uint32_t MT_PD_RADAR_CONNECTED_SET = 0x02010092;
constexpr std::uint32_t MT_PD_SERVICE_INTERVAL_SET = 0x02010094;
constexpr std::uint32_t MT_PD_IMPLEMENT_WIDTH = 0x02010097;   // PerformanceNumberMessage
constexpr std::uint32_t MT_PD_RECORDING = 0x02010098;         // byte
constexpr std::uint32_t MT_PD_RADAR_OUTPUT = 0x02010099;      // byte

// The speed source of a speed record.
enum class SpeedSource : std::uint32_t {
    None = 0,
    GPS = 1,
    CANWheel = 3,
    CANGround = 4,
    CCDWheel = 5,
    CCDRadar = 6,
};

constexpr std::size_t PD_NUMBER_SIZE = VariableNumberIPCHelper::kPointerFormSize;

// One number in pointer form after the header (the totals, rates and the
// implement width).
struct PerformanceNumberMessage {
    IPCMessageHeader header;
    std::uint8_t number[PD_NUMBER_SIZE];
};
static_assert(offsetof(PerformanceNumberMessage, number) == 20);

// The speed messages: a SpeedDistanceRecord in a 128-byte message.
constexpr std::uint32_t PD_SPEED_MESSAGE_SIZE = 128;
struct SpeedDistanceMessage {
    IPCMessageHeader header;
    std::uint8_t speed[PD_NUMBER_SIZE];
    std::uint8_t distance[PD_NUMBER_SIZE];
    std::uint32_t source;  // SpeedSource
    std::uint32_t wordA;   // always 1
    std::uint32_t wordB;   // always 0
    std::uint8_t unused[PD_SPEED_MESSAGE_SIZE - 32 - 2 * PD_NUMBER_SIZE];
};
static_assert(sizeof(SpeedDistanceMessage) == PD_SPEED_MESSAGE_SIZE);
static_assert(offsetof(SpeedDistanceMessage, speed) == 20);
static_assert(offsetof(SpeedDistanceMessage, distance) == 20 + PD_NUMBER_SIZE);
static_assert(offsetof(SpeedDistanceMessage, source) == 20 + 2 * PD_NUMBER_SIZE);
static_assert(offsetof(SpeedDistanceMessage, wordA) == 24 + 2 * PD_NUMBER_SIZE);
static_assert(offsetof(SpeedDistanceMessage, wordB) == 28 + 2 * PD_NUMBER_SIZE);

// The switch words: every switch bit ever reported, and their states.
struct PerformanceSwitchMessage {
    IPCMessageHeader header;
    std::uint32_t known;
    std::uint32_t states;
};
static_assert(sizeof(PerformanceSwitchMessage) == 28);
static_assert(offsetof(PerformanceSwitchMessage, known) == 20);
static_assert(offsetof(PerformanceSwitchMessage, states) == 24);

// The PTO speeds: four bytes of padding, then the speed in rpm.
using PerformancePTOMessage = IPCFloat64Message;
