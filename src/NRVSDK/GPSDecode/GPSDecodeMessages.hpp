/*
 * Fixes the ids and byte layouts of messages sent to the GPS decode task. Each struct starts with
 * the common header, which takes 20 bytes, and the static assertions pin the offsets and sizes, so
 * a changed field stops the build instead of shifting data between sender and receiver. Doubles
 * are kept on 8-byte boundaries by explicit filler words. Messages with a single value reuse the
 * generic integer messages.
 */
#pragma once

#include "IPC/IPCMessage.hpp"

#include <cstddef>
#include <cstdint>

// Messages the GPS decode task accepts at "AcGpsDecodeQ", for their senders.
// Some are ids of the guidance domain; they are defined here because guidance
// builds on this task, not the other way round.

constexpr std::uint32_t MT_REQUEST_LATEST_GPS_DATA = 0x0201001E;
// The ids are part of the interface with the senders: both sides must be built with the same
// values.
constexpr std::uint32_t MT_RVX_VEHICLE_GEAR = 0x0201009C;
constexpr std::uint32_t MT_BENCHMARK_CAL_OFFSETS = 0x020100A9;
constexpr std::uint32_t MT_MACHINE_CONFIGURATION = 0x020100AC;
constexpr std::uint32_t MT_TOGGLE_VEHICLE_DIRECTION = 0x020100B3;
constexpr std::uint32_t MT_RVX_VEHICLE_TYPE = 0x0203003A;
constexpr std::uint32_t MT_CONTEXT_GEAR_AND_HEADING_INFO = 0x02030043;
constexpr std::uint32_t MT_QJ_SET_DIRECTION = 0x02030087;
constexpr std::uint32_t MT_IG_CAN_TRACK_ENABLED_STATE = 0x020300D0;
constexpr std::uint32_t MT_OVERRIDE_IMPLEMENT_RECEIVER = 0x020300D5;

// Two 32-bit words directly after the header, with no filler: 20 + 4 + 4 = 28.
struct RequestLatestGPSDataMessage {
    IPCMessageHeader Header;
    std::uint32_t ReplyQueueId;
    std::uint32_t RequestedType;
};
static_assert(offsetof(RequestLatestGPSDataMessage, ReplyQueueId) == 20);
static_assert(offsetof(RequestLatestGPSDataMessage, RequestedType) == 24);
static_assert(sizeof(RequestLatestGPSDataMessage) == 28);

// MT_RVX_VEHICLE_GEAR.
using RVXVehicleGearMessage = IPCUInt32Message;

struct BenchmarkCalOffsetsMessage {
    IPCMessageHeader Header;
    // Fills bytes 20 to 23 so that the first double starts at 24, a multiple of 8.
    std::uint32_t Unused;
    double LatitudeOffset;  // degrees
    double LongitudeOffset; // degrees
    float AltitudeOffset;   // metres
    // Spells out the tail: the float ends at 44, and the alignment of the doubles rounds the size
    // up to 48 anyway.
    std::uint32_t Pad;
};
static_assert(offsetof(BenchmarkCalOffsetsMessage, LatitudeOffset) == 24);
static_assert(offsetof(BenchmarkCalOffsetsMessage, LongitudeOffset) == 32);
static_assert(offsetof(BenchmarkCalOffsetsMessage, AltitudeOffset) == 40);
static_assert(sizeof(BenchmarkCalOffsetsMessage) == 48);

// One configured point, centimetres: lateral positive to the right, inline
// positive rearward.
struct GPSConfigPoint {
    // The sign convention decides which way a point moves: one 50 to the left and 100 ahead is
    // Lateral -50, Inline -100.
    double Lateral;
    double Inline;
    double Height;
};
static_assert(sizeof(GPSConfigPoint) == 24);

