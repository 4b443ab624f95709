/*
 * Runs the guidance mapping task: it takes messages from one queue and turns them into map layers,
 * vehicle icon poses, coverage and small status messages. ProcessMessage looks up the type in
 * kHandlers, checks the size and calls the handler, which stores what it read in members that
 * later handlers build on. The tracking mode decides which track object m_currentTrack points to
 * and which stored line, curve or circle is used. Track data messages drive the rest: they move
 * the vehicle, continue curve drawing and update the turning view and the heading arrow.
 * InitializeTask has to create the layers before messages can draw anything.
 */
#include "MappingSupport/GuidanceMappingSupport.hpp"

#include <cmath>
#include <cstring>

#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "GuidanceData/MessageField.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/SyncComponent.hpp"
#include "MapLoggingDataObjects/MapLoggingIds.hpp"
#include "MapLoggingDataObjects/MapLoggingPointDataObjectReader.hpp"
#include "MappingEngineProxy/MappingEngineProxyAPI.hpp"
#include "MappingSupport/MappingSupportLog.hpp"
#include "MappingSupport/MappingSupportMessages.hpp"
#include "MappingUtilities/MapCoordinates.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "TimerService/TimerService.hpp"
#include "TrackAndError/GuidanceMappingTrackZero.hpp"
#include "TrackAndError/GuidanceTrackDataReader.hpp"

namespace {

constexpr std::uint16_t kTaskRow = 3600;
constexpr std::int32_t kQueueDepth = 75;
// As large as the largest minimum size in kHandlers; a handler for a longer message needs this
// raised as well.
constexpr std::int32_t kMaxMessageSize = 64;
// Upper limit for one status send, and so for how long each send can hold up the handling of the
// queue.
constexpr std::int32_t kSendTimeoutMs = 300;
// Grid spacing in metres until HandleTrackSpacing receives a positive value.
constexpr float kDefaultGridSize = 9.144f;

DebugHistory* Log() { return &GuidanceMappingLog(); }
DebugHistory* Periodic() { return &GuidanceMappingPeriodicLog(); }

void LogValue(DebugHistory* history, const char* text, double value)
{
    DebugHistoryLog(history, text, DoubleIntegerPart(value), DoubleFractionE7(value));
}

bool WaitForBits(CompMask_T bits, std::uint32_t flag)
{
    return SyncComponent::WaitOnSyncFlag(CompMaskLow(bits), CompMaskHigh(bits), flag, -1);
}

// The task object lives on the stack of its own task, so it is built, used and destroyed there.
void MappingSupportTaskEntry(void*)
{
    GuidanceMappingSupport task;
    task.Run();
}

// What the task tells the user interface and the vehicle gateway: one byte.
struct BooleanMessage {
    IPCMessageHeader Header;
    std::uint8_t Value;
    // Cleared along with the rest in SendBoolean, so no leftover stack bytes are sent.
    std::uint8_t Unset[3];
};
// The layout is shared with the receivers: a 20-byte header, the value right behind it and padding
// up to 24. A change in the header that moves the value stops the build here.
static_assert(sizeof(BooleanMessage) == 24);
static_assert(offsetof(BooleanMessage, Value) == 20);

// A data object update whose object pointer is null carries nothing to read.
bool CarriesObject(const IPCMessage& m) { return At<void*>(m, offsetof(IPCDataObjectUpdateMessage, DataObject)) != nullptr; }

// Smallest size accepted for object updates. It covers the DataObject pointer, so CarriesObject
// can read it without a further size test.
constexpr std::uint32_t kUpdateSize = sizeof(IPCDataObjectUpdateMessage);

}  // namespace

// The enabled flag is set before the task is spawned, so the component is already marked when the
// task begins to run. A null result from the spawn is reported as SC_FAIL.
std::uint32_t GuidanceMappingSupportSpawn()
{
    SyncComponent::SetSyncFlag(CompMaskLow(COMP_GUID_MAPPING_SUPPORT), CompMaskHigh(COMP_GUID_MAPPING_SUPPORT),
                               SYNC_FLAG_ENABLED);
    return TaskDBSpawnTask(TASKDB_GROUP_APPLICATION, kTaskRow, TASKDB_NO_INDEX, &MappingSupportTaskEntry, 1,
                           nullptr) != nullptr
               ? SC_SUCCESS
               : SC_FAIL;
}

GuidanceMappingSupport::GuidanceMappingSupport()
    : IPCAppsDataStatusTaskBase(COMP_GUID_MAPPING_SUPPORT, kQueueDepth, 0, "GdMapSupportQ", -1, kMaxMessageSize),
      m_ownUiClient(kUIKX3TaskQueueId),
      m_ownNetworkAccessClient(kNetworkAccessQueueId)
{
    // Called for their effect only; the returned logs are not used here.
    GuidanceMappingLog();
    GuidanceMappingPeriodicLog();
}

// Both pointers stay null when there was no mapping API, hence the two tests. The grid is the one
// layer created directly by this class; the others are created through the track, icon and
// coverage objects.
GuidanceMappingSupport::~GuidanceMappingSupport()
{
    if (m_api != nullptr && m_gridLayer != nullptr)
        m_api->DeleteLayer(m_gridLayer);
}

