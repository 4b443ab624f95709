#include "ISOTaskData/TaskDataSavepoint.hpp"

#include <string>

namespace {

void Run(const char* verb, const char* name)
{
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    accessor.RunQuery((std::string(verb) + name + ";").c_str(), nullptr);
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
    Run("RELEASE ", m_name);
}
