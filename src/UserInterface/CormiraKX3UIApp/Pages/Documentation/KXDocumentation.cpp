#include "CormiraKX3UIApp/Pages/Documentation/KXDocumentation.hpp"

#include <memory>

#include "CormiraKX3UIApp/Coordinators/KXCommitSetupData.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "ISODocumentation/TaskConfigDataObject.hpp"
#include "ISODocumentation/TaskDataRunTimeObject.hpp"
#include "ISODocumentation/TaskDocumentationReads.hpp"
#include "ISOTaskData/ProductElement.hpp"
#include "ISOTaskData/ProductGroupElement.hpp"
#include "ISOTaskData/TaskDataDatabase.hpp"
#include "ISOTaskData/TaskDataDatabaseAccessor.hpp"
#include "ISOTaskData/TaskElement.hpp"
#include "RepresentationSystem/VariableNumber.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIManager.hpp"

namespace {

constexpr std::uint16_t kNone = 0xFFFF;
constexpr std::int32_t kNewProductGroupType = 1;
// ISO 11783-10 names a crop type by product group type 2.
constexpr std::int32_t kNewCropTypeType = 2;

KXMainCoordinator* Main() { return KXMainCoordinator::Instance(); }

std::string TypedName(const UIStringChangeEvent* event)
{
    return UITrimSpaces(std::string(event->GetString(), event->GetLength()));
}

std::uint32_t Id(std::int32_t id) { return static_cast<std::uint32_t>(id); }
std::int32_t Id(std::uint32_t id) { return static_cast<std::int32_t>(id); }

struct Named {
    std::vector<std::string> names;
    std::vector<std::uint32_t> ids;

    template <class Element>
    void Add(const Element& element)
    {
        const auto designator = element.GetDesignator();
        if (!designator.isSet)
            return;
        names.push_back(designator.value);
        ids.push_back(Id(element.GetElementId().id));
    }
};

void SelectAndRemember(KXIDListField& list, std::int32_t id, int& last)
{
    list.SelectID(Id(id));
    if (id == 0)
        list.SetSelectedIndex(0);
    last = list.GetSelectedIndex();
}

}  // namespace

