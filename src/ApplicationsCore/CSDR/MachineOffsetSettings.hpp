#pragma once

#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

// Where the machine's receiver and connection lie: distances with the side
// (lateral) or direction (inline) each is measured to.
struct MachineOffsetSettings {
    VariableNumber receiverLateralOffset;
    DefinedTypeValue receiverLateralOffsetSide;
    // From the non-steering axle.
    VariableNumber receiverInlineOffset;
    DefinedTypeValue receiverInlineOffsetDirection;
    // From the non-steering axle.
    VariableNumber connectionInlineOffset;
    DefinedTypeValue connectionInlineOffsetDirection;
    // Not kept among the current selections.
    VariableNumber receiverVerticalOffset;
};
