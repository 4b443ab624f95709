#include "CormiraKX3UIApp/Pages/Setup/KXField.hpp"

#include <vector>

#include "BDC/BDC_SetupRoot.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "ISODocumentation/TaskConfigDataObject.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIManager.hpp"
#include "UISupport/UIStringInputField.hpp"

namespace {

constexpr std::uint16_t kNone = 0xFFFF;
constexpr std::uint16_t kAccept = 1143;
constexpr std::uint16_t kKeep = 4046;
constexpr std::uint16_t kClear = 4045;
constexpr std::uint32_t kAreaRepresentation = 10;
constexpr const char* kBasicName = "xxxx";
constexpr const char* kMapName = "FieldSelectionMap";

KXMainCoordinator* Main() { return KXMainCoordinator::Instance(); }

void Log(const char* text) { DebugHistoryLog(KXMainCoordinator::GetDebugHistory(), "%s\n", text); }

std::string TypedName(const UIStringChangeEvent* event)
{
    return UITrimSpaces(std::string(event->GetString(), event->GetLength()));
}

// Nothing to manage while the list holds no record, or only the one the
// setup data are born with.
bool NothingToManage(const std::vector<BDC_NameIDPair>& pairs, const BDC_ERID& builtIn)
{
    return pairs.empty() || (pairs.size() == 1 && pairs.front().GetID() == builtIn);
}

}  // namespace

BDC_ERID KXField::s_lastSentField;

KXField::KXField(UIHandlerRouter* router)
    : KXEasyStartPage(router, kDataMask, "KXField", {}),
      m_selectAField(*router, kSelectAField),
      m_clientList(*router, kClientList, UIListField::kLeadingEntry | UIListField::kAddEntry, kClientText, kNone),
      m_farmList(*router, kFarmList, UIListField::kLeadingEntry | UIListField::kAddEntry, kFarmText, kNone),
      m_fieldList(*router, kFieldList, UIListField::kLeadingEntry | UIListField::kAddEntry, kFieldText, kNone),
      m_area(kArea, kAreaUnit),
      m_mapView(kMapName, kMapLayers, kMapLayers),
      m_mapControl(router, GetPageHandle(), kMapName, m_mapViewState, kMapPicture, kMapSize, kMapSize,
                   KXMapControl::kFitView, "", ""),
      m_boundaryPopup(router, "BoundaryRecordingPopup", 5645, 5644, kAccept, kNone, kNone),
      m_clearCoveragePopup(router, "ClearCoverageMapPopup", 3374, 3377, kKeep, kClear, kNone)
{
    struct Row {
        State state;
        bool check, clients, farms, fields, next;
        int mark;  // 1 shown, 0 hidden, -1 left as it is
    };
    constexpr Row kRows[] = {
        {kLocked, false, false, false, false, true, -1},   {kNoFieldWanted, true, false, false, false, true, 0},
        {kNoClient, true, true, false, false, false, 0},   {kNoFarm, true, true, true, false, false, 0},
        {kNoField, true, true, true, true, false, 0},      {kFieldChosen, true, true, true, true, true, 0},
        {kFieldReported, true, true, true, true, true, 1},
    };
    for (const Row& row : kRows) {
        const std::pair<std::uint16_t, bool> inputs[] = {
            {kSelectAField, row.check}, {kClientList, row.clients}, {kFarmList, row.farms}, {kFieldList, row.fields}};
        for (const auto& [input, enabled] : inputs) {
            if (enabled)
                m_stateDisposition.AddEnableObject(row.state, input);
            else
                m_stateDisposition.AddDisableObject(row.state, input);
        }
        m_stateDisposition.AddNumericValue(row.state, kNextIndicator, row.next ? kNextShown : kNone);
        if (row.mark == 1)
            m_stateDisposition.AddShowObject(row.state, kReportedMark);
        else if (row.mark == 0)
            m_stateDisposition.AddHideObject(row.state, kReportedMark);
    }
    const std::array<std::uint16_t, 3> lists = {kClientList, kFarmList, kFieldList};
    for (std::size_t i = 0; i < lists.size(); ++i) {
        m_manageDispositions[i].AddListItem(true, lists[i], kNone, kManageIndex);
        m_manageDispositions[i].AddListItem(false, lists[i], kManageEntry, kManageIndex);
    }
    // After the lists' and the check field's own delegates, so each already
    // took the change.
    m_delegates = {
        router->AddHandler(this, &KXField::OnSelectAField, kSelectAField, UI_ANY_ID),
        router->AddHandler(this, &KXField::OnClientChosen, kClientList, UI_ANY_ID),
        router->AddHandler(this, &KXField::OnFarmChosen, kFarmList, UI_ANY_ID),
        router->AddHandler(this, &KXField::OnFieldChosen, kFieldList, UI_ANY_ID),
        router->AddHandler(this, &KXField::OnClientTyped, m_clientList.GetStringInputField().GetObjectId(), UI_ANY_ID),
        router->AddHandler(this, &KXField::OnFarmTyped, m_farmList.GetStringInputField().GetObjectId(), UI_ANY_ID),
        router->AddHandler(this, &KXField::OnFieldTyped, m_fieldList.GetStringInputField().GetObjectId(), UI_ANY_ID),
        router->AddHandler(this, &KXField::OnBoundaryButton, kBoundaryButton, UI_ANY_ID),
        router->AddHandler(this, &KXField::OnClearCoverageButton, kClearCoverageButton, UI_ANY_ID),
        router->AddPageEventHandler(this, &KXField::OnKeepCoverage, UI_PAGE_ACCEPT,
                                    m_clearCoveragePopup.GetPageHandle()),
        router->AddPageEventHandler(this, &KXField::OnClearCoverage, UI_PAGE_CANCEL,
                                    m_clearCoveragePopup.GetPageHandle()),
    };
}

