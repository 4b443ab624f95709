// The element id counters: operations of TaskDataDatabaseAccessor kept apart
// from its batch and query services.
#include <limits>

#include "DebugHistory/DebugHistory.hpp"
#include "ISOTaskData/TaskDataAccessorState.hpp"
#include "ISOTaskData/TaskDataConversions.hpp"
#include "ISOTaskData/TaskDataDatabaseAccessor.hpp"
#include "ISOTaskData/TaskDataSchema.hpp"

namespace {

// Below this a kind has no id left: every id of the 32-bit range under -1 is
// taken.
constexpr std::int64_t kLowestId = std::numeric_limits<std::int32_t>::min();

bool IsCountedType(std::int32_t type)
{
    return type >= 1 && type < TASKDATA_ELEMENT_TYPE_COUNT && type != TASKDATA_ROOT_ELEMENT_TYPE;
}

std::int64_t& Counter(std::int32_t type)
{
    return GetTaskDataAccessorState().idCounters[static_cast<std::size_t>(type)];
}

// A counter read from the file: never above -1 (ids the display makes are
// negative) and never below "used up".
std::int64_t ClampCounter(std::int64_t value)
{
    if (value > -1)
        return -1;
    return value < kLowestId - 1 ? kLowestId - 1 : value;
}

// The counters of types 1 to 46 but the root, in column order, each after
// "<code> = " when named is set.
void AppendCounters(TaskDataStatement& statement, bool named)
{
    bool first = true;
    for (const TaskDataElementKind& kind : TaskDataElementKinds()) {
        if (!IsCountedType(kind.type))
            continue;
        if (!first)
            statement.Append(", ");
        first = false;
        if (named)
            statement.Append(kind.code).Append(" = ");
        SQLAppendInt64(statement, Counter(kind.type), 0);
    }
}

}  // namespace

void TaskDataDatabaseAccessor::ResetElementIdCounters()
{
    GetTaskDataAccessorState().idCounters.fill(-1);
}

std::int32_t TaskDataDatabaseAccessor::AllocateElementId(std::int32_t type, bool persist)
{
    if (!IsCountedType(type)) {
        DebugHistoryLog(&TaskDataDatabaseHistory(), "AllocateElementId() - no id counter for type %d", type);
        return 0;
    }
    std::int64_t& counter = Counter(type);
    if (counter < kLowestId) {
        DebugHistoryLog(&TaskDataDatabaseHistory(), "AllocateElementId() - ids of type %d used up", type);
        return 0;
    }
    const auto id = static_cast<std::int32_t>(counter);
    --counter;
    if (persist)
        SaveElementIdCounters();
    return id;
}

void TaskDataDatabaseAccessor::NoteImportedElementId(std::int32_t type, std::int32_t idValue)
{
    if (!IsCountedType(type))
        return;
    std::int64_t& counter = Counter(type);
    const std::int64_t id = idValue;
    if (id - 1 <= counter)
        counter = id - 2;
}

void TaskDataDatabaseAccessor::SaveElementIdCounters()
{
    if (!IsDatabaseOpen())
        return;
    TaskDataStatement statement;
    statement.Append("UPDATE ").Append(TASKDATA_ISO_ELEMENT_ID_TABLE).Append(" SET ");
    AppendCounters(statement, true);
    statement.Append(" WHERE Id = ");
    SQLAppendQuoted(statement, "1", 0);
    statement.Append(";");
    RunQuery(statement, nullptr);
}

void TaskDataDatabaseAccessor::InsertElementIdCounters()
{
    if (!IsDatabaseOpen())
        return;
    TaskDataStatement statement;
    statement.Append("INSERT INTO ").Append(TASKDATA_ISO_ELEMENT_ID_TABLE).Append(" VALUES (");
    SQLAppendQuoted(statement, "1", 1);
    AppendCounters(statement, false);
    statement.Append(");");
    RunQuery(statement, nullptr);
}

bool TaskDataDatabaseAccessor::LoadElementIdCounters()
{
    if (!IsDatabaseOpen())
        return false;
    TaskDataQueryResult result;
    TaskDataStatement statement;
    statement.Append("SELECT * FROM ").Append(TASKDATA_ISO_ELEMENT_ID_TABLE).Append(";");
    if (RunQuery(statement, &result) != TASKDATA_DB_OK)
        return false;
    const bool loaded = result.rowCount == 1;
    if (loaded) {
        std::int32_t column = 1;
        for (const TaskDataElementKind& kind : TaskDataElementKinds()) {
            if (!IsCountedType(kind.type))
                continue;
            Counter(kind.type) = ClampCounter(ParseInt64(result.Cell(1, column)));
            ++column;
        }
    }
    FreeResult(result.cells);
    return loaded;
}

void TaskDataDatabaseAccessor::EnsureElementIdCounters()
{
    ResetElementIdCounters();
    if (!LoadElementIdCounters())
        InsertElementIdCounters();
    bool lowered = false;
    for (const TaskDataElementKind& kind : TaskDataElementKinds()) {
        if (!IsCountedType(kind.type))
            continue;
        TaskDataStatement statement;
        statement.Append("SELECT MIN(ElementIdValue) FROM ").Append(kind.table).Append(";");
        TaskDataQueryResult result;
        if (RunQuery(statement, &result) != TASKDATA_DB_OK)
            continue;
        const char* smallest = result.Cell(1, 0);
        if (smallest != nullptr) {
            const std::int64_t below = ParseInt64(smallest) - 1;
            if (below < Counter(kind.type)) {
                Counter(kind.type) = ClampCounter(below);
                lowered = true;
            }
        }
        FreeResult(result.cells);
    }
    if (lowered)
        SaveElementIdCounters();
}
