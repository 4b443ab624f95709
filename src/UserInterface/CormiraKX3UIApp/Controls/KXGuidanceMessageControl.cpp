#include "CormiraKX3UIApp/Controls/KXGuidanceMessageControl.hpp"

#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "IPC/IPCObjectNames.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIManager.hpp"

namespace {

constexpr IPCId_T kOwnQueue = 0x0401002C;  // "UIKX3Task"
constexpr std::uint32_t kOneShot = 1;
constexpr std::uint16_t kHiddenAtStart[] = {1473, 1485, 1489, 2401};
constexpr std::int32_t kTurnPredictorOffset = -99999;
constexpr std::uint32_t kCurveValueRepresentation = 78;
constexpr std::uint32_t kTurnPredictorRepresentation = 95;

using OutputString = UIManager::OutputString;
using StringVariable = UIManager::StringVariable;
using FontAttributes = kx3::PoolObject<kx3::VTType::FontAttributes>;

std::uint32_t OwnQueue() { return MsgQFindByName(IPCGetObjectName(kOwnQueue)); }

void Log(const char* format, int value) { DebugHistoryLog(KXMainCoordinator::GetDebugHistory(), format, value); }

void PointAt(std::uint16_t outputString, std::uint16_t text)
{
    UIManager::ChangeVariableReference(OutputString{outputString}, StringVariable{text});
}

std::uint16_t ArrowFor(std::int32_t type)
{
    switch (type) {
    case 1:
        return StringVariable{4640};
    case 2:
        return StringVariable{4643};
    case 3:
        return StringVariable{4646};
    case 4:
        return StringVariable{4647};
    default:
        return KXGuidanceMessageControl::kNoText;
    }
}

}  // namespace

bool EqualDoubles(double a, double b) { return a == b; }

KXGuidanceMessageControl::KXGuidanceMessageControl(UIHandlerRouter* router)
    : m_router(router),
      m_distance(kTurnPredictorNumber, kTurnPredictorUnit, kTurnPredictorOffset),
      m_trackChangeNumber(kTrackChangeNumber, 0),
      m_curveValue(kCurveValueNumber, kCurveValueUnit, 0),
      m_fadeTimer(OwnQueue()),
      m_secondTextTimer(OwnQueue()),
      m_exitTextTimer(OwnQueue())
{
    m_timerHandles.fill(UIHandlerKey::kNoHandle);
    m_turnPredictor.AddHideObject(1, 1494);
    for (std::uint16_t id : {1494, 1495, 1496})
        m_turnPredictor.AddShowObject(2, id);
    for (std::uint16_t id : {1497, 1498})
        m_turnPredictor.AddHideObject(2, id);
    for (std::uint16_t id : {1494, 1496, 1497})
        m_turnPredictor.AddShowObject(5, id);
    for (std::uint16_t id : {1495, 1498})
        m_turnPredictor.AddHideObject(5, id);
    for (std::uint16_t id : {1494, 1496, 1498})
        m_turnPredictor.AddShowObject(6, id);
    for (std::uint16_t id : {1495, 1497})
        m_turnPredictor.AddHideObject(6, id);

    constexpr std::uint16_t kIndicators[] = {2587, 2599, 2615};
    constexpr std::uint16_t kIndicatorFrame = 4218;
    m_indicatorDisposition.AddHideObject(0, kIndicatorFrame);
    for (std::int32_t value = 1; value <= 3; ++value) {
        m_indicatorDisposition.AddShowObject(value, kIndicators[value - 1]);
        m_indicatorDisposition.AddShowObject(value, kIndicatorFrame);
        for (std::int32_t other = 1; other <= 3; ++other)
            if (other != value)
                m_indicatorDisposition.AddHideObject(value, kIndicators[other - 1]);
    }

    for (std::uint16_t id : kHiddenAtStart)
        UIManager::ShowHideObject(id, false);
    PointAt(kModeTextString, kNoText);
    m_turnPredictor.SetValue(1);
    m_indicatorDisposition.SetValue(0);

    for (std::uint16_t& id : m_timerIds)
        id = KXMainCoordinator::NextTimerId();
    if (m_router != nullptr)
        for (std::size_t i = 0; i < m_timerIds.size(); ++i)
            m_timerHandles[i] = m_router->AddTimerHandler(this, &KXGuidanceMessageControl::OnTimer, m_timerIds[i]);
}

