/*
 * Learns where turns begin on the guidance tracks and announces the next one. Each valid track
 * data message drives two state machines: recording, which waits, arms and stores a point, and
 * prediction, which waits, finds the nearest points and follows the approach. They meet in two
 * point lists, chosen by direction and gear, and in the number of the track last recorded. The
 * base handlers update m_state first, and the code here works from it. A changed line, circle
 * centre or track spacing empties the lists, since the stored distances belong to the old
 * geometry.
 */
#include "TurnPredictor/TPMode.hpp"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "GPSDataObject/GPSPosition.hpp"
#include "GuidanceData/ABLineMasterReader.hpp"
#include "GuidanceData/ABLineMasterWriter.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/MessageField.hpp"
#include "IPC/IPCMessage.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "TimerService/TimerService.hpp"
#include "TurnPredictor/TurnPredictorTask.hpp"

namespace {

DebugHistory* Log() { return &TurnPredictorLog(); }
DebugHistory* Periodic() { return &TurnPredictorPeriodicLog(); }

// Widened first, because the difference of two int32 tracks can overflow: 2000000000 and
// -2000000000 are 4000000000 apart.
std::int64_t TrackGap(std::int32_t a, std::int32_t b) { return std::llabs(std::int64_t(a) - std::int64_t(b)); }

// The line through two points, at track t. Two points of one track give no
// line; the first point's own distance stands then.
double InterpolateTurnDistance(const TurnPoint& a, const TurnPoint& b, std::int32_t t)
{
    if (a.track == b.track)
        return a.distance;
    // Also extends the line beyond its points: track 2 at 100 and track 4 at 140 give 100 + 40 * 3
    // / 2 = 160 for track 5.
    return a.distance + (b.distance - a.distance) * (double(t) - double(a.track)) / (double(b.track) - double(a.track));
}

}  // namespace

TPMode::TPMode(TurnPredictorTask& owner, TPTrackState& state) : TPModeBase(owner, state) {}

TPMode::~TPMode() = default;

// ---- Resets ----

void TPMode::ResetTurnPoints()
{
    DebugHistoryLog(Log(), "ResetTurnPoints");
    // Replaces the whole set, the line tag included, so a caller that needs the tag must set it
    // afterwards.
    m_turnPoints = TurnPointSet{};
    ResetRecordPointAndPredictTurnStates();
}

void TPMode::ResetRecordPointAndPredictTurnStates()
{
    DebugHistoryLog(Log(), "ResetRecordPointAndPredictTurnStates");
    m_recordState = RECORD_WAITING;
    // Must be tested before the state is overwritten below. An approach cut short still tells the
    // UI that the turn is over. The point lists are left alone here.
    if (m_predictState == PREDICT_APPROACHING)
        SendTurnCompleted();
    // Zero marks a timer that is not running.
    m_armTimerStart = 0;
    m_steadyTimerStart = 0;
    m_trackAtPrediction = TurnPoint::NO_TRACK;
    m_lastArmedTrack = TurnPoint::NO_TRACK;
    m_lastRecordedTrack = TurnPoint::NO_TRACK;
    m_predictState = PREDICT_WAITING;
}

void TPMode::SendTurnCompleted() { m_owner.NotifyUiLogic(MT_UI_TURN_PREDICTOR_TURN_COMPLETED); }

// ---- Saved points ----

bool TPMode::LoadContext()
{
    if (m_contextStore.Load(true) != SC_SUCCESS) {
        DebugHistoryLog(Log(), "LoadContext: no turn points loaded");
        return false;
    }
    // The set brings its line tag along. A later HandleABLineTag with the same tag keeps the
    // loaded points; another tag clears them.
    m_turnPoints = m_contextRecord.set;
    DebugHistoryLog(Log(), "LoadContext: turn points loaded");
    return true;
}

bool TPMode::SaveContext()
{
    m_contextRecord.set = m_turnPoints;
    return m_contextStore.Save(true) == SC_SUCCESS;
}

// ---- Messages ----

