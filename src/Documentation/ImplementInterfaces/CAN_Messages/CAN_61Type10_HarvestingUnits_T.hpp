#pragma once

#include "CAN_Messages/CAN_MessageBase.hpp"

#include <cstdint>

// The units the harvest monitor counts in: its area flag and mass unit code.
class CAN_61Type10_HarvestingUnits_T : public CAN_MessageBase {
public:
    explicit CAN_61Type10_HarvestingUnits_T(const CAN_MessageBase& message);

    std::uint8_t GetAreaFlag() const { return GetByte(CAN_DATA_2); }
    std::uint8_t GetMassUnitCode() const { return GetByte(CAN_DATA_3); }
};
