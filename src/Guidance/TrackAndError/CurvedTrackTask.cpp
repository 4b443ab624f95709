/*
 * Runs curve guidance for one field: it keeps the recorded passes in a store, turns each fix into
 * guidance along them and publishes the result. SetupRecordInterface must open the store and load
 * its origin before DetermineTrack accepts a fix. A fix becomes a north/east offset from that
 * origin, a search picks a segment if none is held, the navigator follows it, and that segment
 * becomes the line in the track-and-error data. A fix taken while recording can also add a point.
 * Search, navigator, recorder and the extension passes share m_currentSegmentId and m_pointCount.
 */
#include "TrackAndError/CurvedTrackTask.hpp"

#include <cmath>

#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "GuidanceData/ABLine.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "TrackAndError/CurveModeShared.hpp"
#include "TrackAndError/GuidanceCurvedPredictedSegments.hpp"
#include "TrackAndError/GuidanceCurvedPredictedSegmentsWriter.hpp"
#include "TrackAndError/PathBase.hpp"
#include "TrackAndError/TrackAndErrorData.hpp"
#include "TrackAndError/TrackAndErrorLogs.hpp"

namespace {

// The storage's value for "no origin offered": a new track then waits for
// the first recording to give it one.
constexpr double kNoOrigin = 999.9;
constexpr std::uint32_t kReserved = 1000;
constexpr double kOnTrackFactor = 0.4;

constexpr std::int32_t kConnector = static_cast<std::int32_t>(NavigateCurvedTrack::ConnectorSegmentId);
constexpr std::int32_t kEndExtension = static_cast<std::int32_t>(NavigateCurvedTrack::EndExtensionSegmentId);

DebugHistory& Log() { return TrackAndErrorCurvedTrackLog(); }
DebugHistory& Perf() { return TrackAndErrorPerformanceLog(); }

}  // namespace

// Recorder, search and navigator get the same store, so a segment id means the same points to all
// three. The extension store is connected later by WriteExtensionData, and only to search and
// navigator.
CurvedTrackTask::CurvedTrackTask()
{
    m_recorder.SetRecordedData(&m_recordedData);
    m_search.SetRecordedData(&m_recordedData);
    m_navigator.SetRecordedData(&m_recordedData);
    m_navigator.SetMode(this);
    m_predicted.Clear();
    m_extensionSegments.Clear();
}

// Releases both stores without calling SaveField; saving is done in Reset and AppsDataNotSafe, so
// one of them has to run before destruction if points are to be kept.
CurvedTrackTask::~CurvedTrackTask()
{
    m_recordedData.Release();
    m_extensionData.Release();
    m_curvedParent = nullptr;
}

// ---- Commands ---------------------------------------------------------------

void CurvedTrackTask::Exit()
{
    // The recorder is stopped while its store is still open. Stopping may also enter an extension,
    // which Reset then leaves again.
    SetCurvedTrackRecordingStatus(RecordCurvedTrack::RECORD_OFF);
    Reset();
    TrackingModeTask::Exit();
}

void CurvedTrackTask::AppsDataNotSafe()
{
    // Stop, save, release: each step needs the state the one before it leaves. Clearing
    // m_recordInterfaceReady then makes DetermineTrack turn fixes away and lets
    // SetupRecordInterface open the store again.
    SetCurvedTrackRecordingStatus(RecordCurvedTrack::RECORD_OFF);
    m_recordedData.SaveField();
    m_recordedData.Release();
    m_recordInterfaceReady = 0;
    TrackingModeTask::AppsDataNotSafe();
}

void CurvedTrackTask::AppsDataReady()
{
    // The base class goes first because SetupRecordInterface returns at once while
    // AppsDataNotSafeFlag is set.
    TrackingModeTask::AppsDataReady();
    SetupRecordInterface(false);
}

bool CurvedTrackTask::SetTrackSpacing(double spacing)
{
    TrackAndErrorData* data = GetCalculation();
    if (data == nullptr || spacing < 0.0)
        return false;
    data->SetTrackSpacing(spacing);
    // The uncorrected spacing is kept apart from the one in the data, which DetermineTrack
    // overwrites with a slope-corrected value. Correcting the data's own value instead would
    // shrink it further with each fix.
    m_trackSpacing = spacing;
    return true;
}

