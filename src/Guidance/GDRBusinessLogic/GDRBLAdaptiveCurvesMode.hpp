#pragma once

#include <cstdint>

#include "GDRBusinessLogic/GuidanceCurveSummary.hpp"

class DebugHistory;
class GDRBusinessLogicTask;
class GuidanceContextData;
class IPCMessage;

// Adaptive-curve guidance on the business logic's side: track and error
// records the driven path and guides along it; this side keeps the recording
// state (stopped, paused, recording), the operator's repeat, end-of-path and
// recording modes, the curve-storage warnings, pauses recording while GPS is
// lost and resumes it afterwards, and keeps a summary of the recorded curve
// (its A point and shift) for the pages.
class GDRBLAdaptiveCurvesMode {
public:
    // Record states, as MT_CURVED_TRACK_RECORD_STATUS carries them.
    static constexpr std::uint32_t STOPPED = 0;
    static constexpr std::uint32_t PAUSED = 1;
    static constexpr std::uint32_t RECORDING = 2;

    explicit GDRBLAdaptiveCurvesMode(GDRBusinessLogicTask* task);
    virtual ~GDRBLAdaptiveCurvesMode() = default;
    GDRBLAdaptiveCurvesMode(const GDRBLAdaptiveCurvesMode&) = delete;
    GDRBLAdaptiveCurvesMode& operator=(const GDRBLAdaptiveCurvesMode&) = delete;

    void Start();
    void Stop();
    void AppsDataIsNotSafeToUse();
    void SetDefaults();
    void LoadContext(const GuidanceContextData& context);
    void SaveContext(GuidanceContextData& context) const;
    void PublishSettings();
    void ProcessMessage(const IPCMessage& message);
    void HandleUIEvent(const IPCMessage& message);

    void StartRecording();
    // Pauses a running recording, resumes a paused one.
    void PauseRecording();
    void StopRecording();
    void StopRecordingMemoryFull();
    void HandleNoGPS();
    void HandleGPSRestored();
    void ShowCurvedTrackStorageLowWarning(bool on);
    void ShowCurvedTrackStorageStopWarning(bool on);

    std::uint32_t GetRecordingState() const { return m_recordState; }
    std::uint8_t GetCurveRepeatMode() const { return m_curveRepeatMode; }
    std::uint32_t GetEndOfPathTransitionMode() const { return m_endOfPathTransitionMode; }
    std::uint32_t GetRecordingMode() const { return m_recordingMode; }
    bool IsPausedForGPS() const { return m_pausedForGPS != 0; }
    const GuidanceCurveSummary& GetCurveSummary() const { return m_curveSummary; }
    double GetTotalShift() const { return m_curveSummary.TotalShift(); }

    static DebugHistory& DebugLog();
    static DebugHistory& PeriodicLog();

private:
    void StopWithStatus(std::uint32_t status);
    void SetRecordState(std::uint32_t state);
    void ReportRecordState(std::uint32_t event, std::uint32_t status);
    void SendRecordingModeEcho();
    void SendRepeatModeToUI();
    void HandleCurvedTrackData(const IPCMessage& message);

    GDRBusinessLogicTask* m_task;
    std::uint32_t m_recordState = STOPPED;
    std::uint8_t m_curveRepeatMode = 0;
    std::uint8_t m_pausedForGPS = 0;
    std::uint32_t m_endOfPathTransitionMode = 1;
    GuidanceCurveSummary m_curveSummary;
    std::uint32_t m_recordingMode = 0;
};
