/*
 * Converts between geographic positions and the curve modes' local frame, turns a curve segment
 * into the guidance line, and sends states and predicted segments to other tasks. The functions
 * keep no state: the caller passes in the mode, the origin and the log. LoadOrigin has to fill the
 * origin before SetLineFromSegment can place a segment with it. Messages go through the mode's
 * parent, which supplies the client's queue, and a queue of 0 means there is nobody to send to.
 */
#include "TrackAndError/CurveModeShared.hpp"

#include <algorithm>
#include <cstring>

#include "CurvedTrack/CurvedTrackLineSegment.hpp"
#include "CurvedTrack/CurvedTrackOrigin.hpp"
#include "CurvedTrack/GuidanceRecordedDataInterface.hpp"
#include "CurvedTrack/SegmentListMessage.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "GPSDataObject/GPSPosition.hpp"
#include "GuidanceData/ABLine.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/IPCMessageSender.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "TrackAndError/GuidanceCurvedPredictedSegments.hpp"
#include "TrackAndError/GuidanceCurvedPredictedSegmentsWriter.hpp"
#include "TrackAndError/TrackAndErrorData.hpp"
#include "TrackAndError/TrackingModeTask.hpp"

namespace {

constexpr std::uint32_t kClientMapSupport = 1;
constexpr std::uint32_t kClientTrackingTones = 3;

// Each value becomes two arguments, integer part and fraction, so the format must hold exactly two
// %d.%07u pairs.
void LogPair(DebugHistory& log, const char* format, double a, double b)
{
    DebugHistoryLog(log, format, DoubleIntegerPart(a), DoubleFractionE7(a), DoubleIntegerPart(b), DoubleFractionE7(b));
}

}  // namespace

