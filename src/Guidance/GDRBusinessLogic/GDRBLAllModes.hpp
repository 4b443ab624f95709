#pragma once

#include <cstdint>

class DebugHistory;
class GDRBusinessLogicTask;
class GuidanceContextData;
class IPCMessage;

// The track shift the operator steps with: how far one press of shift right
// or left moves the line in each state.
class ShiftTrackData {
public:
    virtual ~ShiftTrackData() = default;

    std::uint32_t shiftState = 0;  // SHIFT_NONE, SHIFT_SMALL or SHIFT_LARGE
    double largeShiftValue = 0.0;  // mm
    double smallShiftValue = 0.0;  // mm
    double shiftIncrement = 0.0;   // mm, the step in force: 0 in SHIFT_NONE
    std::uint8_t largeShiftFlag = 0;
};

// What holds whatever tracking mode is active: the track shift, the
// operator's common guidance settings (kept across power cycles and handed to
// the other guidance tasks), what the steering unit reports about itself with
// the faults and the steering button it raises, the rules that force the turn
// predictor on or off, and the relays of the unit's advanced settings and the
// headland alerts to the user interface. Runs on the business logic task's
// thread and talks to the rest of the system only through the task.
class GDRBLAllModes {
public:
    static constexpr std::uint32_t NO_STEERING_GAIN = 0xFFFF;

    explicit GDRBLAllModes(GDRBusinessLogicTask* task);
    virtual ~GDRBLAllModes() = default;
    GDRBLAllModes(const GDRBLAllModes&) = delete;
    GDRBLAllModes& operator=(const GDRBLAllModes&) = delete;

    void Start();
    void Stop();
    // MT_NO_RVX: the steering unit is gone.
    void HandleNoSteeringUnit();

    void ProcessMessage(const IPCMessage& message);
    void HandleUIEvent(const IPCMessage& message);

    void SetDefaults();
    void LoadContext(const GuidanceContextData& context);
    void SaveContext(GuidanceContextData& context) const;
    // After LoadContext with the saved state, after SetDefaults with 1. Sends nothing.
    void RestoreTurnPredictorState(std::uint8_t saved);
    void PublishSettings();

    void UpdateSteeringFaults();
    void SetShiftState(std::uint32_t state);
    std::uint32_t GetShiftState() const { return m_shiftTrackData.shiftState; }
    const ShiftTrackData& GetShiftTrackData() const { return m_shiftTrackData; }
    void ClearFaultLatches();

    bool IsHeadlandAlertOn() const { return m_headlandAlertOn != 0; }
    bool HasSteeringCapabilities() const { return m_capabilitiesReceived != 0; }
    std::uint32_t GetSteeringGain() const { return m_steeringGain; }
    void SetSteeringGain(std::uint16_t gain) { m_steeringGain = gain; }
    bool IsTurnPredictorEnabled() const { return m_turnPredictorEnabledState != 0; }
    void SetTurnPredictorEnabledState(std::uint8_t state) { m_turnPredictorEnabledState = state; }
    bool IsTurnPredictorAutoEnabled() const { return m_turnPredictorAutoEnabled != 0; }
    void SetTurnPredictorAutoEnabled(std::uint8_t value) { m_turnPredictorAutoEnabled = value; }
    void SetTurnPredictorTimerEnabled(std::uint8_t value) { m_turnPredictorTimerEnabled = value; }

    static DebugHistory& DebugLog();
    static DebugHistory& PeriodicLog();

private:
    void ResetSteeringState();
    void HandleCapabilities(const IPCMessage& message);
    void HandleSeatSwitch(const IPCMessage& message);
    void HandleDeactivationCode(const IPCMessage& message);
    void HandleBoundaryDataChanged(const IPCMessage& message);
    void SetTurnPredictorEnabled(std::uint8_t value);
    // Turns the turn predictor on or off and tells the turn predictor task.
    void SwitchTurnPredictor(std::uint8_t state);
    void SendTurnPredictorUI(std::uint32_t event, bool value);
    void ShiftBy(double delta);

    GDRBusinessLogicTask* m_task;
    ShiftTrackData m_shiftTrackData;
    std::uint8_t m_trackingTonesEnabled = 0;
    std::uint8_t m_turningViewEnabled = 0;
    std::uint8_t m_deactivationMessageEnabled = 0;
    std::uint8_t m_headingArrowEnabled = 0;
    std::uint8_t m_zoomLevel = 0;
    double m_trackingTonesMin = 0.0;
    double m_trackingTonesMax = 0.0;
    double m_leadCompensation = 0.0;
    std::uint8_t m_smoothTightTurns = 0;
    double m_turnRadius = 0.0;
    std::uint8_t m_curvedTrackCapable = 0;
    std::uint8_t m_gainAdjustCapable = 0;
    std::uint8_t m_reverseSteeringCapable = 0;
    std::uint8_t m_centerTrackResumeCapable = 0;
    std::uint8_t m_noUnitFault = 1;
    std::uint8_t m_seatSwitchCapable = 0;
    std::uint8_t m_sharpCurveState = 0;
    std::uint8_t m_endOfPathState = 0;
    std::uint16_t m_steeringGain = NO_STEERING_GAIN;
    std::uint8_t m_turnPredictorEnabledState = 1;
    std::uint8_t m_headlandAlertOn = 0;
    std::uint8_t m_capabilitiesReceived = 0;
    std::uint8_t m_hazardShown = 0;
    std::uint8_t m_oldSoftwareShown = 0;
    std::uint8_t m_turnPredictorAutoEnabled = 0;
    std::uint8_t m_turnPredictorTimerEnabled = 0;
};
