#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "ISOTaskData/TaskDataDatabaseAccessor.hpp"
#include "ISOTaskData/TaskDataEridMaps.hpp"
#include "ISOTaskData/TaskDataSchema.hpp"
#include "TaskDataTestRoot.hpp"

namespace {

constexpr std::int32_t kFarm = 22;
constexpr std::int32_t kCustomer = 12;
constexpr std::int32_t kTime = 38;

using ElementIdsTest = TaskDataTest;

TEST_F(ElementIdsTest, FarmsMadeOnTheDisplayCountDownAndAnImportedIdKeepsThemBelow)
{
    OpenWithTables();
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        EXPECT_EQ(-1, accessor.AllocateElementId(kFarm, true));
        EXPECT_EQ(-2, accessor.AllocateElementId(kFarm, true));
        // Counters are per kind.
        EXPECT_EQ(-1, accessor.AllocateElementId(kCustomer, false));
    }
    EXPECT_EQ("-3", QueryCell("SELECT FRM FROM TASKDATA_ISO_ELEMENT_ID_TABLE;"));
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        accessor.NoteImportedElementId(kFarm, -5);  // FRM-4
        accessor.SaveElementIdCounters();
        accessor.Close();
        accessor.ResetElementIdCounters();
    }
    OpenWithTables();
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    EXPECT_EQ(-7, accessor.AllocateElementId(kFarm, false));
}

TEST_F(ElementIdsTest, ImportedIdsLowerTheCounterOnlyWhenTheyReachIt)
{
    OpenWithTables();
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    for (std::int32_t id = 1; id <= 9; ++id)
        accessor.NoteImportedElementId(kCustomer, id);
    EXPECT_EQ(-1, accessor.AllocateElementId(kCustomer, false));
    accessor.NoteImportedElementId(kFarm, -1);
    EXPECT_EQ(-3, accessor.AllocateElementId(kFarm, false));
    // Types without a counter are left alone.
    accessor.NoteImportedElementId(TASKDATA_ROOT_ELEMENT_TYPE, -100);
    accessor.NoteImportedElementId(99, -100);
    EXPECT_EQ(0, accessor.AllocateElementId(TASKDATA_ROOT_ELEMENT_TYPE, false));
    EXPECT_EQ(0, accessor.AllocateElementId(0, false));
    EXPECT_EQ(0, accessor.AllocateElementId(47, false));
}

TEST_F(ElementIdsTest, OpeningLowersACounterBelowIdsTakenButNeverSaved)
{
    OpenWithTables();
    {
        // As if the program had stopped after storing a time of id -40 while
        // the counter row still said -1.
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        TaskDataStatement insert;
        insert.Append("INSERT INTO ").Append(TASKDATA_TIM_ELEMENT_TABLE).Append(" (ElementIdValue, ElementType) VALUES (");
        insert.AppendInteger(-40).Append(", ").AppendInteger(kTime).Append(");");
        ASSERT_EQ(TASKDATA_DB_OK, accessor.RunQuery(insert, nullptr));
        accessor.Close();
    }
    OpenWithTables();
    EXPECT_EQ("-41", QueryCell("SELECT TIM FROM TASKDATA_ISO_ELEMENT_ID_TABLE;"));
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    EXPECT_EQ(-41, accessor.AllocateElementId(kTime, false));
    EXPECT_EQ(-1, accessor.AllocateElementId(kFarm, false));
}

TEST_F(ElementIdsTest, ACounterAtTheEndOfTheRangeAnswersZeroInsteadOfWrapping)
{
    OpenWithTables();
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    const std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
    accessor.NoteImportedElementId(kFarm, lowest + 2);
    EXPECT_EQ(lowest, accessor.AllocateElementId(kFarm, true));
    EXPECT_EQ(0, accessor.AllocateElementId(kFarm, true));
    EXPECT_EQ(0, accessor.AllocateElementId(kFarm, false));
    accessor.NoteImportedElementId(kCustomer, lowest);
    EXPECT_EQ(0, accessor.AllocateElementId(kCustomer, false));

    // Used up stays used up across a reopen.
    accessor.Close();
    accessor.ResetElementIdCounters();
    ASSERT_EQ(TASKDATA_DB_OK, accessor.Open());
    accessor.EnsureElementIdCounters();
    EXPECT_EQ(0, accessor.AllocateElementId(kFarm, false));
}

TEST_F(ElementIdsTest, LoadingNeedsExactlyOneIdRow)
{
    OpenWithTables();
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    ASSERT_EQ(TASKDATA_DB_OK, accessor.RunQuery("UPDATE TASKDATA_ISO_ELEMENT_ID_TABLE SET TSK = -5;", nullptr));
    EXPECT_TRUE(accessor.LoadElementIdCounters());
    EXPECT_EQ(-5, accessor.AllocateElementId(37, false));

    ASSERT_EQ(TASKDATA_DB_OK, accessor.RunQuery("INSERT INTO TASKDATA_ISO_ELEMENT_ID_TABLE (Id, TSK) VALUES (2, -50);", nullptr));
    EXPECT_FALSE(accessor.LoadElementIdCounters());
    EXPECT_EQ(-6, accessor.AllocateElementId(37, false));
    ASSERT_EQ(TASKDATA_DB_OK, accessor.RunQuery("DELETE FROM TASKDATA_ISO_ELEMENT_ID_TABLE;", nullptr));
    EXPECT_FALSE(accessor.LoadElementIdCounters());

    // Closed: nothing is read or written, and a taken id stays taken.
    accessor.Close();
    EXPECT_FALSE(accessor.LoadElementIdCounters());
    EXPECT_EQ(-7, accessor.AllocateElementId(37, true));
    EXPECT_EQ(-8, accessor.AllocateElementId(37, true));
}

TEST_F(ElementIdsTest, EridMapsFindTheLastKeyOfAnIdAndLookUpIdsByKey)
{
    const BDC_ERID a = BDC_ERID::FromWords(1, 0, 0, 0);
    const BDC_ERID b = BDC_ERID::FromWords(2, 0, 0, 0);
    MapFarmErid(a, -1);
    MapFarmErid(b, -1);
    MapCustomerErid(a, -4);
    MapFieldErid(b, 7);
    EXPECT_EQ(b, FindFarmErid(-1));
    EXPECT_TRUE(FindFarmErid(-2).IsUndefined());
    EXPECT_EQ(a, FindCustomerErid(-4));
    EXPECT_EQ(b, FindFieldErid(7));
    EXPECT_EQ(-1, LookupFarmId(a));
    EXPECT_EQ(-4, LookupCustomerId(a));
    EXPECT_EQ(0, LookupCustomerId(b));
    EXPECT_EQ(7, LookupPartfieldId(b));
    MapFarmErid(b, -9);
    EXPECT_EQ(a, FindFarmErid(-1));
    ClearEridMaps();
    EXPECT_TRUE(FindFarmErid(-1).IsUndefined());
    EXPECT_TRUE(FindCustomerErid(-4).IsUndefined());
    EXPECT_EQ(0, LookupPartfieldId(b));
}

}  // namespace
