#include "AccessorTestSupport.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "ISOTaskData/AllocationStampElement.hpp"
#include "ISOTaskData/CodedCommentElement.hpp"
#include "ISOTaskData/CommentAllocationElement.hpp"
#include "ISOTaskData/ConnectionElement.hpp"
#include "ISOTaskData/CropTypeElement.hpp"
#include "ISOTaskData/CropVarietyElement.hpp"
#include "ISOTaskData/CustomerElement.hpp"
#include "ISOTaskData/DataLogTriggerElement.hpp"
#include "ISOTaskData/DataLogValueElement.hpp"
#include "ISOTaskData/DeviceAllocationElement.hpp"
#include "ISOTaskData/DeviceElement.hpp"
#include "ISOTaskData/DeviceElementElement.hpp"
#include "ISOTaskData/DeviceObjectReferenceElement.hpp"
#include "ISOTaskData/DeviceProcessDataElement.hpp"
#include "ISOTaskData/DeviceValuePresentationElement.hpp"
#include "ISOTaskData/FarmElement.hpp"
#include "ISOTaskData/ImportErrorList.hpp"
#include "ISOTaskData/OperTechPracticeElement.hpp"
#include "ISOTaskData/OperationTechniqueReferenceElement.hpp"
#include "ISOTaskData/PartfieldElement.hpp"
#include "ISOTaskData/ProcessDataVariableElement.hpp"
#include "ISOTaskData/ProductAllocationElement.hpp"
#include "ISOTaskData/ProductElement.hpp"
#include "ISOTaskData/ProductGroupElement.hpp"
#include "ISOTaskData/TaskDataAccessorState.hpp"
#include "ISOTaskData/TaskDataEridMaps.hpp"
#include "ISOTaskData/TaskElement.hpp"
#include "ISOTaskData/TimeElement.hpp"
#include "ISOTaskData/ValuePresentationElement.hpp"
#include "ISOTaskData/WorkerAllocationElement.hpp"
#include "ISOTaskData/WorkerElement.hpp"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

class ElementSetsTest : public AccessorTest {
protected:
    void SetUp() override
    {
        AccessorTest::SetUp();
        TakeImportErrors();
    }

    template <typename List> static std::vector<std::int32_t> Ids(const List& elements)
    {
        std::vector<std::int32_t> ids;
        for (const auto& element : elements)
            ids.push_back(element->GetElementId().id);
        return ids;
    }

