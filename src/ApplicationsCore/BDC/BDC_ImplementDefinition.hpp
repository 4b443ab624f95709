#pragma once

#include "BDC/BDC_Types.hpp"

class BDC_InclusionList;
class QBXMLWRTRElement;

// The physical settings block of an implement or implement model. Its two
// sub-blocks count only while their present flags are set.
class BDC_ImplementDefinition {
public:
    BDC_ImplementDefinition() = default;
    virtual ~BDC_ImplementDefinition() = default;
    BDC_ImplementDefinition(const BDC_ImplementDefinition&) = default;
    BDC_ImplementDefinition& operator=(const BDC_ImplementDefinition&) = default;

    // Both present flags cleared; the values stay.
    void Reset();
    bool HasImplementSettings() const { return m_settingsPresent; }
    bool HasImplementAutomationSettings() const { return m_automationPresent; }

    // The content of an "ImplementDefinition" element the owner has opened.
    void WriteXML(QBXMLWRTRElement* element, bool prefix) const;
    // The sequences the present boundary sequences name, with what they
    // depend on.
    void CollectBoundarySequences(BDC_InclusionList* list) const;

protected:
    bool m_settingsPresent = false;
    bool m_automationPresent = false;
};