KXDocumentation::KXDocumentation(UIHandlerRouter* router)
    : KXEasyStartPage(router, kDataMask, "KXDocumentation", {}),
      m_taskList(*router, kTaskList, kNone, 0),
      m_productGroupList(*router, kProductGroupList, kNone, 0),
      m_productList(*router, kProductList, kNone, 0),
      m_cropTypeList(*router, kCropTypeList, kNone, 0),
      m_varietyList(*router, kVarietyList, kNone, 0),
      m_targetRate(router),
      m_noteField(*router, kNoteField)
{
    struct Row {
        std::int32_t state;
        std::uint16_t taskPointer, totalsPointer;
        bool task, group, product, crop, variety;
    };
    constexpr Row kRows[] = {
        {0, kNone, kNone, true, true, true, true, true},
        {1, kNone, kTotalsButton, false, false, false, false, false},
        {2, kTaskPointed, kTotalsButton, false, false, false, false, false},
        {3, kTaskPointed, kTotalsButton, true, true, false, true, true},
        {4, kTaskPointed, kTotalsButton, true, true, true, false, false},
        {5, kTaskPointed, kTotalsButton, true, false, false, true, true},
    };
    for (const Row& row : kRows) {
        m_stateDisposition.AddNumericValue(row.state, kTaskPointer, row.taskPointer);
        m_stateDisposition.AddNumericValue(row.state, kTotalsPointer, row.totalsPointer);
        const std::pair<std::uint16_t, bool> lists[] = {{kTaskList, row.task},
                                                        {kProductGroupList, row.group},
                                                        {kProductList, row.product},
                                                        {kCropTypeList, row.crop},
                                                        {kVarietyList, row.variety}};
        for (const auto& [list, enabled] : lists) {
            if (enabled)
                m_stateDisposition.AddEnableObject(row.state, list);
            else
                m_stateDisposition.AddDisableObject(row.state, list);
        }
    }
    m_config = TaskConfigDataObject::GetInstance();
    m_runTime = TaskDataRunTimeObject::GetInstance();
    for (KXIDListField* list : {&m_taskList, &m_productGroupList, &m_productList, &m_cropTypeList, &m_varietyList})
        list->SetSelectedIndex(0);

    // After the lists' and the control's own handlers, so each already took
    // the change.
    m_handlers = {
        router->AddHandler(this, &KXDocumentation::OnTaskChosen, kTaskList, UI_ANY_ID),
        router->AddHandler(this, &KXDocumentation::OnProductGroupChosen, kProductGroupList, UI_ANY_ID),
        router->AddHandler(this, &KXDocumentation::OnProductChosen, kProductList, UI_ANY_ID),
        router->AddHandler(this, &KXDocumentation::OnCropTypeChosen, kCropTypeList, UI_ANY_ID),
        router->AddHandler(this, &KXDocumentation::OnVarietyChosen, kVarietyList, UI_ANY_ID),
        router->AddHandler(this, &KXDocumentation::OnTaskTyped, m_taskList.GetStringInputField().GetObjectId(),
                           UI_ANY_ID),
        router->AddHandler(this, &KXDocumentation::OnProductGroupTyped,
                           m_productGroupList.GetStringInputField().GetObjectId(), UI_ANY_ID),
        router->AddHandler(this, &KXDocumentation::OnProductTyped, m_productList.GetStringInputField().GetObjectId(),
                           UI_ANY_ID),
        router->AddHandler(this, &KXDocumentation::OnCropTypeTyped, m_cropTypeList.GetStringInputField().GetObjectId(),
                           UI_ANY_ID),
        router->AddHandler(this, &KXDocumentation::OnVarietyTyped, m_varietyList.GetStringInputField().GetObjectId(),
                           UI_ANY_ID),
        router->AddHandler(this, &KXDocumentation::OnRateValueChanged, m_targetRate.GetValueInputId(), UI_ANY_ID),
        router->AddHandler(this, &KXDocumentation::OnRateUnitChanged, m_targetRate.GetUnitListId(), UI_ANY_ID),
        router->AddHandler(this, &KXDocumentation::OnNoteChanged, kNoteField, UI_ANY_ID),
        router->AddHandler(this, &KXDocumentation::OnTotalsButton, kTotalsButton, UI_ANY_ID),
        router->AddHandler(this, &KXDocumentation::OnNextButton, kAfterUnit, UI_ANY_ID),
    };
    m_stateDisposition.SetValue(0);
}

KXDocumentation::~KXDocumentation()
{
    if (GetRouter() != nullptr)
        for (std::uint32_t handle : m_handlers)
            GetRouter()->RemoveHandler(handle);
}

// ---- Page events ----

void KXDocumentation::ShowPage()
{
    UpdatePageState();
    KXEasyStartPage::ShowPage();
}

void KXDocumentation::RefreshData()
{
    LoadFromTaskConfig();
    RefillLists();
    UpdatePageState();
    KXEasyStartPage::RefreshData();
}

void KXDocumentation::InitializePage()
{
    for (KXIDListField* list : {&m_taskList, &m_productGroupList, &m_productList, &m_cropTypeList, &m_varietyList})
        list->RequestStringValue();
    m_targetRate.RefreshUnits();
    StoreRate();
    KXEasyStartPage::InitializePage();
}

void KXDocumentation::NextEvent()
{
    // The base commits the wizard values before it moves on.
    KXEasyStartPage::NextEvent();
}

void KXDocumentation::CommitWizardValues()
{
    KXMainCoordinator* main = Main();
    if (main != nullptr && main->GetSetupCoordinator().IsSetupComplete())
        main->GetSetupCoordinator().CommitSetupComplete();
}

// ---- What the page shows ----

