#pragma once

#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

// The first implement's geometry, from its control point.
struct ImplementOffsetSettings {
    VariableNumber controlPointLateralOffset;
    DefinedTypeValue controlPointLateralOffsetSide;
    // Control point to the connection.
    VariableNumber controlPointInlineOffset;
    DefinedTypeValue controlPointInlineOffsetDirection;
    VariableNumber frontOffset;
    DefinedTypeValue frontOffsetDirection;
    VariableNumber implementLength;
    VariableNumber rearConnectionLateralOffset;
    DefinedTypeValue rearConnectionLateralOffsetSide;
    VariableNumber rearConnectionInlineOffset;
    DefinedTypeValue rearConnectionInlineOffsetDirection;
};
