/*
 * Guides along a recorded curve and the parallel tracks derived from it. Track 0 is the recording
 * itself; positive numbers are the tracks on its left, negative ones those on its right. For a
 * fix, DetermineTrack turns the position into a north/east offset from the shifted origin, then
 * records a point, or searches for a segment, navigates it and advances track generation;
 * CheckTrack passes the outcome to the calculation. Recorder, search and navigator share one
 * m_recordedData, whose selected track decides what is read. Commands must save or restore before
 * ResetABCurve, which releases that data.
 */
#include "TrackAndError/ABCurvesTask.hpp"

#include <algorithm>
#include <cmath>

#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "GuidanceData/ABLine.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "IPC/ClientAssociation.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "TrackAndError/CurveModeShared.hpp"
#include "TrackAndError/CurvedTrackTask.hpp"
#include "TrackAndError/GuidanceCurvedPredictedSegments.hpp"
#include "TrackAndError/GuidanceCurvedPredictedSegmentsWriter.hpp"
#include "TrackAndError/TrackAndErrorData.hpp"
#include "TrackAndError/TrackAndErrorLogs.hpp"

namespace {

// The business logic's queue, for the sends that go through an association.
constexpr IPCId_T kBusinessLogicQueueId = 0x04030001;
constexpr std::uint32_t kReserved = 1000;
// Group and row of the task database entry that holds the priority SaveABCurvesToFlash puts back
// after a save.
constexpr std::uint32_t kTrackAndErrorGroup = 1;
constexpr std::uint32_t kTrackAndErrorRow = 400;
// A segment id that NavigateCurrentSegment accepts but does not pass on to the search as the last
// navigated segment.
constexpr std::uint32_t kConnector = 999995;
constexpr double kDegreesPerRadian = 57.29577951307855;

DebugHistory& Log() { return ABCurvesLog(); }
DebugHistory& Perf() { return TrackAndErrorPerformanceLog(); }

// The format needs two "%d.%07u" pairs, since each double is passed as an integer part and a
// seven-digit fraction: 12.25 prints as 12.2500000.
void LogPair(const char* format, double a, double b)
{
    DebugHistoryLog(Log(), format, DoubleIntegerPart(a), DoubleFractionE7(a), DoubleIntegerPart(b),
                    DoubleFractionE7(b));
}

}  // namespace

ABCurvesTask::ABCurvesTask()
{
    m_recorder.SetRecordedData(&m_recordedData);
    m_search.SetRecordedData(&m_recordedData);
    m_navigator.SetRecordedData(&m_recordedData);
    m_navigator.SetABRecordedData(&m_recordedData);
    m_navigator.SetMode(this);
    m_predicted.Clear();
}

ABCurvesTask::~ABCurvesTask()
{
    m_recordedData.Release();
    m_curvedParent = nullptr;
}

// ---- Commands ---------------------------------------------------------------

void ABCurvesTask::Exit()
{
    ResetABCurve();
    TrackingModeTask::Exit();
}

// Ends the mode's work when its data may no longer be used. A running recording is stopped first
// and then settled in one of three ways: an edit goes back to the backed-up values, a valid track
// gets its B point and is saved, an invalid one is given up for the backup. All this has to happen
// before ResetABCurve releases the data.
void ABCurvesTask::AppsDataNotSafe()
{
    if (m_recorder.GetRecordState() != RecordCurvedTrack::RECORD_OFF) {
        m_recordedPointCount = m_recorder.SetRecordState(RecordCurvedTrack::RECORD_OFF, m_recordedPointCount,
                                                         RollAngleCosine);
        if (!m_recordedData.SelectTrack(0)) {
            // A recording on a curve whose storage never opened: the guidance
            // thread must go on, so the fault is reported and the reset runs.
            DebugHistoryLog(Log(), "ASSERT: false, Guidance\\TrackAndError\\ABCurvesTask, 308");
            DebugHistoryLog(DebugHistorySevereLog(), "ASSERT: false, Guidance\\TrackAndError\\ABCurvesTask, 308");
        } else if (m_restoreOnExit) {
            RestoreStoredCurve();
            m_restoreOnExit = false;
        } else if (ValidateTrack(true, false, false)) {
            m_curveUsable = true;
            // No end extension was added on this path, so the last point of the track becomes B.
            SetBPointFromTrack(false);
            SaveABCurve();
        } else {
            RestoreStoredCurve();
        }
    }
    ResetABCurve();
    PublishPredictedSegments(true);
    TrackingModeTask::AppsDataNotSafe();
}

// Generation is ended first so that a half-built track does not go into the saved field. Clearing
// m_recordingSession lets DetermineTrack search again, and the backup is dropped because the saved
// curve replaces it.
void ABCurvesTask::SaveABCurve()
{
    EndTrackGeneration();
    SaveABCurvesToFlash();
    m_recordingSession = false;
    m_restoreOnExit = false;
    m_backup = Backup{};
}

// Hands a changed spacing to the calculation but leaves m_trackSpacing alone; that follows in
// RegenerateABCurveTracks or ResetABCurve. Until then the existing tracks and the search keep
// working with the spacing they were built for. A negative spacing is refused, an unchanged one
// counts as success.
bool ABCurvesTask::SetTrackSpacing(double spacing)
{
    DebugHistoryLog(Log(), "TrackSpacing received, %d.%07u", DoubleIntegerPart(spacing), DoubleFractionE7(spacing));
    TrackAndErrorData* data = GetCalculation();
    if (data == nullptr || spacing < 0.0)
        return false;
    if (spacing != m_trackSpacing)
        data->SetTrackSpacing(spacing);
    return true;
}

