#pragma once

#include "CAN_Messages/CAN_MessageBase.hpp"

#include <cstdint>

// One meter's configuration: two 4-bit codes, its width and its lateral
// offset. The offset word is 0 for none, else 1..64255 standing for the
// offset + 32128 mm; any other word makes the frame invalid.
class CAN_61Type4_MeterConfig_T : public CAN_MessageBase {
public:
    explicit CAN_61Type4_MeterConfig_T(const CAN_MessageBase& message);

    std::uint8_t GetMeterNumber() const { return GetByte(CAN_DATA_2); }
    std::uint8_t GetFirstCode() const { return GetByte(CAN_DATA_3) >> 4; }
    std::uint8_t GetSecondCode() const { return GetByte(CAN_DATA_3) & 0x0F; }
    std::uint16_t GetMeterWidth() const { return GetU16(CAN_DATA_4); }
    std::uint16_t GetLateralOffsetWord() const { return GetU16(CAN_DATA_6); }
    bool HasLateralOffset() const { return GetLateralOffsetWord() != 0; }
    bool IsLateralOffsetValid() const;
    // mm, positive to the right; 0 without an offset or with an invalid one.
    std::int16_t GetLateralOffset() const;
    bool IsValid() const { return IsLateralOffsetValid(); }
};
