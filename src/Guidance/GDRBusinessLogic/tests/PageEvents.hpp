#pragma once

#include <cstdint>
#include <cstring>

#include "BDC/BDC_ERID.hpp"
#include "GuidanceData/GuidanceMessageSender.hpp"
#include "GuidanceData/GuidanceMessages.hpp"
#include "IPC/IPCMessage.hpp"

// The guidance pages' events to the business logic, in GuidanceMessageSender's
// layouts, for the mode objects' tests.
namespace gdrbltest {

template <typename M>
IPCMessage AsMessage(const M& m)
{
    return IPCMessage(&m, sizeof m);
}

inline GuidanceEventValueMessage ValueEvent(std::uint32_t type, std::uint32_t event, std::uint32_t value = 0)
{
    auto m = IPCMakeMessage<GuidanceEventValueMessage>(type);
    m.Event = event;
    m.Value = value;
    return m;
}

template <typename T>
GuidanceEventPayloadMessage<T> PayloadEvent(std::uint32_t type, std::uint32_t event, T payload)
{
    auto m = IPCMakeMessage<GuidanceEventPayloadMessage<T>>(type);
    m.Event = event;
    m.Payload = payload;
    return m;
}

inline GuidanceEventTwoFloat64Message TwoDoubleEvent(std::uint32_t type, std::uint32_t event, double first,
                                                     double second)
{
    auto m = IPCMakeMessage<GuidanceEventTwoFloat64Message>(type);
    m.Event = event;
    m.First = first;
    m.Second = second;
    return m;
}

// A word in the record of the record layout, at its offset in the message.
inline GuidanceEventRecordUInt32Message RecordWordEvent(std::uint32_t type, std::uint32_t event, std::size_t offset,
                                                        std::uint32_t word)
{
    auto m = IPCMakeMessage<GuidanceEventRecordUInt32Message>(type);
    m.Event = event;
    std::memcpy(m.Record + (offset - offsetof(GuidanceEventRecordUInt32Message, Record)), &word, sizeof word);
    return m;
}

inline GuidanceEventNameIdMessage NameIdEvent(std::uint32_t type, std::uint32_t event, const BDC_ERID& id,
                                              const char* name = nullptr)
{
    return GuidanceMessageSender::MakeEventNameIdMessage(type, event, 0, id, name);
}

}  // namespace gdrbltest
