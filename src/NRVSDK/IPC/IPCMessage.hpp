#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "IPC/IPCIds.hpp"

// Messages stay inside one process, so the words are in host order; the
// layouts are pinned to little-endian hosts so that what the tests read as
// bytes is what every task reads as words.
static_assert(std::endian::native == std::endian::little, "IPC message words are little-endian");

// The first 20 bytes of every message. Only the type and the length are always
// meaningful; every builder clears the whole message first.
struct IPCMessageHeader {
    std::uint32_t MessageType;
    std::uint32_t MessageLength;
    std::uint32_t TimeStamp;
    std::uint32_t SenderQueueId;
    std::uint32_t Reserved;
};
static_assert(sizeof(IPCMessageHeader) == 20);
static_assert(offsetof(IPCMessageHeader, MessageType) == 0);
static_assert(offsetof(IPCMessageHeader, MessageLength) == 4);
static_assert(offsetof(IPCMessageHeader, TimeStamp) == 8);
static_assert(offsetof(IPCMessageHeader, SenderQueueId) == 12);
static_assert(offsetof(IPCMessageHeader, Reserved) == 16);

constexpr std::uint32_t IPC_HEADER_SIZE = sizeof(IPCMessageHeader);

// A header-only message (task commands). Longer messages are reached through
// the same BasicMessage.Header path by every receiver.
struct IPCBasicMessage {
    IPCMessageHeader Header;
};

struct IPCTaskCommandMessage {
    IPCBasicMessage BasicMessage;
};
static_assert(sizeof(IPCTaskCommandMessage) == 20);

// Value messages: one value at byte 20, the rest of the word zero.
template <typename V>
struct IPCValueMessage {
    IPCBasicMessage BasicMessage;
    V Value;
    std::uint8_t Pad[4 - sizeof(V)];
};
template <>
struct IPCValueMessage<std::uint32_t> {
    IPCBasicMessage BasicMessage;
    std::uint32_t Value;
};
template <>
struct IPCValueMessage<std::int32_t> {
    IPCBasicMessage BasicMessage;
    std::int32_t Value;
};
template <>
struct IPCValueMessage<float> {
    IPCBasicMessage BasicMessage;
    float Value;
};
using IPCUInt8Message = IPCValueMessage<std::uint8_t>;
using IPCUInt16Message = IPCValueMessage<std::uint16_t>;
using IPCUInt32Message = IPCValueMessage<std::uint32_t>;
using IPCInt32Message = IPCValueMessage<std::int32_t>;
using IPCFloat32Message = IPCValueMessage<float>;
static_assert(sizeof(IPCUInt8Message) == 24 && offsetof(IPCUInt8Message, Value) == 20);
static_assert(sizeof(IPCUInt16Message) == 24 && offsetof(IPCUInt16Message, Value) == 20);
static_assert(sizeof(IPCUInt32Message) == 24 && offsetof(IPCUInt32Message, Value) == 20);
static_assert(sizeof(IPCInt32Message) == 24 && offsetof(IPCInt32Message, Value) == 20);
static_assert(sizeof(IPCFloat32Message) == 24 && offsetof(IPCFloat32Message, Value) == 20);

struct IPCFloat64Message {
    IPCBasicMessage BasicMessage;
    std::uint32_t Zero;
    double Value;
};
static_assert(sizeof(IPCFloat64Message) == 32);
static_assert(offsetof(IPCFloat64Message, Zero) == 20);
static_assert(offsetof(IPCFloat64Message, Value) == 24);

// Data messages: payload length at byte 20, payload from byte 24.
constexpr std::uint32_t IPC_SHORT_DATA_PAYLOAD = 8;
constexpr std::uint32_t IPC_LONG_DATA_PAYLOAD = 40;

struct IPCShortDataMessage {
    IPCBasicMessage BasicMessage;
    std::uint32_t PayloadLength;
    std::uint8_t Payload[IPC_SHORT_DATA_PAYLOAD];
};
static_assert(sizeof(IPCShortDataMessage) == 32);
static_assert(offsetof(IPCShortDataMessage, PayloadLength) == 20);
static_assert(offsetof(IPCShortDataMessage, Payload) == 24);

struct IPCLongDataMessage {
    IPCBasicMessage BasicMessage;
    std::uint32_t PayloadLength;
    std::uint8_t Payload[IPC_LONG_DATA_PAYLOAD];
};
static_assert(sizeof(IPCLongDataMessage) == 64);
static_assert(offsetof(IPCLongDataMessage, PayloadLength) == 20);
static_assert(offsetof(IPCLongDataMessage, Payload) == 24);

// Update of a shared data object. The key stays at byte 20; the address that a
// 32-bit target kept in one word takes a whole pointer from byte 24, which the
// 64-byte buffer the message lives in leaves room for.
struct IPCDataObjectUpdateMessage {
    IPCBasicMessage BasicMessage;
    std::uint32_t Key;
    void* DataObject;
};
static_assert(offsetof(IPCDataObjectUpdateMessage, Key) == 20);
static_assert(offsetof(IPCDataObjectUpdateMessage, DataObject) == 24);
static_assert(sizeof(IPCDataObjectUpdateMessage) == 24 + sizeof(void*));
constexpr std::uint32_t IPC_UPDATE_MESSAGE_BUFFER_SIZE = 64;
static_assert(sizeof(IPCDataObjectUpdateMessage) <= IPC_UPDATE_MESSAGE_BUFFER_SIZE);

