#include <vector>

#include "AccessorTestSupport.hpp"
#include "ISOTaskData/TaskElement.hpp"
#include "ISOTaskData/TimeElement.hpp"

namespace {

class TaskRecordsTest : public AccessorTest {
protected:
    void StoreTask(std::int32_t id, const char* designator, std::int32_t customer, std::int32_t farm,
                   std::int32_t partfield)
    {
        TaskElement task;
        task.SetDesignator(designator);
        task.SetStatus(1);
        task.SetCustomerIdRef(TASKDATA_CTR_ELEMENT_TYPE, customer);
        task.SetFarmIdRef(TASKDATA_FRM_ELEMENT_TYPE, farm);
        task.SetPartfieldIdRef(TASKDATA_PFD_ELEMENT_TYPE, partfield);
        Store(task, TASKDATA_TSK_ELEMENT_TYPE, id);
    }

    void StoreTime(std::int32_t id, std::int32_t task, std::int32_t type, const DateTime* start)
    {
        TimeElement time;
        if (start != nullptr)
            time.SetStart(*start);
        time.SetType(type);
        Store(time, TASKDATA_TIM_ELEMENT_TYPE, id, {TASKDATA_TSK_ELEMENT_TYPE, task});
    }

    std::string TaskReferences(std::int32_t task)
    {
        return Rows("SELECT CustomerIdRef_ID_VALUE, CustomerIdRef_TYPE, FarmIdRef_ID_VALUE, FarmIdRef_TYPE, "
                    "PartfieldIdRef_ID_VALUE, PartfieldIdRef_TYPE FROM TASKDATA_TSK_ELEMENT_TABLE WHERE ElementIdValue = " +
                    std::to_string(task) + ";");
    }
};

// The task of the designator found for a selection: its own references, or
// less specific ones, in which case the caller fills them in.
TEST_F(TaskRecordsTest, AMatchingTaskIsAsSpecificAsTheSelectionOrLess)
{
    struct Case {
        std::int32_t stored[3];
        std::int32_t wanted[3];
        bool found;
        bool needsUpdate;
    };
    const Case cases[] = {
        {{0, 7, 9}, {5, 7, 9}, true, true},
        {{5, 7, 9}, {5, 7, 9}, true, false},
        {{5, 0, 9}, {5, 7, 9}, false, false},
        {{0, 0, 9}, {5, 7, 9}, true, true},
        {{0, 0, 0}, {5, 7, 9}, true, true},
        {{0, 0, 0}, {0, 0, 9}, true, true},
        {{0, 0, 9}, {0, 0, 9}, true, false},
        {{0, 0, 0}, {0, 0, 0}, true, false},
        {{0, 7, 9}, {0, 7, 9}, true, false},
        {{0, 7, 8}, {5, 7, 9}, false, false},
        {{6, 7, 9}, {5, 7, 9}, false, false},
    };
    for (const Case& c : cases) {
        Run("DELETE FROM TASKDATA_TSK_ELEMENT_TABLE;");
        StoreTask(4, "Harvest", c.stored[0], c.stored[1], c.stored[2]);
        StoreTask(5, "Sowing", c.wanted[0], c.wanted[1], c.wanted[2]);
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        bool needsUpdate = !c.needsUpdate;
        EXPECT_EQ(c.found ? 4 : 0, accessor.FindMatchingTask("Harvest", c.wanted[0], c.wanted[1], c.wanted[2], needsUpdate))
            << c.stored[0] << c.stored[1] << c.stored[2] << " for " << c.wanted[0] << c.wanted[1] << c.wanted[2];
        EXPECT_EQ(c.needsUpdate, needsUpdate)
            << c.stored[0] << c.stored[1] << c.stored[2] << " for " << c.wanted[0] << c.wanted[1] << c.wanted[2];
    }
}

TEST_F(TaskRecordsTest, ATaskMadeWithoutFarmIsFoundForOneAndNeedsItsReferences)
{
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    const std::int32_t task = accessor.NewTask("O'Brien's field", 0, 0, 0);
    bool needsUpdate = false;
    EXPECT_EQ(task, accessor.FindMatchingTask("O'Brien's field", 0, 7, 9, needsUpdate));
    EXPECT_TRUE(needsUpdate);
    EXPECT_EQ(0, accessor.FindMatchingTask("O''Brien''s field", 0, 7, 9, needsUpdate));
    EXPECT_FALSE(needsUpdate);
}

TEST_F(TaskRecordsTest, TaskReferencesAreWrittenWithTheirTypesAndSingleOnesOnlyWhenGiven)
{
    StoreTask(4, "Harvest", 5, 7, 9);
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        accessor.SetTaskReferences(4, 6, 0, 8);
    }
    EXPECT_EQ("6|12|0|22|8|29\n", TaskReferences(4));
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        accessor.SetTaskFarm(4, 0);
        accessor.SetTaskCustomer(0, 4);
        accessor.SetTaskPartfield(4, 0);
    }
    EXPECT_EQ("6|12|0|22|8|29\n", TaskReferences(4));
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        accessor.SetTaskFarm(4, -3);
        accessor.SetTaskCustomer(-2, 4);
        accessor.SetTaskPartfield(4, -1);
        accessor.SetTaskStatus(4, 3);
    }
    EXPECT_EQ("-2|12|-3|22|-1|29\n", TaskReferences(4));
    EXPECT_EQ("3\n", Rows("SELECT Status FROM TASKDATA_TSK_ELEMENT_TABLE WHERE ElementIdValue = 4;"));
}