    template <typename List> static std::vector<std::int32_t> SortedIds(const List& elements)
    {
        std::vector<std::int32_t> ids = Ids(elements);
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // What the batch holds, each statement with its values spliced in.
    static std::vector<std::string> Queued()
    {
        std::vector<std::string> statements;
        for (const TaskDataStatement& statement : GetTaskDataAccessorState().queue)
            statements.push_back(RenderSqlLiteral(statement));
        return statements;
    }

    void StoreGroup(std::int32_t id, const char* designator)
    {
        ProductGroupElement group;
        group.SetDesignator(designator);
        group.SetProductType(1);
        Store(group, TASKDATA_PGP_ELEMENT_TYPE, id);
    }

    void StoreProduct(std::int32_t id, std::int32_t groupId)
    {
        ProductElement product;
        product.SetDesignator("Product " + std::to_string(id));
        product.SetProductGroupIdRef(TASKDATA_PGP_ELEMENT_TYPE, groupId);
        Store(product, TASKDATA_PDT_ELEMENT_TYPE, id);
    }

    void StoreAllocation(std::int32_t id, std::int32_t productId)
    {
        ProductAllocationElement allocation;
        allocation.SetProductIdRef(TASKDATA_PDT_ELEMENT_TYPE, productId);
        Store(allocation, TASKDATA_PAN_ELEMENT_TYPE, id, {TASKDATA_TSK_ELEMENT_TYPE, 1});
    }

    void StoreProcessData(std::int32_t id, std::int32_t deviceId, std::uint16_t objectId, std::uint64_t ddi,
                          std::uint8_t triggers, std::uint16_t presentation = 0)
    {
        DeviceProcessDataElement processData;
        processData.SetObjectId(objectId);
        processData.SetDataDDI(ddi);
        processData.SetTriggerMethods(triggers);
        processData.SetPresentationObjectId(presentation);
        Store(processData, TASKDATA_DPD_ELEMENT_TYPE, id, {TASKDATA_DVC_ELEMENT_TYPE, deviceId});
    }

    void StoreDeviceElement(std::int32_t id, std::int32_t deviceId, std::uint16_t number)
    {
        DeviceElementElement element;
        element.SetElementObjectId(static_cast<std::uint16_t>(id));
        element.SetElementNumber(number);
        Store(element, TASKDATA_DET_ELEMENT_TYPE, id, {TASKDATA_DVC_ELEMENT_TYPE, deviceId});
    }

    void StoreReference(std::int32_t id, std::int32_t deviceElementId, std::uint16_t objectId)
    {
        DeviceObjectReferenceElement reference;
        reference.SetDeviceObjectId(objectId);
        Store(reference, TASKDATA_DOR_ELEMENT_TYPE, id, {TASKDATA_DET_ELEMENT_TYPE, deviceElementId});
    }

    void StoreStamp(std::int32_t id, ElementRef parent, const DateTime& start)
    {
        AllocationStampElement stamp;
        stamp.SetStart(start);
        stamp.SetType(4);
        Store(stamp, TASKDATA_ASP_ELEMENT_TYPE, id, parent);
    }
};

struct ListQuery {
    const char* name;
    std::function<std::size_t(TaskDataDatabaseAccessor&)> count;
    // Rows it finds once every table is filled.
    std::size_t filled = 1;
};

template <auto Query> ListQuery All(const char* name, std::size_t filled = 1)
{
    return {name, [](TaskDataDatabaseAccessor& accessor) { return (accessor.*Query)().size(); }, filled};
}

std::vector<ListQuery> EveryListQuery()
{
    using A = TaskDataDatabaseAccessor;
    return {
        All<&A::GetAllTaskElements>("tasks"),
        All<&A::GetAllCropTypeElements>("crop types"),
        All<&A::GetAllWorkerElements>("workers"),
        All<&A::GetAllProductElements>("products", 2),
        All<&A::GetAllProductGroupElements>("product groups", 2),
        All<&A::GetAllValuePresentationElements>("value presentations"),
        All<&A::GetAllCustomerElements>("customers"),
        All<&A::GetAllFarmElements>("farms"),
        All<&A::GetAllPartfieldElements>("partfields"),
        All<&A::GetAllDeviceElements>("devices"),
        All<&A::GetAllCodedCommentElements>("coded comments"),
        All<&A::GetAllCommentAllocationElements>("comment allocations"),
        All<&A::GetAllConnectionElements>("connections"),
        All<&A::GetAllDataLogTriggerElements>("data log triggers"),
        All<&A::GetAllDataLogValueElements>("data log values"),
        All<&A::GetAllDeviceAllocationElements>("device allocations"),
        All<&A::GetAllOperationTechniqueReferenceElements>("operation technique references"),
        All<&A::GetAllOperTechPracticeElements>("operation technique practices"),
        All<&A::GetAllProcessDataVariableElements>("process data variables"),
        All<&A::GetAllProductAllocationElements>("product allocations"),
        All<&A::GetAllWorkerAllocationElements>("worker allocations"),
        All<&A::GetUnallocatedProductElements>("unallocated products"),
        All<&A::GetUnallocatedProductGroupElements>("unallocated product groups"),
        {"crop types by designator", [](A& a) { return a.GetCropTypeElementsByDesignator("x").size(); }},
        {"products by group", [](A& a) { return a.GetProductElementsByProductGroup(1).size(); }},
        {"products by designator", [](A& a) { return a.GetProductElementsByDesignator("x").size(); }},
        {"varieties by parent", [](A& a) { return a.GetCropVarietyElementsByParent(1).size(); }},
        {"farms by customer", [](A& a) { return a.GetFarmElementsByCustomer(1).size(); }},
        {"partfields by farm", [](A& a) { return a.GetPartfieldElementsByFarm(1).size(); }},
        {"devices by serial number", [](A& a) { return a.GetDeviceElementsBySerialNumber("x", "y").size(); }},
        {"device elements by parent", [](A& a) { return a.GetDeviceElementElementsByParent(1).size(); }},
        {"object references by parent",
         [](A& a) { return a.GetDeviceObjectReferenceElementsByParent(1).size(); }},
        {"totals of an object", [](A& a) { return a.GetTotalsProcessDataOfObject(1, 1).size(); }},
        {"tasks by designator", [](A& a) { return a.GetTaskElementsByDesignator("x").size(); }},
        {"device allocations by parent",
         [](A& a) { return a.GetDeviceAllocationElementsByParent(1).size(); }},
        {"comment allocations by parent",
         [](A& a) { return a.GetCommentAllocationElementsByParent(1).size(); }},
        {"process data variables by product",
         [](A& a) { return a.GetProcessDataVariableElementsByProduct(1).size(); }},
        {"times by parent", [](A& a) { return a.GetTimeElementsByParent(1).size(); }},
        {"worker allocations by worker",
         [](A& a) { return a.GetWorkerAllocationElementsByWorker(1).size(); }},
        {"worker allocations by parent",
         [](A& a) { return a.GetWorkerAllocationElementsByParent(1).size(); }},
        {"product allocations by product",
         [](A& a) { return a.GetProductAllocationElementsByProduct(1).size(); }},
        {"product allocations by parent",
         [](A& a) { return a.GetProductAllocationElementsByParent(1).size(); }},
        {"process data of a DDI", [](A& a) { return a.GetDeviceProcessDataOfDDI(1, 0x74).size(); }},
        {"data log values by parent", [](A& a) { return a.GetDataLogValueElementsByParent(1).size(); }},
        {"device totals", [](A& a) { return a.GetDeviceTotals(1).size(); }},
        {"device allocation times", [](A& a) { return a.GetDeviceAllocationTimes(1).size(); }},
        {"element numbers of an object", [](A& a) { return a.GetElementNumbersOfObject(1, 1).size(); }},
        {"process data map", [](A& a) { return a.GetDeviceProcessDataMap(1).size(); }},
    };
}

// Every list on empty tables is empty without a word in the import error
// list; each finds its one row while the database is open and nothing once
// it is closed.
TEST_F(ElementSetsTest, EveryListIsEmptyOnEmptyTablesAndWhileTheDatabaseIsClosed)
{
    const std::vector<ListQuery> queries = EveryListQuery();
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        for (const ListQuery& query : queries)
            EXPECT_EQ(0u, query.count(accessor)) << query.name;
    }
    EXPECT_TRUE(TakeImportErrors().empty());

