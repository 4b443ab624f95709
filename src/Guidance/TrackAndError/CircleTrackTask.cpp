/*
 * Guides along rings around one centre, kept in a circle master that is accessed through
 * short-lived reader and writer objects. Navigate takes a fix through the whole path:
 * DetermineTrack finds or defines the circle, a line along its tangent is set, and track data,
 * curvature and on-line state follow. A ring's radius is its track number times the spacing, less
 * the radius offset, so shifting the track means changing that offset. Changes to the circle are
 * reported by queue messages once the reader or writer has been released.
 */
#include "TrackAndError/CircleTrackTask.hpp"

#include <cmath>

#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "GuidanceData/ABLine.hpp"
#include "GuidanceData/CircleMasterWriter.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceMessages.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "IPC/IPCMessageSender.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "TimerService/TimerService.hpp"
#include "TrackAndError/TrackAndErrorData.hpp"
#include "TrackAndError/TrackAndErrorLogs.hpp"

namespace {

constexpr double kDegreesPerRadian = 57.29577951307855;
// The circumference of a ring of one millimetre in metres: 2 pi / 1000.
constexpr double kMetresPerMillimetreTurn = 0.00628318530718;
constexpr double kOnLineFactor = 0.4;
// Offsets further out than this many spacings are first cut to their exact
// remainder: stepping a spacing at a time would take too long, and with a
// large enough offset a step no longer moves it (or, rounding toward zero,
// moves it by the double's own step instead of the spacing).
constexpr double kValidateSteps = 64.0;

DebugHistory& Log() { return TrackAndErrorCircleTrackLog(); }

// The format has to take the integer part as %d and then the seven decimals as %07u.
void LogNumber(const char* format, double value)
{
    DebugHistoryLog(Log(), format, DoubleIntegerPart(value), DoubleFractionE7(value));
}

// The offset stepped by whole spacings, as the operator's shifts always were.
// Within kValidateSteps spacings and for a positive spacing this takes at
// most kValidateSteps + 1 steps.
void StepIntoHalfSpacing(double& r, double s)
{
    if (std::fabs(r) > kValidateSteps * s)
        r = std::fmod(r, s);
    // A whole spacing more or less just renumbers the rings and leaves them where they are. With a
    // spacing of 10000, 17000 steps to 7000 and then to -3000; exactly 5000 or -5000 stays.
    while (r < -s / 2.0)
        r += s;
    while (r > s / 2.0)
        r -= s;
}

}  // namespace

CircleTrackTask::CircleTrackTask() = default;

bool CircleTrackTask::HasCircle()
{
    CircleMasterReader reader(&m_master);
    return reader.IsCenterSet();
}

// Folds the stored offset to at most half a spacing either way. An offset that is not finite, or a
// nonzero one without a positive spacing, cannot be folded and is written back unchanged. It opens
// a writer of its own, so callers close theirs first.
void CircleTrackTask::ValidateRadiusOffset(double s)
{
    CircleMasterWriter writer(&m_master);
    double r = writer.GetRadiusOffset();
    if (!std::isfinite(r) || (!(s > 0.0) && r != 0.0)) {
        DebugHistoryLog(Log(), "ValidateRadiusOffset: offset kept, spacing = %d.%07u", DoubleIntegerPart(s),
                        DoubleFractionE7(s));
    } else {
        StepIntoHalfSpacing(r, s);
    }
    writer.SetRadiusOffset(r);
    LogNumber("ValidateRadiusOffset: tempRadiusOffset = %d.%07u", r);
}

// The spacing is stored and the offset folded by it before the messages go out, so they carry the
// folded value. A negative spacing is refused before anything changes; zero is accepted and leaves
// the offset as it was.
bool CircleTrackTask::SetTrackSpacing(double spacing)
{
    if (spacing < 0.0)
        return false;
    GetCalculation()->SetTrackSpacing(spacing);
    ValidateRadiusOffset(spacing);
    SendCircleSaveStatus(SAVE_STATUS_CHANGED);
    SendRadiusOffset();
    return true;
}

void CircleTrackTask::SendRadiusOffset()
{
    double offset = 0.0;
    {
        CircleMasterReader reader(&m_master);
        offset = reader.GetRadiusOffset();
    }
    SendFloat64Message(CLIENT_MAP_SUPPORT, MT_RADIUS_OFFSET, offset);
    SendFloat64Message(CLIENT_TURN_PREDICTOR, MT_RADIUS_OFFSET, offset);
}

