// The ISO documentation's task, times and product allocations: operations of
// TaskDataDatabaseAccessor kept apart from its batch and query services.
// Everything here runs at once.
#include "ISOTaskData/TaskDataAccessorQueries.hpp"
#include "ISOTaskData/TimeElement.hpp"

using taskdataquery::UpdateStopWhere;
using taskdataquery::ReadElement;
using taskdataquery::Rows;
using taskdataquery::RowsWanted;

namespace {

constexpr std::int32_t kPreliminaryTime = 2;
constexpr std::int32_t kEffectiveTime = 4;

constexpr char kLatestStartFirst[] =
    " ORDER BY Start_Year DESC, Start_Month DESC, Start_Day DESC, Start_Hour DESC, Start_Minute DESC, Start_Second DESC ;";

// "(<columns of the task's customer, farm, partfield> = ?, ?, ?)".
void AppendReferences(TaskDataStatement& query, std::int32_t customer, std::int32_t farm, std::int32_t partfield)
{
    query.Append("(CustomerIdRef_ID_VALUE = ");
    SQLAppendInt(query, customer, 0);
    query.Append(" AND FarmIdRef_ID_VALUE = ");
    SQLAppendInt(query, farm, 0);
    query.Append(" AND PartfieldIdRef_ID_VALUE = ");
    SQLAppendInt(query, partfield, 0);
    query.Append(")");
}

// "SELECT <columns> FROM TIM WHERE ParentIdValue = ? AND Type = ?".
TaskDataStatement SelectTimes(const char* columns, std::int32_t taskId, std::int32_t type)
{
    TaskDataStatement query;
    query.Append("SELECT ").Append(columns).Append(" FROM ").Append(TASKDATA_TIM_ELEMENT_TABLE);
    query.Append(" WHERE ParentIdValue = ");
    SQLAppendInt(query, taskId, 0);
    query.Append(" AND Type = ");
    SQLAppendInt(query, type, 0);
    return query;
}

TaskDataStatement SelectLatestEffectiveTimes(const char* columns, std::int32_t taskId)
{
    TaskDataStatement query = SelectTimes(columns, taskId, kEffectiveTime);
    query.Append(" ").Append(kLatestStartFirst);
    return query;
}

// "UPDATE TSK SET <column> = ?, <type column> = ?" for one reference.
void AppendReferenceUpdate(TaskDataStatement& update, const char* reference, std::int32_t type, std::int32_t id)
{
    update.Append(reference).Append("_ID_VALUE = ");
    SQLAppendInt(update, id, 0);
    update.Append(", ").Append(reference).Append("_TYPE = ");
    SQLAppendInt(update, type, 0);
}

void AppendWhereTask(TaskDataStatement& update, std::int32_t taskId)
{
    update.Append(" WHERE ElementIdValue = ");
    SQLAppendInt(update, taskId, 0);
    update.Append(";");
}

void SetTaskReference(TaskDataDatabaseAccessor& accessor, std::int32_t taskId, const char* reference,
                      std::int32_t type, std::int32_t id)
{
    if (id == 0)
        return;
    TaskDataStatement update;
    update.Append("UPDATE ").Append(TASKDATA_TSK_ELEMENT_TABLE).Append(" SET ");
    AppendReferenceUpdate(update, reference, type, id);
    AppendWhereTask(update, taskId);
    accessor.RunQuery(update, nullptr);
}

}  // namespace

