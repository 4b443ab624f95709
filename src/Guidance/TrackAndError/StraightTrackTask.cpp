/*
 * Keeps an AB line in the task's own master and feeds its shifted form to the track calculation,
 * for the row finder and for straight tracks. Requests change the master and then, while it holds
 * a valid line, go through ShiftTrack, which reloads the calculation and notes what has to be
 * reported. Those notes wait in member fields until EndMessage sends them. DetermineTrack and
 * CheckTrack work on the calculated results: the row finder decides there when to drop its line,
 * the straight track keeps its path in step with the track and direction being driven.
 */
#include "TrackAndError/StraightTrackTask.hpp"

#include <cmath>
#include <cstring>

#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "GuidanceData/ABLineMasterReader.hpp"
#include "GuidanceData/ABLineMasterWriter.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceMessages.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "IPC/IPCDataObjectKey.hpp"
#include "IPC/IPCDataObjectManager.hpp"
#include "IPC/IPCDataObjectManagerList.hpp"
#include "IPC/IPCMessage.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "TimerService/TimerService.hpp"
#include "TrackAndError/GuidanceMappingTrackZero.hpp"
#include "TrackAndError/PathStraight.hpp"
#include "TrackAndError/TrackAndErrorData.hpp"
#include "TrackAndError/TrackAndErrorLogs.hpp"

namespace {

constexpr std::uint32_t CLIENT_MAPPING_SUPPORT = 1;
// The on-line band is the single-precision 0.4 of the spacing.
constexpr double kOnLineFactor = double(0.4f);

DebugHistory& Log() { return TrackAndErrorLog(); }

void LogLine(const char* aFormat, const char* bFormat, const ABLine& line)
{
    DebugHistoryLog(Log(), aFormat, DoubleIntegerPart(line.aLatitude), DoubleFractionE7(line.aLatitude),
                    DoubleIntegerPart(line.aLongitude), DoubleFractionE7(line.aLongitude));
    DebugHistoryLog(Log(), bFormat, DoubleIntegerPart(line.bLatitude), DoubleFractionE7(line.bLatitude),
                    DoubleIntegerPart(line.bLongitude), DoubleFractionE7(line.bLongitude));
}

} // namespace

RowFinderWatch& RowFinderWatch::Instance()
{
    static RowFinderWatch s_watch;
    return s_watch;
}

RowFinderTask::RowFinderTask() = default;

bool RowFinderTask::HasValidLine()
{
    ABLineMasterReader reader(&m_lineMaster);
    return reader.IsLineValid();
}

// Loads this task's own line, shifts included; without this the calculation would go on with the
// line it held before the mode was entered.
void RowFinderTask::Enter(std::uint32_t mode)
{
    TrackingModeTask::Enter(mode);
    ABLine line;
    {
        ABLineMasterReader reader(&m_lineMaster);
        reader.GetShiftedLine(&line);
    }
    GetCalculation()->SetLine(line);
}

// Applies a shift given in the driver's view and reloads the calculation with the result. A shift
// of 0.0 is used by the other methods to load and report a line they have just changed. The
// mapping update and the line-changed mark are set even when nothing was shifted, while the save
// status stays as it was if there is no valid line.
bool RowFinderTask::ShiftTrack(double shift)
{
    DebugHistoryLog(Log(), "ShiftTrack");
    bool result = false;
    {
        ABLineMasterWriter writer(&m_lineMaster);
        if (writer.IsLineValid()) {
            TrackAndErrorData& data = *GetCalculation();
            const bool reversed = data.GetReverse() == 1;
            const bool reverseGear = GetGear() == 1;
            // The master shifts in the line's own frame. Facing against the line flips the sign
            // and so does reverse gear, so both together cancel: a shift of 100 becomes -100 with
            // one of them and stays 100 with both or neither.
            const double s = reversed != reverseGear ? -shift : shift;
            ABLine shifted;
            if (writer.Shift(s, &shifted) == ABLINE_SAVE_SUCCESS) {
                data.SetLine(shifted);
                LogLine("Shift ABLine A lat/lon, %d.%07u, %d.%07u", "Shift ABLine B lat/lon, %d.%07u, %d.%07u",
                        shifted);
                m_saveStatus = SAVE_STATUS_SET;
                result = true;
            } else {
                m_saveStatus = SAVE_STATUS_SHIFT_REFUSED;
            }
        }
    }
    m_mappingTrackZeroPending = true;
    SetLineChanged();
    return result;
}

