#pragma once

#include <cstddef>
#include <cstdint>

#include "IPC/IPCMessage.hpp"

// Messages the track-and-error task sends; the ids are the guidance
// vocabulary's.

// The origin of a curved track, for the business logic to store with the line.
struct GuidanceCurvedTrackDataMessage {
    IPCBasicMessage BasicMessage;
    std::uint8_t Unset[4];
    double Latitude;
    double Longitude;
    double NorthShift;
    double EastShift;
    std::uint8_t AdaptiveCurve;  // 1 adaptive curve, 0 AB curve
    std::uint8_t Padding[7];
};
static_assert(sizeof(GuidanceCurvedTrackDataMessage) == 64);
static_assert(offsetof(GuidanceCurvedTrackDataMessage, Latitude) == 24);
static_assert(offsetof(GuidanceCurvedTrackDataMessage, Longitude) == 32);
static_assert(offsetof(GuidanceCurvedTrackDataMessage, NorthShift) == 40);
static_assert(offsetof(GuidanceCurvedTrackDataMessage, EastShift) == 48);
static_assert(offsetof(GuidanceCurvedTrackDataMessage, AdaptiveCurve) == 56);

// A state flag: the value byte at 20.
using GuidanceBooleanMessage = IPCUInt8Message;
static_assert(sizeof(GuidanceBooleanMessage) == 24 && offsetof(GuidanceBooleanMessage, Value) == 20);
