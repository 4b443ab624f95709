#include "Startup/NetworkInfoStandIn.hpp"

#include <cstdint>

#include "DebugHistory/DebugHistory.hpp"
#include "NetworkInfo/CNIMApp.hpp"
#include "NetworkInfo/CNIMPagesStandIn.hpp"
#include "PlatformVI/CToolTask.hpp"

namespace {

std::uint32_t LoggedEntry(std::uint32_t command, std::intptr_t a, std::intptr_t b)
{
    // The message center calls from its own and its terminal client's threads.
    DebugHistoryLog(NIMStandInLog(), "Tool %d - command %d - a %d - b %p", TOOL_ID_NETWORK_INFO, command, a,
                    reinterpret_cast<void*>(b));
    return NIMCommand(command, a, b);
}

}  // namespace

void NetworkInfoInstall()
{
    static CNIMPagesStandIn pages(NIMApp());
    NIMApp().SetPages(&pages);
    CToolTaskSetCommandEntry(TOOL_ID_NETWORK_INFO, &LoggedEntry);
}