// Moves the line under the vehicle. The gear flip here undoes the one in ShiftTrack: for a vehicle
// 120 to the left of its track, seen along the line, the master receives -120 in each combination
// of heading and gear.
bool RowFinderTask::ShiftToCenter()
{
    DebugHistoryLog(Log(), "ShiftToCenter");
    double e = GetCalculation()->GetCrossTrackError();
    if (GetGear() == 1)
        e = -e;
    return ShiftTrack(-e);
}

// Without a valid line it returns before ShiftTrack, so no status or mapping update is requested.
// Otherwise the shift of 0.0 puts the line, now without shifts, into the calculation. The first
// writer's scope ends before ShiftTrack opens its own.
bool RowFinderTask::ClearShifts()
{
    DebugHistoryLog(Log(), "ClearShifts");
    {
        ABLineMasterWriter writer(&m_lineMaster);
        if (!writer.IsLineValid())
            return false;
        writer.ClearShifts();
    }
    return ShiftTrack(0.0);
}

bool RowFinderTask::SetABLine(ABLineMaster* master)
{
    DebugHistoryLog(Log(), "SetABLine");
    if (master != nullptr) {
        // Our own master first, the sender's second, in the business logic's
        // order (it takes ours from our save status before its own).
        ABLineMasterWriter writer(&m_lineMaster);
        ABLineMasterReader source(master);
        if (source.HasMaster())
            writer.CopyFrom(*source.GetMaster());
    }
    // Checked on our own master after the copy, so a null master simply reloads the line already
    // held. An invalid line is still reported as set, and an empty line goes to the calculation so
    // that it stops using the old one.
    if (HasValidLine()) {
        ShiftTrack(0.0);
    } else {
        const ABLine empty;
        GetCalculation()->SetLine(empty);
        LogLine("ABLine A lat/lon, %d.%07u, %d.%07u", "ABLine B lat/lon, %d.%07u, %d.%07u", empty);
        m_mappingTrackZeroPending = true;
        m_saveStatus = SAVE_STATUS_SET;
    }
    SetLineChanged();
    return true;
}

// Starts a new line at the current position along the averaged heading that
// RowFinderTask::DetermineTrack collects. Without a latitude and longitude the existing line is
// kept and the status says why.
bool RowFinderTask::SetPointA(const IPCBasicMessage*)
{
    DebugHistoryLog(Log(), "SetPointA");
    bool result = false;
    const GPSPosition& position = *GetCalculation()->GetCurrentPosition();
    if (position.IsLatLonSet()) {
        {
            ABLineMasterWriter writer(&m_lineMaster);
            // The old contents go first, as the setters that follow fill in the new line. Complete
            // comes last, after method, point and heading are in place.
            m_lineMaster.Clear();
            writer.SetMethod(ABLINE_METHOD_HEADING);
            writer.SetAPoint(position);
            writer.SetHeading(m_headingAverage.AverageAngle());
            writer.Complete();
        }
        result = ShiftTrack(0.0);
    } else {
        m_saveStatus = SAVE_STATUS_NO_POSITION;
    }
    m_mappingTrackZeroPending = true;
    return result;
}

// Drops leftovers of the status and the mapping request. m_fourSpacingsPending is not touched, so
// a notice already raised still goes out with the next EndMessage.
void RowFinderTask::BeginMessage(const IPCBasicMessage*)
{
    m_saveStatus = 0;
    m_mappingTrackZeroPending = false;
}

// Sends what was noted, at most once each, however many shifts one message caused. Status 0 means
// there is nothing to report. Each field is cleared after sending so that the next call does not
// repeat it.
void RowFinderTask::EndMessage()
{
    if (m_saveStatus != 0) {
        SendSaveStatus(m_saveStatus);
        m_saveStatus = 0;
    }
    if (m_mappingTrackZeroPending) {
        SendMappingTrackZero();
        m_mappingTrackZeroPending = false;
    }
    if (m_fourSpacingsPending) {
        SendBooleanMessage(CLIENT_BUSINESS_LOGIC, MT_ROW_GUIDANCE_ROW_FINDER_4X_TRACK_SPACING, true);
        m_fourSpacingsPending = false;
    }
}