// A null argument selects the task's own client, so the senders can use both pointers without
// testing them.
void GuidanceMappingSupport::SetClients(IClientAssociation* ui, IClientAssociation* networkAccess)
{
    m_uiClient = ui != nullptr ? ui : &m_ownUiClient;
    m_networkAccessClient = networkAccess != nullptr ? networkAccess : &m_ownNetworkAccessClient;
}

// ---- Life cycle ----

std::uint32_t GuidanceMappingSupport::InitializeTask()
{
    // Waits for track and error and the display services to be initialised, since the steps below
    // rely on the mapping API and the handlers on track and error's data.
    WaitForBits(COMP_GUID_TRACK_AND_ERROR_MAIN | COMP_DISPLAY_SERVICES, SYNC_FLAG_INITIALIZED);
    const std::uint32_t status = IPCAppsDataStatusTaskBase::InitializeTask();
    RegisterForCommonDataUpdates("FdMapLoggingQ", MT_POINT_DATA, 0);
    DebugHistoryLog(Log(), "Initialize()");
    MappingEngineProxyAPI* api = MappingEngineProxyAPI::GetInstance();
    // A missing API is logged but does not stop the task: CreateLayers returns early, the layers
    // stay null and messages are still handled.
    if (api == nullptr)
        DebugHistoryLog(Log(), "Initialize: SEVERE - no mapping API!!!");
    CreateLayers(api);
    // Binds the timer to this task's queue, so that its expiry arrives as MT_TIMER_EXPIRED and is
    // handled in turn with the other messages, without locking.
    BindHeadingArrowTimer(GetQueueId());
    return status;
}

void GuidanceMappingSupport::CreateLayers(MappingEngineProxyAPI* api)
{
    m_api = api;
    if (api == nullptr)
        return;
    m_gridLayer = api->CreateGridLayer(kDefaultGridSize, 1.0f, 0.0f, 0.0f, "GuidanceGridLayer");
    m_straightTrack.CreateLayers(api);
    m_curvedTrack.CreateLayers(api);
    m_circleTrack.CreateLayers(api);
    m_machineIcon.CreateLayers(api);
    m_coverage.Initialize(api);
}

void GuidanceMappingSupport::Start()
{
    // Initialised is not enough here: the task starts only when the components it depends on
    // report that they are running.
    WaitForBits(COMP_GUID_TRACK_AND_ERROR_MAIN | COMP_DISPLAY_SERVICES, SYNC_FLAG_RUNNING);
    IPCAppsDataStatusTaskBase::Start();
    DebugHistoryLog(Log(), "Start()");
    m_recordingOn = false;
}

void GuidanceMappingSupport::Stop()
{
    DebugHistoryLog(Log(), "Stop()");
    IPCAppsDataStatusTaskBase::Stop();
}

void GuidanceMappingSupport::Quit() { IPCAppsDataStatusTaskBase::Quit(); }

// Coverage is saved before the base class deals with the notice. The watchdog is reset on both
// sides of the save, so the time the save takes is not added to that of the steps around it.
void GuidanceMappingSupport::AppsDataIsNotSafeToUse()
{
    SysMgrResetWatchdog(3);
    m_coverage.SaveCoverage();
    SysMgrResetWatchdog(3);
    IPCAppsDataStatusTaskBase::AppsDataIsNotSafeToUse();
}

// ---- Dispatch ----

