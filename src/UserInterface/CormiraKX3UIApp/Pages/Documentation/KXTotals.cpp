#include "CormiraKX3UIApp/Pages/Documentation/KXTotals.hpp"

#include <cstdio>
#include <memory>

#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "ISODocumentation/TaskConfigDataObject.hpp"
#include "ISODocumentation/TaskDocumentationReads.hpp"
#include "ISOTaskData/TaskDataDatabase.hpp"
#include "ISOTaskData/TaskDataDatabaseAccessor.hpp"
#include "ISOTaskData/TaskElement.hpp"
#include "RepresentationSystem/RepresentationManager.hpp"
#include "RepresentationSystem/VariableRepresentation.hpp"
#include "UISupport/UIGlobals.hpp"
#include "UISupport/UIManager.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"

namespace {

constexpr std::uint16_t kNoVariable = 0xFFFF;

KXMainCoordinator* Main() { return KXMainCoordinator::Instance(); }

// The current task, read under the record's lock and let go before any
// database work.
bool CurrentTask(std::int32_t& taskId)
{
    TaskConfigDataObject* record = TaskConfigDataObject::GetInstance();
    if (record == nullptr)
        return false;
    TaskConfigDataObjectLock lock(record);
    taskId = record->taskId;
    return true;
}

}  // namespace

KXTotals::KXTotals(UIHandlerRouter* router)
    : UIPopupPage(router, kDataMask, "KXTotals", kAcceptButton, 0xFFFF, 0xFFFF),
      m_list(router, TotalsList::kNoObject, kPageButton, kPageButton, kScrollTrack, kTrackLength, TotalsList::kNoObject,
             true),
      m_header{UIStringField(kHeaderFields[0]), UIStringField(kHeaderFields[1]), UIStringField(kHeaderFields[2]),
               UIStringField(kHeaderFields[3])}
{
    for (std::size_t row = 0; row < kRows; ++row) {
        m_list.AddDisplayItem(KXTotalsDisplayItem(kNameFields[row], kValueFields[row]));
        m_nameColumn[row] = UIStringField(kNameFields[row]);
        m_list.AddItem(KXTotalsListItem{});
    }
    for (UIStringField& field : m_header)
        field.ClearValue();
    // Only while shown does the page need its second: the page timer runs
    // exactly then, so an idle program is not woken for it.
    CreatePageTimer(kRefreshMs);
    for (std::size_t k = 0; k < kKinds.size(); ++k)
        m_numbers[k].SetValueWithUnitId(kKinds[k].domainTag, kKinds[k].sourceUnit, 0.0);
}

KXTotals::~KXTotals()
{
    DeletePageTimer();
    m_totals.clear();
}

void KXTotals::LoadLabels()
{
    KXTranslationStringContainer::Map strings;
    if (KXMainCoordinator* main = Main())
        main->GetGeneralCoordinator().GetTranslationStrings(strings);
    m_ddiLabels.clear();
    for (const DdiLabel& label : kDdiLabels) {
        const auto it = strings.find(label.labelString);
        m_ddiLabels[label.ddi] = it != strings.end() ? it->second : std::string();
    }
}

void KXTotals::ShowPage()
{
    LoadLabels();
    m_totals.clear();
    m_noteShown = -1;
    m_pagingEnabled = -1;
    FillHeader();
    ReloadTotals();
    if (m_reloadEnabled) {
        m_reloadEnabled = false;
        ClearRows();
        RefreshTotals();
        m_reloadEnabled = true;
    }
    // The client's name is an output string, which the terminal cannot give
    // the focus to (only inputs, buttons and keys take it): the terminal's
    // own first choice of focus stays.
    UIPage::ShowPage();
}

void KXTotals::OnTimer()
{
    if (!IsShown())
        return;
    // The terminal's texts may answer after the page was shown (they are
    // asked for at every language or unit-system change, the first at
    // start): the names follow them at the next second.
    LoadLabels();
    RefreshTotals();
}

void KXTotals::RefreshList()
{
    m_list.Refresh(true);
    // The button pages only a list longer than its rows; and rows left all
    // empty say nothing, so the note says why.
    const int note = m_totals.empty() ? 1 : 0;
    if (note != m_noteShown) {
        m_noteShown = note;
        UIManager::ShowHideObject(kNoTotalsNote, note != 0);
    }
    const int paging = m_list.GetItemCount() > m_list.GetDisplayItemCount() ? 1 : 0;
    if (paging != m_pagingEnabled) {
        m_pagingEnabled = paging;
        UIManager::EnableDisableObject(kPageButton, paging != 0);
    }
}

