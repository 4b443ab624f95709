/*
 * Guards two sub-blocks with present flags and passes writing and collecting on to those that are
 * present. Creating or setting a sub-block raises its flag and Reset lowers both, so stored values
 * stay hidden until a flag is raised again. Implements and implement models each hold one of
 * these.
 */
#include "BDC/BDC_ImplementDefinition.hpp"

#include "BDC/BDC_XMLWriterUtility.hpp"

OperationResult BDC_ImplementDefinition::GetImplementSettings(BDC_ImplementSettings*& settings)
{
    settings = m_settingsPresent ? &m_settings : nullptr;
    return m_settingsPresent ? BDC_SUCCESS : BDC_NO_DATA_FOUND;
}

OperationResult BDC_ImplementDefinition::CreateImplementSettings(BDC_ImplementSettings*& settings)
{
    // Without a reset here, the widths and offsets of earlier settings come back with the flag.
    m_settingsPresent = true;
    return GetImplementSettings(settings);
}

OperationResult BDC_ImplementDefinition::SetImplementSettings(const BDC_ImplementSettings& settings)
{
    m_settings = settings;
    m_settingsPresent = true;
    return BDC_SUCCESS;
}

OperationResult BDC_ImplementDefinition::GetImplementAutomationSettings(BDC_ImplementAutomationSettings*& settings)
{
    settings = m_automationPresent ? &m_automation : nullptr;
    return m_automationPresent ? BDC_SUCCESS : BDC_NO_DATA_FOUND;
}

OperationResult BDC_ImplementDefinition::CreateImplementAutomationSettings(BDC_ImplementAutomationSettings*& settings)
{
    // Makes the block start without boundary sequences and with zero skipped tracks, even if it
    // was present before; turn radius and coverage settings carry over.
    m_automation.Reset();
    m_automationPresent = true;
    return GetImplementAutomationSettings(settings);
}

OperationResult BDC_ImplementDefinition::SetImplementAutomationSettings(const BDC_ImplementAutomationSettings& settings)
{
    m_automation = settings;
    m_automationPresent = true;
    return BDC_SUCCESS;
}

OperationResult BDC_ImplementDefinition::Reset()
{
    // The getters give null from now on, though pointers handed out earlier still lead to the
    // stored members.
    m_settingsPresent = false;
    m_automationPresent = false;
    return BDC_SUCCESS;
}

void BDC_ImplementDefinition::WriteXML(QBXMLWRTRElement* element, bool prefix) const
{
    if (m_settingsPresent)
        WriteBlockElement(element, "ImplementSettings", m_settings, prefix);
    if (m_automationPresent)
        WriteBlockElement(element, "ImplementAutomationSettings", m_automation, prefix);
}

void BDC_ImplementDefinition::CollectBoundarySequences(BDC_InclusionList* list) const
{
    // The null test is made here because the automation block hands the list on without one.
    if (m_automationPresent && list != nullptr)
        m_automation.CollectReferences(list);
}
