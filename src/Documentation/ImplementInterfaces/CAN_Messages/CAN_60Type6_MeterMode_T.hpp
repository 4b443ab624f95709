#pragma once

#include "CAN_Messages/CAN_MessageBase.hpp"

#include <cstdint>

// Meter mode: the display commands a meter on or off (byte 3); the controller
// reports its mode (byte 5, 1 on) and, on the air cart, why it is off (byte 7).
class CAN_60Type6_MeterMode_T : public CAN_MessageBase {
public:
    explicit CAN_60Type6_MeterMode_T(const CAN_MessageBase& message);
    // For sending: outgoing defaults, set and type, length 8.
    CAN_60Type6_MeterMode_T();

    std::uint8_t GetMeterNumber() const { return GetByte(CAN_DATA_2); }
    std::uint8_t GetCommandedState() const { return GetByte(CAN_DATA_3); }
    std::uint8_t GetMeterMode() const { return GetByte(CAN_DATA_5); }
    std::uint8_t GetOffIndication() const { return GetByte(CAN_DATA_7); }
    void SetMeterNumber(std::uint8_t meter) { SetByte(CAN_DATA_2, meter); }
    void SetCommandedState(std::uint8_t state) { SetByte(CAN_DATA_3, state); }
};
