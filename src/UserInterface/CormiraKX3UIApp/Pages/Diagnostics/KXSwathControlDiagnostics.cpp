#include "CormiraKX3UIApp/Pages/Diagnostics/KXSwathControlDiagnostics.hpp"

#include <algorithm>

#include "BSCMessages/BSCMessages.hpp"
#include "CormiraKX3UIApp/Coordinators/KXDiagnosticsCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXSwathControlCoordinator.hpp"
#include "CormiraKX3UIApp/Pages/Diagnostics/KXDiagnosticsFormat.hpp"
#include "DisplayServices/CormiraKX3Pool.hpp"
#include "RepresentationSystem/VariableNumber.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIManager.hpp"

namespace {

namespace pool = kx3::cormira;

constexpr std::uint32_t kRefreshMs = 1000;
constexpr std::uint16_t kSectionControlOff = 6967;
constexpr std::uint32_t kDistanceRepresentation = 78;
constexpr const char* kNoDistanceUnit = "ft";

KXMainCoordinator* Main() { return KXMainCoordinator::Instance(); }

void ShowVariableOrClear(UIStringField& field, std::uint16_t variable)
{
    if (variable == kxdiag::kNoVariable)
        KXDiagnosticsFrame::ClearVariable(field);
    else
        field.SetVariableReference(variable);
}

}  // namespace

KXSwathControlDiagnostics::KXSwathControlDiagnostics(UIHandlerRouter* router)
    : KXDiagnosticsFrame(router, pool::KXSwathControlDiagnostics.id, "KXSwathControlDiagnostics",
                         {kRefreshMs, kNoIndex, {}, {}, {}}),
      m_sectionControl(6900),
      m_controllerCount(5532, 0),
      m_types{UIStringField(5538), UIStringField(5540)},
      m_controllerList(*router, kControllerList, 0),
      m_model(5501),
      m_flag(5527),
      m_sectionCount(5504, 0),
      m_sectionStates(5520),
      m_firstCount(5508, 0),
      m_distance(5535, 5511),
      m_secondCount(5519, 0),
      m_state(5533)
{
    m_listEnabled.AddEnableObject(true, kControllerList);
    m_listEnabled.AddDisableObject(false, kControllerList);
    m_controllerList.SetSelectedIndex(0);
    ClearVariable(m_sectionControl);
    ClearAll();
}

void KXSwathControlDiagnostics::ClearAll()
{
    m_listEnabled.SetValue(false);
    for (UIStringField* field : {&m_types[0], &m_types[1], &m_model, &m_flag, &m_state})
        ClearVariable(*field);
    ShowSectionStates(kxdiag::kClearedText);
    for (UISimpleNumberField* field : {&m_controllerCount, &m_sectionCount, &m_firstCount, &m_secondCount})
        field->SetValue(0);
    ShowNoDistance();
}

void KXSwathControlDiagnostics::ShowSectionStates(const std::string& text)
{
    if (m_statesSent && text == m_statesShown)
        return;
    m_statesSent = true;
    m_statesShown = text;
    UIManager::ChangeStringValue(m_sectionStates, m_statesShown);
}

// Until the terminal's units are known the distance waits for a refresh.
void KXSwathControlDiagnostics::ShowNoDistance()
{
    if (UnitsKnown())
        m_distance.SetValue(kDistanceRepresentation, kNoDistanceUnit, 0.0);
}

void KXSwathControlDiagnostics::ShowDistance(const BSCDiagnosticsRecord& record)
{
    if (!UnitsKnown())
        return;
    if (record.distance.IsValid())
        m_distance.SetValue(record.distance);
    else
        ShowNoDistance();
}

void KXSwathControlDiagnostics::Refresh()
{
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return;
    const bool on = main->GetSwathControlCoordinator().IsStatusFlagSet();
    m_sectionControl.SetVariableReference(on ? kxdiag::kOn : kSectionControlOff);
    const BSCDiagnosticsRecord& record = main->GetDiagnosticsCoordinator().GetSectionControlRecord();
    if (!on || record.valid == 0) {
        ClearAll();
        return;
    }
    ShowRecord(record);
}

void KXSwathControlDiagnostics::ShowRecord(const BSCDiagnosticsRecord& record)
{
    m_listEnabled.SetValue(true);
    const std::uint8_t controllers = record.valid;
    m_controllerCount.SetValue(controllers);
    for (std::size_t i = 0; i < BSC_IMPLEMENT_SLOTS; ++i) {
        if (i < controllers)
            ShowVariableOrClear(m_types[i], kxdiag::SectionControllerTypeText(record.slots[i].equipmentType));
        else
            ClearVariable(m_types[i]);
    }

    const int selected = m_controllerList.GetSelectedIndex();
    const std::size_t chosen = selected > 0 && std::size_t(selected) < BSC_IMPLEMENT_SLOTS ? std::size_t(selected) : 0;
    const BSCImplementSlot& slot = record.slots[chosen];
    kxdiag::SectionModel model;
    if (!kxdiag::SectionControllerModel(slot.subType, model))
        ClearVariable(m_model);
    else if (model.isText)
        ShowText(m_model, model.text);
    else
        m_model.SetVariableReference(model.variable);
    m_flag.SetVariableReference(slot.capable != 0 ? kxdiag::kConditionMet : kxdiag::kConditionNotMet);
    m_sectionCount.SetValue(slot.sectionCount);
    ShowSectionStates(kxdiag::FormatSectionStates(record.status[chosen].data(), slot.sectionCount));

    m_firstCount.SetValue(record.boundaryCount);
    ShowDistance(record);
    m_secondCount.SetValue(record.coveredPercent);
    ShowVariableOrClear(m_state, kxdiag::SectionStateIcon(record.taskState));
}
