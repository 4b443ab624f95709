// The headland alarms: the turn indicator that announces the coming turn
// and takes the operator's confirmation of it, the collision alarm that
// warns of an impassable boundary in the way of the turn, and the warning
// tone while either is shown.
#include "GDRBusinessLogic/IVRABoundaryAlarm.hpp"

#include <algorithm>
#include <iterator>

#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "GDRBusinessLogic/BusinessLogicHistory.hpp"
#include "GDRBusinessLogic/GDRBLiVRAMode.hpp"
#include "GDRBusinessLogic/GDRBusinessLogicTask.hpp"
#include "GDRBusinessLogic/HeadlandTrackData.hpp"
#include "GDRBusinessLogic/TurnPattern.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "GuidanceData/MessageField.hpp"
#include "IPC/IPCMessage.hpp"
#include "TrackAndError/GuidanceTrackDataReader.hpp"
#include "TrackingTones/GuidanceSound.hpp"

namespace {

constexpr std::uint8_t kLineStyleCollision = 12;
constexpr std::uint8_t kLineStyleNormal = 1;
constexpr std::uint16_t kTurnSound = 139;
constexpr std::int32_t kTurnSoundPriority = 20;
constexpr std::uint32_t kStraightOn = 0;

// A time may only pass a threshold when it is known.
bool Within(double threshold, double time) { return threshold >= time && time != IVRABoundaryAlarm::UNKNOWN; }

}  // namespace

IVRAAlarmInput IVRAAlarmInput::From(const HeadlandTrackData& t)
{
    IVRAAlarmInput in;
    in.turnPointKind = t.turnPointKind;
    in.turnPointDistance = t.turnPointDistance;
    in.collisionDistance = t.collisionDistance;
    in.collisionPointValid = t.collisionPointValid;
    in.turnEndDistance = t.turnEndDistance;
    in.collisionCheckValid = t.collisionCheckValid;
    in.outsideImpassable = t.outsideImpassable;
    in.speed = t.speed;
    return in;
}

// ---- Common ----

IVRABoundaryAlarm::IVRABoundaryAlarm(GDRBusinessLogicTask* task, GDRBLiVRAMode* mode, TurnPattern* pattern)
    : m_task(task), m_mode(mode), m_pattern(pattern)
{
}

IVRABoundaryAlarm::~IVRABoundaryAlarm() = default;

DebugHistory* IVRABoundaryAlarm::Log() const { return &BusinessLogicHistory("Business logic Debug Log"); }

DebugHistory* IVRABoundaryAlarm::PeriodicLog() const { return &BusinessLogicHistory("Business logic Periodic data Log"); }

// Read from the task at each call; the alarms keep the previous value themselves to find the
// moment a turn ends.
bool IVRABoundaryAlarm::TurnInProgress() const { return m_task->GetAutomationGainInForce() != 0; }

bool IVRABoundaryAlarm::IsApplicable() const
{
    // Pattern types 0, 4 and 5 rule the alarms out whatever the automation and steering states
    // are.
    const std::int32_t pattern = m_pattern->GetPatternType();
    if (pattern == 0 || pattern == 4 || pattern == 5)
        return false;
    return m_mode->GetState() == MISSIONAUTOMATION_ACTIVE && m_task->GetCurrentHelmsureState() == HELMSURE_ACTIVE &&
           m_mode->GetAlarmConstant() == ALARMS_SHOWN;
}

// Takes at most one step per track data: an alarm posted now is tested for clearing at the next
// data at the earliest. ShouldPost and ShouldClear also send messages and change fields, so they
// must run once per update and not serve as plain queries.
void IVRABoundaryAlarm::Evaluate(const IVRAAlarmInput& input)
{
    switch (m_state) {
    case IDLE:
        if (ShouldPost(input))
            SetPosted();
        break;
    case POSTED:
        if (ShouldClear(input))
            Clear();
        break;
    default:
        DebugHistoryLog(Log(), "Unknown iVRA Boundary Alarm State: %d", m_state);
        break;
    }
}