// Cancels the current cross track error by shifting the curve by its negative. Without an origin,
// a current segment or a calculation there is nothing to measure from, and the result is false.
bool ABCurvesTask::ShiftToCenter()
{
    TrackAndErrorData* data = GetCalculation();
    if (!m_shiftedOrigin.IsLatLonSet() || m_currentSegmentId == kNoSegment || data == nullptr)
        return false;
    return ShiftTrack(-data->GetSignedCrossTrackError(static_cast<std::int32_t>(GetGear())));
}

bool ABCurvesTask::ShiftTrack(double distance)
{
    if (!m_shiftedOrigin.IsLatLonSet() || m_currentSegmentId == kNoSegment)
        return false;
    // The segment's right is the driver's right only when driving forward
    // along the line.
    const bool againstLine = GetCalculation() != nullptr && GetCalculation()->GetReverse() == 1;
    // Two reversals cancel out. Against the line and in gear 1, true != true is false and the
    // distance keeps its sign; with just one of the two, 100 becomes -100.
    if (againstLine != (GetGear() == 1))
        distance = -distance;
    const float heading = m_currentSegment.GetHeading();
    m_origin.ShiftSideways(distance, m_shiftedOrigin, heading);
    // The line is placed from m_origin and m_shiftedOrigin, so it has to be rebuilt after the
    // origin has moved and before the new track data goes out.
    SetTrackLineFromSegment();
    StoreShift(distance, heading, false);
    SendCurvedTrackData(m_origin, 0);
    PublishPredictedSegments(false);
    // StoreShift moved the B point by this one distance; what is stored here are the origin's
    // offsets, which ClearShifts later takes back from B in one go.
    const double east = m_origin.GetEastOffset();
    const double north = m_origin.GetNorthOffset();
    LogPair("DSGCV000, %d.%07u, %d.%07u", east, north);
    if (!m_recordedData.SetShifts(east, north))
        DebugHistoryLog(Log(), "DSGCV001");
    return true;
}

bool ABCurvesTask::ClearShifts()
{
    if (!m_shiftedOrigin.IsLatLonSet() || m_currentSegmentId == kNoSegment)
        return false;
    // The B point is moved back first, because this reads the stored shifts and ShiftTrack(0.0)
    // below overwrites them. ShiftTrack then does the rest with cleared offsets: it recomputes the
    // shifted origin, rebuilds the line and publishes.
    StoreShift(0.0, 0.0f, true);
    m_origin.ClearOffsets();
    ShiftTrack(0.0);
    return true;
}

// Moves the stored B point along with a shift. A positive distance points to the right of the
// heading: 500 at heading 0 is 500 east, at heading 90 it is 500 south (north = -500). With clear
// set, distance and heading are ignored and the stored shifts are undone instead.
bool ABCurvesTask::StoreShift(double distance, float heading, bool clear)
{
    double east = 0.0, north = 0.0;
    if (clear) {
        m_recordedData.GetShifts(east, north);
        east = -east;
        north = -north;
    } else {
        const double radians = heading / kDegreesPerRadian;
        east = distance * std::cos(radians);
        north = -distance * std::sin(radians);
    }
    double aLatitude = 0.0, aLongitude = 0.0, bLatitude = 0.0, bLongitude = 0.0;
    if (!m_recordedData.GetBPoint(bLatitude, bLongitude) || !m_recordedData.GetOrigin(aLatitude, aLongitude)) {
        DebugHistoryLog(Log(), "DSGAB007");
        return false;
    }
    GPSPosition a(GPSPosition::UNITS_MILLIMETRES);
    a.SetLatitude(aLatitude);
    a.SetLongitude(aLongitude);
    double perLatitude = 0.0, perLongitude = 0.0;
    if (!a.GetDistancePerDegreeLatitude(perLatitude) || !a.GetDistancePerDegreeLongitude(perLongitude) ||
        perLatitude == 0.0 || perLongitude == 0.0)
        return false;
    // The offsets become degrees through the distance per degree at the A point; the zero checks
    // above keep these divisions defined.
    return m_recordedData.SetBPoint(bLatitude + north / perLatitude, bLongitude + east / perLongitude);
}

std::uint8_t ABCurvesTask::GetSteeringCapability() { return SteeringCapability; }

void ABCurvesTask::SetFieldTagId(BDC_ERID id)
{
    // The same field id keeps the loaded curve and just publishes again; another one drops the
    // curve, since curves are loaded by field and curve id together.
    if (id != m_fieldId) {
        DebugHistoryLog(Log(), "DSGCV022");
        ResetABCurve();
        m_fieldId = id;
    }
    PublishPredictedSegments(true);
}

void ABCurvesTask::SetABCurveTagId(BDC_ERID id)
{
    // The reset comes before the new id is set because it clears m_curveId and m_curveLoaded. With
    // m_curveLoaded still set, LoadABCurve would return without loading. Selecting the same curve
    // again therefore reloads it.
    ResetABCurve();
    m_curveId = id;
    LoadABCurve();
    if (m_curveLoaded)
        SendTrackSpacing(m_recordedData.GetStoredTrackSpacing());
    SendCurvedTrackData(m_origin, 0);
    PublishPredictedSegments(true);
}

// Does nothing when a curve is already loaded or the data may not be used. If Initialize fails,
// m_curveLoaded stays false and DetermineTrack returns false for every fix. On success track 0 is
// left selected, and the point count is that of the recording.
void ABCurvesTask::LoadABCurve()
{
    if (AppsDataNotSafeFlag != 0 || m_curveLoaded)
        return;
    if (!m_recordedData.Initialize(m_fieldId, m_curveId, kReserved))
        return;
    m_curveLoaded = true;
    SetUpOrigin();
    m_recordedData.SelectTrack(0);
    m_recordedData.GetPointCount(m_recordedPointCount);
}

