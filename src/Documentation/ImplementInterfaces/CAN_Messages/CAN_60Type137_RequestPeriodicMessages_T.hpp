#pragma once

#include "CAN_Messages/CAN_MessageBase.hpp"

#include <cstdint>

// The display asks a controller to send message types periodically: byte 2
// the scope (254 all, 1 a sprayer's totals), then entries (type, period) or
// (11, structure id, period) from byte 3; the length ends after the last
// entry.
class CAN_60Type137_RequestPeriodicMessages_T : public CAN_MessageBase {
public:
    explicit CAN_60Type137_RequestPeriodicMessages_T(const CAN_MessageBase& message);
    // For sending: outgoing defaults, set and type, no entry (length 3).
    CAN_60Type137_RequestPeriodicMessages_T();

    std::uint8_t GetTarget() const { return GetByte(CAN_DATA_2); }
    void SetTarget(std::uint8_t target) { SetByte(CAN_DATA_2, target); }
    // False when the entry no longer fits the frame.
    bool AddPeriodicRequest(std::uint8_t type, std::uint8_t period);
    bool AddPeriodicStructureRequest(std::uint8_t structureId, std::uint8_t period);

private:
    bool AddEntry(const std::uint8_t* bytes, std::uint8_t count);
};
