#pragma once

#include <cstdint>

class CurvedTrackLineSegment;
class CurvedTrackOrigin;
class DebugHistory;
class GPSPosition;
class GuidanceCurvedPredictedSegments;
class GuidanceCurvedPredictedSegmentsWriter;
class GuidanceRecordedDataInterface;
class TrackAndErrorData;
class TrackingModeTask;
struct SegmentListMessage;

// What the two recorded-curve modes (the adaptive curve and the AB curve) do
// alike: their local millimetre frame, the guidance line from a segment of
// it, their notices to the guidance tasks and the segments they publish for
// the map. Each mode logs to its own history.
namespace CurveModeShared {

// North and east in mm of position from origin; false when either lacks a
// latitude or a longitude.
bool LocalOffset(const GPSPosition& origin, const GPSPosition& position, double& north, double& east);
// The stored origin and shifts into the frame; shifted becomes the origin
// moved by the shifts.
void LoadOrigin(GuidanceRecordedDataInterface& data, CurvedTrackOrigin& origin, GPSPosition& shifted,
                DebugHistory& log);
// The segment as the data's guidance line, placed from the shifted origin
// (written to shifted).
bool SetLineFromSegment(TrackAndErrorData& data, const CurvedTrackLineSegment& segment,
                        const CurvedTrackOrigin& origin, GPSPosition& shifted, DebugHistory& log);
void SendToClient(const TrackingModeTask& mode, std::uint32_t client, std::uint32_t type, std::uint32_t value);
// A navigator's end-of-path and sharp-curve states for the business logic,
// sounded by the tracking tones when they come on.
void AnnounceEndOfPath(const TrackingModeTask& mode, bool state, DebugHistory& log);
void AnnounceSharpCurve(const TrackingModeTask& mode, bool state, DebugHistory& log);
// The first of the list's segments, at most maximum; their number.
std::uint32_t WritePredictedSegments(GuidanceCurvedPredictedSegmentsWriter& writer, const SegmentListMessage& list,
                                     std::uint32_t maximum);
// The object's update to the guidance map; 1 when sent.
int SendPredictedSegments(const TrackingModeTask& mode, GuidanceCurvedPredictedSegments& object,
                          DebugHistory& log);

}  // namespace CurveModeShared
