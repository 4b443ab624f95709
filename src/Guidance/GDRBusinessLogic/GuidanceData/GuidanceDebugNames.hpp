#pragma once

#include <cstdint>

// Turns the values of the guidance enumerations into their names for the
// debug histories. Stateless: every instance behaves alike, any thread may
// call it, and the texts live as long as the program. A value outside its
// enumeration (negative ones included) yields the table's error text.
class GuidanceDebugNames {
public:
    const char* UIEventName(std::int32_t event) const;
    const char* TrackingModeName(std::int32_t mode) const;
    const char* ImplementModeName(std::int32_t mode) const;
    const char* ImplementStateName(std::int32_t state) const;
    const char* GuidanceMessageName(std::uint32_t messageId) const;
    const char* ABLineMethodName(std::int32_t method) const;
    const char* ShiftTypeName(std::uint32_t shift) const;
    const char* HelmsureStateName(std::uint32_t state) const;
    const char* MissionAutomationStateName(std::uint32_t state) const;
    const char* ABLineSaveStatusName(std::int32_t status) const;
    const char* ExitCodeName(std::int32_t code) const;
    const char* FaultCodeName(std::int32_t code) const;
    const char* StatusCodeName(std::uint32_t code) const;
    const char* BDCResultName(std::uint32_t result) const;
    const char* GuidanceQueueName(std::uint32_t queueId) const;
    const char* CurveRecordingModeName(std::uint32_t mode) const;
};