const GuidanceMappingSupport::Handler GuidanceMappingSupport::kHandlers[] = {
    {MT_CURVED_TRACK_RECORD_STATUS, "MT_CURVED_TRACK_RECORD_STATUS", true, 24,
     &GuidanceMappingSupport::HandleCurvedTrackRecordStatus},
    {MT_GUIDANCE_MAPPING_LINESTYLE, "MT_GUIDANCE_MAPPING_LINESTYLE", true, 32,
     &GuidanceMappingSupport::HandleLineStyle},
    {MT_GUIDANCE_MAPPING_AB_LINE_TRACK_0, "MT_GUIDANCE_MAPPING_AB_LINE_TRACK_0", false, kUpdateSize,
     &GuidanceMappingSupport::HandleABLineTrackZero},
    {MT_GUIDANCE_CURVED_PREDICTED_SEGMENTS, "MT_GUIDANCE_CURVED_PREDICTED_SEGMENTS", true, kUpdateSize,
     &GuidanceMappingSupport::HandleCurvedPredictedSegments},
    {MT_GUIDANCE_TRACK_DATA, "MT_GUIDANCE_TRACK_DATA", true, kUpdateSize, &GuidanceMappingSupport::HandleTrackData},
    {MT_GUIDANCE_TRACKING_MODE, "MT_GUIDANCE_TRACKING_MODE", false, 24,
     &GuidanceMappingSupport::HandleTrackingModeMessage},
    {MT_TRACK_SPACING, "MT_TRACK_SPACING", false, 32, &GuidanceMappingSupport::HandleTrackSpacing},
    {MT_FIELD_TAGID, "MT_FIELD_TAGID", false, 36, &GuidanceMappingSupport::HandleFieldTagId},
    {MT_UI_TURNING_VIEW_CANCEL, "MT_UI_TURNING_VIEW_CANCEL", false, 21,
     &GuidanceMappingSupport::HandleTurningViewCancel},
    {MT_UI_TURNING_VIEW_ENABLE, "MT_UI_TURNING_VIEW_ENABLE", false, 21,
     &GuidanceMappingSupport::HandleTurningViewEnable},
    {MT_UI_HEADING_ARROW_ENABLE, "MT_UI_HEADING_ARROW_ENABLE", false, 21,
     &GuidanceMappingSupport::HandleSetHeadingArrowEnable},
    {MT_IMPLEMENT_WIDTH, "MT_IMPLEMENT_WIDTH", false, 32, &GuidanceMappingSupport::HandleImplementWidth},
    {MT_GUIDANCE_GPS_STATE, "MT_GUIDANCE_GPS_STATE", false, 21, &GuidanceMappingSupport::HandleGPSState},
    {MT_CIRCLE_CENTER_SAVE, "MT_CIRCLE_CENTER_SAVE", false, 52, &GuidanceMappingSupport::HandleCircleCenter},
    {MT_RADIUS_OFFSET, "MT_RADIUS_OFFSET", false, 32, &GuidanceMappingSupport::HandleRadiusOffset},
    {MT_TIMER_EXPIRED, "MT_TIMER_EXPIRED", false, 24, &GuidanceMappingSupport::HandleTimerExpired},
    {MT_RELOAD_GUIDANCE_LINES, "MT_RELOAD_GUIDANCE_LINES", true, 21,
     &GuidanceMappingSupport::HandleReloadGuidanceLines},
    {MT_MAPPING_CLEAR_SPECIFIC_DATA, "MT_MAPPING_CLEAR_SPECIFIC_DATA", true, 64,
     &GuidanceMappingSupport::HandleCoverageMessage},
    {MT_MAPPING_CLEAR_DATA, "MT_MAPPING_CLEAR_DATA", true, 24, &GuidanceMappingSupport::HandleCoverageMessage},
    {MT_MAPPING_SET_GAI_EFFECT, "MT_MAPPING_SET_GAI_EFFECT", true, 21, &GuidanceMappingSupport::HandleCoverageMessage},
    {MT_POINT_DATA, "MT_POINT_DATA", true, kUpdateSize, &GuidanceMappingSupport::HandlePointData},
};

// Finds the handler by a linear search, where the first matching row counts. Types not in the
// table go to the base class. The counter at the end rises for every message, including unknown
// ones and those ignored as too short.
void GuidanceMappingSupport::ProcessMessage(const IPCMessage& message)
{
    const std::uint32_t type = message.Type();
    const Handler* handler = nullptr;
    for (const Handler& h : kHandlers) {
        if (h.type == type) {
            handler = &h;
            break;
        }
    }
    if (handler == nullptr) {
        DebugHistoryLog(Log(), "ProcessMessage: unknown message received");
        IPCAppsDataStatusTaskBase::ProcessMessage(message);
    } else {
        // Rows marked periodic go to the separate log, which keeps frequent messages out of the
        // main one.
        DebugHistoryLog(handler->periodic ? Periodic() : Log(), "ProcessMessage: %s", handler->name);
        // Every handler reads fixed offsets; a short message would be read
        // past its end.
        if (message.Bytes() == nullptr || message.Size() < handler->minimumSize)
            DebugHistoryLog(Log(), "ProcessMessage: %s is too short (%u bytes), ignored", handler->name,
                            static_cast<std::uint32_t>(message.Size()));
        else
            (this->*handler->handle)(message);
    }
    m_messagesHandled.fetch_add(1);
}

// ---- Senders ----

void GuidanceMappingSupport::SendBoolean(IClientAssociation* client, std::uint32_t type, bool value)
{
    BooleanMessage message;
    // Clears the whole structure first, so header fields that are not set below and the padding
    // are sent as zero.
    std::memset(&message, 0, sizeof message);
    message.Header.MessageType = type;
    message.Header.MessageLength = sizeof message;
    message.Header.TimeStamp = TimerServiceGetTimestamp();
    message.Header.SenderQueueId = GetQueueId();
    message.Value = value ? 1 : 0;
    // A user interface that does not read its queue must not hold up the map.
    const std::uint32_t result = client->SendMessage(&message, kSendTimeoutMs, 0);
    if (result == SC_SUCCESS)
        return;
    // A failed send is only logged, not repeated. The client and type serve to pick the text that
    // names the receiver.
    if (client == m_networkAccessClient)
        DebugHistoryLog(Log(), "SendNetworkAccessBooleanMessage: could not send %d msg to Network Access", type);
    else if (type == MT_ABLINE_LAYER_STATE)
        DebugHistoryLog(Log(), "SendABLineLayerMessage: could not send MT_ABLINE_LAYER_STATE to OSM");
    else
        DebugHistoryLog(Log(), "SendUIBooleanMessage: could not send %d msg to UI Logic", type);
}

void GuidanceMappingSupport::SendUIBooleanMessage(std::uint32_t type, bool value)
{
    DebugHistoryLog(Log(), "SendUIBooleanMessage: msg = %d, value = %d", type, value ? 1 : 0);
    SendBoolean(m_uiClient, type, value);
}

