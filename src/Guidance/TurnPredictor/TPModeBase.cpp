/*
 * Turns the messages the task hands on into fields of the shared TPTrackState. Most of the work is
 * in HandleTrackData, which checks the copy, deals with a changed track and then takes over the
 * measurements. Line data, circle centre and radius offset are only logged here, because nothing
 * in this class depends on them.
 */
#include "TurnPredictor/TPModeBase.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "IPC/IPCMessage.hpp"
#include "TrackAndError/GuidanceTrackDataReader.hpp"
#include "TurnPredictor/TurnPredictorTask.hpp"

namespace {
DebugHistory* Log() { return &TurnPredictorLog(); }
}  // namespace

void TPModeBase::HandleABLineTag(const BDC_ERID& tag)
{
    if (m_abLineTag.IsUndefined()) {
        m_abLineTag = tag;
        DebugHistoryLog(Log(), "Undefined ABLineTag stored");
    } else if (tag != m_abLineTag) {
        m_abLineTag = tag;
        DebugHistoryLog(Log(), "New defined ABLineTag stored");
    }
}

void TPModeBase::HandleABLineData(const IPCMessage&)
{
    DebugHistoryLog(Log(), "HandleABLineData: function implemented in derived class");
}

void TPModeBase::HandleCircleCenterSave(const IPCMessage&)
{
    DebugHistoryLog(Log(), "HandleCircleCenterSave: function implemented in derived class");
}

void TPModeBase::HandleRadiusOffset(double)
{
    DebugHistoryLog(Log(), "HandleRadiusOffset: function implemented in derived class");
}

void TPModeBase::HandleSteeringStatus(std::int32_t status)
{
    // Any status other than 4 counts as not engaged, so the flag falls as soon as a different
    // status arrives.
    m_state.steeringEngaged = status == STEERING_ENGAGED;
    DebugHistoryLog(Log(), m_state.steeringEngaged ? "Helmsure Status is active" : "Helmsure Status is NOT active");
}

void TPModeBase::HandleTrackData(const IPCMessage& message)
{
    GuidanceTrackDataReader reader(message.Bytes());
    if (!reader.IsValidCopy()) {
        DebugHistoryLog(Log(), "TrackData FAILED IsValidCopy check!");
        // Only the validity flag changes on a bad copy. The other fields keep their last good
        // values, so check trackDataValid before using them.
        m_state.trackDataValid = false;
        return;
    }
    m_state.trackDataValid = reader.GetGuidanceTrackDataValid() == 1;
    if (!m_state.trackDataValid)
        return;
    const std::int32_t track = reader.GetTrackNumber();
    if (track != m_state.trackNumber) {
        m_state.trackNumber = track;
        // A shifted circle renumbers its rings: the points learned belong to
        // the old numbering.
        if (m_state.trackingModeShared == 5 && m_circleShifted) {
            DebugHistoryLog(Log(), "Turn points reset because circle shift caused a track change");
            ResetTurnPoints();
        }
    }
    // Cleared by the first valid track data after a shift, whether or not the track changed, so
    // that a later ordinary change, say from track 3 to 4, does not empty the points. The early
    // returns above leave it set, so a shift waits for valid data.
    m_circleShifted = false;
    m_state.distanceAlongTrack = reader.GetAlongTrackDistance();
    m_state.headingError = reader.GetHeadingError();
    m_state.relativeDirection = reader.GetReverse();
    m_state.crossTrackError = reader.GetCrossTrackError();
    m_state.gear = static_cast<std::int32_t>(reader.GetGear());
    m_state.vehicleSpeed = reader.GetVehicleSpeed();
}

void TPModeBase::HandleTrackSpacing(double spacing) { m_state.trackSpacing = spacing; }