    // One row for every query keyed on 1, x or DDI 0x74.
    TaskElement task;
    task.SetDesignator("x");
    Store(task, TASKDATA_TSK_ELEMENT_TYPE, 1);
    CropTypeElement cropType;
    cropType.SetDesignator("x");
    Store(cropType, TASKDATA_CTP_ELEMENT_TYPE, 1);
    CropVarietyElement variety;
    variety.SetDesignator("v");
    Store(variety, TASKDATA_CVT_ELEMENT_TYPE, 1, {TASKDATA_CTP_ELEMENT_TYPE, 1});
    WorkerElement worker;
    worker.SetLastName("w");
    Store(worker, TASKDATA_WKR_ELEMENT_TYPE, 1);
    StoreGroup(1, "g");
    StoreGroup(2, "unused");
    ProductElement product;
    product.SetDesignator("x");
    product.SetProductGroupIdRef(TASKDATA_PGP_ELEMENT_TYPE, 1);
    Store(product, TASKDATA_PDT_ELEMENT_TYPE, 1);
    StoreProduct(2, 2);
    ValuePresentationElement presentation;
    presentation.SetScale(1.0);
    Store(presentation, TASKDATA_VPN_ELEMENT_TYPE, 1);
    CustomerElement customer;
    customer.SetDesignator("c");
    Store(customer, TASKDATA_CTR_ELEMENT_TYPE, 1);
    FarmElement farm;
    farm.SetDesignator("f");
    farm.SetCustomerIdRef(TASKDATA_CTR_ELEMENT_TYPE, 1);
    Store(farm, TASKDATA_FRM_ELEMENT_TYPE, 1);
    PartfieldElement partfield;
    partfield.SetDesignator("p");
    partfield.SetFarmIdRef(TASKDATA_FRM_ELEMENT_TYPE, 1);
    Store(partfield, TASKDATA_PFD_ELEMENT_TYPE, 1);
    DeviceElement device;
    device.SetSerialNumber("y");
    Store(device, TASKDATA_DVC_ELEMENT_TYPE, 1);
    StoreDeviceElement(1, 1, 7);
    StoreReference(1, 1, 1);
    StoreProcessData(1, 1, 1, 0x74, 16);
    CodedCommentElement codedComment;
    codedComment.SetDesignator("cc");
    Store(codedComment, TASKDATA_CCT_ELEMENT_TYPE, 1);
    CommentAllocationElement comment;
    comment.SetFreeCommentText("note");
    Store(comment, TASKDATA_CAN_ELEMENT_TYPE, 1, {TASKDATA_TSK_ELEMENT_TYPE, 1});
    ConnectionElement connection;
    Store(connection, TASKDATA_CNN_ELEMENT_TYPE, 1, {TASKDATA_TSK_ELEMENT_TYPE, 1});
    DataLogTriggerElement trigger;
    trigger.SetDataLogDDI("0074");
    trigger.SetDataLogMethod(1);
    Store(trigger, TASKDATA_DLT_ELEMENT_TYPE, 1, {TASKDATA_TSK_ELEMENT_TYPE, 1});
    TimeElement time;
    time.SetStart(At(2024, 5, 6, 7, 8, 9));
    time.SetType(4);
    Store(time, TASKDATA_TIM_ELEMENT_TYPE, 1, {TASKDATA_TSK_ELEMENT_TYPE, 1});
    DataLogValueElement value;
    value.SetProcessDataDDI(0x74);
    Store(value, TASKDATA_DLV_ELEMENT_TYPE, 1, {TASKDATA_TIM_ELEMENT_TYPE, 1});
    DeviceAllocationElement deviceAllocation;
    deviceAllocation.SetDeviceIdRef(TASKDATA_DVC_ELEMENT_TYPE, 1);
    Store(deviceAllocation, TASKDATA_DAN_ELEMENT_TYPE, 1, {TASKDATA_TSK_ELEMENT_TYPE, 1});
    StoreStamp(1, {TASKDATA_DAN_ELEMENT_TYPE, 1}, At(2024, 5, 6, 7, 8, 9));
    OperationTechniqueReferenceElement techniqueReference;
    Store(techniqueReference, TASKDATA_OTR_ELEMENT_TYPE, 1, {TASKDATA_CPC_ELEMENT_TYPE, 1});
    OperTechPracticeElement practice;
    Store(practice, TASKDATA_OTP_ELEMENT_TYPE, 1, {TASKDATA_TSK_ELEMENT_TYPE, 1});
    ProcessDataVariableElement variable;
    variable.SetProductIdRef(TASKDATA_PDT_ELEMENT_TYPE, 1);
    Store(variable, TASKDATA_PDV_ELEMENT_TYPE, 1, {TASKDATA_TZN_ELEMENT_TYPE, 1});
    StoreAllocation(1, 1);
    WorkerAllocationElement workerAllocation;
    workerAllocation.SetWorkerIdRef(TASKDATA_WKR_ELEMENT_TYPE, 1);
    Store(workerAllocation, TASKDATA_WAN_ELEMENT_TYPE, 1, {TASKDATA_TSK_ELEMENT_TYPE, 1});

    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        for (const ListQuery& query : queries)
            EXPECT_EQ(query.filled, query.count(accessor)) << query.name;
    }
    Close();
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        for (const ListQuery& query : queries)
            EXPECT_EQ(0u, query.count(accessor)) << query.name << " with the database closed";
    }
    EXPECT_TRUE(TakeImportErrors().empty());
}