void ABCurvesTask::SetUpOrigin() { CurveModeShared::LoadOrigin(m_recordedData, m_origin, m_shiftedOrigin, Log()); }

void ABCurvesTask::SendTrackSpacing(double spacing)
{
    ClientAssociation client(kBusinessLogicQueueId);
    client.SendFloat64Message(MT_AB_CURVE_TRACK_SPACING, spacing, &Log());
}

void ABCurvesTask::SetEndOfPathState(bool state) { CurveModeShared::AnnounceEndOfPath(*this, state, Log()); }

void ABCurvesTask::SetSharpCurveState(bool state) { CurveModeShared::AnnounceSharpCurve(*this, state, Log()); }

int ABCurvesTask::SetPredictedSegments(const SegmentListMessage& segments)
{
    m_predicted = segments;
    return PublishPredictedSegments(false);
}

void ABCurvesTask::SetTightTurnRadius(double radius) { m_navigator.SetTightTurnRadius(radius); }

void ABCurvesTask::SetTightTurns(bool on) { m_navigator.SetTightTurns(on); }

// ---- Recording ----------------------------------------------------------------

int ABCurvesTask::SetCurvedTrackRecordingStatus(std::uint32_t status)
{
    // While the data may not be used, a request with whatever status just switches the recorder
    // off and returns 0. StopRecording is not run, so nothing is validated or announced.
    if (AppsDataNotSafeFlag != 0) {
        DebugHistoryLog(Log(), "DSGCV003, %u", status);
        m_recordedPointCount =
            m_recorder.SetRecordState(RecordCurvedTrack::RECORD_OFF, m_recordedPointCount, RollAngleCosine);
        return 0;
    }
    DebugHistoryLog(Log(), "DSGCV002, %u", status);
    const std::uint32_t previous = m_recorder.GetRecordState();
    const std::uint32_t countBefore = m_recordedPointCount;
    // The A point is taken only on the step from off to on. A recording that is under way in
    // another state keeps its A point and its points.
    const bool takingA = status == RecordCurvedTrack::RECORD_ON && previous == RecordCurvedTrack::RECORD_OFF;
    if (takingA) {
        const GPSPosition* position = GetCalculation()->GetCurrentPosition();
        double latitude = 0.0, longitude = 0.0;
        position->GetLatitude(latitude);
        position->GetLongitude(longitude);
        m_recordedData.SetAPoint(latitude, longitude);
        // The origin is set up from the A point just stored, because recorded points are kept as
        // offsets from it. It must be in place before the first RecordFix.
        SetUpOrigin();
        m_recordedData.BeginTrack(0);
        m_recordingSession = true;
        m_generationCount = 0;
        m_generating = false;
        m_generateTracks = false;
        m_extendFromCurrent = false;
        m_recorder.Reset();
    }
    const bool stopping = status == RecordCurvedTrack::RECORD_OFF && previous != RecordCurvedTrack::RECORD_OFF;
    // The recorder changes state before StopRecording, so the track is validated and extended
    // after the recorder has finished with it. The comparison with the previous state has to be
    // made before this call.
    m_recordedPointCount = m_recorder.SetRecordState(status, m_recordedPointCount, RollAngleCosine);
    if (stopping)
        StopRecording();
    if (m_recordedPointCount != countBefore || takingA || stopping)
        PublishPredictedSegments(stopping);
    return 1;
}

// Turns the raw recording into a usable curve or discards it. The added straight pieces are tried
// out: if the track does not validate with the lead-in, that is removed, and the same goes for the
// end extension. Valid or not, the result is sent to the business logic. The curve is not saved
// here, so m_recordingSession stays set.
void ABCurvesTask::StopRecording()
{
    m_recordedData.SelectTrack(0);
    std::uint8_t leadIn = 0, second = 0;
    m_recorder.GetLeadInResult(leadIn, second);
    if (leadIn != 0 && !ValidateTrack(true, false, false)) {
        // Only the automatic lead-in may make the curve cross itself.
        m_curveUsable = false;
        RemoveExtensionPoints(true);
    }
    bool valid = false;
    bool endExtension = false;
    if (ValidateTrack(true, false, false)) {
        m_curveUsable = true;
        // The extension is added to a track that has just passed validation, so a failure of the
        // next check can be put down to the extension and undone by removing it.
        endExtension = AddEndExtension();
        valid = ValidateTrack(true, false, false);
        if (endExtension && !valid) {
            m_curveUsable = false;
            // Successful removal makes this false, so SetBPointFromTrack does not step back over
            // points that are gone.
            endExtension = !RemoveExtensionPoints(false);
            valid = ValidateTrack(true, false, false);
            if (valid)
                m_curveUsable = true;
        }
    }
    if (valid) {
        m_currentTrack = 0;
        DebugHistoryLog(Log(), "DSGAB000, %d", 0);
        SetBPointFromTrack(endExtension);
        m_recordedData.GetPointCount(m_recordedPointCount);
    } else {
        // The A point and origin were overwritten when recording began, so the backed-up values
        // are written back before the tracks are deleted and the count returns to 0.
        RestoreStoredCurve();
        m_recordedData.DeleteTracks(false);
        m_recordedPointCount = 0;
        m_recorder.Reset();
    }
    SendBooleanMessage(CLIENT_BUSINESS_LOGIC, MT_AB_CURVE_VALIDATE, valid);
}

