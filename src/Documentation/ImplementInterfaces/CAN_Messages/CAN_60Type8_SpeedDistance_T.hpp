#pragma once

#include "CAN_Messages/CAN_MessageBase.hpp"

#include <cstdint>

// Ground speed in 1/256 of the implement's speed unit and distance in its
// distance unit.
class CAN_60Type8_SpeedDistance_T : public CAN_MessageBase {
public:
    explicit CAN_60Type8_SpeedDistance_T(const CAN_MessageBase& message);

    std::uint16_t GetSpeed() const { return GetU16(CAN_DATA_2); }
    std::uint16_t GetDistance() const { return GetU16(CAN_DATA_4); }
};
