#include "CormiraKX3UIApp/Pages/Setup/KXImplementSelection.hpp"

#include <vector>

#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIManager.hpp"
#include "UISupport/UIStringInputField.hpp"

namespace {

constexpr std::uint16_t kNone = 0xFFFF;
constexpr const char* kBasicName = "xxxx";

KXMainCoordinator* Main() { return KXMainCoordinator::Instance(); }

void Log(const char* text) { DebugHistoryLog(KXMainCoordinator::GetDebugHistory(), "%s\n", text); }

std::string TypedName(const UIStringChangeEvent* event)
{
    return UITrimSpaces(std::string(event->GetString(), event->GetLength()));
}

}  // namespace

KXImplementSelection::KXImplementSelection(UIHandlerRouter* router)
    : KXEasyStartPage(router, kDataMask, "KXImplementSelection", {}),
      m_typeList(*router, kTypeList, UIListField::kLeadingEntry, kNone, kNone),
      m_modelList(*router, kModelList, UIListField::kLeadingEntry | UIListField::kAddEntry, kModelText, kNone),
      m_nameList(*router, kNameList, UIListField::kLeadingEntry | UIListField::kAddEntry, kNameText, kNone)
{
    struct Row {
        State state;
        bool type, model, name;
    };
    constexpr Row kRows[] = {
        {kLocked, false, false, false}, {kNoType, true, false, false},       {kNamed, true, true, true},
        {kNoName, true, true, true},    {kReportedNamed, false, true, true}, {kReportedNoName, false, true, true},
    };
    for (const Row& row : kRows) {
        const std::pair<std::uint16_t, bool> lists[] = {
            {kTypeList, row.type}, {kModelList, row.model}, {kNameList, row.name}};
        for (const auto& [list, enabled] : lists) {
            if (enabled)
                m_stateDisposition.AddEnableObject(row.state, list);
            else
                m_stateDisposition.AddDisableObject(row.state, list);
        }
    }
    // After the lists' own delegates, so each list already took the change.
    m_delegates = {
        router->AddHandler(this, &KXImplementSelection::OnTypeChosen, kTypeList, UI_ANY_ID),
        router->AddHandler(this, &KXImplementSelection::OnModelChosen, kModelList, UI_ANY_ID),
        router->AddHandler(this, &KXImplementSelection::OnNameChosen, kNameList, UI_ANY_ID),
        router->AddHandler(this, &KXImplementSelection::OnModelTyped, m_modelList.GetStringInputField().GetObjectId(),
                           UI_ANY_ID),
        router->AddHandler(this, &KXImplementSelection::OnNameTyped, m_nameList.GetStringInputField().GetObjectId(),
                           UI_ANY_ID),
    };
}

KXImplementSelection::~KXImplementSelection()
{
    if (GetRouter() != nullptr)
        for (std::uint32_t handle : m_delegates)
            GetRouter()->RemoveHandler(handle);
}

// ---- Page events ----

void KXImplementSelection::ShowPage()
{
    UpdatePageState();
    KXEasyStartPage::ShowPage();
}

void KXImplementSelection::InitializePage()
{
    m_typeList.RequestStringValue();
    m_modelList.RequestStringValue();
    m_nameList.RequestStringValue();
    KXEasyStartPage::InitializePage();
}

void KXImplementSelection::RefreshData()
{
    LoadSelections();
    SetHelpPageName(IsLocked() ? "KXPageDisabledRecordingAndHelmsureHelp" : "KXImplementSelectionHelp");
    UpdatePageState();
    KXEasyStartPage::RefreshData();
}

void KXImplementSelection::NextEvent()
{
    if (m_nameList.GetSelectedIndex() <= 0)
        return;
    KXEasyStartPage::NextEvent();
}

void KXImplementSelection::CommitWizardValues()
{
    Remember();
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return;
    KXSetupCoordinator& setup = main->GetSetupCoordinator();
    setup.CommitImplement();
    if (setup.IsSetupComplete() && setup.GetDocumentationPage().IsTaskSelected())
        setup.CommitSetupComplete();
}

// ---- State ----

bool KXImplementSelection::IsLocked() const
{
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return false;
    const KXGuidanceCoordinator& guidance = main->GetGuidanceCoordinator();
    return guidance.IsHelmsureEngaged() || guidance.IsCurveRecordingActive();
}