// Feeds the heading average that SetPointA takes its line heading from, whether or not a line
// exists yet. Positions without a heading are left out of the average.
bool RowFinderTask::DetermineTrack()
{
    DebugHistoryLog(Log(), "DetermineTrack");
    const TrackAndErrorData& data = *GetCalculation();
    float heading = 0.0f;
    if (data.GetCurrentPosition()->IsLatLonSet() && data.GetCurrentPosition()->GetHeading(heading))
        m_headingAverage.Add(double(heading));
    return data.IsLineValid();
}

bool RowFinderTask::CheckTrack()
{
    DebugHistoryLog(Log(), "CheckTrack");
    TrackAndErrorData& data = *GetCalculation();
    if (HasValidLine()) {
        RowFinderWatch& watch = RowFinderWatch::Instance();
        const std::int32_t track = data.GetTrackNumber();
        // On the remembered track the watch starts over, so a crossing already noted is forgotten
        // when the vehicle comes back to it.
        if (track == watch.rememberedTrack) {
            watch.previousAlong = 0.0;
            watch.crossed = false;
        } else {
            const double x = data.GetAlongTrackDistance();
            // Dropping takes two stages in separate calls: first the crossing, then the distance.
            // With a spacing of 6000, a crossed line is dropped once the vehicle is more than
            // 24000 from the perpendicular through A, on either side.
            if (watch.crossed && std::fabs(x) > 4.0 * data.GetTrackSpacing()) {
                {
                    ABLineMasterWriter writer(&m_lineMaster);
                    m_lineMaster.Clear();
                }
                // Master and calculation are emptied together; otherwise the calculation would
                // still guide along a line the master no longer has.
                data.SetLine(ABLine{});
                watch.previousAlong = 0.0;
                m_saveStatus = SAVE_STATUS_SET;
                m_mappingTrackZeroPending = true;
                m_fourSpacingsPending = true;
                // Remembering the track where the line was dropped holds the watch idle for a new
                // line while the vehicle is on the track of that number.
                watch.rememberedTrack = track;
                watch.crossed = false;
            } else if (!watch.crossed) {
                // A crossing is a change of sign in the along-track distance, for example from
                // -300 to 200. The 0.0 left by a restart has no sign, so the first value
                // afterwards can't count as one.
                watch.crossed = (x > 0.0 && watch.previousAlong < 0.0) || (x < 0.0 && watch.previousAlong > 0.0);
                watch.previousAlong = x;
            }
        }
    }
    // This mode reports neither on-line nor curvature; both flags are forced to 0 on each call.
    data.SetOnLine(0);
    data.SetCurvatureValid(0);
    return true;
}

void RowFinderTask::SendSaveStatus(std::uint32_t status)
{
    DebugHistoryLog(Log(), "SendSaveStatus: %d", int(status));
    auto message = IPCMakeMessage<GuidanceMasterSaveStatusMessage>(MT_AB_LINE_SAVE_STATUS);
    message.Header.TimeStamp = TimerServiceGetTimestamp();
    // The message carries a pointer to the master, not its contents, so the master has to outlive
    // the receiver's use of it.
    message.Master = &m_lineMaster;
    message.Status = std::int32_t(status);
    const std::uint32_t queue = GetParent() != nullptr ? GetParent()->GetClientQueue(CLIENT_BUSINESS_LOGIC) : 0;
    if (queue == 0 || MsgQSend(queue, &message, sizeof message, MSGQ_WAIT_FOREVER) != 0)
        DebugHistoryLog(Log(), "T&E Error: SendSaveStatus - could not send MT_AB_LINE_SAVE_STATUS msg to Business Logic");
}

// Hands mapping the line of track 0 and the spacing, read from the calculation rather than the
// master, so the calculation must already hold the new line. If the manager or its object is
// missing, the update is logged and given up.
void RowFinderTask::SendMappingTrackZero()
{
    DebugHistoryLog(Log(), "SendMappingTrackZero");
    const IPCDataObjectKey key(MT_GUIDANCE_MAPPING_AB_LINE_TRACK_0);
    IPCDataObjectManager* manager = GetManagerList() != nullptr ? GetManagerList()->FindManager(&key) : nullptr;
    if (manager == nullptr) {
        DebugHistoryLog(Log(), "RF Error: No Manager for MT_GUIDANCE_MAPPING_AB_LINE_TRACK_0");
        return;
    }
    auto* object = static_cast<GuidanceMappingTrackZero*>(manager->GetCurrentObject());
    if (object == nullptr) {
        DebugHistoryLog(Log(), "RF Error: No GuidanceMappingTrackZero");
        return;
    }
    {
        GuidanceMappingTrackZeroWriter writer(object);
        writer.SetLine(*GetCalculation()->GetLine());
        writer.SetTrackSpacing(GetCalculation()->GetTrackSpacing());
    }
    // Published after the writer's scope has closed and before the update message is copied out,
    // so the message announces the finished data.
    object->Publish(0, 0, nullptr);
    IPCDataObjectUpdateMessage update;
    std::memcpy(&update, object->UpdateMessageBytes(), sizeof update);
    const std::uint32_t queue = GetParent() != nullptr ? GetParent()->GetClientQueue(CLIENT_MAPPING_SUPPORT) : 0;
    if (queue == 0 || MsgQSend(queue, &update, sizeof update, 0) != 0)
        DebugHistoryLog(Log(), "T&E Error: SendMappingTrackZero - could not send MT_GUIDANCE_MAPPING_AB_LINE_TRACK_0 msg "
                               "to Mapping Support");
}

