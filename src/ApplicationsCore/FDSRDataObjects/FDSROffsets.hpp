#pragma once

#include <cstdint>

#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

// Inline and lateral offset of an implement or a section with their
// directions; sections use only the lateral offset.
class FDSROffsets {
public:
    FDSROffsets();
    FDSROffsets(const FDSROffsets& other) = default;
    FDSROffsets& operator=(const FDSROffsets& other) = default;
    ~FDSROffsets() = default;

    bool operator==(const FDSROffsets& other) const;
    bool operator!=(const FDSROffsets& other) const { return !(*this == other); }

    std::int32_t Value = 0;
    VariableNumber InlineOffset;   // representation 23, "in"
    VariableNumber LateralOffset;  // representation 24, "in"
    DefinedTypeValue LateralOffsetType;
    DefinedTypeValue InlineOffsetType;
};

// Numbers are equal when both are empty or they compare equal; defined
// values when they have the same type and member.
bool FDSRSameNumber(const VariableNumber& a, const VariableNumber& b);
bool FDSRSameDefinedValue(const DefinedTypeValue& a, const DefinedTypeValue& b);