KXImplementSelection::State KXImplementSelection::ComputeState() const
{
    if (IsLocked())
        return kLocked;
    // An emptied list (a failed query) counts as nothing chosen.
    if (m_typeList.GetSelectedIndex() <= 0)
        return kNoType;
    KXMainCoordinator* main = Main();
    const bool reported = main != nullptr && main->GetSetupCoordinator().GetRulesFlag1();
    if (m_nameList.GetSelectedIndex() > 0)
        return reported ? kReportedNamed : kNamed;
    return reported ? kReportedNoName : kNoName;
}

void KXImplementSelection::UpdatePageState()
{
    m_state = ComputeState();
    m_stateDisposition.SetValue(m_state);
    const bool next = m_state == kLocked || m_state == kNamed || m_state == kReportedNamed;
    UIManager::ChangeNumericValue(kNextIndicator, next ? kNextShown : kNone);
    MoveFocus();
}

void KXImplementSelection::MoveFocus()
{
    if (!IsShown())
        return;
    const KXBDCListField* const lists[] = {&m_typeList, &m_modelList, &m_nameList};
    for (const KXBDCListField* list : lists) {
        if (list->GetSelectedIndex() == 0) {
            UIManager::SelectInputObject(list->GetObjectId());
            return;
        }
    }
}

// ---- Lists ----

bool KXImplementSelection::IsChoice(const KXBDCListField& list, int last)
{
    const int index = list.GetSelectedIndex();
    return index != list.GetOptionItemIndex() && index != last;
}

void KXImplementSelection::Remember()
{
    type = m_typeList.GetSelectedERID();
    model = m_modelList.GetSelectedERID();
    implement = m_nameList.GetSelectedERID();
}

void KXImplementSelection::RequestDependentRefresh()
{
    if (KXMainCoordinator* main = Main())
        main->GetSetupCoordinator().RefreshImplementDependentPages();
}

void KXImplementSelection::LoadSelections()
{
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return;
    KXSetupCoordinator& setup = main->GetSetupCoordinator();
    BDC_ERID selectedType, selectedModel, selectedName, machineType;
    setup.GetSelectedImplementType(selectedType);
    setup.GetSelectedImplementModel(selectedModel);
    setup.GetSelectedImplementName(selectedName);
    // The machine step's choice goes first: during the basic setup its
    // commit has not reached the current setup yet.
    machineType = setup.GetMachinePage().type;
    if (machineType.IsUndefined())
        setup.GetSelectedMachineType(machineType);

    std::vector<BDC_NameIDPair> types;
    m_typeList.SetItems(setup.GetImplementTypes(machineType, types) ? types : std::vector<BDC_NameIDPair>{});
    m_typeList.SelectERID(selectedType);
    m_lastType = m_typeList.GetSelectedIndex();
    FillModels(selectedModel, selectedName);
}

void KXImplementSelection::FillModels(const BDC_ERID& select, const BDC_ERID& selectName)
{
    std::vector<BDC_NameIDPair> models;
    KXMainCoordinator* main = Main();
    if (main == nullptr || !main->GetSetupCoordinator().GetImplementModels(m_typeList.GetSelectedERID(), models))
        models.clear();
    m_modelList.SetItems(models);
    m_modelList.SelectERID(select);
    m_lastModel = m_modelList.GetSelectedIndex();
    FillNames(selectName);
}

void KXImplementSelection::FillNames(const BDC_ERID& select)
{
    RequestDependentRefresh();
    std::vector<BDC_NameIDPair> names;
    KXMainCoordinator* main = Main();
    bool read = false;
    if (main != nullptr) {
        KXSetupCoordinator& setup = main->GetSetupCoordinator();
        read = m_modelList.GetSelectedIndex() != 0
                   ? setup.GetImplementNames(m_modelList.GetSelectedERID(), names)
                   : setup.GetImplementNamesForType(m_typeList.GetSelectedERID(), names);
    }
    if (!read)
        names.clear();
    m_nameList.SetItems(names);
    m_nameList.SelectERID(select);
    m_lastName = m_nameList.GetSelectedIndex();
    Remember();
}

// ---- Handlers ----

