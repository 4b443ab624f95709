#pragma once

#include <cstdint>

#include "TaskController/TCE_NameFields.hpp"

class TCE_ProcessDataMessageBase;

// Everything the task controller engine needs of the rest of the system. The
// engine holds no thread and touches nothing else, so its tests hand it a
// recording stand-in; the running program hands it the task's implementation.
class TCE_SystemInterface {
public:
    virtual ~TCE_SystemInterface() = default;

    // Node index of the node on the bus of `nodeIndex` whose NAME equals every
    // field, or 254 when there is none.
    virtual std::uint8_t FindNodeByName(const TCE_NameFields& name, std::uint8_t nodeIndex) = 0;
    virtual void SendMessage(TCE_ProcessDataMessageBase* message) = 0;
    virtual bool ControlTimer(bool start, std::uint8_t timerId, std::uint16_t durationMs, bool periodic) = 0;
    // From any thread: the engine's OnTimer(id) is to run soon on the thread
    // its timers report to, as if a timer of that id had expired; false when
    // that could not be arranged (the caller asks again later).
    virtual bool WakeEngine(std::uint8_t id)
    {
        (void)id;
        return false;
    }
    virtual void PublishEngine() {}
    virtual void ReportDebugCode(int code, void* engine)
    {
        (void)code;
        (void)engine;
    }
    virtual void GetNameFields(std::uint8_t nodeIndex, TCE_NameFields* name)
    {
        (void)nodeIndex;
        if (name != nullptr)
            *name = TCE_NameFields{};
    }
    virtual std::uint8_t GetAddress(std::uint8_t nodeIndex)
    {
        (void)nodeIndex;
        return 254;
    }
    virtual void ReportActivationFailure(std::uint8_t nodeIndex, std::uint32_t objectPoolError,
                                         std::uint16_t parentObjectId, std::uint16_t faultingObjectId)
    {
        (void)nodeIndex;
        (void)objectPoolError;
        (void)parentObjectId;
        (void)faultingObjectId;
    }
};

// The engine's fault numbers, as printed on the debug console.
enum TCE_DebugCode : int {
    TCE_DBG_OUT_OF_MEMORY = 1,
    TCE_DBG_NOT_READY = 2,
    TCE_DBG_UNKNOWN_WORKING_SET = 3,
    TCE_DBG_PARSING_ERROR = 4,
    TCE_DBG_UNKNOWN_COMMAND = 5,
    TCE_DBG_UNKNOWN_SUB_COMMAND = 6,
    TCE_DBG_INVALID_LENGTH = 7,
    TCE_DBG_MISSING_WORKING_SET_DATA = 8,
    TCE_DBG_POOL_ERRORS = 9,
    TCE_DBG_POOL_OUT_OF_MEMORY = 10,
    TCE_DBG_NO_POOL_TO_ACTIVATE = 11,
    TCE_DBG_POOL_MISSING = 12,
    TCE_DBG_UNKNOWN_ERROR = 13,
};

// The description printed with a debug code; "" outside 1 to 13.
const char* TCE_DebugCodeDescription(int code);