void CurvedTrackTask::SetSteeringActive(bool active)
{
    // The base class must take the new state first, since CheckForStoringExtension reads it back
    // through IsSteeringActive.
    TrackingModeTask::SetSteeringActive(active);
    if (active && m_extensionActive != 0)
        CheckForStoringExtension(1);
}

bool CurvedTrackTask::ShiftToCenter()
{
    TrackAndErrorData* data = GetCalculation();
    if (!m_originPosition.IsLatLonSet() || m_currentSegmentId == kNoSegment || data == nullptr)
        return false;
    // Shifting by the negated error brings the line to the vehicle. The gear goes in because the
    // sign depends on it.
    const double error = data->GetSignedCrossTrackError(static_cast<std::int32_t>(GetGear()));
    return ShiftTrack(-error);
}

bool CurvedTrackTask::ShiftTrack(double distance)
{
    if (!m_originPosition.IsLatLonSet() || m_currentSegmentId == kNoSegment)
        return false;
    // The segment's right is the driver's right only when driving forward
    // along the line.
    const bool againstLine = GetCalculation() != nullptr && GetCalculation()->GetReverse() == 1;
    // The sign flips when exactly one of the two conditions holds. A shift of 500 becomes -500
    // with the line reversed in a gear other than 1, but stays 500 with the line reversed in gear
    // 1.
    if (againstLine != (GetGear() == 1))
        distance = -distance;
    m_origin.ShiftSideways(distance, m_originPosition, m_currentSegment.GetHeading());
    // The path, the guidance line and the published segments are all placed by the origin, so each
    // is refreshed after the move. Leaving one out would mix two frames.
    GiveOriginToCurvedPath();
    SetTrackLineFromSegment();
    SendCurvedTrackData(m_origin, 1);
    if (m_extensionActive != 0)
        PublishExtensionSegments();
    else
        PublishPredictedSegments(false);
    const double east = m_origin.GetEastOffset();
    const double north = m_origin.GetNorthOffset();
    DebugHistoryLog(Log(), "DSGCV000, %d.%07u, %d.%07u", DoubleIntegerPart(east), DoubleFractionE7(east),
                    DoubleIntegerPart(north), DoubleFractionE7(north));
    // The offsets are stored last, and a failure is only logged: the shift stays in force and the
    // method still returns true.
    if (!m_recordedData.SetShifts(east, north))
        DebugHistoryLog(Log(), "DSGCV001");
    return true;
}

bool CurvedTrackTask::ClearShifts()
{
    if (!m_originPosition.IsLatLonSet())
        return false;
    m_origin.ClearOffsets();
    // A shift by zero moves nothing further but reuses the steps that rebuild the line, publish
    // the origin and store the cleared offsets.
    if (!ShiftTrack(0.0)) {
        // Without a segment nothing is sent or stored, but the frame must
        // follow the cleared offsets: the next segment found would otherwise
        // be placed by one origin and navigated by another.
        m_origin.ToGeographic(m_originPosition);
        GiveOriginToCurvedPath();
    }
    return true;
}

std::uint8_t CurvedTrackTask::GetSteeringCapability() { return SteeringCapability; }

bool CurvedTrackTask::SupportsImplementGuidance() { return true; }

int CurvedTrackTask::SetCurvedTrackRecordingStatus(std::uint32_t status)
{
    // While the data may not be touched, any request, even RECORD_ON, ends in RECORD_OFF and a
    // return of 0.
    if (AppsDataNotSafeFlag != 0) {
        DebugHistoryLog(Log(), "DSGCV003, %u", status);
        m_pointCount = m_recorder.SetRecordState(RecordCurvedTrack::RECORD_OFF, m_pointCount, RollAngleCosine);
        return 0;
    }
    DebugHistoryLog(Log(), "DSGCV002, %u", status);
    // Read before the recorder changes state, because the start and stop steps below act on the
    // transition and not on the requested status alone.
    const std::uint32_t previous = m_recorder.GetRecordState();
    if (status == RecordCurvedTrack::RECORD_ON && previous == RecordCurvedTrack::RECORD_OFF) {
        // The store has to be open before the recorder starts. Passing true offers the current
        // position as origin for a track that has none yet.
        SetupRecordInterface(true);
        if (LeaveExtensionOnRecord())
            ExitExtensionMode();
    }
    m_pointCount = m_recorder.SetRecordState(status, m_pointCount, RollAngleCosine);
    // A pass has just ended, from recording or from pause, so a continuation beyond it is tried.
    // With an extension already active this is skipped, as it would be rebuilt under the vehicle.
    if (status == RecordCurvedTrack::RECORD_OFF && previous != RecordCurvedTrack::RECORD_OFF && m_extensionActive == 0)
        EnterExtensionNavigation();
    PublishPredictedSegments(false);
    return 1;
}