void GuidanceMappingSupport::SendNetworkAccessBooleanMessage(std::uint32_t type, bool value)
{
    DebugHistoryLog(Log(), "SendNetworkAccessBooleanMessage: msg = %d, value = %d", type, value ? 1 : 0);
    SendBoolean(m_networkAccessClient, type, value);
}

void GuidanceMappingSupport::SendABLineLayerMessage(bool value)
{
    DebugHistoryLog(Log(), "SendABLineLayerMessage: ABLineState = %d", value ? 1 : 0);
    SendBoolean(m_uiClient, MT_ABLINE_LAYER_STATE, value);
}

// ---- Tracking mode, lines and settings ----

void GuidanceMappingSupport::HandleTrackingModeMessage(const IPCMessage& m)
{
    HandleTrackingMode(At<std::int32_t>(m, 20));
}

// A new mode drops the state of the old one and picks the track object. The same mode sent again
// skips all that and only passes on the spacing, the field tag and the mode.
void GuidanceMappingSupport::HandleTrackingMode(std::int32_t mode)
{
    if (mode != m_trackingMode) {
        // What was valid for the old mode must not be used in the new one; each flag is set again
        // by the data of its own kind.
        m_abLineValid = false;
        m_curvesSelected = false;
        m_circleValid = false;
        m_trackingMode = mode;
        // Indexed directly by mode, so the order must follow the TRACKING_MODE constants. The
        // range test below has to come before any use of the table.
        static constexpr const char* kNames[] = {
            "HandleTrackingMode: TRACKING_MODE_OFF",          "HandleTrackingMode: TRACKING_MODE_ROW_FINDER",
            "HandleTrackingMode: TRACKING_MODE_STRAIGHT_TRACK", "HandleTrackingMode: TRACKING_MODE_CURVED_TRACK",
            "HandleTrackingMode: TRACKING_MODE_AB_CURVES",    "HandleTrackingMode: TRACKING_MODE_CIRCLE_TRACK",
        };
        if (mode >= TRACKING_MODE_OFF && mode <= TRACKING_MODE_CIRCLE_TRACK) {
            DebugHistoryLog(Log(), kNames[mode]);
            ResetTurningView();
            switch (mode) {
            case TRACKING_MODE_ROW_FINDER:
            case TRACKING_MODE_STRAIGHT_TRACK:
                m_currentTrack = &m_straightTrack;
                break;
            case TRACKING_MODE_CURVED_TRACK:
            case TRACKING_MODE_AB_CURVES:
                m_currentTrack = &m_curvedTrack;
                break;
            case TRACKING_MODE_CIRCLE_TRACK:
                m_currentTrack = &m_circleTrack;
                break;
            // Within the tested range only TRACKING_MODE_OFF gets here. Like the other branches it
            // leaves a real object in m_currentTrack, because other handlers call it without a
            // null test.
            default:
                m_currentTrack = &m_neutralTrack;
                break;
            }
            // Curved data may have arrived before the mode did, so it is drawn now instead of
            // waiting for the next message.
            if (mode == TRACKING_MODE_CURVED_TRACK && m_fieldTag == m_trackAndErrorFieldTag)
                UpdateCurvedDisplay();
        } else {
            DebugHistoryLog(Log(), "HandleTrackingMode: unknown tracking mode");
            m_currentTrack = &m_neutralTrack;
        }
    }
    // HandleTrackSpacing and HandleFieldTagId inform only the track that is current at the time,
    // so a newly chosen one may still hold old values.
    if (m_trackingMode != TRACKING_MODE_OFF) {
        m_currentTrack->SetTrackWidth(m_trackSpacing);
        m_currentTrack->SetFieldTag(m_fieldTag);
        m_turningViewCheck.SetTrackingMode(m_trackingMode);
    }
}

// Network access is told only if the view was on, the user interface in every case. The last sent
// state is set to false as well, so HandleTrackData does not report the same change again. The AB
// line layer is switched off too, so a caller that wants it must switch it on afterwards.
void GuidanceMappingSupport::ResetTurningView()
{
    if (m_turningViewState)
        SendNetworkAccessBooleanMessage(MT_TURNING_VIEW_STATUS, false);
    m_turningViewCheck.Reset();
    m_turningViewState = false;
    SendUIBooleanMessage(MT_UI_TURNING_VIEW_STATE, false);
    m_lastSentTurningViewState = false;
    SendABLineLayerMessage(false);
}

void GuidanceMappingSupport::HandleGPSState(const IPCMessage& m)
{
    // The byte is a valid flag, stored inverted: 0 means that there is no usable GPS.
    m_gpsInvalid = At<std::uint8_t>(m, 20) == 0;
    DebugHistoryLog(Log(), "HandleGPSState:  GPSInvalid = %d", m_gpsInvalid ? 1 : 0);
    ResetTurningView();
    if (m_gpsInvalid) {
        SendABLineLayerMessage(false);
        return;
    }
    const bool lineMode = m_trackingMode == TRACKING_MODE_ROW_FINDER || m_trackingMode == TRACKING_MODE_STRAIGHT_TRACK;
    // ResetTurningView has just switched the line layer off, so a line that is still valid has to
    // be announced again. For the row finder the forced state is also set again after the reset.
    if (lineMode && m_abLineValid) {
        SendABLineLayerMessage(true);
        if (m_trackingMode == TRACKING_MODE_ROW_FINDER)
            m_turningViewCheck.SetForced(true);
    }
}