void TPMode::HandleABLineTag(const BDC_ERID& tag)
{
    TPModeBase::HandleABLineTag(tag);
    // Reads the member that the base handler deals with, so the base call comes first. The same
    // tag again keeps the points.
    if (m_abLineTag != m_turnPoints.abLineTag) {
        ResetTurnPoints();
        // After the reset, which wipes the tag; otherwise the next message with this tag would
        // clear the points again.
        m_turnPoints.abLineTag = m_abLineTag;
    }
}

void TPMode::HandleABLineData(const IPCMessage& message)
{
    if (m_state.trackingModeShared != TRACKING_MODE_STRAIGHT)
        return;
    ABLineMasterReader received(message.Bytes());
    if (!received.HasMaster())
        return;
    bool changed = false;
    {
        // Lives only for the comparison and is gone before the writer on the same m_abLine is
        // made. Joining the two blocks would hold both at once.
        ABLineMasterReader own(&m_abLine);
        changed = received.IsDifferent(m_abLine);
    }
    if (!changed)
        return;
    {
        ABLineMasterWriter own(&m_abLine);
        own.CopyFrom(*received.GetMaster());
    }
    ResetTurnPoints();
    DebugHistoryLog(Log(), "DSGTP002");
}

void TPMode::HandleCircleCenterSave(const IPCMessage& message)
{
    if (m_state.trackingModeShared != TRACKING_MODE_CIRCLE)
        return;
    const double latitude = At<double>(message, 24);
    const double longitude = At<double>(message, 32);
    const double offset = At<double>(message, 40);
    const float heading = At<float>(message, 48);
    GPSPosition centre(GPSPosition::UNITS_MILLIMETRES);
    centre.SetLatitude(latitude);
    centre.SetLongitude(longitude);
    // A position that does not count as set clears the points but leaves the remembered centre as
    // it was.
    if (!centre.IsLatLonSet()) {
        ResetTurnPoints();
        return;
    }
    // An exact repeat of the saved centre keeps the points; a change in any one of the four values
    // clears them.
    if (latitude == m_circleCenterLatitude && longitude == m_circleCenterLongitude && offset == m_radiusOffset &&
        heading == m_radialHeading)
        return;
    m_circleCenterLatitude = latitude;
    m_circleCenterLongitude = longitude;
    m_radiusOffset = offset;
    m_radialHeading = heading;
    ResetTurnPoints();
    DebugHistoryLog(Log(), "DSGTP003");
}

void TPMode::HandleRadiusOffset(double offset)
{
    if (m_state.trackingModeShared != TRACKING_MODE_CIRCLE)
        return;
    // The points survive a shift. UpdateTurnPrediction subtracts the new offset in its next
    // radius, and HandleCircleCenterSave compares against it.
    m_radiusOffset = offset;
    m_circleShifted = true;
    DebugHistoryLog(Log(), "Radius offset value updated");
}

void TPMode::HandleSteeringStatus(std::int32_t status)
{
    // Taken before the base handler updates the state; only the change from engaged to not engaged
    // counts as a takeover.
    const bool wasEngaged = m_state.steeringEngaged;
    TPModeBase::HandleSteeringStatus(status);
    if (m_state.steeringEngaged) {
        m_recordAtCurrentPosition = false;
        return;
    }
    // The operator took the wheel: where the machine is now is where the
    // turn starts. Reversing away from the line is no turn.
    if (!wasEngaged || m_state.gear == 1)
        return;
    // Set before the early return. If nothing can be recorded now, the flag stays, and the next
    // SetTurnPoint takes the distance as it stands, unless steering engages first.
    m_recordAtCurrentPosition = true;
    if (!m_active || !m_state.trackDataValid)
        return;
    DebugHistoryLog(Log(), "DSGTP000");
    if (TurnPointList* list = SelectTurnPointList()) {
        m_lastRecordedTrack = m_state.trackNumber;
        RecordTurnPoint(*list, m_state.trackNumber);
    }
    // Recording must arm afresh, so the heading error of this same turn does not record it a
    // second time.
    m_recordState = RECORD_WAITING;
    DebugHistoryLog(Periodic(), "DSGTP001");
}

