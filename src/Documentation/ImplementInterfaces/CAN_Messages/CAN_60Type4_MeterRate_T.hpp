#pragma once

#include "CAN_Messages/CAN_MessageBase.hpp"

#include <cstdint>

// A meter's metered rate with two status bytes.
class CAN_60Type4_MeterRate_T : public CAN_MessageBase {
public:
    explicit CAN_60Type4_MeterRate_T(const CAN_MessageBase& message);
    // For sending: outgoing defaults, set and type, length 8.
    CAN_60Type4_MeterRate_T();

    std::uint8_t GetMeterNumber() const { return GetByte(CAN_DATA_2); }
    std::uint32_t GetMeterRate() const { return GetU24(CAN_DATA_3); }
    std::uint8_t GetFirstStatus() const { return GetByte(CAN_DATA_6); }
    std::uint8_t GetSecondStatus() const { return GetByte(CAN_DATA_7); }
};
