#include "CormiraKX3UIApp/Coordinators/KXDataCleanupManager.hpp"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXSetupCoordinator.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "ISODocumentation/TaskConfigDataObject.hpp"
#include "ISOTaskData/CustomerElement.hpp"
#include "ISOTaskData/FarmElement.hpp"
#include "ISOTaskData/PartfieldElement.hpp"
#include "ISOTaskData/ProductElement.hpp"
#include "ISOTaskData/ProductGroupElement.hpp"
#include "ISOTaskData/TaskDataDatabaseAccessor.hpp"
#include "ISOTaskData/TaskDataEridMaps.hpp"
#include "ISOTaskData/TaskElement.hpp"
#include "ISOTaskData/WorkerElement.hpp"
#include "UISupport/MaskManager.hpp"

KXDataCleanupManager* KXDataCleanupManager::s_instance = nullptr;

namespace {

using Kind = KXDataCleanupManager::CleanupListKind;

// One transaction around everything a confirmation deletes: the accessor
// commits its queue by itself once it holds a thousand statements, and 252
// customers alone queue more. Run on the accessor the caller holds, so that
// no other task's statements fall inside it.
constexpr char kSavepoint[] = "KXDataCleanup";

DebugHistory& Log() { return KXMainCoordinator::GetDebugHistory(); }

KXSetupCoordinator* Setup()
{
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    return main != nullptr ? &main->GetSetupCoordinator() : nullptr;
}

bool IsSetupKind(Kind kind) { return kind == Kind::kClients || kind == Kind::kFarms || kind == Kind::kFields; }

// The client, farm or field in force, read from the current setup data
// before any lock is taken.
BDC_ERID SelectedErid(Kind kind)
{
    BDC_ERID erid;
    KXSetupCoordinator* setup = Setup();
    if (setup == nullptr)
        return erid;
    if (kind == Kind::kClients)
        setup->GetSelectedClient(erid);
    else if (kind == Kind::kFarms)
        setup->GetSelectedFarm(erid);
    else if (kind == Kind::kFields)
        setup->GetCurrentFieldERID(erid);
    return erid;
}

// Under the database lock: the maps belong to the task data layer.
std::int32_t MappedId(Kind kind, const BDC_ERID& erid)
{
    if (erid.IsUndefined())
        return 0;
    if (kind == Kind::kClients)
        return LookupCustomerId(erid);
    if (kind == Kind::kFarms)
        return LookupFarmId(erid);
    return LookupPartfieldId(erid);
}

BDC_ERID ErridOf(Kind kind, std::int32_t id)
{
    if (kind == Kind::kClients)
        return FindCustomerErid(id);
    if (kind == Kind::kFarms)
        return FindFarmErid(id);
    return FindFieldErid(id);
}

// The documentation's choice of the kind, copied under the record's lock,
// which is let go before the database is locked.
std::int32_t ConfiguredId(Kind kind)
{
    TaskConfigDataObject* config = TaskConfigDataObject::GetInstance();
    if (config == nullptr)
        return 0;
    TaskConfigDataObjectLock lock(config);
    switch (kind) {
    case Kind::kTasks:
        return config->taskId;
    case Kind::kWorkers:
        return config->workerId;
    case Kind::kProductGroups:
        return config->productGroupId;
    case Kind::kProducts:
        return config->productId;
    case Kind::kCropTypes:
        return config->cropTypeId;
    case Kind::kVarieties:
        return config->cropProductId;
    default:
        return 0;
    }
}

// The popup's rule: made on this display, and not the one in use.
bool Deletable(std::int32_t id, std::int32_t currentId) { return id < 0 && id != currentId; }

void QueueDeletion(TaskDataDatabaseAccessor& db, Kind kind, std::int32_t id)
{
    switch (kind) {
    case Kind::kClients:
        db.DeleteCustomer(id);
        break;
    case Kind::kFarms:
        db.DeleteFarm(id);
        break;
    case Kind::kFields:
        db.DeletePartfield(id);
        break;
    case Kind::kTasks:
        db.DeleteTask(id);
        break;
    case Kind::kWorkers:
        db.DeleteWorker(id);
        break;
    case Kind::kProductGroups:
    case Kind::kCropTypes:
        db.DeleteProductGroup(id);
        break;
    case Kind::kProducts:
    case Kind::kVarieties:
        db.DeleteProduct(id);
        break;
    default:
        break;
    }
}

// Queues the deletions and commits them as one; false, with nothing of them
// kept, when the database refused.
bool CommitDeletions(TaskDataDatabaseAccessor& db, Kind kind, const std::vector<std::int32_t>& ids,
                     std::int32_t currentId, std::vector<BDC_ERID>* entities)
{
    // Whatever others queued and did not commit goes first, as it would
    // have with the next commit anyway.
    if (db.CommitBatch() != TASKDATA_DB_OK)
        return false;
    if (db.RunQuery((std::string("SAVEPOINT ") + kSavepoint + ";").c_str(), nullptr) != TASKDATA_DB_OK)
        return false;
    const std::size_t count = std::min(ids.size(), KXDataCleanupManager::kMaxDeletedPerCall);
    for (std::size_t i = 0; i < count; ++i) {
        if (!Deletable(ids[i], currentId))
            continue;
        if (entities != nullptr)
            entities->push_back(ErridOf(kind, ids[i]));
        QueueDeletion(db, kind, ids[i]);
    }
    if (db.CommitBatch() == TASKDATA_DB_OK &&
        db.RunQuery((std::string("RELEASE ") + kSavepoint + ";").c_str(), nullptr) == TASKDATA_DB_OK)
        return true;
    db.DiscardBatch();
    db.RunQuery((std::string("ROLLBACK TO ") + kSavepoint + ";").c_str(), nullptr);
    db.RunQuery((std::string("RELEASE ") + kSavepoint + ";").c_str(), nullptr);
    return false;
}

template <typename Element>
bool NameOf(const Element& element, std::string& name)
{
    const auto designator = element.GetDesignator();
    name = designator.value;
    return designator.isSet;
}

bool NameOf(const WorkerElement& worker, std::string& name)
{
    const auto lastName = worker.GetLastName();
    name = lastName.value;
    return lastName.isSet;
}

using GroupsById = std::unordered_map<std::int32_t, const ProductGroupElement*>;

GroupsById IndexGroups(const TaskDataElementList<ProductGroupElement>& groups)
{
    GroupsById byId;
    for (const auto& group : groups)
        byId.emplace(group->GetElementId().id, group.get());
    return byId;
}

const ProductGroupElement* GroupOf(const ProductElement& product, const GroupsById& groups)
{
    const auto found = groups.find(product.GetProductGroupIdRef().id);
    return found != groups.end() ? found->second : nullptr;
}

}  // namespace