// Offers the curved parent's guidance position to the recorder, which decides whether it becomes a
// point. The segments are published only when the count has changed, so a fix without a new point
// costs no message.
void ABCurvesTask::RecordFix()
{
    DebugHistoryLog(Perf(), "ABCrvT, RecordTrack - Before");
    GPSPosition recording(GPSPosition::UNITS_MILLIMETRES);
    if (m_curvedParent != nullptr)
        m_curvedParent->GetGuidancePosition(recording, false);
    double north = 0.0, east = 0.0;
    if (!GetVehicleOffset(recording, north, east))
        return;
    const std::uint32_t count = m_recorder.AddPoint(m_recordedPointCount, north, east, 0, RollAngleCosine,
                                                    &m_navigator.GetCurvatureCalculator(), 1);
    DebugHistoryLog(Perf(), "ABCrvT, RecordTrack - After");
    if (count != m_recordedPointCount) {
        DebugHistoryLog(Perf(), "ABCrvT, RecordTrack - After added point");
        m_recordedPointCount = count;
        PublishPredictedSegments(false);
    }
}

// Stores B, the heading from A to B and the number of segments. The point read is index count - 1,
// or count - kExtensionPoints when an end extension was added. The size check keeps that index at
// 1 or more, so A itself is never used as B.
bool ABCurvesTask::SetBPointFromTrack(bool skipExtension)
{
    std::uint32_t count = 0;
    const std::uint32_t back = skipExtension ? kExtensionPoints : 1;
    if (m_recordedData.GetPointCount(count) != 1 || count < back + 1)
        return false;
    double east = 0.0, north = 0.0;
    float rollCosine = 0.0f;
    if (m_recordedData.ReadPoint(count - back, east, north, rollCosine) != 1)
        return false;
    double latitude = 0.0, longitude = 0.0;
    if (!m_recordedData.GetOrigin(latitude, longitude))
        return false;
    GPSPosition a(GPSPosition::UNITS_MILLIMETRES);
    a.SetLatitude(latitude);
    a.SetLongitude(longitude);
    GPSPosition b(GPSPosition::UNITS_MILLIMETRES);
    if (!a.OffsetBy(b, north, east) || !b.GetLatitude(latitude) || !b.GetLongitude(longitude))
        return false;
    // The offset of B from A with east as first argument gives degrees clockwise from north: 100
    // west and 0 north is -90, stored as 270. A track of 50 points has 49 segments.
    double heading = std::atan2(east, north) * kDegreesPerRadian;
    if (heading < 0.0)
        heading += 360.0;
    return m_recordedData.SetBPointHeadingAndSegments(latitude, longitude, static_cast<float>(heading), count - 1);
}

// Extends the track straight on in the direction of its last two points. With fewer than three
// points it returns false, and StopRecording goes on without an extension.
bool ABCurvesTask::AddEndExtension()
{
    std::uint32_t count = 0;
    if (m_recordedData.GetPointCount(count) != 1 || count < 3)
        return false;
    double fromEast = 0.0, fromNorth = 0.0, toEast = 0.0, toNorth = 0.0;
    float fromRoll = 0.0f, toRoll = 0.0f;
    if (m_recordedData.ReadPoint(count - 2, fromEast, fromNorth, fromRoll) != 1 ||
        m_recordedData.ReadPoint(count - 1, toEast, toNorth, toRoll) != 1)
        return false;
    return m_recorder.AddStraightExtension(m_recordedPointCount, 0, fromNorth, fromEast, toNorth, toEast, toRoll);
}

// At the start, index 1 is deleted over and over, so point 0 stays. At the end the count is read
// again for each deletion because the last index moves: with 50 points, 49 goes first and then 48.
// A failure part way returns false and does not put back what was already deleted.
bool ABCurvesTask::RemoveExtensionPoints(bool atStart)
{
    for (std::uint32_t i = 0; i < kExtensionPoints; ++i) {
        std::uint32_t index = 1;
        if (!atStart) {
            std::uint32_t count = 0;
            if (m_recordedData.GetWritePartPointCount(count) != 1 || count == 0)
                return false;
            index = count - 1;
        }
        if (!m_recordedData.DeleteWritePoint(index))
            return false;
    }
    return true;
}

// ---- Storage --------------------------------------------------------------------

void ABCurvesTask::SaveABCurvesToFlash()
{
    TaskDBRow row{};
    const ThreadHandle self = GetCurrentThreadHandle();
    // The priority is lowered only once the database has supplied the value to go back to; without
    // it the thread could not be restored. The save itself runs in either case.
    const bool lowered = TaskDBGetTaskParams(kTrackAndErrorGroup, kTrackAndErrorRow, &row) == SC_SUCCESS &&
                         SetThreadPriorityCE(self, kSavePriority) == SC_SUCCESS;
    m_recordedData.MarkUnsaved();
    m_recordedData.SaveField();
    if (lowered) {
        DebugHistoryLog(Log(), "Saving ABCurves to flash priority lowered to %d, now restored to %d",
                        static_cast<int>(kSavePriority), static_cast<int>(row.priority));
        SetThreadPriorityCE(self, row.priority);
    } else {
        DebugHistoryLog(Log(), "Saving ABCurves to flash priority not changed");
    }
}

// Deletes the track being written, because a partly generated one is no use as a guidance track.
// It returns at once when nothing is being generated, so callers need not check.
void ABCurvesTask::EndTrackGeneration()
{
    if (!m_generating)
        return;
    const std::int32_t track = m_recordedData.GetWriteTrack();
    DebugHistoryLog(Log(), "DSGAB024 %d,", static_cast<int>(track));
    if (!m_recordedData.DeleteTrack(track))
        DebugHistoryLog(Log(), "DSGAB019, %d", static_cast<int>(track));
    // The next track must start from its reference track's beginning.
    m_navigator.ClearCurrentSegments();
    m_generating = false;
}