std::vector<std::uint16_t> KXDocumentation::EquipmentRepresentations(std::uint32_t m, std::uint32_t i)
{
    if (m == 3)
        return {36, 41, 13, 43};
    if (m == 4 || m == 5 || m == 6 || m == 10)
        return {36, 41};
    switch (i) {
    case 1:
    case 2:
    case 6:
    case 19:
        return {60, 54};
    case 3:
    case 4:
        return {51, 47};
    case 5:
        return {46};
    case 7:
    case 20:
        return {53};
    case 17:
    case 18:
        return {50, 47};
    case 21:
        return {53, 181, 235};
    case 23:
        return {102};
    default:
        return AllRepresentations();
    }
}

const std::vector<std::uint16_t>& KXDocumentation::AllRepresentations()
{
    static const std::vector<std::uint16_t> kAll{36, 47, 53, 13, 43, 60, 51, 235, 70, 254, 69, 249};
    return kAll;
}

void KXDocumentation::UpdatePageState()
{
    std::int32_t state = 3;
    if (m_taskList.GetSelectedIndex() <= 0)
        state = m_recording ? 1 : 0;
    else if (m_recording)
        state = 2;
    else if (m_productSide && m_productGroupList.GetSelectedIndex() > 0)
        state = 4;
    else if (m_cropSide && (m_cropTypeList.GetSelectedIndex() > 0 || m_varietyList.GetSelectedIndex() > 0))
        state = 5;
    m_state = state;
    m_stateDisposition.SetValue(state);
    UIManager::ShowHideObject(kProductSide, m_productSide);
    UIManager::ShowHideObject(kCropSide, m_cropSide);
}

void KXDocumentation::UpdateApplicability()
{
    m_productSide = true;
    m_cropSide = true;
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return;
    const std::uint32_t m = main->GetSetupCoordinator().GetSelectedMachineTypeEnum();
    const std::uint32_t i = main->GetSetupCoordinator().GetSelectedImplementTypeEnum();
    if (m == 1) {
        if (i == 1 || i == 2 || i == 6 || i == 19)
            m_cropSide = false;
        else if (i == 4 || i == 5 || i == 17 || i == 18)
            m_productSide = false;
    } else if (m == 2) {
        m_productSide = false;
    } else if (m == 3 || m == 4 || m == 5 || m == 6 || m == 10) {
        m_cropSide = false;
    }
}

void KXDocumentation::ApplyEquipmentChange()
{
    UpdateApplicability();
    if (!m_productSide)
        ClearProductSelection();
    if (!m_cropSide)
        ClearCropSelection();
}

void KXDocumentation::SetManageEntry(std::uint16_t list, bool hasItems)
{
    UIManager::ChangeListItem(UIManager::InputList{list}, hasItems ? kManageItem : kNone, kManageIndex);
}

// ---- Filling the lists ----

void KXDocumentation::FillTaskList()
{
    Named tasks;
    if (m_databaseOpen) {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        if (accessor.IsDatabaseOpen())
            for (const auto& task : accessor.GetAllTaskElements())
                tasks.Add(*task);
    }
    m_taskList.SetItems(tasks.names, tasks.ids);
    SelectAndRemember(m_taskList, m_task, m_lastIndex[kTask]);
    SetManageEntry(kTaskList, !tasks.names.empty());
}

void KXDocumentation::FillProductGroupLists()
{
    Named groups, crops;
    if (m_databaseOpen) {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        if (accessor.IsDatabaseOpen())
            for (const auto& group : accessor.GetAllProductGroupElements())
                (group->IsProductGroupProper() ? groups : crops).Add(*group);
    }
    m_productGroupList.SetItems(groups.names, groups.ids);
    m_cropTypeList.SetItems(crops.names, crops.ids);
    // Only one side keeps its choice: the crop when one is chosen.
    const bool bothApplied = m_productSide && m_cropSide;
    if (bothApplied) {
        if (m_cropType != 0)
            m_productSide = false;
        else
            m_cropSide = false;
    }
    if (m_cropSide) {
        SelectAndRemember(m_cropTypeList, m_cropType, m_lastIndex[kCrop]);
        ClearProductSelection();
        SetManageEntry(kCropTypeList, !crops.names.empty());
    }
    if (m_productSide) {
        SelectAndRemember(m_productGroupList, m_productGroup, m_lastIndex[kGroup]);
        ClearCropSelection();
        SetManageEntry(kProductGroupList, !groups.names.empty());
    }
    if (bothApplied) {
        m_productSide = true;
        m_cropSide = true;
        // The side that gave up its choice still offers its manage entry.
        SetManageEntry(kCropTypeList, !crops.names.empty());
        SetManageEntry(kProductGroupList, !groups.names.empty());
    }
}

