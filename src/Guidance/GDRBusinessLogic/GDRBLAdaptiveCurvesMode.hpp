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
        curveRepeatMode = context.curveRepeatMode;
        recordingMode = context.curveRecordingMode;
        endOfPathTransitionMode = context.endOfPathTransitionMode;
    }
    void SaveContext(GuidanceContextData& context) const
    {
        context.curveRepeatMode = curveRepeatMode;
        context.curveRecordingMode = recordingMode;
        context.endOfPathTransitionMode = endOfPathTransitionMode;
    }
    void PublishSettings() {}
    void HandleNoGPS() {}
    void HandleGPSRestored() {}
    std::uint32_t GetRecordingMode() const { return recordingMode; }
    std::uint8_t GetCurveRepeatMode() const { return curveRepeatMode; }
    // 0 stopped, 1 paused, 2 recording.
    std::uint32_t GetRecordingState() const { return recordingState; }
    void StartRecording() { recordingState = 2; }
    void PauseRecording() { recordingState = 1; }
    void StopRecording() { recordingState = 0; }

private:
    std::uint8_t curveRepeatMode = 0;
    std::uint32_t recordingMode = 0;
    std::uint32_t endOfPathTransitionMode = 1;
    std::uint32_t recordingState = 0;
};
