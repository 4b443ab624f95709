#include "BDC/BDC_MachineSettings.hpp"

#include "BDC/BDC_XMLWriterUtility.hpp"

OperationResult BDC_MachineSettings::Reset()
{
    m_hitchType.SetRepresentation(1009);
    return m_offsets.Reset();
}

void BDC_MachineSettings::WriteXML(QBXMLWRTRElement* element, bool prefix) const
{
    WriteDefinedTypeValueElement(element, "dtHitchType", m_hitchType, prefix);
    WriteBlockElement(element, "Offsets", m_offsets, prefix);
}
