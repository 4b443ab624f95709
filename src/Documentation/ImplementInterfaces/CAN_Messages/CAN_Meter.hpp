#pragma once

#include "ImplementModel/ImplementBase.hpp"
#include "ImplementModel/ImplementMeter.hpp"

#include <cstdint>
#include <string>

class CAN_61Type4_MeterConfig_T;

// A meter of a CAN implement: its number on the bus (the meter number of the
// frames, from 1), the rate code sent with its map rates, and the two 4-bit
// configuration codes of its meter configuration message, 15 until the
// controller has sent it.
class CAN_Meter : public ImplementMeter {
public:
    static constexpr std::uint8_t CODE_NOT_REPORTED = 15;

    CAN_Meter(std::int32_t number, std::int32_t kind, std::int32_t busType, std::int32_t representation,
              const std::string& unitDomainId, std::uint8_t rateCode);

    std::int32_t GetBusMeterNumber() const { return MeterNumber; }
    std::uint8_t GetRateCode() const { return RateCode; }
    std::uint8_t GetFirstCode() const { return FirstCode; }
    std::uint8_t GetSecondCode() const { return SecondCode; }
    // From the high and low nibble of byte 3.
    void SetConfigurationCodes(const CAN_61Type4_MeterConfig_T& message);

    // An implement's meters count as configured once none of its CAN meters
    // still waits for its configuration (first code 15).
    static bool AreMetersConfigured(const ImplementBase::MeterVector& meters);

    std::uint8_t RateCode;
    std::uint8_t FirstCode = CODE_NOT_REPORTED;
    std::uint8_t SecondCode = CODE_NOT_REPORTED;
};
