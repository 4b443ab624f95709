#pragma once

#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

// A receiver mounted on the first implement.
struct ImplementReceiverPointSettings {
    VariableNumber lateralOffset;
    DefinedTypeValue lateralOffsetSide;
    VariableNumber inlineOffset;
    DefinedTypeValue inlineOffsetDirection;
};
