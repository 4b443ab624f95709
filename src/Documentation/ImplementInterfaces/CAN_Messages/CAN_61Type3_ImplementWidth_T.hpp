#pragma once

#include "CAN_Messages/CAN_MessageBase.hpp"

#include <cstdint>

// The implement's widths in the unit of byte 7 (0 mm, 1 cm, 2 m); a unit
// code above 2 makes the frame invalid.
class CAN_61Type3_ImplementWidth_T : public CAN_MessageBase {
public:
    explicit CAN_61Type3_ImplementWidth_T(const CAN_MessageBase& message);

    std::uint16_t GetWidth() const { return GetU16(CAN_DATA_2); }
    std::uint16_t GetSecondWidth() const { return GetU16(CAN_DATA_4); }
    std::uint8_t GetWidthUnit() const { return GetByte(CAN_DATA_7); }
    // "mm", "cm" or "m"; null for an invalid unit code.
    const char* GetWidthUnitId() const;
    bool IsValid() const { return GetWidthUnitId() != nullptr; }
};
