#include "BDC/BDC_MachineDefinition.hpp"

void BDC_MachineDefinition::Reset()
{
    m_settingsPresent = false;
    m_automationPresent = false;
}

void BDC_MachineDefinition::WriteXML(QBXMLWRTRElement*, bool) const {}
