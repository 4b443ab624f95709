#include "BDC/BDC_ImplementDefinition.hpp"

void BDC_ImplementDefinition::Reset()
{
    m_settingsPresent = false;
    m_automationPresent = false;
}

void BDC_ImplementDefinition::WriteXML(QBXMLWRTRElement*, bool) const {}

void BDC_ImplementDefinition::CollectBoundarySequences(BDC_InclusionList*) const {}
