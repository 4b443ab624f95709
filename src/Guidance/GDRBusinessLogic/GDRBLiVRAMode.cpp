#include "GDRBusinessLogic/GDRBLiVRAMode.hpp"

#include "BDC/BDC_SetupRoot.hpp"
#include "CSDR/CSDRIds.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "IPC/IPCMessage.hpp"

void GDRBLiVRAMode::ProcessMessage(const IPCMessage& message)
{
    switch (message.Type()) {
    case MT_BDC_SETUP_DATA:
    case MT_COMMON_SETUP_DATA_OBJECT: m_missionAutomationSettings.ProcessMessage(message); return;
    case MT_GDR_UI_UPDATE: {
        const std::uint32_t event = message.Word(20);
        if (event == UI_MA_AUTOMATION_SETTINGS || event == UI_MA_MACHINE_SETTINGS) {
            m_missionAutomationSettings.HandleUIEvent(message);
            return;
        }
        break;
    }
    default: break;
    }
    DebugHistoryLog(DebugLog(), "ProcessMessage: unknown message received");
}
