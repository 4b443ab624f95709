#include "PlatformVI/CToolTask.hpp"

#include <atomic>
#include <initializer_list>

#include "OSWrapper/DebugPrint.hpp"

namespace {

constexpr std::uint32_t kNoSlot = 0xFFFFFFFFu;

// Entries are installed by the start-up and read on the message center's
// and its terminal client's threads.
std::atomic<ToolCommandEntry> g_entries[2] = {nullptr, nullptr};
std::atomic<ToolTaskEndWait> g_endWaits[2] = {nullptr, nullptr};

}  // namespace

CToolTask::CToolTask(std::uint32_t toolId) : m_toolId(toolId), m_slot(toolId - 1)
{
    if (toolId != TOOL_ID_OBD && toolId != TOOL_ID_NETWORK_INFO) {
        DebugPrintf("Platform VI: DESIGN ERROR - invalid toolId in CToolTask constructor.\n");
        m_toolId = 0;
        m_slot = kNoSlot;
    }
}

std::uint32_t CToolTask::Call(std::uint32_t command, std::intptr_t a, std::intptr_t b) const
{
    if (m_slot == kNoSlot)
        return 0;
    const ToolCommandEntry entry = g_entries[m_slot].load(std::memory_order_acquire);
    return entry != nullptr ? entry(command, a, b) : 0;
}

bool CToolTask::WaitForEnd(std::uint32_t timeoutMs) const
{
    if (m_slot == kNoSlot)
        return true;
    const ToolTaskEndWait wait = g_endWaits[m_slot].load(std::memory_order_acquire);
    return wait == nullptr || wait(timeoutMs);
}

void CToolTaskSetEndWait(std::uint32_t toolId, ToolTaskEndWait wait)
{
    if (toolId == TOOL_ID_OBD || toolId == TOOL_ID_NETWORK_INFO)
        g_endWaits[toolId - 1].store(wait, std::memory_order_release);
}

void CToolTaskSetCommandEntry(std::uint32_t toolId, ToolCommandEntry entry)
{
    if (toolId == TOOL_ID_OBD || toolId == TOOL_ID_NETWORK_INFO)
        g_entries[toolId - 1].store(entry, std::memory_order_release);
}

const CToolTask& ToolTaskOBD()
{
    static const CToolTask tool(TOOL_ID_OBD);
    return tool;
}

const CToolTask& ToolTaskNetworkInfo()
{
    static const CToolTask tool(TOOL_ID_NETWORK_INFO);
    return tool;
}

void ToolTasksCall(std::uint32_t command, std::intptr_t a, std::intptr_t b)
{
    ToolTaskOBD().Call(command, a, b);
    ToolTaskNetworkInfo().Call(command, a, b);
}

bool ToolTasksReleaseScreen(bool askOBD, bool askNetworkInfo)
{
    if (askOBD && ToolTaskOBD().Call(TOOL_CMD_RELEASE_SCREEN, 0, 0) != 1)
        return false;
    return !askNetworkInfo || ToolTaskNetworkInfo().Call(TOOL_CMD_RELEASE_SCREEN, 0, 0) == 1;
}

bool ToolTasksClose(std::uint32_t timeoutMs)
{
    ToolTasksCall(TOOL_CMD_CLOSE, 0, 0);
    bool ended = true;
    for (const CToolTask* tool : {&ToolTaskOBD(), &ToolTaskNetworkInfo()}) {
        if (!tool->WaitForEnd(timeoutMs)) {
            DebugPrintf("Platform VI: ERROR - tool %u task did not end.\n", unsigned(tool->GetToolId()));
            ended = false;
        }
    }
    return ended;
}