KXGuidanceMessageControl::~KXGuidanceMessageControl()
{
    if (m_router != nullptr)
        for (std::uint32_t handle : m_timerHandles)
            m_router->RemoveHandler(handle);
}

void KXGuidanceMessageControl::SetTrackChange(std::int32_t number, std::int32_t arrowType)
{
    SetTrackChangeNumber(number);
    const std::uint16_t arrow = ArrowFor(arrowType);
    if (arrow == m_trackChangeArrow)
        return;
    if (m_trackChangeArrow == kNoText)
        UIManager::ShowHideObject(kTrackChangeArrowBox, true);
    else if (arrow == kNoText)
        UIManager::ShowHideObject(kTrackChangeArrowBox, false);
    m_trackChangeArrow = arrow;
    PointAt(kTrackChangeArrow, arrow);
}

void KXGuidanceMessageControl::SetTrackChangeNumber(std::int32_t number)
{
    if (number == -1) {
        if (m_trackChangeShown) {
            UIManager::ShowHideObject(kTrackChangeBox, false);
            m_trackChangeShown = false;
        }
        m_trackChangeNumber.SetValue(-1.0);
        return;
    }
    if (!m_trackChangeShown) {
        UIManager::ShowHideObject(kTrackChangeBox, true);
        m_trackChangeShown = true;
    }
    // Three digits are all the box holds.
    m_trackChangeNumber.SetValue(number >= 1000 ? 999.0 : double(number));
}

void KXGuidanceMessageControl::SetModeText(std::uint16_t text)
{
    if (text == m_modeText)
        return;
    if (m_modeText == kNoText)
        UIManager::ShowHideObject(kModeTextBox, true);
    else if (text == kNoText)
        UIManager::ShowHideObject(kModeTextBox, false);
    m_modeText = text;
    PointAt(kModeTextString, text);
}

void KXGuidanceMessageControl::SetOnScreenText(std::uint16_t text, bool fade)
{
    if (text == m_onScreenText)
        return;
    m_onScreenText = text;
    PointAt(kOnScreenText, text);
    if (fade) {
        SetFadePending(true);
        m_fadeTimer.Start(kOneShot, kFadeMs, m_timerIds[kFade]);
        m_fadeRunning = true;
        ++m_fadeStarts;
    } else {
        StopFadeTimer();
        SetFadePending(false);
    }
}

void KXGuidanceMessageControl::SetSecondText(std::uint16_t text, bool timed)
{
    if (text == m_secondText)
        return;
    m_secondText = text;
    PointAt(kSecondTextString, text);
    if (timed) {
        m_secondTextTimer.Start(kOneShot, kSecondTextMs, m_timerIds[kSecond]);
        m_secondTextRunning = true;
    } else {
        m_secondTextTimer.Stop();
        m_secondTextRunning = false;
    }
}

void KXGuidanceMessageControl::SetExitCodeText(std::uint16_t text)
{
    if (text == m_timedExitText)
        return;
    m_timedExitText = text;
    ShowExitText(GetShownExitText());
}

void KXGuidanceMessageControl::SetPersistentExitText(std::uint16_t text)
{
    if (text == m_persistentExitText)
        return;
    m_persistentExitText = text;
    ShowExitText(GetShownExitText());
}

std::uint16_t KXGuidanceMessageControl::GetShownExitText() const
{
    return m_persistentExitText != kNoText ? m_persistentExitText : m_timedExitText;
}

void KXGuidanceMessageControl::ShowExitText(std::uint16_t text)
{
    if (text == m_shownExitText)
        return;
    if (m_shownExitText == kNoText)
        UIManager::ShowHideObject(kExitTextBox, true);
    else if (text == kNoText)
        UIManager::ShowHideObject(kExitTextBox, false);
    m_shownExitText = text;
    for (std::uint16_t id : kExitTextStrings)
        PointAt(id, text);
}

