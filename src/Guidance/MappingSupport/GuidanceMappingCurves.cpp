// The curved-track side of the guidance mapping support task: the data of
// track and error's curved modes turned into latitude and longitude, and
// their drawing, bounded in time per message.
#include <algorithm>

#include "CurvedTrack/ABCurvesRecordedDataRead.hpp"
#include "CurvedTrack/GuidanceRecordedDataRead.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "GuidanceData/MessageField.hpp"
#include "IPC/IPCMessage.hpp"
#include "MappingSupport/GuidanceMappingSupport.hpp"
#include "MappingSupport/MappingSupportLog.hpp"
#include "TimerService/TimerService.hpp"
#include "TrackAndError/GuidanceCurvedPredictedSegments.hpp"

namespace {

DebugHistory* Periodic() { return &GuidanceMappingPeriodicLog(); }

// Splits the value into the whole part and seven decimals that the "%d.%07u" formats expect, so
// 48.5 is printed as 48.5000000. The text passed in must hold exactly those two fields.
void LogValue(const char* text, double value)
{
    DebugHistoryLog(Periodic(), text, DoubleIntegerPart(value), DoubleFractionE7(value));
}

// The AB curve's store reads any of its tracks; a plain recording has only
// the one.
bool SelectTrack(GuidanceRecordedDataRead* reader, std::int32_t track)
{
    // The choice is kept inside the reader: later reads through ReadSelected name only a point
    // index, so the track has to be selected before its points are read.
    if (auto* abCurve = dynamic_cast<ABCurvesRecordedDataRead*>(reader))
        return abCurve->SelectReadTrack(track);
    return track == 0;
}

// Hands on the reader's own result, which ReadCurvePoint compares with 1 for success. The roll is
// read only because both calls require it, and is then dropped.
int ReadSelected(GuidanceRecordedDataRead* reader, std::uint32_t index, double& east, double& north,
                 std::uint8_t& unusable)
{
    float roll = 0.0f;
    if (auto* abCurve = dynamic_cast<ABCurvesRecordedDataRead*>(reader))
        return abCurve->ReadPointWithEndTest(index, east, north, roll, unusable, true);
    return reader->ReadPointWithEndTest(index, east, north, roll, unusable);
}

}  // namespace

// A flat conversion around the curve's origin: millimetres divided by millimetres per degree, plus
// the origin. With 111,000,000 mm per degree of latitude, a north of 55,500 mm lies 0.0005 degrees
// north of the origin. The two divisors are set in HandleCurvedPredictedSegments when a new origin
// arrives, so no point may be converted before that.
LatLon GuidanceMappingSupport::ToLatLon(double eastMm, double northMm) const
{
    return LatLon{northMm / m_perDegreeLatitude + m_curveOriginLatitude,
                  eastMm / m_perDegreeLongitude + m_curveOriginLongitude};
}

