#pragma once

#include "GDRBusinessLogic/GDRBLMissionAutomationSettings.hpp"
#include "GDRBusinessLogic/GDRBLModeShell.hpp"
#include "GDRBusinessLogic/IVRABoundaryAlarm.hpp"
#include "GDRBusinessLogic/SequenceManager.hpp"
#include "GDRBusinessLogic/TurnPattern.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "TimerService/NRVTimer.hpp"

#include <cstdint>

class GuidanceTrackDataReader;
class IPCMessage;

// The headland-turn automation on the business logic's side. It keeps the
// automation settings of the selected machine and implement, the headland
// sequences and the turn pattern, and decides in which of five states the automation is:
// unavailable until the vehicle offers it, disabled while anything it needs is
// missing (an RTK fix, the field and headland boundaries, valid sequences,
// straight or boundary-turn tracking, a machine and an implement selected, the
// vehicle's permission, the network), ready to enable, enabled by the
// operator's button, and active once the operator resumes or the steering
// engages with the vehicle's permission. Each input change steps the machine;
// each new state goes to the user interface, track and error, the vehicle
// gateway and the sequences; a refused or lost Active state is explained to the user interface
// and every refused transition in "Business logic Debug Log iVRA". While
// track and error runs boundary-turn tracking the automation's steering gain
// is in force. All of it runs on the task's thread.
class GDRBLiVRAMode : public GDRBLModeShell {
public:
    static constexpr std::uint32_t TIMER_VEHICLE_TOO_SLOW = 6;
    static constexpr std::uint32_t TIMER_OPERATOR_PRESENCE = 7;
    static constexpr std::uint32_t VEHICLE_TOO_SLOW_MS = 30000;
    static constexpr std::uint32_t OPERATOR_PRESENCE_MS = 7000;
    static constexpr std::uint32_t EXIT_CODE_UNKNOWN = 63;
    // Reasons of UI_MA_ACTIVE_STATE_PROHIBITED.
    static constexpr std::uint32_t PROHIBITED_STEERING_WHEEL_MOVED = 0;
    static constexpr std::uint32_t PROHIBITED_TOO_SLOW = 1;
    static constexpr std::uint32_t PROHIBITED_TOO_FAST = 2;
    static constexpr std::uint32_t PROHIBITED_OFF_LINE = 3;

    explicit GDRBLiVRAMode(GDRBusinessLogicTask* task);
    ~GDRBLiVRAMode() override;

    // Task life cycle. Initialize waits until the setup data tasks have
    // initialised (the settings read them).
    void Initialize();
    void Start() {}
    void Stop();
    void AppsDataIsReadyToUse();
    void AppsDataIsNotSafeToUse();

    // The messages the task hands over: the setup data, the automation's own
    // page events, the vehicle's reports and the track data.
    void ProcessMessage(const IPCMessage& message);
    // MT_GDR_UI_UPDATE_MISSIONAUTOMATION_COMP.
    void HandleUIEvent(const IPCMessage& message);
    // Whether the expiry was the automation's.
    bool HandleTimer(std::uint32_t timerId);
    // Each guidance track data whose copy is current, before the task's own handling.
    void HandleTrackData(const GuidanceTrackDataReader& trackData);

    // Re-evaluates the inputs the task keeps (GPS and lateral error validity)
    // and those of the last track data.
    void UpdateAutomation() { CheckMAInputs(); }
    void SteeringStateChanged(std::uint32_t) { StepMAStateMachine(); }
    void TrackingModeChanged(std::uint32_t) { StepMAStateMachine(); }
    void SetGear(std::uint32_t gear) { m_sequenceManager.SetGear(gear); }
    void StraightTurnConfirmed() { m_sequenceManager.StraightTurnConfirmed(); }
    std::uint32_t GetState() const { return m_maState; }
    // Straight and boundary-turn tracking.
    bool ModeSuitsAutomation(std::uint32_t mode) const { return IsTrackingModeMACompatible(mode); }
    static bool IsTrackingModeMACompatible(std::uint32_t mode)
    {
        return mode == TRACKING_MODE_STRAIGHT_TRACK || mode == TRACKING_MODE_BOUNDARY_TURN;
    }
    // The fix the automation works with: an RTK class differential type (a
    // GGA quality 4 arrives as type 7).
    static bool IsMACompatibleFix(std::uint32_t differentialType)
    {
        return differentialType >= 4 && differentialType <= 7;
    }