// A quote in a designator or serial number is part of the value: it matches
// itself and nothing else, and changes nothing in the statement.
TEST_F(ElementSetsTest, QuotesInDesignatorsAndSerialNumbersMatchLiterally)
{
    const std::vector<std::string> names = {"O'Brien", "OBrien", "O''Brien", "x' OR '1'='1"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto id = static_cast<std::int32_t>(i + 1);
        CropTypeElement cropType;
        cropType.SetDesignator(names[i]);
        Store(cropType, TASKDATA_CTP_ELEMENT_TYPE, id);
        TaskElement task;
        task.SetDesignator(names[i]);
        Store(task, TASKDATA_TSK_ELEMENT_TYPE, id);
        DeviceElement device;
        device.SetSerialNumber(names[i]);
        Store(device, TASKDATA_DVC_ELEMENT_TYPE, id);
    }
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::vector<std::int32_t> only = {static_cast<std::int32_t>(i + 1)};
        EXPECT_EQ(only, Ids(accessor.GetCropTypeElementsByDesignator(names[i]))) << names[i];
        EXPECT_EQ(only, Ids(accessor.GetTaskElementsByDesignator(names[i]))) << names[i];
        // Both numbers the same: each device once.
        EXPECT_EQ(only, Ids(accessor.GetDeviceElementsBySerialNumber(names[i], names[i]))) << names[i];
    }
    EXPECT_EQ((std::vector<std::int32_t>{1, 2}),
              SortedIds(accessor.GetDeviceElementsBySerialNumber("OBrien", "O'Brien")));
}

TEST_F(ElementSetsTest, UnallocatedProductGroupsAreThoseNoAllocationReachesEachOnce)
{
    StoreGroup(1, "allocated twice");
    StoreGroup(2, "product never allocated");
    StoreGroup(3, "no products");
    StoreGroup(-4, "made on the display");
    StoreProduct(10, 1);
    StoreProduct(11, 1);
    StoreProduct(12, 2);
    StoreProduct(13, -4);
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        EXPECT_EQ((std::vector<std::int32_t>{-4, 1, 2, 3}),
                  SortedIds(accessor.GetUnallocatedProductGroupElements()));
    }
    StoreAllocation(1, 10);
    StoreAllocation(2, 10);
    StoreAllocation(3, 11);
    StoreAllocation(4, 13);
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    EXPECT_EQ((std::vector<std::int32_t>{2, 3}), SortedIds(accessor.GetUnallocatedProductGroupElements()));
    EXPECT_EQ((std::vector<std::int32_t>{12}), SortedIds(accessor.GetUnallocatedProductElements()));
}

// Device 1: elements 21 (number 0) and 22 (number 3); objects 10 (a total),
// 11 (DDI DFFF), 12 (not a total) and 13 (a total no element references).
// Device 2 has an element referencing object 10 too.
TEST_F(ElementSetsTest, DeviceTotalsPairEachTotalWithEachElementOfTheDeviceReferencingIt)
{
    StoreProcessData(1, 1, 10, 0x75, 16, 40);
    StoreProcessData(2, 1, 11, 0xDFFF, 31);
    StoreProcessData(3, 1, 12, 0x76, 8);
    StoreProcessData(4, 1, 13, 0x77, 17);
    StoreProcessData(5, 2, 10, 0x78, 16);
    StoreDeviceElement(21, 1, 0);
    StoreDeviceElement(22, 1, 3);
    StoreDeviceElement(23, 2, 5);
    StoreReference(1, 21, 10);
    StoreReference(2, 21, 11);
    StoreReference(3, 22, 10);
    StoreReference(4, 22, 12);
    StoreReference(5, 23, 10);

    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    std::vector<DeviceTotalEntry> totals = accessor.GetDeviceTotals(1);
    std::sort(totals.begin(), totals.end(), [](const DeviceTotalEntry& a, const DeviceTotalEntry& b) {
        return a.deviceElementId < b.deviceElementId;
    });
    EXPECT_EQ((std::vector<DeviceTotalEntry>{{0x75, 40, 21, 0}, {0x75, 40, 22, 3}}), totals);
    EXPECT_EQ((std::vector<std::uint16_t>{3}), accessor.GetElementNumbersOfObject(1, 12));
    std::vector<std::uint16_t> numbers = accessor.GetElementNumbersOfObject(1, 10);
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ((std::vector<std::uint16_t>{0, 3}), numbers);
    EXPECT_TRUE(accessor.GetElementNumbersOfObject(1, 13).empty());
}

