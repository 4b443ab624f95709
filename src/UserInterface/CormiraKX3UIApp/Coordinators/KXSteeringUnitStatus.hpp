#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class IPCMessage;

// What either kind of steering unit reports about itself through the
// business logic's status messages and UI updates, and how both models read
// the unit's stored-data records. The unit is a peer: a record shorter than
// its kind's leaves the variables it does not hold as they were.
struct KXSteeringUnitStatus {
    static constexpr std::int32_t kUnknown = 3;
    static constexpr std::size_t kTextLength = 6;

    // Status sub-codes the models keep.
    static constexpr std::uint32_t kTransmissionMode = 11;
    static constexpr std::uint32_t kSeatSwitch = 15;
    static constexpr std::uint32_t kResumeSwitch = 16;
    static constexpr std::uint32_t kTotalHours = 18;
    static constexpr std::uint32_t kHelmsureHours = 19;
    static constexpr std::uint32_t kSerialNumber = 20;
    static constexpr std::uint32_t kSoftwareVersion = 21;
    static constexpr std::uint32_t kHardwareVersion = 22;

    // Takes a status message's sub-code; false for sub-codes of others.
    // The sub-code taken is left in subCode.
    bool TakeStatus(const IPCMessage& message, std::uint32_t& subCode);
    // A status report, the transmission mode's indicator following it.
    bool TakeReport(const IPCMessage& message);
    // The unit's word on changing direction, the indicator and the run
    // page's shortcuts following it.
    bool TakeDirectionChange(const IPCMessage& message);
    // What a disconnect or reset forgets.
    void Clear();

    std::int32_t transmissionMode = kUnknown;
    std::int32_t allowDirectionChange = kUnknown;
    std::string serialNumber;
    std::string softwareVersion;
    std::string hardwareVersion;
    std::uint8_t seatSwitch = 0;
    std::uint8_t resumeSwitch = 0;
    float totalHours = 0.0f;
    float helmsureHours = 0.0f;
};

// Variable k of a stored-data record (body byte 2k); false when the record
// that arrived ends before it.
bool KXReadStoredVariable(const IPCMessage& message, std::size_t k, std::uint16_t& out);
// A UI update's 32-bit value (byte 24) and 16-bit or 8-bit value (byte 32).
bool KXReadUpdateWord(const IPCMessage& message, std::uint32_t& out);
bool KXReadUpdateShort(const IPCMessage& message, std::uint16_t& out);
bool KXReadUpdateByte(const IPCMessage& message, std::uint8_t& out);
