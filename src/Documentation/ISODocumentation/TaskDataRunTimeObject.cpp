/*
 * Makes the one run-time record on demand and returns its ids, selections and note to their
 * initial state.
 */
#include "ISODocumentation/TaskDataRunTimeObject.hpp"

#include <mutex>
#include <new>

TaskDataRunTimeObject* TaskDataRunTimeObject::GetInstance()
{
    static TaskDataRunTimeObject* record = nullptr;
    static std::once_flag made;
    // Threads that call at the same time wait here until the record is made, so none sees a
    // half-built one.
    std::call_once(made, [] { record = new (std::nothrow) TaskDataRunTimeObject; });
    return record;
}

TaskDataRunTimeObject::TaskDataRunTimeObject() : ISODocLockedRecord("TaskDataRunTimeObjectSemaphore") {}

void TaskDataRunTimeObject::Reset()
{
    taskId = 0;
    // Assigning a new id gives the same state as in a record just made.
    client = BDC_ERID();
    farm = BDC_ERID();
    field = BDC_ERID();
    machineType = BDC_ERID();
    machine = BDC_ERID();
    implementType = BDC_ERID();
    implement = BDC_ERID();
    workerId = 0;
    productGroupId = 0;
    productId = 0;
    cropTypeId = 0;
    cropProductId = 0;
    note.clear();
}