TEST_F(ElementSetsTest, TotalsOfAnObjectKeepTotalTriggersAndLeaveDdiDfffOut)
{
    struct Case {
        std::uint8_t triggers;
        std::uint64_t ddi;
        bool kept;
    };
    const Case cases[] = {
        {15, 0x75, false}, {16, 0x75, true},    {17, 0x75, true},    {31, 0x75, true},
        {0, 0x75, false},  {16, 0xDFFF, false}, {31, 0xDFFF, false}, {16, 0xDFFE, true},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto objectId = static_cast<std::uint16_t>(100 + i);
        StoreProcessData(static_cast<std::int32_t>(i + 1), 1, objectId, cases[i].ddi, cases[i].triggers);
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        EXPECT_EQ(cases[i].kept ? 1u : 0u, accessor.GetTotalsProcessDataOfObject(1, objectId).size())
            << "triggers " << int(cases[i].triggers) << " DDI " << cases[i].ddi;
        EXPECT_TRUE(accessor.GetTotalsProcessDataOfObject(2, objectId).empty());
    }
}

TEST_F(ElementSetsTest, ProcessDataMapKeepsTheFirstObjectOfADoubledDdi)
{
    StoreProcessData(1, 1, 5, 0x75, 16);
    StoreProcessData(2, 1, 6, 0x75, 16);
    StoreProcessData(3, 1, 7, 0x76, 0);
    StoreProcessData(4, 2, 8, 0x77, 0);
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    EXPECT_EQ((DeviceProcessDataMap{{0x75, 5}, {0x76, 7}}), accessor.GetDeviceProcessDataMap(1));
    EXPECT_EQ((std::vector<std::int32_t>{1, 2}), SortedIds(accessor.GetDeviceProcessDataOfDDI(1, 0x75)));
}

// A report reads each kind of its totals' elements in one query over all
// the parents (or ids) it needs.
TEST_F(ElementSetsTest, ListsOfManyParentsHoldTheRowsOfExactlyThoseParents)
{
    StoreProcessData(1, 1, 10, 0x75, 16);
    StoreProcessData(2, 2, 11, 0x76, 16);
    StoreProcessData(3, 3, 12, 0x77, 16);
    StoreDeviceElement(21, 1, 0);
    StoreDeviceElement(22, 1, 3);
    StoreDeviceElement(23, 2, 5);
    StoreReference(1, 21, 10);
    StoreReference(2, 22, 12);
    StoreReference(3, 23, 10);
    for (const std::int32_t device : {1, 2, 3}) {
        DeviceValuePresentationElement presentation;
        presentation.SetObjectId(40);
        Store(presentation, TASKDATA_DVP_ELEMENT_TYPE, 30 + device, {TASKDATA_DVC_ELEMENT_TYPE, device});
    }
    for (const auto& [id, time] : {std::pair{51, 7}, std::pair{52, 8}, std::pair{53, 7}, std::pair{54, 9}}) {
        DataLogValueElement value;
        value.SetProcessDataDDI(0x74);
        value.SetValue(-5 * id);
        value.SetDeviceElementIdRef(TASKDATA_DET_ELEMENT_TYPE, 21);
        value.SetDataLogPGN(65000);
        Store(value, TASKDATA_DLV_ELEMENT_TYPE, id, {TASKDATA_TIM_ELEMENT_TYPE, time});
    }

    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    EXPECT_EQ((std::vector<std::int32_t>{1, 3}), SortedIds(accessor.GetDeviceProcessDataElementsByParents({1, 3, 4})));
    EXPECT_EQ((std::vector<std::int32_t>{31, 32}), SortedIds(accessor.GetDeviceValuePresentationElementsByParents({2, 1})));
    EXPECT_EQ((std::vector<std::int32_t>{21, 23}), SortedIds(accessor.GetDeviceElementElementsByIds({23, 21, 99})));
    EXPECT_EQ((std::vector<std::int32_t>{1, 3}),
              SortedIds(accessor.GetDeviceObjectReferenceElementsByParents({21, 23})));
    const auto values = accessor.GetDataLogValueElementsByParents({7, 9});
    EXPECT_EQ((std::vector<std::int32_t>{51, 53, 54}), SortedIds(values));
    for (const auto& value : values) {
        SCOPED_TRACE(value->GetElementId().id);
        EXPECT_EQ(0x74u, value->GetProcessDataDDI().value);
        EXPECT_EQ(-5 * value->GetElementId().id, value->GetValue().value);
        EXPECT_EQ(21, value->GetDeviceElementIdRef().id);
        EXPECT_EQ(TASKDATA_DET_ELEMENT_TYPE, value->GetDeviceElementIdRef().type);
        EXPECT_NE(8, value->GetParentId().id);
    }
    EXPECT_TRUE(accessor.GetDataLogValueElementsByParents({}).empty());
    EXPECT_TRUE(accessor.GetDeviceElementElementsByIds({}).empty());
    EXPECT_TRUE(TakeImportErrors().empty());
}

