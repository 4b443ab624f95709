#include "BDC/BDC_MachineDefinition.hpp"

#include "BDC/BDC_XMLWriterUtility.hpp"

OperationResult BDC_MachineDefinition::GetMachineSettings(BDC_MachineSettings*& settings)
{
    if (!m_settingsPresent)
        return BDC_NO_DATA_FOUND;
    settings = &m_settings;
    return BDC_SUCCESS;
}

OperationResult BDC_MachineDefinition::CreateMachineSettings(BDC_MachineSettings*& settings)
{
    m_settings.Reset();
    m_settingsPresent = true;
    return GetMachineSettings(settings);
}

OperationResult BDC_MachineDefinition::SetMachineSettings(const BDC_MachineSettings& settings)
{
    m_settings = settings;
    m_settingsPresent = true;
    return BDC_SUCCESS;
}

OperationResult BDC_MachineDefinition::GetMachineAutomationSettings(BDC_MachineAutomationSettings*& settings)
{
    if (!m_automationPresent)
        return BDC_NO_DATA_FOUND;
    settings = &m_automation;
    return BDC_SUCCESS;
}

OperationResult BDC_MachineDefinition::CreateMachineAutomationSettings(BDC_MachineAutomationSettings*& settings)
{
    m_automation.Reset();
    m_automationPresent = true;
    return GetMachineAutomationSettings(settings);
}

OperationResult BDC_MachineDefinition::SetMachineAutomationSettings(const BDC_MachineAutomationSettings& settings)
{
    m_automation = settings;
    m_automationPresent = true;
    return BDC_SUCCESS;
}

OperationResult BDC_MachineDefinition::Reset()
{
    m_settingsPresent = false;
    m_automationPresent = false;
    return BDC_SUCCESS;
}

void BDC_MachineDefinition::WriteXML(QBXMLWRTRElement* element, bool prefix) const
{
    if (m_settingsPresent)
        WriteBlockElement(element, "MachineSettings", m_settings, prefix);
    if (m_automationPresent)
        WriteBlockElement(element, "MachineAutomationSettings", m_automation, prefix);
}
