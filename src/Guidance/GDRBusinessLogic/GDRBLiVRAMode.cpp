// The headland-turn automation's container: its life cycle, the routing of
// messages, page events, timers and track data to the settings, the turn
// pattern and the state machine (GDRBLMissionAutomation.cpp), and the
// distances the headland alarms use.
#include "GDRBusinessLogic/GDRBLiVRAMode.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "GDRBusinessLogic/GDRBusinessLogicTask.hpp"
#include "GDRBusinessLogic/HeadlandTrackData.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/MessageField.hpp"
#include "IPC/IPCMessage.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "TrackAndError/GuidanceTrackDataReader.hpp"

namespace {

void LogFrame(DebugHistory* log, const char* rule, const char* line)
{
    DebugHistoryLog(log, rule);
    DebugHistoryLog(log, line);
    DebugHistoryLog(log, rule);
}

} // namespace

GDRBLiVRAMode::GDRBLiVRAMode(GDRBusinessLogicTask* task)
    : GDRBLModeShell(task, "Business logic Debug Log iVRA", "Business logic Periodic data Log iVRA"),
      m_boundaryAlarmWrapper(task, this, &m_turnPattern)
{
}

GDRBLiVRAMode::~GDRBLiVRAMode() = default;

void GDRBLiVRAMode::Initialize()
{
    LogFrame(DebugLog(), "+----------------------------------------------+",
             "| Guidance Business Logic Task Initialize iVRA |");
    m_operatorPresenceTimer.SetOwnerQueue(m_task->GetQueueId());
    m_vehicleTooSlowTimer.SetOwnerQueue(m_task->GetQueueId());
    m_maSettings.Initialize();
    m_sequenceManager.Initialize();
}

void GDRBLiVRAMode::Stop()
{
    LogFrame(DebugLog(), "+--------------------------------------+",
             "| Guidance Business Logic Task Stopped iVRA|");
}

void GDRBLiVRAMode::AppsDataIsReadyToUse()
{
    LogFrame(DebugLog(), "+-----------------------------------------------------------+",
             "|  Guidance Business Logic Task AppsDataIsReadyToUse iVRA   |");
    m_task->ClearTrackChange();
    m_maSettings.SendMachineSettings();
}

void GDRBLiVRAMode::AppsDataIsNotSafeToUse()
{
    m_sequenceManager.AppsDataIsNotSafeToUse();
    SysMgrResetWatchdog(3);
    LogFrame(DebugLog(), "+------------------------------------------------------------+",
             "|  Guidance Business Logic Task AppsDataIsNotSafeToUse iVRA  |");
}

// ---- Routing ----

void GDRBLiVRAMode::ProcessMessage(const IPCMessage& message)
{
    const std::uint32_t type = message.Type();
    auto logHandled = [&] {
        DebugHistoryLog(DebugLog(), "ProcessMessage: %s", m_task->Names().GuidanceMessageName(type));
    };
    switch (type) {
    case MT_BDC_SETUP_DATA:
        DebugHistoryLog(DebugLog(), "ProcessMessage: MT_BDC_SETUP_DATA");
        m_maSettings.ProcessMessage(message);
        // The root's arrival loads the selected implement's settings.
        TakeImplementSettings();
        m_sequenceManager.ProcessMessage(message);
        return;
    case MT_COMMON_SETUP_DATA_OBJECT:
        DebugHistoryLog(DebugLog(), "ProcessMessage: MT_COMMON_SETUP_DATA_OBJECT");
        HandleCurrentSetupData(message);
        return;
    case MT_GDR_UI_UPDATE:
        logHandled();
        m_sequenceManager.ProcessMessage(message);
        HandleSettingsEvent(message);
        return;
    case MT_GUIDANCE_TRACK_DATA:
        m_sequenceManager.ProcessMessage(message);
        m_boundaryAlarmWrapper.HandleTrackData(message);
        return;
    case MT_MA_RESUME_BTN_PRESSED:
        logHandled();
        HandleResumeButton(message);
        m_task->SendUI_BoolMessage(MT_GDR_UI_UPDATE_MISSIONAUTOMATION_COMP, UI_MA_RESUME_BTN_PRESSED,
                                   At<std::uint8_t>(message, 20) != 0);
        return;
    case MT_MA_OPERATOR_PRESENSE:
        logHandled();
        HandleOperatorPresence(message);
        return;
    case MT_MA_VEHICLE_FACILITIES:
        logHandled();
        HandleVehicleFacilities(message);
        m_sequenceManager.ProcessMessage(message);
        return;
    case MT_MA_FUNCTION_STATEANDEXITCODE:
        logHandled();
        m_sequenceManager.ProcessMessage(message);
        return;
    case MT_MA_STATE_CHANGE:
        // On the queue this message is only ever the sequences' own validity
        // report: taken for the automation's state it would cancel a running
        // sequence. The sequences get the automation's state directly.
        logHandled();
        HandleAssociatedSequences(message);
        return;
    case MT_MA_NETWORK_COMMUNICATION_LOST:
        DebugHistoryLog(DebugLog(), "ProcessMessage: MA_MA_NETWORK_COMMUNICATION_LOST");
        HandleNetworkCommunicationLost(message);
        return;
    case MT_MA_VEHICLE_EXIT_CODE:
        logHandled();
        HandleVehicleExitCode(message);
        m_sequenceManager.ProcessMessage(message);
        return;
    default:
        break;
    }
    DebugHistoryLog(DebugLog(), "ProcessMessage: unknown message received");
}