void TPMode::HandleTrackData(const IPCMessage& message)
{
    TPModeBase::HandleTrackData(message);
    if (!m_state.trackDataValid)
        return;
    const std::uint32_t now = TimerServiceGetTimestamp();
    // Recording runs first so that the search in the same pass already sees the new point and
    // m_lastRecordedTrack.
    CheckToRecordATurnPoint(now);
    UpdateTurnPrediction(now);
}

void TPMode::HandleTrackSpacing(double spacing)
{
    // Read before the base handler stores the new value; a repeated spacing keeps the points.
    const double previous = m_state.trackSpacing;
    TPModeBase::HandleTrackSpacing(spacing);
    if (spacing != previous)
        ResetTurnPoints();
}

// ---- Recording ----

TurnPointList* TPMode::SelectTurnPointList()
{
    // Equal values of direction and gear mean travel with the line, unequal ones against it:
    // direction 0 in gear 1 gives againstLine. Any other value gives no list, and the callers then
    // record or predict nothing.
    const std::int32_t direction = m_state.relativeDirection;
    const std::int32_t gear = m_state.gear;
    if ((direction == 0 && gear == 0) || (direction == 1 && gear == 1))
        return &m_turnPoints.withLine;
    if ((direction == 0 && gear == 1) || (direction == 1 && gear == 0))
        return &m_turnPoints.againstLine;
    return nullptr;
}

void TPMode::CheckToRecordATurnPoint(std::uint32_t now)
{
    switch (m_recordState) {
    case RECORD_WAITING:
        if (std::fabs(m_state.crossTrackError) < NEAR_TRACK_MM && m_state.vehicleSpeed > SLOWEST_SPEED) {
            // Arming needs ARM_MS of samples in a row near the track and above the slowest speed;
            // one sample outside starts the wait over. The unsigned difference also holds when the
            // clock wraps: from 0xFFFFFFF0 to 0x10 is 32.
            if (m_armTimerStart == 0) {
                m_armTimerStart = now;
            } else if (now - m_armTimerStart >= ARM_MS) {
                m_recordState = RECORD_ARMED;
                m_armTimerStart = 0;
                // Without this, a track remembered from an earlier arming would look like a track
                // change on the first armed pass.
                m_lastArmedTrack = TurnPoint::NO_TRACK;
                DebugHistoryLog(Periodic(), "DSGTP004, %u, %u", m_state.relativeDirection, m_state.gear);
            }
        } else {
            m_armTimerStart = 0;
        }
        break;
    case RECORD_ARMED:
        // The track number jumped before the heading error grew large, so the turn belongs to the
        // track just left, and the point is stored under that number.
        if (m_lastArmedTrack != TurnPoint::NO_TRACK && m_lastArmedTrack != m_state.trackNumber) {
            DebugHistoryLog(Log(), "DSGTP005, %d, %d", m_lastArmedTrack, m_state.trackNumber);
            if (TurnPointList* list = SelectTurnPointList()) {
                m_lastRecordedTrack = m_lastArmedTrack;
                RecordTurnPoint(*list, m_lastArmedTrack);
            }
            m_recordState = RECORD_WAITING;
            DebugHistoryLog(Periodic(), "DSGTP006, %u, %u", m_state.relativeDirection, m_state.gear);
        } else if (std::fabs(m_state.headingError) > TURN_HEADING_ERROR) {
            DebugHistoryLog(Log(), "DSGTP007 %d.%07u", DoubleIntegerPart(m_state.headingError),
                            DoubleFractionE7(m_state.headingError));
            if (TurnPointList* list = SelectTurnPointList()) {
                m_lastRecordedTrack = m_state.trackNumber;
                RecordTurnPoint(*list, m_state.trackNumber);
            }
            m_recordState = RECORD_WAITING;
            DebugHistoryLog(Periodic(), "DSGTP008, %u, %u", m_state.relativeDirection, m_state.gear);
        }
        // After both tests, so that the next pass compares its track with this one.
        m_lastArmedTrack = m_state.trackNumber;
        break;
    default:
        DebugHistoryLog(Periodic(), "CheckToRecordATurnPoint, ERROR - invalid state");
        m_recordState = RECORD_WAITING;
        break;
    }
}