KXDataCleanupManager::KXDataCleanupManager(UIHandlerRouter* router) : m_settings(router), m_popup(router)
{
    s_instance = this;
}

KXDataCleanupManager::~KXDataCleanupManager() = default;

void KXDataCleanupManager::GetCleanupCategories(std::vector<std::uint16_t>& categories)
{
    categories.clear();
    std::vector<BDC_NameIDPair> clients;
    KXSetupCoordinator* setup = Setup();
    if (setup != nullptr && setup->GetClients(clients) && !clients.empty()) {
        if (clients.size() != 1)
            categories.push_back(kClientsCategory);
        bool farmsFound = false;
        bool fieldsFound = false;
        for (const BDC_NameIDPair& client : clients) {
            std::vector<BDC_NameIDPair> farms;
            if (!setup->GetFarms(client.GetID(), farms))
                farms.clear();
            if (farms.size() > 1 || (farms.size() == 1 && farms[0].GetID() != FixedFarmERID))
                farmsFound = true;
            for (const BDC_NameIDPair& farm : farms) {
                std::vector<BDC_NameIDPair> fields;
                if (!setup->GetFields(farm.GetID(), fields))
                    fields.clear();
                if (fields.size() > 1 || (fields.size() == 1 && fields[0].GetID() != FixedFieldERID))
                    fieldsFound = true;
                if (farmsFound && fieldsFound)
                    break;
            }
            if (farmsFound && fieldsFound)
                break;
        }
        if (farmsFound)
            categories.push_back(kFarmsCategory);
        if (fieldsFound)
            categories.push_back(kFieldsCategory);
    }
    if (!m_taskDataOpen)
        return;

    TaskDataElementList<TaskElement> tasks;
    TaskDataElementList<WorkerElement> workers;
    TaskDataElementList<ProductGroupElement> groups;
    TaskDataElementList<ProductGroupElement> unallocatedGroups;
    TaskDataElementList<ProductElement> unallocatedProducts;
    {
        TaskDataDatabaseAccessor db(TaskDataDatabase::GetInstance());
        tasks = db.GetAllTaskElements();
        workers = db.GetAllWorkerElements();
        groups = db.GetAllProductGroupElements();
        unallocatedGroups = db.GetUnallocatedProductGroupElements();
        unallocatedProducts = db.GetUnallocatedProductElements();
    }
    if (!tasks.empty())
        categories.push_back(kTasksCategory);
    bool groupsFound = false;
    bool cropTypesFound = false;
    for (const auto& group : unallocatedGroups) {
        (group->IsProductGroupProper() ? groupsFound : cropTypesFound) = true;
        if (groupsFound && cropTypesFound)
            break;
    }
    bool productsFound = false;
    bool varietiesFound = false;
    const GroupsById byId = IndexGroups(groups);
    for (const auto& product : unallocatedProducts) {
        if (product->GetProductGroupIdRef().id == 0) {
            varietiesFound = true;
        } else if (const ProductGroupElement* group = GroupOf(*product, byId)) {
            (group->IsProductGroupProper() ? productsFound : varietiesFound) = true;
        }
        if (productsFound && varietiesFound)
            break;
    }
    if (groupsFound)
        categories.push_back(kProductGroupsCategory);
    if (productsFound)
        categories.push_back(kProductsCategory);
    if (cropTypesFound)
        categories.push_back(kCropTypesCategory);
    if (varietiesFound)
        categories.push_back(kVarietiesCategory);
    if (!workers.empty())
        categories.push_back(kWorkersCategory);
}

