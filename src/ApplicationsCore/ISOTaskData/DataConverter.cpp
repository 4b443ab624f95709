#include "ISOTaskData/DataConverter.hpp"

#include "BDC/BDC_FieldInterface.hpp"
#include "BDC/BDC_NameIDPair.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "ISOTaskData/CropTypeElement.hpp"
#include "ISOTaskData/CropVarietyElement.hpp"
#include "ISOTaskData/CustomerElement.hpp"
#include "ISOTaskData/FarmElement.hpp"
#include "ISOTaskData/PartfieldElement.hpp"
#include "ISOTaskData/ProductElement.hpp"
#include "ISOTaskData/ProductGroupElement.hpp"
#include "ISOTaskData/TaskDataAccessorQueries.hpp"
#include "ISOTaskData/TaskDataEridMaps.hpp"
#include "ISOTaskData/TaskElement.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr ElementRef kRoot{TASKDATA_ROOT_ELEMENT_TYPE, 1};
constexpr std::int32_t kCropProductType = 1;
constexpr std::int32_t kTaskActive = 1;
// Field areas travel as square metres of the area domain.
constexpr std::uint32_t kAreaDomain = 10;
constexpr char kSquareMetres[] = "m2";

using Names = std::vector<BDC_NameIDPair>;

TaskDataDatabase* Database()
{
    return TaskDataDatabase::GetInstance();
}

// The element with the kind's next id (the counters are saved once, after
// the whole conversion), stored at once under parent. A row that was not
// stored gives 0 and is never mapped, so that later tasks cannot name an
// element that does not exist.
template <typename Element>
std::int32_t StoreNow(TaskDataDatabaseAccessor& accessor, Element& element, ElementRef parent)
{
    return taskdataquery::StoreNow(accessor, element, parent, false, "DataConverter");
}

// The first entity of the list with that name.
const BDC_NameIDPair* Named(const Names& list, const std::string& name)
{
    for (const BDC_NameIDPair& entry : list) {
        if (entry.GetName() == name)
            return &entry;
    }
    return nullptr;
}

// The field's area in whole square metres; 0 when it has none.
std::uint32_t AreaOf(BDC_SetupRoot& root, const BDC_ERID& fieldErid)
{
    BDC_FieldInterface* field = nullptr;
    VariableNumber area;
    double squareMetres = 0.0;
    if (root.GetField(fieldErid, field) != BDC_SUCCESS || field == nullptr ||
        field->GetArea(area) != BDC_SUCCESS || !area.IsValid() ||
        area.GetValueInUnit(&squareMetres, kSquareMetres) != SC_SUCCESS)
        return 0;
    if (!(squareMetres > 0.0))
        return 0;
    if (squareMetres >= 4294967295.0)
        return 4294967295u;
    return static_cast<std::uint32_t>(std::trunc(squareMetres));
}

void GiveArea(BDC_SetupRoot& root, const BDC_ERID& fieldErid, std::uint32_t squareMetres)
{
    BDC_FieldInterface* field = nullptr;
    VariableNumber area;
    if (root.GetField(fieldErid, field) == BDC_SUCCESS && field != nullptr &&
        area.SetValueWithUnitId(kAreaDomain, kSquareMetres, squareMetres) == SC_SUCCESS)
        field->SetArea(area);
}

std::int32_t CountRows(TaskDataDatabaseAccessor& accessor, const TaskDataStatement& query)
{
    return accessor.IsDatabaseOpen() ? taskdataquery::Rows(accessor, query).Count() : 0;
}

bool ProductGroupOfCropTypeExists(TaskDataDatabaseAccessor& accessor, const CropTypeElement& cropType)
{
    TaskDataStatement query;
    query.Append("SELECT ElementIdValue FROM ")
        .Append(TASKDATA_PGP_ELEMENT_TABLE)
        .Append(" WHERE Designator = ");
    SQLAppendEscapedText(query, cropType.GetDesignator().value, 0);
    // A group without a type counts too: files before version 4 have no
    // group types, so the group this conversion made comes back without one.
    query.Append(" AND (ProductType = ");
    SQLAppendInt(query, kCropProductType, 0);
    query.Append(" OR ProductType = ");
    SQLAppendQuoted(query, TASKDATA_EMPTY_MARKER, 0);
    query.Append(");");
    return CountRows(accessor, query) > 0;
}