void CurvedTrackTask::ClearCurvedTrackData(std::uint8_t allFields)
{
    if (allFields != 0)
        DebugHistoryLog(Log(), m_recordedData.DeleteAllFields() ? "DSGCV004" : "DSGCV005");
    else
        DebugHistoryLog(Log(), m_recordedData.DeleteCurrentField() ? "DSGCV006" : "DSGCV007");
    ChangeField(m_fieldTag, true);
}

void CurvedTrackTask::SetFieldTagId(BDC_ERID id) { ChangeField(id, true); }

void CurvedTrackTask::SetEndOfPathState(bool state) { CurveModeShared::AnnounceEndOfPath(*this, state, Log()); }

void CurvedTrackTask::SetSharpCurveState(bool state) { CurveModeShared::AnnounceSharpCurve(*this, state, Log()); }

int CurvedTrackTask::SetPredictedSegments(const SegmentListMessage& segments)
{
    SegmentListMessage alternate;
    // An alternate list from the parent replaces the given one entirely; the two are not merged.
    if (m_curvedParent != nullptr && m_curvedParent->GetAlternatePredictedSegments(alternate))
        m_predicted = alternate;
    else
        m_predicted = segments;
    return PublishPredictedSegments(false) ? 1 : 0;
}

int CurvedTrackTask::SetExtensionSegments(const SegmentListMessage& segments)
{
    // Marks the next publication as changed. PublishPredictedSegments clears the flag only after a
    // successful send, so a failed one leaves it set for the next try.
    m_predictedUpdateFlag = 1;
    m_extensionSegments = segments;
    return PublishPredictedSegments(false) ? 1 : 0;
}

void CurvedTrackTask::SetTightTurnRadius(double radius) { m_navigator.SetTightTurnRadius(radius); }

void CurvedTrackTask::SetTightTurns(bool on) { m_navigator.SetTightTurns(on); }

void CurvedTrackTask::SetCurveRepeatMode(const std::uint8_t* mode)
{
    if (mode == nullptr || *mode == m_curveRepeatMode)
        return;
    // The new mode is stored before the extension is left, because ExitExtensionMode looks at it
    // to decide whether to restore the search mode and pass offset.
    m_curveRepeatMode = *mode;
    ExitExtensionMode();
    m_search.SetOnTrackMode(m_curveRepeatMode == 1);
    // Zero guides on the stored pass itself, one guides on the pass beside it.
    m_offsetPasses = m_curveRepeatMode == 1 ? 0 : 1;
    if (m_curvedParent != nullptr && m_curvedParent->GetTrackingModeNumber() == 3) {
        // Segment and navigation state belong to the old offset, so they are dropped and the next
        // fix searches again. Outside mode 3 only the settings change.
        m_navigator.ResetNavigation();
        ResetTrack();
        PublishPredictedSegments(false);
    }
}

void CurvedTrackTask::SetCurveTrackRecordingMode(const std::uint16_t* value)
{
    if (value != nullptr)
        m_recordingModeFlag = *value == 1 ? 1 : 0;
}

bool CurvedTrackTask::SetCurrentSegmentId(std::int32_t id)
{
    // The navigator's own segments have reserved ids that are not point indexes, so they bypass
    // the check against the point count.
    const bool special = id >= kConnector && id <= static_cast<std::int32_t>(NavigateCurvedTrack::StartExtensionSegmentId);
    if (!special && (id < 0 || static_cast<std::uint32_t>(id) > m_pointCount))
        return false;
    m_currentSegmentId = id;
    return true;
}

