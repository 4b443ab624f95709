#include <cmath>
#include <limits>

#include "DebugHistory/DebugHistory.hpp"
#include "DocumentationTestSupport.hpp"
#include "ISODocumentation/ISODocDebugHistory.hpp"
#include "ISODocumentation/TaskDocumentationReads.hpp"
#include "ISODocumentation/TaskDocumentationWrites.hpp"
#include "ISOTaskData/TaskDataEridMaps.hpp"
#include "ISOTaskData/TimeElement.hpp"
#include "TestSupport/HistoryText.hpp"

namespace {

class TaskDocumentationWritesTest : public DocumentationTest {
protected:
    static TaskDataDisplayRecord Rate(double value, std::uint8_t decimals, const char* unit)
    {
        TaskDataDisplayRecord rate;
        rate.value = value;
        rate.decimals = decimals;
        rate.label = unit;
        return rate;
    }

    // ProductIdRef, AmountDDI, AmountValue and the presentation's Offset,
    // NumberOfDecimals, UnitDesignator of every allocation of the task, with
    // the stamp's type and start.
    std::string Allocations(std::int32_t taskId)
    {
        return Rows("SELECT p.ProductIdRef_ID_VALUE, p.AmountDDI, p.AmountValue, v.Offset, v.NumberOfDecimals,"
                    " v.UnitDesignator, a.Type, a.Start_Year FROM TASKDATA_PAN_ELEMENT_TABLE p"
                    " LEFT JOIN TASKDATA_VPN_ELEMENT_TABLE v ON v.ElementIdValue = p.ValuePresentationIdRef_ID_VALUE"
                    " LEFT JOIN TASKDATA_ASP_ELEMENT_TABLE a ON a.ParentType = 35 AND a.ParentIdValue = p.ElementIdValue"
                    " WHERE p.ParentIdValue = " +
                    std::to_string(taskId) + " ORDER BY p.ElementIdValue DESC;");
    }

