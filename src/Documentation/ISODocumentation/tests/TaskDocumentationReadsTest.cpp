#include <functional>

#include "DocumentationTestSupport.hpp"
#include "ISODocumentation/TaskDocumentationReads.hpp"
#include "ISODocumentation/TaskDocumentationWrites.hpp"
#include "ISOTaskData/AllocationStampElement.hpp"
#include "ISOTaskData/CommentAllocationElement.hpp"
#include "ISOTaskData/DataLogValueElement.hpp"
#include "ISOTaskData/DeviceAllocationElement.hpp"
#include "ISOTaskData/DeviceProcessDataElement.hpp"
#include "ISOTaskData/DeviceValuePresentationElement.hpp"
#include "ISOTaskData/ProductAllocationElement.hpp"
#include "ISOTaskData/TimeElement.hpp"
#include "ISOTaskData/WorkerAllocationElement.hpp"

namespace {

constexpr std::int32_t kCommentType = 7;
constexpr std::int32_t kDeviceType = 15;
constexpr std::int32_t kDeviceAllocationType = 16;
constexpr std::int32_t kProcessDataType = 19;
constexpr std::int32_t kPresentationType = 21;
constexpr std::int32_t kTaskType = 37;
constexpr std::int32_t kTimeType = 38;
constexpr std::int32_t kProductAllocationType = 35;
constexpr std::int32_t kWorkerAllocationType = 43;
constexpr std::int32_t kStampType = 1;

class TaskDocumentationReadsTest : public DocumentationTest {
protected:
    void Comment(std::int32_t id, std::int32_t taskId, const char* text, const DateTime& start)
    {
        CommentAllocationElement comment;
        if (text != nullptr)
            comment.SetFreeCommentText(text);
        Store(comment, kCommentType, id, {kTaskType, taskId});
        TaskDataDatabaseAccessor accessor(Database());
        accessor.NewAllocationStampAt(kCommentType, id, start, true);
    }

    static std::int32_t Presentation(std::uint8_t decimals, double scale, const std::string& unit)
    {
        TaskDataDatabaseAccessor accessor(Database());
        return accessor.NewValuePresentation(0, scale, decimals, unit);
    }

    static void Allocation(std::int32_t productId, std::uint32_t amount, std::int32_t presentationId,
                           std::int32_t taskId, const DateTime& start)
    {
        TaskDataDatabaseAccessor accessor(Database());
        accessor.NewProductAllocation(productId, amount, presentationId, taskId, start, 1);
    }

    // A device with one element of the number that references object 1.
    static std::int32_t Device(const std::string& name, std::int32_t* elementId = nullptr, std::uint16_t number = 0)
    {
        TaskDataDatabaseAccessor accessor(Database());
        const std::int32_t deviceId = accessor.NewDevice(name, 1, 7, true);
        const std::int32_t element = accessor.NewDeviceElement(name + " boom", deviceId, true);
        accessor.NewDeviceObjectReference(element, 1);
        if (number != 0) {
            const std::string update = "UPDATE TASKDATA_DET_ELEMENT_TABLE SET ElementNumber = '" +
                                       std::to_string(number) +
                                       "' WHERE ElementIdValue = " + std::to_string(element) + ";";
            accessor.RunQuery(update.c_str(), nullptr);
        }
        if (elementId != nullptr)
            *elementId = element;
        return deviceId;
    }

    // A total of the device on object 1 shown by the presentation object.
    void Total(std::int32_t id, std::int32_t deviceId, std::uint64_t ddi, std::uint16_t presentationObjectId)
    {
        DeviceProcessDataElement total;
        total.SetObjectId(1);
        total.SetDataDDI(ddi);
        total.SetProperty(1);
        total.SetTriggerMethods(16);
        total.SetPresentationObjectId(presentationObjectId);
        Store(total, kProcessDataType, id, {kDeviceType, deviceId});
    }

    static void Allocate(std::int32_t deviceId, std::int32_t taskId, const DateTime& start)
    {
        TaskDataDatabaseAccessor accessor(Database());
        ASSERT_TRUE(accessor.NewDeviceAllocation(deviceId, taskId, start, true));
    }

    template <typename List>
    static std::vector<std::int32_t> Ids(const List& elements)
    {
        std::vector<std::int32_t> ids;
        for (const auto& element : elements)
            ids.push_back(element->GetElementId().id);
        return ids;
    }

