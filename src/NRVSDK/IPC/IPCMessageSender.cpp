#include "IPC/IPCMessageSender.hpp"

#include <cstring>

#include "IPC/IPCMessage.hpp"
#include "OSWrapper/MsgQ.hpp"

namespace {

template <typename T>
bool Write(std::uint32_t queueId, const T& msg, std::int32_t timeout, std::uint32_t priority)
{
    return MsgQSend(queueId, &msg, msg.BasicMessage.Header.MessageLength, static_cast<std::uint32_t>(timeout),
                    priority) == 0;
}

template <typename V>
bool SendValue(std::uint32_t queueId, std::uint32_t messageType, V value, std::int32_t timeout,
               std::uint32_t priority)
{
    if (queueId == 0)
        return false;
    auto msg = IPCMakeMessage<IPCValueMessage<V>>(messageType);
    msg.Value = value;
    return Write(queueId, msg, timeout, priority);
}

template <typename T>
bool SendPayload(std::uint32_t queueId, std::uint32_t messageType, const void* payload, std::uint32_t length,
                 std::int32_t timeout, std::uint32_t priority)
{
    auto msg = IPCMakeMessage<T>(messageType);
    msg.PayloadLength = length;
    if (length > 0 && payload != nullptr)
        std::memcpy(msg.Payload, payload, length);
    return Write(queueId, msg, timeout, priority);
}

}  // namespace

bool IPCMessageSender::SendByteMessage(std::uint32_t queueId, std::uint32_t messageType, std::uint8_t value,
                                       std::int32_t timeout, std::uint32_t priority)
{
    return SendValue<std::uint8_t>(queueId, messageType, value, timeout, priority);
}

bool IPCMessageSender::SendUInt8Message(std::uint32_t queueId, std::uint32_t messageType, std::uint8_t value,
                                        std::int32_t timeout, std::uint32_t priority)
{
    return SendValue<std::uint8_t>(queueId, messageType, value, timeout, priority);
}

bool IPCMessageSender::SendUInt32Message(std::uint32_t queueId, std::uint32_t messageType, std::uint32_t value,
                                         std::int32_t timeout, std::uint32_t priority)
{
    return SendValue<std::uint32_t>(queueId, messageType, value, timeout, priority);
}

bool IPCMessageSender::SendInt32Message(std::uint32_t queueId, std::uint32_t messageType, std::int32_t value,
                                        std::int32_t timeout, std::uint32_t priority)
{
    return SendValue<std::int32_t>(queueId, messageType, value, timeout, priority);
}

bool IPCMessageSender::SendFloat64Message(std::uint32_t queueId, std::uint32_t messageType, double value,
                                          std::int32_t timeout, std::uint32_t priority)
{
    if (queueId == 0)
        return false;
    auto msg = IPCMakeMessage<IPCFloat64Message>(messageType);
    msg.Value = value;
    return Write(queueId, msg, timeout, priority);
}

bool IPCMessageSender::SendDataMessage(std::uint32_t messageType, std::uint32_t queueId, const void* payload,
                                       std::uint32_t length, std::int32_t timeout, std::uint32_t priority)
{
    if (queueId == 0 || length > IPC_LONG_DATA_PAYLOAD)
        return false;
    // A payload the caller says is there but did not give cannot be sent.
    if (length > 0 && payload == nullptr)
        return false;
    if (length <= IPC_SHORT_DATA_PAYLOAD)
        return SendPayload<IPCShortDataMessage>(queueId, messageType, payload, length, timeout, priority);
    return SendPayload<IPCLongDataMessage>(queueId, messageType, payload, length, timeout, priority);
}

bool IPCMessageSender::SendUISupportMessage(std::uint32_t queueId, const void* payload, std::uint32_t length,
                                            std::int32_t timeout, std::uint32_t priority)
{
    return SendDataMessage(UISupportMessage, queueId, payload, length, timeout, priority);
}
