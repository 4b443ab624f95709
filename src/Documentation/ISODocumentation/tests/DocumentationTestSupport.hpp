#pragma once

#include <cstdint>
#include <string>

#include "ISOTaskData/TaskDataDatabaseAccessor.hpp"
#include "TestSupport/TaskDataAccessorTest.hpp"

// Task documentation on an opened, empty task data database whose fixtures
// are written through the accessor's own inserts.
class DocumentationTest : public AccessorTest {
protected:
    static TaskDataDatabase* Database() { return TaskDataDatabase::GetInstance(); }

    static std::int32_t Task(const std::string& designator, std::int32_t customer = 0, std::int32_t farm = 0,
                             std::int32_t partfield = 0)
    {
        TaskDataDatabaseAccessor accessor(Database());
        return accessor.NewTask(designator, customer, farm, partfield);
    }

    static std::int32_t Time(std::int32_t taskId, const DateTime& start, std::int32_t type = 4)
    {
        TaskDataDatabaseAccessor accessor(Database());
        return accessor.NewTime(taskId, start, type);
    }

    static std::int32_t Logged(std::int32_t timeId, std::uint64_t ddi, std::int32_t value,
                               std::int32_t deviceElementId = -1)
    {
        TaskDataDatabaseAccessor accessor(Database());
        return accessor.NewDataLogValue(timeId, deviceElementId, ddi, value, true);
    }

    // The number of rows of the table (with the condition).
    std::string Count(const std::string& table, const std::string& where = "")
    {
        return QueryCell(("SELECT COUNT(*) FROM " + table + (where.empty() ? "" : " WHERE " + where) + ";").c_str());
    }
};
