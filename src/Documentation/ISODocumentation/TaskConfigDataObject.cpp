/*
 * Makes one lasting record of choices on demand and puts its fields back to zero, empty or default
 * values.
 */
#include "ISODocumentation/TaskConfigDataObject.hpp"

#include <mutex>
#include <new>

TaskConfigDataObject* TaskConfigDataObject::GetInstance()
{
    static TaskConfigDataObject* record = nullptr;
    static std::once_flag made;
    // A failed allocation uses up the flag too, so later calls return null without trying again.
    std::call_once(made, [] { record = new (std::nothrow) TaskConfigDataObject; });
    return record;
}

TaskConfigDataObject::TaskConfigDataObject() : ISODocLockedRecord("TaskConfigDataObjectSemaphore") {}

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
