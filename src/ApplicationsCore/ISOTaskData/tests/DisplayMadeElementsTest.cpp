#include <functional>
#include <vector>

#include "AccessorTestSupport.hpp"
#include "ISOTaskData/DeviceElement.hpp"
#include "ISOTaskData/TaskDataSchema.hpp"

namespace {

using DisplayMadeElementsTest = AccessorTest;

TEST_F(DisplayMadeElementsTest, TasksGetNegativeIdsCountingDownAndTheCounterIsSaved)
{
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    EXPECT_EQ(-1, accessor.NewTask("First", 0, 0, 0));
    EXPECT_EQ(-2, accessor.NewTask("Second", 0, 0, 0));
    TaskDataQueryResult result;
    ASSERT_EQ(TASKDATA_DB_OK, accessor.RunQuery("SELECT TSK FROM TASKDATA_ISO_ELEMENT_ID_TABLE;", &result));
    EXPECT_STREQ("-3", result.Cell(1, 0));
    accessor.FreeResult(result.cells);
}

// A task made without customer, farm or partfield still names their kinds,
// with id 0: it counts as having none of them.
TEST_F(DisplayMadeElementsTest, ATaskStoresItsThreeReferencesWithTheirTypesAlsoForIdZero)
{
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        accessor.NewTask("Sowing", 0, 0, 0);
        accessor.NewTask("Rolling", 3, -4, 5);
    }
    EXPECT_EQ("-1|24|1|Sowing|0|12|0|22|0|29|0|0|1\n"
              "-2|24|1|Rolling|3|12|-4|22|5|29|0|0|1\n",
              Rows("SELECT ElementIdValue, ParentType, ParentIdValue, Designator, CustomerIdRef_ID_VALUE, "
                   "CustomerIdRef_TYPE, FarmIdRef_ID_VALUE, FarmIdRef_TYPE, PartfieldIdRef_ID_VALUE, PartfieldIdRef_TYPE, "
                   "ResponsibleWorkerIdRef_ID_VALUE, ResponsibleWorkerIdRef_TYPE, Status FROM TASKDATA_TSK_ELEMENT_TABLE "
                   "ORDER BY ElementIdValue DESC;"));
}

TEST_F(DisplayMadeElementsTest, ProductsWithoutGroupAndPresentationsWithoutUnitLeaveThemUnset)
{
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        const std::int32_t group = accessor.NewProductGroup("Fertiliser", 1);
        EXPECT_EQ(-1, group);
        accessor.NewProduct("Urea", 0);
        accessor.NewProduct("Lime", group);
        accessor.NewValuePresentation(0, 0.001, 3, "");
        accessor.NewValuePresentation(-5, 0.1, 1, "kg/ha");
    }
    EXPECT_EQ("-1|Fertiliser|1\n", Rows("SELECT ElementIdValue, Designator, ProductType FROM TASKDATA_PGP_ELEMENT_TABLE;"));
    EXPECT_EQ("-1|Urea|0|0\n-2|Lime|-1|36\n",
              Rows("SELECT ElementIdValue, Designator, ProductGroupIdRef_ID_VALUE, ProductGroupIdRef_TYPE FROM "
                   "TASKDATA_PDT_ELEMENT_TABLE ORDER BY ElementIdValue DESC;"));
    EXPECT_EQ("-1|0|0.001|3|_QB_DB_N_D_\n-2|-5|0.1|1|kg/ha\n",
              Rows("SELECT ElementIdValue, Offset, Scale, NumberOfDecimals, UnitDesignator FROM "
                   "TASKDATA_VPN_ELEMENT_TABLE ORDER BY ElementIdValue DESC;"));
}

// Each creator on a closed database: nothing stored, 0 answered, and its
// kind's id used up all the same, so that it never names two elements.
TEST_F(DisplayMadeElementsTest, OnAClosedDatabaseACreatorAnswersZeroAndItsIdIsGone)
{
    using Creator = std::function<std::int32_t(TaskDataDatabaseAccessor&)>;
    const DateTime start = At(2026, 5, 1, 8, 0, 0);
    const std::vector<std::pair<std::int32_t, Creator>> creators = {
        {TASKDATA_TSK_ELEMENT_TYPE, [](auto& a) { return a.NewTask("Spraying", 0, 0, 0); }},
        {TASKDATA_WKR_ELEMENT_TYPE, [](auto& a) { return a.NewWorker("Smith"); }},
        {TASKDATA_PGP_ELEMENT_TYPE, [](auto& a) { return a.NewProductGroup("Seed", 1); }},
        {TASKDATA_PDT_ELEMENT_TYPE, [](auto& a) { return a.NewProduct("Wheat", 0); }},
        {TASKDATA_VPN_ELEMENT_TYPE, [](auto& a) { return a.NewValuePresentation(0, 1.0, 0, "ha"); }},
        {TASKDATA_DOR_ELEMENT_TYPE, [](auto& a) { return a.NewDeviceObjectReference(-1, 1); }},
        {TASKDATA_TIM_ELEMENT_TYPE, [&](auto& a) { return a.NewTime(-1, start, 4); }},
        {TASKDATA_DLV_ELEMENT_TYPE, [](auto& a) { return a.NewDataLogValue(-1, -1, 116, 5, true); }},
        {TASKDATA_DVC_ELEMENT_TYPE, [](auto& a) { return a.NewDevice("SN", 0, 1, true); }},
        {TASKDATA_DET_ELEMENT_TYPE, [](auto& a) { return a.NewDeviceElement("Boom", -1, false); }},
        {TASKDATA_DPD_ELEMENT_TYPE, [](auto& a) { return a.NewDeviceProcessData(-1, 119, 2, 1, 16, false); }},
    };
    Close();
    for (const auto& [type, create] : creators) {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        EXPECT_EQ(0, create(accessor)) << type;
        EXPECT_EQ(-2, accessor.AllocateElementId(type, false)) << type;
    }
    Reopen();
    for (const auto& [type, create] : creators)
        EXPECT_EQ("0", Rows(std::string("SELECT COUNT(*) FROM ") + TaskDataTableName(type) + ";").substr(0, 1)) << type;
}

