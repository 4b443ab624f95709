#pragma once

#include "RepresentationSystem/VariableNumber.hpp"

// The first implement's widths, each as a distance and as rows times a row
// width; useRows says which form the operator gave.
struct ImplementWidthSettings {
    VariableNumber implementWidth;
    VariableNumber implementWidthRows;
    VariableNumber implementWidthRowWidth;
    VariableNumber trackSpacing;
    VariableNumber trackSpacingRows;
    VariableNumber trackSpacingRowWidth;
    bool useRows = false;
    VariableNumber physicalImplementWidth;
};
