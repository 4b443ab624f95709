#include "GuidanceData/GuidanceMessageSender.hpp"

#include <cstring>

#include "BDC/BDC_ERID.hpp"
#include "GuidanceData/GuidanceMessages.hpp"
#include "OSWrapper/MsgQ.hpp"

namespace {

template <typename T>
T MakeEvent(std::uint32_t messageType, std::uint32_t event, std::uint32_t value)
{
    T msg = IPCMakeMessage<T>(messageType);
    msg.Event = event;
    msg.Value = value;
    return msg;
}

template <typename T>
bool Send(std::uint32_t queue, const T& msg, std::int32_t timeout, std::uint32_t flags)
{
    if (queue == MSGQ_NULL_ID)
        return false;
    return MsgQSend(queue, &msg, sizeof(T), static_cast<std::uint32_t>(timeout), flags) == 0;
}

void CopyRecord(std::uint8_t* to, const void* from, std::size_t size)
{
    if (from != nullptr)
        std::memcpy(to, from, size);
}

template <typename V>
bool SendEventPayload(std::uint32_t queue, std::uint32_t messageType, std::uint32_t event, std::uint32_t value,
                      V payload, std::int32_t timeout, std::uint32_t flags)
{
    auto msg = MakeEvent<GuidanceEventPayloadMessage<V>>(messageType, event, value);
    msg.Payload = payload;
    return Send(queue, msg, timeout, flags);
}

template <typename V>
bool SendEventRecord(std::uint32_t queue, std::uint32_t messageType, std::uint32_t event, std::uint32_t value,
                     const void* record, V payload, std::int32_t timeout, std::uint32_t flags)
{
    auto msg = MakeEvent<GuidanceEventRecordMessage<V>>(messageType, event, value);
    CopyRecord(msg.Record, record, sizeof(msg.Record));
    msg.Payload = payload;
    return Send(queue, msg, timeout, flags);
}

}  // namespace

bool GuidanceMessageSender::SendUInt32Message(std::uint32_t queue, std::uint32_t messageType, std::uint32_t value,
                                              std::int32_t timeout, std::uint32_t flags)
{
    auto msg = IPCMakeMessage<GuidanceUInt32Message>(messageType);
    msg.Value = value;
    return Send(queue, msg, timeout, flags);
}

bool GuidanceMessageSender::SendEventUInt32Message(std::uint32_t queue, std::uint32_t messageType,
                                                   std::uint32_t event, std::uint32_t value, std::uint32_t payload,
                                                   std::int32_t timeout, std::uint32_t flags)
{
    return SendEventPayload(queue, messageType, event, value, payload, timeout, flags);
}

bool GuidanceMessageSender::SendEventUInt16Message(std::uint32_t queue, std::uint32_t messageType,
                                                   std::uint32_t event, std::uint32_t value, std::uint16_t payload,
                                                   std::int32_t timeout, std::uint32_t flags)
{
    return SendEventPayload(queue, messageType, event, value, payload, timeout, flags);
}

bool GuidanceMessageSender::SendEventUInt8Message(std::uint32_t queue, std::uint32_t messageType, std::uint32_t event,
                                                  std::uint32_t value, std::uint8_t payload, std::int32_t timeout,
                                                  std::uint32_t flags)
{
    return SendEventPayload(queue, messageType, event, value, payload, timeout, flags);
}

bool GuidanceMessageSender::SendEventBoolMessage(std::uint32_t queue, std::uint32_t messageType, std::uint32_t event,
                                                 std::uint32_t value, bool payload, std::int32_t timeout,
                                                 std::uint32_t flags)
{
    return SendEventPayload<std::uint8_t>(queue, messageType, event, value, payload ? 1 : 0, timeout, flags);
}

bool GuidanceMessageSender::SendEventFloat64Message(std::uint32_t queue, std::uint32_t messageType,
                                                    std::uint32_t event, std::uint32_t value, double payload,
                                                    std::int32_t timeout, std::uint32_t flags)
{
    return SendEventPayload(queue, messageType, event, value, payload, timeout, flags);
}

