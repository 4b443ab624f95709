#pragma once

#include <array>
#include <cstdint>
#include <limits>

#include "BDC/BDC_NameIDPair.hpp"
#include "NRVUtilities/DateTime.hpp"

class IPCMessage;
class KXGuidanceCoordinator;

// The user interface's copy of what the guidance business logic reports:
// tracking mode and selected track, the track definitions, shifts, the
// steering unit's state and exit code, turn predictor, tones and curve
// settings. Pages read it; where a change needs more than the stored value
// (icons, alarms, page refreshes) it calls back into its coordinator. Values
// are stored as received; a message too short to hold a value leaves it as
// it was.
class KXGuidanceDataModel {
public:
    static constexpr std::size_t kStraightRecordSize = 56;
    static constexpr std::size_t kCurveRecordSize = 32;
    static constexpr double kNoDistance = -1.0;
    // Turn predictor states.
    static constexpr std::int32_t kTurnPredictorInitial = 1;
    static constexpr std::int32_t kTurnPredictorDistance = 2;
    static constexpr std::int32_t kTurnPredictorTenSeconds = 3;
    static constexpr std::int32_t kTurnPredictorTurnPoint = 4;
    static constexpr std::int32_t kTurnPredictorOff = 5;
    static constexpr std::int32_t kTurnPredictorOn = 6;
    // The run page's mode texts.
    static constexpr std::uint16_t kSharpCurveText = 1648;
    static constexpr std::uint16_t kEndOfPathText = 1654;

    using StraightRecord = std::array<std::uint8_t, kStraightRecordSize>;
    using CurveRecord = std::array<std::uint8_t, kCurveRecordSize>;

    explicit KXGuidanceDataModel(KXGuidanceCoordinator& coordinator);
    virtual ~KXGuidanceDataModel();
    KXGuidanceDataModel(const KXGuidanceDataModel&) = delete;
    KXGuidanceDataModel& operator=(const KXGuidanceDataModel&) = delete;

    // True when the message was one this model acts on.
    bool ProcessMessage(const IPCMessage& message);

    std::int32_t GetTrackingMode() const { return m_trackingMode; }
    const BDC_NameIDPair& GetSelectedTrack() const { return m_selectedTrack; }
    double GetLargeShift() const { return m_largeShift; }
    double GetSmallShift() const { return m_smallShift; }
    std::int32_t GetShiftState() const { return m_shiftState; }
    double GetTrackingTonesMinimum() const { return m_tonesMinimum; }
    double GetLeadCompensation() const { return m_leadCompensation; }
    double GetTurnRadius() const { return m_turnRadius; }
    bool IsTrackingTonesEnabled() const { return m_tonesEnabled; }
    bool IsTurningViewEnabled() const { return m_turningViewEnabled; }
    bool IsDeactivationMessageEnabled() const { return m_deactivationMessageEnabled; }
    bool IsSmoothTightTurns() const { return m_smoothTightTurns; }
    double GetLateralTrackError() const { return m_lateralTrackError; }
    // The word at byte 20 of the track change message, and the one at 24.
    std::int32_t GetTrackChangeNumber() const { return m_trackChangeNumber; }
    std::int32_t GetTrackChangeArrow() const { return m_trackChangeArrow; }
    std::int32_t GetHelmsureState() const { return m_helmsureState; }
    bool GetHelmsureButtonStatus() const { return m_helmsureButtonStatus; }
    std::uint32_t GetExitCode() const { return m_exitCode; }
    const DateTime& GetExitCodeTime() const { return m_exitCodeTime; }
    bool IsGainAdjustCapable() const { return m_gainAdjustCapable; }
    double GetTurnPredictorDistance() const { return m_turnPredictorDistance; }
    std::int32_t GetTurnPredictorState() const { return m_turnPredictorState; }
    bool IsTurnPredictorOn() const { return m_turnPredictorOn; }
    // The operator's answer to the turn predictor warning.
    void SetTurnPredictorOn(bool on) { m_turnPredictorOn = on; }
    bool IsTurnPredictSelectionEnabled() const { return m_turnPredictSelectionEnabled; }
    bool IsHeadingArrowEnabled() const { return m_headingArrowEnabled; }
    const std::array<std::uint8_t, 24>& GetHeadingErrorMeterValues() const { return m_headingErrorMeter; }
    std::int32_t GetGuidanceGPSState() const { return m_guidanceGPSState; }
    bool GetTurningViewState() const { return m_turningViewState; }
    bool GetCurveRepeatMode() const { return m_curveRepeatMode; }
    std::int32_t GetCurveRecordingMode() const { return m_curveRecordingMode; }
    bool IsEndOfPath() const { return m_endOfPath; }
    bool IsSharpCurve() const { return m_sharpCurve; }
    bool IsEditCopyInUse() const { return m_editCopyInUse; }
    bool GetRecordingSourceState() const { return m_recordingSourceState; }

