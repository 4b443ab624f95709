#include <gtest/gtest.h>

#include <cstdio>

#include "ISOTaskData/TaskDataDatabaseAccessor.hpp"
#include "ISOTaskData/TaskDataSchema.hpp"
#include "ISOTaskData/TaskDataUnknownRows.hpp"
#include "TaskDataTestRoot.hpp"

namespace {

constexpr std::int32_t kFarm = 22;
constexpr std::int32_t kDataLogValue = 14;

class UnknownRowsTest : public TaskDataTest {
protected:
    void SetUp() override
    {
        TaskDataTest::SetUp();
        OpenWithTables();
    }

    static void AddUnknownAttribute(std::int32_t parentType)
    {
        TaskDataStatement insert;
        insert.Append("INSERT INTO ").Append(TASKDATA_UNKNOWN_ATTRIBUTE_TABLE);
        insert.Append(" (ParentId, ParentType, Name, Value ) VALUES (").AppendInteger(1).Append(", ");
        insert.AppendInteger(parentType).Append(", 'P', 'v');");
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        ASSERT_EQ(TASKDATA_DB_OK, accessor.RunQuery(insert, nullptr));
    }

    static bool MayHave(const char* table, std::int32_t parentType)
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        return TaskDataMayHaveUnknownRows(accessor, table, parentType);
    }
};

TEST_F(UnknownRowsTest, OnlyAnOpenScopeAnswersNoAndOnlyForTheUnknownTables)
{
    AddUnknownAttribute(kDataLogValue);
    EXPECT_TRUE(MayHave(TASKDATA_UNKNOWN_ATTRIBUTE_TABLE, kFarm));
    {
        const TaskDataUnknownRowsScope scope;
        EXPECT_FALSE(MayHave(TASKDATA_UNKNOWN_ATTRIBUTE_TABLE, kFarm));
        EXPECT_TRUE(MayHave(TASKDATA_UNKNOWN_ATTRIBUTE_TABLE, kDataLogValue));
        EXPECT_FALSE(MayHave(TASKDATA_UNKNOWN_ELEMENT_TABLE, kDataLogValue));
        EXPECT_TRUE(MayHave(TASKDATA_FRM_ELEMENT_TABLE, kFarm));
        {
            const TaskDataUnknownRowsScope inner;
            EXPECT_FALSE(MayHave(TASKDATA_UNKNOWN_ATTRIBUTE_TABLE, kFarm));
        }
        EXPECT_FALSE(MayHave(TASKDATA_UNKNOWN_ATTRIBUTE_TABLE, kFarm));
    }
    EXPECT_TRUE(MayHave(TASKDATA_UNKNOWN_ATTRIBUTE_TABLE, kFarm));
}

// Another thread may write while an export runs: what was learnt before
// must not hide the new row.
TEST_F(UnknownRowsTest, ARowWrittenWhileTheScopeIsOpenIsSeen)
{
    const TaskDataUnknownRowsScope scope;
    EXPECT_FALSE(MayHave(TASKDATA_UNKNOWN_ATTRIBUTE_TABLE, kFarm));
    AddUnknownAttribute(kFarm);
    EXPECT_TRUE(MayHave(TASKDATA_UNKNOWN_ATTRIBUTE_TABLE, kFarm));
}

// A file thrown away and made anew can reach the same count of changes.
TEST_F(UnknownRowsTest, AnotherFileWithAsManyChangesIsLookedAtAgain)
{
    const TaskDataUnknownRowsScope scope;
    const std::string changesBefore = QueryCell("SELECT total_changes();");
    AddUnknownAttribute(kDataLogValue);
    EXPECT_FALSE(MayHave(TASKDATA_UNKNOWN_ATTRIBUTE_TABLE, kFarm));
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        ASSERT_EQ(TASKDATA_DB_OK, accessor.Close());
    }
    std::remove(HostDatabasePath().c_str());
    OpenWithTables();
    ASSERT_EQ(changesBefore, QueryCell("SELECT total_changes();"));
    AddUnknownAttribute(kFarm);
    EXPECT_TRUE(MayHave(TASKDATA_UNKNOWN_ATTRIBUTE_TABLE, kFarm));
}

TEST_F(UnknownRowsTest, AClosedDatabaseIsNeverTakenAsEmpty)
{
    const TaskDataUnknownRowsScope scope;
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    ASSERT_EQ(TASKDATA_DB_OK, accessor.Close());
    EXPECT_TRUE(TaskDataMayHaveUnknownRows(accessor, TASKDATA_UNKNOWN_ELEMENT_TABLE, kFarm));
}

}  // namespace
