// The headland-turn automation's state machine: its input handlers, the
// three tests that decide a transition, the step, and what each state change
// tells the other tasks.
#include "DebugHistory/DebugHistory.hpp"
#include "GDRBusinessLogic/GDRBLiVRAMode.hpp"
#include "GDRBusinessLogic/GDRBusinessLogicTask.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/MessageField.hpp"
#include "IPC/IPCMessage.hpp"

#include <cstdint>
#include <cstring>

namespace {

// Diagnostic items of the automation page (MT_GUIDANCE_STATUS codes).
enum DiagnosticItem : std::uint32_t {
    ITEM_EXIT_CODE = 28,
    ITEM_FACILITIES = 30,
    ITEM_STEERING_WHEEL_NOT_MOVED = 31,
    ITEM_PERMITTED = 32,
    ITEM_FIELD_BOUNDARY = 33,
    ITEM_HEADLAND_BOUNDARY = 34,
    ITEM_NAMES_SELECTED = 35,
    ITEM_GPS = 36,
    ITEM_SEQUENCES_VALID = 37,
    ITEM_LATERAL_ERROR = 39,
    ITEM_ENABLED = 40,
    ITEM_NOT_TOO_FAST = 41,
    ITEM_ACTIVE = 42,
    ITEM_OPERATOR_PRESENT = 43,
    ITEM_NOT_TOO_SLOW = 44,
};

// Exit codes of the steering controller the automation acts upon.
constexpr std::uint32_t EXIT_STEERING_WHEEL_MOVED = 1;
constexpr std::uint32_t EXIT_SPEED_TOO_SLOW = 2;
constexpr std::uint32_t EXIT_SPEED_TOO_FAST = 3;
constexpr std::uint32_t EXIT_INCOMPATIBLE_GEAR = 4;
constexpr std::uint32_t EXIT_NOT_FORWARD = 25;

bool StartsTooSlowTimer(std::uint32_t exitCode)
{
    return exitCode == EXIT_SPEED_TOO_SLOW || exitCode == EXIT_INCOMPATIBLE_GEAR;
}

} // namespace

// ---- Inputs ----

void GDRBLiVRAMode::HandleVehicleFacilities(const IPCMessage& message)
{
    // The gateway's function authorisation report travels on the same type;
    // alone it says nothing about the facilities.
    if (At<std::uint8_t>(message, 24) == 0 && At<std::uint8_t>(message, 32) == 1)
        return;
    m_vehicleFacilities = At<std::uint32_t>(message, 20) != 0;
    DebugHistoryLog(DebugLog(), "Vehicle Facilities message received %d", m_vehicleFacilities ? 1 : 0);
    StepMAStateMachine();
    m_task->SendGuidanceStatus(ITEM_FACILITIES, m_vehicleFacilities ? 1 : 0);
}

void GDRBLiVRAMode::HandleResumeButton(const IPCMessage& message)
{
    m_resumePressed = At<std::uint8_t>(message, 20);
    StepMAStateMachine();
    m_resumePressed = 0;
}

void GDRBLiVRAMode::HandleOperatorPresence(const IPCMessage& message)
{
    if (At<std::uint8_t>(message, 20) == 0) {
        // The operator may only have shifted in the seat: absence counts after a while.
        m_operatorPresenceTimer.Start(1, OPERATOR_PRESENCE_MS, TIMER_OPERATOR_PRESENCE);
        return;
    }
    m_operatorPresenceTimer.Stop();
    m_operatorIsPresent = true;
    m_sequenceManager.SetOperatorPresent(1);
    StepMAStateMachine();
    m_task->SendGuidanceStatus(ITEM_OPERATOR_PRESENT, 1);
}

void GDRBLiVRAMode::HandleNetworkCommunicationLost(const IPCMessage& message)
{
    m_networkCommIsLost = At<std::uint8_t>(message, 20) != 0;
    if (m_networkCommIsLost == m_lastNetworkCommIsLost)
        return;
    m_lastNetworkCommIsLost = m_networkCommIsLost;
    m_sequenceManager.SetNetworkCommLost(m_networkCommIsLost ? 1 : 0);
    StepMAStateMachine();
}

