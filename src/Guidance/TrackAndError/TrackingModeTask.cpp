#include "TrackAndError/TrackingModeTask.hpp"

#include "CurvedTrack/CurvedTrackOrigin.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "IPC/IPCMessageSender.hpp"
#include "NRVUtilities/RangeHelpers.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "TrackAndError/TrackAndErrorData.hpp"
#include "TrackAndError/TrackAndErrorLogs.hpp"
#include "TrackAndError/TrackAndErrorMessages.hpp"

TrackingModeTask::TrackingModeTask() : m_calculation(&GetSystemTrackAndErrorData()) {}

TrackingModeTask::~TrackingModeTask()
{
    m_calculation = nullptr;
    m_managerList = nullptr;
    m_parent = nullptr;
    m_currentPath = nullptr;
}

void TrackingModeTask::Exit() { GetSystemTrackAndErrorData().Reset(); }
void TrackingModeTask::Enter(std::uint32_t) {}
void TrackingModeTask::AppsDataNotSafe() { AppsDataNotSafeFlag = 1; }
void TrackingModeTask::AppsDataReady() { AppsDataNotSafeFlag = 0; }
void TrackingModeTask::SaveABCurve() {}

bool TrackingModeTask::SetTrackSpacing(double spacing)
{
    if (!(spacing >= 0.0))
        return false;
    GetSystemTrackAndErrorData().SetTrackSpacing(spacing);
    return true;
}

void TrackingModeTask::SetSteeringActive(bool active) { m_steeringActive = active; }
bool TrackingModeTask::ShiftToCenter() { return false; }
bool TrackingModeTask::ShiftTrack(double) { return false; }
bool TrackingModeTask::ClearShifts() { return false; }

bool TrackingModeTask::Navigate(const GPSPosition& fix)
{
    TrackAndErrorData& data = GetSystemTrackAndErrorData();
    bool ok = data.SetCurrentPosition(fix);
    if (!ok)
        DebugHistoryLog(TrackAndErrorPeriodicLog(), "Navigate: Could not set CurrentPosition");
    if (ok && !(ok = DetermineTrack()))
        DebugHistoryLog(TrackAndErrorPeriodicLog(), "Navigate: Could not DetermineTrack");
    if (ok && !(ok = data.CalculateTrackData()))
        DebugHistoryLog(TrackAndErrorPeriodicLog(), "Navigate: Could not Calculate TrackData");
    if (ok && !(ok = CheckTrack()))
        DebugHistoryLog(TrackAndErrorPeriodicLog(), "Navigate: Could not CheckTrack");
    m_lineChanged = false;
    return ok;
}

std::uint8_t TrackingModeTask::GetSteeringCapability() { return 0; }
bool TrackingModeTask::SetABLine(ABLineMaster*) { return false; }
bool TrackingModeTask::SetPointA(const IPCBasicMessage*) { return false; }
bool TrackingModeTask::SupportsImplementGuidance() { return false; }
void TrackingModeTask::Reserved() {}
int TrackingModeTask::SetCurvedTrackRecordingStatus(std::uint32_t) { return 0; }
void TrackingModeTask::ClearCurvedTrackData(std::uint8_t) {}
void TrackingModeTask::SetFieldTagId(BDC_ERID) {}
void TrackingModeTask::SetABCurveTagId(BDC_ERID) {}
void TrackingModeTask::SetCircleCenter(CircleMaster*) {}
void TrackingModeTask::SetCircleDefinitionInProgress(std::uint8_t) {}
void TrackingModeTask::BeginMessage(const IPCBasicMessage*) {}
void TrackingModeTask::EndMessage() {}
void TrackingModeTask::SetEndOfPathState(bool) {}
void TrackingModeTask::SetSharpCurveState(bool) {}
int TrackingModeTask::PublishPredictedSegments(bool) { return 0; }
int TrackingModeTask::SetPredictedSegments(const SegmentListMessage&) { return 0; }
int TrackingModeTask::SetExtensionSegments(const SegmentListMessage&) { return 0; }
std::uint8_t TrackingModeTask::CancelABCurve(const IPCBasicMessage*) { return 0; }
std::uint8_t TrackingModeTask::RemoveABCurve(const IPCBasicMessage*) { return 0; }
bool TrackingModeTask::EditABCurve(const IPCBasicMessage*) { return false; }
void TrackingModeTask::SetTightTurnRadius(double) {}
void TrackingModeTask::SetTightTurns(bool) {}
void TrackingModeTask::SetCurrentPath(PathBase* path) { m_currentPath = path; }
bool TrackingModeTask::CreateSubsequentPath(PathBase*, int, int) { return false; }
PathBase* TrackingModeTask::GetCurrentPath() { return m_currentPath; }
void TrackingModeTask::SetCurveRepeatMode(const std::uint8_t*) {}
void TrackingModeTask::SetEndOfPathTransitionMode(const std::uint16_t*) {}
void TrackingModeTask::SetCurveTrackRecordingMode(const std::uint16_t*) {}
bool TrackingModeTask::EnterExtensionNavigation() { return false; }
bool TrackingModeTask::IsExtensionTrack(const std::int32_t*) { return false; }
bool TrackingModeTask::IsExtensionEndTrack(const std::int32_t*) { return false; }
bool TrackingModeTask::DetermineTrack() { return false; }
bool TrackingModeTask::CheckTrack() { return false; }

