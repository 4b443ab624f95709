#include "ISODocumentation/TaskDataRunTimeObject.hpp"

#include <mutex>
#include <new>

#include "OSWrapper/BinarySemaphore.hpp"

TaskDataRunTimeObject* TaskDataRunTimeObject::GetInstance()
{
    static TaskDataRunTimeObject* record = nullptr;
    static std::once_flag made;
    std::call_once(made, [] { record = new (std::nothrow) TaskDataRunTimeObject; });
    return record;
}

// A named semaphore enters itself in the program's sync-object list.
TaskDataRunTimeObject::TaskDataRunTimeObject()
    : m_semaphore(std::make_unique<BinarySemaphore>(true, "TaskDataRunTimeObjectSemaphore"))
{
}

void TaskDataRunTimeObject::Reset()
{
    taskId = 0;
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

TaskDataRunTimeObjectLock::TaskDataRunTimeObjectLock(TaskDataRunTimeObject* record) : m_record(record)
{
    if (m_record != nullptr)
        m_record->m_semaphore->Take();
}

TaskDataRunTimeObjectLock::~TaskDataRunTimeObjectLock()
{
    if (m_record != nullptr)
        m_record->m_semaphore->Give();
}