// Copies the curved data out of the shared object into members and then redraws from those
// members. When the copy is invalid the members keep their earlier values, and the logging and the
// redraw still run with them. A message without an object changes nothing and draws nothing.
void GuidanceMappingSupport::HandleCurvedPredictedSegments(const IPCMessage& m)
{
    if (At<void*>(m, offsetof(IPCDataObjectUpdateMessage, DataObject)) == nullptr)
        return;
    {
        // The inner scope ends the reader before any drawing starts; what follows works from the
        // members alone.
        GuidanceCurvedPredictedSegmentsReader reader(m.Bytes());
        if (!reader.IsValidCopy()) {
            DebugHistoryLog(Periodic(), "HandleCurvedPredictedSegments: invalid predictedSegmentsReader");
        } else {
            // Set before the origin is checked, as UpdateCurvedDisplay does nothing at all until
            // one valid copy has been seen.
            m_curvedDataReceived = true;
            const GPSPosition origin = reader.GetCurvedOrigin();
            double latitude = 0.0;
            double longitude = 0.0;
            // The comparison is exact, so the slightest change of origin counts as a new one. The
            // scale and the recorded line then have to be renewed together, because every
            // east/north pair is relative to this origin.
            if (origin.GetLatitude(latitude) && origin.GetLongitude(longitude) &&
                (latitude != m_curveOriginLatitude || longitude != m_curveOriginLongitude)) {
                m_curveOriginLatitude = latitude;
                m_curveOriginLongitude = longitude;
                // The curve's frame is in millimetres.
                const GPSPosition millimetres(GPSPosition::UNITS_MILLIMETRES);
                // The length of a degree of longitude shrinks with latitude, which is why the
                // scale is worked out again for each new origin. The longitude result comes before
                // the latitude one in the argument list.
                millimetres.ComputeDistancePerDegree(latitude, m_perDegreeLongitude, m_perDegreeLatitude);
                // Points already drawn were placed with the old origin. Clearing them also resets
                // the read index, so that the whole curve is read and converted again.
                CleanupRecordedPath();
                LogValue("HandleCurvedPredictedSegments: CurvedOriginLat = %d.%07u", latitude);
                LogValue("HandleCurvedPredictedSegments: CurvedOriginLon = %d.%07u", longitude);
            }
            // A zero in either coordinate stands for an origin that is not set. The counts,
            // readers and paths are then left as they were, and UpdateCurvedDisplay deselects the
            // curves.
            if (m_curveOriginLatitude == 0.0 || m_curveOriginLongitude == 0.0) {
                DebugHistoryLog(Periodic(), "HandleCurvedPredictedSegments: origin not valid");
            } else {
                m_previousNumPredictedSegments = m_numPredictedSegments;
                m_numPredictedSegments = reader.GetNumPredictedSegments();
                m_numRecordedPoints = reader.GetNumRecordedPoints();
                m_abCurvePositiveTracks = reader.GetNumABCurvePositiveTracks();
                m_abCurveNegativeTracks = reader.GetNumABCurveNegativeTracks();
                m_refreshRecordedPath = reader.GetRefreshRecordedPath() != 0;
                m_recordedCurveReader = reader.GetCurvedTrackRecordedData();
                m_abCurveReader = reader.GetABCurveRecordedData();
                m_trackAndErrorFieldTag = reader.GetFieldTag();
                m_extensionRefresh = reader.GetCurvedTrackUpdateFlag() != 0;
                m_numExtensionSegments = reader.GetNumExtensionSegments();

                // The reported count may exceed the array, so it is limited here and again when
                // drawing. Slots beyond it are set to (0, 0) so that segments of an earlier
                // message do not survive.
                const std::uint32_t extensions = std::min(m_numExtensionSegments, kExtensionSegments);
                for (std::uint32_t i = 0; i < kExtensionSegments; ++i) {
                    if (i < extensions) {
                        m_curveSegments[i][0] = ToLatLon(reader.GetExtensionStartEast(i), reader.GetExtensionStartNorth(i));
                        m_curveSegments[i][1] = ToLatLon(reader.GetExtensionEndEast(i), reader.GetExtensionEndNorth(i));
                    } else {
                        m_curveSegments[i][0] = LatLon{};
                        m_curveSegments[i][1] = LatLon{};
                    }
                }
                // Segments share their end points, so n segments become n + 1 points: the start of
                // each, then the end of the last. Three segments fill entries 0 to 2 with starts
                // and entry 3 with the end of segment 2. The array therefore needs one entry more
                // than MaxPredictedSegments.
                const std::uint32_t predicted =
                    std::min(m_numPredictedSegments, GuidanceCurvedPredictedSegments::MaxPredictedSegments);
                m_predictedPath.fill(LatLon{});
                for (std::uint32_t i = 0; i < predicted; ++i)
                    m_predictedPath[i] = ToLatLon(reader.GetPredictedStartEast(i), reader.GetPredictedStartNorth(i));
                // Without this test predicted - 1 would wrap around to a huge unsigned index when
                // there are no segments.
                if (predicted > 0)
                    m_predictedPath[predicted] =
                        ToLatLon(reader.GetPredictedEndEast(predicted - 1), reader.GetPredictedEndNorth(predicted - 1));
            }
        }
    }
    DebugHistoryLog(Periodic(), "HandleCurvedPredictedSegments: NumPredictedSegments = %d", m_numPredictedSegments);
    DebugHistoryLog(Periodic(), "HandleCurvedPredictedSegments: NumRecordedPoints = %d", m_numRecordedPoints);
    DebugHistoryLog(Periodic(), "HandleCurvedPredictedSegments: NumABCurvePositiveTracks = %d", m_abCurvePositiveTracks);
    DebugHistoryLog(Periodic(), "HandleCurvedPredictedSegments: NumABCurveNegativeTracks = %d", m_abCurveNegativeTracks);
    DebugHistoryLog(Periodic(), "HandleCurvedPredictedSegments: RefreshRecordedPath = %d", m_refreshRecordedPath ? 1 : 0);
    LogValue("HandleCurvedPredictedSegments: CurvedOriginLat = %d.%07u", m_curveOriginLatitude);
    LogValue("HandleCurvedPredictedSegments: CurvedOriginLon = %d.%07u", m_curveOriginLongitude);
    UpdateCurvedDisplay();
}