KXField::~KXField()
{
    if (GetRouter() != nullptr)
        for (std::uint32_t handle : m_delegates)
            if (handle != 0)
                GetRouter()->RemoveHandler(handle);
}

// ---- Page events ----

void KXField::ShowPage()
{
    Update();
    if (KXMainCoordinator* main = Main())
        main->GetSetupCoordinator().BuildWizard(KXSetupCoordinator::kGuidanceStep);
    KXEasyStartPage::ShowPage();
    // Shown now: the area is drawn, the boundary recording task learns a
    // field chosen while the page was hidden, and the focus goes where the
    // operator goes on.
    Update();
}

void KXField::InitializePage()
{
    m_clientList.RequestStringValue();
    m_farmList.RequestStringValue();
    m_fieldList.RequestStringValue();
    m_area.Refresh();
    KXEasyStartPage::InitializePage();
}

void KXField::RefreshData()
{
    LoadField();
    bool wanted = false;
    if (KXMainCoordinator* main = Main())
        wanted = main->GetGeneralCoordinator().GetAppsSettings().GetSelectAFieldState();
    m_selectAField.SetChecked(IsChosen(m_clientList) || wanted);
    Update();
    SetHelpPageName(m_state == kLocked ? "KXFieldDisabledHelp" : "KXFieldHelp");
    KXEasyStartPage::RefreshData();
}

void KXField::NextEvent()
{
    if (!MayGoOn())
        return;
    KXEasyStartPage::NextEvent();
}

void KXField::CommitWizardValues()
{
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return;
    main->GetGeneralCoordinator().GetAppsSettings().SetSelectAFieldState(m_selectAField.IsChecked());
    KXSetupCoordinator& setup = main->GetSetupCoordinator();
    setup.CommitField();
    if (!setup.IsSetupComplete())
        return;
    bool taskChosen = false;
    if (TaskConfigDataObject* record = TaskConfigDataObject::GetInstance()) {
        TaskConfigDataObjectLock lock(record);
        taskChosen = record->taskId != 0;
    }
    if (taskChosen)
        setup.CommitSetupComplete();
}

// ---- Lists ----

bool KXField::IsIgnoredPick(const KXBDCListField& list, int last) const
{
    const int index = list.GetSelectedIndex();
    return index == list.GetOptionItemIndex() || index == last;
}

bool KXField::MayGoOn() const
{
    return IsChosen(m_fieldList) || (!IsChosen(m_clientList) && !m_selectAField.IsChecked());
}

bool KXField::IsLocked() const
{
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return false;
    return main->GetGeneralCoordinator().IsApplicationEnabled();
}