bool TrackingModeTask::SetGear(std::uint32_t value)
{
    if (value > 1)
        return false;
    m_gear = value;
    return true;
}

void TrackingModeTask::SetSteeringCapability(std::uint8_t capability)
{
    DebugHistoryLog(TrackAndErrorLog(), "DSGTE017, %u", static_cast<std::uint32_t>(capability));
    SteeringCapability = capability;
}

void TrackingModeTask::SetRollAngleCosine(float cosine)
{
    // A cosine outside (0, 1] cannot come from a real roll angle.
    if (cosine > 1.0f || cosine <= 0.0f)
        cosine = 1.0f;
    if (static_cast<double>(cosine) == static_cast<double>(RollAngleCosine))
        return;
    RollAngleCosine = cosine;
    DebugHistoryLog(TrackAndErrorPeriodicLog(), "DSGTE018, %d.%07u", DoubleIntegerPart(cosine),
                    DoubleFractionE7(cosine));
}

void TrackingModeTask::SetVehicleSpeed(double speed)
{
    if (speed != VehicleSpeed)
        VehicleSpeed = speed;
}

void TrackingModeTask::SendBooleanMessage(std::uint32_t client, std::uint32_t type, bool value)
{
    if (m_parent == nullptr) {
        DebugHistoryLog(TrackAndErrorPeriodicLog(), "SendBooleanMessage: could not send ParentTask is NULL");
        return;
    }
    const std::uint8_t byte = value ? 1 : 0;
    if (IPCMessageSender::SendByteMessage(m_parent->GetClientQueue(client), type, byte, 0, 0))
        DebugHistoryLog(TrackAndErrorPeriodicLog(), "SendBooleanMessage: sent msgType = %d to clientName = %d, value = %d",
                        static_cast<std::int32_t>(type), static_cast<std::int32_t>(client),
                        static_cast<std::int32_t>(byte));
    else
        DebugHistoryLog(TrackAndErrorPeriodicLog(), "SendBooleanMessage: could not send msgType = %d to clientName = %d",
                        static_cast<std::int32_t>(type), static_cast<std::int32_t>(client));
}

bool TrackingModeTask::IsOppositeHeading(float a, float b)
{
    double d = static_cast<double>(a) - static_cast<double>(b);
    WrapDoubleIntoRange(d, -180.0, 180.0);
    return d > 90.0 || d < -90.0;
}

void TrackingModeTask::SendCurvedTrackData(const CurvedTrackOrigin& origin, std::uint8_t flag)
{
    const std::uint32_t queue = m_parent != nullptr ? m_parent->GetClientQueue(CLIENT_BUSINESS_LOGIC) : 0;
    auto msg = IPCMakeMessage<GuidanceCurvedTrackDataMessage>(MT_GUIDANCE_CURVED_TRACK_DATA);
    const GPSPosition reference = origin.GetReference();
    reference.GetLatitude(msg.Latitude);
    reference.GetLongitude(msg.Longitude);
    msg.NorthShift = origin.GetNorthOffset();
    msg.EastShift = origin.GetEastOffset();
    msg.AdaptiveCurve = flag;
    if (queue == 0 || MsgQSend(queue, &msg, sizeof msg, 0, 0) != 0)
        DebugHistoryLog(TrackAndErrorPeriodicLog(), "MT_GUIDANCE_CURVED_TRACK_DATA failed to send to BL");
}
