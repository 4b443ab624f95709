#pragma once

#include <cstdint>
#include <string>

#include "ISOTaskData/TaskDataDatabase.hpp"
#include "ISOTaskData/TaskDataStatement.hpp"

// The scoped lock through which every thread uses the task data database:
// while it lives, its thread holds the database semaphore. It is not
// re-entrant; a second accessor on a thread that holds one is reported and
// works without a database (every operation answers 4).
//
// The statement queue, the element id counters and the database-open flag
// are process-wide and used only under this lock.
class TaskDataDatabaseAccessor {
public:
    explicit TaskDataDatabaseAccessor(TaskDataDatabase* database);
    virtual ~TaskDataDatabaseAccessor();
    TaskDataDatabaseAccessor(const TaskDataDatabaseAccessor&) = delete;
    TaskDataDatabaseAccessor& operator=(const TaskDataDatabaseAccessor&) = delete;

    std::uint32_t Open();
    // Also drops what is still queued (and its count): it was meant for this
    // file, and the file may be deleted before the next open.
    std::uint32_t Close();
    // 4, with the result untouched, while the database is not open.
    std::uint32_t RunQuery(const TaskDataStatement& statement, TaskDataQueryResult* result);
    std::uint32_t RunQuery(const char* constantSql, TaskDataQueryResult* result);
    std::uint32_t FreeResult(char** cells);
    // Open flag set and a connection present.
    bool IsDatabaseOpen() const;
    TaskDataDatabase* GetDatabase() const { return m_database; }

    // --- Statement batch ---
    // Queues a statement for the next commit; every 1002nd call commits the
    // queue first. Dropped (and logged) while the database is not open.
    void QueueStatement(TaskDataStatement statement);
    // Runs the queue as one unit and empties it: 0, 1 (rolled back) or 4.
    std::uint32_t CommitBatch();
    void DiscardBatch();
    std::string GetDatabasePath() const;
    // Code tables: 1 when found, else 0 (type set to 0; code left as it was).
    static int LookupElementType(const char* code, std::int32_t& type);
    static int LookupElementCode(std::int32_t type, std::string& code);

    // --- Element id counters ---
    void ResetElementIdCounters();
    // The next id of the kind (-1, -2, ...), then saved when persist is set.
    // 0, logged, for an unknown type or when the kind's ids are used up.
    std::int32_t AllocateElementId(std::int32_t type, bool persist);
    // Keeps later ids of the kind below an imported id.
    void NoteImportedElementId(std::int32_t type, std::int32_t idValue);
    void SaveElementIdCounters();
    void InsertElementIdCounters();
    bool LoadElementIdCounters();
    // Loads the counters (or writes a fresh row), then lowers each below the
    // smallest id its table holds, so that ids taken but never saved before a
    // crash are not handed out again.
    void EnsureElementIdCounters();

private:
    TaskDataDatabase* m_database = nullptr;
    bool m_holdsLock = false;
};