// Five points of 24 bytes make 120, and the two words after them bring the size to 128, a multiple
// of 8, so array elements follow each other without gaps.
struct GPSImplementConfiguration {
    GPSConfigPoint Receiver;
    GPSConfigPoint FrontConnection;
    GPSConfigPoint FrontEdge;
    GPSConfigPoint RearEdge;
    GPSConfigPoint RearConnection;
    std::uint32_t ConnectionType;
    std::uint32_t Unused;
};
static_assert(sizeof(GPSImplementConfiguration) == 128);
static_assert(offsetof(GPSImplementConfiguration, FrontConnection) == 24);
static_assert(offsetof(GPSImplementConfiguration, FrontEdge) == 48);
static_assert(offsetof(GPSImplementConfiguration, RearEdge) == 72);
static_assert(offsetof(GPSImplementConfiguration, RearConnection) == 96);
static_assert(offsetof(GPSImplementConfiguration, ConnectionType) == 120);

// Part of the message layout: another count changes the size of MachineConfigurationMessage and
// trips its assertions.
constexpr std::uint32_t GPS_CONFIG_IMPLEMENTS = 3;
// A connection type of -1: nothing configured.
constexpr std::uint32_t GPS_CONNECTION_NONE = 0xFFFFFFFFu;

// The machine part ends at 24 + 4 * 24 + 8 = 128. Implement i then starts at 128 + i * 128, so the
// three lie at 128, 256 and 384 and the message ends at 512. A new field ahead of the array would
// move all of them.
struct MachineConfigurationMessage {
    IPCMessageHeader Header;
    std::uint32_t Unused;
    GPSConfigPoint Receiver;
    GPSConfigPoint Articulation;
    GPSConfigPoint Connection;
    GPSConfigPoint Wheelbase;
    std::uint32_t ConnectionType;
    std::uint32_t Unused2;
    GPSImplementConfiguration Implements[GPS_CONFIG_IMPLEMENTS];
};
static_assert(offsetof(MachineConfigurationMessage, Receiver) == 24);
static_assert(offsetof(MachineConfigurationMessage, Articulation) == 48);
static_assert(offsetof(MachineConfigurationMessage, Connection) == 72);
static_assert(offsetof(MachineConfigurationMessage, Wheelbase) == 96);
static_assert(offsetof(MachineConfigurationMessage, ConnectionType) == 120);
static_assert(offsetof(MachineConfigurationMessage, Implements) == 128);
static_assert(offsetof(MachineConfigurationMessage, Implements[1]) == 256);
static_assert(offsetof(MachineConfigurationMessage, Implements[2]) == 384);
static_assert(sizeof(MachineConfigurationMessage) == 512);

// The filler word puts the model at 24 rather than right behind the header, unlike the gear in the
// next message.
struct RVXVehicleTypeMessage {
    IPCMessageHeader Header;
    std::uint32_t Unused;
    std::uint32_t VehicleModel;
    std::uint32_t VehicleType;
};
static_assert(offsetof(RVXVehicleTypeMessage, VehicleModel) == 24);
static_assert(offsetof(RVXVehicleTypeMessage, VehicleType) == 28);
static_assert(sizeof(RVXVehicleTypeMessage) == 32);

// DirectionCoordinator::SetFromContext takes the same pair and refuses a gear other than 0 or 1
// and a course outside 0 to 360.
struct ContextGearAndHeadingMessage {
    IPCMessageHeader Header;
    std::uint32_t Gear;
    float Course; // degrees
};
static_assert(offsetof(ContextGearAndHeadingMessage, Gear) == 20);
static_assert(offsetof(ContextGearAndHeadingMessage, Course) == 24);
static_assert(sizeof(ContextGearAndHeadingMessage) == 28);

// MT_QJ_SET_DIRECTION: 1 forward, 2 reverse, 3 toggle.
using QJSetDirectionMessage = IPCUInt16Message;
// MT_IG_CAN_TRACK_ENABLED_STATE and MT_OVERRIDE_IMPLEMENT_RECEIVER.
using GPSFlagMessage = IPCUInt8Message;
