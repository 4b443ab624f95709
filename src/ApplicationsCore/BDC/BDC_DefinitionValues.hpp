#pragma once

#include <cstdint>

#include "BDC/BDC_Types.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

class QBXMLWRTRElement;

// The value rules every definition block shares: a variable number counts
// when it is valid, a defined-type value when a member is selected. Getters
// refuse a value that does not count with 4, setters with 5 (the stored
// value then stays).

inline bool BDC_Counts(const VariableNumber& value) { return value.IsValid(); }
inline bool BDC_Counts(const DefinedTypeValue& value)
{
    return value.IsValid() && value.GetEnumerationMember() != nullptr;
}

template <class Value>
OperationResult BDC_GetValue(const Value& stored, Value& out)
{
    if (!BDC_Counts(stored))
        return BDC_NO_DATA_FOUND;
    out = stored;
    return BDC_SUCCESS;
}

template <class Value>
OperationResult BDC_SetValue(Value& stored, const Value& value)
{
    if (!BDC_Counts(value))
        return BDC_INVALID_ARGS;
    stored = value;
    return BDC_SUCCESS;
}

// Representations of the two direction kinds, and the members that stand
// for a negative, a zero and a positive stored offset.
enum : std::uint32_t {
    BDC_INLINE_DIRECTION = 1007,
    BDC_INLINE_NEGATIVE = 5025,
    BDC_INLINE_ZERO = 5026,
    BDC_INLINE_POSITIVE = 5027,
    BDC_LATERAL_DIRECTION = 1008,
    BDC_LATERAL_NEGATIVE = 5028,
    BDC_LATERAL_ZERO = 5029,
    BDC_LATERAL_POSITIVE = 5030,
};

// A signed offset as a magnitude and a direction member of the given
// direction representation (1007 or 1008); 4 when the stored value is not valid.
OperationResult BDC_GetOffsetWithDirection(const VariableNumber& stored, std::uint32_t directionRepresentation,
                                           VariableNumber& magnitude, DefinedTypeValue& direction);
// The magnitude, negated for the negative member; 4 for an invalid magnitude
// or a member of no direction (nothing stored then).
OperationResult BDC_SetOffsetWithDirection(VariableNumber& stored, std::uint32_t directionRepresentation,
                                           const VariableNumber& magnitude, const DefinedTypeValue& direction);

// A reset value: 0 in the unit, in the representation; 4 when the
// representation system cannot give it.
OperationResult BDC_ZeroValue(VariableNumber& value, std::uint32_t representation, const char* unit);
