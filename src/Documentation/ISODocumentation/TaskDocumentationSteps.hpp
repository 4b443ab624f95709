#pragma once

// Steps the task documentation reads and writes share, run under an
// accessor the caller already holds.

#include <cstdint>

#include "ISOTaskData/TaskDataDatabaseAccessor.hpp"
#include "ISOTaskData/TaskDataDisplayRecord.hpp"

namespace isodocsteps {

std::int32_t FindLoggedValueId(TaskDataDatabaseAccessor& accessor, std::int32_t taskId, std::uint16_t ddi);
TaskDataDisplayRecord ReadProductAllocation(TaskDataDatabaseAccessor& accessor, std::int32_t productAllocationId);

}  // namespace isodocsteps