bool StraightTrackTask::DetermineTrack() { return HasValidLine(); }

bool StraightTrackTask::CheckTrack()
{
    TrackAndErrorData& data = *GetCalculation();
    data.UpdateOnLine(kOnLineFactor);
    data.SetCurvatureValid(0);
    UpdatePath();
    return true;
}

// Tells the direction of travel, not of facing: a vehicle facing against the line in reverse gear
// moves along it, so both conditions false also gives true.
bool StraightTrackTask::IsAlongLineDirection() const
{
    return (GetCalculation()->GetReverse() == 0) == (GetGear() == 0);
}

PathStraight* StraightTrackTask::GetStraightPath() { return dynamic_cast<PathStraight*>(GetCurrentPath()); }

void StraightTrackTask::UpdatePath()
{
    PathStraight* path = GetStraightPath();
    TrackAndErrorData& data = *GetCalculation();
    if (path == nullptr || !data.IsLineValid())
        return;
    // Rebuilding is limited to a changed line, track or direction. Otherwise the path stays and
    // just its along distance moves on.
    const bool d = IsAlongLineDirection();
    if (IsLineChanged() || path->GetTrackNumber() != data.GetTrackNumber() || path->IsForward() != d)
        BuildPathForTrack(path, data.GetTrackNumber(), d);
    path->SetAlongDistance(data.GetAlongTrackDistance());
}

// Builds the path on any track, not just the current one. The track's offset is its number times
// the spacing, so track 3 at 6000 lies 18000 from the line. Both ends are moved before the path is
// reset, so a failed offset leaves the old path intact.
bool StraightTrackTask::BuildPathForTrack(PathBase* path, std::int32_t track, bool forward)
{
    ABLine line;
    float heading = 0.0f;
    {
        ABLineMasterReader reader(&m_lineMaster);
        reader.GetShiftedLine(&line);
        heading = reader.GetHeading();
    }
    auto* straight = dynamic_cast<PathStraight*>(path);
    if (straight == nullptr)
        return false;
    const double offset = double(track) * GetCalculation()->GetTrackSpacing();
    GPSPosition a(GPSPosition::UNITS_MILLIMETRES);
    GPSPosition b(GPSPosition::UNITS_MILLIMETRES);
    if (!line.aPoint.OffsetAcrossHeading(a, offset, heading, false) ||
        !line.bPoint.OffsetAcrossHeading(b, offset, heading, false))
        return false;
    straight->Reset();
    // The reference is A of track 0, not the offset point, so it is the same for paths on
    // different tracks.
    if (!straight->SetReferencePosition(line.aPoint))
        return false;
    return straight->SetLine(a, b, forward, heading, track);
}

bool StraightTrackTask::CreateSubsequentPath(PathBase* path, int tracks, int turnSide)
{
    const std::int32_t track = GetCalculation()->GetTrackNumber();
    if ((turnSide != 1 && turnSide != 2) || track == TrackAndErrorData::NO_TRACK ||
        dynamic_cast<PathStraight*>(path) == nullptr)
        return false;
    const bool d = IsAlongLineDirection();
    // Track numbers grow to the left of the line, so side 1 is a left turn and side 2 a right one.
    // From track 3 with one track to skip to, side 1 gives 4 when driving along the line and 2
    // when driving against it. The new path runs the opposite way.
    const std::int32_t n = track + tracks * (d ? 1 : -1) * (turnSide == 2 ? -1 : 1);
    return BuildPathForTrack(path, n, !d);
}