bool CircleTrackTask::ShiftTrack(double shift)
{
    if (!HasCircle())
        return false;
    // A shift that is not a number of millimetres would leave no ring to find.
    if (!std::isfinite(shift)) {
        LogNumber("ShiftTrack: refused shift = %d.%07u", shift);
        return false;
    }
    const bool reversed = GetCalculation()->GetReverse() != 0;
    {
        CircleMasterWriter writer(&m_master);
        const double offset = writer.GetRadiusOffset();
        // The sign flips once for reverse and once for a gear other than 1. In gear 1 without
        // reverse, offset 4000 and shift 3000 give 1000, a ring 3000 larger. In another gear they
        // give 7000, which a spacing of 10000 then folds to -3000.
        writer.SetRadiusOffset(reversed == (GetGear() == 1) ? offset + shift : offset - shift);
    }
    ValidateRadiusOffset(GetCalculation()->GetTrackSpacing());
    LogNumber("ShiftTrack: incrementalShift = %d.%07u", shift);
    SendCircleSaveStatus(SAVE_STATUS_CHANGED);
    SendRadiusOffset();
    return true;
}

bool CircleTrackTask::ShiftToCenter()
{
    if (!HasCircle())
        return false;
    const double e = GetCalculation()->GetCrossTrackError();
    // Negating the error outside gear 1 cancels the gear's flip in ShiftTrack. Whatever the gear,
    // the offset loses the error without reverse and gains it with reverse.
    return ShiftTrack(GetGear() == 1 ? e : -e);
}

void CircleTrackTask::SetCircleCenter(CircleMaster* master)
{
    if (master == nullptr) {
        DebugHistoryLog(Log(), "SetCircleCenter: no circle master");
        return;
    }
    // A drive under way is forgotten, state and points, since the circle now comes from the
    // sender.
    m_definition.Reset();
    bool valid = false;
    {
        // Our own master first, the sender's second: the business logic takes
        // ours (from our save status) before its own, and the two tasks must
        // take the pair in one order or they can block each other for ever.
        CircleMasterWriter writer(&m_master);
        CircleMasterReader source(master);
        writer.CopyFrom(*master);
        valid = source.IsCenterSet();
        if (valid)
            writer.Complete();
    }
    // Runs after both masters are released and folds the copied offset by this task's own spacing.
    // Without a centre the line is emptied instead, so that no line of the previous circle
    // remains; the messages below go out either way.
    if (valid)
        ValidateRadiusOffset(GetCalculation()->GetTrackSpacing());
    else
        GetCalculation()->SetLine(ABLine());
    SendCircleSaveStatus(SAVE_STATUS_CHANGED);
    SendCircleCenterSave(CLIENT_MAP_SUPPORT);
    SendCircleCenterSave(CLIENT_TURN_PREDICTOR);
}

// Starting empties the master, which lets DetermineTrack feed fixes to the definition again.
// Ending is just a request: the fit itself runs in DetermineTrack on a later fix.
void CircleTrackTask::SetCircleDefinitionInProgress(std::uint8_t inProgress)
{
    if (inProgress != 0) {
        m_master.Clear();
        {
            CircleMasterWriter writer(&m_master);
            writer.SetMethod(CIRCLE_METHOD_DRIVING);
        }
        m_stopReadySent = false;
        m_definition.SetState(CircleTrackDefinition::StartRequested);
    } else {
        m_definition.SetState(CircleTrackDefinition::EndRequested);
    }
    DebugHistoryLog(Log(), "SetCircleDefinitionInProgress: value = %d", int(inProgress));
}

// A centre that is set ends the work at once. This also keeps a completed definition, whose state
// is StartRequested again, from starting over on the next fix.
bool CircleTrackTask::DetermineTrack()
{
    bool defined = false;
    bool inProgress = false;
    {
        CircleMasterReader reader(&m_master);
        defined = reader.IsCenterSet();
        inProgress = reader.IsChanged();
    }
    const TrackAndErrorData& data = *GetCalculation();
    const GPSPosition& position = *data.GetCurrentPosition();
    if (defined || !inProgress || !position.IsLatLonSet())
        return defined;
    const double spacing = data.GetTrackSpacing();
    if (m_definition.Update(position, VehicleSpeed, spacing)) {
        {
            CircleMasterWriter writer(&m_master);
            writer.SetCenterLatLon(m_definition.GetCenterLatitude(), m_definition.GetCenterLongitude());
            writer.SetRadiusOffset(m_definition.GetRadiusOffset());
        }
        // The fit's offset can be almost a whole spacing. A driven radius of 107000 with a spacing
        // of 10000 arrives as -7000 and is folded to 3000, which makes it ring 11: 110000 - 3000.
        // Complete follows once the folded offset and the radial heading are in, and the messages
        // come after it.
        ValidateRadiusOffset(spacing);
        {
            CircleMasterWriter writer(&m_master);
            const GPSPosition first = m_definition.GetReferencePosition();
            if (first.IsLatLonSet())
                writer.SetRadialHeading(writer.GetCenter().GetHeadingTo(first));
            writer.Complete();
        }
        SendNewCircleData();
        SendCircleCenterSave(CLIENT_MAP_SUPPORT);
        SendCircleCenterSave(CLIENT_TURN_PREDICTOR);
        return true;
    }
    // Sent once per definition; the flag is cleared when the next one is started.
    if (!m_stopReadySent && m_definition.IsArcSufficient(position)) {
        SendBooleanMessage(CLIENT_BUSINESS_LOGIC, MT_CIRCLE_DEFINITION_STOP_READY, true);
        m_stopReadySent = true;
    }
    return false;
}

