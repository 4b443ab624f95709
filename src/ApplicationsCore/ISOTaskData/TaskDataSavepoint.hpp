#pragma once

#include "ISOTaskData/TaskDataDatabaseAccessor.hpp"

// A transaction over work that takes many accessors one after another, such
// as a whole import or export: opened and released each under an accessor of
// its own, so that the caller holds none in between. Outside a transaction
// SQLite locks the file, checks for a journal and reads the header again for
// every statement; inside one it does that once. Savepoints nest, so the
// statement batch's own keeps working inside.
//
// While it is open, what other threads change through the same connection is
// made durable only when it is released.
class TaskDataSavepoint {
public:
    // name: constant text, a bare SQL identifier.
    explicit TaskDataSavepoint(const char* name);
    // Releases it unless Release or RollBack already ended it.
    ~TaskDataSavepoint();
    // Makes what ran inside stay (durable when this was the outermost);
    // false when SQLite refused, for instance because the disk is full: the
    // work is then rolled back.
    bool Release();
    // Undoes everything since the savepoint, then ends it.
    void RollBack();
    TaskDataSavepoint(const TaskDataSavepoint&) = delete;
    TaskDataSavepoint& operator=(const TaskDataSavepoint&) = delete;

private:
    const char* m_name;
    bool m_open = true;
    bool m_outermost = false;  // no transaction was open when it began
};
