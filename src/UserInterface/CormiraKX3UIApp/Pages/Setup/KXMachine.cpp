#include "CormiraKX3UIApp/Pages/Setup/KXMachine.hpp"

#include "CSDR/CSDRValues.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXTaskDataAccess.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "ISODocumentation/TaskConfigDataObject.hpp"
#include "RepresentationSystem/EnumerationMember.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIManager.hpp"
#include "UISupport/UIStringInputField.hpp"

namespace {

constexpr std::uint32_t kConnectionDomain = 1009;
constexpr std::uint32_t kThreePoint = 5031;
constexpr std::uint32_t kDrawbar = 5032;
constexpr std::uint32_t kTwoPoint = 5146;
constexpr std::uint32_t kFrontMounted = 5147;
constexpr std::uint32_t kSelfPropelled = 5148;
constexpr std::uint16_t kNone = 0xFFFF;
constexpr const char* kBasicName = "xxxx";

KXMainCoordinator* Main() { return KXMainCoordinator::Instance(); }

void Log(const char* text) { DebugHistoryLog(KXMainCoordinator::GetDebugHistory(), "%s\n", text); }

MachineType_E ChosenTypeValue()
{
    KXMainCoordinator* main = Main();
    return main != nullptr ? main->GetSetupCoordinator().GetUserSelectedMachineTypeEnum() : 0;
}

// Machines of these types are the implement's carrier themselves.
bool IsSelfPropelledType(MachineType_E value) { return (value >= 3 && value <= 6) || value == 10; }

std::string TypedName(const UIStringChangeEvent* event)
{
    return UITrimSpaces(std::string(event->GetString(), event->GetLength()));
}

}  // namespace

KXMachine::KXMachine(UIHandlerRouter* router)
    : KXEasyStartPage(router, kDataMask, "KXMachine", {}),
      m_typeList(*router, kTypeList, UIListField::kLeadingEntry, kNone, kNone),
      m_modelList(*router, kModelList, UIListField::kLeadingEntry | UIListField::kAddEntry, kModelText, kNone),
      m_nameList(*router, kNameList, UIListField::kLeadingEntry | UIListField::kAddEntry, kNameText, kNone),
      m_connectionList(*router, kConnectionList, UIListField::kLeadingEntry),
      m_workerList(*router, kWorkerList, kNone, 0)
{
    struct Row {
        State state;
        bool type, model, name, connection;
    };
    constexpr Row kRows[] = {
        {kLocked, false, false, false, false},
        {kNoType, true, false, false, false},
        {kChosenConnectionApplies, true, true, true, true},
        {kChosenConnectionFixed, true, true, true, false},
        {kNoName, true, true, true, false},
        {kReportedChosenConnectionApplies, false, true, true, true},
        {kReportedChosenConnectionFixed, false, true, true, false},
        {kReportedNoName, false, true, true, false},
    };
    for (const Row& row : kRows) {
        const std::pair<std::uint16_t, bool> lists[] = {
            {kTypeList, row.type}, {kModelList, row.model}, {kNameList, row.name}, {kConnectionList, row.connection}};
        for (const auto& [list, enabled] : lists) {
            if (enabled)
                m_stateDisposition.AddEnableObject(row.state, list);
            else
                m_stateDisposition.AddDisableObject(row.state, list);
        }
    }
    m_connectionValues.emplace_back();

    // After the lists' own delegates, so each list already took the change.
    m_delegates = {
        router->AddHandler(this, &KXMachine::OnTypeChosen, kTypeList, UI_ANY_ID),
        router->AddHandler(this, &KXMachine::OnModelChosen, kModelList, UI_ANY_ID),
        router->AddHandler(this, &KXMachine::OnNameChosen, kNameList, UI_ANY_ID),
        router->AddHandler(this, &KXMachine::OnModelTyped, m_modelList.GetStringInputField().GetObjectId(), UI_ANY_ID),
        router->AddHandler(this, &KXMachine::OnNameTyped, m_nameList.GetStringInputField().GetObjectId(), UI_ANY_ID),
        router->AddHandler(this, &KXMachine::OnConnectionChosen, kConnectionList, UI_ANY_ID),
        router->AddHandler(this, &KXMachine::OnWorkerChosen, kWorkerList, UI_ANY_ID),
        router->AddHandler(this, &KXMachine::OnWorkerTyped, m_workerList.GetStringInputField().GetObjectId(),
                           UI_ANY_ID),
    };
}

