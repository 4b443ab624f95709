#include "ISOTaskData/TaskDataSavepoint.hpp"

#include <string>

namespace {

std::uint32_t Run(const char* verb, const char* name)
{
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    return accessor.RunQuery((std::string(verb) + name + ";").c_str(), nullptr);
}

}  // namespace

TaskDataSavepoint::TaskDataSavepoint(const char* name) : m_name(name)
{
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    const TaskDataDatabase* database = accessor.GetDatabase();
    m_outermost = database != nullptr && !database->IsInTransaction();
    accessor.RunQuery((std::string("SAVEPOINT ") + m_name + ";").c_str(), nullptr);
}

// Released, never rolled back: what ran inside stays as it would have
// without the savepoint.
TaskDataSavepoint::~TaskDataSavepoint()
{
    if (m_open)
        Run("RELEASE ", m_name);
}

bool TaskDataSavepoint::Release()
{
    if (!m_open)
        return false;
    if (Run("RELEASE ", m_name) == TASKDATA_DB_OK) {
        m_open = false;
        return true;
    }
    RollBack();
    return false;
}

void TaskDataSavepoint::RollBack()
{
    if (!m_open)
        return;
    // ROLLBACK TO keeps the savepoint open. When it began the transaction,
    // ROLLBACK ends that without writing the file again, so that the
    // database stays as it was to the byte; a RELEASE would commit the
    // restored pages and count one more change.
    Run("ROLLBACK TO ", m_name);
    if (m_outermost)
        Run("ROLLBACK", "");
    else
        Run("RELEASE ", m_name);
    m_open = false;
}