bool ProductOfVarietyExists(TaskDataDatabaseAccessor& accessor, const CropVarietyElement& variety,
                            std::int32_t productGroupId)
{
    TaskDataStatement query;
    query.Append("SELECT ElementIdValue FROM ")
        .Append(TASKDATA_PDT_ELEMENT_TABLE)
        .Append(" WHERE Designator = ");
    SQLAppendEscapedText(query, variety.GetDesignator().value, 0);
    query.Append(" AND ProductGroupIdRef_ID_VALUE = ");
    SQLAppendInt(query, productGroupId, 0);
    query.Append(";");
    return CountRows(accessor, query) > 0;
}

} // namespace

void DataConverter::Convert()
{
    if (m_setupRoot == nullptr)
        return;
    BDC_SetupRootLock lock(m_setupRoot);
    ConvertCustomers();
    ConvertFarms();
    ConvertPartfields();
}

void DataConverter::ConvertCustomers()
{
    BDC_SetupRoot& root = *m_setupRoot;
    Names clients;
    root.GetClientList(clients);
    TaskDataElementList<CustomerElement> customers;
    {
        TaskDataDatabaseAccessor accessor(Database());
        customers = accessor.GetAllCustomerElements();
    }

    for (const BDC_NameIDPair& client : clients) {
        if (client.GetID() == FixedClientERID)
            continue;
        TaskDataDatabaseAccessor accessor(Database());
        std::int32_t id = 0;
        for (const auto& customer : customers) {
            if (customer->GetDesignator().value == client.GetName()) {
                id = customer->GetElementId().id;
                break;
            }
        }
        if (id == 0) {
            CustomerElement customer;
            customer.SetDesignator(client.GetName());
            id = StoreNow(accessor, customer, kRoot);
        }
        if (id != 0)
            accessor.SetCustomerIdForErid(client.GetID(), id);
    }

    // A customer whose name a client already has was paired above (the first
    // of that name); the others become clients.
    for (const auto& customer : customers) {
        const std::string& name = customer->GetDesignator().value;
        BDC_ERID client;
        if (Named(clients, name) != nullptr || root.NewClient(name, client) != BDC_SUCCESS)
            continue;
        TaskDataDatabaseAccessor accessor(Database());
        accessor.SetCustomerIdForErid(client, customer->GetElementId().id);
    }
}

void DataConverter::ConvertFarms()
{
    BDC_SetupRoot& root = *m_setupRoot;
    TaskDataElementList<FarmElement> farms;
    {
        TaskDataDatabaseAccessor accessor(Database());
        farms = accessor.GetAllFarmElements();
    }

    for (const auto& farm : farms) {
        const ElementRef customer = farm->GetCustomerIdRef();
        const BDC_ERID owner = customer.IsSet() ? FindCustomerErid(customer.id) : FixedClientERID;
        const std::string& name = farm->GetDesignator().value;
        Names ownersFarms;
        root.GetFarmsOfClient(owner, ownersFarms);
        BDC_ERID setupFarm;
        if (const BDC_NameIDPair* same = Named(ownersFarms, name))
            setupFarm = same->GetID();
        else if (root.NewFarm(owner, name, setupFarm) != BDC_SUCCESS)
            continue;
        TaskDataDatabaseAccessor accessor(Database());
        accessor.SetFarmIdForErid(setupFarm, farm->GetElementId().id);
    }

    Names clients;
    root.GetClientList(clients);
    for (const BDC_NameIDPair& client : clients) {
        Names clientsFarms;
        root.GetFarmsOfClient(client.GetID(), clientsFarms);
        TaskDataDatabaseAccessor accessor(Database());
        const std::int32_t customerId = LookupCustomerId(client.GetID());
        for (const BDC_NameIDPair& setupFarm : clientsFarms) {
            if (setupFarm.GetID() == FixedFarmERID)
                continue;
            bool paired = false;
            for (const auto& farm : farms) {
                paired = paired || (farm->GetDesignator().value == setupFarm.GetName() &&
                                    farm->GetCustomerIdRef().id == customerId);
            }
            if (paired)
                continue;
            FarmElement farm;
            farm.SetDesignator(setupFarm.GetName());
            // Id 0 names no customer (the built-in client, or one that has
            // none): such a reference would fail the next import's check.
            if (customerId != 0)
                farm.SetCustomerIdRef(TASKDATA_CTR_ELEMENT_TYPE, customerId);
            if (const std::int32_t id = StoreNow(accessor, farm, kRoot))
                accessor.SetFarmIdForErid(setupFarm.GetID(), id);
        }
    }
}

