#pragma once

#include <cstdint>
#include <string>

#include "ISODocumentation/ISODocRecordLock.hpp"
#include "ISOTaskData/TaskDataDisplayRecord.hpp"

// What the operator has chosen for ISO documentation on the documentation
// page. One record for the process, guarded by its named semaphore: every
// field is read and written only under a TaskConfigDataObjectLock, and a
// reader copies what it needs before it lets go.
//
// The product pair (a group of ProductType 1 and its product) and the crop
// pair (any other group and its product) are independent.
class TaskConfigDataObject : public ISODocLockedRecord {
public:
    // The record, made on the first call (once, whichever threads call);
    // null when it could not be made, and every caller then skips its work.
    static TaskConfigDataObject* GetInstance();

    // Everything the operator chose is cleared; of the rate only its unit
    // text, decimals, value and flag are reset. The caller holds the lock.
    void Reset();

    std::int32_t taskId = 0;
    std::int32_t workerId = 0;
    std::int32_t productGroupId = 0;
    std::int32_t productId = 0;
    std::int32_t cropTypeId = 0;
    std::int32_t cropProductId = 0;
    TaskDataDisplayRecord rate;
    std::string note;

private:
    TaskConfigDataObject();
};

// Holds the configuration record for one scope. Taken before a
// TaskDataRunTimeObjectLock when both are needed.
using TaskConfigDataObjectLock = ISODocRecordLock<TaskConfigDataObject>;