void TPMode::RecordTurnPoint(TurnPointList& list, std::int32_t track)
{
    if (m_state.trackingModeShared == TRACKING_MODE_STRAIGHT) {
        // One loop is enough while the entries fill from the front: no match can follow the first
        // empty slot. A known track is overwritten in place, so it does not take a second slot.
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].track == track || list[i].IsEmpty()) {
                SetTurnPoint(list, i, track);
                return;
            }
        }
        ReplaceFarthestTurnPoint(list, track);
    } else if (m_state.trackingModeShared == TRACKING_MODE_CIRCLE) {
        // Looks through the whole list for the track before it takes an empty slot.
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].track == track) {
                SetTurnPoint(list, i, track);
                return;
            }
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].IsEmpty()) {
                SetTurnPoint(list, i, track);
                return;
            }
        }
        ReplaceFarthestTurnPoint(list, track);
    }
}

void TPMode::ReplaceFarthestTurnPoint(TurnPointList& list, std::int32_t track)
{
    std::size_t farthest = 0;
    std::int64_t gap = 0;
    // Drops the point least useful near the current track. The strict test keeps the first of
    // equals: with tracks 1 and 9 held and 5 to store, the one earlier in the list goes.
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (TrackGap(track, list[i].track) > gap) {
            gap = TrackGap(track, list[i].track);
            farthest = i;
        }
    }
    // Happens only when no entry has a different track; nothing is replaced then.
    if (gap == 0) {
        DebugHistoryLog(Log(), "DSGTP015 %i", track);
        return;
    }
    SetTurnPoint(list, farthest, track);
}

void TPMode::SetTurnPoint(TurnPointList& list, std::size_t index, std::int32_t track)
{
    TurnPoint& entry = list[index];
    entry.track = track;
    const bool with = IsWithLine(&list);
    const double along = m_state.distanceAlongTrack;
    // After a takeover the machine stands where the turn begins, so the distance is taken without
    // correction. The flag serves one point only.
    if (m_recordAtCurrentPosition) {
        entry.distance = along;
        DebugHistoryLog(Log(), with ? "DSGTP009, %u, %i, %d.%07u" : "DSGTP010, %u, %i, %d.%07u", unsigned(index),
                        track, DoubleIntegerPart(along), DoubleFractionE7(along));
        m_recordAtCurrentPosition = false;
    } else if (m_state.trackingModeShared == TRACKING_MODE_STRAIGHT) {
        // The heading error passes 45 degrees about half a spacing into the
        // turn; the turn began that far back along the track.
        const double offset = std::sin(45.0 / DEGREES_PER_RADIAN) * m_state.trackSpacing * 0.5;
        // With a spacing of 10000 the offset is about 3535.5. A distance of 50000 becomes 46464.5
        // in direction 0, where the distance grows along the way, and 53535.5 in direction 1.
        entry.distance = m_state.relativeDirection == 0 ? along - offset : along + offset;
        DebugHistoryLog(Log(), with ? "DSGTP011 %d.%07u" : "DSGTP013, %d.%07u", DoubleIntegerPart(along),
                        DoubleFractionE7(along));
        DebugHistoryLog(Log(), with ? "DSGTP012, %u, %i, %d.%07u" : "DSGTP014, %u, %i, %d.%07u", unsigned(index),
                        track, DoubleIntegerPart(entry.distance), DoubleFractionE7(entry.distance));
    } else if (m_state.trackingModeShared == TRACKING_MODE_CIRCLE) {
        // On a circle the distance is an angle in degrees, as Approach uses it, so the
        // straight-line correction does not apply.
        entry.distance = along;
    }
}

// ---- Prediction ----

