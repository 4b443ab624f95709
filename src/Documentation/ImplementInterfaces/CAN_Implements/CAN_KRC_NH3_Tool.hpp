#pragma once

#include "CAN_Implements/CAN_KRC_Sprayer.hpp"

// The rate-controller family's anhydrous-ammonia tool (model 3).
class CAN_KRC_NH3_Tool : public CAN_KRC_Sprayer {
public:
    static constexpr std::int32_t MODEL = 3;

    CAN_KRC_NH3_Tool() : CAN_KRC_Sprayer(MODEL, NH3_TOOL) {}
};