template <typename Build>
void KXDataCleanupManager::ShowList(CleanupListKind kind, Build build)
{
    Candidates candidates;
    std::int32_t currentId = 0;
    BDC_ERID selected;
    if (IsSetupKind(kind))
        selected = SelectedErid(kind);
    else
        currentId = ConfiguredId(kind);
    if (m_taskDataOpen) {
        TaskDataDatabaseAccessor db(TaskDataDatabase::GetInstance());
        if (IsSetupKind(kind))
            currentId = MappedId(kind, selected);
        build(db, candidates);
    }
    m_listKind = kind;
    ShowElementList(candidates, currentId);
}

void KXDataCleanupManager::ShowElementList(const Candidates& candidates, std::int32_t currentId)
{
    m_popup.SetItems(candidates.names, candidates.ids, currentId);
    MaskManagerShowPopup("KXDataCleanupPopup");
}

namespace {

// Customers, farms and partfields are listed by name, each name once: the
// first element of a name in database order stands for it.
template <typename List, typename Keep>
void AddSortedByDesignator(const List& elements, Keep keep, std::vector<std::string>& names,
                           std::vector<std::int32_t>& ids)
{
    std::map<std::string, std::int32_t> byName;
    std::string name;
    for (const auto& element : elements)
        if (NameOf(*element, name) && keep(*element))
            byName.emplace(name, element->GetElementId().id);
    for (const auto& [n, id] : byName) {
        names.push_back(n);
        ids.push_back(id);
    }
}

template <typename List, typename Keep>
void AddInDatabaseOrder(const List& elements, Keep keep, std::vector<std::string>& names,
                        std::vector<std::int32_t>& ids)
{
    std::string name;
    for (const auto& element : elements) {
        if (NameOf(*element, name) && keep(*element)) {
            names.push_back(name);
            ids.push_back(element->GetElementId().id);
        }
    }
}

constexpr auto kAll = [](const auto&) { return true; };

}  // namespace

