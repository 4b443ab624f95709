#pragma once

#include "CAN_Messages/CAN_MessageBase.hpp"

#include <cstdint>

// A harvest monitor's mass flow and moisture, raw: the monitors scale them
// by the mass unit exponent.
class CAN_60Type9_MassflowMoisture_T : public CAN_MessageBase {
public:
    explicit CAN_60Type9_MassflowMoisture_T(const CAN_MessageBase& message);

    std::uint16_t GetMassFlow() const { return GetU16(CAN_DATA_2); }
    std::uint16_t GetMoisture() const { return GetU16(CAN_DATA_4); }
    // Status flag 0 to 7 of byte 6.
    bool GetStatusFlag(std::uint8_t bit) const { return bit < 8 && ((GetByte(CAN_DATA_6) >> bit) & 1) != 0; }
    std::uint8_t GetStatusFlags() const { return GetByte(CAN_DATA_6); }
    std::uint8_t GetMassUnitExponent() const { return GetByte(CAN_DATA_7); }
};
