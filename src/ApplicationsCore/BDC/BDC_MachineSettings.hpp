#pragma once

#include "BDC/BDC_DefinitionValues.hpp"
#include "BDC/BDC_MachineOffsets.hpp"

// A machine's hitch and offsets.
class BDC_MachineSettings {
public:
    BDC_MachineSettings() { Reset(); }

    OperationResult GetHitchType(DefinedTypeValue& type) const { return BDC_GetValue(m_hitchType, type); }
    OperationResult SetHitchType(const DefinedTypeValue& type) { return BDC_SetValue(m_hitchType, type); }
    OperationResult GetOffsets(BDC_MachineOffsets*& offsets)
    {
        offsets = &m_offsets;
        return BDC_SUCCESS;
    }
    // Merges as the offsets' assignment does.
    OperationResult SetOffsets(const BDC_MachineOffsets& offsets)
    {
        m_offsets = offsets;
        return BDC_SUCCESS;
    }
    // Hitch type of representation 1009 without member, offsets reset.
    OperationResult Reset();

    // The content of "MachineSettings".
    void WriteXML(QBXMLWRTRElement* element, bool prefix) const;

private:
    DefinedTypeValue m_hitchType;
    BDC_MachineOffsets m_offsets;
};