namespace CurveModeShared {

// Scales the differences in degrees by the origin's own distance per degree, so all positions
// measured from one origin share one scale. With 111,000,000 mm per degree, 0.0005 degrees of
// latitude gives 55,500 mm north. The results are in the origin's units, and both are set to 0 on
// failure.
bool LocalOffset(const GPSPosition& origin, const GPSPosition& position, double& north, double& east)
{
    double latitude = 0.0, longitude = 0.0, originLatitude = 0.0, originLongitude = 0.0;
    double perLatitude = 0.0, perLongitude = 0.0;
    if (!position.GetLatitude(latitude) || !position.GetLongitude(longitude) ||
        !origin.GetLatitude(originLatitude) || !origin.GetLongitude(originLongitude) ||
        !origin.GetDistancePerDegreeLatitude(perLatitude) || !origin.GetDistancePerDegreeLongitude(perLongitude)) {
        north = 0.0;
        east = 0.0;
        return false;
    }
    north = (latitude - originLatitude) * perLatitude;
    east = (longitude - originLongitude) * perLongitude;
    return true;
}

void LoadOrigin(GuidanceRecordedDataInterface& data, CurvedTrackOrigin& origin, GPSPosition& shifted,
                DebugHistory& log)
{
    double latitude = 0.0, longitude = 0.0, east = 0.0, north = 0.0;
    data.GetOrigin(latitude, longitude);
    // East comes first here, whereas LocalOffset yields north first. All are doubles, so a swap
    // would compile unnoticed.
    data.GetShifts(east, north);
    // The reference has to be in millimetres because the shifts added to it are.
    GPSPosition reference(GPSPosition::UNITS_MILLIMETRES);
    reference.SetHeading(0.0f);
    reference.SetLatitude(latitude);
    reference.SetLongitude(longitude);
    origin.SetReference(reference);
    origin.SetEastOffset(east);
    origin.SetNorthOffset(north);
    LogPair(log, "DSGCV013, %d.%07u, %d.%07u", east, north);
    // With a sideways distance of 0, only the east and north offsets set just above move the
    // point, so this must follow them.
    origin.ShiftSideways(0.0, shifted, 0.0f);
    LogPair(log, "DSGCV014, %d.%07u, %d.%07u", latitude, longitude);
}

bool SetLineFromSegment(TrackAndErrorData& data, const CurvedTrackLineSegment& segment,
                        const CurvedTrackOrigin& origin, GPSPosition& shifted, DebugHistory& log)
{
    // This must run first: it fills shifted, from which ToABLine places the segment.
    if (!origin.ToGeographic(shifted)) {
        DebugHistoryLog(log, "DSGCV027");
        return false;
    }
    ABLine line;
    if (!segment.ToABLine(line, shifted)) {
        DebugHistoryLog(log, "DSGCV026");
        return false;
    }
    // Reached only when both conversions succeeded, so after a failure the data keeps its former
    // line.
    data.SetLine(line);
    DebugHistoryLog(log, "DSGCV023, %d, %d, %d, %d", static_cast<int>(segment.GetStartEast()),
                    static_cast<int>(segment.GetStartNorth()), static_cast<int>(segment.GetEndEast()),
                    static_cast<int>(segment.GetEndNorth()));
    const double heading = segment.GetHeading();
    DebugHistoryLog(log, "DSGCV024, %d.%07u", DoubleIntegerPart(heading), DoubleFractionE7(heading));
    return true;
}

void SendToClient(const TrackingModeTask& mode, std::uint32_t client, std::uint32_t type, std::uint32_t value)
{
    TrackingModeParent* parent = mode.GetParent();
    // A mode without a parent is treated like a client without a queue: the message is dropped
    // silently.
    const std::uint32_t queue = parent != nullptr ? parent->GetClientQueue(client) : 0;
    if (queue != 0)
        IPCMessageSender::SendUInt32Message(queue, type, value, -1, 0);
}

namespace {

constexpr std::uint32_t kEndOfPathTone = 3;
constexpr std::uint32_t kSharpCurveTone = 5;

// The state is sent for on and off alike, the tone only for on. No earlier state is remembered, so
// each call with true requests the tone again; callers should call on a change. toneLine takes no
// argument and stateLine takes one %u.
void AnnounceState(const TrackingModeTask& mode, bool state, std::uint32_t tone, std::uint32_t type,
                   const char* toneLine, const char* stateLine, DebugHistory& log)
{
    if (state) {
        DebugHistoryLog(log, toneLine);
        SendToClient(mode, kClientTrackingTones, MT_GUIDANCE_TONE_EVENT_NOTIFY, tone);
    }
    DebugHistoryLog(log, stateLine, state ? 1u : 0u);
    SendToClient(mode, TrackingModeTask::CLIENT_BUSINESS_LOGIC, type, state ? 1u : 0u);
}

}  // namespace

void AnnounceEndOfPath(const TrackingModeTask& mode, bool state, DebugHistory& log)
{
    AnnounceState(mode, state, kEndOfPathTone, MT_END_OF_PATH_STATE, "DSGCV018", "DSGCV019, %u", log);
}

void AnnounceSharpCurve(const TrackingModeTask& mode, bool state, DebugHistory& log)
{
    AnnounceState(mode, state, kSharpCurveTone, MT_SHARP_CURVE_STATE, "DSGCV020", "DSGCV021, %u", log);
}

std::uint32_t WritePredictedSegments(GuidanceCurvedPredictedSegmentsWriter& writer, const SegmentListMessage& list,
                                     std::uint32_t maximum)
{
    // The smallest of the three limits wins: a list that claims 40 segments but holds 32, with a
    // maximum of 20, gives 20. This guards against a count larger than what is held.
    const std::uint32_t count =
        std::min<std::uint32_t>({list.count, static_cast<std::uint32_t>(list.segments.Size()), maximum});
    std::uint32_t i = 0;
    for (const CurvedTrackLineSegment& segment : list.segments.Items()) {
        if (i >= count)
            break;
        writer.SetPredictedSegment(i++, &segment);
    }
    // The number is written even when it is 0, so an empty list replaces the count of an earlier,
    // longer one.
    writer.SetNumPredictedSegments(count);
    return count;
}

int SendPredictedSegments(const TrackingModeTask& mode, GuidanceCurvedPredictedSegments& object,
                          DebugHistory& log)
{
    IPCDataObjectUpdateMessage update;
    std::memcpy(&update, object.GetUpdateMessage(), sizeof update);
    TrackingModeParent* parent = mode.GetParent();
    const std::uint32_t queue = parent != nullptr ? parent->GetClientQueue(kClientMapSupport) : 0;
    // The queue is tested first, so MsgQSend is never called with queue 0. A missing queue and a
    // failed send give the same log line and the same result, 0.
    if (queue == 0 || MsgQSend(queue, &update, sizeof update, 0, 0) != 0) {
        DebugHistoryLog(log, "DSGCV017");
        return 0;
    }
    return 1;
}

}  // namespace CurveModeShared
