#pragma once

// Steps the task documentation reads and writes share, run under an
// accessor the caller already holds.

#include <cstdint>

#include "ISOTaskData/TaskDataDatabaseAccessor.hpp"
#include "ISOTaskData/TaskDataDisplayRecord.hpp"

namespace isodocsteps {

// 10^decimals, exact up to 10^22 whatever the thread's rounding mode (the
// program's threads round toward zero, where pow(10, 1) is not 10).
double PowerOfTen(std::uint8_t decimals);

std::int32_t FindLoggedValueId(TaskDataDatabaseAccessor& accessor, std::int32_t taskId, std::uint16_t ddi);
TaskDataDisplayRecord ReadProductAllocation(TaskDataDatabaseAccessor& accessor, std::int32_t productAllocationId);

}  // namespace isodocsteps
