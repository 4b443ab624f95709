#include "Startup/NetworkInfoStandIn.hpp"

#include <cstdint>

#include "DebugHistory/DebugHistory.hpp"
#include "NetworkInfo/CNIMApp.hpp"
#include "NetworkInfo/CNIMPagesStandIn.hpp"
#include "NetworkInfo/CNIMVIObjects.hpp"
#include "PlatformVI/CToolTask.hpp"

namespace {

constexpr std::uint32_t kTerminalStatus = 5;

std::uint32_t LoggedEntry(std::uint32_t command, std::intptr_t a, std::intptr_t b)
{
    // The message center calls from its own and its terminal client's threads.
    // The terminal's status, which comes every second and which the tool
    // does not use, would push the pages' lines out of the history.
    if (command != kTerminalStatus)
        DebugHistoryLog(NIMStandInLog(), "Tool %d - command %d - a %d - b %p", TOOL_ID_NETWORK_INFO, command, a,
                        reinterpret_cast<void*>(b));
    return NIMCommand(command, a, b);
}

}  // namespace

void NetworkInfoInstall()
{
    static CNIMVIObjects pages(NIMApp());
    NIMApp().SetPages(&pages);
    CToolTaskSetCommandEntry(TOOL_ID_NETWORK_INFO, &LoggedEntry);
    CToolTaskSetEndWait(TOOL_ID_NETWORK_INFO, &NIMWaitForEnd);
}
