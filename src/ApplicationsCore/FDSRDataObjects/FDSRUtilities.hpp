#pragma once

#include <cstdint>

#include "OSWrapper/SyncObjectList.hpp"

// Operation ids of field documentation: four per category, 20 for none.
enum FDSROperationTaskType : std::int32_t {
    FDSR_OP_TASK_TYPE_TILLAGE_1 = 0,
    FDSR_OP_TASK_TYPE_TILLAGE_2 = 1,
    FDSR_OP_TASK_TYPE_TILLAGE_3 = 2,
    FDSR_OP_TASK_TYPE_TILLAGE_4 = 3,
    FDSR_OP_TASK_TYPE_SEEDING_1 = 4,
    FDSR_OP_TASK_TYPE_SEEDING_2 = 5,
    FDSR_OP_TASK_TYPE_SEEDING_3 = 6,
    FDSR_OP_TASK_TYPE_SEEDING_4 = 7,
    FDSR_OP_TASK_TYPE_APPLICATION_1 = 8,
    FDSR_OP_TASK_TYPE_APPLICATION_2 = 9,
    FDSR_OP_TASK_TYPE_APPLICATION_3 = 10,
    FDSR_OP_TASK_TYPE_APPLICATION_4 = 11,
    FDSR_OP_TASK_TYPE_HARVEST_1 = 12,
    FDSR_OP_TASK_TYPE_HARVEST_2 = 13,
    FDSR_OP_TASK_TYPE_HARVEST_3 = 14,
    FDSR_OP_TASK_TYPE_HARVEST_4 = 15,
    FDSR_OP_TASK_TYPE_OTHER_1 = 16,
    FDSR_OP_TASK_TYPE_OTHER_2 = 17,
    FDSR_OP_TASK_TYPE_OTHER_3 = 18,
    FDSR_OP_TASK_TYPE_OTHER_4 = 19,
    FDSR_OP_TASK_TYPE_NO_OPERATION = 20,
};

// Operation categories as FDSRGetOperationCategory numbers them.
enum FDSROperationCategory : std::int32_t {
    FDSR_OP_CATEGORY_HARVEST = 0,
    FDSR_OP_CATEGORY_SEEDING = 1,
    FDSR_OP_CATEGORY_PRODUCT_APPLICATION = 2,
    FDSR_OP_CATEGORY_OTHER = 3,
    FDSR_OP_CATEGORY_TILLAGE = 4,
    FDSR_OP_CATEGORY_NONE = 5,
};

namespace FDSR {
// Configuration index of the second log operation of a dual group.
constexpr std::int32_t FDSR_OP_CONFIG_DUAL = 1;
constexpr std::int32_t FDSR_BUS_TYPE_COM_PORT_1 = 1;
constexpr std::int32_t FDSR_BUS_TYPE_COM_PORT_2 = 2;
}  // namespace FDSR

std::int32_t FDSRGetOperationCategory(std::uint32_t operationId);

// The documentation task names the id counter's lock at start; ids may be
// taken before that (the implement manager starts concurrently and takes ids
// in its constructor), so the lock and the counter exist from first use and
// naming them resets nothing. Non-zero (the lock's handle) on success.
SyncObjectHandle FDSRCreateUtilityMutex();

// The next number of the one process-wide id counter; the first is 4.
std::uint32_t FDSRGetNextUniqueID();
