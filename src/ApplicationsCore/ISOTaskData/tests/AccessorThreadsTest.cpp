#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ISOTaskData/ImportErrorList.hpp"
#include "ISOTaskData/TaskDataDatabaseAccessor.hpp"
#include "TaskDataTestRoot.hpp"

namespace {

using AccessorThreadsTest = TaskDataTest;

// Several tasks use the database at once: each accessor must have it alone,
// so queued statements, ids and a plain shared count all come out whole.
TEST_F(AccessorThreadsTest, ThreadsTakingTheAccessorQueueAllocateAndReportWithoutLoss)
{
    OpenWithTables();
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        ASSERT_EQ(TASKDATA_DB_OK, accessor.RunQuery("CREATE TABLE T (N INTEGER PRIMARY KEY);", nullptr));
    }
    constexpr int kThreads = 4;
    constexpr int kSteps = 150;
    int insideCount = 0;  // touched only under the accessor
    std::vector<std::vector<std::int32_t>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &insideCount, &ids] {
            for (int i = 0; i < kSteps; ++i) {
                TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
                ++insideCount;
                TaskDataStatement insert;
                insert.Append("INSERT INTO T VALUES (").AppendInteger(t * kSteps + i).Append(");");
                accessor.QueueStatement(std::move(insert));
                ids[static_cast<std::size_t>(t)].push_back(accessor.AllocateElementId(22, false));
                if (i % 40 == 39)
                    accessor.CommitBatch();
                AddImportError(0, 12, "from a thread", t * kSteps + i + 1);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        EXPECT_EQ(TASKDATA_DB_OK, accessor.CommitBatch());
    }
    EXPECT_EQ(kThreads * kSteps, insideCount);
    EXPECT_EQ(std::to_string(kThreads * kSteps), QueryCell("SELECT COUNT(*) FROM T;"));
    std::set<std::int32_t> distinct;
    for (const auto& list : ids)
        distinct.insert(list.begin(), list.end());
    EXPECT_EQ(static_cast<std::size_t>(kThreads * kSteps), distinct.size());
    EXPECT_EQ(-1, *distinct.rbegin());
    EXPECT_EQ(-kThreads * kSteps, *distinct.begin());

    const auto log = m_root.Path() / "errors.txt";
    ASSERT_TRUE(WriteImportErrorLog(log.c_str()));
    const std::string text = testsupport::ReadFileBytes(log);
    std::size_t lines = 0;
    for (std::size_t at = text.find("from a thread"); at != std::string::npos; at = text.find("from a thread", at + 1))
        ++lines;
    EXPECT_EQ(static_cast<std::size_t>(kThreads * kSteps), lines);
}

}  // namespace