// Example: a turn point 40000 mm ahead, a turn offset of 5000 and a receiver distance of 2000 give
// 3000 behind, so 43000 mm. At 2000 mm/s that is 21.5 s: inside T0 (23), not yet inside T1 (20).
void IVRABoundaryAlarm::UpdateTurnTime(const IVRAAlarmInput& input)
{
    // The distance is reset on every call, the time only without a turn point, which is what lets
    // the last time outlive a standstill.
    m_distanceToTurn = UNKNOWN;
    if (!HeadlandTrackData::HasTurnPoint(input.turnPointKind)) {
        m_timeToTurn = UNKNOWN;
        return;
    }
    // The implement's end reaches the turn later than the receiver when it
    // lies behind the control point.
    m_distanceToTurn = input.turnPointDistance;
    const double behind = m_mode->GetTurnOffsetDistance() - m_mode->GetReceiverToControlPointDistance();
    if (behind > 0.0)
        m_distanceToTurn += behind;
    // Standing still, the last time stands.
    if (input.speed != 0.0)
        m_timeToTurn = m_distanceToTurn / input.speed;
}

// ---- Collision ----

bool IVRACollisionAlarm::SteeringLeftActive() const
{
    // True for a single update, because Update stores the current steering state at its end.
    return m_lastSteeringState == HELMSURE_ACTIVE && m_task->GetCurrentHelmsureState() != HELMSURE_ACTIVE;
}

// The times come first, then arming, then Evaluate, which depends on both. The last-values are
// stored after Evaluate, since ShouldClear still compares them with the current ones.
void IVRACollisionAlarm::Update(const IVRAAlarmInput& input)
{
    UpdateTurnTime(input);
    m_timeToCollision = UNKNOWN;
    // Unlike the time to the turn, this one becomes unknown at standstill, and an unknown time
    // cannot post the alarm.
    if (input.collisionPointValid == 1 && input.speed != 0.0)
        m_timeToCollision = input.collisionDistance / input.speed;
    // Stays set from 23 s before the turn until the turn has ended. HandleUIEvent lets a turn
    // confirmation disarm the alarm only during this span.
    if (Within(T0, m_timeToTurn))
        m_turnImminent = 1;
    const std::uint8_t turning = TurnInProgress() ? 1 : 0;
    const bool turnEnded = m_lastTurnInProgress != 0 && turning == 0;
    if (turnEnded)
        m_turnImminent = 0;
    // A finished turn, a newly built turn or disengaged steering makes an earlier acknowledgement
    // void.
    if (turnEnded || m_mode->HasTrackDataMarkerChanged() || SteeringLeftActive())
        m_armed = 1;
    Evaluate(input);
    m_lastTurnInProgress = turning;
    m_lastOutsideFlag = input.outsideImpassable;
    m_lastSteeringState = m_task->GetCurrentHelmsureState();
}

bool IVRACollisionAlarm::ShouldPost(const IVRAAlarmInput& input)
{
    if (!IsApplicable())
        return false;
    // Returning true moves the state to POSTED with m_shown still 0, so later data go to
    // ShouldClear. A collision check that was not computed is treated like a known collision here.
    if (m_armed == 0 && (input.CollisionBeforeTurnEnd() || input.collisionCheckValid == 0)) {
        // Acknowledged: the map still marks the line, nothing shows.
        m_task->SendGuidanceLineStyle(kLineStyleCollision);
        return true;
    }
    // Two ways to post: the boundary itself is at most 20 s away, or the turn is at most 20 s away
    // and the boundary comes before its end. Example: 30000 mm at 2000 mm/s is 15 s and posts
    // without any turn.
    if (Within(C0, m_timeToCollision) || (Within(T1, m_timeToTurn) && input.CollisionBeforeTurnEnd())) {
        Activate();
        return true;
    }
    return false;
}

