#pragma once

#include <array>
#include <cstdint>

#include "TimerService/NRVTimer.hpp"
#include "UISupport/UIHandlerKey.hpp"
#include "UISupport/UIIntegerDisposition.hpp"
#include "UISupport/UINumberField.hpp"
#include "UISupport/UISimpleNumberField.hpp"

class UIHandlerRouter;
class UITimerEvent;

// True when the two compare equal as doubles, without a tolerance: used
// wherever the program asks whether a value is exactly a marker value.
bool EqualDoubles(double a, double b);

// The run page's guidance message area: the state text that fades after a
// while, the mode text, a timed second text, the steering unit's exit text,
// the track change, the turn predictor and the adaptive curve's value. Every
// object keeps the value last sent so a command goes only on a change.
// While the state text fades, the page state must not be withdrawn under
// it: such a withdrawal waits here until the text is gone.
class KXGuidanceMessageControl {
public:
    static constexpr std::uint16_t kNoText = 0xFFFF;
    static constexpr std::uint32_t kFadeMs = 10000;
    static constexpr std::uint32_t kSecondTextMs = 10000;
    static constexpr std::uint32_t kExitTextMs = 3000;

    static constexpr std::uint16_t kOnScreenText = 2285;
    static constexpr std::uint16_t kSecondTextString = 6138;
    static constexpr std::uint16_t kModeTextString = 1656;
    static constexpr std::uint16_t kModeTextBox = 1628;
    static constexpr std::uint16_t kExitTextStrings[2] = {1824, 6139};
    static constexpr std::uint16_t kExitTextBox = 1489;
    static constexpr std::uint16_t kTrackChangeBox = 1461;
    static constexpr std::uint16_t kTrackChangeNumber = 1464;
    static constexpr std::uint16_t kTrackChangeArrow = 1475;
    static constexpr std::uint16_t kTrackChangeArrowBox = 1473;
    static constexpr std::uint16_t kTurnPredictorNumber = 1572;
    static constexpr std::uint16_t kTurnPredictorLabel = 1586;
    static constexpr std::uint16_t kTurnPredictorUnit = 1559;
    static constexpr std::uint16_t kCurveValueBox = 2401;
    static constexpr std::uint16_t kCurveValueNumber = 2402;
    static constexpr std::uint16_t kCurveValueUnit = 2405;

    explicit KXGuidanceMessageControl(UIHandlerRouter* router);
    virtual ~KXGuidanceMessageControl();
    KXGuidanceMessageControl(const KXGuidanceMessageControl&) = delete;
    KXGuidanceMessageControl& operator=(const KXGuidanceMessageControl&) = delete;

    void SetTrackChange(std::int32_t number, std::int32_t arrowType);
    // -1 hides the number; 1000 and more show as 999.
    void SetTrackChangeNumber(std::int32_t number);
    void SetModeText(std::uint16_t text);
    void HideModeText() { SetModeText(kNoText); }
    // With fade the text goes after 10 s; the same text again changes nothing.
    void SetOnScreenText(std::uint16_t text, bool fade);
    void SetSecondText(std::uint16_t text, bool timed);
    // The exit text that goes after 3 s; a persistent one wins over it.
    void SetExitCodeText(std::uint16_t text);
    void SetPersistentExitText(std::uint16_t text);
    std::uint16_t GetShownExitText() const;
    void ShowTurnPredictor(double distance, std::int32_t state, bool predictorOn);
    void SetTurnPredictorFont(std::uint16_t font);
    void SetTurnPredictorState(std::int32_t state);
    void ResetTurnPredictorState() { SetTurnPredictorState(1); }
    // 0 hides the indicators, 1 to 3 show one of them.
    void SetIndicator(std::int32_t value);
    void SetCurveValue(double value);
    void SetTurnPredictorDistance(double distance);
    void SetFadePending(bool pending);
    bool IsFadePending() const { return m_fadePending; }
    void SetPageStateResetDelayed(bool delayed);
    bool IsPageStateResetDelayed() const { return m_pageStateResetDelayed; }
    bool IsCurveValueShown() const { return m_curveValueShown; }
    void StartExitTextTimer();
    void StopExitTextTimer();
    void StopFadeTimer();

    std::uint16_t GetModeText() const { return m_modeText; }
    std::uint16_t GetOnScreenText() const { return m_onScreenText; }
    std::uint16_t GetSecondText() const { return m_secondText; }
    std::uint16_t GetExitCodeText() const { return m_timedExitText; }
    std::uint16_t GetPersistentExitText() const { return m_persistentExitText; }
    std::int32_t GetTurnPredictorState() const { return m_turnPredictorState; }
    std::int32_t GetIndicator() const { return m_indicator; }
    bool IsExitTextTimerRunning() const { return m_exitTextRunning; }
    bool IsFadeTimerRunning() const { return m_fadeRunning; }
    bool IsSecondTextTimerRunning() const { return m_secondTextRunning; }
    std::uint32_t GetExitTextTimerStarts() const { return m_exitTextStarts; }
    std::uint32_t GetFadeTimerStarts() const { return m_fadeStarts; }
    std::uint16_t GetFadeTimerId() const { return m_timerIds[kFade]; }
    std::uint16_t GetSecondTextTimerId() const { return m_timerIds[kSecond]; }
    std::uint16_t GetExitTextTimerId() const { return m_timerIds[kExit]; }
    const UINumberField& GetTurnPredictorDistanceField() const { return m_distance; }
    const UISimpleNumberField& GetTrackChangeNumberField() const { return m_trackChangeNumber; }

private:
    enum Timer : std::size_t { kFade = 0, kSecond = 1, kExit = 2 };

    void ShowExitText(std::uint16_t text);
    void OnTimer(UITimerEvent* event);
    void OnFadeExpired();

    UIHandlerRouter* m_router;
    UINumberField m_distance;
    UISimpleNumberField m_trackChangeNumber;
    bool m_trackChangeShown = false;
    UINumberField m_curveValue;
    std::uint16_t m_trackChangeArrow = kNoText;
    std::uint16_t m_modeText = kNoText;
    std::uint16_t m_onScreenText = kNoText;
    std::uint16_t m_secondText = kNoText;
    std::uint16_t m_persistentExitText = kNoText;
    std::uint16_t m_timedExitText = kNoText;
    std::uint16_t m_shownExitText = kNoText;
    bool m_curveValueShown = false;
    std::int32_t m_turnPredictorState = 0;
    bool m_fadePending = false;
    bool m_pageStateResetDelayed = false;
    std::array<std::uint16_t, 3> m_timerIds{};
    UIIntegerDisposition m_turnPredictor;
    UIIntegerDisposition m_indicatorDisposition;
    std::int32_t m_indicator = 0;
    std::array<std::uint32_t, 3> m_timerHandles;
    NRVTimer m_fadeTimer;
    NRVTimer m_secondTextTimer;
    NRVTimer m_exitTextTimer;
    // One-shot timers say nothing when they expire; these follow them.
    bool m_fadeRunning = false;
    bool m_secondTextRunning = false;
    bool m_exitTextRunning = false;
    std::uint32_t m_exitTextStarts = 0;
    std::uint32_t m_fadeStarts = 0;
};
