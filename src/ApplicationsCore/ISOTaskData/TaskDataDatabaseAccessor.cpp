#include "ISOTaskData/TaskDataDatabaseAccessor.hpp"

#include <utility>

#include "DebugHistory/DebugHistory.hpp"
#include "ISOTaskData/ElementTypeCodes.hpp"
#include "ISOTaskData/TaskDataAccessorState.hpp"
#include "OSWrapper/Assert.hpp"
#include "OSWrapper/BinarySemaphore.hpp"

namespace {

// Commits come after this many queued statements, so that an import of tens
// of thousands of elements runs in transactions of about a thousand.
constexpr std::uint32_t kQueueCommitThreshold = 1000;

// The semaphore cannot tell a thread that holds it from one that waits, so a
// second accessor on the holding thread would wait for ever.
thread_local bool t_holdsDatabaseLock = false;

}  // namespace

TaskDataAccessorState& GetTaskDataAccessorState()
{
    static TaskDataAccessorState* const state = [] {
        auto* s = new TaskDataAccessorState;
        s->idCounters.fill(-1);
        return s;
    }();
    return *state;
}

TaskDataDatabaseAccessor::TaskDataDatabaseAccessor(TaskDataDatabase* database)
{
    if (database == nullptr)
        return;
    if (t_holdsDatabaseLock) {
        AssertionFailed("TaskDataDatabaseAccessor already held by this thread",
                        "ApplicationsCore\\ISOTaskData\\TaskDataDatabaseAccessor", __LINE__);
        return;
    }
    if (BinarySemaphore* semaphore = database->GetSemaphore())
        semaphore->Take();
    t_holdsDatabaseLock = true;
    m_holdsLock = true;
    m_database = database;
}

TaskDataDatabaseAccessor::~TaskDataDatabaseAccessor()
{
    if (!m_holdsLock)
        return;
    t_holdsDatabaseLock = false;
    if (BinarySemaphore* semaphore = m_database->GetSemaphore())
        semaphore->Give();
    m_database = nullptr;
}

bool TaskDataDatabaseAccessor::IsDatabaseOpen() const
{
    return m_database != nullptr && GetTaskDataAccessorState().databaseOpen.load() && m_database->IsConnected();
}

std::uint32_t TaskDataDatabaseAccessor::Open()
{
    if (m_database == nullptr)
        return TASKDATA_DB_SQL_ERROR;
    const std::uint32_t status = m_database->Open();
    if (status == TASKDATA_DB_OK)
        GetTaskDataAccessorState().databaseOpen = true;
    return status;
}

std::uint32_t TaskDataDatabaseAccessor::Close()
{
    // Without a database this accessor holds no lock, so it leaves the
    // shared state to the thread that does.
    if (m_database == nullptr)
        return TASKDATA_DB_SQL_ERROR;
    TaskDataAccessorState& state = GetTaskDataAccessorState();
    state.databaseOpen = false;
    if (!state.queue.empty()) {
        DebugHistoryLog(&TaskDataDatabaseHistory(),
                        "TaskDataDatabaseAccessor::Close() - %u queued statements discarded",
                        static_cast<unsigned>(state.queue.size()));
        state.queue.clear();
    }
    // The count belongs to the statements just dropped.
    state.queueCounter = 0;
    return m_database->Close();
}

std::uint32_t TaskDataDatabaseAccessor::RunQuery(const TaskDataStatement& statement, TaskDataQueryResult* result)
{
    if (!IsDatabaseOpen())
        return TASKDATA_DB_NOT_OPEN;
    return m_database->Execute(statement, result);
}

std::uint32_t TaskDataDatabaseAccessor::RunQuery(const char* constantSql, TaskDataQueryResult* result)
{
    return RunQuery(TaskDataStatement(constantSql != nullptr ? constantSql : ""), result);
}

std::uint32_t TaskDataDatabaseAccessor::FreeResult(char** cells)
{
    if (m_database == nullptr)
        return TASKDATA_DB_OK;
    if (!GetTaskDataAccessorState().databaseOpen.load())
        return TASKDATA_DB_NOT_OPEN;
    return m_database->FreeTable(cells);
}

std::uint32_t TaskDataDatabaseAccessor::QueueStatement(TaskDataStatement statement)
{
    if (!IsDatabaseOpen()) {
        DebugHistoryLog(&TaskDataDatabaseHistory(),
                        "TaskDataDatabaseAccessor::QueueStatement() - database not open, statement dropped");
        return TASKDATA_DB_NOT_OPEN;
    }
    TaskDataAccessorState& state = GetTaskDataAccessorState();
    std::uint32_t status = TASKDATA_DB_OK;
    if (state.queueCounter > kQueueCommitThreshold) {
        status = CommitBatch();
        state.queue.push_back(std::move(statement));
        state.queueCounter = 0;
    } else {
        state.queue.push_back(std::move(statement));
        ++state.queueCounter;
    }
    return status;
}

std::uint32_t TaskDataDatabaseAccessor::CommitBatch()
{
    TaskDataAccessorState& state = GetTaskDataAccessorState();
    std::uint32_t status = TASKDATA_DB_NOT_OPEN;
    if (IsDatabaseOpen())
        status = m_database->ExecuteBatch(state.queue);
    state.queue.clear();
    return status;
}

void TaskDataDatabaseAccessor::DiscardBatch()
{
    GetTaskDataAccessorState().queue.clear();
}

std::string TaskDataDatabaseAccessor::GetDatabasePath() const
{
    return m_database != nullptr ? m_database->GetPath() : std::string();
}

int TaskDataDatabaseAccessor::LookupElementType(const char* code, std::int32_t& type)
{
    type = 0;
    return code != nullptr && FindElementTypeOfCode(code, type) ? 1 : 0;
}

int TaskDataDatabaseAccessor::LookupElementCode(std::int32_t type, std::string& code)
{
    const char* name = FindElementCodeOfType(type);
    if (name == nullptr)
        return 0;
    code = name;
    return 1;
}
