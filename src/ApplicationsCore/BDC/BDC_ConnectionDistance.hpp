#pragma once

#include "BDC/BDC_DefinitionValues.hpp"

// How far behind the non-steering axle one connection point of a machine is.
class BDC_ConnectionDistance {
public:
    BDC_ConnectionDistance() { Reset(); }

    OperationResult GetOffset(VariableNumber& offset) const { return BDC_GetValue(m_offset, offset); }
    OperationResult SetOffset(const VariableNumber& offset) { return BDC_SetValue(m_offset, offset); }
    OperationResult GetOffsetWithDirection(VariableNumber& magnitude, DefinedTypeValue& direction) const
    {
        return BDC_GetOffsetWithDirection(m_offset, BDC_INLINE_DIRECTION, magnitude, direction);
    }
    OperationResult SetOffsetWithDirection(const VariableNumber& magnitude, const DefinedTypeValue& direction)
    {
        return BDC_SetOffsetWithDirection(m_offset, BDC_INLINE_DIRECTION, magnitude, direction);
    }
    OperationResult GetConnectionType(DefinedTypeValue& type) const { return BDC_GetValue(m_connectionType, type); }
    OperationResult SetConnectionType(const DefinedTypeValue& type) { return BDC_SetValue(m_connectionType, type); }
    // 0 "ft" (representation 167) and a connection type without member; 4
    // when the representation system cannot give either.
    OperationResult Reset();

    void WriteXML(QBXMLWRTRElement* element, bool prefix) const;

private:
    VariableNumber m_offset;
    DefinedTypeValue m_connectionType;
};
