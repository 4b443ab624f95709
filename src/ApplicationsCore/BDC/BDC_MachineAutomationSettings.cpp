#include "BDC/BDC_MachineAutomationSettings.hpp"

#include "BDC/BDC_XMLWriterUtility.hpp"

OperationResult BDC_MachineAutomationSettings::Reset()
{
    m_turnSensitivity = 0;
    return BDC_ZeroValue(m_turnRadius, 160, "ft");
}

void BDC_MachineAutomationSettings::WriteXML(QBXMLWRTRElement* element, bool prefix) const
{
    element->AddUIntAttribute("turnSensitivity", m_turnSensitivity);
    WriteVariableNumberElement(element, "vrTurnRadius", m_turnRadius, prefix);
}