// Accepts an AB line only in the two line modes. An invalid copy and an invalid line are treated
// alike: both clear m_abLineValid and switch the layer off. The two points are kept in members,
// since HandleReloadGuidanceLines draws from them later.
void GuidanceMappingSupport::HandleABLineTrackZero(const IPCMessage& m)
{
    if (m_trackingMode != TRACKING_MODE_ROW_FINDER && m_trackingMode != TRACKING_MODE_STRAIGHT_TRACK) {
        DebugHistoryLog(Log(), "HandleABLineTrackZero: incorrect tracking mode");
        return;
    }
    if (!CarriesObject(m))
        return;
    bool valid = false;
    {
        GuidanceMappingTrackZeroReader reader(m.Bytes());
        if (!reader.IsValidCopy()) {
            DebugHistoryLog(Log(), "HandleABLineTrackZero: invalid trackZeroReader or not latest copy");
        } else if (!reader.IsLineValid()) {
            DebugHistoryLog(Log(), "HandleABLineTrackZero: invalid ABLine");
        } else {
            m_pointA = reader.GetPointA();
            m_pointB = reader.GetPointB();
            valid = true;
        }
    }
    m_abLineValid = valid;
    if (valid) {
        m_straightTrack.NewABLine(m_pointA, m_pointB);
        // Without GPS the line is stored but not announced; HandleGPSState switches the layer on
        // once GPS is back.
        if (!m_gpsInvalid)
            SendABLineLayerMessage(true);
    } else {
        SendABLineLayerMessage(false);
    }
    if (m_trackingMode == TRACKING_MODE_ROW_FINDER)
        m_turningViewCheck.SetForced(valid);
}

// The message gives millimetres and the members hold metres, so 9144.0 becomes 9.144. Zero,
// negative and NaN values fail the test and leave the old spacing in place, which the log line at
// the end then shows.
void GuidanceMappingSupport::HandleTrackSpacing(const IPCMessage& m)
{
    const double value = At<double>(m, 24);
    if (value > 0.0) {
        m_trackSpacing = value * 0.001;
        m_currentTrack->SetTrackWidth(m_trackSpacing);
        if (m_gridLayer != nullptr && !m_gridLayer->ModifyGrid(static_cast<float>(m_trackSpacing), 1.0f, 0.0f, 0.0f))
            DebugHistoryLog(Log(), "HandleTrackSpacing: could not ModifyGrid");
    } else {
        DebugHistoryLog(Log(), "HandleTrackSpacing: msg value is <= 0.0");
    }
    LogValue(Log(), "HandleTrackSpacing: CurrentTrackSpacing_M = %d.%07u", m_trackSpacing);
}

// Millimetres again: 12000.0 is stored as 12.0 metres. A value that is not positive leaves the
// previous width in use.
void GuidanceMappingSupport::HandleImplementWidth(const IPCMessage& m)
{
    const double value = At<double>(m, 24);
    if (value > 0.0) {
        m_implementWidth = value * 0.001;
        m_machineIcon.SetImplementWidth(m_implementWidth);
    } else {
        DebugHistoryLog(Log(), "HandleImplementWidth: msg value is <= 0.0");
    }
    LogValue(Log(), "HandleImplementWidth: CurrentImplementWidth_M = %d.%07u", m_implementWidth);
}

void GuidanceMappingSupport::HandleFieldTagId(const IPCMessage& m)
{
    m_fieldTag = BDC_ERID(m.Bytes() + 20);
    m_currentTrack->SetFieldTag(m_fieldTag);
    // Curved data for this field may already be stored and was held back by CurvedGateOpen while
    // the tags differed, so it is drawn now.
    if (m_fieldTag == m_trackAndErrorFieldTag)
        UpdateCurvedDisplay();
}

void GuidanceMappingSupport::HandleLineStyle(const IPCMessage& m)
{
    const auto width = At<std::int32_t>(m, 20);
    const auto pattern = At<std::uint32_t>(m, 24);
    const auto colour = At<std::int32_t>(m, 28);
    m_straightTrack.ModifyLineStyle(width, pattern, colour);
    m_curvedTrack.ModifyLineStyle(width, pattern, colour);
}

// Draws the guidance of the current mode again from stored values. A zero byte asks for nothing.
void GuidanceMappingSupport::HandleReloadGuidanceLines(const IPCMessage& m)
{
    if (At<std::uint8_t>(m, 20) == 0)
        return;
    switch (m_trackingMode) {
    case TRACKING_MODE_ROW_FINDER:
    case TRACKING_MODE_STRAIGHT_TRACK:
        if (m_abLineValid) {
            m_straightTrack.NewABLine(m_pointA, m_pointB);
            SendABLineLayerMessage(true);
        }
        break;
    case TRACKING_MODE_CURVED_TRACK:
    case TRACKING_MODE_AB_CURVES:
        m_curvedTrack.AddOrMovePoint(m_curveOriginLatitude, m_curveOriginLongitude, false, true);
        // Nothing is redrawn here: with the index back at zero, the next track data messages read
        // the curve again in steps limited in time.
        CleanupRecordedPath();
        break;
    case TRACKING_MODE_CIRCLE_TRACK:
        m_circleTrack.NewCircle(m_circleCentre, m_radiusOffset, m_radialHeading, true);
        break;
    default:
        break;
    }
}

