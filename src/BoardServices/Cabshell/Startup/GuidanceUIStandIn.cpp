#include "Startup/GuidanceUIStandIn.hpp"

#include <mutex>

#include "DebugHistory/DebugHistory.hpp"
#include "GuidanceData/GuidanceDebugNames.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "IPC/IPCMessage.hpp"

DebugHistory& GuidanceUIStandInLog()
{
    static DebugHistory history("GdUILogicQ stand-in", 1024, false, true);
    static std::once_flag registered;
    std::call_once(registered, [] { DebugHistoryRegister(&history); });
    return history;
}

void GuidanceUIStandInLogMessage(const IPCMessage& message)
{
    const GuidanceDebugNames names;
    const std::uint32_t type = message.Type();
    if (type >= MT_GDR_UI_UPDATE && type <= MT_GDR_UI_UPDATE_TRACKINGTONES_COMP && message.Size() >= 24) {
        DebugHistoryLog(&GuidanceUIStandInLog(), "%s %s\n", names.GuidanceMessageName(type),
                        names.UIEventName(static_cast<std::int32_t>(message.Word(20))));
        return;
    }
    DebugHistoryLog(&GuidanceUIStandInLog(), "%s 0x%08x\n", names.GuidanceMessageName(type), type);
}
