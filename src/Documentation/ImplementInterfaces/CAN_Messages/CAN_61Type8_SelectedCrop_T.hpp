#pragma once

#include "CAN_Messages/CAN_MessageBase.hpp"

#include <cstdint>

// The display tells the harvest monitor that the selected crop changed; the
// crop itself follows in the setup structure.
class CAN_61Type8_SelectedCrop_T : public CAN_MessageBase {
public:
    explicit CAN_61Type8_SelectedCrop_T(const CAN_MessageBase& message);
    // For sending: outgoing defaults, set and type, length 2.
    CAN_61Type8_SelectedCrop_T();
};