// Redraws all curved parts from the stored members. It runs after new curved data, and also when a
// tracking mode or field change makes data that arrived earlier relevant. Each drawing step tests
// CurvedGateOpen itself, so m_curvesSelected must be set before them.
void GuidanceMappingSupport::UpdateCurvedDisplay()
{
    if (!m_curvedDataReceived)
        return;
    if (m_curveOriginLatitude == 0.0 || m_curveOriginLongitude == 0.0) {
        m_curvesSelected = false;
        return;
    }
    m_curvesSelected = true;
    // The request is used up here, before drawing: the cleanup sets the indexes back to zero, and
    // the update below then starts again from the first point.
    if (m_refreshRecordedPath) {
        m_refreshRecordedPath = false;
        CleanupRecordedPath();
    }
    if (m_trackingMode == TRACKING_MODE_CURVED_TRACK)
        CurvedTrackExtensionPathUpdate();
    CurvedTrackPredictedPathUpdate();
    if (m_trackingMode == TRACKING_MODE_AB_CURVES)
        CurvedTrackABCurveUpdate();
    else
        CurvedTrackRecordedPathUpdate(false);
}

// Curved data may be drawn only if curves are selected and the data belongs to the current field.
// The text must hold two %d fields: selected curves with data of another field log 1 and 1.
bool GuidanceMappingSupport::CurvedGateOpen(const char* text) const
{
    const bool otherField = m_fieldTag != m_trackAndErrorFieldTag;
    if (m_curvesSelected && !otherField)
        return true;
    DebugHistoryLog(Periodic(), text, m_curvesSelected ? 1 : 0, otherField ? 1 : 0);
    return false;
}

void GuidanceMappingSupport::CurvedTrackPredictedPathUpdate()
{
    if (!CurvedGateOpen("CurvedTrackPredictedPathUpdate: return, CurvesSelected = %d, CurrentFieldTagId != "
                        "TrackAndErrorFieldTagId = %d"))
        return;
    // One point more than there are segments, limited to the array: 3 segments send 4 points.
    if (m_numPredictedSegments > 0)
        m_curvedTrack.ReplacePredictedPath(m_predictedPath.data(),
                                           std::min(m_numPredictedSegments + 1, kPredictedPoints));
    else
        m_curvedTrack.ClearPredictedPath();
}

void GuidanceMappingSupport::CurvedTrackExtensionPathUpdate()
{
    if (!CurvedGateOpen("CurvedTrackExtensionPathUpdate: return, CurvesSelected = %d, CurrentFieldTagId != "
                        "TrackAndErrorFieldTagId = %d"))
        return;
    // The flag is cleared only after the gate has been passed, so a closed gate does not use up
    // the request.
    if (m_extensionRefresh) {
        m_curvedTrack.ClearExtensionPath();
        if (m_numExtensionSegments > 0)
            m_curvedTrack.DrawExtensionPath(m_curveSegments, std::min(m_numExtensionSegments, kExtensionSegments));
        m_extensionRefresh = false;
    }
    // Having no segments removes the extension even when no refresh was asked for.
    if (m_numExtensionSegments == 0)
        m_curvedTrack.ClearExtensionPath();
}

// Tells two cases apart. A failed read returns false with gap set; a point that was read but is
// marked unusable returns true with gap set. In both cases the point is (0, 0), so a caller that
// goes on after a gap passes the gap marker to the line.
bool GuidanceMappingSupport::ReadCurvePoint(GuidanceRecordedDataRead* reader, std::uint32_t index, LatLon& point,
                                            bool& gap) const
{
    double east = 0.0;
    double north = 0.0;
    std::uint8_t unusable = 0;
    const bool read = ReadSelected(reader, index, east, north, unusable) == 1;
    gap = !read || unusable != 0;
    point = gap ? LatLon{} : ToLatLon(east, north);
    return read;
}