    // The first two doubles of the current mode's track record; 0 in mode 0.
    void GetTrackOrigin(double& latitude, double& longitude) const;
    // False while the business logic has reported no distance.
    bool GetTrackDetailDistance(double& value) const;
    // The edit copies while they are in use, else the live records.
    const StraightRecord& GetStraightTrackRecord() const;
    const CurveRecord& GetCircleRecord() const;
    const StraightRecord& GetLiveStraightTrackRecord() const { return m_straightRecord; }
    const CurveRecord& GetLiveCircleRecord() const { return m_circleRecord; }
    const CurveRecord& GetABCurveRecord() const { return m_abCurveRecord; }
    const CurveRecord& GetAdaptiveCurveRecord() const { return m_adaptiveCurveRecord; }

    void SaveEditCopy(bool inUse);
    void SetSelectedTrack(const BDC_NameIDPair& track);
    void SetCurveRepeatMode(bool on);
    void SetCurveRecordingMode(std::int32_t mode);
    void SetPopupShown(bool shown) { m_popupShown = shown; }
    bool IsPopupShown() const { return m_popupShown; }
    bool IsTurnPredictorActive() const;
    bool IsTurnPredictSelectionActive() const;
    bool IsTurningViewActive() const;
    bool IsLineMode() const;
    // The steering unit went away: its state, exit code and pages go with it.
    void OnRVXDisconnected();

private:
    struct TypeEntry;
    struct EventEntry;
    static const TypeEntry kTypes[];
    static const EventEntry kEvents[];
    static const EventEntry kFaults[];

    bool OnRecordingSource(const IPCMessage& message);
    bool OnABLineLayer(const IPCMessage& message);
    bool OnUIUpdate(const IPCMessage& message);
    bool OnStraightUpdate(const IPCMessage& message);
    bool OnCircleUpdate(const IPCMessage& message);
    bool OnABCurveUpdate(const IPCMessage& message);
    bool OnAdaptiveCurveUpdate(const IPCMessage& message);
    bool OnHelmsureUpdate(const IPCMessage& message);
    bool OnTurnPredictorUpdate(const IPCMessage& message);
    bool OnTurnPredictorDistance(const IPCMessage& message);
    bool OnTurnPredictorTenSeconds(const IPCMessage& message);
    bool OnTurnPredictorTurnPoint(const IPCMessage& message);
    bool OnTrackChange(const IPCMessage& message);
    bool OnTurningViewState(const IPCMessage& message);
    bool OnTurnCompleted(const IPCMessage& message);
    bool OnGuidanceGPSState(const IPCMessage& message);
    bool OnGainAdjustCapable(const IPCMessage& message);
    bool OnReprogramming(const IPCMessage& message);

