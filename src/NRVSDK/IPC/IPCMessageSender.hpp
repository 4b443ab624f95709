#pragma once

#include <cstdint>

// Builds the small fixed-size messages around one value or a short payload
// and writes them to a queue the caller already holds. It keeps no state,
// resolves no names, retries nothing and logs nothing: the caller gets true
// when the queue took the message. Time-outs are milliseconds (-1 for ever).
// Senders of other subsystems derive from it to add message kinds.
class IPCMessageSender {
public:
    virtual ~IPCMessageSender() = default;

    static bool SendByteMessage(std::uint32_t queueId, std::uint32_t messageType, std::uint8_t value,
                                std::int32_t timeout, std::uint32_t priority);
    static bool SendUInt8Message(std::uint32_t queueId, std::uint32_t messageType, std::uint8_t value,
                                 std::int32_t timeout, std::uint32_t priority);
    static bool SendUInt32Message(std::uint32_t queueId, std::uint32_t messageType, std::uint32_t value,
                                  std::int32_t timeout, std::uint32_t priority);
    static bool SendInt32Message(std::uint32_t queueId, std::uint32_t messageType, std::int32_t value,
                                 std::int32_t timeout, std::uint32_t priority);
    static bool SendFloat64Message(std::uint32_t queueId, std::uint32_t messageType, double value,
                                   std::int32_t timeout, std::uint32_t priority);
    // Payloads of up to 8 bytes go in a 32-byte message, 9 to 40 in a 64-byte
    // one; longer payloads are refused.
    static bool SendDataMessage(std::uint32_t messageType, std::uint32_t queueId, const void* payload,
                                std::uint32_t length, std::int32_t timeout, std::uint32_t priority);
    static bool SendUISupportMessage(std::uint32_t queueId, const void* payload, std::uint32_t length,
                                     std::int32_t timeout, std::uint32_t priority);
};
