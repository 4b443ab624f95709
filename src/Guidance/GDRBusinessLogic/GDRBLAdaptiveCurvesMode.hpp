#pragma once

#include <cstdint>

#include "GDRBusinessLogic/GDRBLModeShell.hpp"
#include "GDRBusinessLogic/GuidanceContextData.hpp"

// Adaptive-curve guidance on the business logic's side: its recording
// settings, kept across power cycles, and the recording state.
class GDRBLAdaptiveCurvesMode : public GDRBLModeShell {
public:
    explicit GDRBLAdaptiveCurvesMode(GDRBusinessLogicTask* task)
        : GDRBLModeShell(task, "Business logic Debug Log Curved Mode", "Business logic Periodic data Log Curved Mode")
    {
    }

    // Other messages are ignored without a log.
    template <typename Message>
    void ProcessMessage(const Message&)
    {
    }

    void Start() {}
    void Stop() {}
    void AppsDataIsNotSafeToUse() {}
    void LoadContext(const GuidanceContextData& context)
    {
        m_curveRepeatMode = context.curveRepeatMode;
        m_recordingMode = context.curveRecordingMode;
        m_endOfPathTransitionMode = context.endOfPathTransitionMode;
    }
    void SaveContext(GuidanceContextData& context) const
    {
        context.curveRepeatMode = m_curveRepeatMode;
        context.curveRecordingMode = m_recordingMode;
        context.endOfPathTransitionMode = m_endOfPathTransitionMode;
    }
    void PublishSettings() {}
    void HandleNoGPS() {}
    void HandleGPSRestored() {}
    std::uint32_t GetRecordingMode() const { return m_recordingMode; }
    std::uint8_t GetCurveRepeatMode() const { return m_curveRepeatMode; }
    // 0 stopped, 1 paused, 2 recording.
    std::uint32_t GetRecordingState() const { return m_recordingState; }
    void StartRecording() { m_recordingState = 2; }
    void PauseRecording() { m_recordingState = 1; }
    void StopRecording() { m_recordingState = 0; }

private:
    std::uint8_t m_curveRepeatMode = 0;
    std::uint32_t m_recordingMode = 0;
    std::uint32_t m_endOfPathTransitionMode = 1;
    std::uint32_t m_recordingState = 0;
};
