#pragma once

#include <cstddef>
#include <cstdint>

// Messages between the display's own internal nodes without the bus: a queue
// per attached destination, and for messages above 50 bytes a shared region
// the sender writes into while it holds the destination's semaphore.

constexpr std::uint32_t CAN_BYPASS_SLOTS = 256;
constexpr std::uint32_t CAN_BYPASS_INLINE_MAX = 50;
constexpr std::uint32_t CAN_BYPASS_QUEUE_DEPTH = 1024;
constexpr std::uint8_t CAN_BYPASS_GLOBAL = 255;

// The 88-byte queue message; its first 32 bytes are laid out as a frame
// record, so receivers find the sender's address and the length where a
// frame has them.
struct CANBypassMessage {
    std::uint8_t reserved0[2];
    std::uint8_t sourceAddress;
    std::uint8_t destination;
    std::uint8_t reserved1[12];
    std::uint32_t dataLength;
    std::uint8_t reserved2[8];
    std::uint8_t senderNode;
    std::uint8_t senderNode2;
    std::uint8_t reserved3[2];
    std::uint32_t largeLength;  // 0: the data are inline
    std::uint8_t data[52];
};
static_assert(sizeof(CANBypassMessage) == 88);
static_assert(offsetof(CANBypassMessage, sourceAddress) == 2);
static_assert(offsetof(CANBypassMessage, destination) == 3);
static_assert(offsetof(CANBypassMessage, dataLength) == 16);
static_assert(offsetof(CANBypassMessage, senderNode) == 28);
static_assert(offsetof(CANBypassMessage, senderNode2) == 29);
static_assert(offsetof(CANBypassMessage, largeLength) == 32);
static_assert(offsetof(CANBypassMessage, data) == 36);

using CANBypassCallback = void (*)(const std::uint8_t* data, const CANBypassMessage* message);

class BinarySemaphore;

// One slot of "CANBypassInfo" per destination index. Handles are pointer
// width on this host, so a slot is larger than the device's 24 bytes; the
// order of the fields is kept.
struct CANBypassSlot {
    BinarySemaphore* semaphore;
    std::uint32_t queue;
    std::uint32_t regionId;
    std::uint32_t regionSize;
    std::uint32_t reserved0;
    void* pumpThread;
    alignas(8) std::uint8_t stop;
    std::uint8_t reserved1[7];
};

std::uint32_t CANBypass_CreateInfo();
void CANBypass_DeleteInfo();
std::uint32_t CANBypass_RegisterCallback(CANBypassCallback callback, std::uint8_t destination,
                                         std::uint32_t largeDataSize);
bool CANBypass_IsAttached(std::uint8_t destination);
std::uint32_t CANBypass_SendMessage(const std::uint8_t* data, std::uint32_t length, std::uint8_t senderNode,
                                    std::uint8_t destination);
std::uint32_t CANByPass_SendGlobalMessage(const std::uint8_t* data, std::uint32_t length, std::uint8_t senderNode);
std::uint32_t CANBypass_Close(std::uint8_t destination);
void CANBypass_MessagePump(void* args);
