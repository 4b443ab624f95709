#include "TaskController/TCE_SystemInterface.hpp"

#include <array>

namespace {

constexpr std::array<const char*, 13> kDescriptions = {
    "System is out of memory",
    "System not ready to process input events",
    "Request for unknown Working Set ID",
    "Parsing Error in incoming ISO Process Data Message",
    "Unknown ISO Process Data Message command type received",
    "Unknown ISO Process Data Message sub command type received",
    "ISO Process Data Message with invalid length received",
    "Missing Working Set DATA object",
    "Errors in received Device Configuration Description Pool detected",
    "System ran out of memory during Device Configuration Description Pool parsing",
    "No Device Configuration Description Pool available for activation",
    "Device Configuration Description Pool missing",
    "Unknown error occurred",
};

} // namespace

const char* TCE_DebugCodeDescription(int code)
{
    if (code < 1 || code > static_cast<int>(kDescriptions.size()))
        return "";
    return kDescriptions[static_cast<std::size_t>(code - 1)];
}
