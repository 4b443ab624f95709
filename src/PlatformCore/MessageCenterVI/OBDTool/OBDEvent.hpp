#pragma once

#include <cstdint>
#include <cstring>

// One unit of work for the OBD tool's task, posted by whichever thread
// noticed it. The payload carries a copy of an engine report or a trouble
// code record; the other fields' meaning depends on source and code.
enum OBDEventSource : std::uint32_t {
    OBD_SOURCE_MESSAGE_CENTER = 0,
    OBD_SOURCE_USER_INTERFACE = 1,
    OBD_SOURCE_ENGINE = 2,
    OBD_SOURCE_DATA_UPDATER = 3,
};

// Codes of source 0 (the command entry).
enum OBDMessageCenterCode : std::uint32_t {
    OBD_MC_LANGUAGE = 0,         // param1, param2: the letters
    OBD_MC_VT_STATUS = 1,        // param1: working set master address, param2: visible mask
    OBD_MC_ADDRESSES_KEY = 2,    // param1: 1 pressed, 0 released
    OBD_MC_CODES_KEY = 3,        // param1: 1 pressed, 0 released
    OBD_MC_ADDRESS_LOST = 4,     // param1: node index, param2: its address after the loss
    OBD_MC_ADDRESS_CLAIMED = 5,  // param1: node index
    OBD_MC_REBUILD_TABLES = 6,
    OBD_MC_SUSPEND = 7,
    OBD_MC_QUIT = 8,
};

// Codes of source 1 that the user interface manager handles itself.
constexpr std::uint32_t OBD_UI_ENGINEERING_MODE = 3;  // param1: the new mode
constexpr std::uint32_t OBD_UI_UP_LONG_PRESS = 4;
constexpr std::uint32_t OBD_UI_STAY_CONNECTED = 4316;
constexpr std::uint32_t OBD_UI_END_CONNECTION = 4317;

// Codes of source 2 (the diagnostic manager's engine callbacks).
enum OBDEngineCode : std::uint32_t {
    OBD_ENGINE_STATE = 0,    // payload word 0: the new state
    OBD_ENGINE_REPORT = 1,   // payload: the engine's report record
    OBD_ENGINE_DETAILS = 2,  // param1: the node asked; payload: the code record with the answer
};

constexpr std::size_t OBD_EVENT_PAYLOAD_SIZE = 92;

struct OBDEvent_T {
    std::uint32_t source = 0;
    std::uint32_t code = 0;
    std::uint32_t param1 = 0;
    std::uint32_t param2 = 0;
    std::uint8_t payload[OBD_EVENT_PAYLOAD_SIZE] = {};

    template <typename R> void SetPayload(const R& record)
    {
        static_assert(sizeof(R) <= OBD_EVENT_PAYLOAD_SIZE);
        std::memcpy(payload, &record, sizeof(R));
    }
    template <typename R> R PayloadAs() const
    {
        static_assert(sizeof(R) <= OBD_EVENT_PAYLOAD_SIZE);
        R record;
        std::memcpy(&record, payload, sizeof(R));
        return record;
    }
};
static_assert(sizeof(OBDEvent_T) == 108);

inline OBDEvent_T OBDMakeEvent(std::uint32_t source, std::uint32_t code, std::uint32_t param1 = 0,
                               std::uint32_t param2 = 0)
{
    OBDEvent_T event;
    event.source = source;
    event.code = code;
    event.param1 = param1;
    event.param2 = param2;
    return event;
}