std::int32_t TaskDataDatabaseAccessor::FindMatchingTask(const std::string& designator,
                                                        const std::int32_t& customerId, const std::int32_t& farmId,
                                                        const std::int32_t& partfieldId, bool& needsUpdate)
{
    needsUpdate = false;
    if (!IsDatabaseOpen())
        return 0;
    TaskDataStatement query;
    query.Append("SELECT ElementIdValue, CustomerIdRef_ID_VALUE, FarmIdRef_ID_VALUE, PartfieldIdRef_ID_VALUE FROM ")
        .Append(TASKDATA_TSK_ELEMENT_TABLE)
        .Append(" WHERE Designator = ");
    SQLAppendEscapedText(query, designator, 0);
    query.Append(" AND (");
    AppendReferences(query, customerId, farmId, partfieldId);
    query.Append(" OR ");
    AppendReferences(query, 0, farmId, partfieldId);
    query.Append(" OR ");
    AppendReferences(query, 0, 0, partfieldId);
    query.Append(" OR ");
    AppendReferences(query, 0, 0, 0);
    query.Append(");");
    const Rows rows(*this, query);
    if (rows.Count() == 0)
        return 0;
    const std::int32_t found[3] = {ParseLong(rows.Cell(1, 1)), ParseLong(rows.Cell(1, 2)), ParseLong(rows.Cell(1, 3))};
    const std::int32_t wanted[3] = {customerId, farmId, partfieldId};
    // The first reference the task has decides: the references below it
    // were matched with it.
    for (int level = 0; level < 3; ++level) {
        if (found[level] != 0)
            break;
        if (wanted[level] != 0) {
            needsUpdate = true;
            break;
        }
    }
    return ParseLong(rows.Cell(1, 0));
}

void TaskDataDatabaseAccessor::SetTaskReferences(std::int32_t taskId, std::int32_t customerId, std::int32_t farmId,
                                                 std::int32_t partfieldId)
{
    TaskDataStatement update;
    update.Append("UPDATE ").Append(TASKDATA_TSK_ELEMENT_TABLE).Append(" SET ");
    AppendReferenceUpdate(update, "CustomerIdRef", TASKDATA_CTR_ELEMENT_TYPE, customerId);
    update.Append(", ");
    AppendReferenceUpdate(update, "FarmIdRef", TASKDATA_FRM_ELEMENT_TYPE, farmId);
    update.Append(", ");
    AppendReferenceUpdate(update, "PartfieldIdRef", TASKDATA_PFD_ELEMENT_TYPE, partfieldId);
    AppendWhereTask(update, taskId);
    RunQuery(update, nullptr);
}

void TaskDataDatabaseAccessor::SetTaskCustomer(std::int32_t customerId, std::int32_t taskId)
{
    SetTaskReference(*this, taskId, "CustomerIdRef", TASKDATA_CTR_ELEMENT_TYPE, customerId);
}

void TaskDataDatabaseAccessor::SetTaskFarm(std::int32_t taskId, std::int32_t farmId)
{
    SetTaskReference(*this, taskId, "FarmIdRef", TASKDATA_FRM_ELEMENT_TYPE, farmId);
}

void TaskDataDatabaseAccessor::SetTaskPartfield(std::int32_t taskId, std::int32_t partfieldId)
{
    SetTaskReference(*this, taskId, "PartfieldIdRef", TASKDATA_PFD_ELEMENT_TYPE, partfieldId);
}

void TaskDataDatabaseAccessor::SetTaskStatus(std::int32_t taskId, std::int32_t status)
{
    TaskDataStatement update;
    update.Append("UPDATE ").Append(TASKDATA_TSK_ELEMENT_TABLE).Append(" SET Status = ");
    SQLAppendInt(update, status, 0);
    AppendWhereTask(update, taskId);
    RunQuery(update, nullptr);
}

void TaskDataDatabaseAccessor::EnsurePreliminaryTime(const std::int32_t& taskId, const DateTime& start)
{
    if (!IsDatabaseOpen())
        return;
    TaskDataStatement query = SelectTimes("*", taskId, kPreliminaryTime);
    query.Append(";");
    bool missing = false;
    {
        const Rows rows(*this, query);
        missing = rows.Ok() && rows.Count() == 0;
    }
    if (missing)
        NewTime(taskId, start, kPreliminaryTime);
}