void GDRBLiVRAMode::HandleVehicleExitCode(const IPCMessage& message)
{
    const std::uint32_t permission = At<std::uint32_t>(message, 20);
    if (permission != m_activeStatePermission) {
        m_activeStatePermission = permission;
        m_sequenceManager.SetActiveStatePermission(permission);
        DebugHistoryLog(DebugLog(), "Process new ActiveStatePermission: %d", permission);
    }
    m_vehicleExitCode = At<std::uint32_t>(message, 24);
    DebugHistoryLog(DebugLog(), "Process new VehicleExitCode: %d", m_vehicleExitCode);
    const bool tooSlow = StartsTooSlowTimer(m_vehicleExitCode);
    if (tooSlow && m_maState == MISSIONAUTOMATION_ACTIVE) {
        m_vehicleTooSlowTimer.Start(1, VEHICLE_TOO_SLOW_MS, TIMER_VEHICLE_TOO_SLOW);
    } else {
        if (!tooSlow)
            m_vehicleTooSlowTimer.Stop();
        m_task->SendGuidanceStatus(ITEM_NOT_TOO_SLOW, tooSlow ? 0 : 1);
    }
    StepMAStateMachine();
    m_sequenceManager.SetVehicleExitCode(m_vehicleExitCode);
    m_task->SendGuidanceStatus(ITEM_STEERING_WHEEL_NOT_MOVED, m_vehicleExitCode != EXIT_STEERING_WHEEL_MOVED);
    m_task->SendGuidanceStatus(ITEM_NOT_TOO_FAST, m_vehicleExitCode != EXIT_SPEED_TOO_FAST);
    m_task->SendGuidanceStatus(ITEM_PERMITTED,
                               m_activeStatePermission == 0 || m_vehicleExitCode == EXIT_SPEED_TOO_FAST);
    m_task->SendGuidanceStatusUInt32(ITEM_EXIT_CODE, m_vehicleExitCode);
}

void GDRBLiVRAMode::HandleAssociatedSequences(const IPCMessage& message)
{
    switch (At<std::uint32_t>(message, 20)) {
    case 1:
        m_associatedSequenceIsValid = false;
        DebugHistoryLog(DebugLog(), "Associated sequences are not valid");
        break;
    case 2:
        m_associatedSequenceIsValid = true;
        DebugHistoryLog(DebugLog(), "Associated sequences are valid");
        break;
    default:
        break;
    }
    StepMAStateMachine();
    m_task->SendGuidanceStatus(ITEM_SEQUENCES_VALID, m_associatedSequenceIsValid ? 1 : 0);
}

void GDRBLiVRAMode::HandleEnableButton()
{
    m_enableButtonPressed = true;
    StepMAStateMachine();
    m_enableButtonPressed = false;
}

void GDRBLiVRAMode::HandleMachineSettingsChanged(const IPCMessage& message)
{
    if (At<double>(message, 24) == m_maSettings.GetTurnRadius() &&
        At<std::uint8_t>(message, 32) == m_maSettings.GetTurnSensitivity())
        return;
    m_machineSettingsChanged = true;
    StepMAStateMachine();
    m_machineSettingsChanged = false;
}

void GDRBLiVRAMode::HandleAutomationSettingsChanged()
{
    m_automationSettingsChanged = true;
    StepMAStateMachine();
    m_automationSettingsChanged = false;
}

void GDRBLiVRAMode::HandleEquipmentChanged()
{
    m_equipmentSettingsIsChanged = true;
    StepMAStateMachine();
    m_task->SendGuidanceStatus(ITEM_NAMES_SELECTED, NamesSelected() ? 1 : 0);
    m_equipmentSettingsIsChanged = false;
}

