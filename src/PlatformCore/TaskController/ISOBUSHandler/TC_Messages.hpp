#pragma once

#include "IPC/IPCMessage.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>

// The task controller's IPC messages. All tasks share one address space, so
// objects travel as pointers, each taking a whole pointer's width from byte 20.

constexpr IPCId_T MT_TC_ISO_MESSAGE_RECEIVED = 0x0204003C;    // ISOProcessDataMessage*, ownership passes
constexpr IPCId_T MT_TC_ENGINE_AVAILABLE = 0x0204003D;        // TCE_Interface*, simple data
constexpr IPCId_T MT_TC_POOL_ACTIVATION_FAILED = 0x0204003E;  // TCPoolActivationFailedMessage, simple data
constexpr IPCId_T MT_TC_STATUS_TIMER_START = 0x0204003F;      // header only
constexpr IPCId_T MT_TC_STATUS_TIMER_STOP = 0x02040040;       // header only
constexpr IPCId_T MT_TC_STATUS_ENGINE = 0x02040041;           // TaskControllerEngine*, null = none

// "TaskControllerQ" and "TaskControllerStatusQ".
constexpr IPCId_T IPC_TC_QUEUE_ID = 0x0404000C;
constexpr IPCId_T IPC_TC_STATUS_QUEUE_ID = 0x0404000D;

struct TCPointerMessage {
    IPCBasicMessage BasicMessage;
    std::uint8_t Object[sizeof(void*)];
};
static_assert(offsetof(TCPointerMessage, Object) == 20);
static_assert(sizeof(TCPointerMessage) == 20 + sizeof(void*));

template <typename T> TCPointerMessage TCMakePointerMessage(IPCId_T type, T* pointer)
{
    auto msg = IPCMakeMessage<TCPointerMessage>(type);
    std::memcpy(msg.Object, &pointer, sizeof pointer);
    return msg;
}

template <typename T> T* TCGetPointer(const IPCMessage& message)
{
    T* pointer = nullptr;
    if (message.Size() >= sizeof(TCPointerMessage))
        std::memcpy(&pointer, message.Bytes() + offsetof(TCPointerMessage, Object), sizeof pointer);
    return pointer;
}

// A device description the engine refused to activate: whose (from its
// NAME), the object-pool error and where in the pool it lies.
struct TCPoolActivationFailedMessage {
    IPCBasicMessage BasicMessage;
    std::uint8_t IndustryGroup;
    std::uint8_t Reserved1;
    std::uint16_t ManufacturerCode;
    std::uint32_t IdentityNumber;
    std::uint8_t DeviceClass;
    std::uint8_t Reserved2[3];
    std::uint32_t ObjectPoolError;
    std::uint16_t ParentObjectId;
    std::uint16_t FaultingObjectId;
};
static_assert(offsetof(TCPoolActivationFailedMessage, IndustryGroup) == 20);
static_assert(offsetof(TCPoolActivationFailedMessage, ManufacturerCode) == 22);
static_assert(offsetof(TCPoolActivationFailedMessage, IdentityNumber) == 24);
static_assert(offsetof(TCPoolActivationFailedMessage, DeviceClass) == 28);
static_assert(offsetof(TCPoolActivationFailedMessage, ObjectPoolError) == 32);
static_assert(offsetof(TCPoolActivationFailedMessage, ParentObjectId) == 36);
static_assert(offsetof(TCPoolActivationFailedMessage, FaultingObjectId) == 38);
static_assert(sizeof(TCPoolActivationFailedMessage) == 40);
