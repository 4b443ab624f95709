#pragma once

#include <cstddef>
#include <cstdint>

#include "IPC/IPCMessage.hpp"
#include "PerformanceData/PerformanceDataMessages.hpp"

// The monitor's own messages on "AcBPMQ": the operator's input on its pool
// (posted by the client's input objects on the client's message thread) and
// its request to itself to publish again after a change of units.
constexpr std::uint32_t MT_BPM_USER_EVENT = 0x0201008A;
// The result of a connection made on the connecting thread (u32 at 20: 1
// connected).
constexpr std::uint32_t MT_BPM_CONNECTED = 0x0201000D;
// The terminal's language command as the client heard it: the two letters
// at bytes 20 and 21, byte 22 not 0 to end the new language part with End
// of Object Pool.
constexpr std::uint32_t MT_BPM_LANGUAGE = 0x0201000E;

// Numbers (28 bytes): the object id, then the value at byte 24. Booleans
// and lists (24 bytes): the id, then one byte at 22. Buttons (64 bytes): the
// id; they report only the release.
struct BPMUserEvent {
    IPCMessageHeader header;
    std::uint16_t objectId;
    std::uint8_t value8;
    std::uint8_t unused;
    std::uint32_t value32;
};
static_assert(offsetof(BPMUserEvent, objectId) == 20);
static_assert(offsetof(BPMUserEvent, value8) == 22);
static_assert(offsetof(BPMUserEvent, value32) == 24);
constexpr std::uint32_t BPM_NUMBER_EVENT_SIZE = 28;
constexpr std::uint32_t BPM_CHOICE_EVENT_SIZE = 24;
constexpr std::uint32_t BPM_BUTTON_EVENT_SIZE = 64;

// The largest message the task takes: a speed record.
constexpr std::int32_t BPM_MAX_MESSAGE_SIZE = 128;
