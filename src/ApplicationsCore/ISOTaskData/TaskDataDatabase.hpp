#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ISOTaskData/TaskDataStatement.hpp"

class BinarySemaphore;
class DebugHistory;
struct sqlite3;
struct sqlite3_stmt;

// Statuses of the task data operations.
enum : std::uint32_t {
    TASKDATA_DB_OK = 0,
    TASKDATA_DB_SQL_ERROR = 1,
    TASKDATA_DB_NO_CONNECTION = 2,
    TASKDATA_DB_ALREADY_OPEN = 3,
    TASKDATA_DB_NOT_OPEN = 4,
};

// The rows of one query as text: cells is row-major with the column names as
// its first row, so data row r (1-based), column c is cells[r * columnCount + c];
// a NULL cell is a null pointer. The caller owns the cells until FreeResult.
struct TaskDataQueryResult {
    std::uint32_t status = 0;
    char** cells = nullptr;
    std::int32_t rowCount = 0;
    std::int32_t columnCount = 0;
    std::uint32_t elapsed = 0;

    // Data row 1..rowCount, column 0..columnCount-1; null outside them.
    const char* Cell(std::int32_t row, std::int32_t column) const;
};

// The one owner of the task data database file. Everyone else reaches it
// through a TaskDataDatabaseAccessor, which holds its semaphore.
class TaskDataDatabase {
public:
    static TaskDataDatabase* GetInstance();

    TaskDataDatabase();
    virtual ~TaskDataDatabase();
    TaskDataDatabase(const TaskDataDatabase&) = delete;
    TaskDataDatabase& operator=(const TaskDataDatabase&) = delete;

    std::uint32_t Open();
    std::uint32_t Close();
    bool IsConnected() const { return m_connection != nullptr; }
    // True while a transaction or savepoint is open on the connection.
    bool IsInTransaction() const;
    // Runs the statement (or each statement of constant text); result may be
    // null when only the effect counts.
    std::uint32_t Execute(const TaskDataStatement& statement, TaskDataQueryResult* result);
    std::uint32_t Execute(const char* sql, TaskDataQueryResult* result);
    // Runs the statements as one unit between a savepoint and its release,
    // which nests inside a transaction the caller may have begun. The first
    // failing statement rolls the whole unit back and gives 1.
    std::uint32_t ExecuteBatch(const std::vector<TaskDataStatement>& statements);
    std::uint32_t FreeTable(char** cells);
    // The device path of the file ("\NAND Flash\sys\DATA\...").
    std::string GetPath() const { return m_path; }
    std::int64_t GetLastInsertRowId() const;
    // Together they change whenever a row may have changed: the opens of the
    // file so far, and the rows inserted, updated or deleted since the last.
    std::uint64_t GetOpenCount() const { return m_openCount; }
    std::int64_t GetTotalChanges() const;
    // SQLite's message for the last statement that failed ("" before any).
    const std::string& GetLastErrorMessage() const { return m_lastError; }

    BinarySemaphore* GetSemaphore() const { return m_semaphore.get(); }

private:
    struct CachedStatement {
        std::string sql;
        sqlite3_stmt* prepared;
    };

    struct Rows;

    // Runs every statement of the text with the values bound in order;
    // collects the rows when rows is not null. 0 or 1.
    std::uint32_t Run(const char* sql, const std::vector<TaskDataStatement::Value>& values, Rows* rows);
    sqlite3_stmt* CachedPrepared(const char* sql);
    void Cache(const char* sql, sqlite3_stmt* prepared);
    void ReportError(int code, sqlite3_stmt* prepared, const char* sql);
    void FinalizeCache();

    std::string m_path;
    sqlite3* m_connection = nullptr;
    std::unique_ptr<BinarySemaphore> m_semaphore;
    std::list<CachedStatement> m_cache;  // most recently used first
    // An import runs each of its few dozen statements thousands of times: a
    // lookup by the text's hash, not by comparing it with every cached one.
    std::unordered_map<std::string_view, std::list<CachedStatement>::iterator> m_cacheIndex;
    std::uint64_t m_openCount = 0;
    std::string m_lastError;
};

// The history the database and its accessor log into.
DebugHistory& TaskDataDatabaseHistory();
