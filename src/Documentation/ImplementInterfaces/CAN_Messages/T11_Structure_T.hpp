#pragma once

#include "CAN_Messages/Type11Sequence_T.hpp"

#include <cstdint>

// Structure ids of the type-11 structures the implements read and send.
constexpr std::uint8_t CAN60_TYPE11_SPRAYER_TOTALS = 1;
constexpr std::uint8_t CAN60_TYPE11_VRF_TOTALS = 1;
constexpr std::uint8_t CAN60_TYPE11_ZKVR_SEED_TOTALS = 1;
constexpr std::uint8_t CAN60_TYPE11_ZKVR_FERTILIZER_TOTALS = 2;
constexpr std::uint8_t CAN60_TYPE11_SECTION_COMMAND = 3;
constexpr std::uint8_t CAN60_TYPE11_SECTION_STATUS = 6;
constexpr std::uint8_t CAN61_TYPE11_SECTION_CONFIG = 1;
constexpr std::uint8_t CAN61_TYPE11_HARVEST_MONITOR_MFCALCONFIG = 1;
constexpr std::uint8_t CAN61_TYPE11_HARVEST_MONITOR_SETUP = 3;
constexpr std::uint8_t CAN61_TYPE11_HARVEST_MONITOR_HEADER_CONFIG = 4;
constexpr std::uint8_t CAN60_TYPE11_HARVEST_MONITOR_MIN_MAX = 8;
constexpr std::uint8_t CAN61_TYPE11_HARVEST_MONITOR_DISABLE = 9;
constexpr std::uint8_t CAN60_TYPE11_HARVEST_MONITOR_ACCUMULATION = 10;
constexpr std::uint8_t CAN61_TYPE11_HARVEST_MONITOR_RECORD_STATUS = 11;

// What every structure class shares: the sequence that carries it (a copy of
// a received one, or one built for sending) and whether that sequence holds
// as many data bytes as the structure's fields need. A received structure
// whose frames announce fewer bytes than its own counts ask for is invalid:
// its counts come from the bus.
class T11_Structure_T {
public:
    const Type11Sequence_T& GetSequence() const { return Sequence; }
    Type11Sequence_T& GetSequence() { return Sequence; }
    std::uint8_t GetStructId() const { return Sequence.GetStructId(); }
    std::uint8_t GetVersion() const { return Sequence.GetDataByte(1); }
    bool IsValid() const { return Sequence.IsActive() && GetRequiredLength() <= Sequence.GetDataLength(); }
    virtual std::uint32_t GetRequiredLength() const = 0;

protected:
    T11_Structure_T() = default;
    explicit T11_Structure_T(const Type11Sequence_T& sequence) : Sequence(sequence) {}
    virtual ~T11_Structure_T() = default;
    T11_Structure_T(const T11_Structure_T&) = default;
    T11_Structure_T& operator=(const T11_Structure_T&) = default;

    Type11Sequence_T Sequence;
};
