#pragma once

#include <string>

#include "ISOTaskData/TaskDataDatabaseAccessor.hpp"
#include "ISOTaskData/TaskDataEridMaps.hpp"
#include "ISOTaskData/TaskDataSchema.hpp"
#include "SetupFixture.hpp"

namespace uiapp_test {

// The setup coordinator over the program's own task data database, opened
// on the test's data root with empty tables.
class SetupWithTaskData : public SetupApp {
protected:
    void SetUp() override
    {
        SetupApp::SetUp();
        {
            TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
            if (accessor.GetDatabase()->IsConnected())
                accessor.Close();
            accessor.DiscardBatch();
            accessor.ResetElementIdCounters();
            accessor.ClearSeenElementIds();
            ClearEridMaps();
            ASSERT_EQ(accessor.Open(), 0u);
            ASSERT_EQ(CreateTaskDataTables(accessor), 0u);
            accessor.EnsureElementIdCounters();
        }
        KXTaskDataAccess::Install(&KXTaskDataAccess::Database());
    }
    void TearDown() override
    {
        Close();
        ClearEridMaps();
        SetupApp::TearDown();
    }
    static void Close()
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        if (accessor.GetDatabase()->IsConnected())
            accessor.Close();
    }
    // The rows of a query, cells joined by '|', one line per row.
    static std::string Rows(const char* sql)
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        TaskDataQueryResult result;
        if (accessor.RunQuery(sql, &result) != 0)
            return "ERROR";
        std::string rows;
        for (std::int32_t r = 1; r <= result.rowCount; ++r) {
            for (std::int32_t c = 0; c < result.columnCount; ++c) {
                if (c > 0)
                    rows += '|';
                rows += result.Cell(r, c) != nullptr ? result.Cell(r, c) : "NULL";
            }
            rows += '\n';
        }
        accessor.FreeResult(result.cells);
        return rows;
    }
};

}  // namespace uiapp_test