TEST_F(DisplayMadeElementsTest, ADeviceAllocationNeedsAKnownDeviceWithAWorkingSetName)
{
    {
        DeviceElement unnamed;
        unnamed.SetDesignator("Old console");
        Store(unnamed, TASKDATA_DVC_ELEMENT_TYPE, 7);
    }
    const DateTime start = At(2026, 5, 1, 8, 30, 15);
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    EXPECT_FALSE(accessor.NewDeviceAllocation(7, -1, start, true));
    EXPECT_FALSE(accessor.NewDeviceAllocation(12, -1, start, true));
    const std::int32_t device = accessor.NewDevice("SN 42", 1, 9, true);
    EXPECT_TRUE(accessor.NewDeviceAllocation(device, -1, start, true));
    // Queued: stored with the next commit.
    EXPECT_TRUE(accessor.NewDeviceAllocation(device, -1, At(2026, 5, 1, 9, 0, 0), false));
    ASSERT_EQ(TASKDATA_DB_OK, accessor.CommitBatch());
    TaskDataQueryResult result;
    ASSERT_EQ(TASKDATA_DB_OK,
              accessor.RunQuery("SELECT ElementIdValue, ParentIdValue, WorkingSetNAMEValue, DeviceIdRef_ID_VALUE, "
                                "DeviceIdRef_TYPE FROM TASKDATA_DAN_ELEMENT_TABLE ORDER BY ElementIdValue DESC;",
                                &result));
    ASSERT_EQ(2, result.rowCount);
    EXPECT_STREQ("-1", result.Cell(1, 0));
    EXPECT_STREQ("0000000000000000", result.Cell(1, 2));
    EXPECT_EQ(std::to_string(device), result.Cell(1, 3));
    EXPECT_STREQ("15", result.Cell(1, 4));
    accessor.FreeResult(result.cells);
    ASSERT_EQ(TASKDATA_DB_OK,
              accessor.RunQuery("SELECT ParentIdValue, ParentType, Start_Year, Start_Month, Start_Day, Start_Hour, "
                                "Start_Minute, Start_Second, Type FROM TASKDATA_ASP_ELEMENT_TABLE ORDER BY "
                                "ElementIdValue DESC;",
                                &result));
    ASSERT_EQ(2, result.rowCount);
    const char* expected[] = {"-1", "16", "2026", "5", "1", "8", "30", "15", "4"};
    for (int column = 0; column < 9; ++column)
        EXPECT_STREQ(expected[column], result.Cell(1, column)) << column;
    EXPECT_STREQ("-2", result.Cell(2, 0));
    EXPECT_STREQ("9", result.Cell(2, 5));
    accessor.FreeResult(result.cells);
}

// The stamp goes under the allocation only once the allocation is stored.
TEST_F(DisplayMadeElementsTest, AnAllocationThatIsNotStoredGetsNoStamp)
{
    struct Case {
        const char* refusedTable;  // a trigger refuses inserts into it
        std::function<void(TaskDataDatabaseAccessor&)> allocate;
        std::int32_t stampParentType;
    };
    const Case cases[] = {
        {"", [](auto& a) { a.NewCommentAllocation("Wet headland", -1); }, TASKDATA_CAN_ELEMENT_TYPE},
        {"TASKDATA_CAN_ELEMENT_TABLE", [](auto& a) { a.NewCommentAllocation("Wet headland", -1); },
         TASKDATA_CAN_ELEMENT_TYPE},
        {"", [](auto& a) { a.NewWorkerAllocation(-1, -3); }, TASKDATA_WAN_ELEMENT_TYPE},
        {"TASKDATA_WAN_ELEMENT_TABLE", [](auto& a) { a.NewWorkerAllocation(-1, -3); }, TASKDATA_WAN_ELEMENT_TYPE},
        {"", [](auto& a) { a.NewProductAllocation(-2, 5, -1, -1, At(2026, 5, 1, 8, 0, 0), 0); },
         TASKDATA_PAN_ELEMENT_TYPE},
        {"TASKDATA_PAN_ELEMENT_TABLE",
         [](auto& a) { a.NewProductAllocation(-2, 5, -1, -1, At(2026, 5, 1, 8, 0, 0), 0); },
         TASKDATA_PAN_ELEMENT_TYPE},
    };
    for (const Case& c : cases) {
        Run("DELETE FROM TASKDATA_ASP_ELEMENT_TABLE;");
        Run("DROP TRIGGER IF EXISTS Refuse;");
        const bool refused = c.refusedTable[0] != '\0';
        if (refused)
            Run(std::string("CREATE TRIGGER Refuse BEFORE INSERT ON ") + c.refusedTable +
                " BEGIN SELECT RAISE(ABORT, 'refused'); END;");
        {
            TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
            c.allocate(accessor);
        }
        EXPECT_EQ(refused ? "0\n" : "1\n",
                  Rows("SELECT COUNT(*) FROM TASKDATA_ASP_ELEMENT_TABLE WHERE ParentType = " +
                       std::to_string(c.stampParentType) + ";"))
            << c.stampParentType << " " << c.refusedTable;
    }
}