// The order matters: DetermineTrack reads the position stored here, and CheckTrack needs the track
// number in the shared data, so it runs last and only if the calculation succeeded. Without a
// circle the line and the curvature are left untouched.
bool CircleTrackTask::Navigate(const GPSPosition& fix)
{
    TrackAndErrorData& data = *GetCalculation();
    data.SetCurrentPosition(fix);
    if (!DetermineTrack())
        return false;
    SetCircleLine(CalculateCircleHeading(fix));
    double offset = 0.0;
    {
        CircleMasterReader reader(&m_master);
        offset = reader.GetRadiusOffset();
    }
    return data.CalculateCircleTrackData(offset) && CheckTrack();
}

float CircleTrackTask::CalculateCircleHeading(const GPSPosition& position)
{
    GPSPosition center;
    double centerLatitude = 0.0;
    double centerLongitude = 0.0;
    {
        CircleMasterReader reader(&m_master);
        center = reader.GetCenter();
        centerLatitude = reader.GetCenterLatitude();
        centerLongitude = reader.GetCenterLongitude();
    }
    double perLongitude = 0.0;
    double perLatitude = 0.0;
    // Degrees become millimetres with the scales at the centre's latitude, so north and east are
    // offsets from the centre.
    center.ComputeDistancePerDegree(centerLatitude, perLongitude, perLatitude);
    double latitude = 0.0;
    double longitude = 0.0;
    position.GetLatitude(latitude);
    position.GetLongitude(longitude);
    const double north = (latitude - centerLatitude) * perLatitude;
    const double east = (longitude - centerLongitude) * perLongitude;
    // atan2(east, north) is the compass bearing from the centre to the vehicle, and 90 more is the
    // clockwise tangent. Due east of the centre gives 90 + 90 = 180, south. The sum is negative
    // when the vehicle is to the south-west: -135 + 90 = -45, which becomes 315.
    float heading = static_cast<float>(std::atan2(east, north) * kDegreesPerRadian + 90.0);
    if (heading >= 360.0f)
        heading -= 360.0f;
    else if (heading < 0.0f)
        heading += 360.0f;
    LogNumber("CalculateCircleHeading: circleHeading = %d.%07u", heading);
    return heading;
}

void CircleTrackTask::SetCircleLine(float heading)
{
    ABLine line;
    {
        CircleMasterReader reader(&m_master);
        // Both points are the centre and so give no direction; the tangent heading set below
        // supplies it.
        line.SetAPoint(reader.GetCenter());
        line.SetBPoint(reader.GetCenter());
    }
    line.SetHeading(heading);
    GetCalculation()->SetLine(line);
}

float CircleTrackTask::GetCircleCurvature()
{
    const TrackAndErrorData& data = *GetCalculation();
    double offset = 0.0;
    {
        CircleMasterReader reader(&m_master);
        offset = reader.GetRadiusOffset();
    }
    // Millimetres. Track 10 with spacing 10000 and offset -3000 has a radius of 103000 and a
    // circumference of about 647.2 m, so 360 degrees over it is about 0.556 degrees per metre,
    // negated when not in reverse. A zero radius yields zero curvature instead of a division by
    // zero.
    const double r = static_cast<double>(data.GetTrackNumber()) * data.GetTrackSpacing() - offset;
    const double c = r != 0.0 ? 360.0 / (r * kMetresPerMillimetreTurn) : 0.0;
    return static_cast<float>(data.GetReverse() != 0 ? c : -c);
}

// Without a circle both flags are cleared, so a curvature left from an earlier circle is not taken
// as valid. With one, the value is stored before its flag is raised.
bool CircleTrackTask::CheckTrack()
{
    TrackAndErrorData& data = *GetCalculation();
    if (!HasCircle()) {
        data.SetOnLine(0);
        data.SetCurvatureValid(0);
        return false;
    }
    data.SetCurvature(GetCircleCurvature());
    data.UpdateOnLine(kOnLineFactor);
    data.SetCurvatureValid(1);
    return true;
}

