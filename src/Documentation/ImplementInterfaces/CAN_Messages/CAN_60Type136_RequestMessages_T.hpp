#pragma once

#include "CAN_Messages/CAN_MessageBase.hpp"

#include <cstdint>

// The display asks a controller to send the listed message types once
// (byte 2 the scope, 254 for all; bytes 3 to 7 the types, 0 free).
class CAN_60Type136_RequestMessages_T : public CAN_MessageBase {
public:
    explicit CAN_60Type136_RequestMessages_T(const CAN_MessageBase& message);
    // For sending: outgoing defaults, set and type, bytes 2 to 7 zero, length 8.
    CAN_60Type136_RequestMessages_T();

    std::uint8_t GetTarget() const { return GetByte(CAN_DATA_2); }
    void SetTarget(std::uint8_t target) { SetByte(CAN_DATA_2, target); }
    bool AddRequest(std::uint8_t type) { return AddRequestedType(type); }
    bool AddStructureRequest(std::uint8_t structureId) { return AddRequestedStructure(structureId); }
};