// One preliminary time per task, from the first start of recording to the
// last stop.
TEST_F(TaskRecordsTest, ThePreliminaryTimeIsMadeOnceAndOnlyItsStopChanges)
{
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    accessor.EnsurePreliminaryTime(-1, At(2026, 4, 3, 7, 15, 0));
    accessor.EnsurePreliminaryTime(-1, At(2026, 4, 3, 9, 0, 0));
    accessor.SetPreliminaryTimeStop(-1, At(2026, 4, 3, 10, 20, 7));
    accessor.EnsurePreliminaryTime(-2, At(2026, 4, 4, 6, 0, 0));
    const std::unique_ptr<TimeElement> time = accessor.GetPreliminaryTimeElement(-1);
    ASSERT_NE(nullptr, time);
    EXPECT_EQ(2, time->GetType());
    EXPECT_EQ(7, time->GetStart().value.GetLocalHour());
    EXPECT_EQ(15, time->GetStart().value.GetLocalMinute());
    ASSERT_TRUE(time->GetStop().isSet);
    EXPECT_EQ(7, time->GetStop().value.GetLocalSecond());
    TaskDataQueryResult result;
    ASSERT_EQ(TASKDATA_DB_OK,
              accessor.RunQuery("SELECT ParentIdValue, Start_Hour, Start_Minute, Stop_Year, Stop_Hour, Stop_Minute, "
                                "Stop_Second FROM TASKDATA_TIM_ELEMENT_TABLE ORDER BY ElementIdValue DESC;",
                                &result));
    ASSERT_EQ(2, result.rowCount);
    const char* expected[] = {"-1", "7", "15", "2026", "10", "20", "7"};
    for (int column = 0; column < 7; ++column)
        EXPECT_STREQ(expected[column], result.Cell(1, column)) << column;
    EXPECT_STREQ("_QB_DB_N_D_", result.Cell(2, 3));
    accessor.FreeResult(result.cells);
}

TEST_F(TaskRecordsTest, APreliminaryTimeIsReadOnlyWhenItIsTheTasksOnlyOne)
{
    const DateTime start = At(2026, 4, 3, 7, 15, 0);
    StoreTime(3, -1, 2, &start);
    StoreTime(4, -1, 2, &start);
    StoreTime(5, -2, 4, &start);
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    EXPECT_EQ(nullptr, accessor.GetPreliminaryTimeElement(-1));
    EXPECT_EQ(nullptr, accessor.GetPreliminaryTimeElement(-2));
}

TEST_F(TaskRecordsTest, OnlyTimesMadeOnTheDisplayAreDeleted)
{
    const DateTime start = At(2026, 4, 3, 7, 15, 0);
    StoreTime(12, -1, 4, &start);
    StoreTime(-3, -1, 4, &start);
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        accessor.DeleteTimeElement(12);
        accessor.DeleteTimeElement(0);
    }
    EXPECT_EQ("-3\n12\n", Rows("SELECT ElementIdValue FROM TASKDATA_TIM_ELEMENT_TABLE ORDER BY ElementIdValue;"));
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        accessor.DeleteTimeElement(-3);
    }
    EXPECT_EQ("12\n", Rows("SELECT ElementIdValue FROM TASKDATA_TIM_ELEMENT_TABLE;"));
}