void KXDocumentation::FillProductList()
{
    Named products;
    if (m_databaseOpen && m_productGroup != 0) {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        if (accessor.IsDatabaseOpen())
            for (const auto& product : accessor.GetAllProductElements())
                if (product->GetProductGroupIdRef().id == m_productGroup)
                    products.Add(*product);
    }
    m_productList.SetItems(products.names, products.ids);
    SelectAndRemember(m_productList, m_product, m_lastIndex[kProduct]);
    SetManageEntry(kProductList, !products.names.empty());
}

void KXDocumentation::FillVarietyList()
{
    Named varieties;
    if (m_databaseOpen) {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        if (accessor.IsDatabaseOpen())
            for (const auto& product : accessor.GetAllProductElements()) {
                const std::int32_t group = product->GetProductGroupIdRef().id;
                if (m_cropType != 0 ? group == m_cropType
                                    : group == 0 && product->GetDesignator().value != kPlaceholderProduct)
                    varieties.Add(*product);
            }
    }
    m_varietyList.SetItems(varieties.names, varieties.ids);
    SelectAndRemember(m_varietyList, m_variety, m_lastIndex[kVariety]);
    SetManageEntry(kVarietyList, !varieties.names.empty());
}

void KXDocumentation::ClearProductSelection()
{
    SelectAndRemember(m_productGroupList, 0, m_lastIndex[kGroup]);
    SelectAndRemember(m_productList, 0, m_lastIndex[kProduct]);
    m_productGroup = 0;
    m_product = 0;
    if (m_config != nullptr) {
        TaskConfigDataObjectLock lock(m_config);
        m_config->productGroupId = 0;
        m_config->productId = 0;
    }
}

void KXDocumentation::ClearCropSelection()
{
    SelectAndRemember(m_cropTypeList, 0, m_lastIndex[kCrop]);
    SelectAndRemember(m_varietyList, 0, m_lastIndex[kVariety]);
    m_cropType = 0;
    m_variety = 0;
    if (m_config != nullptr) {
        TaskConfigDataObjectLock lock(m_config);
        m_config->cropTypeId = 0;
        m_config->cropProductId = 0;
    }
}

void KXDocumentation::RefillLists()
{
    FillTaskList();
    UpdateApplicability();
    FillProductGroupLists();
    FillVarietyList();
    if (m_productGroup != 0)
        FillProductList();
    UpdateTargetRate();
    m_noteField.SetValue(m_note);
}

void KXDocumentation::LoadFromTaskConfig()
{
    if (m_config == nullptr) {
        m_task = m_productGroup = m_product = m_cropType = m_variety = 0;
        m_rate = TaskDataDisplayRecord{};
        m_note.clear();
        return;
    }
    TaskConfigDataObjectLock lock(m_config);
    m_task = m_config->taskId;
    m_productGroup = m_config->productGroupId;
    m_product = m_config->productId;
    m_cropType = m_config->cropTypeId;
    m_variety = m_config->cropProductId;
    m_rate = m_config->rate;
    m_note = m_config->note;
}

void KXDocumentation::StoreToTaskConfig()
{
    if (m_config == nullptr)
        return;
    TaskConfigDataObjectLock lock(m_config);
    m_config->taskId = m_task;
    m_config->productGroupId = m_productGroup;
    m_config->productId = m_product;
    m_config->cropTypeId = m_cropType;
    m_config->cropProductId = m_variety;
    m_config->rate = m_rate;
    m_config->note = m_note;
}

