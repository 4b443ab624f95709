#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The 32-byte frame record: the unit of every controller queue message and of
// the frames the stack hands to its handlers, the sniffer and clients. It
// stays inside the process, so the multi-byte fields are host order; the
// identifier bytes are in bus order (source address first).
struct CANFrame {
    std::uint8_t reserved0[2];
    std::uint8_t sourceAddress;   // identifier bits 0-7
    std::uint8_t pduSpecific;     // identifier bits 8-15
    std::uint8_t pduFormat;       // identifier bits 16-23
    std::uint8_t priorityPage;    // identifier bits 24-31: bits 0-1 pages, 2-4 priority
    std::uint8_t lengthFlags;     // length << 4 | frame flags
    std::uint8_t data[8];
    std::uint8_t reserved1;
    std::uint32_t dataLength;     // 0 to 8 (for transport messages the message length)
    std::uint32_t pgn;            // on transmit: identifier bits 8-23; on receive the PGN
    std::uint32_t timestamp;      // milliseconds
    std::uint8_t bus;             // 0 vehicle, 1 implement; inside the stack the node index
    std::uint8_t senderIndex;     // internal node that sent it, 255 from the bus
    std::uint8_t reserved2[2];
};

static_assert(sizeof(CANFrame) == 32);
static_assert(offsetof(CANFrame, sourceAddress) == 2);
static_assert(offsetof(CANFrame, pduSpecific) == 3);
static_assert(offsetof(CANFrame, pduFormat) == 4);
static_assert(offsetof(CANFrame, priorityPage) == 5);
static_assert(offsetof(CANFrame, lengthFlags) == 6);
static_assert(offsetof(CANFrame, data) == 7);
static_assert(offsetof(CANFrame, reserved1) == 15);
static_assert(offsetof(CANFrame, dataLength) == 16);
static_assert(offsetof(CANFrame, pgn) == 20);
static_assert(offsetof(CANFrame, timestamp) == 24);
static_assert(offsetof(CANFrame, bus) == 28);
static_assert(offsetof(CANFrame, senderIndex) == 29);

constexpr std::uint8_t CAN_FRAME_FROM_BUS = 255;
// Lower flag bits of byte 6 on every frame the stack sends.
constexpr std::uint8_t CAN_FRAME_FLAGS_EXTENDED = 0x0C;

// The four identifier bytes as one little-endian word: the 29-bit identifier.
inline std::uint32_t CANFrameIdentifier(const CANFrame& f)
{
    return std::uint32_t(f.sourceAddress) | std::uint32_t(f.pduSpecific) << 8 | std::uint32_t(f.pduFormat) << 16 |
           std::uint32_t(f.priorityPage) << 24;
}

inline void CANFrameSetIdentifier(CANFrame& f, std::uint32_t id)
{
    f.sourceAddress = std::uint8_t(id);
    f.pduSpecific = std::uint8_t(id >> 8);
    f.pduFormat = std::uint8_t(id >> 16);
    f.priorityPage = std::uint8_t((id >> 24) & 0x1F);
}

// Length from byte 6, bounded to 8: the frame may come from a stranger.
inline std::uint8_t CANFrameWireLength(const CANFrame& f)
{
    std::uint8_t n = f.lengthFlags >> 4;
    return n > 8 ? 8 : n;
}