void KXGuidanceMessageControl::ShowTurnPredictor(double distance, std::int32_t state, bool predictorOn)
{
    if (predictorOn)
        SetTurnPredictorDistance(distance);
    if (state == m_turnPredictorState)
        return;
    m_turnPredictor.SetValue(state);
    m_turnPredictorState = state;
    switch (state) {
    case 3:
        SetTurnPredictorFont(FontAttributes{5738});
        break;
    case 4:
        SetTurnPredictorFont(FontAttributes{5744});
        break;
    case 5:
    case 6:
        SetTurnPredictorFont(FontAttributes{5735});
        break;
    default:
        break;
    }
}

void KXGuidanceMessageControl::SetTurnPredictorFont(std::uint16_t font)
{
    UIManager::ChangeOutputNumberFontAttributes(kx3::PoolObject<kx3::VTType::OutputNumber>{kTurnPredictorNumber}, font);
    UIManager::ChangeOutputStringFontAttributes(OutputString{kTurnPredictorLabel}, font);
    UIManager::ChangeOutputStringFontAttributes(OutputString{kTurnPredictorUnit}, font);
}

void KXGuidanceMessageControl::SetTurnPredictorState(std::int32_t state)
{
    if (state == m_turnPredictorState)
        return;
    m_turnPredictor.SetValue(state);
    m_turnPredictorState = state;
}

void KXGuidanceMessageControl::SetIndicator(std::int32_t value)
{
    if (value < 0 || value > 3 || value == m_indicator)
        return;
    m_indicator = value;
    m_indicatorDisposition.SetValue(value);
}

void KXGuidanceMessageControl::SetCurveValue(double value)
{
    const bool show = value > 0.0;
    if (show != m_curveValueShown) {
        UIManager::ShowHideObject(kCurveValueBox, show);
        m_curveValueShown = show;
    }
    m_curveValue.SetValue(kCurveValueRepresentation, "mm", value);
}

void KXGuidanceMessageControl::SetTurnPredictorDistance(double distance)
{
    m_distance.SetValue(kTurnPredictorRepresentation, "mm", distance);
}

void KXGuidanceMessageControl::SetFadePending(bool pending)
{
    Log("KXGuidanceMessageControl set fade pending %d", pending ? 1 : 0);
    m_fadePending = pending;
}

void KXGuidanceMessageControl::SetPageStateResetDelayed(bool delayed)
{
    Log("KXGuidanceMessageControl page state reset delayed %d", delayed ? 1 : 0);
    m_pageStateResetDelayed = delayed;
}

void KXGuidanceMessageControl::StartExitTextTimer()
{
    m_exitTextTimer.Start(kOneShot, kExitTextMs, m_timerIds[kExit]);
    m_exitTextRunning = true;
    ++m_exitTextStarts;
}

void KXGuidanceMessageControl::StopExitTextTimer()
{
    m_exitTextTimer.Stop();
    m_exitTextRunning = false;
}

void KXGuidanceMessageControl::StopFadeTimer()
{
    m_fadeTimer.Stop();
    m_fadeRunning = false;
}

void KXGuidanceMessageControl::OnTimer(UITimerEvent* event)
{
    const std::uint16_t id = event->GetTimerId();
    if (id == m_timerIds[kFade]) {
        m_fadeRunning = false;
        OnFadeExpired();
    } else if (id == m_timerIds[kSecond]) {
        m_secondTextRunning = false;
        m_secondText = kNoText;
        PointAt(kSecondTextString, kNoText);
    } else if (id == m_timerIds[kExit]) {
        m_exitTextRunning = false;
        m_timedExitText = kNoText;
        ShowExitText(m_persistentExitText);
    }
}

void KXGuidanceMessageControl::OnFadeExpired()
{
    m_onScreenText = kNoText;
    PointAt(kOnScreenText, kNoText);
    SetFadePending(false);
    if (!m_pageStateResetDelayed)
        return;
    DebugHistoryLog(KXMainCoordinator::GetDebugHistory(),
                    "KXGuidanceMessageControl reset page state by priority in on screen text timer event");
    if (KXMainCoordinator* main = KXMainCoordinator::Instance())
        main->GetPageStateController().ClearLevel(1);
    SetPageStateResetDelayed(false);
}