void GDRBLiVRAMode::CheckMAInputs()
{
    const bool gpsInvalid = m_task->IsGPSInvalid() != 0;
    const bool lateralErrorValid = m_task->GetLateralErrorValid() != 0;
    const bool fieldChanged = m_fieldBoundaryIsValid != m_lastFieldBoundaryIsValid;
    const bool headlandChanged = m_headlandBoundaryIsValid != m_lastHeadlandBoundaryIsValid;
    const bool gpsChanged = m_gpsIsMACompatible != m_lastGPSIsMACompatible || gpsInvalid != m_lastGPSInvalid;
    const bool lateralChanged = lateralErrorValid != m_lastLateralErrorValid;
    if (fieldChanged)
        m_task->SendGuidanceStatus(ITEM_FIELD_BOUNDARY, m_fieldBoundaryIsValid ? 1 : 0);
    if (headlandChanged)
        m_task->SendGuidanceStatus(ITEM_HEADLAND_BOUNDARY, m_headlandBoundaryIsValid ? 1 : 0);
    if (gpsChanged)
        m_task->SendGuidanceStatus(ITEM_GPS, m_gpsIsMACompatible && !gpsInvalid ? 1 : 0);
    if (lateralChanged)
        m_task->SendGuidanceStatus(ITEM_LATERAL_ERROR, lateralErrorValid ? 1 : 0);
    if (!fieldChanged && !headlandChanged && !gpsChanged && !lateralChanged && !m_boundarySettingsIsChanged)
        return;
    StepMAStateMachine();
    m_lastFieldBoundaryIsValid = m_fieldBoundaryIsValid;
    m_lastHeadlandBoundaryIsValid = m_headlandBoundaryIsValid;
    m_lastGPSIsMACompatible = m_gpsIsMACompatible;
    m_lastGPSInvalid = gpsInvalid;
    m_lastLateralErrorValid = lateralErrorValid;
}

// ---- The three tests ----

bool GDRBLiVRAMode::NamesSelected() const
{
    const GDRBLEquipmentData& e = m_task->GetEquipment();
    return !e.GetMachineNameId().IsUndefined() && !e.GetImplementNameId().IsUndefined();
}

bool GDRBLiVRAMode::SteeringJustBecameActive() const
{
    return m_task->GetCurrentHelmsureState() == HELMSURE_ACTIVE &&
           m_task->GetPreviousHelmsureState() != HELMSURE_ACTIVE;
}

bool GDRBLiVRAMode::SteeringJustLeftActive() const
{
    return m_task->GetCurrentHelmsureState() != HELMSURE_ACTIVE &&
           m_task->GetPreviousHelmsureState() == HELMSURE_ACTIVE;
}

void GDRBLiVRAMode::LogTagIds() const
{
    const GDRBLEquipmentData& e = m_task->GetEquipment();
    const BDC_ERID& machine = e.GetMachineNameId();
    const BDC_ERID& implement = e.GetImplementNameId();
    DebugHistoryLog(DebugLog(), "   Machine Name TagId: 0x%x%x%x%x", machine.GetWord(0), machine.GetWord(1),
                    machine.GetWord(2), machine.GetWord(3));
    DebugHistoryLog(DebugLog(), "   Implement Name TagId: 0x%x%x%x%x", implement.GetWord(0),
                    implement.GetWord(1), implement.GetWord(2), implement.GetWord(3));
}