bool IVRACollisionAlarm::ShouldClear(const IVRAAlarmInput& input)
{
    // Both conditions also rearm the alarm in Update, so after clearing it can post again at the
    // next track data.
    if (m_mode->HasTrackDataMarkerChanged() || SteeringLeftActive())
        return true;
    // Needs the flag to change from 0 to 1 in this update. An unknown collision time is -1.0 and
    // fails the comparison with C0, so it does not clear the alarm here.
    if (input.outsideImpassable == 1 && m_lastOutsideFlag == 0 && m_timeToCollision > C0) {
        DebugHistoryLog(Log(), "Vehicle has come out of impassable area, resetting collision alarm");
        return true;
    }
    // While armed, the alarm stays posted unless one of the cases above applies; the check below
    // is for an acknowledged collision.
    if (m_armed != 0)
        return false;
    if (m_timeToCollision > C0 && input.outsideImpassable == 1 && !input.CollisionBeforeTurnEnd() &&
        input.collisionCheckValid == 1) {
        DebugHistoryLog(Log(), "User confirmation removed imminent collision, resetting collision alarm");
        return true;
    }
    return false;
}

// The first value is inverted: 0 while the alarm is shown, 1 when it is withdrawn.
void IVRACollisionAlarm::SendDetails() { m_task->SendUI_CollisionDetails(m_shown != 0 ? 0 : 1, m_timeToCollision); }

void IVRACollisionAlarm::Activate()
{
    m_shown = 1;
    m_task->SendGuidanceLineStyle(kLineStyleCollision);
    SendDetails();
}

// Hides the alarm but leaves m_state and the line style alone. A confirmed alarm therefore stays
// POSTED and does not pop up again with the next track data.
void IVRACollisionAlarm::Deactivate()
{
    m_shown = 0;
    SendDetails();
}

// Ends the alarm completely: back to IDLE, hidden, and the line style that Activate or ShouldPost
// set is taken back.
void IVRACollisionAlarm::Clear()
{
    m_state = IDLE;
    Deactivate();
    m_task->SendGuidanceLineStyle(kLineStyleNormal);
}

// The event code lies at byte 20. Confirming the collision only hides it; confirming the turn
// indicator does not hide it but may disarm it.
void IVRACollisionAlarm::HandleUIEvent(const IPCMessage& event)
{
    switch (At<std::uint32_t>(event, 20)) {
    case UI_MA_COLLISION_CONFIRMATION: Deactivate(); break;
    case UI_MA_TURN_INDICATOR_CONFIRMATION:
        // The operator knows of the turn: the collision it brings is known too.
        if (m_turnImminent != 0)
            m_armed = 0;
        break;
    default: break;
    }
}

// ---- Turn indicator ----

void IVRATurnIndicatorAlarm::LogTimeToTurn(DebugHistory* log, const char* format) const
{
    DebugHistoryLog(log, format, DoubleIntegerPart(m_timeToTurn), DoubleFractionE7(m_timeToTurn));
}

// ShouldClear needs the automation and turn states of the previous track data, so they are stored
// after Evaluate.
void IVRATurnIndicatorAlarm::Update(const IVRAAlarmInput& input)
{
    UpdateTurnTime(input);
    Evaluate(input);
    m_lastMAState = m_mode->GetState();
    m_lastTurnInProgress = TurnInProgress() ? 1 : 0;
}

bool IVRATurnIndicatorAlarm::ShouldPost(const IVRAAlarmInput&)
{
    LogTimeToTurn(PeriodicLog(), "Time to reach turn point (s)= %d.%07u");
    bool posted = false;
    if (IsApplicable()) {
        // m_announce makes this a single announcement per turn. It goes out at 23 s, before the
        // indicator shows at 20 s, and passes on the pattern's next turn as the settings to use if
        // the operator does not answer.
        if (Within(T0, m_timeToTurn) && m_announce == 1) {
            m_task->SendUITurnStatusMessage(1);
            m_announce = 0;
            std::int32_t side = 0;
            std::int32_t step = 0;
            m_pattern->GetNextTurn(m_task->GetTrackNumber(), static_cast<std::int32_t>(m_task->GetTrackDirection()),
                                   side, step);
            m_task->SendTurnSettings(static_cast<std::uint32_t>(side), static_cast<std::uint32_t>(step),
                                     m_mode->GetTurnOffsetDistance());
        }
        if (Within(T1, m_timeToTurn)) {
            Activate();
            posted = true;
        }
    } else if (Within(T1, m_timeToTurn)) {
        DebugHistoryLog(Log(), "Alarm cannot be posted, play a sound instead");
        // Returning posted moves the state to POSTED, so the sound is not repeated with every
        // track data.
        if (m_sound != nullptr)
            m_sound->PlaySingleSound(kTurnSound, 0, 0, kTurnSoundPriority, 0, GuidanceSoundNode());
        posted = true;
    }
    if (m_mode->HasTrackDataMarkerChanged() && m_announce == 0) {
        // A new turn was built: the announced one is gone.
        m_task->SendUITurnStatusMessage(0);
        m_announce = 1;
        // The state stays IDLE, so the new turn is judged afresh with the next track data.
        return false;
    }
    return posted;
}