    bool OnTrackingMode(const IPCMessage& message);
    bool OnSmallShift(const IPCMessage& message);
    bool OnLargeShift(const IPCMessage& message);
    bool OnShiftState(const IPCMessage& message);
    bool OnHelmsureStateEvent(const IPCMessage& message);
    bool OnSteerValue(const IPCMessage& message);
    bool OnSteerLimits(const IPCMessage& message);
    bool OnTurningViewEnable(const IPCMessage& message);
    bool OnHeadingArrowEnable(const IPCMessage& message);
    bool OnTrackingTonesEnable(const IPCMessage& message);
    bool OnTrackingTonesMinimum(const IPCMessage& message);
    bool OnLeadCompensation(const IPCMessage& message);
    bool OnFault(const IPCMessage& message);
    bool OnDeactivationMessageEnable(const IPCMessage& message);
    bool OnHelmsureButtonStatus(const IPCMessage& message);
    bool OnExitCode(const IPCMessage& message);
    bool OnSmoothTightTurns(const IPCMessage& message);
    bool OnTurnRadius(const IPCMessage& message);
    bool OnDisconnected(const IPCMessage& message);
    bool OnLateralTrackError(const IPCMessage& message);
    bool OnSharpCurve(const IPCMessage& message);
    bool OnEndOfPath(const IPCMessage& message);
    bool OnHeadingErrorMeter(const IPCMessage& message);

    bool OnHazardFault(const IPCMessage& message);
    bool OnSecurityFault(const IPCMessage& message);
    bool OnCommunicationFault(const IPCMessage& message);
    bool OnOldSV1SoftwareFault(const IPCMessage& message);
    bool OnOldRVXSoftwareFault(const IPCMessage& message);
    bool OnInvalidFrequencyFault(const IPCMessage& message);
    bool OnMultipleRVXFault(const IPCMessage& message);

    bool TakeCurveRecord(const IPCMessage& message, CurveRecord& record);
    void SetTrackingMode(std::int32_t mode);
    void SetHelmsureState(std::int32_t state);
    void SetExitCode(std::uint32_t code);
    void SetTurningViewState(bool on);
    void UpdateGuidanceGPSState(std::int32_t state);
    void SetEndOfPathState(bool on);
    void SetSharpCurveState(bool on);
    void UpdateModeText();
    void SetRecordingSourceState(bool on);
    void ShowTurnPredictorOnAlarm();
    void UpdateShortcuts();

    KXGuidanceCoordinator& m_coordinator;
    std::int32_t m_trackingMode = 0;
    BDC_NameIDPair m_selectedTrack;
    double m_largeShift = 0.0;
    double m_smallShift = 0.0;
    std::int32_t m_shiftState = 0;
    double m_tonesMinimum = 0.0;
    double m_leadCompensation = 0.0;
    double m_turnRadius = 0.0;
    bool m_tonesEnabled = false;
    bool m_turningViewEnabled = false;
    bool m_deactivationMessageEnabled = false;
    bool m_smoothTightTurns = false;
    // No error is known until the business logic reports one.
    double m_lateralTrackError = std::numeric_limits<double>::quiet_NaN();
    std::int32_t m_trackChangeArrow = 0;
    std::int32_t m_trackChangeNumber = 0;
    std::int32_t m_helmsureState = 0;
    bool m_helmsureButtonStatus = false;
    std::uint32_t m_exitCode = 0;
    DateTime m_exitCodeTime;
    bool m_gainAdjustCapable = false;
    StraightRecord m_straightRecord{};
    StraightRecord m_straightEdit{};
    double m_turnPredictorDistance = 0.0;
    std::int32_t m_turnPredictorState = kTurnPredictorInitial;
    bool m_turnPredictorOn = false;
    bool m_turnPredictSelectionEnabled = true;
    bool m_headingArrowEnabled = false;
    std::array<std::uint8_t, 24> m_headingErrorMeter{};
    std::int32_t m_guidanceGPSState = 0;
    CurveRecord m_abCurveRecord{};
    CurveRecord m_adaptiveCurveRecord{};
    bool m_turningViewState = false;
    CurveRecord m_circleRecord{};
    CurveRecord m_circleEdit{};
    double m_trackDetailDistance = kNoDistance;
    bool m_curveRepeatMode = false;
    std::int32_t m_curveRecordingMode = 0;
    bool m_endOfPath = false;
    bool m_sharpCurve = false;
    bool m_editCopyInUse = false;
    bool m_recordingSourceState = false;
    bool m_popupShown = false;
};