// Task information request and response.
struct IPCTaskInfoMessage {
    IPCBasicMessage BasicMessage;
    std::uint32_t Item;
    std::uint32_t QueueId;
    std::uint32_t Value;
};
static_assert(sizeof(IPCTaskInfoMessage) == 32);
static_assert(offsetof(IPCTaskInfoMessage, Item) == 20);
static_assert(offsetof(IPCTaskInfoMessage, QueueId) == 24);
static_assert(offsetof(IPCTaskInfoMessage, Value) == 28);

// Registration for common-data updates (and its unregistration).
struct IPCCommonDataRegistrationMessage {
    IPCBasicMessage BasicMessage;
    std::uint32_t ConsumerQueueId;
    std::uint32_t SubscribedType;
    std::uint32_t MinimumPeriod;
    std::int32_t DomainId;
};
static_assert(sizeof(IPCCommonDataRegistrationMessage) == 36);
static_assert(offsetof(IPCCommonDataRegistrationMessage, ConsumerQueueId) == 20);
static_assert(offsetof(IPCCommonDataRegistrationMessage, SubscribedType) == 24);
static_assert(offsetof(IPCCommonDataRegistrationMessage, MinimumPeriod) == 28);
static_assert(offsetof(IPCCommonDataRegistrationMessage, DomainId) == 32);

// Registration for data updates and for simple data (and their unregistrations).
struct IPCDataRegistrationMessage {
    IPCBasicMessage BasicMessage;
    std::uint32_t ConsumerQueueId;
    std::uint32_t SubscribedType;
    std::uint32_t MinimumPeriod;
    std::uint32_t RegionId;
    std::uint32_t PartitionId;
    std::uint32_t FurtherWord;
};
static_assert(sizeof(IPCDataRegistrationMessage) == 44);
static_assert(offsetof(IPCDataRegistrationMessage, ConsumerQueueId) == 20);
static_assert(offsetof(IPCDataRegistrationMessage, SubscribedType) == 24);
static_assert(offsetof(IPCDataRegistrationMessage, MinimumPeriod) == 28);
static_assert(offsetof(IPCDataRegistrationMessage, RegionId) == 32);
static_assert(offsetof(IPCDataRegistrationMessage, PartitionId) == 36);
static_assert(offsetof(IPCDataRegistrationMessage, FurtherWord) == 40);
using IPCSimpleDataRegistrationMessage = IPCDataRegistrationMessage;

// Event messages: a header and an all-zero body.
struct IPCEventMessage {
    IPCBasicMessage BasicMessage;
    std::uint8_t Body[24];
};
static_assert(sizeof(IPCEventMessage) == 44);

// Apps-data availability broadcast.
struct IPCAppsDataAvailabilityMessage {
    IPCBasicMessage BasicMessage;
    std::uint32_t State;
    std::uint32_t Reason;
    std::uint8_t Unused[36];
};
static_assert(sizeof(IPCAppsDataAvailabilityMessage) == 64);
static_assert(offsetof(IPCAppsDataAvailabilityMessage, State) == 20);
static_assert(offsetof(IPCAppsDataAvailabilityMessage, Reason) == 24);

// Simple-data messages are whole messages of at most 1024 bytes.
constexpr std::uint32_t IPC_MAX_SIMPLE_DATA_MESSAGE = 1024;
constexpr std::uint32_t TOO_LONG_A_MESSAGE = IPC_MAX_SIMPLE_DATA_MESSAGE + 1;

// A received message as the bytes that arrived. Handlers read fields by
// copying the layout out of the bytes, never by casting the buffer, so a short
// message reads as zero past its end instead of past the buffer.
class IPCMessage {
public:
    IPCMessage(const void* bytes, std::size_t size) : m_bytes(static_cast<const std::uint8_t*>(bytes)), m_size(size) {}

    const std::uint8_t* Bytes() const { return m_bytes; }
    std::size_t Size() const { return m_size; }

    std::uint32_t Word(std::size_t offset) const
    {
        std::uint32_t w = 0;
        if (m_bytes != nullptr && offset + 4 <= m_size)
            std::memcpy(&w, m_bytes + offset, 4);
        return w;
    }
    std::uint32_t Type() const { return Word(0); }
    std::uint32_t Length() const { return Word(4); }
    std::uint32_t TimeStamp() const { return Word(8); }
    std::uint32_t SenderQueueId() const { return Word(12); }

    // Copies the layout T out of the message; bytes beyond what arrived read 0.
    template <typename T>
    T As() const
    {
        static_assert(std::is_trivially_copyable_v<T>);
        T out;
        std::memset(&out, 0, sizeof(T));
        if (m_bytes != nullptr)
            std::memcpy(&out, m_bytes, m_size < sizeof(T) ? m_size : sizeof(T));
        return out;
    }

private:
    const std::uint8_t* m_bytes;
    std::size_t m_size;
};

// Builds a cleared message of layout T with its type and length set.
template <typename T>
T IPCMakeMessage(std::uint32_t messageType, std::uint32_t length = sizeof(T))
{
    static_assert(std::is_trivially_copyable_v<T>);
    T msg;
    std::memset(&msg, 0, sizeof(T));
    IPCMessageHeader header{};
    header.MessageType = messageType;
    header.MessageLength = length;
    std::memcpy(&msg, &header, sizeof(header));
    return msg;
}
