#pragma once

#include "CAN_Messages/CAN_MessageBase.hpp"

#include <cstdint>

// Two entries of the controller's crop list: their codes, the list position
// (from 1) of the first and the length of the whole list.
class CAN_61Type9_PossibleCrops_T : public CAN_MessageBase {
public:
    explicit CAN_61Type9_PossibleCrops_T(const CAN_MessageBase& message);

    std::uint16_t GetFirstCrop() const { return GetU16(CAN_DATA_2); }
    std::uint16_t GetSecondCrop() const { return GetU16(CAN_DATA_4); }
    std::uint8_t GetPosition() const { return GetByte(CAN_DATA_6); }
    std::uint8_t GetCropCount() const { return GetByte(CAN_DATA_7); }
};
