#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <unordered_set>
#include <vector>

#include "ISOTaskData/TaskDataSchema.hpp"
#include "ISOTaskData/TaskDataStatement.hpp"

// What the accessors of every thread share; used only under the database
// semaphore, apart from the open flag, which lock-free readers may test.
struct TaskDataAccessorState {
    std::atomic<bool> databaseOpen{false};
    std::vector<TaskDataStatement> queue;
    std::uint32_t queueCounter = 0;
    // 64 bits, so that lowering a counter past the 32-bit range shows as
    // "used up" instead of wrapping to a positive id.
    std::array<std::int64_t, TASKDATA_ELEMENT_TYPE_COUNT> idCounters{};
    // Data log value id -> the total documented for it, not yet written.
    std::map<std::int32_t, std::int32_t> dataLogValues;
    // Per element kind, the id values the running import has read.
    std::array<std::unordered_set<std::int32_t>, TASKDATA_ELEMENT_TYPE_COUNT> seenIds;
};

TaskDataAccessorState& GetTaskDataAccessorState();
