#include <gtest/gtest.h>

#include <string>

#include "ISOTaskData/TaskDataDatabaseAccessor.hpp"
#include "ISOTaskData/TaskDataSchema.hpp"
#include "TaskDataTestRoot.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/OutputCapture.hpp"

namespace {

class StatementBatchTest : public TaskDataTest {
protected:
    void SetUp() override
    {
        TaskDataTest::SetUp();
        // Opened without the table batch, so the queue's counter is still at
        // its start (0) as after a close.
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        ASSERT_EQ(TASKDATA_DB_OK, accessor.Open());
        ASSERT_EQ(TASKDATA_DB_OK, accessor.RunQuery("CREATE TABLE T (N INTEGER PRIMARY KEY);", nullptr));
    }

    // Queues INSERT n for n = from .. to.
    static void QueueInserts(TaskDataDatabaseAccessor& accessor, int from, int to)
    {
        for (int n = from; n <= to; ++n) {
            TaskDataStatement insert;
            insert.Append("INSERT INTO T VALUES (").AppendInteger(n).Append(");");
            accessor.QueueStatement(std::move(insert));
        }
    }

    std::string Rows() { return QueryCell("SELECT COUNT(*) FROM T;"); }
};

TEST_F(StatementBatchTest, TheCallAfterAThousandAndOneCommitsThemAndKeepsItsOwn)
{
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        QueueInserts(accessor, 1, 1001);
    }
    EXPECT_EQ("0", Rows());
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        QueueInserts(accessor, 1002, 1002);
    }
    EXPECT_EQ("1001", Rows());
    EXPECT_EQ("", QueryCell("SELECT N FROM T WHERE N = 1002;"));
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        EXPECT_EQ(TASKDATA_DB_OK, accessor.CommitBatch());
    }
    EXPECT_EQ("1002", Rows());
}

TEST_F(StatementBatchTest, AnExplicitCommitLeavesTheCounterRunning)
{
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    QueueInserts(accessor, 1, 300);
    ASSERT_EQ(TASKDATA_DB_OK, accessor.CommitBatch());
    // The counter still stands at 300: after 701 more, the 702nd commits them.
    QueueInserts(accessor, 301, 1001);
    TaskDataQueryResult result;
    accessor.RunQuery("SELECT COUNT(*) FROM T;", &result);
    EXPECT_STREQ("300", result.Cell(1, 0));
    accessor.FreeResult(result.cells);
    QueueInserts(accessor, 1002, 1002);
    accessor.RunQuery("SELECT COUNT(*) FROM T;", &result);
    EXPECT_STREQ("1001", result.Cell(1, 0));
    accessor.FreeResult(result.cells);
}

TEST_F(StatementBatchTest, AFailingStatementRollsItsBatchBackAndTheNextBatchCommits)
{
    testsupport::OutputCapture output;
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    QueueInserts(accessor, 1, 3);
    QueueInserts(accessor, 2, 2);  // the key exists
    QueueInserts(accessor, 4, 4);
    EXPECT_EQ(TASKDATA_DB_SQL_ERROR, accessor.CommitBatch());
    EXPECT_TRUE(output.Contains("Request String - INSERT INTO T VALUES (2);")) << output.Text();

    TaskDataQueryResult result;
    accessor.RunQuery("SELECT COUNT(*) FROM T;", &result);
    EXPECT_STREQ("0", result.Cell(1, 0));
    accessor.FreeResult(result.cells);

    QueueInserts(accessor, 10, 12);
    EXPECT_EQ(TASKDATA_DB_OK, accessor.CommitBatch());
    accessor.RunQuery("SELECT COUNT(*) FROM T;", &result);
    EXPECT_STREQ("3", result.Cell(1, 0));
    accessor.FreeResult(result.cells);
    // In the file for another connection, not inside a transaction left open.
    EXPECT_EQ("3\n", RunPython("import sqlite3, sys\n"
                                "print(sqlite3.connect(sys.argv[1]).execute('SELECT COUNT(*) FROM T').fetchone()[0])\n",
                                "'" + HostDatabasePath() + "'"));
}

TEST_F(StatementBatchTest, ABatchNestsInsideATransactionTheCallerBegan)
{
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    ASSERT_EQ(TASKDATA_DB_OK, accessor.RunQuery("BEGIN TRANSACTION;", nullptr));
    QueueInserts(accessor, 1, 2);
    EXPECT_EQ(TASKDATA_DB_OK, accessor.CommitBatch());
    ASSERT_EQ(TASKDATA_DB_OK, accessor.RunQuery("ROLLBACK TRANSACTION;", nullptr));
    TaskDataQueryResult result;
    accessor.RunQuery("SELECT COUNT(*) FROM T;", &result);
    EXPECT_STREQ("0", result.Cell(1, 0));
    accessor.FreeResult(result.cells);
}

TEST_F(StatementBatchTest, NothingQueuedBeforeACloseReachesTheReopenedFile)
{
    TaskDataDatabaseHistory().Clear();
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        QueueInserts(accessor, 1, 5);
        EXPECT_EQ(TASKDATA_DB_OK, accessor.Close());
        EXPECT_NE(std::string::npos, testsupport::HistoryText(TaskDataDatabaseHistory())
                                         .find("TaskDataDatabaseAccessor::Close() - 5 queued statements discarded"));
        // Closed: queued statements are dropped and a commit runs nothing.
        QueueInserts(accessor, 6, 6);
        EXPECT_EQ(TASKDATA_DB_NOT_OPEN, accessor.CommitBatch());
    }
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        ASSERT_EQ(TASKDATA_DB_OK, accessor.Open());
        EXPECT_EQ(TASKDATA_DB_OK, accessor.CommitBatch());
    }
    EXPECT_EQ("0", Rows());
}

TEST_F(StatementBatchTest, AnEmptyBatchCommits)
{
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    EXPECT_EQ(TASKDATA_DB_OK, accessor.CommitBatch());
    accessor.DiscardBatch();
    QueueInserts(accessor, 1, 2);
    accessor.DiscardBatch();
    EXPECT_EQ(TASKDATA_DB_OK, accessor.CommitBatch());
    TaskDataQueryResult result;
    accessor.RunQuery("SELECT COUNT(*) FROM T;", &result);
    EXPECT_STREQ("0", result.Cell(1, 0));
    accessor.FreeResult(result.cells);
}

}  // namespace
