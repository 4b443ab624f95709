#pragma once

#include "CAN_Messages/CAN_MessageBase.hpp"

#include <cstdint>

// What a controller is: machine type (10 for the rate-controller family),
// model, capabilities, the meters it has and its software variant.
class CAN_61Type1_MachineInfo_T : public CAN_MessageBase {
public:
    explicit CAN_61Type1_MachineInfo_T(const CAN_MessageBase& message);

    std::uint8_t GetMachineType() const { return GetByte(CAN_DATA_2); }
    std::uint8_t GetModel() const { return GetByte(CAN_DATA_3); }
    std::uint8_t GetIdentification() const { return GetByte(CAN_DATA_4); }
    // Bits 0-1 equal to 1: sections switchable (air cart).
    std::uint8_t GetCapabilities() const { return GetByte(CAN_DATA_5); }
    // Bits 0 to 3, one per meter present.
    std::uint8_t GetMeterMask() const { return GetByte(CAN_DATA_6) & 0x0F; }
    std::uint8_t GetMeterCount() const;
    // Air cart: 0 or 255 single-section, 2 multi-section.
    std::uint8_t GetVariant() const { return GetByte(CAN_DATA_7); }
};
