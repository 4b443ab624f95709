#pragma once

#include "CAN_Messages/CAN_MessageBase.hpp"

#include <cstdint>

// A meter's target rate in the meter's source unit, with the source of the
// target (0xD2 when it is the display's prescription).
class CAN_60Type1_TargetRate_T : public CAN_MessageBase {
public:
    explicit CAN_60Type1_TargetRate_T(const CAN_MessageBase& message);
    // For sending: outgoing defaults, set and type, length 8.
    CAN_60Type1_TargetRate_T();

    std::uint8_t GetMeterNumber() const { return GetByte(CAN_DATA_2); }
    std::uint32_t GetTargetRate() const { return GetU24(CAN_DATA_3); }
    std::uint8_t GetStatus() const { return GetByte(CAN_DATA_6); }
    std::uint8_t GetTargetSource() const { return GetByte(CAN_DATA_7); }
};