void CurvedTrackTask::StartNavigator() { m_navigator.CreatePoints(); }

void CurvedTrackTask::StopNavigator() { m_navigator.DeletePoints(); }

// ---- Each fix ---------------------------------------------------------------

bool CurvedTrackTask::ToLocal(const GPSPosition& source, double& north, double& east) const
{
    if (CurveModeShared::LocalOffset(m_originPosition, source, north, east))
        return true;
    DebugHistoryLog(Log(), "DSGCV015");
    return false;
}

// Scales the spacing by the mean of two roll cosines, so that passes on a side slope keep their
// distance over the ground. With 10000 and cosines 0.98 and 0.96 the result is 9700. A cosine of
// zero, below zero or above one counts as level ground.
double CurvedTrackTask::SlopeCorrectedSpacing(double spacing, float a, float b)
{
    if (a > 1.0f || a <= 0.0f)
        a = 1.0f;
    if (b > 1.0f || b <= 0.0f)
        b = 1.0f;
    return (static_cast<double>(a) + static_cast<double>(b)) * 0.5 * spacing;
}

// Handles one fix and returns whether there is a track to guide on. GetCalculation must not be
// null here, as it is dereferenced unchecked. A closed store or a position that can't be placed in
// the local frame ends the fix before anything is followed or recorded.
bool CurvedTrackTask::DetermineTrack()
{
    TrackAndErrorData& data = *GetCalculation();
    const GPSPosition& position = *data.GetCurrentPosition();
    if (m_recordInterfaceReady != 1 || !ToLocal(position, m_positionNorth, m_positionEast))
        return false;
    // Only the change onto the navigator's end extension triggers the build, so a failed attempt
    // isn't repeated while the vehicle stays on that segment.
    if (m_currentSegmentId == kEndExtension && m_previousSegmentId != kEndExtension)
        EnterExtensionNavigation();
    // The exit was noticed on the previous fix. It is handled before the segment test below
    // because it puts a segment of the field's track into m_currentSegmentId.
    if (m_atExtensionExit != 0)
        SetupNavigationForEnteringField();

    DebugHistoryLog(Perf(), "CrvTT, Calculated origin to GPS");
    float heading = 0.0f;
    position.GetHeading(heading);
    // Set before the search and the navigator, which both read the spacing back from the data.
    data.SetTrackSpacing(SlopeCorrectedSpacing(m_trackSpacing, RollAngleCosine, m_currentSegment.GetRollCosine()));

    bool answer = false;
    bool navigate = true;
    if (m_currentSegmentId == kNoSegment) {
        DebugHistoryLog(Perf(), "CrvTT, FindClosestSegment Before");
        CurvedTrackLineSegment found;
        if (m_search.Search(m_positionNorth, m_positionEast, data.GetTrackSpacing(), heading, found)) {
            DebugHistoryLog(Perf(), "CrvTT, FindClosestSegment Succeeded");
            m_currentSegmentId = found.GetId();
            // 1 follows the segment's own direction, -1 runs against it.
            m_direction = IsOppositeHeading(heading, found.GetHeading()) ? -1 : 1;
            m_lastGear = static_cast<std::int32_t>(GetGear());
            DebugHistoryLog(Log(), "DSGCV008, %u, %i", static_cast<std::uint32_t>(m_currentSegmentId),
                            static_cast<int>(m_direction));
            // Tells NavigateStoredTrack that the direction is fresh: it must not be turned round
            // on this fix, and the line must be set even if the segment doesn't change.
            m_justFound = 1;
            if (m_curvedParent != nullptr)
                m_curvedParent->ResetAlternateHistory(true);
            answer = true;
        } else {
            DebugHistoryLog(Perf(), "CrvTT, FindClosestSegment Failed");
            // Only navigation is skipped. Recording below still runs, otherwise the first pass of
            // an empty field could never be recorded.
            navigate = false;
        }
    }
    if (navigate)
        NavigateStoredTrack(heading, answer);

    const std::uint32_t recording = m_recorder.GetRecordState();
    if (recording == RecordCurvedTrack::RECORD_PAUSED || recording == RecordCurvedTrack::RECORD_ON)
        RecordFix();
    m_justFound = 0;
    return answer;
}

