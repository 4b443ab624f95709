#include "ISOTaskData/TaskDataUnknownRows.hpp"

#include <cstdlib>
#include <cstring>
#include <set>

#include "ISOTaskData/TaskDataDatabaseAccessor.hpp"
#include "ISOTaskData/TaskDataSchema.hpp"

struct TaskDataUnknownRowsScope::Known {
    bool valid = false;
    const TaskDataDatabase* database = nullptr;
    std::uint64_t openCount = 0;
    std::int64_t totalChanges = 0;
    std::set<std::int32_t> elementParents;
    std::set<std::int32_t> attributeParents;
};

namespace {

thread_local TaskDataUnknownRowsScope::Known* t_known = nullptr;

// Each parent type that has a row in the table. A cell that is not a plain
// number counts as the number it starts with: at worst a type is queried
// that has nothing.
bool ReadParentTypes(TaskDataDatabaseAccessor& accessor, const char* table, std::set<std::int32_t>& types)
{
    types.clear();
    TaskDataStatement query;
    query.Append("SELECT DISTINCT ParentType FROM ").Append(table).Append(";");
    TaskDataQueryResult result;
    if (accessor.RunQuery(query, &result) != TASKDATA_DB_OK)
        return false;
    for (std::int32_t row = 1; row <= result.rowCount; ++row)
        if (const char* cell = result.Cell(row, 0))
            types.insert(static_cast<std::int32_t>(std::atoi(cell)));
    accessor.FreeResult(result.cells);
    return true;
}

bool Current(TaskDataDatabaseAccessor& accessor, TaskDataUnknownRowsScope::Known& known)
{
    const TaskDataDatabase* database = accessor.GetDatabase();
    if (database == nullptr || !accessor.IsDatabaseOpen())
        return false;
    if (known.valid && known.database == database && known.openCount == database->GetOpenCount() &&
        known.totalChanges == database->GetTotalChanges())
        return true;
    known.valid = ReadParentTypes(accessor, TASKDATA_UNKNOWN_ELEMENT_TABLE, known.elementParents) &&
                  ReadParentTypes(accessor, TASKDATA_UNKNOWN_ATTRIBUTE_TABLE, known.attributeParents);
    known.database = database;
    known.openCount = database->GetOpenCount();
    known.totalChanges = database->GetTotalChanges();
    return known.valid;
}

}  // namespace

TaskDataUnknownRowsScope::TaskDataUnknownRowsScope() : m_known(std::make_unique<Known>()), m_outer(t_known)
{
    t_known = m_known.get();
}

TaskDataUnknownRowsScope::~TaskDataUnknownRowsScope()
{
    t_known = m_outer;
}

bool TaskDataMayHaveUnknownRows(TaskDataDatabaseAccessor& accessor, const char* table, std::int32_t parentType)
{
    if (t_known == nullptr || table == nullptr)
        return true;
    const bool elements = std::strcmp(table, TASKDATA_UNKNOWN_ELEMENT_TABLE) == 0;
    if (!elements && std::strcmp(table, TASKDATA_UNKNOWN_ATTRIBUTE_TABLE) != 0)
        return true;
    if (!Current(accessor, *t_known))
        return true;
    const std::set<std::int32_t>& types = elements ? t_known->elementParents : t_known->attributeParents;
    return types.count(parentType) != 0;
}
