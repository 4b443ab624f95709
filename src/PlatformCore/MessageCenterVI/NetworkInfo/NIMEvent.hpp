#pragma once

#include <cstdint>

#include "OBDTool/CUseful/CQueue.hpp"

// One unit of work for the Network Info task, posted by whichever thread
// noticed it; the fields' meaning depends on source and type.
struct NIMEvent_T {
    std::uint32_t source = 0;
    std::uint32_t type = 0;
    std::uint32_t a = 0;
    std::uint32_t b = 0;
};
static_assert(sizeof(NIMEvent_T) == 16);

enum NIMEventSource : std::uint32_t {
    NIM_SOURCE_MESSAGE_CENTER = 0,
    NIM_SOURCE_OPERATOR = 1,
    NIM_SOURCE_UPDATER = 2,
};

// Types of source 0 (the command entry).
enum NIMToolEvent : std::uint32_t {
    NIM_MC_LANGUAGE = 0,         // a, b: the letters
    NIM_MC_CONTROLLERS_KEY = 2,  // a: 1 pressed, 0 released
    NIM_MC_BUS_KEY = 3,          // a: 1 pressed, 0 released
    NIM_MC_ADDRESS_LOST = 4,     // a: node index, b: its new address
    NIM_MC_ADDRESS_CLAIMED = 5,  // a: node index
    NIM_MC_CLEAR_TABLES = 6,
    NIM_MC_SUSPEND = 7,
    NIM_MC_QUIT = 8,
};

// Type of source 1 that the hidden-view press posts.
constexpr std::uint32_t NIM_OPERATOR_HIDDEN_VIEW = 0;

// Types of source 2 (the data updater); a is the bus id.
enum NIMUpdaterEvent : std::uint32_t {
    NIM_UPD_BUS_STATUS = 0,
    NIM_UPD_NODE_COUNT = 1,  // b: the node's address
    NIM_UPD_DETAILS = 2,
    NIM_UPD_NODES_CHANGED = 3,
};

struct CQueueNIMNames {
    static constexpr const char* kQueueName = "NetworkInfoCmdQ";
    static constexpr const char* kCreateFailed = "Network Info: ERROR - couldn't create queue with depth %d.\n";
    static constexpr const char* kFile = "UserIM/CQueue";
};

using CNIMQueue = CQueue<NIMEvent_T, CQueueNIMNames>;

// Error codes: the module in the upper 16 bits.
constexpr std::uint32_t NIM_MODULE_ANALOG = 0x521;
constexpr std::uint32_t NIM_MODULE_ENGINE = 0x524;
constexpr std::uint32_t NIM_MODULE_VI = 0x505;
constexpr std::uint32_t NIM_ERR_ENGINE = NIM_MODULE_ENGINE << 16;
constexpr std::uint32_t NIM_ERR_NO_ADDRESSES = NIM_ERR_ENGINE | 8;
// A read that the engine never let start or finish (state 4, or a node the
// engine keeps answering unknown).
constexpr std::uint32_t NIM_ERR_SELECT_TIMEOUT = 0x05070006;

constexpr std::uint16_t NIM_KEY_CONTROLLERS = 1100;
constexpr std::uint16_t NIM_KEY_BUS = 1106;
constexpr std::uint16_t NIM_PAGE_CONTROLLERS = 9000;
constexpr std::uint16_t NIM_PAGE_BUS = 9003;
constexpr std::uint32_t NIM_TASK_ID = 4600;
constexpr std::uint32_t NIM_UPDATER_TASK_ID = 4400;