bool IVRATurnIndicatorAlarm::ShouldClear(const IVRAAlarmInput&)
{
    const bool active = m_mode->GetState() == MISSIONAUTOMATION_ACTIVE;
    // Restores an indicator that was hidden when the automation left Active. An unknown time,
    // -1.0, also passes this comparison.
    if (m_reactivatePending != 0 && active && T1 >= m_timeToTurn) {
        Activate();
        m_reactivatePending = 0;
    }
    // Sends distance and turn data again on each update while shown, so the display counts down.
    if (m_shown != 0) {
        LogTimeToTurn(PeriodicLog(), "Time to reach turn point (s)= %d.%07u");
        SendDetails();
    }
    // Hidden without leaving POSTED; the pending flag remembers to bring it back.
    if (m_lastMAState == MISSIONAUTOMATION_ACTIVE && !active && m_shown != 0) {
        Deactivate();
        m_reactivatePending = 1;
    }
    const bool turning = TurnInProgress();
    if (!m_mode->HasTrackDataMarkerChanged()) {
        // An unknown time counts as near: the turn may be under way.
        if ((T2 >= m_timeToTurn || turning) && m_turnNear == 0) {
            m_turnNear = 1;
            return false;
        }
        if (!(m_lastTurnInProgress != 0 && !turning))
            return false;
    } else if (m_shown != 0) {
        Deactivate();
    }
    m_reactivatePending = 0;
    return true;
}

// As with the collision details, 0 stands for shown. The last value is 1 as long as the turn is
// not near and can still be changed.
void IVRATurnIndicatorAlarm::SendDetails()
{
    m_task->SendUI_TurnIndicationDetails(m_shown != 0 ? 0 : 1, m_distanceToTurn,
                                         static_cast<std::uint32_t>(m_pattern->GetStep()),
                                         static_cast<std::uint32_t>(m_pattern->GetDirection()), m_turnNear == 0 ? 1 : 0);
}

void IVRATurnIndicatorAlarm::Activate()
{
    m_shown = 1;
    SendDetails();
}

void IVRATurnIndicatorAlarm::Deactivate()
{
    m_shown = 0;
    SendDetails();
}

// Prepares for the next turn: it can be announced again and its settings can be changed again.
// m_shown is not touched here.
void IVRATurnIndicatorAlarm::Clear()
{
    m_state = IDLE;
    m_task->SendUITurnStatusMessage(0);
    m_announce = 1;
    m_turnNear = 0;
}

void IVRATurnIndicatorAlarm::HandleUIEvent(const IPCMessage& event)
{
    const std::uint32_t tracks = At<std::uint32_t>(event, 24);
    const std::uint32_t side = At<std::uint32_t>(event, 28);
    Deactivate();
    // Done before the check for a near turn, so driving straight on is passed to the mode even
    // when the turn pattern can no longer be changed.
    if (side == kStraightOn) {
        m_mode->StraightTurnConfirmed();
        m_task->SendUITurnStatusMessage(0);
    }
    if (m_turnNear == 1) {
        // Too late to change the turn track and error is driving.
        LogTimeToTurn(Log(), "Ignore Boundary Alarm accept, Time to reach turn point (s)= %d.%07u");
        return;
    }
    // The pattern takes the operator's side and track count first; the same values then replace
    // those sent with the announcement.
    m_pattern->ConfirmTurn(static_cast<std::int32_t>(side), static_cast<std::int32_t>(tracks));
    m_task->SendTurnSettings(side, tracks, m_mode->GetTurnOffsetDistance());
}