bool GDRBLiVRAMode::CanBecomeReadyToEnable() const
{
    const std::uint32_t mode = m_task->GetTrackingMode();
    const std::uint32_t implementMode = m_task->GetImplementGuidanceMode();
    const bool vehicleRefuses = m_activeStatePermission != 0 && m_vehicleExitCode != EXIT_SPEED_TOO_FAST &&
                                m_vehicleExitCode != EXIT_NOT_FORWARD;
    if (m_gpsIsMACompatible && m_task->IsGPSInvalid() == 0 && implementMode == 0 &&
        m_headlandBoundaryIsValid && m_fieldBoundaryIsValid && m_task->GetLateralErrorValid() != 0 &&
        m_associatedSequenceIsValid && !vehicleRefuses && IsTrackingModeMACompatible(mode) &&
        !m_networkCommIsLost && NamesSelected())
        return true;
    DebugHistory* log = DebugLog();
    DebugHistoryLog(log, "Cannot transition from Disabled to Ready-to-Enable:");
    DebugHistoryLog(log, "   GPSIsMACompatible = %d", m_gpsIsMACompatible ? 1 : 0);
    DebugHistoryLog(log, "   ParentTask->GetGPSInvalid() = %d", m_task->IsGPSInvalid());
    DebugHistoryLog(log, "   ImplementGuidanceMode = %d", implementMode);
    DebugHistoryLog(log, "   HeadlandBoundaryIsValid = %d", m_headlandBoundaryIsValid ? 1 : 0);
    DebugHistoryLog(log, "   FieldBoundaryIsValid = %d", m_fieldBoundaryIsValid ? 1 : 0);
    DebugHistoryLog(log, "   ParentTask->GetLateralErrorValid() = %d", m_task->GetLateralErrorValid());
    DebugHistoryLog(log, "   AssociatedSequenceIsValid = %d", m_associatedSequenceIsValid ? 1 : 0);
    DebugHistoryLog(log, "   ActiveStatePermission = %d", m_activeStatePermission);
    DebugHistoryLog(log, "   VehicleExitCode = %d", m_vehicleExitCode);
    DebugHistoryLog(log, "   CurrentTrackingMode = %d", mode);
    DebugHistoryLog(log, "   NetworkCommIsLost = %d", m_networkCommIsLost ? 1 : 0);
    LogTagIds();
    return false;
}

bool GDRBLiVRAMode::MustBecomeDisabled() const
{
    const std::uint32_t mode = m_task->GetTrackingMode();
    const std::uint32_t implementMode = m_task->GetImplementGuidanceMode();
    if (m_associatedSequenceIsValid && m_gpsIsMACompatible && m_task->IsGPSInvalid() == 0 &&
        m_headlandBoundaryIsValid && m_fieldBoundaryIsValid && implementMode == 0 && !m_networkCommIsLost &&
        IsTrackingModeMACompatible(mode) && NamesSelected())
        return false;
    DebugHistory* log = DebugLog();
    DebugHistoryLog(log, "Transition to Disabled from %d:", m_maState);
    DebugHistoryLog(log, "   AssociatedSequenceIsValid = %d", m_associatedSequenceIsValid ? 1 : 0);
    DebugHistoryLog(log, "   GPSIsMACompatible = %d", m_gpsIsMACompatible ? 1 : 0);
    DebugHistoryLog(log, "   ParentTask->GetGPSInvalid() = %d", m_task->IsGPSInvalid());
    DebugHistoryLog(log, "   HeadlandBoundaryIsValid = %d", m_headlandBoundaryIsValid ? 1 : 0);
    DebugHistoryLog(log, "   FieldBoundaryIsValid = %d", m_fieldBoundaryIsValid ? 1 : 0);
    DebugHistoryLog(log, "   ImplementGuidanceMode = %d", implementMode);
    DebugHistoryLog(log, "   VehicleExitCode = %d", m_vehicleExitCode);
    DebugHistoryLog(log, "   NetworkCommIsLost = %d", m_networkCommIsLost ? 1 : 0);
    DebugHistoryLog(log, "   CurrentTrackingMode = %d", mode);
    LogTagIds();
    return true;
}