// Sends recorded points to the map from m_recordedPathIndex onwards. The index and the partly
// filled cache are members, so a call that runs out of time is continued by the next one without
// losing or repeating points.
void GuidanceMappingSupport::CurvedTrackRecordedPathUpdate(bool abCurve)
{
    if (!CurvedGateOpen("CurvedTrackRecordedPathUpdate: return, CurvesSelected = %d, CurrentFieldTagId != "
                        "TrackAndErrorFieldTagId = %d"))
        return;
    GuidanceRecordedDataRead* reader = abCurve ? m_abCurveReader : m_recordedCurveReader;
    if (reader == nullptr)
        return;
    // DrawABCurveTracks selects other tracks in this same reader, so track 0 has to be chosen
    // again.
    if (abCurve)
        SelectTrack(reader, 0);
    const std::uint32_t start = TimerServiceGetTimestamp();
    // Bounded in time so that the queue is served every guidance cycle; the
    // next track data message goes on from here.
    while (m_recordedPathIndex < m_numRecordedPoints && TimerServiceElapsed(start) < kRecordedPathBudgetMs) {
        LatLon point;
        bool gap = false;
        const bool read = ReadCurvePoint(reader, m_recordedPathIndex, point, gap);
        if (gap)
            DebugHistoryLog(Periodic(), "CurvedTrackRecordedPathUpdate: gap or GetPoint() failed");
        // The index has not moved yet, so the next call tries the same point again.
        if (!read) {
            DebugHistoryLog(Periodic(), "CurvedTrackRecordedPathUpdate: GetPoint() failed");
            return;
        }
        // Points added while recording and the last ten go one by one, so
        // that the line's end follows the vehicle.
        const bool oneByOne = (!abCurve && m_recordingOn) || m_recordedPathIndex + 10 >= m_numRecordedPoints;
        // Cached points come earlier on the curve and must be sent before this one, or the line
        // would be joined in the wrong order.
        if (oneByOne) {
            if (m_recordedPointCacheCount > 0)
                FlushRecordedPointCache();
            if (!abCurve)
                DebugHistoryLog(Periodic(), "Add point in curve update %d", m_recordedPathIndex);
            m_curvedTrack.AddOrMovePoint(point.latitude, point.longitude, m_recordingStoppedPulse, true);
            ++m_recordedPathIndex;
            // The stop pulse forces one single point only. A cache flush passes it on too but
            // leaves it set.
            m_recordingStoppedPulse = false;
        } else {
            if (m_recordedPointCacheCount < CurvedTrack::kCacheSize) {
                m_recordedPointCache[m_recordedPointCacheCount++] = point;
                ++m_recordedPathIndex;
            }
            if (m_recordedPointCacheCount == CurvedTrack::kCacheSize)
                FlushRecordedPointCache();
        }
        DebugHistoryLog(Periodic(), "CurvedTrackRecordedPathUpdate: RecordedPathIndex = %d", m_recordedPathIndex);
    }
}

// Sends the cached points as one batch and empties the cache. Unused entries are overwritten with
// the gap marker first, so that none of an earlier, fuller batch remain behind the current ones.
void GuidanceMappingSupport::FlushRecordedPointCache()
{
    for (std::uint32_t i = m_recordedPointCacheCount; i < CurvedTrack::kCacheSize; ++i)
        m_recordedPointCache[i] = LatLon{};
    m_curvedTrack.SendCachedPoints(m_recordedPointCache.data(), m_recordedPointCacheCount, m_recordingStoppedPulse);
    m_recordedPointCacheCount = 0;
}

// The line and the positions reached in its sources must be reset together: with an old index the
// redrawn line would lack its beginning. Points still waiting in the cache are dropped, as they
// will be read again.
void GuidanceMappingSupport::CleanupRecordedPath()
{
    DebugHistoryLog(Periodic(), "CleanupRecordedPath");
    m_curvedTrack.ClearRecordedPath();
    m_abCurvePositiveIndex = 0;
    m_abCurveNegativeIndex = 0;
    m_recordedPathIndex = 0;
    m_recordedPointCacheCount = 0;
}

// The positive side has one entry more, because it includes track 0. With 2 positive and 1
// negative tracks the indexes run over 0, 1, 2 and over -1. If both counts are zero, not even
// track 0 is left here; UpdateCurvedFromTrackData then draws the curve as a recorded path.
bool GuidanceMappingSupport::ABCurveTracksLeft() const
{
    if (m_abCurvePositiveTracks == 0 && m_abCurveNegativeTracks == 0)
        return false;
    return m_abCurvePositiveIndex < m_abCurvePositiveTracks + 1 || m_abCurveNegativeIndex < m_abCurveNegativeTracks;
}