void KXField::LoadField()
{
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return;
    KXSetupCoordinator& setup = main->GetSetupCoordinator();
    BDC_ERID selectedClient, selectedFarm, selectedField;
    setup.GetSelectedClient(selectedClient);
    setup.GetSelectedFarm(selectedFarm);
    setup.GetCurrentFieldERID(selectedField);
    FillClients(selectedClient, selectedFarm, selectedField);
}

void KXField::FillClients(const BDC_ERID& select, const BDC_ERID& farmToSelect, const BDC_ERID& fieldToSelect)
{
    std::vector<BDC_NameIDPair> pairs;
    KXMainCoordinator* main = Main();
    if (main == nullptr || !main->GetSetupCoordinator().GetClients(pairs))
        pairs.clear();
    m_clientList.SetItems(pairs);
    m_manageDispositions[0].SetValue(NothingToManage(pairs, FixedClientERID));
    m_clientList.SelectERID(select);
    m_lastClient = m_clientList.GetSelectedIndex();
    client = m_clientList.GetSelectedERID();
    FillFarms(farmToSelect, fieldToSelect);
}

void KXField::FillFarms(const BDC_ERID& select, const BDC_ERID& fieldToSelect)
{
    std::vector<BDC_NameIDPair> pairs;
    KXMainCoordinator* main = Main();
    if (main == nullptr || !main->GetSetupCoordinator().GetFarms(m_clientList.GetSelectedERID(), pairs))
        pairs.clear();
    m_farmList.SetItems(pairs);
    m_manageDispositions[1].SetValue(NothingToManage(pairs, FixedFarmERID));
    m_farmList.SelectERID(select);
    m_lastFarm = m_farmList.GetSelectedIndex();
    farm = m_farmList.GetSelectedERID();
    FillFields(fieldToSelect);
}

void KXField::FillFields(const BDC_ERID& select)
{
    std::vector<BDC_NameIDPair> pairs;
    KXMainCoordinator* main = Main();
    if (main == nullptr || !main->GetSetupCoordinator().GetFields(m_farmList.GetSelectedERID(), pairs))
        pairs.clear();
    m_fieldList.SetItems(pairs);
    m_manageDispositions[2].SetValue(NothingToManage(pairs, FixedFieldERID));
    m_fieldList.SelectERID(select);
    m_lastField = m_fieldList.GetSelectedIndex();
    field = m_fieldList.GetSelectedERID();
}

// What the lists show is what the commits send.
void KXField::TakeSelections()
{
    client = m_clientList.GetSelectedERID();
    farm = m_farmList.GetSelectedERID();
    field = m_fieldList.GetSelectedERID();
}

// ---- State ----

KXField::State KXField::ComputeState() const
{
    if (IsLocked())
        return kLocked;
    if (!m_selectAField.IsChecked())
        return kNoFieldWanted;
    if (!IsChosen(m_clientList))
        return kNoClient;
    if (!IsChosen(m_farmList))
        return kNoFarm;
    if (!IsChosen(m_fieldList))
        return kNoField;
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return kFieldChosen;
    const KXBoundaryCoordinator& boundary = main->GetBoundaryCoordinator();
    // While the report says nothing is drawn it names no field worth marking.
    if (boundary.GetSummaryFlag() == 0 && boundary.GetFieldId() == m_fieldList.GetSelectedERID())
        return kFieldReported;
    return kFieldChosen;
}

int KXField::GetBoundaryOffer() const
{
    KXMainCoordinator* main = Main();
    if (main == nullptr || main->GetUICoordinator().IsEasyStartActive())
        return 0;
    if (!IsChosen(m_fieldList) || main->GetSetupCoordinator().GetRunPageDisabledPage().IsRunPageDisabled())
        return 1;
    return 2;
}

void KXField::Update()
{
    TakeSelections();
    m_state = ComputeState();
    m_stateDisposition.SetValue(m_state);
    UIManager::ChangeNumericValue(kBoundaryPointer, GetBoundaryOffer() != 0 ? kBoundaryButton : kNone);
    // Drawn only while shown and once the terminal's language and units are
    // known: a report may come before them.
    if (IsShown() && !UINumericField::GetGlobalLanguage().empty())
        m_area.SetValue(kAreaRepresentation, "ac", m_areaAcres);
    Notify();
    MoveFocus();
    if (m_mapRefreshPending)
        RedrawMap();
}

void KXField::Notify()
{
    if (!IsShown() || (!m_forcedNotification && field == s_lastSentField))
        return;
    s_lastSentField = field;
    m_forcedNotification = false;
    if (KXMainCoordinator* main = Main())
        main->GetBoundaryCoordinator().SendField(field);
}

