#pragma once

#include "BDC/BDC_DefinitionValues.hpp"
#include "BDC/BDC_ImplementOffsets.hpp"
#include "BDC/BDC_WidthSetting.hpp"

// An implement's widths, offsets and physical width.
class BDC_ImplementSettings {
public:
    OperationResult GetImplementWidth(BDC_WidthSetting*& width)
    {
        width = &m_implementWidth;
        return BDC_SUCCESS;
    }
    OperationResult SetImplementWidth(const BDC_WidthSetting& width)
    {
        m_implementWidth = width;
        return BDC_SUCCESS;
    }
    OperationResult SetImplementWidthRows(const VariableNumber& rows, const VariableNumber& width)
    {
        return m_implementWidth.SetRowDistance(rows, width);
    }
    OperationResult GetTrackSpacing(BDC_WidthSetting*& spacing)
    {
        spacing = &m_trackSpacing;
        return BDC_SUCCESS;
    }
    OperationResult SetTrackSpacing(const BDC_WidthSetting& spacing)
    {
        m_trackSpacing = spacing;
        return BDC_SUCCESS;
    }
    OperationResult SetTrackSpacingRows(const VariableNumber& rows, const VariableNumber& width)
    {
        return m_trackSpacing.SetRowDistance(rows, width);
    }
    OperationResult GetOffsets(BDC_ImplementOffsets*& offsets)
    {
        offsets = &m_offsets;
        return BDC_SUCCESS;
    }
    OperationResult SetOffsets(const BDC_ImplementOffsets& offsets)
    {
        m_offsets = offsets;
        return BDC_SUCCESS;
    }
    OperationResult GetPhysicalImplementWidth(VariableNumber& value) const
    {
        return BDC_GetValue(m_physicalWidth, value);
    }
    OperationResult SetPhysicalImplementWidth(const VariableNumber& value)
    {
        return BDC_SetValue(m_physicalWidth, value);
    }

    // The content of "ImplementSettings".
    void WriteXML(QBXMLWRTRElement* element, bool prefix) const;

private:
    BDC_WidthSetting m_implementWidth;
    BDC_WidthSetting m_trackSpacing;
    BDC_ImplementOffsets m_offsets;
    VariableNumber m_physicalWidth;
};