bool KXDocumentation::IsTaskSelected() const
{
    if (m_config == nullptr)
        return false;
    TaskConfigDataObjectLock lock(m_config);
    return m_config->taskId != 0;
}

std::uint32_t KXDocumentation::GetSelectedTaskID() const { return m_taskList.GetSelectedID(); }

// ---- Choosing a task ----

void KXDocumentation::TaskSelected(std::int32_t task)
{
    TaskDataDisplayRecord rate;
    bool found = false;
    if (m_databaseOpen && task != 0) {
        const LatestProductAllocation latest = GetLatestProductAllocation(task);
        std::unique_ptr<ProductElement> product;
        std::unique_ptr<ProductGroupElement> group;
        if (latest.productId != 0) {
            TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
            if (accessor.IsDatabaseOpen()) {
                product = accessor.GetProductElement(latest.productId);
                if (product != nullptr && product->GetProductGroupIdRef().id != 0)
                    group = accessor.GetProductGroupElement(product->GetProductGroupIdRef().id);
            }
        }
        if (product != nullptr) {
            found = true;
            rate = latest.rate;
            const std::int32_t productId = product->GetElementId().id;
            if (group != nullptr && group->IsProductGroupProper() && m_productSide) {
                m_productGroup = group->GetElementId().id;
                m_product = productId;
                SelectAndRemember(m_productGroupList, m_productGroup, m_lastIndex[kGroup]);
                FillProductList();
                ClearCropSelection();
            } else if (group != nullptr) {
                if (!group->IsProductGroupProper() && m_cropSide) {
                    m_cropType = group->GetElementId().id;
                    m_variety = productId;
                    SelectAndRemember(m_cropTypeList, m_cropType, m_lastIndex[kCrop]);
                    FillVarietyList();
                } else {
                    ClearCropSelection();
                }
                ClearProductSelection();
            } else {
                m_cropType = 0;
                m_variety = productId;
                SelectAndRemember(m_cropTypeList, 0, m_lastIndex[kCrop]);
                FillVarietyList();
                ClearProductSelection();
            }
        }
    }
    if (!found) {
        ClearProductSelection();
        ClearCropSelection();
        FillVarietyList();
    }
    if (!m_isoImplement)
        m_rate = rate;
    UpdateTargetRate();
    if (m_databaseOpen) {
        m_note = task != 0 ? GetLatestComment(task) : std::string();
        m_noteField.SetValue(m_note);
    }
    StoreToTaskConfig();
    if (task == 0)
        if (KXMainCoordinator* main = Main())
            main->GetSetupCoordinator().CommitDocumentationOff();
}

// ---- Target rate ----

void KXDocumentation::UpdateTargetRate()
{
    if (m_isoImplement)
        UpdateTargetRateFromImplement();
    else
        UpdateTargetRateFromEquipment();
}

void KXDocumentation::OfferRates(const std::vector<std::uint16_t>& tags)
{
    m_targetRate.SetRepresentations(tags);
    m_targetRate.SetFromRecord(m_rate);
    m_targetRate.SetValueEnabled(!m_recording);
    m_targetRate.SetUnitListEnabled(!m_recording);
}

void KXDocumentation::UpdateTargetRateFromEquipment()
{
    std::uint32_t m = 0, i = 0;
    if (KXMainCoordinator* main = Main()) {
        m = main->GetSetupCoordinator().GetSelectedMachineTypeEnum();
        i = main->GetSetupCoordinator().GetSelectedImplementTypeEnum();
    }
    OfferRates(EquipmentRepresentations(m, i));
}

void KXDocumentation::UpdateTargetRateFromImplement()
{
    TaskDataDisplayRecord reported;
    if (m_runTime != nullptr) {
        TaskDataRunTimeObjectLock lock(m_runTime);
        reported = m_runTime->rate;
    }
    if (reported.lastWord == 0) {
        OfferRates(AllRepresentations());
        return;
    }
    m_rate = reported;
    m_targetRate.SetRepresentations({static_cast<std::uint16_t>(reported.representationTag)});
    VariableNumber number;
    if (reported.unitId != nullptr)
        number.SetValueWithUnitId(static_cast<std::uint32_t>(reported.representationTag), reported.unitId,
                                  reported.value);
    if (number.IsValid()) {
        m_targetRate.SetValue(number);
        // The implement dictates the rate.
        m_targetRate.SetValueEnabled(false);
        m_targetRate.SetUnitListEnabled(false);
    }
    if (m_config != nullptr) {
        TaskConfigDataObjectLock lock(m_config);
        m_config->rate = m_rate;
    }
}