// Keeps the A and B points, the shifts and the segment count, not the recorded points.
// RestoreStoredCurve can therefore bring back these values but not a deleted track.
void ABCurvesTask::BackUpStoredCurve()
{
    m_recordedData.GetOrigin(m_backup.aLatitude, m_backup.aLongitude);
    m_recordedData.GetBPoint(m_backup.bLatitude, m_backup.bLongitude);
    m_recordedData.GetShifts(m_backup.eastShift, m_backup.northShift);
    m_recordedData.GetNumberOfSegments(m_backup.segments);
}

void ABCurvesTask::RestoreStoredCurve()
{
    m_recordedData.SetAPoint(m_backup.aLatitude, m_backup.aLongitude);
    m_recordedData.SetBPoint(m_backup.bLatitude, m_backup.bLongitude);
    m_recordedData.SetShifts(m_backup.eastShift, m_backup.northShift);
    m_recordedData.SetNumberOfSegments(m_backup.segments);
}

std::uint8_t ABCurvesTask::CancelABCurve(const IPCBasicMessage*)
{
    if (m_recorder.GetRecordState() != RecordCurvedTrack::RECORD_OFF)
        m_recordedPointCount =
            m_recorder.SetRecordState(RecordCurvedTrack::RECORD_OFF, m_recordedPointCount, RollAngleCosine);
    // The values are written back while the data is still held; ResetABCurve releases it.
    // RemoveABCurve follows the same steps without restoring anything.
    RestoreStoredCurve();
    ResetABCurve();
    PublishPredictedSegments(false);
    return 1;
}

std::uint8_t ABCurvesTask::RemoveABCurve(const IPCBasicMessage*)
{
    if (m_recorder.GetRecordState() != RecordCurvedTrack::RECORD_OFF)
        m_recordedPointCount =
            m_recorder.SetRecordState(RecordCurvedTrack::RECORD_OFF, m_recordedPointCount, RollAngleCosine);
    ResetABCurve();
    PublishPredictedSegments(true);
    return 1;
}

// The backup has to be taken before the tracks are deleted and the data is opened for editing.
// ResetState is used rather than ResetABCurve, which would release the data and forget the curve
// id. m_restoreOnExit makes AppsDataNotSafe go back to the backup if a recording is cut short.
bool ABCurvesTask::EditABCurve(const IPCBasicMessage*)
{
    BackUpStoredCurve();
    m_recordedData.DeleteTracks(false);
    m_recordedData.InitializeForEditing(m_fieldId, m_curveId);
    ResetState();
    m_restoreOnExit = true;
    PublishPredictedSegments(true);
    return true;
}

void ABCurvesTask::ClearLimits()
{
    m_negativeLimit = kNoNegativeLimit;
    m_positiveLimit = kNoPositiveLimit;
    m_lastFoundTrack = 0;
}

// Clears everything that belongs to recording, searching, navigating and generating. The storage,
// the curve id, m_curveLoaded, m_restoreOnExit and the backup are left alone, which is what
// EditABCurve relies on; ResetABCurve deals with the first four.
void ABCurvesTask::ResetState()
{
    GetCalculation()->Reset();
    m_recorder.Reset();
    m_search.ResetSearch();
    m_search.ClearScan();
    m_search.ClearExtensiveSearch();
    m_search.SetOnTrackMode(true);
    m_navigator.ResetNavigator();
    m_navigator.ResetAB();
    m_shiftedOrigin.Invalidate();
    m_origin.Reset();
    m_currentSegment.Reset();
    m_currentSegmentId = kNoSegment;
    m_previousSegmentId = kNoSegment;
    m_lastNavigatedSegmentId = kNoSegment;
    m_recordedPointCount = 0;
    m_vehicleNorth = 0.0;
    m_vehicleEast = 0.0;
    m_currentTrack = 0;
    m_recordingSession = false;
    m_curveUsable = false;
    m_generationCount = 0;
    m_generating = false;
    m_generateTracks = false;
    m_extendFromCurrent = false;
    m_tooFarReported = false;
    m_predicted.Clear();
    ClearLimits();
}

void ABCurvesTask::ResetABCurve()
{
    DebugHistoryLog(Log(), "DSGAB020");
    // This must run before Release, since it deletes a track from the recorded data, and before
    // ResetState, which clears the m_generating flag it tests.
    EndTrackGeneration();
    m_recordedData.Release();
    ResetState();
    m_curveId = BDC_ERID{};
    m_curveLoaded = false;
    m_restoreOnExit = false;
    m_trackSpacing = GetCalculation()->GetTrackSpacing();
}

// Starts the parallel tracks afresh after a change such as a new spacing. The spacing is taken
// over even when no curve is loaded; the rest needs a loaded curve, no recording under way and an
// existing track 0. Limits and search progress are cleared as well, because they were found with
// the old tracks.
void ABCurvesTask::RegenerateABCurveTracks()
{
    m_trackSpacing = GetCalculation()->GetTrackSpacing();
    if (!m_curveLoaded || m_recorder.GetRecordState() != RecordCurvedTrack::RECORD_OFF ||
        !m_recordedData.TrackExists(0))
        return;
    DebugHistoryLog(Log(), "DSGAB001");
    // Navigation is dropped before the tracks are deleted, so that no current segment refers to a
    // deleted track.
    if (m_currentSegmentId != kNoSegment)
        ClearNavigation();
    if (m_generating)
        m_navigator.ResetNavigator();
    m_recordedData.DeleteTracks(true);
    PublishPredictedSegments(true);
    ClearLimits();
    m_currentTrack = 0;
    m_generating = false;
    m_generateTracks = true;
    m_extendFromCurrent = false;
    m_generationCount = 0;
    m_search.ClearScan();
    m_search.ClearExtensiveSearch();
}

// Loading a curve is not enough: m_curveUsable is set by a successful validation or by CheckTrack
// once a segment is being followed.
bool ABCurvesTask::IsABCurveReady() const { return m_curveId != BDC_ERID{} && m_curveUsable; }