TEST_F(ElementSetsTest, DeviceAllocationTimesComeLatestFirstToTheSecond)
{
    DeviceAllocationElement first;
    first.SetDeviceIdRef(TASKDATA_DVC_ELEMENT_TYPE, 7);
    Store(first, TASKDATA_DAN_ELEMENT_TYPE, 1, {TASKDATA_TSK_ELEMENT_TYPE, 3});
    DeviceAllocationElement second;
    second.SetDeviceIdRef(TASKDATA_DVC_ELEMENT_TYPE, -2);
    Store(second, TASKDATA_DAN_ELEMENT_TYPE, -1, {TASKDATA_TSK_ELEMENT_TYPE, 3});
    DeviceAllocationElement otherTask;
    otherTask.SetDeviceIdRef(TASKDATA_DVC_ELEMENT_TYPE, 9);
    Store(otherTask, TASKDATA_DAN_ELEMENT_TYPE, 2, {TASKDATA_TSK_ELEMENT_TYPE, 4});
    // Two stamps of one minute, seconds in the wrong order by id; one of the
    // day before, and one of a product allocation that shares the id 1.
    StoreStamp(1, {TASKDATA_DAN_ELEMENT_TYPE, 1}, At(2024, 5, 6, 10, 15, 7));
    StoreStamp(2, {TASKDATA_DAN_ELEMENT_TYPE, -1}, At(2024, 5, 6, 10, 15, 42));
    StoreStamp(3, {TASKDATA_DAN_ELEMENT_TYPE, 1}, At(2024, 5, 5, 23, 59, 59));
    StoreStamp(4, {TASKDATA_PAN_ELEMENT_TYPE, 1}, At(2025, 1, 1, 0, 0, 0));
    StoreStamp(5, {TASKDATA_DAN_ELEMENT_TYPE, 2}, At(2025, 1, 1, 0, 0, 0));

    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    EXPECT_EQ((std::vector<DeviceAllocationTimeEntry>{{-1, -2, 2024, 5, 6, 10, 15, 42},
                                                      {1, 7, 2024, 5, 6, 10, 15, 7},
                                                      {1, 7, 2024, 5, 5, 23, 59, 59}}),
              accessor.GetDeviceAllocationTimes(3));
}

TEST_F(ElementSetsTest, DeletingAGroupOfAnIdOfZeroOrMoreQueuesNothing)
{
    StoreGroup(5, "Wheat");
    StoreProduct(6, 5);
    CropTypeElement cropType;
    cropType.SetDesignator("Wheat");
    Store(cropType, TASKDATA_CTP_ELEMENT_TYPE, -1);
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    for (const std::int32_t id : {0, 5}) {
        accessor.DeleteProductGroup(id);
        accessor.DeleteCropTypesOfProductGroup(id);
        EXPECT_TRUE(Queued().empty()) << id;
    }
}