// Advances along the held segment and writes curvature, corrections and line into the data. Each
// way out sets answer, so it overrides what the search left there.
void CurvedTrackTask::NavigateStoredTrack(float heading, bool& answer)
{
    TrackAndErrorData& data = *GetCalculation();
    DebugHistoryLog(Perf(), "CrvTT, Navigator - Before");
    const auto gear = static_cast<std::int32_t>(GetGear());
    // A heading against the segment turns the direction round only if the gear changed or the last
    // step stayed on the same segment. Just after moving to another segment, an opposite heading
    // alone is not enough.
    if (m_justFound == 0 && IsOppositeHeading(heading, m_currentSegment.GetHeading()) &&
        (m_lastGear != gear || m_previousSegmentId == m_currentSegmentId)) {
        m_navigator.SetCurvatureOption(1);
        m_direction = m_direction == 1 ? -1 : 1;
        m_navigator.RequestReverse();
        if (m_lastGear != gear)
            DebugHistoryLog(Log(), "DSGCV009, %i", static_cast<int>(m_direction));
        else
            DebugHistoryLog(Log(), "DSGCV009, same segment %i", static_cast<int>(m_direction));
    }
    // Kept before Navigate replaces the id; the exit test below and the next fix's turn-round test
    // both need it.
    m_previousSegmentId = m_currentSegmentId;
    auto id = static_cast<std::uint32_t>(m_currentSegmentId);
    bool endFlag = false;
    const bool changed =
        m_navigator.Navigate(data.GetTrackSpacing(), m_direction, m_positionNorth, m_positionEast, id, m_justFound != 0,
                             VehicleSpeed, m_offsetPasses, m_recorder.GetRecordState() != 0, endFlag);
    m_currentSegmentId = static_cast<std::int32_t>(id);
    m_lastGear = gear;
    if (endFlag)
        m_atExtensionExit = IsAtExtensionExit(m_previousSegmentId) ? 1 : 0;
    if (m_atExtensionExit != 0) {
        // Holds the last extension segment for this fix and still reports a track, so guidance
        // isn't interrupted. The next DetermineTrack makes the move into the field.
        m_currentSegmentId = m_previousSegmentId;
        answer = true;
        return;
    }
    if (m_currentSegmentId == kNoSegment) {
        DebugHistoryLog(Perf(), "CrvTT, Navigator - Failed");
        DebugHistoryLog(Log(), "DSGCV010");
        // Clearing the segment sends the next fix back to the search.
        ResetTrack();
        answer = false;
        return;
    }
    DebugHistoryLog(Perf(), "CrvTT, Navigator - Succeeded");
    data.SetCurvature(m_navigator.GetCurvature());
    data.SetLateralCorrection(m_navigator.GetCurvatureOffset());
    data.SetHeadingCorrection(m_navigator.GetCurvatureHeadingChange());
    answer = true;
    // Within one segment the line stays the same, so it is rebuilt only on a change or a fresh
    // find.
    if (changed || m_justFound != 0) {
        SetTrackLineFromSegment();
        if (m_currentSegmentId != kConnector && m_currentSegmentId != kEndExtension)
            m_search.SetLastNavigatedSegment(static_cast<std::uint32_t>(m_currentSegmentId));
    }
}

