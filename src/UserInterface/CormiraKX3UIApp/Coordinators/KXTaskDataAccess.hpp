#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BDC/BDC_ERID.hpp"

// What the user interface asks of the ISO task data database: a customer,
// farm or partfield for a client, farm or field the operator made, and the
// client, farm and field a task names. Each call holds the database's lock
// for its length. Names are data, never part of a statement.
class KXTaskDataAccess {
public:
    virtual ~KXTaskDataAccess() = default;

    // False when the database could not take the element.
    virtual bool NewCustomer(const std::string& name, const BDC_ERID& client) = 0;
    virtual bool NewFarm(const std::string& name, const BDC_ERID& farm, const BDC_ERID& client) = 0;
    // The field's area in square metres (0: none known), its client and farm.
    virtual bool NewPartfield(const std::string& name, std::uint32_t area, const BDC_ERID& field,
                              const BDC_ERID& client, const BDC_ERID& farm) = 0;

    struct TaskReferences {
        BDC_ERID client, farm, field;
    };
    // False when no task has the handle; a reference the task lacks stays
    // undefined.
    virtual bool GetTaskReferences(std::uint32_t taskHandle, TaskReferences& references) = 0;
    // True with the task's designator when the task is stored and its
    // designator is set (an empty one too).
    virtual bool GetTaskDesignator(std::int32_t taskId, std::string& designator) = 0;

    struct Worker {
        std::string lastName;
        std::int32_t id = 0;
    };
    // The workers whose last name is set; false while the database is closed.
    virtual bool GetWorkers(std::vector<Worker>&) { return false; }
    // The new worker's id; 0 while the database is closed or when it failed.
    virtual std::int32_t NewWorker(const std::string&) { return 0; }

    // The program's one access; until one is installed, a database that is
    // never available.
    static KXTaskDataAccess& Get();
    // Null restores the unavailable one. The caller keeps ownership.
    static void Install(KXTaskDataAccess* access);
    // The access over the program's task data database; it answers false
    // while the database is closed.
    static KXTaskDataAccess& Database();
};