    GDRBLMissionAutomationSettings& GetMissionAutomationSettings() { return m_maSettings; }
    SequenceManager& GetSequenceManager() { return m_sequenceManager; }
    const GDRBLMissionAutomationSettings& GetMASettings() const { return m_maSettings; }
    TurnPattern& GetTurnPattern() { return m_turnPattern; }
    std::uint32_t GetAlarmConstant() const { return m_alarmConstant; }
    // Nothing in the program changes the constant: tests set it to reach the
    // alarms' shown path.
    void SetAlarmConstantForTest(std::uint32_t value) { m_alarmConstant = value; }
    IVRABoundaryAlarmWrapper& GetBoundaryAlarms() { return m_boundaryAlarmWrapper; }
    bool HasTrackDataMarkerChanged() const { return m_trackDataMarkerChanged != 0; }
    double GetEndTurnOffset() const { return m_endTurnOffset; }
    // Machine inline receiver and connection-point offsets plus the
    // implement's inline control-point offset (mm).
    double GetReceiverToControlPointDistance() const;
    // How far ahead of the turn the implement's end lies (mm).
    double GetTurnOffsetDistance() const;
    // A machine settings event: the page's sensitivity becomes the gain in
    // force while the automation's gain is.
    void UpdateAutomationGain(const IPCMessage& event);

    // What the state machine last took from its inputs (for the tests).
    bool IsGPSMACompatible() const { return m_gpsIsMACompatible; }
    bool IsVehicleSpeedTimedOut() const { return m_vehicleSpeedHasTimedOut; }
    bool IsOperatorPresent() const { return m_operatorIsPresent; }
    bool AreAssociatedSequencesValid() const { return m_associatedSequenceIsValid; }

    void SetDefaults() { m_maSettings.SetDefaults(); }
    void LoadContext(const GuidanceContextData& context) { m_maSettings.LoadContext(context); }
    void SaveContext(GuidanceContextData& context) const { m_maSettings.SaveContext(context); }

private:
    // Input handlers; each steps the machine unless it says otherwise.
    void HandleResumeButton(const IPCMessage& message);
    void HandleOperatorPresence(const IPCMessage& message);
    void HandleVehicleFacilities(const IPCMessage& message);
    void HandleNetworkCommunicationLost(const IPCMessage& message);
    void HandleVehicleExitCode(const IPCMessage& message);
    void HandleAssociatedSequences(const IPCMessage& message);
    void HandleEnableButton();
    void HandleMachineSettingsChanged(const IPCMessage& message);
    void HandleAutomationSettingsChanged();
    void HandleEquipmentChanged();
    // Events 115 and 116, on whichever message type they come.
    void HandleSettingsEvent(const IPCMessage& message);
    void HandleCurrentSetupData(const IPCMessage& message);
    // The turn pattern and the end-turn offset of the implement settings in force.
    void TakeImplementSettings();
    void CheckMAInputs();

    void StepMAStateMachine();
    bool CanBecomeReadyToEnable() const;
    bool MustBecomeDisabled() const;
    bool MustLeaveActive() const;
    bool SteeringJustBecameActive() const;
    bool SteeringJustLeftActive() const;
    bool NamesSelected() const;
    void ReportState();
    // The new state as the sequences take it, in the layout of MT_MA_STATE_CHANGE.
    void HandStateToSequences(bool settingsChanged);
    void ReportActiveStateProhibited(bool entering);
    void LogTagIds() const;

    SequenceManager m_sequenceManager;
    std::uint32_t m_maState = MISSIONAUTOMATION_UNAVAILABLE;
    NRVTimer m_operatorPresenceTimer;
    NRVTimer m_vehicleTooSlowTimer;
    bool m_vehicleFacilities = false;
    std::uint8_t m_resumePressed = 0;
    bool m_operatorIsPresent = true;
    bool m_networkCommIsLost = false;
    std::uint32_t m_vehicleExitCode = EXIT_CODE_UNKNOWN;
    bool m_vehicleSpeedHasTimedOut = false;
    std::uint32_t m_activeStatePermission = 3;
    bool m_associatedSequenceIsValid = false;
    bool m_enableButtonPressed = false;
    bool m_machineSettingsChanged = false;
    bool m_automationSettingsChanged = false;
    bool m_headlandBoundaryIsValid = false;
    bool m_fieldBoundaryIsValid = false;
    bool m_boundarySettingsIsChanged = false;
    bool m_equipmentSettingsIsChanged = false;
    bool m_gpsIsMACompatible = false;
    std::uint32_t m_alarmConstant = 192;
    GDRBLMissionAutomationSettings m_maSettings;
    TurnPattern m_turnPattern;
    double m_endTurnOffset = 0.0;
    std::uint8_t m_trackDataMarkerChanged = 0;
    IVRABoundaryAlarmWrapper m_boundaryAlarmWrapper;

    // What the previous reports and checks saw (one automation in the program).
    std::uint32_t m_lastMarker = 0;
    std::uint32_t m_lastReportedState = MISSIONAUTOMATION_UNAVAILABLE;
    bool m_lastNetworkCommIsLost = false;
    bool m_lastFieldBoundaryIsValid = false;
    bool m_lastHeadlandBoundaryIsValid = false;
    bool m_lastGPSIsMACompatible = false;
    bool m_lastGPSInvalid = false;
    bool m_lastLateralErrorValid = false;
};