// Starts compare field by field, latest first; a start never given (the
// empty marker, a text) sorts before every date.
TEST_F(TaskRecordsTest, TheLatestEffectiveTimeIsTheOneThatStartedLast)
{
    const std::vector<std::pair<std::int32_t, DateTime>> starts = {
        {-1, At(2026, 4, 3, 7, 15, 30)},
        {-2, At(2026, 4, 3, 7, 15, 31)},
        {-3, At(2025, 12, 31, 23, 59, 59)},
    };
    for (const auto& [id, start] : starts)
        StoreTime(id, -1, 4, &start);
    const DateTime later = At(2026, 4, 3, 8, 0, 0);
    StoreTime(-4, -1, 2, &later);
    StoreTime(-5, -2, 4, &later);
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        EXPECT_EQ(-2, accessor.GetLatestEffectiveTimeId(-1));
        const std::unique_ptr<TimeElement> latest = accessor.GetLatestEffectiveTimeElement(-1);
        ASSERT_NE(nullptr, latest);
        EXPECT_EQ(-2, latest->GetElementId().id);
        EXPECT_EQ(0, accessor.GetLatestEffectiveTimeId(-3));
        EXPECT_EQ(nullptr, accessor.GetLatestEffectiveTimeElement(-3));
        accessor.SetTimeStop(-2, At(2026, 4, 3, 9, 30, 8));
    }
    EXPECT_EQ("2026|4|3|9|30|8\n", Rows("SELECT Stop_Year, Stop_Month, Stop_Day, Stop_Hour, Stop_Minute, Stop_Second "
                                        "FROM TASKDATA_TIM_ELEMENT_TABLE WHERE ElementIdValue = -2;"));
    StoreTime(-6, -1, 4, nullptr);
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    EXPECT_EQ(-6, accessor.GetLatestEffectiveTimeId(-1));
    const std::unique_ptr<TimeElement> unstarted = accessor.GetLatestEffectiveTimeElement(-1);
    ASSERT_NE(nullptr, unstarted);
    EXPECT_EQ(-6, unstarted->GetElementId().id);
    EXPECT_FALSE(unstarted->GetStart().isSet);
}

TEST_F(TaskRecordsTest, TheLatestProductAllocationIsTheOneWhoseStampStartedLast)
{
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    EXPECT_EQ((TaskDataProductAllocation{0, 0}), accessor.GetLatestProductAllocation(-1));
    // An allocation without a stamp is not a current one.
    ASSERT_EQ(TASKDATA_DB_OK, accessor.RunQuery("INSERT INTO TASKDATA_PAN_ELEMENT_TABLE (ElementIdValue, ElementType, "
                                                "ParentIdValue, ParentType, ProductIdRef_ID_VALUE, ProductIdRef_TYPE) "
                                                "VALUES (7, 35, -1, 37, 3, 34);",
                                                nullptr));
    EXPECT_EQ((TaskDataProductAllocation{0, 0}), accessor.GetLatestProductAllocation(-1));
    accessor.NewProductAllocation(-4, 10, -1, -1, At(2026, 4, 3, 7, 15, 30), 0);
    accessor.NewProductAllocation(-5, 10, -1, -1, At(2026, 4, 3, 7, 15, 31), 0);
    accessor.NewProductAllocation(-6, 10, -1, -1, At(2026, 4, 3, 7, 15, 29), 0);
    accessor.NewProductAllocation(-7, 10, -1, -2, At(2026, 4, 4, 7, 0, 0), 0);
    EXPECT_EQ((TaskDataProductAllocation{-2, -5}), accessor.GetLatestProductAllocation(-1));
    EXPECT_EQ((TaskDataProductAllocation{-4, -7}), accessor.GetLatestProductAllocation(-2));
}

TEST_F(TaskRecordsTest, WhileTheDatabaseIsClosedNothingIsFoundAndNothingChanges)
{
    StoreTask(4, "Harvest", 0, 0, 0);
    Close();
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        bool needsUpdate = true;
        EXPECT_EQ(0, accessor.FindMatchingTask("Harvest", 5, 7, 9, needsUpdate));
        EXPECT_FALSE(needsUpdate);
        accessor.SetTaskReferences(4, 1, 2, 3);
        accessor.EnsurePreliminaryTime(4, At(2026, 4, 3, 7, 15, 30));
        EXPECT_EQ((TaskDataProductAllocation{0, 0}), accessor.GetLatestProductAllocation(4));
    }
    Reopen();
    EXPECT_EQ("0|12|0|22|0|29\n", TaskReferences(4));
    EXPECT_EQ("0\n", Rows("SELECT COUNT(*) FROM TASKDATA_TIM_ELEMENT_TABLE;"));
}

}  // namespace