KXMachine::~KXMachine()
{
    if (GetRouter() != nullptr)
        for (std::uint32_t handle : m_delegates)
            GetRouter()->RemoveHandler(handle);
}

// ---- Page events ----

void KXMachine::ShowPage()
{
    UpdateState();
    KXEasyStartPage::ShowPage();
}

void KXMachine::InitializePage()
{
    m_modelList.RequestStringValue();
    m_nameList.RequestStringValue();
    KXEasyStartPage::InitializePage();
}

void KXMachine::RefreshData()
{
    LoadMachine();
    LoadWorkers(GetCurrentWorker());
    SetHelpPageName(IsLocked() ? "KXPageDisabledRecordingAndHelmsureHelp" : "KXMachineHelp");
    UpdateState();
    KXEasyStartPage::RefreshData();
}

void KXMachine::NextEvent()
{
    if (!IsChosen(m_connectionList) || !IsChosen(m_nameList))
        return;
    KXEasyStartPage::NextEvent();
}

void KXMachine::CommitWizardValues()
{
    connectionType = DefinedTypeValue();
    GetSelectedConnection(connectionType);
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return;
    KXSetupCoordinator& setup = main->GetSetupCoordinator();
    setup.CommitMachine();
    setup.CommitConnectionType();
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

bool KXMachine::IsChosen(const UIListField& list)
{
    const int index = list.GetSelectedIndex();
    return index > 0 && index != list.GetOptionItemIndex();
}

bool KXMachine::IsChoice(const UIListField& list, int last) const
{
    const int index = list.GetSelectedIndex();
    return index != list.GetOptionItemIndex() && index != last;
}

bool KXMachine::IsLocked() const
{
    KXMainCoordinator* main = Main();
    return main != nullptr && main->GetGuidanceCoordinator().IsHelmsureEngaged();
}

bool KXMachine::ConnectionApplies() const
{
    const MachineType_E value = ChosenTypeValue();
    return value <= 2 || (value >= 7 && value <= 9);
}

bool KXMachine::GetSelectedConnection(DefinedTypeValue& value) const
{
    const int index = m_connectionList.GetSelectedIndex();
    if (index < 0 || index >= static_cast<int>(m_connectionValues.size()))
        return false;
    value = m_connectionValues[static_cast<std::size_t>(index)];
    return true;
}

void KXMachine::LoadMachine()
{
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return;
    KXSetupCoordinator& setup = main->GetSetupCoordinator();
    BDC_ERID selectedType, selectedModel, selectedName;
    setup.GetSelectedMachineType(selectedType);
    setup.GetSelectedMachineModel(selectedModel);
    setup.GetSelectedMachineName(selectedName);

    std::vector<BDC_NameIDPair> types;
    m_typeList.SetItems(setup.GetMachineTypes(types) ? types : std::vector<BDC_NameIDPair>{});
    m_typeList.SelectERID(selectedType);
    m_lastType = m_typeList.GetSelectedIndex();
    type = m_typeList.GetSelectedERID();
    FillModels(selectedModel);
    setup.RefreshMachineDependentPages();
    FillNames(selectedName);
    FillConnections();
}

void KXMachine::FillModels(const BDC_ERID& select)
{
    std::vector<BDC_NameIDPair> models;
    KXMainCoordinator* main = Main();
    if (main == nullptr || !main->GetSetupCoordinator().GetMachineModels(type, models))
        models.clear();
    m_modelList.SetItems(models);
    m_modelList.SelectERID(select);
    m_lastModel = m_modelList.GetSelectedIndex();
    model = m_modelList.GetSelectedERID();
}

void KXMachine::FillNames(const BDC_ERID& select)
{
    std::vector<BDC_NameIDPair> names;
    KXMainCoordinator* main = Main();
    bool read = false;
    if (main != nullptr) {
        KXSetupCoordinator& setup = main->GetSetupCoordinator();
        read = !model.IsUndefined() ? setup.GetMachineNames(model, names) : setup.GetMachineNamesForType(type, names);
    }
    if (!read)
        names.clear();
    m_nameList.SetItems(names);
    m_nameList.SelectERID(select);
    m_lastName = m_nameList.GetSelectedIndex();
    machine = m_nameList.GetSelectedERID();
}

void KXMachine::FillConnections()
{
    m_connectionValues.assign(1, DefinedTypeValue());
    m_connectionList.RemoveItemsFrom(0);
    std::vector<std::uint32_t> members = {kThreePoint};
    if (ChosenTypeValue() != KXSetupCoordinator::kMachineTypeNoAxle)
        members.insert(members.end(), {kTwoPoint, kDrawbar, kFrontMounted});
    members.push_back(kSelfPropelled);
    for (std::uint32_t member : members) {
        const DefinedTypeValue value = CSDRMakeDefined(kConnectionDomain, member);
        const EnumerationMember* text = value.GetEnumerationMember();
        if (m_connectionList.AddItem(text != nullptr ? text->GetName() : std::to_string(member)) >= 0)
            m_connectionValues.push_back(value);
    }
}

void KXMachine::SelectSetupConnectionType()
{
    m_connectionList.SetSelectedIndex(0);
    if (!IsChosen(m_nameList))
        return;
    DefinedTypeValue wanted;
    if (IsSelfPropelledType(ChosenTypeValue())) {
        wanted = CSDRMakeDefined(kConnectionDomain, kSelfPropelled);
    } else {
        KXMainCoordinator* main = Main();
        if (main == nullptr || !main->GetSetupCoordinator().GetConnectionType(machine, wanted))
            return;
    }
    for (std::size_t i = 1; i < m_connectionValues.size(); ++i) {
        if (m_connectionValues[i] == wanted) {
            m_connectionList.SetSelectedIndex(static_cast<int>(i));
            return;
        }
    }
}

// ---- State ----

void KXMachine::UpdateState()
{
    SelectSetupConnectionType();
    KXMainCoordinator* main = Main();
    const bool reported = main != nullptr && main->GetSetupCoordinator().GetRulesFlag0();
    const bool named = IsChosen(m_nameList);
    const bool applies = ConnectionApplies();
    if (IsLocked())
        m_state = kLocked;
    else if (!IsChosen(m_typeList))
        m_state = kNoType;
    else if (named && applies)
        m_state = reported ? kReportedChosenConnectionApplies : kChosenConnectionApplies;
    else if (named)
        m_state = reported ? kReportedChosenConnectionFixed : kChosenConnectionFixed;
    else
        m_state = reported ? kReportedNoName : kNoName;
    m_stateDisposition.SetValue(m_state);
    SetNextIndicator();
    MoveFocus();
}

void KXMachine::SetNextIndicator()
{
    const bool mayGoOn = (IsChosen(m_connectionList) && IsChosen(m_nameList)) || IsLocked();
    UIManager::ChangeNumericValue(kNextIndicator, mayGoOn ? kNextShown : kNone);
}

void KXMachine::MoveFocus()
{
    if (!IsShown())
        return;
    const UIListField* const lists[] = {&m_typeList, &m_modelList, &m_nameList, &m_connectionList};
    for (const UIListField* list : lists) {
        if (list->GetSelectedIndex() == 0) {
            UIManager::SelectInputObject(list->GetObjectId());
            return;
        }
    }
}

void KXMachine::CommitMachine()
{
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return;
    main->GetSetupCoordinator().CommitMachine();
    main->GetSetupCoordinator().RefreshMachineDependentPages();
}

// ---- Handlers ----

void KXMachine::TypeChosen()
{
    m_lastType = m_typeList.GetSelectedIndex();
    type = m_typeList.GetSelectedERID();
    FillModels(BDC_ERID());
    FillNames(BDC_ERID());
    FillConnections();
    UpdateState();
}

void KXMachine::ModelChosen(const BDC_ERID& keepName)
{
    m_lastModel = m_modelList.GetSelectedIndex();
    model = m_modelList.GetSelectedERID();
    FillNames(keepName);
    UpdateState();
}

void KXMachine::NameChosen()
{
    m_lastName = m_nameList.GetSelectedIndex();
    machine = m_nameList.GetSelectedERID();
    CommitMachine();
    UpdateState();
}

void KXMachine::OnTypeChosen(UINumberChangeEvent*)
{
    if (IsChoice(m_typeList, m_lastType))
        TypeChosen();
}

void KXMachine::OnModelChosen(UINumberChangeEvent*)
{
    if (IsChoice(m_modelList, m_lastModel))
        ModelChosen(BDC_ERID());
}

void KXMachine::OnNameChosen(UINumberChangeEvent*)
{
    if (IsChoice(m_nameList, m_lastName))
        NameChosen();
}

void KXMachine::OnModelTyped(UIStringChangeEvent* event)
{
    if (m_modelList.AddItemFailed()) {
        ModelChosen(machine);
        return;
    }
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return;
    const BDC_ERID created = main->GetSetupCoordinator().NewMachineModel(type, TypedName(event));
    FillModels(created);
    FillNames(BDC_ERID());
    UpdateState();
}

void KXMachine::OnNameTyped(UIStringChangeEvent* event)
{
    if (m_nameList.AddItemFailed()) {
        NameChosen();
        return;
    }
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return;
    const BDC_ERID created = main->GetSetupCoordinator().NewMachineName(type, model, TypedName(event));
    FillNames(created);
    CommitMachine();
    UpdateState();
}

void KXMachine::OnConnectionChosen(UINumberChangeEvent*)
{
    if (KXMainCoordinator* main = Main())
        main->GetSetupCoordinator().RefreshMachineDependentPages();
    SetNextIndicator();
    MoveFocus();
}

// ---- Workers ----

std::int32_t KXMachine::GetCurrentWorker()
{
    TaskConfigDataObject* record = TaskConfigDataObject::GetInstance();
    if (record == nullptr)
        return 0;
    TaskConfigDataObjectLock lock(record);
    return record->workerId;
}

void KXMachine::SetCurrentWorker(std::int32_t worker)
{
    TaskConfigDataObject* record = TaskConfigDataObject::GetInstance();
    if (record == nullptr)
        return;
    TaskConfigDataObjectLock lock(record);
    record->workerId = worker;
}

void KXMachine::LoadWorkers(std::int32_t select)
{
    std::vector<KXTaskDataAccess::Worker> workers;
    if (!KXTaskDataAccess::Get().GetWorkers(workers))
        workers.clear();
    std::vector<std::string> names;
    std::vector<std::uint32_t> ids;
    for (const KXTaskDataAccess::Worker& worker : workers) {
        names.push_back(worker.lastName);
        ids.push_back(static_cast<std::uint32_t>(worker.id));
    }
    m_workerList.SetItems(names, ids);
    m_workerList.SelectID(static_cast<std::uint32_t>(select));
    m_lastWorker = m_workerList.GetSelectedIndex();
    // The manage entry stands at the end only when there is something to
    // manage.
    UIManager::ChangeListItem(UIManager::InputList{kWorkerList}, names.empty() ? kNone : kManageWorkers, kManageIndex);
}

void KXMachine::OnWorkerChosen(UINumberChangeEvent*)
{
    const int index = m_workerList.GetSelectedIndex();
    if (index == kManageIndex) {
        if (KXMainCoordinator* main = Main())
            main->GetGeneralCoordinator().GetDataCleanupManager().ShowWorkers();
        m_workerList.SelectID(static_cast<std::uint32_t>(GetCurrentWorker()));
        return;
    }
    if (!IsChoice(m_workerList, m_lastWorker))
        return;
    m_lastWorker = index;
    SetCurrentWorker(static_cast<std::int32_t>(m_workerList.GetID(index)));
    UpdateState();
}

void KXMachine::OnWorkerTyped(UIStringChangeEvent* event)
{
    if (m_workerList.AddItemFailed()) {
        // A name already listed selects that worker, who is then the one
        // documented.
        if (m_workerList.GetSelectedIndex() != m_lastWorker) {
            m_lastWorker = m_workerList.GetSelectedIndex();
            SetCurrentWorker(static_cast<std::int32_t>(m_workerList.GetSelectedID()));
            UpdateState();
        }
        return;
    }
    const std::int32_t worker = KXTaskDataAccess::Get().NewWorker(TypedName(event));
    SetCurrentWorker(worker);
    LoadWorkers(worker);
    UpdateState();
}

// ---- Basic setup ----

bool KXMachine::CommitBasicValues()
{
    LoadMachine();
    UpdateState();
    bool chosen = true;
    switch (m_state) {
    case kNoType:
    case kChosenConnectionApplies:
    case kChosenConnectionFixed:
    case kNoName:
        chosen = SelectAllDefaults();
        break;
    case kReportedChosenConnectionApplies:
    case kReportedNoName:
        SelectDefaultConnectionType();
        chosen = SelectDefaultMachineModelAndName();
        break;
    case kReportedChosenConnectionFixed:
        SelectSetupConnectionType();
        chosen = SelectDefaultMachineModelAndName();
        break;
    case kLocked:
        SelectSetupConnectionType();
        break;
    }
    if (chosen)
        CommitWizardValues();
    return chosen;
}

bool KXMachine::SelectAllDefaults()
{
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return false;
    if (m_typeList.SelectERID(main->GetSetupCoordinator().GetTagIDForMachineType()) < 0) {
        Log("KXMachine::SelectAllDefaults tractor type not found!");
        if (m_typeList.GetItemCount() < 2) {
            Log("KXMachine::SelectAllDefaults machine type not found!");
            return false;
        }
        m_typeList.SetSelectedIndex(1);
    }
    m_lastType = m_typeList.GetSelectedIndex();
    type = m_typeList.GetSelectedERID();
    FillConnections();
    if (!SelectDefaultMachineModelAndName())
        return false;
    SelectSetupConnectionType();
    return !ConnectionApplies() || SelectDefaultConnectionType();
}

bool KXMachine::SelectDefaultConnectionType()
{
    const std::uint32_t member = ChosenTypeValue() == KXSetupCoordinator::kMachineTypeNoAxle ? kThreePoint : kDrawbar;
    const DefinedTypeValue wanted = CSDRMakeDefined(kConnectionDomain, member);
    for (std::size_t i = 1; i < m_connectionValues.size(); ++i) {
        if (m_connectionValues[i] == wanted) {
            m_connectionList.SetSelectedIndex(static_cast<int>(i));
            return true;
        }
    }
    Log("SelectDefaultConnectionType: Failed to selected connection type");
    return false;
}

bool KXMachine::SelectDefaultMachineModelAndName()
{
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return false;
    FillModels(BDC_ERID());
    FillNames(BDC_ERID());
    m_nameList.AddOrSelectItem(kBasicName);
    switch (m_nameList.GetAddItemState()) {
    case UIListField::ListFullOrFailed:
        Log("SelectDefaultMachineModelAndName: Add machine name failed");
        return false;
    case UIListField::AddedOrSelected: {
        const BDC_ERID created = main->GetSetupCoordinator().NewMachineName(type, BDC_ERID(), kBasicName);
        FillNames(created);
        if (created.IsUndefined())
            return false;
        CommitMachine();
        return true;
    }
    default:
        m_lastName = m_nameList.GetSelectedIndex();
        machine = m_nameList.GetSelectedERID();
        main->GetSetupCoordinator().RefreshMachineDependentPages();
        return true;
    }
}