bool GDRBLiVRAMode::MustLeaveActive() const
{
    const bool settingsChanged = m_boundarySettingsIsChanged || m_machineSettingsChanged ||
                                 m_automationSettingsChanged || m_task->GetTrackingModeIsChanged() != 0 ||
                                 m_equipmentSettingsIsChanged || m_task->GetABLineCurrentTrackChange() != 0;
    if (m_task->GetLateralErrorValid() != 0 && !m_vehicleSpeedHasTimedOut && m_activeStatePermission == 0 &&
        m_operatorIsPresent && !settingsChanged && !SteeringJustLeftActive())
        return false;
    DebugHistory* log = DebugLog();
    DebugHistoryLog(log, "Transition to Enabled from Active:");
    DebugHistoryLog(log, "   ParentTask->GetLateralErrorValid() = %d", m_task->GetLateralErrorValid());
    DebugHistoryLog(log, "   VehicleSpeedHasTimedOut = %d", m_vehicleSpeedHasTimedOut ? 1 : 0);
    DebugHistoryLog(log, "   ActiveStatePermission = %d", m_activeStatePermission);
    DebugHistoryLog(log, "   VehicleExitCode = %d", m_vehicleExitCode);
    DebugHistoryLog(log, "   OperatorIsPresent = %d", m_operatorIsPresent ? 1 : 0);
    DebugHistoryLog(log, "   BoundarySettingsIsChanged = %d", m_boundarySettingsIsChanged ? 1 : 0);
    DebugHistoryLog(log, "   MachineSettingsChanged = %d", m_machineSettingsChanged ? 1 : 0);
    DebugHistoryLog(log, "   AutomationSettingsChanged = %d", m_automationSettingsChanged ? 1 : 0);
    DebugHistoryLog(log, "   ParentTask->GetTrackingModeIsChanged() = %d",
                    m_task->GetTrackingModeIsChanged());
    DebugHistoryLog(log, "   EquipmentSettingsIsChanged = %d\n", m_equipmentSettingsIsChanged ? 1 : 0);
    DebugHistoryLog(log, "   ABLineCurrentTrackChange = %d\n", m_task->GetABLineCurrentTrackChange());
    DebugHistoryLog(log, "   CurrentHelmsureState = %d", m_task->GetCurrentHelmsureState());
    DebugHistoryLog(log, "   PreviousHelmsureState = %d\n", m_task->GetPreviousHelmsureState());
    return true;
}

// ---- The step ----

void GDRBLiVRAMode::StepMAStateMachine()
{
    DebugHistory* log = DebugLog();
    bool stepAgain = false;
    switch (m_maState) {
    case MISSIONAUTOMATION_UNAVAILABLE:
        if (m_vehicleFacilities) {
            m_maState = MISSIONAUTOMATION_DISABLE;
            DebugHistoryLog(log, "MA State Machine: Unavailable to DISABLED\n");
        }
        break;
    case MISSIONAUTOMATION_DISABLE:
        if (CanBecomeReadyToEnable()) {
            m_maState = MISSIONAUTOMATION_READYTOENABLE;
            DebugHistoryLog(log, "MA State Machine: Disabled to READYTOENABLE\n");
        }
        break;
    case MISSIONAUTOMATION_READYTOENABLE:
        if (MustBecomeDisabled()) {
            m_maState = MISSIONAUTOMATION_DISABLE;
            DebugHistoryLog(log, "MA State Machine: ReadyToEnable to DISABLED\n");
            stepAgain = true;
        } else if (m_enableButtonPressed) {
            m_maState = MISSIONAUTOMATION_ENABLED;
            DebugHistoryLog(log, "MA State Machine: ReadyToEnable to ENABLED\n");
        }
        break;
    case MISSIONAUTOMATION_ENABLED:
        if (MustBecomeDisabled() || m_enableButtonPressed) {
            m_maState = MISSIONAUTOMATION_DISABLE;
            DebugHistoryLog(log, "MA State Machine: Enabled to DISABLED\n");
            stepAgain = true;
        } else if (m_resumePressed != 0 || SteeringJustBecameActive()) {
            if (m_activeStatePermission != 0) {
                ReportActiveStateProhibited(true);
            } else {
                m_maState = MISSIONAUTOMATION_ACTIVE;
                DebugHistoryLog(log, "MA State Machine: Enabled to ACTIVE\n");
                if (StartsTooSlowTimer(m_vehicleExitCode))
                    m_vehicleTooSlowTimer.Start(1, VEHICLE_TOO_SLOW_MS, TIMER_VEHICLE_TOO_SLOW);
                stepAgain = true;
            }
        }
        break;
    case MISSIONAUTOMATION_ACTIVE:
        if (MustBecomeDisabled() || m_enableButtonPressed) {
            m_maState = MISSIONAUTOMATION_DISABLE;
            DebugHistoryLog(log, "MA State Machine: Active to DISABLED\n");
            stepAgain = true;
        } else if (MustLeaveActive()) {
            m_maState = MISSIONAUTOMATION_ENABLED;
            DebugHistoryLog(log, "MA State Machine: Active to ENABLED\n");
            ReportActiveStateProhibited(false);
        }
        break;
    default:
        break;
    }
    ReportState();
    if (stepAgain)
        StepMAStateMachine();
}