// ---- Each fix ---------------------------------------------------------------

bool ABCurvesTask::GetVehicleOffset(const GPSPosition& position, double& north, double& east) const
{
    // On failure the offsets are set to 0, which is also the offset of the origin itself, so
    // callers have to go by the return value.
    if (position.IsLatLonSet() && CurveModeShared::LocalOffset(m_shiftedOrigin, position, north, east))
        return true;
    DebugHistoryLog(Log(), "DSGCV015");
    north = 0.0;
    east = 0.0;
    return false;
}

// Returns true only when a segment was navigated for this fix. Without a loaded curve or a usable
// position it stops at once, and while recording the fix goes to RecordFix instead of to guidance.
bool ABCurvesTask::DetermineTrack()
{
    TrackAndErrorData& data = *GetCalculation();
    const GPSPosition& position = *data.GetCurrentPosition();
    if (!m_curveLoaded || !GetVehicleOffset(position, m_vehicleNorth, m_vehicleEast))
        return false;
    DebugHistoryLog(Perf(), "ABCrvT, Calculated origin to GPS");
    float heading = 0.0f;
    position.GetHeading(heading);
    if (m_recorder.GetRecordState() != RecordCurvedTrack::RECORD_OFF) {
        RecordFix();
        return false;
    }
    // The session lasts beyond the end of the recording, until SaveABCurve or ResetState clears
    // it, so an unsaved curve is not searched.
    if (m_recordingSession)
        return false;

    bool result = false;
    // Pending generation comes before guidance: no search or navigation takes place until it is
    // finished.
    if (!IsGenerationPending()) {
        bool newSearch = false;
        if (m_currentSegmentId == kNoSegment) {
            CurvedTrackLineSegment found;
            bool generationRequested = false;
            if (SearchForSegment(heading, found, generationRequested)) {
                DebugHistoryLog(Log(), "DSGCV008, %u, %i", m_currentSegmentId, static_cast<int>(m_travelDirection));
                newSearch = true;
            }
        }
        if (m_currentSegmentId != kNoSegment)
            result = NavigateCurrentSegment(heading, newSearch);
    }
    // Asked a second time because the search above may just have requested generation, which can
    // then begin with this fix.
    if (IsGenerationPending())
        GenerateTracks();
    return result;
}

// A side counts as short of tracks only while its limit lies beyond 5. With a positive limit of 5
// the left side is never reported missing, however few tracks it has, so a curve that cannot carry
// more is not asked for them again.
bool ABCurvesTask::InitialTracksMissing() const
{
    return (m_recordedData.GetLeftTrackCount() < kInitialTracks && m_positiveLimit > 5) ||
           (m_recordedData.GetRightTrackCount() < kInitialTracks && m_negativeLimit < -5);
}

// Finds the track and segment to follow, often over several fixes. Normally the last found track
// yields an estimate of the track number, and that track is then searched. If this fails, an
// extensive search over other tracks is requested and takes over from the next fix. A false result
// may also mean that a track has to be generated first.
bool ABCurvesTask::SearchForSegment(float heading, CurvedTrackLineSegment& found, bool& generationRequested)
{
    bool located = false;
    if (m_search.IsExtensiveSearchRequested()) {
        std::int32_t track = m_currentTrack;
        if (!ExtensiveSearch(found, track))
            return false;
        m_search.SetExtensiveSearchRequested(false);
        DebugHistoryLog(Log(), "DSGAB018 done");
        m_currentTrack = track;
        located = true;
    } else {
        DebugHistoryLog(Perf(), "ABCrvT, FindClosestTrack Before");
        m_recordedData.SelectTrack(m_lastFoundTrack);
        // A scan still in progress belongs to m_currentTrack, so the estimate is skipped and the
        // scan carries on there.
        const bool scanning = m_search.IsScanInProgress();
        bool alongFound = false;
        if (!scanning && SearchAlongTrack(true, found)) {
            DebugHistoryLog(Perf(), "ABCrvT, Vehicle found along track, %d, now find closest track",
                            static_cast<int>(m_lastFoundTrack));
            m_currentTrack = ComputeTrackNumber(found);
            if (InitialTracksMissing()) {
                m_currentTrack = 0;
                DebugHistoryLog(Perf(), "ABCrvT, Initial 10 Tracks must be generated, %d",
                                static_cast<int>(m_currentTrack));
                m_generateTracks = true;
                m_generationCount = 0;
                generationRequested = true;
                return false;
            }
            alongFound = true;
        }
        if (!scanning && !alongFound)
            return false;
        if (m_recordedData.TrackExists(m_currentTrack)) {
            DebugHistoryLog(Perf(), "ABCrvT, Current Track Exists, %d", static_cast<int>(m_currentTrack));
            m_recordedData.SelectTrack(m_currentTrack);
            if (!SearchAlongTrack(false, found)) {
                DebugHistoryLog(Perf(), "ABCrvT, Vehicle is not along Track, %d", static_cast<int>(m_currentTrack));
                if (m_search.GetExhaustiveCursor() == 0) {
                    m_search.SetExtensiveSearchRequested(true);
                    DebugHistoryLog(Log(), "DSGAB018");
                }
                return false;
            }
            located = true;
        } else {
            // A missing track has three outcomes. Beyond the limits it cannot be generated, so the
            // other tracks are searched; within reach it is generated; farther away the business
            // logic is told once, and m_tooFarReported holds back repeats until the vehicle is in
            // reach again.
            if (m_currentTrack > m_positiveLimit || m_currentTrack < m_negativeLimit) {
                m_search.SetExtensiveSearchRequested(true);
                DebugHistoryLog(Log(), "DSGAB018");
            } else if (IsWithinReach(m_currentTrack)) {
                if (m_tooFarReported)
                    SendTooFar(false);
                DebugHistoryLog(Perf(), "ABCrvT, Current Track must be generated, %d", static_cast<int>(m_currentTrack));
                m_generateTracks = true;
                m_generationCount = 0;
                generationRequested = true;
            } else if (!m_tooFarReported) {
                SendTooFar(true);
            }
            return false;
        }
    }
    if (!located)
        return false;
    const std::int32_t t = m_currentTrack;
    // The next track outward must exist before this one is taken: 4 for track 3, 1 for track 0, -3
    // for track -2. The limit itself is excluded, so with a positive limit of 4 track 3 is
    // followed without asking for track 4.
    const std::int32_t outward = t >= 0 ? t + 1 : t - 1;
    const bool insideLimit = t >= 0 ? outward < m_positiveLimit : outward > m_negativeLimit;
    if (!m_recordedData.TrackExists(outward) && insideLimit) {
        m_extendFromCurrent = true;
        m_generationCount = 0;
        generationRequested = true;
        return false;
    }
    m_lastFoundTrack = t;
    m_currentSegmentId = static_cast<std::uint32_t>(found.GetId());
    m_travelDirection = IsOppositeHeading(heading, found.GetHeading()) ? -1 : 1;
    m_gearAtLastNavigation = GetGear();
    return true;
}