void GuidanceMappingSupport::CurvedTrackABCurveUpdate()
{
    if (!CurvedGateOpen("CurvedTrackABCurveUpdate: return, CurvesSelected = %d, CurrentFieldTagId != "
                        "TrackAndErrorFieldTagId = %d"))
        return;
    if (m_abCurveReader == nullptr || !ABCurveTracksLeft())
        return;
    const std::uint32_t start = TimerServiceGetTimestamp();
    // The side of the current track is drawn first, so that the lines near the vehicle appear
    // before the others. Both calls share one start time and so one time budget.
    const bool positiveFirst = m_currentTrackNumber >= 0;
    DrawABCurveTracks(positiveFirst, start);
    DrawABCurveTracks(!positiveFirst, start);
}

// Draws the tracks of one side, going on from the member index that the reference is bound to.
// Time is checked only between tracks: a track once begun is read to its end, so a long one can
// overrun the budget.
void GuidanceMappingSupport::DrawABCurveTracks(bool positiveSide, std::uint32_t start)
{
    std::uint32_t& index = positiveSide ? m_abCurvePositiveIndex : m_abCurveNegativeIndex;
    const std::uint32_t limit = positiveSide ? m_abCurvePositiveTracks + 1 : m_abCurveNegativeTracks;
    while (index < limit && TimerServiceElapsed(start) < kABCurveBudgetMs) {
        // The positive index is the track number itself; the negative one is shifted by one, so
        // indexes 0 and 1 mean tracks -1 and -2.
        const std::int32_t track = positiveSide ? static_cast<std::int32_t>(index) : -static_cast<std::int32_t>(index + 1);
        if (positiveSide && track == 0)
            m_curvedTrack.EndRecordedLine();
        if (SelectTrack(m_abCurveReader, track)) {
            LatLon point;
            bool gap = false;
            // Reading starts at index 1 and stops at the first gap or failed read; no point count
            // is used.
            for (std::uint32_t i = 1; ReadCurvePoint(m_abCurveReader, i, point, gap) && !gap; ++i)
                m_curvedTrack.AddOrMovePoint(point.latitude, point.longitude, false, true);
        }
        m_curvedTrack.EndRecordedLine();
        // Advances even if the track could not be selected, so that one missing track does not
        // hold up the rest.
        ++index;
    }
}

// Runs with every track data message that has a usable position. It continues drawing that ran out
// of time, keeps the line's end at the vehicle while recording, and then goes on with the AB curve
// tracks.
void GuidanceMappingSupport::UpdateCurvedFromTrackData()
{
    if (m_curvesSelected && m_recordedPathIndex < m_numRecordedPoints) {
        if (m_trackingMode == TRACKING_MODE_AB_CURVES) {
            if (m_abCurvePositiveTracks == 0 && m_abCurveNegativeTracks == 0)
                CurvedTrackRecordedPathUpdate(true);
        } else {
            CurvedTrackRecordedPathUpdate(false);
        }
    }
    const std::uint32_t d = m_numRecordedPoints;
    const std::uint32_t e = m_recordedPathIndex;
    // The live position is used only once the drawn line has caught up to within one point. With
    // 20 recorded points, an index of 19 or 20 qualifies but 15 does not: the end would jump ahead
    // of points still to be drawn.
    if (m_curvesSelected && m_recordingOn && d > 0 && e > 1 && (d == e || d == e + 1)) {
        DebugHistoryLog(Periodic(), "Add GPS Point");
        double latitude = 0.0;
        double longitude = 0.0;
        m_currentPosition.GetLatitude(latitude);
        m_currentPosition.GetLongitude(longitude);
        const bool started = m_recordingStartedPulse;
        m_curvedTrack.AddOrMovePoint(latitude, longitude, false, started);
        // At the start of recording the position is added twice. Later calls pass add as false,
        // asking for the end to be moved instead of a new point.
        if (started) {
            m_curvedTrack.AddOrMovePoint(latitude, longitude, false, true);
            m_recordingStartedPulse = false;
        }
    }
    if (m_trackingMode == TRACKING_MODE_AB_CURVES && ABCurveTracksLeft())
        CurvedTrackABCurveUpdate();
}