void KXImplementSelection::OnTypeChosen(UINumberChangeEvent*)
{
    if (!IsChoice(m_typeList, m_lastType))
        return;
    m_lastType = m_typeList.GetSelectedIndex();
    FillModels(BDC_ERID(), BDC_ERID());
    UpdatePageState();
}

void KXImplementSelection::OnModelChosen(UINumberChangeEvent*)
{
    if (!IsChoice(m_modelList, m_lastModel))
        return;
    m_lastModel = m_modelList.GetSelectedIndex();
    FillNames(BDC_ERID());
    UpdatePageState();
}

void KXImplementSelection::OnNameChosen(UINumberChangeEvent*)
{
    if (!IsChoice(m_nameList, m_lastName))
        return;
    m_lastName = m_nameList.GetSelectedIndex();
    Remember();
    RequestDependentRefresh();
    UpdatePageState();
}

void KXImplementSelection::OnModelTyped(UIStringChangeEvent* event)
{
    if (m_modelList.AddItemFailed()) {
        if (m_modelList.GetSelectedIndex() != m_lastModel) {
            m_lastModel = m_modelList.GetSelectedIndex();
            FillNames(m_nameList.GetSelectedERID());
            UpdatePageState();
        }
        return;
    }
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return;
    const BDC_ERID created =
        main->GetSetupCoordinator().NewImplementModel(m_typeList.GetSelectedERID(), TypedName(event));
    FillModels(created, BDC_ERID());
    UpdatePageState();
}

void KXImplementSelection::OnNameTyped(UIStringChangeEvent* event)
{
    if (m_nameList.AddItemFailed()) {
        if (m_nameList.GetSelectedIndex() != m_lastName) {
            m_lastName = m_nameList.GetSelectedIndex();
            Remember();
            RequestDependentRefresh();
            UpdatePageState();
        }
        return;
    }
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return;
    const BDC_ERID created = main->GetSetupCoordinator().NewImplementName(
        m_typeList.GetSelectedERID(), m_modelList.GetSelectedERID(), TypedName(event));
    RequestDependentRefresh();
    FillNames(created);
    UpdatePageState();
}

// ---- Basic setup ----

bool KXImplementSelection::CommitDefaults()
{
    LoadSelections();
    const State state = ComputeState();
    bool chosen = true;
    switch (state) {
    case kLocked:
        return true;
    case kNoType:
    case kNamed:
    case kNoName:
        chosen = SelectAllDefaults();
        break;
    case kReportedNamed:
    case kReportedNoName:
        chosen = SelectDefaultImplementModelAndName();
        break;
    }
    if (chosen)
        CommitWizardValues();
    return chosen;
}

bool KXImplementSelection::SelectAllDefaults()
{
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return false;
    if (m_typeList.SelectERID(main->GetSetupCoordinator().GetTagIDForImplementType()) < 0) {
        if (m_typeList.GetItemCount() < 2) {
            Log("KXImplementSelection::SelectAllDefaults implement type not found!");
            return false;
        }
        m_typeList.SetSelectedIndex(1);
    }
    m_lastType = m_typeList.GetSelectedIndex();
    return SelectDefaultImplementModelAndName();
}

bool KXImplementSelection::SelectDefaultImplementModelAndName()
{
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return false;
    // The model list as the type has it, no model chosen.
    FillModels(BDC_ERID(), m_nameList.GetSelectedERID());
    m_modelList.SetSelectedIndex(0);
    m_lastModel = 0;
    FillNames(m_nameList.GetSelectedERID());
    m_nameList.AddOrSelectItem(kBasicName);
    if (m_nameList.GetAddItemState() == UIListField::AddedOrSelected) {
        const BDC_ERID created =
            main->GetSetupCoordinator().NewImplementName(m_typeList.GetSelectedERID(), BDC_ERID(), kBasicName);
        RequestDependentRefresh();
        FillNames(created);
        return !created.IsUndefined();
    }
    // A full list without "xxxx" fails even when the selection stayed, or
    // whatever was chosen before would pass as the default.
    if (m_nameList.GetAddItemState() == UIListField::ListFullOrFailed) {
        Log("KXImplementSelection::SelectDefaultImplementModelAndName: Add implement name failed");
        return false;
    }
    if (m_nameList.GetSelectedIndex() != m_lastName) {
        m_lastName = m_nameList.GetSelectedIndex();
        Remember();
        RequestDependentRefresh();
    }
    return true;
}
