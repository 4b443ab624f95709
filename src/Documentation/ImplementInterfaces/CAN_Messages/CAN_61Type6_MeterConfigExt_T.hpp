#pragma once

#include "CAN_Messages/CAN_MessageBase.hpp"

#include <cstdint>

// Whether a meter can take map (prescription) control: 0 reserved, 1 able,
// 2 not able; a larger value makes the frame invalid.
class CAN_61Type6_MeterConfigExt_T : public CAN_MessageBase {
public:
    explicit CAN_61Type6_MeterConfigExt_T(const CAN_MessageBase& message);

    std::uint8_t GetMeterNumber() const { return GetByte(CAN_DATA_2); }
    std::uint8_t GetMapControlCapable() const { return GetByte(CAN_DATA_3); }
    bool IsValid() const { return GetMapControlCapable() <= 2; }
};
