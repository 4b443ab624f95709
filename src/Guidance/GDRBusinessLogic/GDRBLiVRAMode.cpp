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
        m_missionAutomationSettings.ProcessMessage(message);
        m_sequenceManager.ProcessMessage(message);
        return;
    case MT_COMMON_SETUP_DATA_OBJECT: {
        m_missionAutomationSettings.ProcessMessage(message);
        const GDRBLEquipmentData& equipment = m_missionAutomationSettings.GetEquipment();
        m_sequenceManager.SetImplementModel(equipment.GetImplementModelId());
        m_sequenceManager.SetImplement(equipment.GetImplementNameId());
        return;
    }
    case MT_GDR_UI_UPDATE: {
        const std::uint32_t event = message.Word(20);
        if (event == UI_MA_AUTOMATION_SETTINGS || event == UI_MA_MACHINE_SETTINGS) {
            m_missionAutomationSettings.HandleUIEvent(message);
            return;
        }
        if (event == UI_MA_CURRENT_SEQUENCE_TAGID || event == UI_MA_UPDATE_SEQUENCE ||
            event == UI_MA_SEQUENCE_ASSOCIATED || event == UI_MA_CANCEL_NEW_SEQUENCE ||
            event == UI_MA_LEARNING_MODE_STATUS) {
            m_sequenceManager.ProcessMessage(message);
            return;
        }
        break;
    }
    case MT_GUIDANCE_TRACK_DATA: m_sequenceManager.ProcessMessage(message); return;
    case MT_MA_VEHICLE_FACILITIES:
    case MT_MA_FUNCTION_STATEANDEXITCODE:
    case MT_MA_STATE_CHANGE:
        m_sequenceManager.ProcessMessage(message);
        return;
    default: break;
    }
    DebugHistoryLog(DebugLog(), "ProcessMessage: unknown message received");
}
