#pragma once

#include <cstdint>
#include <memory>
#include <new>

#include "DebugHistory/DebugHistory.hpp"
#include "ISOTaskData/DeviceStorageInsert.hpp"
#include "ISOTaskData/ImportErrorList.hpp"
#include "ISOTaskData/TaskDataConversions.hpp"
#include "ISOTaskData/TaskDataDatabaseAccessor.hpp"
#include "NRVUtilities/DateTime.hpp"

// What the accessor's lookups, creators and updates share: a query's rows
// freed when they go out of scope, the six date columns, and an element read
// from the one row a query matched.
namespace taskdataquery {

// The rows of one query, run at construction; freed at destruction.
class Rows {
public:
    Rows(TaskDataDatabaseAccessor& accessor, const TaskDataStatement& query)
        : m_accessor(accessor), m_status(accessor.RunQuery(query, &m_result))
    {
    }
    ~Rows()
    {
        if (m_status == TASKDATA_DB_OK)
            m_accessor.FreeResult(m_result.cells);
    }
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;

    bool Ok() const { return m_status == TASKDATA_DB_OK; }
    // 0 when the query failed.
    std::int32_t Count() const { return Ok() ? m_result.rowCount : 0; }
    const TaskDataQueryResult& Result() const { return m_result; }
    const char* Cell(std::int32_t row, std::int32_t column) const { return m_result.Cell(row, column); }

private:
    TaskDataDatabaseAccessor& m_accessor;
    TaskDataQueryResult m_result;
    std::uint32_t m_status;
};

// "<Prefix>_Year = ?, <Prefix>_Month = ?, ..." with the date's local fields
// and whole seconds, the pairs separated by separator (", " or " AND ").
inline void AppendDateColumns(TaskDataStatement& statement, const char* prefix, const DateTime& date,
                              const char* separator)
{
    static constexpr const char* kFields[6] = {"_Year = ", "_Month = ", "_Day = ", "_Hour = ", "_Minute = ", "_Second = "};
    const std::int32_t values[6] = {date.GetLocalYear(), date.GetLocalMonth(),  date.GetLocalDay(),
                                    date.GetLocalHour(), date.GetLocalMinute(), date.GetLocalSecond()};
    for (int i = 0; i < 6; ++i) {
        if (i > 0)
            statement.Append(separator);
        statement.Append(prefix).Append(kFields[i]);
        SQLAppendInt(statement, values[i], 0);
    }
}

// "UPDATE <table> SET <the six Stop_ columns> WHERE ", the caller appending
// which rows.
inline TaskDataStatement UpdateStopWhere(const char* table, const DateTime& stop)
{
    TaskDataStatement update;
    update.Append("UPDATE ").Append(table).Append(" SET ");
    AppendDateColumns(update, "Stop", stop, ", ");
    update.Append(" WHERE ");
    return update;
}

enum class RowsWanted {
    ExactlyOne,  // several rows are as good as none
    First,       // the first of any number
};

// A new Element read from the query's row 1; null as the query found
// nothing fitting. When the element cannot be made, null, reported with
// allocationMessage unless that is null.
template <typename Element>
std::unique_ptr<Element> ReadElement(TaskDataDatabaseAccessor& accessor, const TaskDataStatement& query,
                                     const char* allocationMessage, RowsWanted wanted = RowsWanted::ExactlyOne)
{
    if (!accessor.IsDatabaseOpen())
        return nullptr;
    const Rows rows(accessor, query);
    if (rows.Count() == 0 || (wanted == RowsWanted::ExactlyOne && rows.Count() != 1))
        return nullptr;
    std::unique_ptr<Element> element(new (std::nothrow) Element);
    if (!element) {
        if (allocationMessage != nullptr)
            AddImportError(IMPORT_ERROR_ALLOCATION, Element::kType, allocationMessage, 0);
        return nullptr;
    }
    element->ReadFromTableRow(&rows.Result(), 1);
    return element;
}

// SELECT * FROM <Element's table> WHERE ElementIdValue = ?;
template <typename Element>
TaskDataStatement SelectById(std::int32_t id)
{
    TaskDataStatement query;
    query.Append("SELECT * FROM ").Append(Element::kTable).Append(" WHERE ElementIdValue = ");
    SQLAppendInt(query, id, 0);
    query.Append(";");
    return query;
}

// The element under parent with the kind's next id (the counters saved at
// once when persist is set), stored at once. Its id, or 0 when it was not
// stored, logged under the caller's name; the id stays used either way, so
// that it never names two elements.
template <typename Element>
std::int32_t StoreNow(TaskDataDatabaseAccessor& accessor, Element& element, ElementRef parent, bool persist,
                      const char* caller)
{
    const ElementRef stored = InsertDeviceRow(element, accessor, parent, persist);
    if (!stored.IsSet())
        DebugHistoryLog(&TaskDataDatabaseHistory(), "%s - ERROR - %s %d not stored", caller, Element::kCode,
                        element.GetElementId().id);
    return stored.id;
}

}  // namespace taskdataquery