void KXDocumentation::StoreRate()
{
    TaskDataDisplayRecord rate = m_rate;
    m_targetRate.GetRecord(rate);
    m_rate = rate;
    if (m_config != nullptr) {
        TaskConfigDataObjectLock lock(m_config);
        m_config->rate = rate;
    }
}

// ---- Handlers ----

bool KXDocumentation::IsIgnoredPick(const KXIDListField& list, ListSlot slot) const
{
    const int index = list.GetSelectedIndex();
    return index == list.GetOptionItemIndex() || index == m_lastIndex[slot];
}

void KXDocumentation::FocusAfterTask()
{
    if (m_productSide && m_cropSide)
        UIManager::SelectInputObject(m_cropType != 0 ? kCropTypeList : kProductGroupList);
    else if (m_productSide)
        UIManager::SelectInputObject(kProductGroupList);
    else if (m_cropSide)
        UIManager::SelectInputObject(kCropTypeList);
}

void KXDocumentation::OnTaskChosen(UINumberChangeEvent*)
{
    if (m_taskList.GetSelectedIndex() == kManageIndex) {
        if (KXMainCoordinator* main = Main())
            main->GetGeneralCoordinator().GetDataCleanupManager().ShowTasks();
        SelectAndRemember(m_taskList, m_task, m_lastIndex[kTask]);
        return;
    }
    if (IsIgnoredPick(m_taskList, kTask))
        return;
    m_lastIndex[kTask] = m_taskList.GetSelectedIndex();
    m_task = Id(m_taskList.GetSelectedID());
    TaskSelected(m_task);
    if (m_task != 0)
        if (KXMainCoordinator* main = Main())
            main->GetSetupCoordinator().CommitFieldFromTaskData();
    UpdatePageState();
    FocusAfterTask();
}

void KXDocumentation::OnProductGroupChosen(UINumberChangeEvent*)
{
    if (m_productGroupList.GetSelectedIndex() == kManageIndex) {
        if (KXMainCoordinator* main = Main())
            main->GetGeneralCoordinator().GetDataCleanupManager().ShowProductGroups();
        SelectAndRemember(m_productGroupList, m_productGroup, m_lastIndex[kGroup]);
        return;
    }
    if (IsIgnoredPick(m_productGroupList, kGroup))
        return;
    m_lastIndex[kGroup] = m_productGroupList.GetSelectedIndex();
    {
        // The record first, then the database.
        std::unique_ptr<TaskConfigDataObjectLock> lock;
        if (m_config != nullptr)
            lock = std::make_unique<TaskConfigDataObjectLock>(m_config);
        m_productGroup = Id(m_productGroupList.GetSelectedID());
        m_product = 0;
        if (m_config != nullptr) {
            m_config->productGroupId = m_productGroup;
            m_config->productId = 0;
        }
        FillProductList();
    }
    UpdatePageState();
    UIManager::SelectInputObject(m_productGroup != 0 ? kProductList : kCropTypeList);
}

void KXDocumentation::OnProductChosen(UINumberChangeEvent*)
{
    if (m_productList.GetSelectedIndex() == kManageIndex) {
        if (KXMainCoordinator* main = Main())
            main->GetGeneralCoordinator().GetDataCleanupManager().ShowProductsOfGroup(m_productGroup);
        SelectAndRemember(m_productList, m_product, m_lastIndex[kProduct]);
        return;
    }
    if (IsIgnoredPick(m_productList, kProduct))
        return;
    m_lastIndex[kProduct] = m_productList.GetSelectedIndex();
    m_product = Id(m_productList.GetSelectedID());
    if (m_config != nullptr) {
        TaskConfigDataObjectLock lock(m_config);
        m_config->productId = m_product;
    }
    UIManager::SelectInputObject(m_targetRate.GetValueInputId());
}