// Takes a new circle only in circle mode. An unusable centre clears m_circleValid but leaves the
// previously stored centre, offset and heading as they are.
void GuidanceMappingSupport::HandleCircleCenter(const IPCMessage& m)
{
    if (m_trackingMode != TRACKING_MODE_CIRCLE_TRACK)
        return;
    GPSPosition centre;
    centre.SetLatitude(At<double>(m, 24));
    centre.SetLongitude(At<double>(m, 32));
    if (!centre.IsLatLonSet()) {
        m_circleValid = false;
        return;
    }
    m_circleCentre = centre;
    m_radiusOffset = At<double>(m, 40) * 0.001;
    // Changes between degrees clockwise from north and degrees counter-clockwise from east, then
    // into radians. A heading of 0 gives 90 degrees, or about 1.571; 180 gives -90, which wraps to
    // 270, or about 4.712. A single correction in each direction is made, enough for headings from
    // 0 to 360.
    double angle = 90.0 - static_cast<double>(At<float>(m, 48));
    if (angle < 0.0)
        angle += 360.0;
    if (angle >= 360.0)
        angle -= 360.0;
    m_radialHeading = static_cast<float>(angle / GPSPosition::DEGREES_PER_RADIAN);
    m_circleValid = true;
    m_circleTrack.NewCircle(m_circleCentre, m_radiusOffset, m_radialHeading, true);
}

void GuidanceMappingSupport::HandleRadiusOffset(const IPCMessage& m)
{
    if (m_trackingMode != TRACKING_MODE_CIRCLE_TRACK)
        return;
    // Millimetres to metres with the sign kept, so -1500.0 becomes -1.5. Centre and heading are
    // those of the last circle message.
    m_radiusOffset = At<double>(m, 24) * 0.001;
    m_circleTrack.NewCircle(m_circleCentre, m_radiusOffset, m_radialHeading, false);
}

// ---- Coverage and icons ----

void GuidanceMappingSupport::HandleCoverageMessage(const IPCMessage& m) { m_coverage.ProcessMessage(m); }

// The order matters: the icon and the coverage take in the new point first, then the poses are
// sent. AddCoveragePoint is given no data, so it depends on the ProcessMessage call before it.
void GuidanceMappingSupport::HandlePointData(const IPCMessage& m)
{
    if (!CarriesObject(m))
        return;
    m_machineIcon.HandlePointData(m);
    m_coverage.ProcessMessage(m);
    m_machineIcon.SendIconPoses();
    bool mappingActive = false;
    {
        MapLoggingPointDataObjectReader point(m.Bytes());
        // The object is tested for null before its flags are read; a missing object counts as
        // mapping not active.
        mappingActive = point.GetPointObject() != nullptr &&
                        (point.GetPointObject()->GetFlags() & MAP_LOGGING_POINT_MAPPING_ACTIVE) != 0;
    }
    if (mappingActive)
        m_coverage.AddCoveragePoint();
}

// ---- Turning view and heading arrow ----

void GuidanceMappingSupport::HandleTurningViewEnable(const IPCMessage& m)
{
    const std::uint8_t state = At<std::uint8_t>(m, 20);
    DebugHistoryLog(Log(), "HandleTurningViewEnable: msg state = %d", state);
    // Any enable message, even one that disables, lifts an earlier cancel.
    m_turningViewCheck.SetCancelled(false);
    m_turningViewCheck.SetEnabled(state != 0);
}

void GuidanceMappingSupport::HandleTurningViewCancel(const IPCMessage& m)
{
    const std::uint8_t state = At<std::uint8_t>(m, 20);
    DebugHistoryLog(Log(), "HandleTurningViewCancel:  msg state = %d", state);
    if (state == 0)
        return;
    // Both receivers are told at once instead of with the next track data message.
    m_turningViewCheck.SetCancelled(true);
    SendUIBooleanMessage(MT_UI_TURNING_VIEW_STATE, false);
    SendNetworkAccessBooleanMessage(MT_TURNING_VIEW_STATUS, false);
}

void GuidanceMappingSupport::HandleSetHeadingArrowEnable(const IPCMessage& m)
{
    const std::uint8_t state = At<std::uint8_t>(m, 20);
    DebugHistoryLog(Log(), "HandleSetHeadingArrowEnable:  msg state = %d", state);
    m_headingArrowEnabled = state != 0;
    // Hides the arrow straight away: with the arrow disabled, UpdateHeadingArrow ignores its other
    // arguments, stops the timer and returns.
    if (!m_headingArrowEnabled)
        UpdateHeadingArrow(false, 0.0, m_vehicleSpeed);
}

