#pragma once

// Steps the task documentation reads and writes share, run under an
// accessor the caller already holds.

#include <cstdint>
#include <memory>

#include "ISOTaskData/TaskDataDatabaseAccessor.hpp"
#include "ISOTaskData/TaskDataDisplayRecord.hpp"

class TimeElement;

namespace isodocsteps {

// 10^decimals, exact up to 10^22 whatever the thread's rounding mode (the
// program's threads round toward zero, where pow(10, 1) is not 10).
double PowerOfTen(std::uint8_t decimals);

// The task's effective time that started latest, the first of equals in the
// order of the database. A time whose start is not set is never taken: the
// database keeps such a start as a marker text, which sorts after every
// number, so the accessor's latest-first query would name it.
std::unique_ptr<TimeElement> LatestEffectiveTime(TaskDataDatabaseAccessor& accessor, std::int32_t taskId);
std::int32_t LatestEffectiveTimeId(TaskDataDatabaseAccessor& accessor, std::int32_t taskId);

std::int32_t FindLoggedValueId(TaskDataDatabaseAccessor& accessor, std::int32_t taskId, std::uint16_t ddi);
TaskDataDisplayRecord ReadProductAllocation(TaskDataDatabaseAccessor& accessor, std::int32_t productAllocationId);

}  // namespace isodocsteps