// Group -4 "Wheat" with products -6 and 8; crop types -2 "Wheat" (varieties
// -5, -3 and 7) and 3 "Wheat" (variety -9), the imported one staying whole.
TEST_F(ElementSetsTest, DeletingAGroupMadeOnTheDisplayQueuesItsCropTypesProductsAndItselfInOrder)
{
    StoreGroup(-4, "Wheat");
    StoreGroup(-7, "Barley");
    StoreProduct(-6, -4);
    StoreProduct(8, -4);
    StoreProduct(-10, -7);
    for (const std::int32_t id : {-2, 3}) {
        CropTypeElement cropType;
        cropType.SetDesignator("Wheat");
        Store(cropType, TASKDATA_CTP_ELEMENT_TYPE, id);
    }
    for (const auto& [id, parent] :
         std::vector<std::pair<std::int32_t, std::int32_t>>{{-5, -2}, {-3, -2}, {7, -2}, {-9, 3}}) {
        CropVarietyElement variety;
        variety.SetDesignator("Variety " + std::to_string(id));
        Store(variety, TASKDATA_CVT_ELEMENT_TYPE, id, {TASKDATA_CTP_ELEMENT_TYPE, parent});
    }
    PartfieldElement partfield;
    partfield.SetDesignator("Long acre");
    partfield.SetCropTypeIdRef(TASKDATA_CTP_ELEMENT_TYPE, -2);
    partfield.SetVarietyIdRef(TASKDATA_CVT_ELEMENT_TYPE, -3);
    Store(partfield, TASKDATA_PFD_ELEMENT_TYPE, 1);
    StoreAllocation(1, -6);

    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        accessor.DeleteProductGroup(-4);
        EXPECT_EQ(
            (std::vector<std::string>{
                "UPDATE TASKDATA_PFD_ELEMENT_TABLE SET VarietyIdRef_ID_VALUE = 0, VarietyIdRef_TYPE = 0 "
                "WHERE VarietyIdRef_ID_VALUE = -5;",
                "DELETE FROM TASKDATA_CVT_ELEMENT_TABLE WHERE ElementIdValue = -5;",
                "UPDATE TASKDATA_PFD_ELEMENT_TABLE SET VarietyIdRef_ID_VALUE = 0, VarietyIdRef_TYPE = 0 "
                "WHERE VarietyIdRef_ID_VALUE = -3;",
                "DELETE FROM TASKDATA_CVT_ELEMENT_TABLE WHERE ElementIdValue = -3;",
                "UPDATE TASKDATA_PFD_ELEMENT_TABLE SET CropTypeIdRef_ID_VALUE = 0, CropTypeIdRef_TYPE = 0 "
                "WHERE CropTypeIdRef_ID_VALUE = -2;",
                "DELETE FROM TASKDATA_CTP_ELEMENT_TABLE WHERE ElementIdValue = -2;",
                "DELETE FROM TASKDATA_PAN_ELEMENT_TABLE WHERE ProductIdRef_ID_VALUE = -6;",
                "UPDATE TASKDATA_PDV_ELEMENT_TABLE SET ProductIdRef_ID_VALUE = 0, ProductIdRef_TYPE = 0 "
                "WHERE ProductIdRef_ID_VALUE = -6;",
                "DELETE FROM TASKDATA_PDT_ELEMENT_TABLE WHERE ElementIdValue = -6;",
                "DELETE FROM TASKDATA_PGP_ELEMENT_TABLE WHERE ElementIdValue = -4;",
            }),
            Queued());
        ASSERT_EQ(TASKDATA_DB_OK, accessor.CommitBatch());
    }
    EXPECT_EQ("-7\n", Rows("SELECT ElementIdValue FROM TASKDATA_PGP_ELEMENT_TABLE ORDER BY ElementIdValue;"));
    EXPECT_EQ("-10\n8\n",
              Rows("SELECT ElementIdValue FROM TASKDATA_PDT_ELEMENT_TABLE ORDER BY ElementIdValue;"));
    EXPECT_EQ("3\n", Rows("SELECT ElementIdValue FROM TASKDATA_CTP_ELEMENT_TABLE;"));
    EXPECT_EQ("-9\n7\n",
              Rows("SELECT ElementIdValue FROM TASKDATA_CVT_ELEMENT_TABLE ORDER BY ElementIdValue;"));
    EXPECT_EQ("", Rows("SELECT ElementIdValue FROM TASKDATA_PAN_ELEMENT_TABLE;"));
    EXPECT_EQ("0|0|0|0\n", Rows("SELECT CropTypeIdRef_ID_VALUE, CropTypeIdRef_TYPE, VarietyIdRef_ID_VALUE, "
                                "VarietyIdRef_TYPE FROM TASKDATA_PFD_ELEMENT_TABLE;"));
}

const BDC_ERID kClient = BDC_ERID::FromWords(0x11, 0x22, 0x33, 0x44);
const BDC_ERID kFarm = BDC_ERID::FromWords(0x55, 0x66, 0x77, 0x88);
const BDC_ERID kField = BDC_ERID::FromWords(0x99, 0xAA, 0xBB, 0xCC);
const BDC_ERID kUnmapped = BDC_ERID::FromWords(1, 2, 3, 4);

TEST_F(ElementSetsTest, NewCustomerIsStoredAndMappedAndNothingIsMappedWhileTheDatabaseIsClosed)
{
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        EXPECT_EQ(-1, accessor.NewCustomerForClient("O'Brien", kClient));
    }
    EXPECT_EQ(-1, LookupCustomerId(kClient));
    EXPECT_EQ("-1|12|1|24|O'Brien\n", Rows("SELECT ElementIdValue, ElementType, ParentIdValue, ParentType, "
                                           "Designator FROM TASKDATA_CTR_ELEMENT_TABLE;"));
    // The counter row was written with the id.
    EXPECT_EQ("-2", QueryCell("SELECT CTR FROM TASKDATA_ISO_ELEMENT_ID_TABLE;"));

    Close();
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    EXPECT_EQ(0, accessor.NewCustomerForClient("Hill", kUnmapped));
    EXPECT_EQ(0, accessor.NewFarmForFarm("North", kFarm, kClient));
    EXPECT_EQ(0, accessor.NewPartfieldForField("Long acre", 0, kField, kClient, kFarm));
    EXPECT_EQ(-3, GetTaskDataAccessorState().idCounters[TASKDATA_CTR_ELEMENT_TYPE]);
    EXPECT_EQ(0, LookupCustomerId(kUnmapped));
    EXPECT_EQ(0, LookupFarmId(kFarm));
    EXPECT_EQ(0, LookupPartfieldId(kField));
}