void CurvedTrackTask::RecordFix()
{
    DebugHistoryLog(Perf(), "CrvTT, RecordTrack - Before");
    double along = 0.0, cross = 0.0;
    // The on-line mark is set once steering is engaged and the cross distance is below the
    // threshold. It then holds even if the vehicle drifts off, until steering is released.
    if (IsSteeringActive() && m_onLineRecording == 0 &&
        m_currentSegment.ProjectPoint(m_positionNorth, m_positionEast, along, cross) &&
        OnLineThreshold() > std::fabs(cross)) {
        DebugHistoryLog(Log(), "DSGCV011");
        m_onLineRecording = 1;
    }
    if (!IsSteeringActive() && m_onLineRecording != 0) {
        DebugHistoryLog(Log(), "DSGCV012");
        m_onLineRecording = 0;
    }
    GPSPosition recording(GPSPosition::UNITS_MILLIMETRES);
    if (m_curvedParent != nullptr)
        m_curvedParent->GetGuidancePosition(recording, true);
    double north = 0.0, east = 0.0;
    if (!ToLocal(recording, north, east))
        return;
    // Both offsets are passed by reference, so implement guidance can replace the machine's point
    // before it is recorded.
    if (m_curvedParent != nullptr)
        m_curvedParent->GetImplementLocalOffsets(north, east);
    const std::uint32_t count = m_recorder.AddPoint(m_pointCount, north, east, m_onLineRecording, RollAngleCosine,
                                                    &m_navigator.GetCurvatureCalculator(), 0);
    DebugHistoryLog(Perf(), "CrvTT, RecordTrack - After");
    // The recorder decides whether the fix becomes a point. An unchanged count means none was
    // stored, and publishing is spared.
    if (count != m_pointCount) {
        DebugHistoryLog(Perf(), "CrvTT, RecordTrack - After added point");
        m_pointCount = count;
        PublishPredictedSegments(false);
    }
}

bool CurvedTrackTask::CheckTrack()
{
    TrackAndErrorData* data = GetCalculation();
    if (data == nullptr)
        return false;
    if (!m_originPosition.IsLatLonSet() || m_currentSegmentId == kNoSegment) {
        data->SetCurvatureValid(0);
        data->SetOnLine(0);
        return false;
    }
    data->SetCurvatureValid(1);
    // Cleared as well as set: a flag that only ever went up would call the
    // vehicle on its track long after it had left it.
    data->UpdateOnLine(kOnTrackFactor);
    return true;
}

bool CurvedTrackTask::SetTrackLineFromSegment()
{
    if (m_currentSegmentId == kNoSegment)
        return false;
    // The navigator owns the segment being followed; this copy is what shifts, slope correction
    // and recording use until the next call.
    m_currentSegment = m_navigator.GetCurrentSegment();
    GPSPosition origin(GPSPosition::UNITS_MILLIMETRES);
    return CurveModeShared::SetLineFromSegment(*GetCalculation(), m_currentSegment, m_origin, origin, Log());
}

// ---- The field's track -------------------------------------------------------

bool CurvedTrackTask::SetupRecordInterface(bool report)
{
    // Opening twice is refused, so callers may ask whenever they need the store. A quiet failure
    // leaves the ready flag at 0, and the start of recording tries again with a position.
    if (AppsDataNotSafeFlag != 0 || m_recordInterfaceReady == 1)
        return false;
    double latitude = kNoOrigin, longitude = kNoOrigin;
    if (report) {
        const GPSPosition* position = GetCalculation()->GetCurrentPosition();
        double lat = 0.0, lon = 0.0;
        // Latitude and longitude are taken together or not at all; a half-valid pair would place
        // the origin wrongly.
        if (position->GetLatitude(lat) && position->GetLongitude(lon)) {
            latitude = lat;
            longitude = lon;
        }
    }
    const bool opened = m_recordedData.Initialize(m_fieldTag, kReserved, latitude, longitude);
    if (opened) {
        m_recordInterfaceReady = 1;
        LoadOrigin();
        m_recordedData.GetPointCount(m_pointCount);
    } else if (report) {
        DebugHistoryLog(Log(), "SetupRecordInterface: could not setup record interface - FAIL");
        DebugHistoryLog(DebugHistorySevereLog(), "TrackAndError: could not setup record interface - FAIL");
    }
    SendCurvedTrackData(m_origin, 1);
    PublishPredictedSegments(true);
    return opened;
}

void CurvedTrackTask::LoadOrigin()
{
    CurveModeShared::LoadOrigin(m_recordedData, m_origin, m_originPosition, Log());
    GiveOriginToCurvedPath();
}

// Passes the origin on only if the current path is a curved one. It runs after the origin is
// loaded, shifted or cleared of its offsets.
void CurvedTrackTask::GiveOriginToCurvedPath()
{
    PathBase* path = GetCurrentPath();
    if (path != nullptr && path->GetPathType() == PATH_CURVED)
        path->SetReferencePosition(m_originPosition);
}

