#pragma once

#include "CAN_Messages/CAN_MessageBase.hpp"

#include <cstdint>

class VariableNumber;

// A meter's rate as the controller displays it: a 24-bit number, a decimal
// scale (bits 7-5 of byte 7: 1, 2, 3 decimals) and a unit code.
class CAN_60Type20_DisplayRate_T : public CAN_MessageBase {
public:
    explicit CAN_60Type20_DisplayRate_T(const CAN_MessageBase& message);

    std::uint8_t GetMeterNumber() const { return GetByte(CAN_DATA_2); }
    std::uint32_t GetRate() const { return GetU24(CAN_DATA_3); }
    std::uint8_t GetUnitCode() const { return GetByte(CAN_DATA_6); }
    std::uint8_t GetScale() const { return GetByte(CAN_DATA_7) >> 5; }
    // Read by the harvest monitors.
    std::uint8_t GetValueKind() const { return GetByte(CAN_DATA_7) & 0x1F; }

    // The rate with its representation and unit. An unknown unit code (or a
    // unit the unit system does not know) leaves value as it was, logs, and
    // answers false.
    bool GetVariableNumber(VariableNumber& value) const;
};
