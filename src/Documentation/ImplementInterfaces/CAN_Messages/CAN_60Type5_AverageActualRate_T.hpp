#pragma once

#include "CAN_Messages/CAN_MessageBase.hpp"

#include <cstdint>

// A meter's measured (average actual) rate as a raw number in the meter's
// unit.
class CAN_60Type5_AverageActualRate_T : public CAN_MessageBase {
public:
    explicit CAN_60Type5_AverageActualRate_T(const CAN_MessageBase& message);

    std::uint8_t GetMeterNumber() const { return GetByte(CAN_DATA_2); }
    std::uint32_t GetRate() const { return GetU24(CAN_DATA_3); }
    std::uint8_t GetUnitCode() const { return GetByte(CAN_DATA_6); }
};
