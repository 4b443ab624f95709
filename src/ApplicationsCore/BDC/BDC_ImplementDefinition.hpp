#pragma once

#include "BDC/BDC_ImplementAutomationSettings.hpp"
#include "BDC/BDC_ImplementSettings.hpp"

class BDC_InclusionList;

// The physical settings block of an implement or implement model. Its two
// sub-blocks count only while their present flags are set.
class BDC_ImplementDefinition {
public:
    bool HasImplementSettings() const { return m_settingsPresent; }
    bool HasImplementAutomationSettings() const { return m_automationPresent; }
    // Null and 4 when not present.
    OperationResult GetImplementSettings(BDC_ImplementSettings*& settings);
    // Present, values kept.
    OperationResult CreateImplementSettings(BDC_ImplementSettings*& settings);
    OperationResult SetImplementSettings(const BDC_ImplementSettings& settings);
    OperationResult GetImplementAutomationSettings(BDC_ImplementAutomationSettings*& settings);
    // Reset, then present.
    OperationResult CreateImplementAutomationSettings(BDC_ImplementAutomationSettings*& settings);
    OperationResult SetImplementAutomationSettings(const BDC_ImplementAutomationSettings& settings);
    // Both present flags cleared; the values stay.
    OperationResult Reset();

    // The content of an "ImplementDefinition" element the owner has opened.
    void WriteXML(QBXMLWRTRElement* element, bool prefix) const;
    // The sequences the present boundary sequences name, with what they
    // depend on.
    void CollectBoundarySequences(BDC_InclusionList* list) const;

private:
    BDC_ImplementSettings m_settings;
    BDC_ImplementAutomationSettings m_automation;
    bool m_settingsPresent = false;
    bool m_automationPresent = false;
};
