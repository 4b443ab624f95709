#include "ISOTaskData/TaskDataDatabase.hpp"

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>

#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "OSWrapper/BinarySemaphore.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "TimerService/TimerService.hpp"

namespace {

constexpr char kSemaphoreName[] = "TaskDataDatabaseSemaphore";
constexpr char kFolderKey[] = "ISOTaskDataDatabase";
// The statements that the element classes build are few and repeat for every
// element; more than this many different texts are prepared afresh.
constexpr std::size_t kCacheSize = 64;
// The pointer array of a result lives this far into its one allocation, so
// that FreeTable finds the start again.
constexpr std::size_t kCellsOffset = alignof(std::max_align_t);
// Long enough for any other reader's query, short enough that the task that
// writes is not held up for good by a reader that never lets go.
constexpr int kBusyTimeoutMs = 5000;

bool OnlySpace(const char* text)
{
    for (; *text != '\0'; ++text) {
        if (*text != ' ' && (*text < '\t' || *text > '\r'))
            return false;
    }
    return true;
}

// Texts are bound in place: the values outlive the statement's run, and
// the bindings are cleared before the statement is used again.
int Bind(sqlite3_stmt* prepared, int index, const TaskDataStatement::Value& value)
{
    if (const auto* i = std::get_if<std::int64_t>(&value))
        return sqlite3_bind_int64(prepared, index, *i);
    if (const auto* d = std::get_if<double>(&value))
        return sqlite3_bind_double(prepared, index, *d);
    if (const auto* s = std::get_if<std::string>(&value))
        return sqlite3_bind_text(prepared, index, s->data(), static_cast<int>(s->size()), SQLITE_STATIC);
    return sqlite3_bind_null(prepared, index);
}

}  // namespace

// Every cell's text one after another, each with its NUL, and where each
// starts: the result table is then made with one allocation and one copy.
struct TaskDataDatabase::Rows {
    static constexpr std::size_t kNull = static_cast<std::size_t>(-1);

    void Add(const char* cell, std::size_t length)
    {
        if (cell == nullptr) {
            starts.push_back(kNull);
            return;
        }
        starts.push_back(text.size());
        text.append(cell, length);
        text.push_back('\0');
    }

    std::string text;
    std::vector<std::size_t> starts;  // header first; kNull for a null cell
    std::int32_t columns = 0;
    std::int32_t rows = 0;
};

const char* TaskDataQueryResult::Cell(std::int32_t row, std::int32_t column) const
{
    if (cells == nullptr || row < 1 || row > rowCount || column < 0 || column >= columnCount)
        return nullptr;
    return cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(columnCount) + static_cast<std::size_t>(column)];
}

DebugHistory& TaskDataDatabaseHistory()
{
    // Written only under the database lock, but the lock's second-accessor
    // check logs without it, so the history guards itself.
    static DebugHistory history("TaskData Database", 1024, true, true);
    static const bool registered = (DebugHistoryRegister(&history), true);
    (void)registered;
    return history;
}

TaskDataDatabase* TaskDataDatabase::GetInstance()
{
    static TaskDataDatabase* const instance = new TaskDataDatabase;
    return instance;
}

TaskDataDatabase::TaskDataDatabase()
{
    char folder[kFSMaxPath] = "";
    if (FSGetPath(FS_MEDIUM_SYS_FLASH, FS_PATH_PERSISTENT, kFolderKey, nullptr, folder, sizeof folder) != 0) {
        FSCreateDirectory(folder, false);
        char name[64];
        std::snprintf(name, sizeof name, "ISO_TaskData_Database_%u_%u.db", 1u, 0u);
        m_path = std::string(folder) + "\\" + name;
    } else {
        DebugHistoryLog(&TaskDataDatabaseHistory(), "Could not construct full TaskData database file path");
    }
    // A named semaphore enters itself in the program's sync-object list.
    m_semaphore = std::make_unique<BinarySemaphore>(true, kSemaphoreName);
}

