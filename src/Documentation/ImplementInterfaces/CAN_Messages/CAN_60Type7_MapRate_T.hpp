#pragma once

#include "CAN_Messages/CAN_MessageBase.hpp"

#include <cstdint>

// The display's prescription rate for one meter, as an unsigned whole number
// in the meter's source unit, with the meter's rate code; byte 7 names the
// display (0xD2) as the rate's source.
class CAN_60Type7_MapRate_T : public CAN_MessageBase {
public:
    explicit CAN_60Type7_MapRate_T(const CAN_MessageBase& message);
    // For sending: outgoing defaults, set and type, length 8.
    CAN_60Type7_MapRate_T();

    std::uint8_t GetMeterNumber() const { return GetByte(CAN_DATA_2); }
    std::uint32_t GetRate() const { return GetU24(CAN_DATA_3); }
    std::uint8_t GetUnitCode() const { return GetByte(CAN_DATA_6); }
    std::uint8_t GetRateSource() const { return GetByte(CAN_DATA_7); }
    void SetMeterNumber(std::uint8_t meter) { SetByte(CAN_DATA_2, meter); }
    // Only the low 24 bits go out.
    void SetRate(std::uint32_t rate) { SetU24(CAN_DATA_3, rate); }
    void SetUnitCode(std::uint8_t code) { SetByte(CAN_DATA_6, code); }
    void SetRateSource(std::uint8_t source) { SetByte(CAN_DATA_7, source); }
};