bool GuidanceMessageSender::SendEventTwoFloat64Message(std::uint32_t queue, std::uint32_t messageType,
                                                       std::uint32_t event, std::uint32_t value, double first,
                                                       double second, std::int32_t timeout, std::uint32_t flags)
{
    auto msg = MakeEvent<GuidanceEventTwoFloat64Message>(messageType, event, value);
    msg.First = first;
    msg.Second = second;
    return Send(queue, msg, timeout, flags);
}

bool GuidanceMessageSender::SendEventUInt32UInt8Message(std::uint32_t queue, std::uint32_t messageType,
                                                        std::uint32_t event, std::uint32_t value,
                                                        std::uint8_t payload, std::int32_t timeout,
                                                        std::uint32_t flags)
{
    auto msg = MakeEvent<GuidanceEventUInt32UInt8Message>(messageType, event, value);
    msg.Payload = payload;
    return Send(queue, msg, timeout, flags);
}

bool GuidanceMessageSender::SendEventValueMessage(std::uint32_t queue, std::uint32_t messageType,
                                                  std::uint32_t event, std::uint32_t value, std::int32_t timeout,
                                                  std::uint32_t flags)
{
    return Send(queue, MakeEvent<GuidanceEventValueMessage>(messageType, event, value), timeout, flags);
}

GuidanceEventNameIdMessage GuidanceMessageSender::MakeEventNameIdMessage(std::uint32_t messageType,
                                                                         std::uint32_t event, std::uint32_t value,
                                                                         const BDC_ERID& id, const char* name)
{
    auto msg = MakeEvent<GuidanceEventNameIdMessage>(messageType, event, value);
    CopyRecord(msg.Id, id.GetID(), sizeof(msg.Id));
    if (name != nullptr)
        std::memcpy(msg.Name, name, strnlen(name, GUIDANCE_NAME_LENGTH));
    return msg;
}

bool GuidanceMessageSender::SendEventNameIdMessage(std::uint32_t queue, std::uint32_t messageType,
                                                   std::uint32_t event, std::uint32_t value, const BDC_ERID& id,
                                                   const char* name, std::int32_t timeout, std::uint32_t flags)
{
    return Send(queue, MakeEventNameIdMessage(messageType, event, value, id, name), timeout, flags);
}

bool GuidanceMessageSender::SendEventRecordUInt32Message(std::uint32_t queue, std::uint32_t messageType,
                                                         std::uint32_t event, std::uint32_t value,
                                                         const void* record, std::uint32_t payload,
                                                         std::int32_t timeout, std::uint32_t flags)
{
    return SendEventRecord(queue, messageType, event, value, record, payload, timeout, flags);
}

bool GuidanceMessageSender::SendEventRecordUInt8Message(std::uint32_t queue, std::uint32_t messageType,
                                                        std::uint32_t event, std::uint32_t value, const void* record,
                                                        std::uint8_t payload, std::int32_t timeout,
                                                        std::uint32_t flags)
{
    return SendEventRecord(queue, messageType, event, value, record, payload, timeout, flags);
}

bool GuidanceMessageSender::SendEventLargeRecordMessage(std::uint32_t queue, std::uint32_t messageType,
                                                        std::uint32_t event, std::uint32_t value, const void* record,
                                                        std::uint32_t first, std::uint32_t second,
                                                        std::int32_t timeout, std::uint32_t flags)
{
    auto msg = MakeEvent<GuidanceEventLargeRecordMessage>(messageType, event, value);
    CopyRecord(msg.Record, record, sizeof(msg.Record));
    msg.First = first;
    msg.Second = second;
    return Send(queue, msg, timeout, flags);
}

bool GuidanceMessageSender::SendCalibrationCommandMessage(std::uint32_t queue, std::uint32_t messageType,
                                                          const void* record, std::int32_t timeout,
                                                          std::uint32_t flags)
{
    auto msg = IPCMakeMessage<GuidanceCalibrationCommandMessage>(messageType);
    CopyRecord(msg.Record, record, sizeof(msg.Record));
    return Send(queue, msg, timeout, flags);
}
