#include "Startup/NetworkInfoInstall.hpp"

#include <cstdint>
#include <mutex>

#include "DebugHistory/DebugHistory.hpp"
#include "NetworkInfo/CNIMApp.hpp"
#include "NetworkInfo/CNIMVIObjects.hpp"
#include "PlatformVI/CToolTask.hpp"

namespace {

constexpr std::uint32_t kTerminalStatus = 5;

std::uint32_t LoggedEntry(std::uint32_t command, std::intptr_t a, std::intptr_t b)
{
    // The message center calls from its own and its terminal client's threads.
    // The terminal's status, which comes every second and which the tool
    // does not use, would push the other calls out of the history.
    if (command != kTerminalStatus)
        DebugHistoryLog(&NetworkInfoCommandLog(), "Tool %d - command %d - a %d - b %p", TOOL_ID_NETWORK_INFO, command,
                        a, reinterpret_cast<void*>(b));
    return NIMCommand(command, a, b);
}

}  // namespace

DebugHistory& NetworkInfoCommandLog()
{
    static DebugHistory history("Network Info commands", 1024, true, true);
    static std::once_flag registered;
    std::call_once(registered, [] { DebugHistoryRegister(&history); });
    return history;
}

void NetworkInfoInstall()
{
    static CNIMVIObjects pages(NIMApp());
    NIMApp().SetPages(&pages);
    CToolTaskSetCommandEntry(TOOL_ID_NETWORK_INFO, &LoggedEntry);
    CToolTaskSetEndWait(TOOL_ID_NETWORK_INFO, &NIMWaitForEnd);
}