void GDRBLiVRAMode::ReportState()
{
    const bool settingsChanged = m_automationSettingsChanged || m_machineSettingsChanged ||
                                 m_equipmentSettingsIsChanged || m_boundarySettingsIsChanged;
    if (m_maState == m_lastReportedState) {
        if (settingsChanged)
            m_task->SendMAStateChange(m_maState, 1, false);
        return;
    }
    m_task->SendUI_MAStateChange(m_maState);
    m_task->SendMAStateChange(m_maState, settingsChanged ? 1 : 0, true);
    HandStateToSequences(settingsChanged);
    if (m_maState == MISSIONAUTOMATION_ACTIVE) {
        m_task->SendMABoundaryDistanceOverride(1);
        m_task->StartToneTimer(true);
    } else if (m_lastReportedState == MISSIONAUTOMATION_ACTIVE) {
        m_task->SendMABoundaryDistanceOverride(0);
        m_task->StartToneTimer(false);
    }
    m_task->SendGuidanceStatus(ITEM_ENABLED, m_maState == MISSIONAUTOMATION_ENABLED ||
                                                 m_maState == MISSIONAUTOMATION_ACTIVE);
    m_task->SendGuidanceStatus(ITEM_ACTIVE, m_maState == MISSIONAUTOMATION_ACTIVE);
    m_lastReportedState = m_maState;
}

void GDRBLiVRAMode::HandStateToSequences(bool settingsChanged)
{
    std::uint8_t record[28] = {};
    const std::uint32_t type = MT_MA_STATE_CHANGE;
    const std::uint32_t length = sizeof record;
    std::memcpy(record, &type, sizeof type);
    std::memcpy(record + 4, &length, sizeof length);
    std::memcpy(record + 20, &m_maState, sizeof m_maState);
    record[24] = settingsChanged ? 1 : 0;
    m_sequenceManager.ProcessMessage(IPCMessage(record, sizeof record));
}

void GDRBLiVRAMode::ReportActiveStateProhibited(bool entering)
{
    std::uint32_t reason = 0;
    if (entering) {
        if (m_vehicleExitCode == EXIT_SPEED_TOO_FAST)
            reason = PROHIBITED_TOO_FAST;
        else if (m_vehicleExitCode == EXIT_STEERING_WHEEL_MOVED)
            reason = PROHIBITED_STEERING_WHEEL_MOVED;
        else
            return;
    } else if (m_task->GetLateralErrorValid() == 0) {
        reason = PROHIBITED_OFF_LINE;
    } else if (m_vehicleExitCode == EXIT_SPEED_TOO_FAST) {
        reason = PROHIBITED_TOO_FAST;
    } else if (m_vehicleSpeedHasTimedOut) {
        reason = PROHIBITED_TOO_SLOW;
    } else {
        return;
    }
    m_task->SendUI_MAActiveStateProhibited(reason);
}
