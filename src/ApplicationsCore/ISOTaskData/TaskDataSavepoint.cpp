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
    Run("SAVEPOINT ", m_name);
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
    // ROLLBACK TO keeps the savepoint open; the RELEASE after it then ends it
    // with nothing left to keep.
    Run("ROLLBACK TO ", m_name);
    Run("RELEASE ", m_name);
    m_open = false;
}
