#pragma once

#include <cstdint>

class UIHandlerRouter;

// The run page's guidance texts: the mode text, the steering unit's exit
// code text with its 3 s timer, the turn predictor and the track change.
// Not built yet: it keeps what it is told and shows nothing.
class KXGuidanceMessageControl {
public:
    static constexpr std::uint16_t kNoText = 0xFFFF;

    explicit KXGuidanceMessageControl(UIHandlerRouter* router);
    virtual ~KXGuidanceMessageControl();
    KXGuidanceMessageControl(const KXGuidanceMessageControl&) = delete;
    KXGuidanceMessageControl& operator=(const KXGuidanceMessageControl&) = delete;

    void SetModeText(std::uint16_t text) { m_modeText = text; }
    void HideModeText() { m_modeText = kNoText; }
    std::uint16_t GetModeText() const { return m_modeText; }
    void SetExitCodeText(std::uint16_t text) { m_exitCodeText = text; }
    std::uint16_t GetExitCodeText() const { return m_exitCodeText; }
    // The 3 s one-shot that clears the exit code text.
    void StartExitCodeTimer();
    void StopExitCodeTimer() { m_exitCodeTimerRunning = false; }
    bool IsExitCodeTimerRunning() const { return m_exitCodeTimerRunning; }
    std::uint32_t GetExitCodeTimerStarts() const { return m_exitCodeTimerStarts; }
    void StopFadeTimer() {}
    void SetTrackChange(std::int32_t number, std::int32_t arrowType);
    void ShowTurnPredictor(double distance, std::int32_t state, bool enabled);
    void SetTurnPredictorDisposition(std::int32_t value) { m_turnPredictorDisposition = value; }
    std::int32_t GetTurnPredictorDisposition() const { return m_turnPredictorDisposition; }

private:
    UIHandlerRouter* m_router;
    std::uint16_t m_modeText = kNoText;
    std::uint16_t m_exitCodeText = kNoText;
    bool m_exitCodeTimerRunning = false;
    std::uint32_t m_exitCodeTimerStarts = 0;
    std::int32_t m_turnPredictorDisposition = 0;
    std::int32_t m_trackChange[2] = {};
};