void KXDataCleanupManager::ShowClients()
{
    ShowList(kClients, [](TaskDataDatabaseAccessor& db, Candidates& out) {
        AddSortedByDesignator(db.GetAllCustomerElements(), kAll, out.names, out.ids);
    });
}

void KXDataCleanupManager::ShowFarmsOfClient()
{
    KXSetupCoordinator* setup = Setup();
    const BDC_ERID client = setup != nullptr ? setup->GetFieldPageClient() : BDC_ERID();
    ShowList(kFarms, [&client](TaskDataDatabaseAccessor& db, Candidates& out) {
        const std::int32_t customer = MappedId(kClients, client);
        AddSortedByDesignator(
            db.GetAllFarmElements(),
            [customer](const FarmElement& farm) { return farm.GetCustomerIdRef().id == customer; }, out.names, out.ids);
    });
}

void KXDataCleanupManager::ShowAllFarms()
{
    ShowList(kFarms, [](TaskDataDatabaseAccessor& db, Candidates& out) {
        AddSortedByDesignator(db.GetAllFarmElements(), kAll, out.names, out.ids);
    });
}

void KXDataCleanupManager::ShowFieldsOfFarm()
{
    KXSetupCoordinator* setup = Setup();
    const BDC_ERID farm = setup != nullptr ? setup->GetFieldPageFarm() : BDC_ERID();
    ShowList(kFields, [&farm](TaskDataDatabaseAccessor& db, Candidates& out) {
        const std::int32_t farmId = MappedId(kFarms, farm);
        AddSortedByDesignator(
            db.GetAllPartfieldElements(),
            [farmId](const PartfieldElement& field) { return field.GetFarmIdRef().id == farmId; }, out.names, out.ids);
    });
}

void KXDataCleanupManager::ShowAllFields()
{
    ShowList(kFields, [](TaskDataDatabaseAccessor& db, Candidates& out) {
        AddSortedByDesignator(db.GetAllPartfieldElements(), kAll, out.names, out.ids);
    });
}

void KXDataCleanupManager::ShowTasks()
{
    ShowList(kTasks, [](TaskDataDatabaseAccessor& db, Candidates& out) {
        AddInDatabaseOrder(db.GetAllTaskElements(), kAll, out.names, out.ids);
    });
}

void KXDataCleanupManager::ShowWorkers()
{
    ShowList(kWorkers, [](TaskDataDatabaseAccessor& db, Candidates& out) {
        AddInDatabaseOrder(db.GetAllWorkerElements(), kAll, out.names, out.ids);
    });
}

void KXDataCleanupManager::ShowProductGroups()
{
    ShowList(kProductGroups, [](TaskDataDatabaseAccessor& db, Candidates& out) {
        AddInDatabaseOrder(
            db.GetUnallocatedProductGroupElements(),
            [](const ProductGroupElement& group) { return group.IsProductGroupProper(); }, out.names, out.ids);
    });
}

void KXDataCleanupManager::ShowProductsOfGroup(std::int32_t productGroupId)
{
    ShowList(kProducts, [productGroupId](TaskDataDatabaseAccessor& db, Candidates& out) {
        AddInDatabaseOrder(
            db.GetUnallocatedProductElements(),
            [productGroupId](const ProductElement& product) {
                return product.GetProductGroupIdRef().id == productGroupId;
            },
            out.names, out.ids);
    });
}

void KXDataCleanupManager::ShowAllProducts()
{
    ShowList(kProducts, [](TaskDataDatabaseAccessor& db, Candidates& out) {
        const auto products = db.GetUnallocatedProductElements();
        const auto groups = db.GetAllProductGroupElements();
        const GroupsById byId = IndexGroups(groups);
        AddInDatabaseOrder(
            products,
            [&byId](const ProductElement& product) {
                const ProductGroupElement* group =
                    product.GetProductGroupIdRef().id != 0 ? GroupOf(product, byId) : nullptr;
                return group != nullptr && group->IsProductGroupProper();
            },
            out.names, out.ids);
    });
}