void KXDocumentation::OnCropTypeChosen(UINumberChangeEvent*)
{
    if (m_cropTypeList.GetSelectedIndex() == kManageIndex) {
        if (KXMainCoordinator* main = Main())
            main->GetGeneralCoordinator().GetDataCleanupManager().ShowCropTypes();
        SelectAndRemember(m_cropTypeList, m_cropType, m_lastIndex[kCrop]);
        return;
    }
    if (IsIgnoredPick(m_cropTypeList, kCrop))
        return;
    m_lastIndex[kCrop] = m_cropTypeList.GetSelectedIndex();
    {
        std::unique_ptr<TaskConfigDataObjectLock> lock;
        if (m_config != nullptr)
            lock = std::make_unique<TaskConfigDataObjectLock>(m_config);
        m_cropType = Id(m_cropTypeList.GetSelectedID());
        m_variety = 0;
        if (m_config != nullptr) {
            m_config->cropTypeId = m_cropType;
            m_config->cropProductId = 0;
        }
        FillVarietyList();
    }
    UpdatePageState();
    UIManager::SelectInputObject(kVarietyList);
}

void KXDocumentation::OnVarietyChosen(UINumberChangeEvent*)
{
    if (m_varietyList.GetSelectedIndex() == kManageIndex) {
        if (KXMainCoordinator* main = Main())
            main->GetGeneralCoordinator().GetDataCleanupManager().ShowVarietiesOfCropType(m_cropType);
        SelectAndRemember(m_varietyList, m_variety, m_lastIndex[kVariety]);
        return;
    }
    if (IsIgnoredPick(m_varietyList, kVariety))
        return;
    m_lastIndex[kVariety] = m_varietyList.GetSelectedIndex();
    m_variety = Id(m_varietyList.GetSelectedID());
    if (m_config != nullptr) {
        TaskConfigDataObjectLock lock(m_config);
        m_config->cropProductId = m_variety;
    }
    UpdatePageState();
    UIManager::SelectInputObject(m_targetRate.GetValueInputId());
}

void KXDocumentation::OnTaskTyped(UIStringChangeEvent* event)
{
    if (!m_taskList.AddItemFailed()) {
        const std::string name = TypedName(event);
        std::int32_t task = 0;
        if (m_databaseOpen) {
            TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
            if (accessor.IsDatabaseOpen())
                task = accessor.NewTask(name, 0, 0, 0);
        }
        const int index = m_taskList.GetSelectedIndex();
        m_taskList.SetItem(index, name, Id(task));
        if (index == 2)
            SetManageEntry(kTaskList, true);
        m_task = task;
        m_rate = TaskDataDisplayRecord{};
        m_note.clear();
        ClearProductSelection();
        ClearCropSelection();
        UpdateTargetRate();
        m_noteField.SetValue(m_note);
        if (m_config != nullptr) {
            TaskConfigDataObjectLock lock(m_config);
            m_config->taskId = m_task;
            m_config->rate = m_rate;
            m_config->note = m_note;
        }
        if (KXMainCoordinator* main = Main())
            main->GetSetupCoordinator().CommitFieldFromTaskData();
        if (m_productSide)
            UIManager::SelectInputObject(kProductGroupList);
        else if (m_cropSide)
            UIManager::SelectInputObject(kCropTypeList);
    }
    m_lastIndex[kTask] = m_taskList.GetSelectedIndex();
    UpdatePageState();
}

