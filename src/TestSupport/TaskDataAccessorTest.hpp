#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ISOTaskData/BaseDataElement.hpp"
#include "ISOTaskData/TaskDataDatabaseAccessor.hpp"
#include "NRVUtilities/DateTime.hpp"
#include "TestSupport/TaskDataTestRoot.hpp"

// A test of the accessor's element operations on an opened database with its
// tables, reading their effects back as rows.
class AccessorTest : public TaskDataTest {
protected:
    void SetUp() override
    {
        TaskDataTest::SetUp();
        OpenWithTables();
    }

    // Every row of the query, each as its cells joined by "|" and ended by
    // "\n"; a NULL cell reads "NULL". "ERROR" when the query fails.
    std::string Rows(const std::string& sql)
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        TaskDataQueryResult result;
        if (accessor.RunQuery(sql.c_str(), &result) != TASKDATA_DB_OK)
            return "ERROR";
        std::string rows;
        for (std::int32_t row = 1; row <= result.rowCount; ++row) {
            for (std::int32_t column = 0; column < result.columnCount; ++column) {
                const char* cell = result.Cell(row, column);
                rows += (column > 0 ? "|" : "") + std::string(cell != nullptr ? cell : "NULL");
            }
            rows += "\n";
        }
        accessor.FreeResult(result.cells);
        return rows;
    }

    void Run(const std::string& sql) { ASSERT_EQ("", Rows(sql)) << sql; }

    // The element stored at once under parent with the given id, as an
    // import would store it.
    void Store(BaseDataElement& element, std::int32_t type, std::int32_t id, ElementRef parent = {24, 1})
    {
        element.SetElementTypeAndId(type, id);
        element.SetParentTypeAndId(parent.type, parent.id);
        TaskDataStatement insert;
        element.BuildInsertStatement(&insert);
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        ASSERT_EQ(TASKDATA_DB_OK, accessor.RunQuery(insert, nullptr)) << RenderSqlLiteral(insert);
    }

    void Close()
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        accessor.Close();
    }

    // Reopened as the task data task opens it.
    void Reopen()
    {
        {
            TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
            ASSERT_EQ(TASKDATA_DB_OK, accessor.Open());
        }
    }

    // A local date and time.
    static DateTime At(int year, int month, int day, int hour, int minute, int second)
    {
        DateTime value;
        EXPECT_TRUE(value.SetLocalDate(year, month, day));
        EXPECT_TRUE(value.SetLocalTime(hour, minute, static_cast<float>(second)));
        return value;
    }
};
