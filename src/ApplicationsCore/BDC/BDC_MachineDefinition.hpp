#pragma once

#include "BDC/BDC_MachineAutomationSettings.hpp"
#include "BDC/BDC_MachineSettings.hpp"

// The physical settings block of a machine or machine model. Its two
// sub-blocks count only while their present flags are set.
class BDC_MachineDefinition {
public:
    bool HasMachineSettings() const { return m_settingsPresent; }
    bool HasMachineAutomationSettings() const { return m_automationPresent; }
    // 4 when not present (out unchanged).
    OperationResult GetMachineSettings(BDC_MachineSettings*& settings);
    // Reset, then present.
    OperationResult CreateMachineSettings(BDC_MachineSettings*& settings);
    OperationResult SetMachineSettings(const BDC_MachineSettings& settings);
    OperationResult GetMachineAutomationSettings(BDC_MachineAutomationSettings*& settings);
    OperationResult CreateMachineAutomationSettings(BDC_MachineAutomationSettings*& settings);
    OperationResult SetMachineAutomationSettings(const BDC_MachineAutomationSettings& settings);
    // Both present flags cleared; the values stay.
    OperationResult Reset();

    // The content of a "MachineDefinition" element the owner has opened.
    void WriteXML(QBXMLWRTRElement* element, bool prefix) const;

private:
    BDC_MachineSettings m_settings;
    BDC_MachineAutomationSettings m_automation;
    bool m_settingsPresent = false;
    bool m_automationPresent = false;
};