// The message carries a pointer to the master, not a copy, so the master has to outlive it and may
// have changed by the time it is read. Without a parent there is no queue; a failed send is logged
// and not repeated.
void CircleTrackTask::SendCircleSaveStatus(std::int32_t status)
{
    auto message = IPCMakeMessage<GuidanceMasterSaveStatusMessage>(MT_CIRCLE_SAVE_STATUS);
    message.Header.TimeStamp = TimerServiceGetTimestamp();
    message.Master = &m_master;
    message.Status = status;
    const std::uint32_t queue = GetParent() != nullptr ? GetParent()->GetClientQueue(CLIENT_BUSINESS_LOGIC) : 0;
    if (queue == 0 || MsgQSend(queue, &message, sizeof message, MSGQ_WAIT_FOREVER) != 0)
        DebugHistoryLog(Log(),
                        "T&E Error: SendCircleSaveStatus - could not send MT_CIRCLE_SAVE_STATUS msg to Business Logic");
    DebugHistoryLog(Log(), "SendCircleSaveStatus: %d", int(status));
}

void CircleTrackTask::SendNewCircleData()
{
    auto message = IPCMakeMessage<GuidanceMasterMessage>(MT_CIRCLE_DATA);
    message.BasicMessage.Header.TimeStamp = TimerServiceGetTimestamp();
    // DetermineTrack calls this after Complete, so the key is the change count of the finished
    // circle.
    message.Key = m_master.GetChangeCount();
    message.DataObject = static_cast<IPCDataObject*>(&m_master);
    const std::uint32_t queue = GetParent() != nullptr ? GetParent()->GetClientQueue(CLIENT_BUSINESS_LOGIC) : 0;
    if (queue == 0 || MsgQSend(queue, &message, sizeof message, MSGQ_WAIT_FOREVER) != 0)
        DebugHistoryLog(Log(), "T&E Error: SendNewCircleData - could not send MT_CIRCLE_DATA msg to Business Logic");
}

void CircleTrackTask::SendCircleCenterSave(std::uint32_t client)
{
    auto message = IPCMakeMessage<CircleCenterSaveMessage>(MT_CIRCLE_CENTER_SAVE);
    message.Header.TimeStamp = TimerServiceGetTimestamp();
    {
        // One reader covers all four values, so they belong to the same circle. It is released
        // before the send, which can wait without limit and would otherwise keep writers out for
        // that time.
        CircleMasterReader reader(&m_master);
        message.CenterLatitude = reader.GetCenterLatitude();
        message.CenterLongitude = reader.GetCenterLongitude();
        message.RadiusOffset = reader.GetRadiusOffset();
        message.RadialHeading = reader.GetRadialHeading();
    }
    const std::uint32_t queue = GetParent() != nullptr ? GetParent()->GetClientQueue(client) : 0;
    if (queue == 0 || MsgQSend(queue, &message, sizeof message, MSGQ_WAIT_FOREVER) != 0) {
        DebugHistoryLog(Log(), "SendCircleCenterSave: could not send MT_CIRCLE_CENTER_SAVE to clientName = %d",
                        int(client));
        return;
    }
    DebugHistoryLog(Log(), "SendCircleCenterSave: sent MT_CIRCLE_CENTER_SAVE toclientName = %d", int(client));
    LogNumber("SendCircleCenterSave: cLat = %d.%07u", message.CenterLatitude);
    LogNumber("SendCircleCenterSave: cLong = %d.%07u", message.CenterLongitude);
    LogNumber("SendCircleCenterSave: radiusOffset = %d.%07u", message.RadiusOffset);
    LogNumber("SendCircleCenterSave: radialHeading = %d.%07u", message.RadialHeading);
}

void CircleTrackTask::SendFloat64Message(std::uint32_t client, std::uint32_t type, double value)
{
    // A queue of 0 is passed on here, and the sender's result alone decides which log entry is
    // made.
    const std::uint32_t queue = GetParent() != nullptr ? GetParent()->GetClientQueue(client) : 0;
    if (!IPCMessageSender::SendFloat64Message(queue, type, value, -1, 0)) {
        DebugHistoryLog(Log(), "SendFloat64Message: could not send msgType = %d to clientName = %d", int(type),
                        int(client));
        return;
    }
    DebugHistoryLog(Log(), "SendFloat64Message: sent msgType = %d to clientName = %d, value = %d.%07u", int(type),
                    int(client), DoubleIntegerPart(value), DoubleFractionE7(value));
}