void GDRBLiVRAMode::HandleCurrentSetupData(const IPCMessage& message)
{
    m_maSettings.ProcessMessage(message);
    // The task has read this update into its equipment data already.
    const GDRBLEquipmentData& equipment = m_task->GetEquipment();
    m_sequenceManager.SetImplementModel(equipment.GetImplementModelId());
    m_sequenceManager.SetImplement(equipment.GetImplementNameId());
    TakeImplementSettings();
    if (equipment.HasEquipmentChanged())
        HandleEquipmentChanged();
}

void GDRBLiVRAMode::TakeImplementSettings()
{
    // The same pattern again keeps the one running.
    const MAImplementSettings implement = m_maSettings.GetImplementSettings();
    m_turnPattern.SetPattern(static_cast<std::int32_t>(implement.skipPattern),
                             static_cast<std::int32_t>(implement.skippedTracks));
    m_endTurnOffset = implement.endTurnOffset;
}

void GDRBLiVRAMode::HandleUIEvent(const IPCMessage& message)
{
    switch (At<std::uint32_t>(message, 20)) {
    case UI_MA_COLLISION_CONFIRMATION:
    case UI_MA_TURN_INDICATOR_CONFIRMATION:
        m_boundaryAlarmWrapper.HandleUIEvent(message);
        return;
    case UI_MA_ENABLE_BTN_PRESSED:
        HandleEnableButton();
        return;
    case UI_MA_AUTOMATION_SETTINGS:
    case UI_MA_MACHINE_SETTINGS:
        HandleSettingsEvent(message);
        return;
    default:
        DebugHistoryLog(DebugLog(), "Error: unknown UI event type\n");
        return;
    }
}

void GDRBLiVRAMode::HandleSettingsEvent(const IPCMessage& message)
{
    // The change test compares with the settings in force, so it runs before
    // the settings take the page's values.
    switch (At<std::uint32_t>(message, 20)) {
    case UI_MA_MACHINE_SETTINGS:
        HandleMachineSettingsChanged(message);
        UpdateAutomationGain(message);
        m_maSettings.HandleUIEvent(message);
        return;
    case UI_MA_AUTOMATION_SETTINGS: {
        HandleAutomationSettingsChanged();
        m_maSettings.HandleUIEvent(message);
        // What the settings took: a block they refused changes nothing here either.
        TakeImplementSettings();
        return;
    }
    default:
        return;
    }
}

void GDRBLiVRAMode::UpdateAutomationGain(const IPCMessage& event)
{
    const std::uint8_t gain = At<std::uint8_t>(event, 32);
    if (gain == m_maSettings.GetTurnSensitivity() || m_task->GetAutomationGainInForce() == 0)
        return;
    m_maSettings.SetTurnSensitivity(gain);
    m_task->SendSteeringGain(true);
}

bool GDRBLiVRAMode::HandleTimer(std::uint32_t timerId)
{
    switch (timerId) {
    case TIMER_VEHICLE_TOO_SLOW:
        DebugHistoryLog(PeriodicLog(), "HandleTimer: MA VehicleTooSlowTimer expired.....");
        m_vehicleSpeedHasTimedOut = true;
        StepMAStateMachine();
        m_vehicleSpeedHasTimedOut = false;
        m_task->SendGuidanceStatus(44, 0);
        return true;
    case TIMER_OPERATOR_PRESENCE:
        DebugHistoryLog(PeriodicLog(), "HandleTimer: MA OperatorPresenseTimer expired.....");
        m_operatorIsPresent = false;
        m_sequenceManager.SetOperatorPresent(0);
        StepMAStateMachine();
        m_task->SendGuidanceStatus(43, 0);
        return true;
    default:
        return m_sequenceManager.HandleTimer(timerId);
    }
}

void GDRBLiVRAMode::HandleTrackData(const GuidanceTrackDataReader& trackData)
{
    const HeadlandTrackData t = HeadlandTrackData::From(trackData);
    m_gpsIsMACompatible = IsMACompatibleFix(t.differentialType);
    if (t.turnActive != m_task->GetAutomationGainInForce()) {
        m_task->SetAutomationGainInForce(t.turnActive);
        m_task->SendUITurnStatusMessage(t.turnActive);
        m_task->SendSteeringGain(true);
        m_task->SendBoolMessage(MT_TURNING_VIEW_STATUS, t.turnActive != 0,
                                GDRBusinessLogicTask::CLIENT_NET_ACCESS);
    }
    m_fieldBoundaryIsValid = t.fieldBoundaryValid != 0;
    m_headlandBoundaryIsValid = t.headlandBoundaryValid != 0;
    m_boundarySettingsIsChanged = t.boundariesChanged != 0;
    m_trackDataMarkerChanged = t.marker != m_lastMarker ? 1 : 0;
    m_lastMarker = t.marker;
}

// ---- Distances for the headland alarms ----

double GDRBLiVRAMode::GetReceiverToControlPointDistance() const
{
    const GDRBLEquipmentData& e = m_task->GetEquipment();
    return e.GetMachineInlineReceiverOffset() + e.GetMachineInlineConnectionPointOffset() +
           e.GetImplementInlineControlPointOffset();
}

double GDRBLiVRAMode::GetTurnOffsetDistance() const
{
    const GDRBLEquipmentData& e = m_task->GetEquipment();
    double distance = e.GetImplementInlineFrontOffset();
    if (m_maSettings.GetImplementSettings().headlandCoverage != 0)
        distance += e.GetImplementLength();
    if (!e.IsConnectionTypePivoting())
        distance += e.GetMachineInlineReceiverOffset() + e.GetMachineInlineConnectionPointOffset();
    return distance + m_endTurnOffset;
}