void KXDataCleanupManager::ShowCropTypes()
{
    ShowList(kCropTypes, [](TaskDataDatabaseAccessor& db, Candidates& out) {
        AddInDatabaseOrder(
            db.GetUnallocatedProductGroupElements(),
            [](const ProductGroupElement& group) { return !group.IsProductGroupProper(); }, out.names, out.ids);
    });
}

void KXDataCleanupManager::ShowVarietiesOfCropType(std::int32_t cropTypeId)
{
    ShowList(kVarieties, [cropTypeId](TaskDataDatabaseAccessor& db, Candidates& out) {
        AddInDatabaseOrder(
            db.GetUnallocatedProductElements(),
            [cropTypeId](const ProductElement& product) {
                return product.GetProductGroupIdRef().id == cropTypeId &&
                       product.GetDesignator().value != kPlaceholderProduct;
            },
            out.names, out.ids);
    });
}

void KXDataCleanupManager::ShowAllVarieties()
{
    ShowList(kVarieties, [](TaskDataDatabaseAccessor& db, Candidates& out) {
        const auto products = db.GetUnallocatedProductElements();
        const auto groups = db.GetAllProductGroupElements();
        const GroupsById byId = IndexGroups(groups);
        AddInDatabaseOrder(
            products,
            [&byId](const ProductElement& product) {
                if (product.GetProductGroupIdRef().id == 0)
                    return product.GetDesignator().value != kPlaceholderProduct;
                const ProductGroupElement* group = GroupOf(product, byId);
                return group != nullptr && !group->IsProductGroupProper();
            },
            out.names, out.ids);
    });
}

void KXDataCleanupManager::DeleteSelected(std::vector<std::int32_t>& ids)
{
    const CleanupListKind kind = m_listKind;
    m_listKind = kNone;
    // The popup lets nothing be ticked while recording; a caller that did
    // not ask it is held to the same rule.
    if (!m_taskDataOpen || m_popup.IsRecordingActive())
        return;
    if (IsSetupKind(kind))
        DeleteSetupEntities(kind, ids);
    else if (kind >= kTasks && kind <= kVarieties)
        DeleteTaskDataElements(kind, ids);
}

void KXDataCleanupManager::DeleteSetupEntities(CleanupListKind kind, std::vector<std::int32_t>& ids)
{
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    BDC_SetupRoot* root = main != nullptr && main->HasBDCSetupData() ? main->BDCSetupData() : nullptr;
    if (root == nullptr)
        return;
    const BDC_ERID selected = SelectedErid(kind);
    BDC_SetupRootLock rootLock(root);
    TaskDataDatabaseAccessor db(TaskDataDatabase::GetInstance());
    std::vector<BDC_ERID> entities;
    // The setup entities go only once their elements are gone for good, so
    // that the setup data and the task data never disagree.
    if (!CommitDeletions(db, kind, ids, MappedId(kind, selected), &entities)) {
        DebugHistoryLog(Log(), "KXDataCleanupManager::DeleteSelected ERROR! kind %d not deleted\n",
                        static_cast<int>(kind));
        return;
    }
    for (const BDC_ERID& erid : entities) {
        if (erid.IsUndefined())
            continue;
        if (kind == kClients)
            root->DeleteClient(erid);
        else if (kind == kFarms)
            root->DeleteFarm(erid);
        else
            root->DeleteField(erid);
    }
    ids.clear();
}

void KXDataCleanupManager::DeleteTaskDataElements(CleanupListKind kind, std::vector<std::int32_t>& ids)
{
    const std::int32_t currentId = ConfiguredId(kind);
    bool committed = false;
    {
        TaskDataDatabaseAccessor db(TaskDataDatabase::GetInstance());
        committed = CommitDeletions(db, kind, ids, currentId, nullptr);
    }
    if (!committed) {
        DebugHistoryLog(Log(), "KXDataCleanupManager::DeleteSelected ERROR! kind %d not deleted\n",
                        static_cast<int>(kind));
        return;
    }
    ids.clear();
    if (KXSetupCoordinator* setup = Setup()) {
        if (kind == kWorkers)
            setup->RefreshMachinePage();
        else
            setup->RefreshDocumentationPage();
    }
}