TaskDataDatabase::~TaskDataDatabase()
{
    FinalizeCache();
    if (m_connection != nullptr)
        sqlite3_close(m_connection);
    m_connection = nullptr;
}

std::uint32_t TaskDataDatabase::Open()
{
    if (m_connection != nullptr) {
        DebugHistoryLog(&TaskDataDatabaseHistory(), "TaskDataDatabase::Open() - SQLite Status %u - Return Status %u", 1u,
                        TASKDATA_DB_ALREADY_OPEN);
        return TASKDATA_DB_ALREADY_OPEN;
    }
    int sqliteStatus = SQLITE_ERROR;
    std::uint32_t status = TASKDATA_DB_SQL_ERROR;
    // The path is the device's; it becomes a host path only now, so that the
    // file follows the data root the program (or a test) runs on.
    const std::string hostPath = m_path.empty() ? std::string() : FSHostPath(m_path);
    if (!hostPath.empty()) {
        char folder[kFSMaxPath] = "";
        FSGetParentPath(folder, m_path.c_str(), sizeof folder);
        FSCreateDirectoryTree(folder, false);
        // Every use of the connection holds the database lock, so SQLite's
        // own lock per call (two for each cell a query returns) only costs.
        sqliteStatus = sqlite3_open_v2(hostPath.c_str(), &m_connection,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (sqliteStatus == SQLITE_OK) {
            ++m_openCount;
            // An import runs as one transaction and numbers the elements
            // without an id downward, so each insert lands at the far left
            // of its table and index; with SQLite's 2 MB cache those pages
            // are thrown out and read back all the time. 32 MB holds them for
            // a file of some hundred thousand elements.
            sqlite3_exec(m_connection, "PRAGMA cache_size = -32768;", nullptr, nullptr, nullptr);
            // Another reader of the file (a copy for a report, a service
            // tool) holds its lock only for a moment; without a wait a
            // commit in that moment fails and leaves its transaction open,
            // which then locks every reader out until a later commit.
            sqlite3_busy_timeout(m_connection, kBusyTimeoutMs);
            status = TASKDATA_DB_OK;
        } else {
            sqlite3_close(m_connection);
            m_connection = nullptr;
        }
    }
    DebugHistoryLog(&TaskDataDatabaseHistory(), "TaskDataDatabase::Open() - SQLite Status %u - Return Status %u",
                    static_cast<unsigned>(sqliteStatus), status);
    return status;
}

std::uint32_t TaskDataDatabase::Close()
{
    if (m_connection == nullptr) {
        DebugHistoryLog(&TaskDataDatabaseHistory(), "TaskDataDatabase::Close() - SQLite Status %u - Return Status %u", 1u,
                        TASKDATA_DB_NO_CONNECTION);
        return TASKDATA_DB_NO_CONNECTION;
    }
    FinalizeCache();
    const int sqliteStatus = sqlite3_close(m_connection);
    m_connection = nullptr;
    const std::uint32_t status = sqliteStatus == SQLITE_OK ? TASKDATA_DB_OK : TASKDATA_DB_SQL_ERROR;
    DebugHistoryLog(&TaskDataDatabaseHistory(), "TaskDataDatabase::Close() - SQLite Status %u - Return Status %u",
                    static_cast<unsigned>(sqliteStatus), status);
    return status;
}

std::uint32_t TaskDataDatabase::Execute(const char* sql, TaskDataQueryResult* result)
{
    return Execute(TaskDataStatement(sql != nullptr ? sql : ""), result);
}

std::uint32_t TaskDataDatabase::Execute(const TaskDataStatement& statement, TaskDataQueryResult* result)
{
    if (m_connection == nullptr)
        return TASKDATA_DB_NO_CONNECTION;
    if (statement.Empty()) {
        if (result != nullptr)
            *result = TaskDataQueryResult{TASKDATA_DB_NO_CONNECTION, nullptr, 0, 0, 0};
        return TASKDATA_DB_NO_CONNECTION;
    }
    const std::uint32_t start = TimerServiceGetTimestamp();
    Rows rows;
    const std::uint32_t status = Run(statement.Sql().c_str(), statement.Values(), result != nullptr ? &rows : nullptr);
    const std::uint32_t elapsed = TimerServiceGetTimestamp() - start;
    if (result != nullptr) {
        result->status = status;
        result->rowCount = status == TASKDATA_DB_OK ? rows.rows : 0;
        result->columnCount = status == TASKDATA_DB_OK ? rows.columns : 0;
        result->elapsed = elapsed;
        result->cells = nullptr;
        if (status == TASKDATA_DB_OK && !rows.starts.empty()) {
            const std::size_t count = rows.starts.size();
            auto* block = static_cast<unsigned char*>(std::malloc(kCellsOffset + count * sizeof(char*) + rows.text.size()));
            auto** cells = reinterpret_cast<char**>(block + kCellsOffset);
            char* text = reinterpret_cast<char*>(cells + count);
            std::memcpy(text, rows.text.data(), rows.text.size());
            for (std::size_t i = 0; i < count; ++i)
                cells[i] = rows.starts[i] == Rows::kNull ? nullptr : text + rows.starts[i];
            result->cells = cells;
        }
    }
    DebugHistoryLog(&TaskDataDatabaseHistory(), "TaskDataDatabase::Execute() - SQLite Status %u - Return Status %u",
                    status == TASKDATA_DB_OK ? 0u : 1u, status);
    return status;
}

std::uint32_t TaskDataDatabase::ExecuteBatch(const std::vector<TaskDataStatement>& statements)
{
    if (m_connection == nullptr)
        return TASKDATA_DB_NO_CONNECTION;
    static const std::vector<TaskDataStatement::Value> kNoValues;
    std::uint32_t status = Run("SAVEPOINT TaskDataBatch;", kNoValues, nullptr);
    if (status == TASKDATA_DB_OK) {
        for (const TaskDataStatement& statement : statements) {
            status = Run(statement.Sql().c_str(), statement.Values(), nullptr);
            if (status != TASKDATA_DB_OK)
                break;
        }
        // A failed statement must not leave the savepoint open: every later
        // batch would then nest inside it and never reach the file.
        if (status != TASKDATA_DB_OK)
            Run("ROLLBACK TO TaskDataBatch;", kNoValues, nullptr);
        if (Run("RELEASE TaskDataBatch;", kNoValues, nullptr) != TASKDATA_DB_OK)
            status = TASKDATA_DB_SQL_ERROR;
    }
    DebugHistoryLog(&TaskDataDatabaseHistory(), "TaskDataDatabase::Execute() - SQLite Status %u - Return Status %u",
                    status == TASKDATA_DB_OK ? 0u : 1u, status);
    return status;
}

std::uint32_t TaskDataDatabase::FreeTable(char** cells)
{
    DebugHistoryLog(&TaskDataDatabaseHistory(), "TaskDataDatabase::FreeTable() - Table 0x%08p", cells);
    if (cells != nullptr)
        std::free(reinterpret_cast<unsigned char*>(cells) - kCellsOffset);
    return TASKDATA_DB_OK;
}

std::int64_t TaskDataDatabase::GetLastInsertRowId() const
{
    return m_connection != nullptr ? sqlite3_last_insert_rowid(m_connection) : 0;
}

std::int64_t TaskDataDatabase::GetTotalChanges() const
{
    return m_connection != nullptr ? sqlite3_total_changes64(m_connection) : 0;
}

std::uint32_t TaskDataDatabase::Run(const char* sql, const std::vector<TaskDataStatement::Value>& values, Rows* rows)
{
    const char* at = sql;
    std::size_t nextValue = 0;
    while (!OnlySpace(at)) {
        sqlite3_stmt* prepared = at == sql ? CachedPrepared(sql) : nullptr;
        bool cached = prepared != nullptr;
        const char* next = at + std::strlen(at);
        if (prepared == nullptr) {
            const int rc = sqlite3_prepare_v2(m_connection, at, -1, &prepared, &next);
            if (rc != SQLITE_OK) {
                ReportError(rc, nullptr, at);
                return TASKDATA_DB_SQL_ERROR;
            }
            if (prepared == nullptr) {  // a comment
                at = next;
                continue;
            }
            if (at == sql && OnlySpace(next)) {
                Cache(sql, prepared);
                cached = true;
            }
        }
        int rc = SQLITE_OK;
        const int parameters = sqlite3_bind_parameter_count(prepared);
        for (int i = 1; i <= parameters && rc == SQLITE_OK; ++i) {
            rc = nextValue < values.size() ? Bind(prepared, i, values[nextValue]) : SQLITE_RANGE;
            ++nextValue;
        }
        while (rc == SQLITE_OK) {
            const int step = sqlite3_step(prepared);
            if (step == SQLITE_DONE)
                break;
            if (step != SQLITE_ROW) {
                rc = step;
                break;
            }
            if (rows == nullptr)
                continue;
            const int columns = sqlite3_column_count(prepared);
            // As a result table has one width, rows of a later statement of
            // another width are left out.
            if (rows->rows == 0) {
                rows->columns = columns;
                for (int c = 0; c < columns; ++c) {
                    const char* name = sqlite3_column_name(prepared, c);
                    rows->Add(name, name != nullptr ? std::strlen(name) : 0);
                }
            } else if (columns != rows->columns) {
                continue;
            }
            for (int c = 0; c < columns; ++c) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(prepared, c));
                rows->Add(text, static_cast<std::size_t>(sqlite3_column_bytes(prepared, c)));
            }
            ++rows->rows;
        }
        if (rc != SQLITE_OK)
            ReportError(rc, prepared, at);
        sqlite3_reset(prepared);
        sqlite3_clear_bindings(prepared);
        if (!cached)
            sqlite3_finalize(prepared);
        if (rc != SQLITE_OK)
            return TASKDATA_DB_SQL_ERROR;
        at = next;
    }
    return TASKDATA_DB_OK;
}