void TaskDataDatabaseAccessor::SetPreliminaryTimeStop(const std::int32_t& taskId, const DateTime& stop)
{
    TaskDataStatement update = UpdateStopWhere(TASKDATA_TIM_ELEMENT_TABLE, stop);
    update.Append("ParentIdValue = ");
    SQLAppendInt(update, taskId, 0);
    update.Append(" AND Type = ");
    SQLAppendInt(update, kPreliminaryTime, 0);
    update.Append(";");
    RunQuery(update, nullptr);
}

std::unique_ptr<TimeElement> TaskDataDatabaseAccessor::GetPreliminaryTimeElement(const std::int32_t& taskId)
{
    TaskDataStatement query = SelectTimes("*", taskId, kPreliminaryTime);
    query.Append(";");
    return ReadElement<TimeElement>(*this, query, "Unable to create a TIM element");
}

std::int32_t TaskDataDatabaseAccessor::GetLatestEffectiveTimeId(const std::int32_t& taskId)
{
    if (!IsDatabaseOpen())
        return 0;
    const Rows rows(*this, SelectLatestEffectiveTimes("ElementIdValue", taskId));
    return rows.Count() > 0 ? ParseLong(rows.Cell(1, 0)) : 0;
}

std::unique_ptr<TimeElement> TaskDataDatabaseAccessor::GetLatestEffectiveTimeElement(const std::int32_t& taskId)
{
    return ReadElement<TimeElement>(*this, SelectLatestEffectiveTimes("*", taskId), "Unable to create a TIM element",
                                    RowsWanted::First);
}

void TaskDataDatabaseAccessor::SetTimeStop(const std::int32_t& timeId, const DateTime& stop)
{
    TaskDataStatement update = UpdateStopWhere(TASKDATA_TIM_ELEMENT_TABLE, stop);
    update.Append("ElementIdValue = ");
    SQLAppendInt(update, timeId, 0);
    update.Append(";");
    RunQuery(update, nullptr);
}

void TaskDataDatabaseAccessor::DeleteTimeElement(const std::int32_t& timeId)
{
    if (timeId >= 0)
        return;
    TaskDataStatement remove;
    remove.Append("DELETE FROM ").Append(TASKDATA_TIM_ELEMENT_TABLE).Append(" WHERE ElementIdValue = ");
    SQLAppendInt(remove, timeId, 0);
    remove.Append(";");
    RunQuery(remove, nullptr);
}

TaskDataProductAllocation TaskDataDatabaseAccessor::GetLatestProductAllocation(const std::int32_t& taskId)
{
    if (!IsDatabaseOpen())
        return {};
    TaskDataStatement query;
    query.Append("SELECT TASKDATA_PAN_ELEMENT_TABLE.ElementIdValue,TASKDATA_PAN_ELEMENT_TABLE.ProductIdRef_ID_VALUE "
                 "FROM TASKDATA_PAN_ELEMENT_TABLE,TASKDATA_ASP_ELEMENT_TABLE "
                 "WHERE TASKDATA_PAN_ELEMENT_TABLE.ParentIdValue = ");
    SQLAppendInt(query, taskId, 0);
    query.Append(" AND TASKDATA_PAN_ELEMENT_TABLE.ElementType = TASKDATA_ASP_ELEMENT_TABLE.ParentType"
                 " AND TASKDATA_PAN_ELEMENT_TABLE.ElementIdValue = TASKDATA_ASP_ELEMENT_TABLE.ParentIdValue"
                 " ORDER BY TASKDATA_ASP_ELEMENT_TABLE.Start_Year DESC,TASKDATA_ASP_ELEMENT_TABLE.Start_Month DESC,"
                 "TASKDATA_ASP_ELEMENT_TABLE.Start_Day DESC,TASKDATA_ASP_ELEMENT_TABLE.Start_Hour DESC,"
                 "TASKDATA_ASP_ELEMENT_TABLE.Start_Minute DESC,TASKDATA_ASP_ELEMENT_TABLE.Start_Second DESC;");
    const Rows rows(*this, query);
    if (rows.Count() == 0)
        return {};
    return {ParseLong(rows.Cell(1, 0)), ParseLong(rows.Cell(1, 1))};
}