    const DateTime m_time = At(2025, 5, 14, 9, 30, 0);
};

TEST_F(TaskDocumentationWritesTest, AProductAllocationHoldsTheRateInUnitsOfItsDecimals)
{
    struct Case {
        const char* name;
        double value;
        std::uint8_t decimals;
        std::uint16_t amountDDI;
        const char* allocation;
        double scale;
    };
    const Case cases[] = {
        {"zero with two decimals", 0.0, 2, 0x0001, "-1|0000000000000001|0|0|2|L/ha|4|2025\n", 0.01},
        {"a half rounds up", 1.25, 1, 0x0006, "-1|0000000000000006|13|0|1|L/ha|4|2025\n", 0.1},
        {"no decimals", 180.0, 0, 0x0006, "-1|0000000000000006|180|0|0|L/ha|4|2025\n", 1.0},
        {"amount DDI 0 leaves it unset", 2.5, 1, 0, "-1|_QB_DB_N_D_|25|0|1|L/ha|4|2025\n", 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int32_t task = Task(c.name);
        AllocateProduct(-1, Rate(c.value, c.decimals, "L/ha"), task, m_time, c.amountDDI);
        EXPECT_EQ(c.allocation, Allocations(task));
        const std::string scale = QueryCell(("SELECT v.Scale FROM TASKDATA_VPN_ELEMENT_TABLE v,"
                                             " TASKDATA_PAN_ELEMENT_TABLE p WHERE p.ParentIdValue = " +
                                             std::to_string(task) +
                                             " AND v.ElementIdValue = p.ValuePresentationIdRef_ID_VALUE;")
                                                .c_str());
        EXPECT_NEAR(c.scale, std::stod(scale), 1e-10);
    }
}

TEST_F(TaskDocumentationWritesTest, AllocationsOfOneUnitAndDecimalsShareAPresentation)
{
    const std::int32_t task = Task("Spraying");
    AllocateProduct(-1, Rate(100.0, 1, "L/ha"), task, m_time, 1);
    AllocateProduct(-2, Rate(150.0, 1, "L/ha"), task, m_time, 1);
    EXPECT_EQ("1", Count("TASKDATA_VPN_ELEMENT_TABLE"));
    AllocateProduct(-2, Rate(150.0, 1, "gal/ac"), task, m_time, 1);
    AllocateProduct(-2, Rate(150.0, 2, "L/ha"), task, m_time, 1);
    EXPECT_EQ("3", Count("TASKDATA_VPN_ELEMENT_TABLE"));
    EXPECT_EQ("4", Count("TASKDATA_PAN_ELEMENT_TABLE"));
}

TEST_F(TaskDocumentationWritesTest, ARateWithoutAnAmountIsRefusedAndLogged)
{
    const std::int32_t task = Task("Spraying");
    const double refused[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(), 2147483647.5, 3.0e9, -2.0, 1.0e300};
    for (const double value : refused) {
        SCOPED_TRACE(value);
        ISODocLog().Clear();
        AllocateProduct(-1, Rate(value, 0, "L/ha"), task, m_time, 1);
        EXPECT_EQ("0", Count("TASKDATA_PAN_ELEMENT_TABLE"));
        EXPECT_NE(std::string::npos, testsupport::HistoryText(ISODocLog()).find("AllocateProduct() - rate with 0 "
                                                                                "decimals does not fit an amount; "
                                                                                "product -1 not allocated"));
    }
    // Both ends of AmountValue's range are still allocated.
    AllocateProduct(-1, Rate(2147483646.6, 0, "L/ha"), task, m_time, 1);
    AllocateProduct(-1, Rate(-0.4, 0, "L/ha"), task, m_time, 1);
    EXPECT_EQ("2147483647\n0\n", Rows("SELECT AmountValue FROM TASKDATA_PAN_ELEMENT_TABLE ORDER BY ElementIdValue DESC;"));
}

TEST_F(TaskDocumentationWritesTest, ProductZeroAllocatesNothing)
{
    const std::int32_t task = Task("Spraying");
    AllocateProduct(0, Rate(1.0, 1, "L/ha"), task, m_time, 1);
    EXPECT_EQ("0", Count("TASKDATA_PAN_ELEMENT_TABLE"));
    EXPECT_EQ("0", Count("TASKDATA_VPN_ELEMENT_TABLE"));
}

TEST_F(TaskDocumentationWritesTest, ThePlaceholderProductIsMadeOnceAndOnlyWithoutAGroup)
{
    std::int32_t grouped = 0;
    {
        TaskDataDatabaseAccessor accessor(Database());
        grouped = accessor.NewProduct("-----", -1);
    }
    const std::int32_t task = Task("Seeding");
    AllocatePlaceholderProduct(Rate(0.0, 2, "-----"), task, m_time, 0);
    AllocatePlaceholderProduct(Rate(0.0, 2, "-----"), task, m_time, 0);
    EXPECT_EQ("2", Count("TASKDATA_PDT_ELEMENT_TABLE", "Designator = '-----'"));
    const std::string placeholder = QueryCell(
        ("SELECT ElementIdValue FROM TASKDATA_PDT_ELEMENT_TABLE WHERE ElementIdValue <> " + std::to_string(grouped) + ";")
            .c_str());
    EXPECT_EQ("0", QueryCell(("SELECT ProductGroupIdRef_ID_VALUE FROM TASKDATA_PDT_ELEMENT_TABLE"
                                        " WHERE ElementIdValue = " + placeholder + ";").c_str()));
    EXPECT_EQ(placeholder + "\n" + placeholder + "\n",
              Rows("SELECT ProductIdRef_ID_VALUE FROM TASKDATA_PAN_ELEMENT_TABLE;"));
}

TEST_F(TaskDocumentationWritesTest, FindOrCreateTaskTakesTheTaskOfTheDesignatorAtThePlace)
{
    const BDC_ERID client = BDC_ERID::FromWords(0, 0, 0, 11);
    const BDC_ERID farm = BDC_ERID::FromWords(0, 0, 0, 22);
    const BDC_ERID field = BDC_ERID::FromWords(0, 0, 0, 33);
    MapCustomerErid(client, -5);
    MapFarmErid(farm, -6);
    MapFieldErid(field, -7);
    const char* kPlace = "SELECT CustomerIdRef_ID_VALUE, CustomerIdRef_TYPE, FarmIdRef_ID_VALUE, FarmIdRef_TYPE,"
                         " PartfieldIdRef_ID_VALUE, PartfieldIdRef_TYPE, Designator, Status FROM TASKDATA_TSK_ELEMENT_TABLE"
                         " WHERE ElementIdValue = ";

    const std::int32_t pattern = Task("Spraying");
    const std::int32_t elsewhere = Task("Spraying", -5, -6, -99);
    const std::int32_t here = Task("Spraying", -5, -6, -7);
    std::int32_t taskId = pattern;
    FindOrCreateTask(client, farm, field, taskId);
    // The pattern itself (no references) fits as well; rows come in id
    // order, and ids count down, so the task made last is the one found.
    EXPECT_EQ(here, taskId);
    EXPECT_EQ("-5|12|-6|22|-99|29|Spraying|1\n", Rows(kPlace + std::to_string(elsewhere) + ";"));

    const std::int32_t partfieldOnly = Task("Tillage", 0, 0, -7);
    taskId = partfieldOnly;
    FindOrCreateTask(client, farm, field, taskId);
    EXPECT_EQ(partfieldOnly, taskId);
    EXPECT_EQ("-5|12|-6|22|-7|29|Tillage|1\n", Rows(kPlace + std::to_string(partfieldOnly) + ";"));

    const std::int32_t otherField = Task("Harvest", 0, 0, -8);
    taskId = otherField;
    FindOrCreateTask(client, farm, field, taskId);
    EXPECT_NE(otherField, taskId);
    EXPECT_EQ("-5|12|-6|22|-7|29|Harvest|1\n", Rows(kPlace + std::to_string(taskId) + ";"));

    taskId = -999;
    FindOrCreateTask(client, farm, field, taskId);
    EXPECT_EQ("0|12|0|22|0|29||1\n", Rows(kPlace + std::to_string(taskId) + ";"));
}

TEST_F(TaskDocumentationWritesTest, FindOrCreateTaskPrefersTheTaskWithEveryReference)
{
    MapCustomerErid(BDC_ERID::FromWords(0, 0, 0, 11), -5);
    MapFarmErid(BDC_ERID::FromWords(0, 0, 0, 22), -6);
    MapFieldErid(BDC_ERID::FromWords(0, 0, 0, 33), -7);
    const std::int32_t here = Task("Spraying", -5, -6, -7);
    std::int32_t taskId = Task("Spraying", -1, -2, -3);
    FindOrCreateTask(BDC_ERID::FromWords(0, 0, 0, 11), BDC_ERID::FromWords(0, 0, 0, 22),
                     BDC_ERID::FromWords(0, 0, 0, 33), taskId);
    EXPECT_EQ(here, taskId);
    EXPECT_EQ("2", Count("TASKDATA_TSK_ELEMENT_TABLE"));
}

TEST_F(TaskDocumentationWritesTest, MachineDevicesAreMadeOnceAndWholeInOneBatch)
{
    const TypedDeviceName machine{3, "Tractor"};
    const TypedDeviceName implement{7, "Sprayer"};
    const char* kTables[] = {"TASKDATA_DVC_ELEMENT_TABLE", "TASKDATA_DET_ELEMENT_TABLE", "TASKDATA_DOR_ELEMENT_TABLE",
                             "TASKDATA_DPD_ELEMENT_TABLE"};

    bool changed = false;
    const MachineDeviceIds first = FindOrCreateMachineDevices(machine, "Tractor 1", implement, "Boom", changed);
    EXPECT_TRUE(changed);
    EXPECT_NE(0, first.machineDeviceId);
    EXPECT_NE(0, first.implementDeviceId);
    // Nothing is stored before the commit, the references included.
    for (const char* table : kTables)
        EXPECT_EQ("0", Count(table)) << table;
    {
        TaskDataDatabaseAccessor accessor(Database());
        ASSERT_EQ(0u, accessor.CommitBatch());
    }
    EXPECT_EQ(std::to_string(first.machineDeviceId) + "|MACHINE TYPE|Tractor|0000000000000003|0000000000000000|00FF000000000000\n" +
                  std::to_string(first.implementDeviceId) + "|IMPLEMENT TYPE|Sprayer|0000000000000007|0000000000000000|00FF000000000000\n",
              Rows("SELECT ElementIdValue, Designator, SerialNumber, StructureLabel, WorkingSet, LocalizationLabel"
                   " FROM TASKDATA_DVC_ELEMENT_TABLE ORDER BY ElementIdValue DESC;"));
    EXPECT_EQ(std::to_string(first.machineDeviceId) + "|1|1|Tractor 1|0|0\n" +
                  std::to_string(first.implementDeviceId) + "|1|1|Boom|0|0\n",
              Rows("SELECT ParentIdValue, ElementObjectId, Type, Designator, ElementNumber, ParentObjectId"
                   " FROM TASKDATA_DET_ELEMENT_TABLE ORDER BY ElementIdValue DESC;"));
    EXPECT_EQ("1\n2\n", Rows("SELECT r.DeviceObjectId FROM TASKDATA_DOR_ELEMENT_TABLE r, TASKDATA_DET_ELEMENT_TABLE e"
                             " WHERE e.ElementIdValue = r.ParentIdValue AND e.Designator = 'Boom'"
                             " ORDER BY r.ElementIdValue DESC;"));
    EXPECT_EQ(std::to_string(first.implementDeviceId) + "|0000000000000074|1|1|16\n" + std::to_string(first.implementDeviceId) +
                  "|0000000000000077|2|1|16\n",
              Rows("SELECT ParentIdValue, DataDDI, ObjectId, Property, TriggerMethods FROM TASKDATA_DPD_ELEMENT_TABLE"
                   " ORDER BY ElementIdValue DESC;"));

    changed = false;
    const MachineDeviceIds second = FindOrCreateMachineDevices(machine, "Tractor 1", implement, "Boom", changed);
    EXPECT_FALSE(changed);
    EXPECT_EQ(first, second);
    {
        TaskDataDatabaseAccessor accessor(Database());
        ASSERT_EQ(0u, accessor.CommitBatch());
    }
    EXPECT_EQ("2", Count("TASKDATA_DVC_ELEMENT_TABLE"));
    EXPECT_EQ("2", Count("TASKDATA_DPD_ELEMENT_TABLE"));
}

TEST_F(TaskDocumentationWritesTest, ADeviceIsOnlyTakenWithItsLabelAndItsOneElementOfTheDesignator)
{
    bool changed = false;
    const MachineDeviceIds stored = FindOrCreateMachineDevices({3, "Tractor"}, "Tractor 1", {7, "Sprayer"}, "Boom", changed);
    {
        TaskDataDatabaseAccessor accessor(Database());
        ASSERT_EQ(0u, accessor.CommitBatch());
    }
    struct Case {
        const char* name;
        TypedDeviceName machine;
        const char* machineElement;
        TypedDeviceName implement;
        const char* implementElement;
        bool machineKept;
        bool implementKept;
    };
    const Case cases[] = {
        {"another machine label", {4, "Tractor"}, "Tractor 1", {7, "Sprayer"}, "Boom", false, true},
        {"another implement element", {3, "Tractor"}, "Tractor 1", {7, "Sprayer"}, "Bar", true, false},
        {"the names the other way round", {7, "Sprayer"}, "Boom", {3, "Tractor"}, "Tractor 1", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        changed = false;
        const MachineDeviceIds found =
            FindOrCreateMachineDevices(c.machine, c.machineElement, c.implement, c.implementElement, changed);
        EXPECT_TRUE(changed);
        EXPECT_EQ(c.machineKept, found.machineDeviceId == stored.machineDeviceId);
        EXPECT_EQ(c.implementKept, found.implementDeviceId == stored.implementDeviceId);
        TaskDataDatabaseAccessor accessor(Database());
        accessor.DiscardBatch();
    }
}

TEST_F(TaskDocumentationWritesTest, StopLatestTaskTimeStopsTheLatestTimeThatLoggedValues)
{
    const DateTime stop = At(2025, 5, 14, 17, 45, 12);
    const char* kStops = "SELECT ElementIdValue, Stop_Hour, Stop_Minute, Stop_Second FROM TASKDATA_TIM_ELEMENT_TABLE"
                         " WHERE Stop_Year <> '_QB_DB_N_D_' ORDER BY ElementIdValue DESC;";

    const std::int32_t withoutTimes = Task("Empty");
    Time(Task("Other"), At(2025, 5, 14, 8, 0, 0));
    StopLatestTaskTime(withoutTimes, stop);
    EXPECT_EQ("", Rows(kStops));

    // The latest effective time, with values, is the one stopped.
    const std::int32_t task = Task("Spraying");
    const std::int32_t early = Time(task, At(2025, 5, 14, 8, 0, 0));
    Logged(early, 116, 10);
    const std::int32_t latest = Time(task, At(2025, 5, 14, 9, 0, 0));
    Logged(latest, 116, 20);
    StopLatestTaskTime(task, stop);
    EXPECT_EQ(std::to_string(latest) + "|17|45|12\n", Rows(kStops));

    // A latest time without values: the later-started of those with values,
    // of whatever kind, and not an older one read after it.
    Run("UPDATE TASKDATA_TIM_ELEMENT_TABLE SET Stop_Year = '_QB_DB_N_D_';");
    const std::int32_t preliminary = Time(task, At(2025, 5, 14, 9, 30, 0), 2);
    Logged(preliminary, 116, 25);
    const std::int32_t older = Time(task, At(2025, 5, 14, 7, 0, 0));
    Logged(older, 116, 5);
    Time(task, At(2025, 5, 14, 10, 0, 0));
    StopLatestTaskTime(task, stop);
    EXPECT_EQ(std::to_string(preliminary) + "|17|45|12\n", Rows(kStops));

    // An effective time with values but without a start is never the latest.
    Run("UPDATE TASKDATA_TIM_ELEMENT_TABLE SET Stop_Year = '_QB_DB_N_D_';");
    TimeElement unstarted;
    unstarted.SetType(4);
    Store(unstarted, TASKDATA_TIM_ELEMENT_TYPE, 60, {TASKDATA_TSK_ELEMENT_TYPE, task});
    Logged(60, 116, 30);
    StopLatestTaskTime(task, stop);
    EXPECT_EQ(std::to_string(preliminary) + "|17|45|12\n", Rows(kStops));
}

TEST_F(TaskDocumentationWritesTest, WorkerCommentStatusAndTimeWrites)
{
    const std::int32_t task = Task("Spraying");
    AddWorkerAllocation(0, task);
    AddWorkerAllocation(-4, 0);
    EXPECT_EQ("0", Count("TASKDATA_WAN_ELEMENT_TABLE"));
    AddWorkerAllocation(-4, task);
    EXPECT_EQ("-4|1\n", Rows("SELECT w.WorkerIdRef_ID_VALUE, COUNT(a.ElementIdValue) FROM TASKDATA_WAN_ELEMENT_TABLE w"
                             " JOIN TASKDATA_ASP_ELEMENT_TABLE a ON a.ParentType = 43 AND a.ParentIdValue = w.ElementIdValue"
                             " AND a.Type = 4;"));
    EXPECT_EQ(-4, GetLatestTaskWorker(task));

    AddCommentAllocation("wet corner", task);
    EXPECT_EQ("wet corner", GetLatestComment(task));

    SetTaskStatus(task, 2);
    EXPECT_EQ("2", QueryCell(("SELECT Status FROM TASKDATA_TSK_ELEMENT_TABLE WHERE ElementIdValue = " +
                              std::to_string(task) + ";")
                                 .c_str()));

    const std::int32_t time = Time(task, At(2025, 5, 14, 8, 0, 0));
    const std::int32_t logged = Logged(time, 116, 10);
    DeleteTaskTime(time);
    EXPECT_EQ("0", Count("TASKDATA_TIM_ELEMENT_TABLE"));
    EXPECT_EQ("1", Count("TASKDATA_DLV_ELEMENT_TABLE", "ElementIdValue = " + std::to_string(logged)));
}

TEST_F(TaskDocumentationWritesTest, UpdateLoggedValueCachesTheValueOfTheLoggedDdi)
{
    const std::int32_t task = Task("Spraying");
    const std::int32_t time = Time(task, At(2025, 5, 14, 8, 0, 0));
    const std::int32_t area = Logged(time, 116, 10);
    UpdateLoggedValue(task, 12345, 116);
    UpdateLoggedValue(task, 99, 119);  // nothing logs it
    TaskDataDatabaseAccessor accessor(Database());
    EXPECT_EQ(12345, accessor.GetCachedDataLogValue(area));
    // Until the cache is flushed the table keeps the old total.
    TaskDataQueryResult result;
    ASSERT_EQ(0u, accessor.RunQuery("SELECT Value FROM TASKDATA_DLV_ELEMENT_TABLE;", &result));
    EXPECT_STREQ("10", result.Cell(1, 0));
    accessor.FreeResult(result.cells);
    EXPECT_EQ(0u, accessor.FlushDataLogValueCache());
}

}  // namespace