void ABCurvesTask::SendTooFar(bool tooFar)
{
    SendBooleanMessage(CLIENT_BUSINESS_LOGIC, MT_AB_CURVE_TOO_FAR, tooFar);
    m_tooFarReported = tooFar;
}

// Searches whichever track is selected, so the caller has to call SelectTrack first. A track of
// two points or fewer is not searched.
bool ABCurvesTask::SearchAlongTrack(bool alongTrackTest, CurvedTrackLineSegment& found)
{
    std::uint32_t count = 0;
    if (m_recordedData.GetPointCount(count) != 1 || count <= 2)
        return false;
    return m_search.SearchTrack(count, m_vehicleNorth, m_vehicleEast, m_trackSpacing, found,
                                m_navigator.GetABExtensionCount(), alongTrackTest);
}

// Selects at most one candidate per call, which spreads the search over the fixes. If there is no
// candidate, or its track does not exist, the track already selected is searched.
bool ABCurvesTask::ExtensiveSearch(CurvedTrackLineSegment& found, std::int32_t& track)
{
    std::int32_t candidate = 0;
    if (m_search.NextExtensiveCandidate(m_currentTrack, m_lastFoundTrack,
                                        static_cast<std::int32_t>(m_recordedData.GetRightTrackCount()),
                                        static_cast<std::int32_t>(m_recordedData.GetLeftTrackCount()), candidate) &&
        m_recordedData.TrackExists(candidate)) {
        DebugHistoryLog(Perf(), "ABCrvT, Extensive Search Track Exists, %d", static_cast<int>(candidate));
        m_recordedData.SelectTrack(candidate);
    }
    std::uint32_t count = 0;
    if (m_recordedData.GetPointCount(count) != 1 || count <= 2)
        return false;
    return m_search.SearchExtensive(count, m_vehicleNorth, m_vehicleEast, m_trackSpacing, found, track,
                                    m_navigator.GetABExtensionCount());
}

// The cross product divided by the length is the signed distance from the segment, positive on its
// left. On a segment running north, a vehicle 19000 to the east gives -19000; with a spacing of
// 10000 that is -1.9, rounded to -2, and from last found track 1 the result is -1. A spacing or
// length that is not above 0 (or is NaN) returns the last found track.
std::int32_t ABCurvesTask::ComputeTrackNumber(const CurvedTrackLineSegment& segment) const
{
    if (!(m_trackSpacing > 0.0) || !(segment.GetLength() > 0.0))
        return m_lastFoundTrack;
    const double north = static_cast<float>(m_vehicleNorth);
    const double east = static_cast<float>(m_vehicleEast);
    const double cross = ((north - segment.GetStartNorth()) * (segment.GetEndEast() - segment.GetStartEast()) -
                          (east - segment.GetStartEast()) * (segment.GetEndNorth() - segment.GetStartNorth())) /
                         segment.GetLength();
    return static_cast<std::int32_t>(std::round(cross / m_trackSpacing)) + m_lastFoundTrack;
}

// Measures from the outermost existing track on that side: for track 5 with 3 tracks on the left
// and a spacing of 10000, 2 * 10000 is compared with kReach. The 64-bit values keep abs defined
// even for the smallest 32-bit number.
bool ABCurvesTask::IsWithinReach(std::int32_t track)
{
    if (m_recordedData.TrackExists(track))
        return true;
    const std::int64_t existing = track > 0   ? m_recordedData.GetLeftTrackCount()
                                  : track < 0 ? m_recordedData.GetRightTrackCount()
                                              : 0;
    const std::int64_t k = std::abs(static_cast<std::int64_t>(track));
    return static_cast<double>(k - existing) * m_trackSpacing <= kReach;
}

