#pragma once

#include "CAN_Messages/CAN_MessageBase.hpp"

#include <cstdint>

// The display asks a controller for its machine information.
class CAN_61Type129_RequestMachineInfo_T : public CAN_MessageBase {
public:
    explicit CAN_61Type129_RequestMachineInfo_T(const CAN_MessageBase& message);
    // For sending: outgoing defaults, set and type, length 2.
    CAN_61Type129_RequestMachineInfo_T();
};