void TPMode::UpdateTurnPrediction(std::uint32_t now)
{
    const bool circle = m_state.trackingModeShared == TRACKING_MODE_CIRCLE;
    switch (m_predictState) {
    case PREDICT_WAITING: {
        const double steadyHeading = circle ? STEADY_HEADING_CIRCLE : STEADY_HEADING_STRAIGHT;
        // The heading must stay steady for STEADY_MS without a break before a search; the first
        // good sample only starts the timer.
        if (std::fabs(m_state.headingError) < steadyHeading && m_state.vehicleSpeed >= SLOWEST_SPEED) {
            if (m_steadyTimerStart == 0) {
                m_steadyTimerStart = now;
            } else if (now - m_steadyTimerStart >= STEADY_MS) {
                DebugHistoryLog(Periodic(), "DSGTP016");
                m_predictState = PREDICT_FIND;
                m_steadyTimerStart = 0;
            }
        } else {
            m_steadyTimerStart = 0;
        }
        break;
    }
    case PREDICT_FIND: {
        const std::uint32_t count = FindNearestTurnPoints();
        if (count == 0) {
            DebugHistoryLog(Periodic(), "DSGTP018");
            // With no point in range the steady wait runs again, so the list is not searched on
            // each message.
            m_predictState = PREDICT_WAITING;
            break;
        }
        if (circle) {
            // Track 5 at a spacing of 10000 with an offset of 2000 gives a radius of 48000. A
            // circle needs no interpolated distance, because Approach measures from m_nearest[0]
            // directly.
            m_circleRadius = double(m_state.trackNumber) * m_state.trackSpacing - m_radiusOffset;
            DebugHistoryLog(Log(), "CircleRadius: %d.%07u", DoubleIntegerPart(m_circleRadius),
                            DoubleFractionE7(m_circleRadius));
        } else {
            m_predictedTurnDistance = CalculateDistanceFromTurn(count);
        }
        DebugHistoryLog(Log(), "VehicleDirection: %u DistanceAlongTrack: %d.%07u", m_state.relativeDirection,
                        DoubleIntegerPart(m_predictedTurnDistance), DoubleFractionE7(m_predictedTurnDistance));
        m_trackAtPrediction = m_state.trackNumber;
        m_predictState = PREDICT_APPROACHING;
        DebugHistoryLog(Periodic(), "DSGTP017");
        // Cleared for each prediction, so each of the two announcements is made once per approach.
        m_tenSecondsSent = false;
        m_turnPointReached = false;
        break;
    }
    case PREDICT_APPROACHING:
        Approach();
        break;
    default:
        DebugHistoryLog(Periodic(), "DSGTP024");
        m_predictState = PREDICT_WAITING;
        break;
    }
}

void TPMode::Approach()
{
    // A new track number means the turn was made. The next prediction has to go through the steady
    // wait again.
    if (m_state.trackNumber != m_trackAtPrediction) {
        SendTurnCompleted();
        DebugHistoryLog(Periodic(), "DSGTP023");
        m_predictState = PREDICT_WAITING;
        return;
    }
    const bool circle = m_state.trackingModeShared == TRACKING_MODE_CIRCLE;
    double toGo = 0.0;
    double angleGone = 0.0;
    if (circle) {
        angleGone = m_state.distanceAlongTrack - m_nearest[0].distance;
        // The angle still to go, brought into 0 to 360. With the point at 90 and the machine at 60
        // in direction 0, angleGone is -30 and 390 becomes 30. In direction 1 a machine at 120
        // also has 30 to go.
        double a = m_state.relativeDirection == 0 ? 360.0 - angleGone : angleGone;
        if (a < 0.0)
            a += 360.0;
        else if (a >= 360.0)
            a -= 360.0;
        // Past the point the angle would jump to nearly a full circle. At 95 in direction 0 it is
        // 355, and this makes it -5, so the distance runs on below zero.
        if (m_turnPointReached)
            a -= 360.0;
        DebugHistoryLog(Log(), "DSGTP019 %d.%07u", DoubleIntegerPart(a), DoubleFractionE7(a));
        DebugHistoryLog(Log(), "DSGTP020 %d.%07u", DoubleIntegerPart(angleGone), DoubleFractionE7(angleGone));
        m_remainingAngle = a / DEGREES_PER_RADIAN;
        // Radians times the radius give the arc length, in the radius's unit.
        toGo = m_remainingAngle * m_circleRadius;
    } else {
        toGo = m_state.relativeDirection == 0 ? m_predictedTurnDistance - m_state.distanceAlongTrack
                                              : m_state.distanceAlongTrack - m_predictedTurnDistance;
        // In reverse the distance runs the other way: in direction 0 with the turn at 100 and the
        // machine at 150, -50 becomes 50 to go.
        if (m_state.gear == 1)
            toGo = -toGo;
    }
    // Sent on each pass that stays on the track, also after the turn point, when the value goes
    // negative.
    m_owner.NotifyUiLogic(toGo);
    const double speed = m_state.vehicleSpeed;
    if (!m_tenSecondsSent) {
        // A standing machine has no time to go, and the speed test keeps the division from zero.
        // At 2000 mm/s the notice comes from 20000 mm on.
        if (speed != 0.0 && toGo / speed <= 10.0) {
            m_owner.NotifyTrackingTones(TONE_TURN_ADVANCE);
            m_owner.NotifyUiLogic(MT_UI_TURN_PREDICTOR_TEN_SECS_REACHED);
            m_tenSecondsSent = true;
            DebugHistoryLog(Log(), "DSGTP021");
        }
        // The turn point is tested on a later pass at the earliest, so the advance tone comes
        // before the immediate one even when the approach begins past the point.
        return;
    }
    if (m_turnPointReached)
        return;
    bool reached = speed != 0.0 && toGo / speed <= 0.0;
    // The wrapped angle cannot show the crossing: one degree past the point in direction 0 it
    // reads 359. The sign of the raw difference does, here +1.
    if (circle && ((angleGone >= 0.0 && m_state.relativeDirection == 0) ||
                   (angleGone < 0.0 && m_state.relativeDirection == 1)))
        reached = true;
    if (reached) {
        m_owner.NotifyTrackingTones(TONE_TURN_IMMEDIATE);
        m_owner.NotifyUiLogic(MT_UI_TURN_PREDICTOR_TURN_POINT_REACHED);
        m_turnPointReached = true;
        DebugHistoryLog(Log(), "DSGTP022");
    }
}

