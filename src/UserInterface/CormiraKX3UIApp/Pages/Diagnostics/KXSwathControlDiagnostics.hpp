#pragma once

#include <cstdint>
#include <string>

#include "CormiraKX3UIApp/Pages/Diagnostics/KXDiagnosticsFrame.hpp"
#include "UISupport/UIBooleanDisposition.hpp"
#include "UISupport/UIListField.hpp"
#include "UISupport/UINumberField.hpp"
#include "UISupport/UISimpleNumberField.hpp"
#include "UISupport/UIStringField.hpp"

struct BSCDiagnosticsRecord;

// The section control task's last diagnostics record while section control
// is on: how many controllers take part and what they are, and for the
// controller chosen in the list its model, flag and sections.
class KXSwathControlDiagnostics : public KXDiagnosticsFrame {
public:
    static constexpr std::uint16_t kControllerList = 5537;
    static constexpr std::uint16_t kNoTypeText = 0xFFFF;

    explicit KXSwathControlDiagnostics(UIHandlerRouter* router);
    void Refresh() override;
    UIListField& GetControllerList() { return m_controllerList; }

private:
    void ClearAll();
    void ShowRecord(const BSCDiagnosticsRecord& record);
    void ShowDistance(const BSCDiagnosticsRecord& record);
    void ShowNoDistance();
    // Longer than a text field holds: sent whole, and only when changed.
    void ShowSectionStates(const std::string& text);

    UIStringField m_sectionControl;
    UISimpleNumberField m_controllerCount;
    UIStringField m_types[2];
    UIListField m_controllerList;
    UIBooleanDisposition m_listEnabled;
    UIStringField m_model;
    UIStringField m_flag;
    UISimpleNumberField m_sectionCount;
    std::uint16_t m_sectionStates;
    std::string m_statesShown;
    bool m_statesSent = false;
    UISimpleNumberField m_firstCount;
    UINumberField m_distance;
    UISimpleNumberField m_secondCount;
    UIStringField m_state;
};
