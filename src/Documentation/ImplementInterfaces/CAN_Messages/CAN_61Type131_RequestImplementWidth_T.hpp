#pragma once

#include "CAN_Messages/CAN_MessageBase.hpp"

#include <cstdint>

// The display asks a controller for its implement width.
class CAN_61Type131_RequestImplementWidth_T : public CAN_MessageBase {
public:
    explicit CAN_61Type131_RequestImplementWidth_T(const CAN_MessageBase& message);
    // For sending: outgoing defaults, set and type, length 2.
    CAN_61Type131_RequestImplementWidth_T();
};