std::uint32_t TPMode::FindNearestTurnPoints()
{
    // Points of the previous search must not compete with those of this one.
    m_nearest.fill(TurnPoint{});
    const TurnPointList* list = SelectTurnPointList();
    if (list == nullptr) {
        DebugHistoryLog(Periodic(), "ptTPArray is NULL");
        return 0;
    }
    const std::int32_t track = m_state.trackNumber;
    const bool straight = m_state.trackingModeShared == TRACKING_MODE_STRAIGHT;
    std::uint32_t count = 0;
    if (!(*list)[0].IsEmpty() && track != TurnPoint::NO_TRACK) {
        // Stops at the first empty entry, which relies on RecordTurnPoint filling the list from
        // the front.
        for (std::size_t i = 0; i < list->size() && !(*list)[i].IsEmpty(); ++i) {
            const TurnPoint& entry = (*list)[i];
            if (entry.track == track) {
                // The current track's own point rules, unless it was only just
                // recorded here (then this pass is a new one on that track).
                if (straight && track != m_lastRecordedTrack) {
                    // Overrules the neighbours gathered so far. Slots 1 and 2 may still hold some,
                    // but a count of 1 keeps them out of the calculation.
                    m_nearest[0] = entry;
                    count = 1;
                    break;
                }
                // On a circle the current track's own point is never used, only those of other
                // tracks.
                continue;
            }
            if (TrackGap(entry.track, track) < NEAREST_TRACK_RANGE) {
                InsertNearestTurnPoint(*list, i);
                // Stops at the size of m_nearest; further points can still push a farther one out.
                if (count < m_nearest.size())
                    ++count;
            }
        }
    }
    if (count > 0) {
        DebugHistoryLog(Log(), IsWithLine(list) ? "DSGTP025 %u points" : "DSGTP026 %u points", count);
    } else {
        DebugHistoryLog(Periodic(), "DSGTP027, ptAr:%u, ptAr[0].Dist:%d.%07u, ", unsigned(IsWithLine(list) ? 1 : 0),
                        DoubleIntegerPart((*list)[0].distance), DoubleFractionE7((*list)[0].distance));
        DebugHistoryLog(Periodic(), "DSGTP028, %d, %d", track, m_lastRecordedTrack);
    }
    return count;
}