// ---- Wrapper ----

IVRABoundaryAlarmWrapper::IVRABoundaryAlarmWrapper(GDRBusinessLogicTask* task, GDRBLiVRAMode* mode,
                                                   TurnPattern* pattern)
    : m_collision(task, mode, pattern), m_turnIndicator(task, mode, pattern), m_sound(&GuidanceSoundManager())
{
    m_turnIndicator.SetSound(m_sound);
}

IVRABoundaryAlarmWrapper::~IVRABoundaryAlarmWrapper() = default;

// The indicator holds its own pointer, so both must be set together. The sound object is not owned
// and must outlive its use here.
void IVRABoundaryAlarmWrapper::SetSound(IGuidanceSound* sound)
{
    m_sound = sound != nullptr ? sound : &GuidanceSoundManager();
    m_turnIndicator.SetSound(m_sound);
}

void IVRABoundaryAlarmWrapper::HandleTrackData(const IPCMessage& message)
{
    // The length is checked before the reader touches the bytes. Data that are short or not valid
    // leave both alarms and the tone as they were.
    if (message.Size() < sizeof(IPCDataObjectUpdateMessage))
        return;
    GuidanceTrackDataReader reader(message.Bytes());
    if (!reader.IsValidCopy() || reader.GetGuidanceTrackDataValid() == 0)
        return;
    const IVRAAlarmInput input = IVRAAlarmInput::From(HeadlandTrackData::From(reader));
    m_collision.Update(input);
    m_turnIndicator.Update(input);
    // Last, because the tone depends on what both alarms show after this update and on their new
    // times.
    UpdateTone();
}

// m_toneLevel counts the levels started and is also the index of the next threshold. It rises by
// one per track data at most: from level 0 with 5 s left, three track data are needed to reach
// level 3. It falls only to 0, when nothing is shown.
void IVRABoundaryAlarmWrapper::UpdateTone()
{
    if (!IsAnyAlarmShown()) {
        if (m_sound->IsSoundPlaying(m_toneSerial) == 1)
            m_sound->StopSound(m_toneSerial);
        m_toneLevel = 0;
        return;
    }
    static constexpr double kLevelStarts[] = {TONE_LEVEL_1, TONE_LEVEL_2, TONE_LEVEL_3};
    if (m_toneLevel >= std::size(kLevelStarts) || kLevelStarts[m_toneLevel] < GetShortestTime())
        return;
    const std::uint32_t level = m_toneLevel + 1;
    // The tone has no end of its own, so its serial is kept for StopSound.
    m_toneSerial = m_sound->PlaySimpleTone(TONE_ENDLESS, TONE_HZ, TONE_ON_MS, TONE_OFF_MS, TONE_PRIORITY,
                                           m_sound->GetVolumeLevel(static_cast<std::int32_t>(level)),
                                           GuidanceSoundNode());
    m_toneLevel = level;
}

void IVRABoundaryAlarmWrapper::HandleUIEvent(const IPCMessage& event)
{
    switch (At<std::uint32_t>(event, 20)) {
    case UI_MA_COLLISION_CONFIRMATION: m_collision.HandleUIEvent(event); break;
    case UI_MA_TURN_INDICATOR_CONFIRMATION:
        // A turn confirmation concerns both alarms: the indicator hides and takes the choice, the
        // collision alarm may disarm.
        m_turnIndicator.HandleUIEvent(event);
        m_collision.HandleUIEvent(event);
        break;
    default: break;
    }
}

bool IVRABoundaryAlarmWrapper::IsAnyAlarmShown() const { return m_collision.IsShown() || m_turnIndicator.IsShown(); }

double IVRABoundaryAlarmWrapper::GetShortestTime() const
{
    const bool collision = m_collision.IsShown();
    const bool turn = m_turnIndicator.IsShown();
    if (collision && turn)
        return std::min(m_collision.GetTimeToCollision(), m_turnIndicator.GetTimeToTurn());
    if (collision)
        return m_collision.GetTimeToCollision();
    if (turn)
        return m_turnIndicator.GetTimeToTurn();
    return IVRABoundaryAlarm::UNKNOWN;
}