bool ABCurvesTask::NavigateCurrentSegment(float heading, bool newSearch)
{
    TrackAndErrorData& data = *GetCalculation();
    DebugHistoryLog(Perf(), "ABCrvT, Navigator - Before");
    const std::uint32_t gear = GetGear();
    if (!newSearch) {
        const bool gearChanged = gear != m_gearAtLastNavigation;
        // An opposite heading counts as a reversal after a gear change or when the segment did not
        // change at the last fix. Right after a move to another segment in the same gear it is
        // ignored. A new search is left out because it has just set the direction from the
        // heading.
        if ((gearChanged || m_currentSegmentId == m_previousSegmentId) &&
            IsOppositeHeading(heading, m_currentSegment.GetHeading())) {
            m_navigator.SetCurvatureOption(1);
            m_travelDirection = m_travelDirection == 1 ? -1 : 1;
            m_navigator.RequestReverse();
            if (gearChanged)
                DebugHistoryLog(Log(), "DSGCV009, %i", static_cast<int>(m_travelDirection));
            else
                DebugHistoryLog(Log(), "DSGCV092");
        }
    }
    // Taken before Navigate can change the id, so that the next fix can tell whether the segment
    // stayed the same.
    m_previousSegmentId = m_currentSegmentId;
    std::uint32_t id = m_currentSegmentId;
    const bool moved = m_navigator.Navigate(m_trackSpacing, m_travelDirection, m_vehicleNorth, m_vehicleEast, id,
                                            newSearch, VehicleSpeed, false);
    // Needs the id of the previous fix as well as the new one, so it has to come before
    // m_lastNavigatedSegmentId is overwritten.
    m_navigator.UpdateExtensions(m_lastNavigatedSegmentId, id, moved);
    m_currentSegmentId = id;
    m_lastNavigatedSegmentId = id;
    m_gearAtLastNavigation = gear;
    if (id == kNoSegment) {
        DebugHistoryLog(Perf(), "ABCrvT, Navigator - Failed");
        DebugHistoryLog(Log(), "DSGCV010");
        // With the segment id cleared, the next fix starts a new search.
        ClearNavigation();
        return false;
    }
    DebugHistoryLog(Perf(), "ABCrvT, Navigator - Succeeded");
    data.SetCurvature(m_navigator.GetCurvature());
    data.SetLateralCorrection(m_navigator.GetCurvatureOffset());
    data.SetHeadingCorrection(m_navigator.GetCurvatureHeadingChange());
    if (moved || newSearch) {
        SetTrackLineFromSegment();
        if (id != kConnector)
            m_search.SetLastNavigatedSegment(id);
    }
    return true;
}

// Copies the navigator's segment and places the line from it. The copy also serves the heading
// test at the next fix, so it is updated even when the line turns out invalid and the result is
// false.
bool ABCurvesTask::SetTrackLineFromSegment()
{
    if (m_currentSegmentId == kNoSegment)
        return false;
    m_currentSegment = m_navigator.GetCurrentABSegment();
    if (!CurveModeShared::SetLineFromSegment(*GetCalculation(), m_currentSegment, m_origin, m_shiftedOrigin, Log()))
        return false;
    if (!GetCalculation()->IsLineValid()) {
        DebugHistoryLog(Log(), "DSGCV025");
        return false;
    }
    return true;
}

// Leaves no line, curvature or correction of the lost segment in the calculation. The tracks,
// m_currentTrack and m_lastFoundTrack stay, so the next search starts near where guidance was
// lost.
void ABCurvesTask::ClearNavigation()
{
    m_currentSegmentId = kNoSegment;
    m_previousSegmentId = kNoSegment;
    m_lastNavigatedSegmentId = kNoSegment;
    m_predicted.Clear();
    TrackAndErrorData& data = *GetCalculation();
    data.SetLine(ABLine{});
    data.SetCurvature(0.0f);
    data.SetLateralCorrection(0.0);
    data.SetHeadingCorrection(0.0);
    data.SetOnLine(0);
    data.ClearTrackNumber();
    m_currentSegment.Reset();
    m_navigator.SetCurvatureOption(1);
}

// Without an origin or a segment, curvature and on-line state are switched off so that old values
// do not count. Otherwise the track number and on-line state are updated, and the curve is marked
// usable, which IsABCurveReady needs for a curve loaded from storage.
bool ABCurvesTask::CheckTrack()
{
    TrackAndErrorData* data = GetCalculation();
    if (data == nullptr)
        return false;
    if (!m_shiftedOrigin.IsLatLonSet() || m_currentSegmentId == kNoSegment) {
        data->SetCurvatureValid(0);
        data->SetOnLine(0);
        return false;
    }
    data->SetCurvatureValid(1);
    data->SetTrackNumber(m_currentTrack);
    data->UpdateOnLine(kOnTrackFactor);
    m_curveUsable = true;
    return true;
}

// Fills the shared object and then announces it. With no curved parent or no object there is
// nobody to publish to, and it returns 0. The refresh flag is meant for changes to the path
// itself; a new point or shift is published without it.
int ABCurvesTask::PublishPredictedSegments(bool refresh)
{
    GuidanceCurvedPredictedSegments* object =
        m_curvedParent != nullptr ? m_curvedParent->GetCurvedPredictedSegmentsObject() : nullptr;
    if (object == nullptr)
        return 0;
    {
        // The writer lives in its own block so that it is destroyed, and finished with the object,
        // before the message goes out.
        GuidanceCurvedPredictedSegmentsWriter writer(object);
        CurveModeShared::WritePredictedSegments(writer, m_predicted, kMaxPublishedPredicted);
        GPSPosition origin(GPSPosition::UNITS_MILLIMETRES);
        m_origin.ToGeographic(origin);
        writer.SetCurvedOrigin(origin);
        writer.SetABCurveRecordedData(&m_recordedData);
        writer.SetRefreshRecordedPath(refresh ? 1 : 0);
        writer.SetNumRecordedPoints(m_recordedPointCount);
        // Right tracks carry the negative numbers and left tracks the positive ones, as in
        // ComputeTrackNumber.
        writer.SetNumABCurveNegativeTracks(m_recordedData.GetRightTrackCount());
        writer.SetNumABCurvePositiveTracks(m_recordedData.GetLeftTrackCount());
        writer.SetFieldTag(m_fieldId);
    }
    return CurveModeShared::SendPredictedSegments(*this, *object, Log());
}
