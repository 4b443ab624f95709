#pragma once

#include <cstdint>
#include <string>

#include "BDC/BDC_ERID.hpp"
#include "ISODocumentation/ISODocRecordLock.hpp"
#include "ISOTaskData/TaskDataDisplayRecord.hpp"

// What the ISO documentation is documenting now: the selections last
// written into the task data and the setup selections of that moment. One
// record for the process, guarded by its named semaphore: every field is
// read and written only under a TaskDataRunTimeObjectLock.
class TaskDataRunTimeObject : public ISODocLockedRecord {
public:
    // The record, made on the first call (once, whichever threads call);
    // null when it could not be made, and every caller then skips its work.
    static TaskDataRunTimeObject* GetInstance();

    // Everything but the rate, which the page keeps showing until the
    // documentation gives another. The caller holds the lock.
    void Reset();

    std::int32_t taskId = 0;
    BDC_ERID client;
    BDC_ERID farm;
    BDC_ERID field;
    BDC_ERID machineType;
    BDC_ERID machine;
    BDC_ERID implementType;  // of the first implement
    BDC_ERID implement;      // the first implement
    std::int32_t workerId = 0;
    std::int32_t productGroupId = 0;
    std::int32_t productId = 0;
    std::int32_t cropTypeId = 0;
    std::int32_t cropProductId = 0;
    TaskDataDisplayRecord rate;
    std::string note;

private:
    TaskDataRunTimeObject();
};

// Holds the run-time record for one scope. Taken after a
// TaskConfigDataObjectLock when both are needed.
using TaskDataRunTimeObjectLock = ISODocRecordLock<TaskDataRunTimeObject>;
