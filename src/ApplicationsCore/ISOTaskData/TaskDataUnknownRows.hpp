#pragma once

#include <cstdint>
#include <memory>

class TaskDataDatabaseAccessor;

// While an export runs on this thread: which parent types have any unknown
// element or unknown attribute at all. Nearly every element of a real file
// has neither, and asking the database for each element's unknown rows was
// most of an export's time; an element whose type has none skips both
// queries. Found again whenever a row of the database may have changed since
// (another thread writing while the export runs), so the rows written are
// those the queries would have found.
class TaskDataUnknownRowsScope {
public:
    TaskDataUnknownRowsScope();
    ~TaskDataUnknownRowsScope();
    TaskDataUnknownRowsScope(const TaskDataUnknownRowsScope&) = delete;
    TaskDataUnknownRowsScope& operator=(const TaskDataUnknownRowsScope&) = delete;

    struct Known;

private:
    std::unique_ptr<Known> m_known;
    Known* m_outer;
};

// Under the caller's accessor: false only when a scope is open on this thread
// and the table (the unknown element or the unknown attribute table) holds no
// row of the parent type; true for every other table and whenever in doubt.
bool TaskDataMayHaveUnknownRows(TaskDataDatabaseAccessor& accessor, const char* table, std::int32_t parentType);