void KXTotals::FillHeader()
{
    const auto put = [](UIStringField& field, const std::string& text) {
        field.SetVariableReference(kNoVariable);
        field.SetValue(text);
    };
    if (KXMainCoordinator* main = Main()) {
        KXSetupCoordinator& setup = main->GetSetupCoordinator();
        std::string text;
        if (setup.GetSelectedClientName(text))
            put(m_header[0], text);
        if (setup.GetSelectedFarmName(text))
            put(m_header[1], text);
        if (setup.GetCurrentFieldName(text))
            put(m_header[2], text);
    }
    TaskConfigDataObject* record = TaskConfigDataObject::GetInstance();
    if (record == nullptr)
        return;
    TaskConfigDataObjectLock lock(record);
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    const std::unique_ptr<TaskElement> task = accessor.GetTaskElement(record->taskId);
    if (task != nullptr && task->GetDesignator().isSet)
        put(m_header[3], task->GetDesignator().value);
}

void KXTotals::ReloadTotals()
{
    m_totals.clear();
    std::int32_t taskId = 0;
    if (CurrentTask(taskId))
        m_totals = GetLoggedValuePresentations(taskId);
}

void KXTotals::ClearRows()
{
    for (std::size_t row = 0; row < kRows; ++row) {
        m_nameColumn[row].SetVariableReference(kNoVariable);
        m_list.SetItem(static_cast<int>(row), KXTotalsListItem{});
    }
    RefreshList();
}

void KXTotals::RefreshTotals()
{
    std::int32_t taskId = 0;
    if (!CurrentTask(taskId))
        return;
    const std::int32_t timeLogId = GetLatestTaskTimeId(taskId);
    if (timeLogId != m_lastTimeLogId) {
        m_reloadEnabled = false;
        m_lastTimeLogId = timeLogId;
        ClearRows();
        ReloadTotals();
        RefreshTotals();
        m_reloadEnabled = true;
        return;
    }
    if (!m_totals.empty()) {
        int row = 0;
        for (const auto& [dataLogValueId, presentation] : m_totals) {
            std::int32_t value = 0;
            {
                TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
                value = accessor.PeekDataLogValue(dataLogValueId);
            }
            double number = PresentedNumber(presentation, value);
            std::string unitText = presentation.unitDesignator;
            ConvertTotal(number, unitText, presentation.ddi);
            const auto label = m_ddiLabels.find(presentation.ddi);
            KXTotalsListItem item{label != m_ddiLabels.end() ? label->second : std::string(),
                                  FormatTotal(number, presentation.decimals, unitText)};
            m_list.SetItem(row++, item);
        }
    } else if (m_reloadEnabled) {
        m_reloadEnabled = false;
        ClearRows();
        ReloadTotals();
        m_reloadEnabled = true;
    }
    RefreshList();
}

double KXTotals::PresentedNumber(const LoggedValuePresentation& presentation, std::int32_t value)
{
    const std::int64_t sum = std::int64_t{presentation.offset} + std::int64_t{value};
    return static_cast<double>(sum) * presentation.scale;
}

std::string KXTotals::FormatTotal(double number, std::uint8_t decimals, const std::string& unitText)
{
    char format[8];
    std::snprintf(format, sizeof format, "%%.%uf", decimals <= 9 ? unsigned{decimals} : 2u);
    char text[64];
    std::snprintf(text, sizeof text, format, number);
    return std::string(text) + " " + unitText;
}

const VariableNumber* KXTotals::NumberOf(Kind kind) const
{
    for (std::size_t k = 0; k < kKinds.size(); ++k)
        if (kKinds[k].kind == kind)
            return &m_numbers[k];
    return nullptr;
}

void KXTotals::ConvertTotal(double& number, std::string& unitText, std::uint16_t ddi) const
{
    Kind kind = Kind::None;
    for (const DdiLabel& label : kDdiLabels)
        if (label.ddi == ddi)
            kind = label.kind;
    const VariableNumber* source = NumberOf(kind);
    if (source == nullptr)
        return;
    if (!source->IsValid())
        return;
    VariableNumber copy = *source;
    if (UnitOfMeasure* unit = source->GetSourceUnitOfMeasure())
        copy.SetValueInUnit(unit, number);
    if (!copy.IsValid())
        return;
    RepresentationManager* manager = RepresentationManager::GetManager();
    std::uint32_t tag = 0;
    for (const KindOfTotal& k : kKinds)
        if (k.kind == kind)
            tag = k.domainTag;
    auto* representation =
        manager != nullptr ? dynamic_cast<VariableRepresentation*>(manager->GetRepresentation(tag)) : nullptr;
    if (representation == nullptr)
        return;
    UnitOfMeasure* display = representation->GetUnitOfMeasureForSystem(UIGetGlobalUnitOfMeasureSystem());
    if (display == nullptr || copy.SetTargetUnitOfMeasure(display) != 0)
        return;
    number = copy.GetValue();
    if (kind != Kind::Count)
        unitText = display->GetLabel();
}
