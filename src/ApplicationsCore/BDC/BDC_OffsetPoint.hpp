/*
 * Holds two numbers and offers two views of each: the plain number, or a magnitude with a
 * direction. The work is done by the helpers of BDC_DefinitionValues, whose results are returned
 * unchanged.
 */
#pragma once

#include "BDC/BDC_DefinitionValues.hpp"

// A point of an implement given by its lateral and inline offsets.
class BDC_OffsetPoint {
public:
    OperationResult GetLateralOffset(VariableNumber& value) const { return BDC_GetValue(m_lateral, value); }
    OperationResult SetLateralOffset(const VariableNumber& value) { return BDC_SetValue(m_lateral, value); }
    OperationResult GetInlineOffset(VariableNumber& value) const { return BDC_GetValue(m_inline, value); }
    OperationResult SetInlineOffset(const VariableNumber& value) { return BDC_SetValue(m_inline, value); }
    // No direction is kept in a member: the helper is given only the stored number and the lateral
    // direction constant to fill both outputs.
    OperationResult GetLateralOffsetWithDirection(VariableNumber& magnitude, DefinedTypeValue& direction) const
    {
        return BDC_GetOffsetWithDirection(m_lateral, BDC_LATERAL_DIRECTION, magnitude, direction);
    }
    // Overwrites the same number that SetLateralOffset sets, so the later call of the two wins.
    OperationResult SetLateralOffsetWithDirection(const VariableNumber& magnitude, const DefinedTypeValue& direction)
    {
        return BDC_SetOffsetWithDirection(m_lateral, BDC_LATERAL_DIRECTION, magnitude, direction);
    }
    // The inline pair must keep using the inline constant in both getter and setter, or the two
    // would disagree.
    OperationResult GetInlineOffsetWithDirection(VariableNumber& magnitude, DefinedTypeValue& direction) const
    {
        return BDC_GetOffsetWithDirection(m_inline, BDC_INLINE_DIRECTION, magnitude, direction);
    }
    OperationResult SetInlineOffsetWithDirection(const VariableNumber& magnitude, const DefinedTypeValue& direction)
    {
        return BDC_SetOffsetWithDirection(m_inline, BDC_INLINE_DIRECTION, magnitude, direction);
    }

    // "vrLateralOffset", "vrInlineOffset".
    void WriteXML(QBXMLWRTRElement* element, bool prefix) const;

private:
    VariableNumber m_lateral;
    VariableNumber m_inline;
};
