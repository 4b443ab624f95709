#pragma once

#include <cstdint>

#include "GuidanceData/GuidanceMessages.hpp"
#include "IPC/IPCMessageSender.hpp"

class BDC_ERID;

// The typed requests of the guidance pages to the business logic (and a few
// of its answers). Each sender builds one message of a fixed layout
// (GuidanceMessages.hpp) and writes it to the queue the caller holds: true
// when the queue took it, false for queue 0 or a failed write. Nothing is
// logged or retried; callers log their own failure texts.
class GuidanceMessageSender : public IPCMessageSender {
public:
    ~GuidanceMessageSender() override = default;

    static bool SendUInt32Message(std::uint32_t queue, std::uint32_t messageType, std::uint32_t value,
                                  std::int32_t timeout, std::uint32_t flags);
    static bool SendEventUInt32Message(std::uint32_t queue, std::uint32_t messageType, std::uint32_t event,
                                       std::uint32_t value, std::uint32_t payload, std::int32_t timeout,
                                       std::uint32_t flags);
    static bool SendEventUInt16Message(std::uint32_t queue, std::uint32_t messageType, std::uint32_t event,
                                       std::uint32_t value, std::uint16_t payload, std::int32_t timeout,
                                       std::uint32_t flags);
    static bool SendEventUInt8Message(std::uint32_t queue, std::uint32_t messageType, std::uint32_t event,
                                      std::uint32_t value, std::uint8_t payload, std::int32_t timeout,
                                      std::uint32_t flags);
    // The switches' form of the byte message: 1 for true, 0 for false.
    static bool SendEventBoolMessage(std::uint32_t queue, std::uint32_t messageType, std::uint32_t event,
                                     std::uint32_t value, bool payload, std::int32_t timeout, std::uint32_t flags);
    static bool SendEventFloat64Message(std::uint32_t queue, std::uint32_t messageType, std::uint32_t event,
                                        std::uint32_t value, double payload, std::int32_t timeout,
                                        std::uint32_t flags);
    static bool SendEventTwoFloat64Message(std::uint32_t queue, std::uint32_t messageType, std::uint32_t event,
                                           std::uint32_t value, double first, double second, std::int32_t timeout,
                                           std::uint32_t flags);
    static bool SendEventUInt32UInt8Message(std::uint32_t queue, std::uint32_t messageType, std::uint32_t event,
                                            std::uint32_t value, std::uint8_t payload, std::int32_t timeout,
                                            std::uint32_t flags);
    static bool SendEventValueMessage(std::uint32_t queue, std::uint32_t messageType, std::uint32_t event,
                                      std::uint32_t value, std::int32_t timeout, std::uint32_t flags);
    // name: cut to 24 characters, zero-filled (empty when null).
    static GuidanceEventNameIdMessage MakeEventNameIdMessage(std::uint32_t messageType, std::uint32_t event,
                                                             std::uint32_t value, const BDC_ERID& id,
                                                             const char* name);
    static bool SendEventNameIdMessage(std::uint32_t queue, std::uint32_t messageType, std::uint32_t event,
                                       std::uint32_t value, const BDC_ERID& id, const char* name,
                                       std::int32_t timeout, std::uint32_t flags);
    // record: 32 bytes (zeros when null).
    static bool SendEventRecordUInt32Message(std::uint32_t queue, std::uint32_t messageType, std::uint32_t event,
                                             std::uint32_t value, const void* record, std::uint32_t payload,
                                             std::int32_t timeout, std::uint32_t flags);
    static bool SendEventRecordUInt8Message(std::uint32_t queue, std::uint32_t messageType, std::uint32_t event,
                                            std::uint32_t value, const void* record, std::uint8_t payload,
                                            std::int32_t timeout, std::uint32_t flags);
    // record: 56 bytes (zeros when null).
    static bool SendEventLargeRecordMessage(std::uint32_t queue, std::uint32_t messageType, std::uint32_t event,
                                            std::uint32_t value, const void* record, std::uint32_t first,
                                            std::uint32_t second, std::int32_t timeout, std::uint32_t flags);
    // record: the 16-byte calibration command (zeros when null).
    static bool SendCalibrationCommandMessage(std::uint32_t queue, std::uint32_t messageType, const void* record,
                                              std::int32_t timeout, std::uint32_t flags);
};