void KXDocumentation::OnProductGroupTyped(UIStringChangeEvent* event)
{
    if (m_productGroupList.AddItemFailed()) {
        if (m_productGroupList.GetSelectedIndex() != m_lastIndex[kGroup]) {
            m_lastIndex[kGroup] = m_productGroupList.GetSelectedIndex();
            UpdatePageState();
        }
        return;
    }
    std::int32_t group = 0;
    if (m_databaseOpen) {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        if (accessor.IsDatabaseOpen())
            group = accessor.NewProductGroup(TypedName(event), kNewProductGroupType);
    }
    m_productGroup = group;
    m_product = 0;
    if (m_config != nullptr) {
        TaskConfigDataObjectLock lock(m_config);
        m_config->productGroupId = group;
        m_config->productId = 0;
    }
    FillProductGroupLists();
    FillProductList();
    UpdatePageState();
    UIManager::SelectInputObject(kProductList);
}

void KXDocumentation::OnProductTyped(UIStringChangeEvent* event)
{
    if (m_productList.AddItemFailed()) {
        if (m_productList.GetSelectedIndex() != m_lastIndex[kProduct])
            m_lastIndex[kProduct] = m_productList.GetSelectedIndex();
        return;
    }
    std::int32_t product = 0;
    if (m_databaseOpen) {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        if (accessor.IsDatabaseOpen())
            product = accessor.NewProduct(TypedName(event), m_productGroup);
    }
    m_product = product;
    if (m_config != nullptr) {
        TaskConfigDataObjectLock lock(m_config);
        m_config->productId = product;
    }
    FillProductList();
    UIManager::SelectInputObject(m_targetRate.GetValueInputId());
}

void KXDocumentation::OnCropTypeTyped(UIStringChangeEvent* event)
{
    if (m_cropTypeList.AddItemFailed()) {
        if (m_cropTypeList.GetSelectedIndex() != m_lastIndex[kCrop]) {
            m_lastIndex[kCrop] = m_cropTypeList.GetSelectedIndex();
            UpdatePageState();
        }
        return;
    }
    std::int32_t crop = 0;
    if (m_databaseOpen) {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        if (accessor.IsDatabaseOpen())
            crop = accessor.NewProductGroup(TypedName(event), kNewCropTypeType);
    }
    m_cropType = crop;
    m_variety = 0;
    if (m_config != nullptr) {
        TaskConfigDataObjectLock lock(m_config);
        m_config->cropTypeId = crop;
        m_config->cropProductId = 0;
    }
    FillProductGroupLists();
    FillVarietyList();
    UpdatePageState();
    UIManager::SelectInputObject(kVarietyList);
}

void KXDocumentation::OnVarietyTyped(UIStringChangeEvent* event)
{
    if (m_varietyList.AddItemFailed()) {
        if (m_varietyList.GetSelectedIndex() != m_lastIndex[kVariety]) {
            m_lastIndex[kVariety] = m_varietyList.GetSelectedIndex();
            UpdatePageState();
        }
        return;
    }
    std::int32_t variety = 0;
    if (m_databaseOpen) {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        if (accessor.IsDatabaseOpen())
            variety = accessor.NewProduct(TypedName(event), m_cropType);
    }
    m_variety = variety;
    if (m_config != nullptr) {
        TaskConfigDataObjectLock lock(m_config);
        m_config->cropProductId = variety;
    }
    FillVarietyList();
    UpdatePageState();
    UIManager::SelectInputObject(m_targetRate.GetValueInputId());
}

void KXDocumentation::OnRateValueChanged(UINumberChangeEvent*)
{
    StoreRate();
    UIManager::SelectInputObject(m_targetRate.GetUnitListId());
}

void KXDocumentation::OnRateUnitChanged(UINumberChangeEvent*)
{
    StoreRate();
    UIManager::SelectInputObject(kAfterUnit);
}

void KXDocumentation::OnNoteChanged(UIStringChangeEvent* event)
{
    if (m_config == nullptr)
        return;
    TaskConfigDataObjectLock lock(m_config);
    m_config->note = std::string(event->GetString(), event->GetLength());
}

void KXDocumentation::OnTotalsButton(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() != 0)
        return;
    MaskManagerShowPopup("KXTotals");
}

// The object that takes the focus after a unit was chosen is the step's own
// next button, so that it leads on as the soft key does.
void KXDocumentation::OnNextButton(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() != 0)
        return;
    NextEvent();
}