void DataConverter::ConvertPartfields()
{
    BDC_SetupRoot& root = *m_setupRoot;
    TaskDataElementList<PartfieldElement> partfields;
    {
        TaskDataDatabaseAccessor accessor(Database());
        partfields = accessor.GetAllPartfieldElements();
    }

    for (const auto& partfield : partfields) {
        const ElementRef farm = partfield->GetFarmIdRef();
        const BDC_ERID owner = farm.IsSet() ? FindFarmErid(farm.id) : FixedFarmERID;
        const std::string& name = partfield->GetDesignator().value;
        Names ownersFields;
        root.GetFieldsOfFarm(owner, ownersFields);
        BDC_ERID field;
        if (const BDC_NameIDPair* same = Named(ownersFields, name)) {
            field = same->GetID();
        } else {
            if (root.NewField(owner, name, field) != BDC_SUCCESS)
                continue;
            if (partfield->GetArea().isSet)
                GiveArea(root, field, partfield->GetArea().value);
        }
        TaskDataDatabaseAccessor accessor(Database());
        accessor.SetPartfieldIdForErid(field, partfield->GetElementId().id);
    }

    Names clients;
    root.GetClientList(clients);
    for (const BDC_NameIDPair& client : clients) {
        Names clientsFarms;
        root.GetFarmsOfClient(client.GetID(), clientsFarms);
        for (const BDC_NameIDPair& setupFarm : clientsFarms) {
            Names fields;
            root.GetFieldsOfFarm(setupFarm.GetID(), fields);
            for (const BDC_NameIDPair& field : fields) {
                if (field.GetID() == FixedFieldERID)
                    continue;
                const std::uint32_t area = AreaOf(root, field.GetID());
                TaskDataDatabaseAccessor accessor(Database());
                const std::int32_t farmId = LookupFarmId(setupFarm.GetID());
                bool paired = false;
                for (const auto& partfield : partfields) {
                    paired = paired || (partfield->GetDesignator().value == field.GetName() &&
                                        partfield->GetFarmIdRef().id == farmId);
                }
                if (paired)
                    continue;
                PartfieldElement partfield;
                partfield.SetDesignator(field.GetName());
                if (farmId != 0)
                    partfield.SetFarmIdRef(TASKDATA_FRM_ELEMENT_TYPE, farmId);
                partfield.SetArea(area);
                if (const std::int32_t id = StoreNow(accessor, partfield, kRoot))
                    accessor.SetPartfieldIdForErid(field.GetID(), id);
            }
        }
    }
}

void DataConverter::ConvertCropTypes()
{
    TaskDataElementList<CropTypeElement> cropTypes;
    {
        TaskDataDatabaseAccessor accessor(Database());
        cropTypes = accessor.GetAllCropTypeElements();
    }
    for (const auto& cropType : cropTypes) {
        // The loader takes its own accessor.
        cropType->LoadCropVarieties();
        TaskDataDatabaseAccessor accessor(Database());
        if (ProductGroupOfCropTypeExists(accessor, *cropType))
            continue;
        ProductGroupElement group;
        group.SetDesignator(cropType->GetDesignator().value);
        group.SetProductType(kCropProductType);
        const std::int32_t groupId = StoreNow(accessor, group, cropType->GetParentId());
        if (groupId == 0)
            continue;
        for (const CropVarietyElement* variety : cropType->GetCropVarieties()) {
            if (ProductOfVarietyExists(accessor, *variety, groupId))
                continue;
            ProductElement product;
            product.SetDesignator(variety->GetDesignator().value);
            product.SetProductGroupIdRef(TASKDATA_PGP_ELEMENT_TYPE, groupId);
            StoreNow(accessor, product, cropType->GetParentId());
        }
    }
}

void DataConverter::CreateDefaultTasks()
{
    if (m_setupRoot == nullptr)
        return;
    BDC_SetupRootLock lock(m_setupRoot);
    Names tasks;
    m_setupRoot->GetTaskList(tasks);
    TaskDataDatabaseAccessor accessor(Database());
    for (const BDC_NameIDPair& setupTask : tasks) {
        const std::int32_t id = accessor.AllocateElementId(TASKDATA_TSK_ELEMENT_TYPE, false);
        if (id == 0)
            continue;
        TaskElement task;
        task.SetDesignator(setupTask.GetName());
        task.SetStatus(kTaskActive);
        task.SetElementTypeAndId(TASKDATA_TSK_ELEMENT_TYPE, id);
        task.SetParentTypeAndId(kRoot.type, kRoot.id);
        TaskDataStatement insert;
        task.BuildInsertStatement(&insert);
        accessor.QueueStatement(std::move(insert));
    }
}