void KXField::ForceFieldNotification()
{
    m_forcedNotification = true;
    Notify();
}

void KXField::MoveFocus()
{
    if (!IsShown())
        return;
    if (!m_selectAField.IsChecked()) {
        UIManager::SelectInputObject(kSelectAField);
        return;
    }
    for (const KXBDCListField* list : {&m_clientList, &m_farmList, &m_fieldList}) {
        if (list->GetSelectedIndex() == 0) {
            UIManager::SelectInputObject(list->GetObjectId());
            return;
        }
    }
}

void KXField::RedrawMap()
{
    m_mapRefreshPending = false;
    m_mapView.Update();
    m_mapControl.ApplyView();
    if (m_mapViewState.FitPending != 0)
        m_mapControl.ApplyView();
    m_mapControl.Redraw();
}

void KXField::UpdateFieldArea(double acres)
{
    m_areaAcres = acres;
    m_mapRefreshPending = true;
    if (IsShown())
        Update();
}

// ---- Coverage and boundary acknowledgement ----

void KXField::OfferCancel(bool offered) { UIManager::ChangeNumericValue(kCancelPointer, offered ? kCancelKey : kNone); }

void KXField::AskAboutCoverage()
{
    OfferCancel(false);
    KXMainCoordinator* main = Main();
    TakeSelections();
    if (main != nullptr && MayGoOn() && IsChosen(m_fieldList) && main->GetSetupCoordinator().SelectedFieldHasCoverage())
        MaskManagerShowPopup("ClearCoverageMapPopup");
    else
        OfferCancel(true);
}

void KXField::ResetBoundaryAcknowledgement()
{
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return;
    main->GetBoundaryCoordinator().ClearAcknowledgement();
    main->GetGuidanceWarningCoordinator().SetAccuracyAlarmCheck(false);
}

void KXField::OnKeepCoverage(UIPageEvent*) { OfferCancel(true); }

void KXField::OnClearCoverage(UIPageEvent*)
{
    OfferCancel(true);
    if (KXMainCoordinator* main = Main())
        main->GetMappingCoordinator().ClearThisFieldMap(m_fieldList.GetSelectedERID());
}

// ---- Handlers ----

void KXField::OnSelectAField(UINumberChangeEvent*)
{
    if (m_selectAField.IsChecked()) {
        m_clientList.SetSelectedIndex(m_lastClient);
        m_farmList.SetSelectedIndex(m_lastFarm);
        m_fieldList.SetSelectedIndex(m_lastField);
    } else {
        m_clientList.SetSelectedIndex(0);
        m_farmList.SetSelectedIndex(0);
        m_fieldList.SetSelectedIndex(0);
        AskAboutCoverage();
    }
    Update();
    CommitWizardValues();
}

void KXField::OnClientChosen(UINumberChangeEvent*)
{
    if (m_clientList.GetSelectedIndex() == kManageIndex) {
        if (KXMainCoordinator* main = Main())
            main->GetGeneralCoordinator().GetDataCleanupManager().ShowClients();
        // The entry opens the clean-up list; the choice stays what it was.
        m_clientList.SetSelectedIndex(m_lastClient);
        return;
    }
    if (IsIgnoredPick(m_clientList, m_lastClient))
        return;
    m_lastClient = m_clientList.GetSelectedIndex();
    FillFarms(BDC_ERID(), BDC_ERID());
    Update();
    CommitWizardValues();
}

void KXField::OnFarmChosen(UINumberChangeEvent*)
{
    if (m_farmList.GetSelectedIndex() == kManageIndex) {
        if (KXMainCoordinator* main = Main())
            main->GetGeneralCoordinator().GetDataCleanupManager().ShowFarmsOfClient();
        // The entry opens the clean-up list; the choice stays what it was.
        m_farmList.SetSelectedIndex(m_lastFarm);
        return;
    }
    if (IsIgnoredPick(m_farmList, m_lastFarm))
        return;
    m_lastFarm = m_farmList.GetSelectedIndex();
    FillFields(BDC_ERID());
    Update();
    CommitWizardValues();
}