sqlite3_stmt* TaskDataDatabase::CachedPrepared(const char* sql)
{
    const auto found = m_cacheIndex.find(sql);
    if (found == m_cacheIndex.end())
        return nullptr;
    m_cache.splice(m_cache.begin(), m_cache, found->second);
    return m_cache.front().prepared;
}

void TaskDataDatabase::Cache(const char* sql, sqlite3_stmt* prepared)
{
    if (m_cache.size() >= kCacheSize) {
        sqlite3_finalize(m_cache.back().prepared);
        m_cacheIndex.erase(m_cache.back().sql);
        m_cache.pop_back();
    }
    m_cache.push_front(CachedStatement{sql, prepared});
    m_cacheIndex.emplace(m_cache.front().sql, m_cache.begin());
}

void TaskDataDatabase::FinalizeCache()
{
    for (CachedStatement& entry : m_cache)
        sqlite3_finalize(entry.prepared);
    m_cacheIndex.clear();
    m_cache.clear();
}

void TaskDataDatabase::ReportError(int code, sqlite3_stmt* prepared, const char* sql)
{
    // The history keeps its arguments until it is dumped, so it gets SQLite's
    // constant text for the code; the console gets the connection's message
    // and the statement with its values in place.
    DebugHistoryLog(&TaskDataDatabaseHistory(), "TaskDataDatabase::Execute() - ERROR %u - %s",
                    static_cast<unsigned>(code), sqlite3_errstr(code));
    char* expanded = prepared != nullptr ? sqlite3_expanded_sql(prepared) : nullptr;
    m_lastError = sqlite3_errmsg(m_connection);
    DebugPrintf("\nTaskData DB Error 1 - Status - %u - %s", static_cast<unsigned>(code), m_lastError.c_str());
    DebugPrintf("\nTaskData DB Error 2 - Request String - %s", expanded != nullptr ? expanded : sql);
    sqlite3_free(expanded);
}

bool TaskDataDatabase::IsInTransaction() const
{
    return m_connection != nullptr && sqlite3_get_autocommit(m_connection) == 0;
}
