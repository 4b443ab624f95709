#include "ISODocumentation/TaskConfigDataObject.hpp"

#include <mutex>
#include <new>

#include "OSWrapper/BinarySemaphore.hpp"

TaskConfigDataObject* TaskConfigDataObject::GetInstance()
{
    static TaskConfigDataObject* record = nullptr;
    static std::once_flag made;
    std::call_once(made, [] { record = new (std::nothrow) TaskConfigDataObject; });
    return record;
}

// A named semaphore enters itself in the program's sync-object list.
TaskConfigDataObject::TaskConfigDataObject()
    : m_semaphore(std::make_unique<BinarySemaphore>(true, "TaskConfigDataObjectSemaphore"))
{
}

void TaskConfigDataObject::Reset()
{
    taskId = 0;
    workerId = 0;
    productGroupId = 0;
    productId = 0;
    cropTypeId = 0;
    cropProductId = 0;
    const TaskDataDisplayRecord defaults;
    rate.label = defaults.label;
    rate.decimals = defaults.decimals;
    rate.value = defaults.value;
    rate.flag = 0;
    note.clear();
}

TaskConfigDataObjectLock::TaskConfigDataObjectLock(TaskConfigDataObject* record) : m_record(record)
{
    if (m_record != nullptr)
        m_record->m_semaphore->Take();
}

TaskConfigDataObjectLock::~TaskConfigDataObjectLock()
{
    if (m_record != nullptr)
        m_record->m_semaphore->Give();
}