void KXField::OnFieldChosen(UINumberChangeEvent*)
{
    if (m_fieldList.GetSelectedIndex() == kManageIndex) {
        if (KXMainCoordinator* main = Main())
            main->GetGeneralCoordinator().GetDataCleanupManager().ShowFieldsOfFarm();
        // The entry opens the clean-up list; the choice stays what it was.
        m_fieldList.SetSelectedIndex(m_lastField);
        return;
    }
    if (IsIgnoredPick(m_fieldList, m_lastField))
        return;
    m_lastField = m_fieldList.GetSelectedIndex();
    AskAboutCoverage();
    if (KXMainCoordinator* main = Main())
        main->GetSetupCoordinator().CommitField();
    Update();
    CommitWizardValues();
    ResetBoundaryAcknowledgement();
}

void KXField::OnClientTyped(UIStringChangeEvent* event)
{
    ClientTyped(TypedName(event));
    CommitWizardValues();
}

void KXField::OnFarmTyped(UIStringChangeEvent* event)
{
    FarmTyped(TypedName(event));
    CommitWizardValues();
}

void KXField::OnFieldTyped(UIStringChangeEvent* event)
{
    if (FieldTyped(TypedName(event)))
        CommitWizardValues();
}

void KXField::ClientTyped(const std::string& name)
{
    if (m_clientList.AddItemFailed()) {
        // A name already listed selects that client.
        if (m_clientList.GetSelectedIndex() != m_lastClient) {
            m_lastClient = m_clientList.GetSelectedIndex();
            FillFarms(BDC_ERID(), BDC_ERID());
            Update();
        }
        return;
    }
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return;
    const BDC_ERID created = main->GetSetupCoordinator().NewClient(name);
    FillClients(created, BDC_ERID(), BDC_ERID());
    Update();
}

void KXField::FarmTyped(const std::string& name)
{
    if (m_farmList.AddItemFailed()) {
        if (m_farmList.GetSelectedIndex() != m_lastFarm) {
            m_lastFarm = m_farmList.GetSelectedIndex();
            FillFields(BDC_ERID());
            Update();
        }
        return;
    }
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return;
    const BDC_ERID created = main->GetSetupCoordinator().NewFarm(m_clientList.GetSelectedERID(), name);
    FillFarms(created, BDC_ERID());
    Update();
}

bool KXField::FieldTyped(const std::string& name)
{
    if (m_fieldList.AddItemFailed()) {
        if (m_fieldList.GetSelectedIndex() == m_lastField)
            return false;
        m_lastField = m_fieldList.GetSelectedIndex();
    } else {
        KXMainCoordinator* main = Main();
        if (main == nullptr)
            return false;
        const BDC_ERID created = main->GetSetupCoordinator().NewField(m_farmList.GetSelectedERID(), name);
        FillFields(created);
    }
    Update();
    ResetBoundaryAcknowledgement();
    return true;
}

void KXField::OnBoundaryButton(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() != 0)
        return;
    if (GetBoundaryOffer() != 2) {
        MaskManagerShowPopup("BoundaryRecordingPopup");
        return;
    }
    if (KXMainCoordinator* main = Main())
        main->GetSetupCoordinator().BuildWizard(KXSetupCoordinator::kBoundaryOffsetsStep);
    NextEvent();
}

void KXField::OnClearCoverageButton(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() == 0)
        MaskManagerShowPopup("ClearCoveragePopup");
}

// ---- Basic setup ----

bool KXField::OfferBasicName(KXBDCListField& list, const char* failure)
{
    list.AddOrSelectItem(kBasicName);
    if (list.GetAddItemState() == UIListField::ListFullOrFailed) {
        Log(failure);
        return false;
    }
    if (&list == &m_clientList)
        ClientTyped(kBasicName);
    else if (&list == &m_farmList)
        FarmTyped(kBasicName);
    else
        FieldTyped(kBasicName);
    return IsChosen(list);
}

bool KXField::CommitBasicWizardValues()
{
    if (IsLocked())
        return false;
    m_selectAField.SetChecked(true);
    LoadField();
    if (!OfferBasicName(m_clientList, "KXField::CommitBasicWizardValues: Add client failed") ||
        !OfferBasicName(m_farmList, "KXField::CommitBasicWizardValues: Add farm failed") ||
        !OfferBasicName(m_fieldList, "KXField::CommitBasicWizardValues: Add field failed"))
        return false;
    CommitWizardValues();
    return true;
}
