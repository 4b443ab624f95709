#pragma once

#include "CAN_Messages/CAN_MessageBase.hpp"

#include <cstdint>

// The two material values a controller reports for one meter.
class CAN_61Type5_MaterialId_T : public CAN_MessageBase {
public:
    explicit CAN_61Type5_MaterialId_T(const CAN_MessageBase& message);

    std::uint8_t GetMeterNumber() const { return GetByte(CAN_DATA_2); }
    std::uint16_t GetFirstMaterial() const { return GetU16(CAN_DATA_3); }
    std::uint16_t GetSecondMaterial() const { return GetU16(CAN_DATA_5); }
};
