#pragma once

#include "BDC/BDC_Types.hpp"

class QBXMLWRTRElement;

// The physical settings block of a machine or machine model. Its two
// sub-blocks count only while their present flags are set.
class BDC_MachineDefinition {
public:
    BDC_MachineDefinition() = default;
    virtual ~BDC_MachineDefinition() = default;
    BDC_MachineDefinition(const BDC_MachineDefinition&) = default;
    BDC_MachineDefinition& operator=(const BDC_MachineDefinition&) = default;

    // Both present flags cleared; the values stay.
    void Reset();
    bool HasMachineSettings() const { return m_settingsPresent; }
    bool HasMachineAutomationSettings() const { return m_automationPresent; }

    // The content of a "MachineDefinition" element the owner has opened.
    void WriteXML(QBXMLWRTRElement* element, bool prefix) const;

protected:
    bool m_settingsPresent = false;
    bool m_automationPresent = false;
};