void CurvedTrackTask::ChangeField(const BDC_ERID& tag, bool force)
{
    if (tag == m_fieldTag && !force)
        return;
    DebugHistoryLog(Log(), "DSGCV022");
    Reset();
    m_fieldTag = tag;
    SetupRecordInterface(false);
    SendBooleanMessage(CLIENT_BUSINESS_LOGIC, MT_ALARM_CT_DATA_EXIST, m_pointCount > 0);
}

void CurvedTrackTask::Reset()
{
    // The field is saved before its store is released and before the counters are cleared. The
    // recorder, search and navigator state goes too, since their ids refer to points of the old
    // field.
    m_recordedData.SaveField();
    m_recordedData.Release();
    GetCalculation()->Reset();
    m_recorder.Reset();
    m_search.ResetSearch();
    m_navigator.ResetNavigator();
    m_originPosition.Invalidate();
    m_origin.Reset();
    m_currentSegment.Reset();
    m_currentSegmentId = kNoSegment;
    m_previousSegmentId = kNoSegment;
    m_pointCount = 0;
    m_positionNorth = 0.0;
    m_positionEast = 0.0;
    m_predicted.Clear();
    m_extensionSegments.Clear();
    m_predictedUpdateFlag = 1;
    PublishPredictedSegments(true);
    m_fieldTag = BDC_ERID{};
    m_recordInterfaceReady = 0;
    m_onLineRecording = 0;
    // Returns at once if no extension is active; otherwise it also points search and navigator
    // back to the field's store.
    ExitExtensionMode();
}

// Drops the followed segment and the guidance values but leaves the stored points, origin and
// recorder alone, so the next fix can search the same field again.
void CurvedTrackTask::ResetTrack()
{
    m_currentSegmentId = kNoSegment;
    m_predicted.Clear();
    TrackAndErrorData& data = *GetCalculation();
    data.SetLine(ABLine{});
    // Takes back the last slope correction, which belonged to the dropped segment.
    data.SetTrackSpacing(m_trackSpacing);
    data.SetCurvature(0.0f);
    data.SetLateralCorrection(0.0);
    data.SetHeadingCorrection(0.0);
    data.SetOnLine(0);
    if (m_extensionActive == 0)
        data.ClearFixedTrackNumber();
    m_onLineRecording = 0;
    m_currentSegment.Reset();
    m_navigator.SetCurvatureOption(1);
}

int CurvedTrackTask::PublishPredictedSegments(bool refresh)
{
    GuidanceCurvedPredictedSegments* object =
        m_curvedParent != nullptr ? m_curvedParent->GetCurvedPredictedSegmentsObject() : nullptr;
    if (object == nullptr)
        return 0;
    {
        // The inner block ends the writer's life before the object is sent.
        GuidanceCurvedPredictedSegmentsWriter writer(object);
        CurveModeShared::WritePredictedSegments(writer, m_predicted, kMaxPublishedPredicted);
        // The smallest of the declared count, the segments really held and the published maximum,
        // so neither the list nor the object is overrun: a count of 70 with 65 segments publishes
        // 60.
        const std::uint32_t extension =
            std::min<std::uint32_t>({m_extensionSegments.count,
                                     static_cast<std::uint32_t>(m_extensionSegments.segments.Size()),
                                     kMaxPublishedExtension});
        std::uint32_t i = 0;
        for (const CurvedTrackLineSegment& segment : m_extensionSegments.segments.Items()) {
            if (i >= extension)
                break;
            writer.SetExtensionSegment(i++, &segment);
        }
        writer.SetNumExtensionSegments(static_cast<std::uint8_t>(extension));
        GPSPosition origin(GPSPosition::UNITS_MILLIMETRES);
        m_origin.ToGeographic(origin);
        writer.SetCurvedOrigin(origin);
        writer.SetCurvedTrackRecordedData(&m_recordedData);
        writer.SetRefreshRecordedPath(refresh ? 1 : 0);
        writer.SetNumRecordedPoints(m_pointCount);
        writer.SetFieldTag(m_fieldTag);
        writer.SetCurvedTrackUpdateFlag(m_predictedUpdateFlag);
    }
    if (CurveModeShared::SendPredictedSegments(*this, *object, Log()) == 0)
        return 0;
    m_predictedUpdateFlag = 0;
    return 1;
}