// Only the value 2 means recording. Each message also sets a pulse that stays set until it is
// used: the start pulse by UpdateCurvedFromTrackData for its first live point, the stop pulse by
// the next recorded point sent singly.
void GuidanceMappingSupport::HandleCurvedTrackRecordStatus(const IPCMessage& m)
{
    if (At<std::int32_t>(m, 20) == 2) {
        DebugHistoryLog(Periodic(), "Recording on");
        m_recordingStartedPulse = true;
        m_recordingOn = true;
    } else {
        DebugHistoryLog(Periodic(), "Recording paused or off");
        m_recordingStoppedPulse = true;
        m_recordingOn = false;
    }
}

void GuidanceMappingSupport::HandleTimerExpired(const IPCMessage& m)
{
    // An expiry that belongs to another timer must not hide the arrow.
    if (At<std::uint32_t>(m, TIMER_EXPIRED_TIMER_ID_OFFSET) != kHeadingArrowTimerId)
        return;
    m_debounceCounter = 0;
    StopHeadingArrowVisibleTimer();
    // The one-shot timer is gone from the service once it expired.
    m_headingArrowTimerRunning = false;
    HideHeadingArrow();
}

void GuidanceMappingSupport::HideHeadingArrow() { m_machineIcon.ShowHeadingArrow(false); }

// Decides how the heading arrow looks. A track change shows it at once in the right colour;
// without a change the state goes through the debounce in SetHeadingArrowState. On the line the
// timer runs and later hides the arrow, while off the line the timer is stopped and the arrow
// stays.
void GuidanceMappingSupport::UpdateHeadingArrow(bool trackChanged, double headingError, double speed)
{
    if (!m_headingArrowEnabled) {
        m_debounceCounter = 0;
        StopHeadingArrowVisibleTimer();
        HideHeadingArrow();
        return;
    }
    // Too slow for the heading to mean anything: the timer is left as it is.
    m_headingArrowAllowed = speed >= kHeadingArrowMinimumSpeed;
    // Both limits belong to the line: 0.5 is on it, 0.51 is not.
    const bool onLine = headingError >= -0.5 && headingError <= 0.5;
    if (!trackChanged) {
        SetHeadingArrowState(onLine ? 3 : 4);
        return;
    }
    m_debounceCounter = 0;
    if (onLine) {
        StartHeadingArrowVisibleTimer();
        m_machineIcon.SetHeadingArrowColor(kArrowOnLineColour);
    } else {
        StopHeadingArrowVisibleTimer();
        m_machineIcon.SetHeadingArrowColor(kArrowOffLineColour);
    }
    m_machineIcon.ShowHeadingArrow(true);
}

// States 1 and 2 act at once and show the arrow; 3 and 4 are the debounced on-line and off-line
// states. Any other value hides it.
void GuidanceMappingSupport::SetHeadingArrowState(std::int32_t state)
{
    switch (state) {
    case 1:
    case 2:
        m_debounceCounter = 0;
        if (state == 1)
            StartHeadingArrowVisibleTimer();
        else
            StopHeadingArrowVisibleTimer();
        m_machineIcon.SetHeadingArrowColor(state == 1 ? kArrowOnLineColour : kArrowOffLineColour);
        m_machineIcon.ShowHeadingArrow(true);
        break;
    case 3:
    case 4:
        // The calls up to the limit are only counted and the next one acts. With a limit of 5,
        // five calls change nothing, the sixth sets timer and colour, and counting starts again.
        if (m_debounceCounter < kHeadingArrowDebounce) {
            ++m_debounceCounter;
            break;
        }
        m_debounceCounter = 0;
        if (state == 3)
            StartHeadingArrowVisibleTimer();
        else
            StopHeadingArrowVisibleTimer();
        // Only the colour changes here. An arrow that the timer has hidden stays hidden until a
        // track change shows it again.
        m_machineIcon.SetHeadingArrowColor(state == 3 ? kArrowOnLineColour : kArrowOffLineColour);
        break;
    default:
        m_debounceCounter = 0;
        StopHeadingArrowVisibleTimer();
        HideHeadingArrow();
        break;
    }
}

void GuidanceMappingSupport::StartHeadingArrowVisibleTimer()
{
    if (!m_headingArrowAllowed)
        return;
    DebugHistoryLog(Periodic(), "StartHeadingArrowVisibleTimer");
    // A running timer is not restarted, so repeated calls do not lengthen the time the arrow is
    // visible. The flag is set only if the start succeeded, so a failed start is tried again on
    // the next call.
    if (!m_headingArrowTimerRunning)
        m_headingArrowTimerRunning =
            m_headingArrowTimer.Start(TIMER_ONE_SHOT, kHeadingArrowVisibleMs, kHeadingArrowTimerId) == SC_SUCCESS;
}

void GuidanceMappingSupport::StopHeadingArrowVisibleTimer()
{
    // Below the minimum speed this returns without stopping anything, which is why
    // HandleTimerExpired clears the running flag itself.
    if (!m_headingArrowAllowed)
        return;
    DebugHistoryLog(Periodic(), "StopHeadingArrowVisibleTimer");
    if (m_headingArrowTimerRunning) {
        m_headingArrowTimer.Stop();
        m_headingArrowTimerRunning = false;
    }
}