TEST_F(ElementSetsTest, NewFarmAndPartfieldReferToTheirOwnersUnlessBuiltIn)
{
    struct Case {
        const char* name;
        BDC_ERID client;
        BDC_ERID farm;
        const char* farmRow;      // CustomerIdRef id|type
        const char* partfieldRow; // CustomerIdRef id|type|FarmIdRef id|type|Area
    };
    const Case cases[] = {
        {"mapped owners", kClient, kFarm, "-1|12", "-1|12|-1|22|0"},
        {"built-in owners", FixedClientERID, FixedFarmERID, "0|0", "0|0|0|0|0"},
        {"owners without elements", kUnmapped, kUnmapped, "0|12", "0|12|0|22|0"},
    };
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        ASSERT_EQ(-1, accessor.NewCustomerForClient("Hill", kClient));
        ASSERT_EQ(-1, accessor.NewFarmForFarm("Home", kFarm, kClient));
    }
    std::int32_t id = -1;
    for (const Case& c : cases) {
        --id;
        const BDC_ERID farm = BDC_ERID::FromWords(7, 7, 7, static_cast<std::uint32_t>(-id));
        const BDC_ERID field = BDC_ERID::FromWords(8, 8, 8, static_cast<std::uint32_t>(-id));
        {
            TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
            EXPECT_EQ(id, accessor.NewFarmForFarm(c.name, farm, c.client)) << c.name;
            EXPECT_EQ(id + 1, accessor.NewPartfieldForField(c.name, 0, field, c.client, c.farm)) << c.name;
        }
        EXPECT_EQ(id, LookupFarmId(farm)) << c.name;
        EXPECT_EQ(id + 1, LookupPartfieldId(field)) << c.name;
        const std::string where = " WHERE ElementIdValue = " + std::to_string(id) + ";";
        EXPECT_EQ(
            std::string(c.farmRow) + "\n",
            Rows("SELECT CustomerIdRef_ID_VALUE, CustomerIdRef_TYPE FROM TASKDATA_FRM_ELEMENT_TABLE" + where))
            << c.name;
        EXPECT_EQ(
            std::string(c.partfieldRow) + "\n",
            Rows(
                "SELECT CustomerIdRef_ID_VALUE, CustomerIdRef_TYPE, FarmIdRef_ID_VALUE, FarmIdRef_TYPE, Area "
                "FROM TASKDATA_PFD_ELEMENT_TABLE WHERE ElementIdValue = " +
                std::to_string(id + 1) + ";"))
            << c.name;
    }
}

TEST_F(ElementSetsTest, AFailedInsertOfANewEntityMapsNothing)
{
    Run("DROP TABLE TASKDATA_CTR_ELEMENT_TABLE;");
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    EXPECT_EQ(0, accessor.NewCustomerForClient("Hill", kClient));
    EXPECT_EQ(0, LookupCustomerId(kClient));
    // The id stays used.
    EXPECT_EQ(-2, GetTaskDataAccessorState().idCounters[TASKDATA_CTR_ELEMENT_TYPE]);
}

TEST_F(ElementSetsTest, EridRegistrationsReplaceAndSeenIdsArePerKindUntilCleared)
{
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    accessor.SetCustomerIdForErid(kClient, 4);
    accessor.SetCustomerIdForErid(kClient, -4);
    accessor.SetFarmIdForErid(kFarm, 5);
    accessor.SetPartfieldIdForErid(kField, 6);
    EXPECT_EQ(-4, LookupCustomerId(kClient));
    EXPECT_EQ(5, LookupFarmId(kFarm));
    EXPECT_EQ(6, LookupPartfieldId(kField));
    EXPECT_EQ(0, LookupFarmId(kClient));

    EXPECT_FALSE(accessor.IsDuplicateElementId(TASKDATA_CTR_ELEMENT_TYPE, 3));
    EXPECT_TRUE(accessor.IsDuplicateElementId(TASKDATA_CTR_ELEMENT_TYPE, 3));
    EXPECT_FALSE(accessor.IsDuplicateElementId(TASKDATA_FRM_ELEMENT_TYPE, 3));
    EXPECT_FALSE(accessor.IsDuplicateElementId(TASKDATA_CTR_ELEMENT_TYPE, -3));
    accessor.ClearSeenElementIds();
    EXPECT_FALSE(accessor.IsDuplicateElementId(TASKDATA_CTR_ELEMENT_TYPE, 3));
    EXPECT_TRUE(accessor.IsDuplicateElementId(TASKDATA_CTR_ELEMENT_TYPE, 3));
}

} // namespace