    const DateTime m_eight = At(2025, 5, 14, 8, 0, 0);
    const DateTime m_nine = At(2025, 5, 14, 9, 0, 0);
    const DateTime m_ten = At(2025, 5, 14, 10, 0, 0);
};

TEST_F(TaskDocumentationReadsTest, AnEffectiveTimeIsTheOnlyLatestTime)
{
    const std::int32_t task = Task("Spraying");
    Logged(Time(task, m_ten, 1), 116, 10);
    EXPECT_EQ(0, GetLatestTaskTimeId(task));
    EXPECT_EQ(nullptr, GetLatestTaskTime(task));
    EXPECT_TRUE(GetLatestTimeLogValues(task).empty());

    const std::int32_t earlier = Time(task, m_eight);
    const std::int32_t later = Time(task, m_nine);
    Logged(earlier, 116, 5);
    const std::int32_t logged = Logged(later, 116, 20);
    EXPECT_EQ(later, GetLatestTaskTimeId(task));
    ASSERT_NE(nullptr, GetLatestTaskTime(task));
    EXPECT_EQ(later, GetLatestTaskTime(task)->GetElementId().id);
    EXPECT_EQ(std::vector<std::int32_t>{logged}, Ids(GetLatestTimeLogValues(task)));
}

TEST_F(TaskDocumentationReadsTest, ALoggedValueIsSoughtInTheTimesThatStartedLast)
{
    const std::int32_t task = Task("Spraying");
    const std::int32_t first = Time(task, m_eight);
    const std::int32_t second = Time(task, m_nine);
    const std::int32_t third = Time(task, m_ten);
    Logged(first, 116, 10);
    const std::int32_t secondArea = Logged(second, 116, 20);
    Logged(third, 119, 30);

    struct Case {
        const char* name;
        std::int32_t timeId;
        std::uint16_t ddi;
        std::int32_t value;
    };
    const Case cases[] = {
        {"in the time asked", first, 116, 10},
        {"from the latest time that has it", third, 116, 20},
        {"in the latest time", third, 119, 30},
        {"nowhere", first, 120, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value, GetLoggedValue(task, c.timeId, c.ddi));
    }
    EXPECT_EQ(secondArea, FindLoggedValueId(task, 116));
    EXPECT_EQ(0, FindLoggedValueId(task, 120));
    EXPECT_EQ(0, FindLoggedValueId(Task("Empty"), 116));
}

TEST_F(TaskDocumentationReadsTest, TheLatestCommentIsTheLatestThatHasAText)
{
    const std::int32_t task = Task("Spraying");
    EXPECT_EQ("", GetLatestComment(task));
    Comment(1, task, "stones", m_eight);
    Comment(2, task, "wet corner", m_nine);
    Comment(3, task, nullptr, m_ten);
    EXPECT_EQ("wet corner", GetLatestComment(task));
}

TEST_F(TaskDocumentationReadsTest, AnAllocatedRateIsTheAmountInItsPresentationsDecimals)
{
    const std::int32_t task = Task("Spraying");
    EXPECT_EQ(0, GetLatestProductAllocation(task).productId);

    const std::int32_t presentation = Presentation(2, 0.5, "L/ha");
    Allocation(-4, 1235, presentation, task, m_eight);
    const LatestProductAllocation found = GetLatestProductAllocation(task);
    EXPECT_EQ(-4, found.productId);
    EXPECT_EQ("L/ha", found.rate.label);
    EXPECT_EQ(2, found.rate.decimals);
    EXPECT_EQ(12.35, found.rate.value);

    // Its presentation gone: the product with the default rate.
    Allocation(-5, 900, -77, task, m_nine);
    const LatestProductAllocation orphan = GetLatestProductAllocation(task);
    EXPECT_EQ(-5, orphan.productId);
    EXPECT_EQ("-----", orphan.rate.label);
    EXPECT_EQ(2, orphan.rate.decimals);
    EXPECT_EQ(0.0, orphan.rate.value);
    EXPECT_EQ("-----", ReadProductAllocation(-999).label);
}

TEST_F(TaskDocumentationReadsTest, TheFilterKeepsTheRangesStartAndDropsItsEnd)
{
    const std::int32_t task = Task("Spraying");
    const std::int32_t litres = Presentation(1, 0.1, "L/ha");
    const DateTime before = At(2025, 5, 14, 7, 59, 59);
    const DateTime between = At(2025, 5, 14, 8, 30, 0);
    Allocation(-1, 10, litres, task, before);
    Allocation(-1, 20, litres, task, m_eight);   // kept: the range's start
    Allocation(-2, 25, litres, task, between);   // another product
    Allocation(-1, 30, litres, task, between);   // kept
    Allocation(-1, 40, litres, task, m_nine);    // the range's end
    TaskDataElementList<ProductAllocationElement> allocations = GetProductAllocations(task);
    ASSERT_EQ(5u, allocations.size());
    allocations.insert(allocations.begin() + 1, nullptr);

    std::vector<std::uint32_t> kept;
    for (const ProductAllocationElement* allocation : FilterProductAllocations(allocations, m_eight, m_nine))
        kept.push_back(allocation->GetAmountValue().value);
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ((std::vector<std::uint32_t>{20, 30}), kept);
}

TEST_F(TaskDocumentationReadsTest, OfTwoDeviceAllocationsTheOneWithProcessDataIsTheLatest)
{
    const std::int32_t task = Task("Spraying");
    EXPECT_EQ(LatestDeviceAllocation{}, GetLatestDeviceAllocation(task));
    const std::int32_t implement = Device("Sprayer");
    Total(100, implement, 116, 0);
    const std::int32_t machine = Device("Tractor");
    Allocate(implement, task, m_eight);
    Allocate(machine, task, m_nine);
    const LatestDeviceAllocation latest = GetLatestDeviceAllocation(task);
    EXPECT_EQ(implement, latest.deviceId);
    EXPECT_EQ(implement, std::stoi(QueryCell(("SELECT DeviceIdRef_ID_VALUE FROM TASKDATA_DAN_ELEMENT_TABLE"
                                              " WHERE ElementIdValue = " +
                                              std::to_string(latest.deviceAllocationId) + ";")
                                                 .c_str())));

    // With a third, the latest whatever its process data.
    Allocate(machine, task, m_ten);
    EXPECT_EQ(machine, GetLatestDeviceAllocation(task).deviceId);
    EXPECT_EQ(std::vector<std::int32_t>{machine}, GetLatestAllocatedDevices(task));
}

TEST_F(TaskDocumentationReadsTest, DeviceAllocationsAreOrderedLatestFirstWithTheUnstampedLast)
{
    const std::int32_t task = Task("Spraying");
    const std::int32_t device = Device("Sprayer");
    DeviceAllocationElement unstamped;
    unstamped.SetDeviceIdRef(kDeviceType, device);
    Store(unstamped, kDeviceAllocationType, 50, {kTaskType, task});
    Allocate(device, task, m_nine);
    Allocate(device, task, m_eight);
    Allocate(device, task, m_ten);
    Allocate(device, task, m_nine);
    const auto ordered = GetDeviceAllocationsByTime(task);
    std::vector<std::uint8_t> hours;
    for (const auto& allocation : ordered)
        hours.push_back(allocation->GetAllocationStamp() != nullptr
                            ? allocation->GetAllocationStamp()->GetStart().value.GetLocalHour()
                            : 0);
    EXPECT_EQ((std::vector<std::uint8_t>{10, 9, 9, 8, 0}), hours);
    EXPECT_EQ(50, ordered.back()->GetElementId().id);

    // Two allocations of one start name their device once.
    EXPECT_EQ(std::vector<std::int32_t>{device}, GetLatestAllocatedDevices(task));
    Allocate(Device("Tractor"), task, m_ten);
    EXPECT_EQ(2u, GetLatestAllocatedDevices(task).size());
}

TEST_F(TaskDocumentationReadsTest, ProcessDataIsFoundOnlyWhenItAndItsElementAreUnique)
{
    std::int32_t element = 0;
    const std::int32_t device = Device("Sprayer", &element, 3);
    Total(100, device, 116, 0);
    Total(101, device, 119, 0);
    Total(102, device, 119, 0);

    std::uint16_t number = 99;
    std::int32_t processData = 99;
    EXPECT_TRUE(FindDeviceProcessData(116, 1, device, number, processData));
    EXPECT_EQ(3, number);
    EXPECT_EQ(100, processData);

    number = 99;
    processData = 99;
    EXPECT_FALSE(FindDeviceProcessData(119, 1, device, number, processData));
    EXPECT_FALSE(FindDeviceProcessData(117, 1, device, number, processData));
    EXPECT_FALSE(FindDeviceProcessData(116, 2, device, number, processData));
    {
        TaskDataDatabaseAccessor accessor(Database());
        accessor.NewDeviceObjectReference(accessor.NewDeviceElement("second boom", device, true), 1);
    }
    EXPECT_FALSE(FindDeviceProcessData(116, 1, device, number, processData));
    EXPECT_EQ(99, number);
    EXPECT_EQ(99, processData);
}

TEST_F(TaskDocumentationReadsTest, ATotalWithoutAPresentationTakesItsDdisDefaultAndNoUnit)
{
    const std::int32_t task = Task("Spraying");
    std::int32_t element = 0;
    const std::int32_t device = Device("Sprayer", &element);
    EXPECT_TRUE(GetLoggedValuePresentations(task).empty());

    DeviceValuePresentationElement hours;
    hours.SetObjectId(20);
    hours.SetOffset(0);
    hours.SetScale(0.000278);
    hours.SetNumberOfDecimals(1);
    hours.SetUnitDesignator("h");
    Store(hours, kPresentationType, 1, {kDeviceType, device});
    Total(101, device, 116, 21);  // no presentation of object 21
    Total(100, device, 119, 20);
    Allocate(device, task, m_eight);
    const std::int32_t time = Time(task, m_eight);
    const std::int32_t area = Logged(time, 116, 5000, element);
    const std::int32_t effectiveTime = Logged(time, 119, 3600, element);

    const std::map<std::int32_t, LoggedValuePresentation> expected{
        {area, {0, 0.0001, 2, "", 116}},
        {effectiveTime, {0, 0.000278, 1, "h", 119}},
    };
    EXPECT_EQ(expected, GetLoggedValuePresentations(task));
}

// A start that is not set is kept as a marker text, which the database sorts
// after every number: no such time or allocation is ever the latest.
TEST_F(TaskDocumentationReadsTest, AnUnsetStartIsNeverTheLatest)
{
    const std::int32_t task = Task("Spraying");
    const std::int32_t time = Time(task, m_eight);
    const std::int32_t logged = Logged(time, 116, 10);
    std::int32_t element = 0;
    const std::int32_t device = Device("Sprayer", &element);
    Total(100, device, 116, 0);
    Allocate(device, task, m_eight);
    const std::int32_t litres = Presentation(1, 0.1, "L/ha");
    Allocation(-1, 25, litres, task, m_eight);
    Comment(1, task, "stones", m_eight);
    {
        TaskDataDatabaseAccessor accessor(Database());
        accessor.NewWorkerAllocation(task, -4);
    }

    // The same kinds again, each without a start.
    const auto unstamped = [this](std::int32_t parentType, std::int32_t parentId, std::int32_t stampId) {
        AllocationStampElement stamp;
        stamp.SetType(1);
        Store(stamp, kStampType, stampId, {parentType, parentId});
    };
    TimeElement unstarted;
    unstarted.SetType(4);
    Store(unstarted, kTimeType, 60, {kTaskType, task});
    Logged(60, 116, 99);
    const std::int32_t tractor = Device("Tractor");
    Total(101, tractor, 116, 0);
    DeviceAllocationElement allocation;
    allocation.SetDeviceIdRef(kDeviceType, tractor);
    Store(allocation, kDeviceAllocationType, 61, {kTaskType, task});
    unstamped(kDeviceAllocationType, 61, 71);
    ProductAllocationElement product;
    product.SetProductIdRef(TASKDATA_PDT_ELEMENT_TYPE, -2);
    product.SetAmountValue(90);
    product.SetValuePresentationIdRef(TASKDATA_VPN_ELEMENT_TYPE, litres);
    Store(product, kProductAllocationType, 62, {kTaskType, task});
    unstamped(kProductAllocationType, 62, 72);
    CommentAllocationElement comment;
    comment.SetFreeCommentText("wet corner");
    Store(comment, kCommentType, 63, {kTaskType, task});
    unstamped(kCommentType, 63, 73);
    WorkerAllocationElement worker;
    worker.SetWorkerIdRef(TASKDATA_WKR_ELEMENT_TYPE, -5);
    Store(worker, kWorkerAllocationType, 64, {kTaskType, task});
    unstamped(kWorkerAllocationType, 64, 74);
    ASSERT_EQ("_QB_DB_N_D_", QueryCell("SELECT Start_Year FROM TASKDATA_TIM_ELEMENT_TABLE WHERE ElementIdValue = 60;"));

    EXPECT_EQ(time, GetLatestTaskTimeId(task));
    ASSERT_NE(nullptr, GetLatestTaskTime(task));
    EXPECT_EQ(time, GetLatestTaskTime(task)->GetElementId().id);
    EXPECT_EQ(std::vector<std::int32_t>{logged}, Ids(GetLatestTimeLogValues(task)));
    EXPECT_EQ(logged, FindLoggedValueId(task, 116));
    EXPECT_EQ(-1, GetLatestProductAllocation(task).productId);
    EXPECT_EQ(2.5, GetLatestProductAllocation(task).rate.value);
    EXPECT_EQ(-4, GetLatestTaskWorker(task));
    EXPECT_EQ("stones", GetLatestComment(task));
    EXPECT_EQ(device, GetLatestDeviceAllocation(task).deviceId);
    EXPECT_EQ(std::vector<std::int32_t>{device}, GetLatestAllocatedDevices(task));
    EXPECT_EQ(1u, GetLoggedValuePresentations(task).count(logged));
}

TEST_F(TaskDocumentationReadsTest, AClosedDatabaseReadsAsNothingFoundAndTakesNoWrites)
{
    const std::int32_t task = Task("Spraying");
    const std::int32_t time = Time(task, m_eight);
    Logged(time, 116, 10);
    std::int32_t element = 0;
    const std::int32_t device = Device("Sprayer", &element);
    Total(100, device, 116, 0);
    Allocate(device, task, m_eight);
    Allocation(-1, 10, Presentation(1, 0.1, "L/ha"), task, m_eight);
    Comment(1, task, "stones", m_eight);
    AddWorkerAllocation(-4, task);
    Close();

    EXPECT_EQ(0, GetLatestTaskTimeId(task));
    EXPECT_EQ(nullptr, GetLatestTaskTime(task));
    EXPECT_TRUE(GetLatestTimeLogValues(task).empty());
    EXPECT_EQ(0, GetLoggedValue(task, time, 116));
    EXPECT_EQ(0, FindLoggedValueId(task, 116));
    EXPECT_EQ(0, GetLatestTaskWorker(task));
    EXPECT_EQ("", GetLatestComment(task));
    EXPECT_TRUE(GetProductAllocations(task).empty());
    const LatestProductAllocation product = GetLatestProductAllocation(task);
    EXPECT_EQ(0, product.productId);
    EXPECT_EQ("-----", product.rate.label);
    EXPECT_EQ(LatestDeviceAllocation{}, GetLatestDeviceAllocation(task));
    EXPECT_TRUE(GetDeviceAllocationsByTime(task).empty());
    EXPECT_TRUE(GetLatestAllocatedDevices(task).empty());
    std::uint16_t number = 9;
    std::int32_t processData = 9;
    EXPECT_FALSE(FindDeviceProcessData(116, 1, device, number, processData));
    EXPECT_TRUE(GetLoggedValuePresentations(task).empty());

    std::int32_t foundTask = task;
    FindOrCreateTask({}, {}, {}, foundTask);
    EXPECT_EQ(0, foundTask);
    bool changed = false;
    EXPECT_EQ(MachineDeviceIds{}, FindOrCreateMachineDevices({3, "Tractor"}, "T", {7, "Sprayer"}, "B", changed));
    AllocatePlaceholderProduct({}, task, m_nine, 1);
    StopLatestTaskTime(task, m_ten);
    UpdateLoggedValue(task, 5, 116);

    Reopen();
    EXPECT_EQ("1", Count("TASKDATA_PAN_ELEMENT_TABLE"));
    EXPECT_EQ("1", Count("TASKDATA_DVC_ELEMENT_TABLE"));
    EXPECT_EQ("0", Count("TASKDATA_TIM_ELEMENT_TABLE", "Stop_Year <> '_QB_DB_N_D_'"));
    EXPECT_EQ(time, GetLatestTaskTimeId(task));
}

}  // namespace