TEST_F(DisplayMadeElementsTest, RecordingElementsStoreWhatTheyAreGiven)
{
    ElementRef built;
    TaskDataStatement insert;
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        const std::int32_t machine = accessor.NewDevice("KX3-0042", 0, 3, false);
        const std::int32_t implement = accessor.NewDevice("SPR-7", 1, 4, false);
        accessor.NewDevice("Other", 2, 5, false);
        const std::int32_t element = accessor.NewDeviceElement("Boom", implement, false);
        accessor.NewDeviceProcessData(implement, 116, 1, 1, 16, false);
        ASSERT_EQ(TASKDATA_DB_OK, accessor.CommitBatch());
        EXPECT_EQ(-1, machine);
        EXPECT_EQ(-1, accessor.NewDeviceObjectReference(element, 2));
        EXPECT_EQ(-1, accessor.NewEffectiveTime(-6, At(2026, 6, 2, 14, 5, 9)));
        accessor.BuildNewDataLogValue(-1, element, 119, -7, false, &insert, built);
        accessor.NewProductAllocation(-2, 1500, -3, -6, At(2026, 6, 2, 14, 5, 9), 1);
    }
    EXPECT_EQ((ElementRef{TASKDATA_DLV_ELEMENT_TYPE, -1}), built);
    EXPECT_EQ("INSERT INTO TASKDATA_DLV_ELEMENT_TABLE VALUES (-1, 14, -1, 38, '0000000000000077', -7, -1, 17, "
              "'_QB_DB_N_D_', '_QB_DB_N_D_', '_QB_DB_N_D_');",
              RenderSqlLiteral(insert));
    EXPECT_EQ("", Rows("SELECT * FROM TASKDATA_DLV_ELEMENT_TABLE;"));
    // No language, the reserved byte of the localization label all ones.
    EXPECT_EQ("-1|MACHINE TYPE|0000000000000000|KX3-0042|0000000000000003|00FF000000000000\n"
              "-2|IMPLEMENT TYPE|0000000000000000|SPR-7|0000000000000004|00FF000000000000\n"
              "-3|_QB_DB_N_D_|0000000000000000|Other|0000000000000005|00FF000000000000\n",
              Rows("SELECT ElementIdValue, Designator, WorkingSet, SerialNumber, StructureLabel, LocalizationLabel "
                   "FROM TASKDATA_DVC_ELEMENT_TABLE ORDER BY ElementIdValue DESC;"));
    EXPECT_EQ("-1|15|-2|1|1|Boom|0|0\n",
              Rows("SELECT ElementIdValue, ParentType, ParentIdValue, ElementObjectId, Type, Designator, "
                   "ElementNumber, ParentObjectId FROM TASKDATA_DET_ELEMENT_TABLE;"));
    EXPECT_EQ("-2|1|0000000000000074|1|16\n",
              Rows("SELECT ParentIdValue, ObjectId, DataDDI, Property, TriggerMethods FROM TASKDATA_DPD_ELEMENT_TABLE;"));
    EXPECT_EQ("17|-1|2\n", Rows("SELECT ParentType, ParentIdValue, DeviceObjectId FROM TASKDATA_DOR_ELEMENT_TABLE;"));
    EXPECT_EQ("37|-6|2026|6|2|14|5|9|4\n",
              Rows("SELECT ParentType, ParentIdValue, Start_Year, Start_Month, Start_Day, Start_Hour, Start_Minute, "
                   "Start_Second, Type FROM TASKDATA_TIM_ELEMENT_TABLE;"));
    EXPECT_EQ("-6|-2|34|0000000000000001|1500|-3|41\n",
              Rows("SELECT ParentIdValue, ProductIdRef_ID_VALUE, ProductIdRef_TYPE, AmountDDI, AmountValue, "
                   "ValuePresentationIdRef_ID_VALUE, ValuePresentationIdRef_TYPE FROM TASKDATA_PAN_ELEMENT_TABLE;"));
}

}  // namespace