// ---- Track data ----

void GuidanceMappingSupport::HandleTrackData(const IPCMessage& m)
{
    if (!CarriesObject(m))
        return;
    // These outlive the reader's scope, so that the reader is finished before the drawing and
    // sending below.
    bool readerValid = false;
    bool trackValid = false;
    std::int32_t dataMode = 0;
    {
        GuidanceTrackDataReader reader(m.Bytes());
        readerValid = reader.IsValidCopy();
        if (readerValid) {
            // Gear and position are taken even if the track part is invalid, so the vehicle keeps
            // moving on the map without guidance.
            m_gear = reader.GetGear();
            m_currentPosition = reader.GetPosition();
            dataMode = reader.GetTrackingMode();
            if (reader.GetGuidanceTrackDataValid() != 0) {
                trackValid = true;
                // The old number has to be saved before it is overwritten; the comparison further
                // down detects a track change from the pair.
                m_previousTrackNumber = m_currentTrackNumber;
                m_currentTrackNumber = reader.GetTrackNumber();
                m_headingError = reader.GetHeadingError();
                // The sign is turned for forward travel and turned back in reverse: a reported 0.3
                // is stored as -0.3 going forward and as 0.3 when reversing.
                m_crossTrackError = -reader.GetCrossTrackError();
                if (reader.GetReverse() == 1)
                    m_crossTrackError = -m_crossTrackError;
                m_vehicleSpeed = reader.GetVehicleSpeed();
                m_turningViewCheck.SetNoLine(!reader.IsLineValid());
            } else {
                DebugHistoryLog(Periodic(), "HandleTrackData: invalid track data");
            }
        } else {
            DebugHistoryLog(Periodic(), "HandleTrackData: invalid trackDataReader");
        }
    }

    if (readerValid && m_currentPosition.IsLatLonSet()) {
        const bool reversing = m_gear == 1;
        m_machineIcon.UpdateVehicle(m_currentPosition, reversing);
        m_coverage.SetReversing(reversing);
        // Sent only on a change. The state is worked out further down, so a change found now is
        // reported with the next message that has a valid position.
        if (m_turningViewState != m_lastSentTurningViewState) {
            SendUIBooleanMessage(MT_UI_TURNING_VIEW_STATE, m_turningViewState);
            SendNetworkAccessBooleanMessage(MT_TURNING_VIEW_STATUS, m_turningViewState);
            m_lastSentTurningViewState = m_turningViewState;
        }
        UpdateCurvedFromTrackData();
        DebugHistoryLog(Periodic(), "HandleTrackData: currentGear = %d", m_gear);
    } else if (readerValid) {
        DebugHistoryLog(Periodic(), "HandleTrackData: invalid GPS");
    }

    // Without valid track data the turning view and the arrow are reset and the track number
    // returns to 0. The vehicle and the curves have already been updated above.
    if (!trackValid) {
        m_turningViewCheck.SetCancelled(false);
        m_turningViewCheck.SetActive(false);
        m_debounceCounter = 0;
        m_turningViewState = false;
        m_currentTrackNumber = 0;
        StopHeadingArrowVisibleTimer();
        HideHeadingArrow();
        return;
    }

    m_currentTrack->SetCurrentTrackNumber(m_currentTrackNumber);
    // This looks at the mode carried by the track data, not at m_trackingMode; during a boundary
    // turn the straight line stays where it is.
    if (dataMode != TRACKING_MODE_BOUNDARY_TURN)
        m_straightTrack.SetCurrentLine(m_currentPosition, m_crossTrackError);
    m_turningViewState = m_turningViewCheck.Check(m_headingError);

    // Not being on any track leaves nothing for the arrow to refer to, so it is hidden and its
    // debounce starts anew.
    if (m_currentTrackNumber == TrackMapBase::kNoTrack) {
        m_debounceCounter = 0;
        StopHeadingArrowVisibleTimer();
        HideHeadingArrow();
    } else {
        bool changed = false;
        switch (m_trackingMode) {
        case TRACKING_MODE_STRAIGHT_TRACK:
        case TRACKING_MODE_CIRCLE_TRACK:
            // The first track 0 of a straight line counts as a change, so the
            // arrow shows at once.
            if (m_trackingMode == TRACKING_MODE_STRAIGHT_TRACK && m_currentTrackNumber == 0 && m_firstTrack) {
                m_previousTrackNumber = -1;
                m_firstTrack = false;
            }
            changed = m_currentTrackNumber != m_previousTrackNumber;
            break;
        case TRACKING_MODE_CURVED_TRACK:
        case TRACKING_MODE_AB_CURVES:
            // Curves are not compared by track number: a change is a predicted path being present
            // while no recorded point has been taken yet.
            changed = m_numPredictedSegments > 0 && m_recordedPathIndex == 0;
            break;
        default:
            break;
        }
        UpdateHeadingArrow(changed, m_headingError, m_vehicleSpeed);
    }
    DebugHistoryLog(Periodic(), "HandleTrackData: CurrentTurningView = %d", m_turningViewState ? 1 : 0);
    DebugHistoryLog(Periodic(), "HandleTrackData: CurrentTrackNumber = %d", m_currentTrackNumber);
}