void TPMode::InsertNearestTurnPoint(const TurnPointList& list, std::size_t index)
{
    const TurnPoint& entry = list[index];
    const std::int32_t track = m_state.trackNumber;
    DebugHistoryLog(Log(), IsWithLine(&list) ? "DSGTP029, %u, %d, %d" : "DSGTP030, %u, %d, %d", unsigned(index),
                    entry.track, track);
    DebugHistoryLog(Log(), "DSGTP031");
    for (std::size_t slot = 0; slot < m_nearest.size(); ++slot)
        DebugHistoryLog(Log(), " [%u] DSGTP032, ~%d, %d", unsigned(slot), DoubleIntegerPart(m_nearest[slot].distance),
                        m_nearest[slot].track);
    const bool circle = m_state.trackingModeShared == TRACKING_MODE_CIRCLE;
    const std::int64_t gap = TrackGap(entry.track, track);
    // Keeps m_nearest sorted by distance in tracks. With gaps of 1 and 3 held, a gap of 2 goes
    // into slot 1 and the 3 moves to slot 2. A point no nearer than a full array is dropped. On
    // straight tracks the first listed of two equal gaps stays in front.
    for (std::size_t slot = 0; slot < m_nearest.size(); ++slot) {
        const TurnPoint& held = m_nearest[slot];
        const std::int64_t heldGap = TrackGap(held.track, track);
        // On a circle the outer ring of two at the same distance wins: its
        // turn comes first on the way in.
        const bool before = held.track == TurnPoint::NO_TRACK || heldGap > gap ||
                            (circle && heldGap == gap && held.track < entry.track);
        if (before) {
            // Moves from the back so that no point is overwritten before it is copied; the last
            // one falls out.
            for (std::size_t k = m_nearest.size() - 1; k > slot; --k)
                m_nearest[k] = m_nearest[k - 1];
            m_nearest[slot] = entry;
            break;
        }
    }
    DebugHistoryLog(Log(), "DSGTP033");
    for (std::size_t slot = 0; slot < m_nearest.size(); ++slot)
        DebugHistoryLog(Log(), " [%u] DSGTP034, ~%d, %d", unsigned(slot), DoubleIntegerPart(m_nearest[slot].distance),
                        m_nearest[slot].track);
}

double TPMode::CalculateDistanceFromTurn(std::uint32_t count)
{
    const TurnPoint& p0 = m_nearest[0];
    const TurnPoint& p1 = m_nearest[1];
    const TurnPoint& p2 = m_nearest[2];
    double result = 0.0;
    switch (count) {
    case 1:
        DebugHistoryLog(Log(), "DSGTP035 %d", p0.track);
        result = p0.distance;
        break;
    case 2:
        DebugHistoryLog(Log(), "DSGTP036, %d, %d", p0.track, p1.track);
        result = InterpolateTurnDistance(p0, p1, m_state.trackNumber);
        break;
    case 3: {
        DebugHistoryLog(Log(), "DSGTP037, %d, %d, %d", p0.track, p1.track, p2.track);
        // Asks whether the line through the second and third points also meets the nearest. Track
        // 4 at 100, 3 at 90 and 2 at 80 lie on one line: the difference is 0, and track 5 gets
        // 110. If the points do not line up, the field edge is no straight line here, and the
        // nearest point's distance stands alone. The truncation drops fractions of a unit first.
        const double check = std::trunc(InterpolateTurnDistance(p1, p2, p0.track) - p0.distance);
        result = std::fabs(check) < LINE_TOLERANCE ? InterpolateTurnDistance(p0, p1, m_state.trackNumber)
                                                   : p0.distance;
        break;
    }
    default:
        // UpdateTurnPrediction turns back on a count of 0 before it calls, so this marks a broken
        // rule; the result stays 0.
        DebugHistoryLog(Log(), "CalculateDistanceFromTurn FAIL Number of Points");
        DebugHistoryLog(DebugHistorySevereLog(), "TurnPredictor: TPMode: Unexpected error. No points to predict turn.");
        break;
    }
    DebugHistoryLog(Log(), "DSGTP038, %d.%07u", DoubleIntegerPart(result), DoubleFractionE7(result));
    return result;
}
