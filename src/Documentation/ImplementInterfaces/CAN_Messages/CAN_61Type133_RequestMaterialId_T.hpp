#pragma once

#include "CAN_Messages/CAN_MessageBase.hpp"

#include <cstdint>

// The display asks a controller for one meter's material values.
class CAN_61Type133_RequestMaterialId_T : public CAN_MessageBase {
public:
    explicit CAN_61Type133_RequestMaterialId_T(const CAN_MessageBase& message);
    // For sending: outgoing defaults, set and type, length 3.
    CAN_61Type133_RequestMaterialId_T();

    std::uint8_t GetMeterNumber() const { return GetByte(CAN_DATA_2); }
    void SetMeterNumber(std::uint8_t meter) { SetByte(CAN_DATA_2, meter); }
};
