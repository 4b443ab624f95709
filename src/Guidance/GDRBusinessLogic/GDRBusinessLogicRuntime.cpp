// The business logic task's own work: start-up, the message dispatch, each
// track data, the steering state, its timers, the current setup data, the
// card memory and the saved settings.
#include <cmath>
#include <cstring>

#include "CSDR/CSDRDataObject.hpp"
#include "CSDR/CSDRDataObjectReader.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "GDRBusinessLogic/GDRBusinessLogicTask.hpp"
#include "GuidanceData/MessageField.hpp"
#include "GuidanceData/ABLineMasterReader.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/SyncComponent.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "SpatialCatalog/SpatialCatalogManager.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "TrackAndError/GuidanceTrackDataReader.hpp"

namespace {

// Row of the task database that StartGuidanceBusinessLogicTask spawns the task from.
constexpr std::uint16_t kTaskRow = 1800;
// 0.475 km/h and 31.5 km/h in mm/s, both inclusive.
constexpr double kSlowestSpeed = 131.94444444444443;
constexpr double kFastestSpeed = 8750.0;
// Largest heading error, of either sign, that still counts as in range. The limit itself is in
// range: 80.0 and -80.0 pass, 80.1 does not.
constexpr double kHeadingInRange = 80.0;
// A rate strictly below this raises the frequency fault, and only while a tracking mode is on.
// Exactly 3.0 is accepted.
constexpr float kSlowestGPSRate = 3.0f;
// A working width closer than this (mm) to the one in use is the same width.
constexpr double kWidthTolerance = 0.3048;
constexpr const char* kFrame = "+--------------------------------------+";

DebugHistory* Debug() { return &BusinessLogicDebugLog(); }
DebugHistory* Periodic() { return &BusinessLogicPeriodicLog(); }

void SetBits(CompMask_T bits, std::uint32_t flag)
{
    SyncComponent::SetSyncFlag(CompMaskLow(bits), CompMaskHigh(bits), flag);
}

bool WaitForBits(CompMask_T bits, std::uint32_t flag)
{
    return SyncComponent::WaitOnSyncFlag(CompMaskLow(bits), CompMaskHigh(bits), flag, -1);
}

// The task object is a local of its own thread's entry function, so it lives as long as Run does.
// Nothing may keep a pointer to it after Run returns.
void GuidanceBusinessLogicTaskEntry(void*)
{
    GDRBusinessLogicTask task;
    task.Run();
}

}  // namespace

// The enabled flag is raised before the task is spawned, so the component already counts as
// enabled when its thread begins. A null result from the spawn is turned into SC_FAIL.
std::uint32_t StartGuidanceBusinessLogicTask()
{
    SetBits(COMP_GUID_DATA_RULES, SYNC_FLAG_ENABLED);
    return TaskDBSpawnTask(TASKDB_GROUP_APPLICATION, kTaskRow, TASKDB_NO_INDEX, &GuidanceBusinessLogicTaskEntry, 1,
                           nullptr) != nullptr
               ? SC_SUCCESS
               : SC_FAIL;
}

// ---- Life cycle ----

void GDRBusinessLogicTask::LogFrame(const char* line)
{
    DebugHistoryLog(Debug(), kFrame);
    DebugHistoryLog(Debug(), line);
    DebugHistoryLog(Debug(), kFrame);
}

// The wait comes before any other set-up, so the spatial library and catalog are initialised
// before the base class and the modes are. The status returned is the base class's, kept from
// before the registrations.
std::uint32_t GDRBusinessLogicTask::InitializeTask()
{
    WaitForBits(COMP_SPATIAL_LIBRARY_TASK | COMP_SPATIAL_CATALOG_TASK, SYNC_FLAG_INITIALIZED);
    const std::uint32_t status = IPCAppsDataStatusTaskBase::InitializeTask();
    DebugHistoryLog(Debug(), "+-----------------------------------------+");
    DebugHistoryLog(Debug(), "| Guidance Business Logic Task Initialize |");
    DebugHistoryLog(Debug(), "+-----------------------------------------+");
    // The timers post their expiry to this task's own queue, where it arrives as MT_TIMER_EXPIRED.
    // Expiries are thus handled in turn with the other messages, which is why the running flags
    // need no lock.
    for (NRVTimer* timer : {&m_turnPredictorTimer, &m_noGPSTimer, &m_engagedToneTimer, &m_disengagedToneTimer})
        timer->SetOwnerQueue(GetQueueId());
    RegisterForSimpleData("AcBoundRecordQ", MT_BOUNDARY_DATA_CHANGED, 0);
    RegisterForSimpleData("AcHeadlandAlertQ", MT_UI_HEADLAND_ALERT_DISTANCE, 0);
    RegisterForSimpleData("AcHeadlandAlertQ", MT_UI_HEADLAND_ALERT_COMPLETE, 0);
    RegisterForSimpleData("AcHeadlandAlertQ", MT_UI_HEADLAND_ALERT_TEXT_COLOR, 0);
    RegisterForSimpleData("FileSystem", MT_SYS_MGR_APPSDATA_STATISTICS, 0);
    RegisterForCommonDataUpdates("AcDataRulesQ", MT_COMMON_SETUP_DATA_OBJECT, 0);
    RegisterForCommonDataUpdates("AcBdcSetupQ", MT_BDC_SETUP_DATA, 0);
    m_helmsure.Initialize();
    // This call waits for the setup data tasks to initialise, so the registration below and the
    // end of InitializeTask are held up until they have.
    m_iVRAMode.Initialize();
    RegisterForSimpleData("AcRcSQ", MT_WORK_STATUS, 0);
    return status;
}

void GDRBusinessLogicTask::Start()
{
    // The guidance pages and the spatial services must run before guidance decides anything.
    WaitForBits(COMP_SPATIAL_LIBRARY_TASK | COMP_SPATIAL_CATALOG_TASK | COMP_APPCORE_KX_KX3, SYNC_FLAG_RUNNING);
    IPCAppsDataStatusTaskBase::Start();
    LogFrame("| Guidance Business Logic Task Started |");
    // The flag means that the no-GPS countdown is wanted, not just that the timer is ticking. Stop
    // halts the timer but leaves the flag set, so a later Start arms it again here with the full
    // NO_GPS_MS.
    if (m_noGPSTimerRunning != 0) {
        DebugHistoryLog(Debug(), "HandleGuidanceTrackDataMessage: GPSTimer started");
        m_noGPSTimer.Start(1, NO_GPS_MS, TIMER_NO_GPS);
    }
    // Locks left over from an earlier run are given back here. The steering states are zeroed just
    // below, so no later report would look like the steering leaving Active, which is what
    // normally releases lock 0.
    if (m_lockHeld[0] != 0)
        SendCFFTUnlock(0);
    if (m_lockHeld[1] != 0)
        SendCFFTUnlock(1);
    // With both states at 0, the first report of a different state counts as a change and goes
    // through the whole of HandleRVXStatusMessage.
    m_currentHelmsureState = 0;
    m_previousHelmsureState = 0;
    m_allModes.Start();
    m_helmsure.Start();
    m_adaptiveCurvesMode.Start();
    m_iTrovaMode.Start();
    m_iVRAMode.Start();
}

// Undoes Start from the far end: the modes stopped here go in the reverse of their starting order
// and the base class comes last, where Start had it first. m_noGPSTimerRunning is left as it is
// for the next Start.
void GDRBusinessLogicTask::Stop()
{
    if (m_noGPSTimerRunning != 0)
        m_noGPSTimer.Stop();
    m_iVRAMode.Stop();
    m_adaptiveCurvesMode.Stop();
    m_helmsure.Stop();
    m_allModes.Stop();
    LogFrame("| Guidance Business Logic Task Stopped |");
    IPCAppsDataStatusTaskBase::Stop();
}

void GDRBusinessLogicTask::Quit()
{
    LogFrame("|  Guidance Business Logic Task Quit   |");
    IPCAppsDataStatusTaskBase::Quit();
}

// ---- Dispatch ----

const GDRBusinessLogicTask::Handler GDRBusinessLogicTask::kHandlers[] = {
    {MT_BDC_SETUP_DATA, MT_BDC_SETUP_DATA, nullptr, &GDRBusinessLogicTask::OnSetupData},
    {MT_COMMON_SETUP_DATA_OBJECT, MT_COMMON_SETUP_DATA_OBJECT, "ProcessMessage: MT_COMMON_SETUP_DATA_OBJECT",
     &GDRBusinessLogicTask::OnCurrentSetupData},
    {MT_WORK_STATUS, MT_WORK_STATUS, "ProcessMessage: MT_WORK_STATUS", &GDRBusinessLogicTask::OnWorkStatus},
    {MT_BOUNDARY_DATA_CHANGED, MT_BOUNDARY_DATA_CHANGED, nullptr, &GDRBusinessLogicTask::OnAllModes},
    {MT_AB_LINE_SAVE_STATUS, MT_AB_LINE_SAVE_STATUS, nullptr, &GDRBusinessLogicTask::OnABLineSaveStatus},
    {MT_ACCURACY_BAR_STEP_SIZE, MT_ACCURACY_BAR_STEP_SIZE, nullptr, &GDRBusinessLogicTask::OnLightBar},
    {MT_GDR_UI_UPDATE, MT_GDR_UI_UPDATE, "ProcessMessage: MT_GDR_UI_UPDATE", &GDRBusinessLogicTask::HandleUIEvent},
    {MT_GDR_UI_UPDATE_ROWFINDER_COMP, MT_GDR_UI_UPDATE_IMPLEMENTGUIDANCE_COMP, "ProcessMessage: MT_GDR_UI_UPDATE",
     &GDRBusinessLogicTask::HandleUIEvent},
    {MT_GUIDANCE_TRACK_DATA, MT_GUIDANCE_TRACK_DATA, nullptr, &GDRBusinessLogicTask::OnTrackData},
    {MT_RVX_CAPABILITIES, MT_RVX_SET_STEERING_GAIN_LIMIT, nullptr, &GDRBusinessLogicTask::OnAllModes},
    {MT_RVX_STATUS, MT_RVX_STATUS, "ProcessMessage: MT_RVX_STATUS", &GDRBusinessLogicTask::OnRVXStatus},
    {MT_RVX_TRANSMISSION_MODE, MT_RVX_TRANSMISSION_MODE, nullptr, &GDRBusinessLogicTask::OnAllModes},
    {MT_SHARP_CURVE_STATE, MT_END_OF_PATH_STATE, nullptr, &GDRBusinessLogicTask::OnAllModes},
    {MT_EXTERNAL_LIGHTBAR_STATUS, MT_EXTERNAL_LIGHTBAR_NIGHT_MODE_BALANCE, nullptr, &GDRBusinessLogicTask::OnLightBar},
    {MT_GUIDANCE_CURVED_TRACK_DATA, MT_GUIDANCE_CURVED_TRACK_DATA, "ProcessMessage: MT_GUIDANCE_CURVED_TRACK_DATA",
     &GDRBusinessLogicTask::OnCurvedTrackData},
    {MT_RVX_DEACTIVATION_CODE, MT_RVX_DEACTIVATION_CODE, nullptr, &GDRBusinessLogicTask::OnAllModes},
    {MT_CIRCLE_DEFINITION_STOP_READY, MT_CIRCLE_SAVE_STATUS, nullptr, &GDRBusinessLogicTask::OnCircle},
    {MT_CIRCLE_DATA, MT_CIRCLE_DATA, nullptr, &GDRBusinessLogicTask::OnCircle},
    {MT_UI_HEADLAND_ALERT_DISTANCE, MT_UI_HEADLAND_ALERT_TEXT_COLOR, nullptr, &GDRBusinessLogicTask::OnAllModes},
    {MT_NO_RVX, MT_NO_RVX, "ProcessMessage: MT_NO_RVX", &GDRBusinessLogicTask::OnNoRVX},
    {MT_RVX_SECURITY_ERROR, MT_RVX_COMM_ERROR, nullptr, &GDRBusinessLogicTask::OnAllModes},
    {MT_MULTIPLE_RVX, MT_MULTIPLE_RVX, nullptr, &GDRBusinessLogicTask::OnAllModes},
    {MT_AB_CURVE_CANCEL_ACK, MT_AB_CURVE_CANCEL_ACK, nullptr, &GDRBusinessLogicTask::OnABCurves},
    {MT_AB_CURVE_REMOVE_ACK, MT_AB_CURVE_TOO_FAR, nullptr, &GDRBusinessLogicTask::OnABCurves},
    {MT_AB_CURVE_TRACK_SPACING, MT_AB_CURVE_TRACK_SPACING, nullptr, &GDRBusinessLogicTask::OnABCurves},
    {MT_QJ_SEAT_SWITCH, MT_QJ_HARDWARE_VERSION, nullptr, &GDRBusinessLogicTask::OnHelmsure},
    {MT_QJ_DIRECTION_UNKNOWN_STATUS, MT_QJ_DIRECTION_UNKNOWN_STATUS, nullptr, &GDRBusinessLogicTask::OnHelmsure},
    {MT_QJ_ALLOW_DIRECTION_CHANGE, MT_QJ_ALLOW_DIRECTION_CHANGE, nullptr, &GDRBusinessLogicTask::OnHelmsure},
    {MT_QJU_ENCODER, MT_QJU_STORED_DATA, nullptr, &GDRBusinessLogicTask::OnHelmsure},
    {MT_COMP_QJ_CALIBRATION_COMMAND, MT_COMP_QJ_STORED_DATA, nullptr, &GDRBusinessLogicTask::OnHelmsure},
    {MT_VIVI_STORED_DATA, MT_VIVI_STORED_DATA, nullptr, &GDRBusinessLogicTask::OnHelmsure},
    {MT_MA_RESUME_BTN_PRESSED, MT_MA_VEHICLE_FACILITIES, nullptr, &GDRBusinessLogicTask::OniVRA},
    {MT_MA_FUNCTION_STATEANDEXITCODE, MT_MA_FUNCTION_STATEANDEXITCODE, nullptr, &GDRBusinessLogicTask::OniVRA},
    {MT_MA_STATE_CHANGE, MT_MA_VEHICLE_EXIT_CODE, nullptr, &GDRBusinessLogicTask::OniVRA},
    {MT_IMPLEMENT_RECEIVER_AVAILABILITY, MT_IMPLEMENT_RECEIVER_AVAILABILITY, nullptr, &GDRBusinessLogicTask::OniTrova},
    {MT_ALARM_CT_DATA_EXIST, MT_ALARM_CT_DATA_EXIST, nullptr, &GDRBusinessLogicTask::OnAdaptiveCurves},
    {MT_QJ_ADV_SETTINGS_STORED_DATA_AVAILABLE, MT_QJ_ADV_SETTINGS_STORED_DATA_AVAILABLE, nullptr,
     &GDRBusinessLogicTask::OnAllModes},
    {MT_QJ_ADV_SETTINGS_CHANGED_ACCEPTED, MT_QJ_ADV_SETTINGS_DATA_UPDATE, nullptr, &GDRBusinessLogicTask::OnAllModes},
    {MT_TIMER_EXPIRED, MT_TIMER_EXPIRED, "ProcessMessage: MT_TIMER_EXPIRED", &GDRBusinessLogicTask::OnTimer},
    {MT_SYS_MGR_APPSDATA_STATISTICS, MT_SYS_MGR_APPSDATA_STATISTICS, "ProcessMessage: MT_SYS_MGR_APPSDATA_STATISTICS",
     &GDRBusinessLogicTask::HandleMemoryStatistics},
};

// Finds the handler by walking kHandlers from the top. A row covers a closed range of message
// types and the first match wins, so if two ranges overlap the order of the rows decides. A new
// message type needs a row there, or it falls through to the base class.
void GDRBusinessLogicTask::ProcessMessage(const IPCMessage& message)
{
    const std::uint32_t type = message.Type();
    for (const Handler& handler : kHandlers) {
        if (type >= handler.first && type <= handler.last) {
            if (handler.log != nullptr)
                DebugHistoryLog(Debug(), handler.log);
            (this->*handler.handle)(message);
            // The mode is stored before the count goes up, so a reader that sees the new count
            // also sees the mode as this message left it, or a later one.
            m_published.trackingMode.store(m_trackingMode);
            m_published.messages.fetch_add(1);
            return;
        }
    }
    // Types without a row are logged and left to the base class. They do not raise the published
    // message count.
    DebugHistoryLog(Debug(), "ProcessMessage: unknown message received");
    IPCAppsDataStatusTaskBase::ProcessMessage(message);
}

void GDRBusinessLogicTask::OnSetupData(const IPCMessage& m) { m_iVRAMode.ProcessMessage(m); }

// The task takes over the new setup first, which may also restore the tracking mode. The
// automation therefore evaluates the message with the task's equipment copy and mode already up to
// date.
void GDRBusinessLogicTask::OnCurrentSetupData(const IPCMessage& m)
{
    HandleCurrentSetupData(m);
    m_iVRAMode.ProcessMessage(m);
}

void GDRBusinessLogicTask::OnWorkStatus(const IPCMessage& m)
{
    // The work status is kept whatever the recording mode, because UpdateCurveRecording reads it
    // later. It starts or pauses a recording at once only when recording follows documentation.
    m_workStatus = At<std::uint8_t>(m, 20);
    if (m_adaptiveCurvesMode.GetRecordingMode() == CT_RECORDING_MODE_DOCUMENTATION)
        UpdateCurveRecording();
}

void GDRBusinessLogicTask::OnAllModes(const IPCMessage& m) { m_allModes.ProcessMessage(m); }

// Straight track and row finder both save AB lines and share this message type, so the mode in use
// decides who gets the answer. In another mode the status is dropped.
void GDRBusinessLogicTask::OnABLineSaveStatus(const IPCMessage& m)
{
    if (m_trackingMode == TRACKING_MODE_STRAIGHT_TRACK)
        m_straightMode.ProcessMessage(m);
    else if (m_trackingMode == TRACKING_MODE_ROW_FINDER)
        m_rowFinderMode.ProcessMessage(m);
}

void GDRBusinessLogicTask::OnLightBar(const IPCMessage& m) { m_lightBar.ProcessMessage(m); }

// The automation gets the raw message after the task has finished with it, even when the task's
// handler returned early for a stale copy or a missing position. For a valid copy, HandleTrackData
// has already given it the contents.
void GDRBusinessLogicTask::OnTrackData(const IPCMessage& m)
{
    HandleGuidanceTrackDataMessage(m);
    m_iVRAMode.ProcessMessage(m);
}

void GDRBusinessLogicTask::OnRVXStatus(const IPCMessage& m) { HandleRVXStatusMessage(At<std::uint32_t>(m, 20)); }

// Adaptive curves and AB curves share this type. The byte at offset 56 tells them apart: non-zero
// means adaptive curves.
void GDRBusinessLogicTask::OnCurvedTrackData(const IPCMessage& m)
{
    if (At<std::uint8_t>(m, 56) != 0)
        m_adaptiveCurvesMode.ProcessMessage(m);
    else
        m_abCurvesMode.ProcessMessage(m);
}

void GDRBusinessLogicTask::OnCircle(const IPCMessage& m) { m_circleMode.ProcessMessage(m); }

// The states are zeroed directly instead of through HandleRVXStatusMessage. When a steering unit
// reports again, any state other than 0 is then handled as a change.
void GDRBusinessLogicTask::OnNoRVX(const IPCMessage&)
{
    SendUI_RVXDisconnected();
    m_currentHelmsureState = 0;
    m_previousHelmsureState = 0;
    m_allModes.HandleNoSteeringUnit();
    m_helmsure.HandleNoSteeringUnit();
}

void GDRBusinessLogicTask::OnABCurves(const IPCMessage& m) { m_abCurvesMode.ProcessMessage(m); }
void GDRBusinessLogicTask::OnHelmsure(const IPCMessage& m) { m_helmsure.ProcessMessage(m); }
void GDRBusinessLogicTask::OniVRA(const IPCMessage& m) { m_iVRAMode.ProcessMessage(m); }
void GDRBusinessLogicTask::OniTrova(const IPCMessage& m) { m_iTrovaMode.ProcessMessage(m); }
void GDRBusinessLogicTask::OnAdaptiveCurves(const IPCMessage& m) { m_adaptiveCurvesMode.ProcessMessage(m); }

// Timer ids share one number space. The steering mode is asked first, then the automation, and
// each returns true if the expiry was its own. The task's HandleTimer sees what is left and logs
// an id it does not know.
void GDRBusinessLogicTask::OnTimer(const IPCMessage& m)
{
    const std::uint32_t id = At<std::uint32_t>(m, 20);
    if (!m_helmsure.HandleTimer(id) && !m_iVRAMode.HandleTimer(id))
        HandleTimer(id);
}

// Page events are sorted in two steps. MT_GDR_UI_UPDATE carries an event number that picks the
// receiver, while the component types name their mode directly.
void GDRBusinessLogicTask::HandleUIEvent(const IPCMessage& m)
{
    switch (m.Type()) {
    case MT_GDR_UI_UPDATE: {
        const std::uint32_t event = At<std::uint32_t>(m, 20);
        if (event == UI_TRACKING_MODE) {
            // The page sends the mode as a double. NaN, negative and too large
            // values have no unsigned form: they count as an unknown mode.
            const double value = At<double>(m, 32);
            // NaN fails both comparisons, and the upper bound is 2 to the power 32, so the cast
            // below is defined for whatever passes. The cast drops the fraction: 3.9 becomes mode
            // 3. A value such as -1.0 becomes 0xFFFFFFFF, which SetTrackingMode answers by sending
            // back the mode in use.
            const bool representable = value >= 0.0 && value < 4294967296.0;
            SetTrackingMode(representable ? static_cast<std::uint32_t>(value) : 0xFFFFFFFFu);
        } else if ((event >= 5 && event <= 12) || event == 14 || (event >= 16 && event <= 18) ||
                   (event >= 20 && event <= 25) || event == 40 || event == 62 || event == 63 || event == 139) {
            m_allModes.HandleUIEvent(m);
        } else if (event >= UI_MA_CURRENT_SEQUENCE_TAGID && event <= UI_MA_TECU_STATUS_UPDATE) {
            // The headland-turn automation's own events travel on this type.
            m_iVRAMode.ProcessMessage(m);
        } else {
            DebugHistoryLog(Debug(), "Error: unknown UI event type\n");
        }
        break;
    }
    case MT_GDR_UI_UPDATE_ROWFINDER_COMP: m_rowFinderMode.HandleUIEvent(m); break;
    case MT_GDR_UI_UPDATE_STRAIGHT_COMP: m_straightMode.HandleUIEvent(m); break;
    case MT_GDR_UI_UPDATE_CIRCLE_COMP: m_circleMode.HandleUIEvent(m); break;
    case MT_GDR_UI_UPDATE_ABCURVE_COMP: m_abCurvesMode.HandleUIEvent(m); break;
    case MT_GDR_UI_UPDATE_ADAPTIVECURVE_COMP: m_adaptiveCurvesMode.HandleUIEvent(m); break;
    case MT_GDR_UI_UPDATE_HELMSURE_COMP: m_helmsure.HandleUIEvent(m); break;
    case MT_GDR_UI_UPDATE_MISSIONAUTOMATION_COMP: m_iVRAMode.HandleUIEvent(m); break;
    case MT_GDR_UI_UPDATE_IMPLEMENTGUIDANCE_COMP: m_iTrovaMode.HandleUIEvent(m); break;
    // The dispatch table routes a whole range of component types here, so a type within it that
    // has no case is dropped without a log line.
    default: break;
    }
}

// ---- Track data ----

std::uint32_t GDRBusinessLogicTask::TrackDirection(bool lineComplete, float heading, std::int32_t track)
{
    // 0 stands for no direction: either the line's heading cannot be relied on, or the vehicle is
    // on track 0, which lies on neither side.
    if (!lineComplete || track == 0)
        return 0;
    const bool positive = track > 0;
    // The heading is sorted into four quarters centred on 0, 90, 180 and 270 degrees. The first
    // one wraps around 0, hence the "or". Changing the sign of the track has the same effect as
    // turning the line by 180 degrees: heading 90 with track 3 gives 1, while heading 90 with
    // track -3 and heading 270 with track 3 both give 2. A boundary value belongs to the lower
    // quarter, so 45 is still in the first and 315 in the last.
    if (heading <= 45.0f || heading > 315.0f)
        return positive ? 4 : 3;
    if (heading <= 135.0f)
        return positive ? 1 : 2;
    if (heading <= 225.0f)
        return positive ? 3 : 4;
    return positive ? 2 : 1;
}

// Reports states 13 and 14 on change, comparing with what was last sent. The argument forces state
// 13 only, for when the line or the mode has just changed and the receiver needs a fresh value.
// The heading meter is updated on each call, changed or not.
void GDRBusinessLogicTask::SendHeadingAndLateralStatus(bool always)
{
    m_headingInRange = std::fabs(m_headingError) <= kHeadingInRange ? 1 : 0;
    if (always || m_headingInRange != m_headingInRangeSent) {
        SendGuidanceStatus(13, m_headingInRange);
        m_headingInRangeSent = m_headingInRange;
    }
    UpdateHeadingErrorMeter();
    if (m_lateralErrorValid != m_lateralErrorValidSent) {
        SendGuidanceStatus(14, m_lateralErrorValid);
        m_lateralErrorValidSent = m_lateralErrorValid;
    }
}

void GDRBusinessLogicTask::UpdateHeadingErrorMeter()
{
    // The error enters the history before the extremes are read, so the current value always lies
    // between the minimum and maximum sent with it.
    m_headingErrorHistory.Add(m_headingError);
    SendUI_HeadingErrorMeterUpdate(m_headingError, m_headingErrorHistory.Maximum(), m_headingErrorHistory.Minimum());
}

// The user interface, map support and track and error are told together, so they agree on whether
// GPS is present. It is sent only when an outage is declared or ends, not for each missing
// position.
void GDRBusinessLogicTask::SendGPSStateMessage(bool state)
{
    SendBoolMessage(MT_GUIDANCE_GPS_STATE, state, CLIENT_UI);
    SendBoolMessage(MT_GUIDANCE_GPS_STATE, state, CLIENT_MAP_SUPPORT);
    SendBoolMessage(MT_GUIDANCE_GPS_STATE, state, CLIENT_TRACK_ERROR);
}

void GDRBusinessLogicTask::HandleGuidanceTrackDataMessage(const IPCMessage& m)
{
    GuidanceTrackDataReader reader(m.Bytes());
    // A stale copy changes nothing except the validity shown to the user interface. In particular
    // it does not start the no-GPS countdown, which depends on the position alone.
    if (!reader.IsValidCopy()) {
        DebugHistoryLog(Periodic(), "BL track data IsValidCopy failed");
        // The sent flag limits this to one message per loss, however many bad copies follow.
        if (m_trackDataValidSent != 0) {
            m_trackDataValidSent = 0;
            SendBoolMessage(MT_GPS_TRACK_DATA_VALID, false, CLIENT_UI);
        }
        return;
    }
    // The automation stores the new track data before the task updates its own fields. The
    // UpdateAutomation calls further down then combine these data with the task's GPS and lateral
    // error state, so this has to come first.
    m_iVRAMode.HandleTrackData(reader);
    const GPSPosition local = reader.GetPosition();
    if (!local.IsLatLonSet()) {
        DebugHistoryLog(Periodic(), "BL track data GPS position invalid");
        m_position.Invalidate();
        if (m_trackDataValidSent != 0) {
            m_trackDataValidSent = 0;
            SendBoolMessage(MT_GPS_TRACK_DATA_VALID, false, CLIENT_UI);
        }
        // The countdown starts at the first missing position and is not restarted by the following
        // ones. Otherwise a steady stream of bad positions would keep pushing the expiry back and
        // the outage would never be declared.
        if (m_noGPSTimerRunning == 0) {
            DebugHistoryLog(Debug(), "HandleGuidanceTrackDataMessage: GPSTimer started");
            m_noGPSTimer.Start(1, NO_GPS_MS, TIMER_NO_GPS);
            m_noGPSTimerRunning = 1;
        }
        // The automation looks at its inputs at once rather than after NO_GPS_MS. The grace period
        // applies to m_gpsInvalid and to the messages that depend on it.
        m_iVRAMode.UpdateAutomation();
        m_lightBar.HandleTrackData(0.0, false, false);
        return;
    }

    float heading = 0.0f;
    local.GetHeading(heading);
    m_lastHeading = heading;
    m_lastGear = reader.GetGear();
    if (m_trackDataValidSent == 0) {
        m_trackDataValidSent = 1;
        SendBoolMessage(MT_GPS_TRACK_DATA_VALID, true, CLIENT_UI);
    }
    // These zeros stand when the guidance part of the data is not valid. The track number then
    // drops to 0, which further down counts as a track change and is sent with direction 0.
    std::int32_t track = 0;
    double primaryError = 0.0;
    double alternateError = 0.0;
    if (reader.GetGuidanceTrackDataValid() == 1) {
        track = reader.GetTrackNumber();
        primaryError = reader.GetSignedCrossTrackError();
        alternateError = reader.GetAlternateSignedCrossTrackError();
        m_lateralErrorValid = reader.GetOnLine();
        m_reverseFlag = static_cast<std::uint32_t>(reader.GetReverse());
        m_vehicleSpeed = reader.GetVehicleSpeed();
    } else {
        // Without valid guidance data the speed is taken as 0, which lies below kSlowestSpeed, so
        // state 12 also goes to out of range.
        m_lateralErrorValid = 0;
        m_vehicleSpeed = 0.0;
    }
    // In open-loop implement guidance the light bar shows the alternate cross-track error instead
    // of the primary one. The last argument tells it whether the error is real or just the zero
    // set above.
    m_lightBar.HandleTrackData(m_implementGuidanceMode == IMPLEMENT_MODE_OPEN_LOOP ? alternateError : primaryError, true,
                               reader.GetGuidanceTrackDataValid() == 1);

    if (reader.GetGear() != m_gear) {
        m_gear = reader.GetGear();
        SendGearStatus(m_gear);
        m_iVRAMode.SetGear(m_gear);
    }
    const std::uint8_t lineValid = reader.IsLineValid() ? 1 : 0;
    // A mode change counts even if the line was valid before and after, because the shift status
    // and heading state were sent for the old mode. SetTrackingMode does not touch
    // m_lastTrackedMode, so the first track data after the change triggers this once.
    if (lineValid != m_trackValid || m_trackingMode != m_lastTrackedMode) {
        m_trackValid = lineValid;
        SendShiftStatus(m_trackValid != 0);
        if (m_trackValid != 0 && m_trackingMode != TRACKING_MODE_ROW_FINDER) {
            m_headingError = reader.GetHeadingError();
            SendHeadingAndLateralStatus(true);
        }
        m_lastTrackedMode = m_trackingMode;
    }
    // This must follow the update of m_lateralErrorValid, gear and line validity above, or the
    // automation would decide on the values of the previous track data.
    m_iVRAMode.UpdateAutomation();
    if (m_trackValid != 0 && m_trackingMode != TRACKING_MODE_ROW_FINDER) {
        m_headingError = reader.GetHeadingError();
        SendHeadingAndLateralStatus(false);
    }

    // State 12 tells whether the speed suits guidance and is sent on change only. At 2000 mm/s it
    // is 1, at 100 mm/s it is 0.
    const std::uint8_t speedInRange = m_vehicleSpeed >= kSlowestSpeed && m_vehicleSpeed <= kFastestSpeed ? 1 : 0;
    if (speedInRange != m_speedInRangeSent) {
        SendGuidanceStatus(12, speedInRange);
        m_speedInRangeSent = speedInRange;
    }
    // The built track data carry no receiver software report: that fault stays clear.
    const std::uint8_t oldSoftware = 0;
    // With tracking off the fault is withheld, so a slow receiver is reported on the first track
    // data after a mode is chosen, and the fault is cleared on the first one after tracking goes
    // off.
    const std::uint8_t rateFault = reader.GetGPSFrequency() < kSlowestGPSRate && m_trackingMode != 0 ? 1 : 0;
    m_position = local;
    if (oldSoftware != m_oldReceiverSoftwareShown) {
        m_oldReceiverSoftwareShown = oldSoftware;
        SendUI_FaultMessage(MT_GDR_UI_UPDATE, FAULT_MSG_OLD_SV1_SOFTWARE, oldSoftware);
    }
    if (rateFault != m_gpsRateFaultShown) {
        m_gpsRateFaultShown = rateFault;
        SendUI_FaultMessage(MT_GDR_UI_UPDATE, FAULT_MSG_GPS_INVALID_FREQUENCY, rateFault);
    }

    if (m_position.IsLatLonSet()) {
        // A position that comes back within NO_GPS_MS just cancels the countdown. The outage was
        // never declared, so there is nothing to take back.
        if (m_noGPSTimerRunning != 0) {
            DebugHistoryLog(Debug(), "HandleGuidanceTrackDataMessage: GPSTimer stopped");
            m_noGPSTimer.Stop();
            m_noGPSTimerRunning = 0;
        }
        // m_gpsInvalid is set when the timer expires, so the return of GPS is announced only after
        // its loss was.
        if (m_gpsInvalid != 0) {
            SendGPSStateMessage(true);
            m_gpsInvalid = 0;
            // The flag is cleared just before this call, because the automation evaluates the GPS
            // state the task keeps.
            m_iVRAMode.UpdateAutomation();
            m_adaptiveCurvesMode.HandleGPSRestored();
        }
        // Loss of GPS and RestoreTrackingMode reset the number to 0 through ClearTrackChange. The
        // first track other than 0 after either is therefore sent again, even if the vehicle never
        // left it.
        if (track != m_trackNumber) {
            m_trackNumber = track;
            // Stays false in modes that have no single line heading here, such as the circle. The
            // track number is still sent then, with direction 0.
            bool complete = false;
            float lineHeading = 0.0f;
            if (m_trackingMode == TRACKING_MODE_STRAIGHT_TRACK || m_trackingMode == TRACKING_MODE_ROW_FINDER) {
                ABLineMasterReader line(m_trackingMode == TRACKING_MODE_STRAIGHT_TRACK
                                            ? &m_straightMode.GetMaster()
                                            : &m_rowFinderMode.GetABLineMaster());
                complete = !line.IsChanged();
                lineHeading = line.GetHeading();
            } else if (m_trackingMode == TRACKING_MODE_AB_CURVES) {
                complete = m_abCurvesMode.GetCurveSummary().valid;
                lineHeading = m_abCurvesMode.GetCurveSummary().heading;
            }
            // The direction needs the signed number, so it is worked out before the sign is
            // dropped. Track -3 on a line heading 90 goes out as number 3 with direction 2.
            m_trackDirection = TrackDirection(complete, lineHeading, m_trackNumber);
            // The absolute track number, computed without overflow for the most negative one.
            const std::uint32_t magnitude = m_trackNumber < 0 ? 0u - static_cast<std::uint32_t>(m_trackNumber)
                                                            : static_cast<std::uint32_t>(m_trackNumber);
            SendTrackChangeMessage(magnitude, m_trackDirection);
        }
    }
    if (m_trackingMode == TRACKING_MODE_STRAIGHT_TRACK) {
        double latitude = 0.0;
        double longitude = 0.0;
        m_position.GetLatitude(latitude);
        m_position.GetLongitude(longitude);
        m_straightMode.HandleTrackData(latitude, longitude);
    }
}

// ---- Steering ----

void GDRBusinessLogicTask::HandleRVXStatusMessage(std::uint32_t state)
{
    // A repeated state is ignored, so the lock, tone and recording steps below run on real
    // transitions only.
    if (state == m_currentHelmsureState)
        return;
    DebugHistoryLog(Debug(), "GDRBusinessLogicTask::HandleRVXStatusMessage() - Helmsure state is %s\n",
                    m_names.HelmsureStateName(m_currentHelmsureState));
    m_currentHelmsureState = state;
    SendUI_HelmsureStatusMessage(static_cast<std::uint8_t>(state));
    // SteeringStateChanged ignores its argument and simply steps the state machine. The new state
    // is therefore stored in m_currentHelmsureState before this call.
    m_iVRAMode.SteeringStateChanged(state);
    SendGuidanceStatus(9, state == HELMSURE_ENABLED || state == HELMSURE_ACTIVE ? 1 : 0);
    if (state == HELMSURE_ACTIVE) {
        if (m_previousHelmsureState == HELMSURE_ACTIVE) {
            m_previousHelmsureState = HELMSURE_ACTIVE;
            return;
        }
        // On engagement the setup is locked first. While lock 0 is held, a change of field,
        // working width or implement width raises the setup lock fault.
        SendCFFTLock(0);
        StartToneTimer(true);
        if (m_adaptiveCurvesMode.GetRecordingMode() == CT_RECORDING_MODE_QJ)
            UpdateCurveRecording();
    }
    // Compares with the state before this report, which is why m_previousHelmsureState is updated
    // at the very end. Lock 0 is released before a deferred implement removal is carried out, so
    // that removal runs with the setup free to change.
    if (m_previousHelmsureState == HELMSURE_ACTIVE && state != HELMSURE_ACTIVE) {
        SendCFFTUnlock(0);
        // A removal of the implement selection waited for the steering to let go.
        if (m_iTrovaMode.IsSwitchOffDeferred())
            m_iTrovaMode.HandleSelectionRemoved();
        StartToneTimer(false);
        if (m_adaptiveCurvesMode.GetRecordingMode() == CT_RECORDING_MODE_QJ)
            UpdateCurveRecording();
    }
    m_previousHelmsureState = m_currentHelmsureState;
}

// The fault only informs the operator. HandleCurrentSetupData still takes over and sends the
// changed value.
void GDRBusinessLogicTask::RaiseSetupLockFault() { SendUI_FaultMessage(MT_GDR_UI_UPDATE, FAULT_MSG_CFFTW_ERROR, 1); }

// ---- Timers ----

void GDRBusinessLogicTask::StartSeatSwitchTimer() { m_turnPredictorTimer.Start(1, SEAT_SWITCH_MS, TIMER_SEAT_SWITCH); }
void GDRBusinessLogicTask::StopSeatSwitchTimer() { m_turnPredictorTimer.Stop(); }

void GDRBusinessLogicTask::StartToneTimer(bool engaged)
{
    // Index 0 belongs to the engaged tone and 1 to the disengaged tone, here and in HandleTimer.
    std::uint8_t& running = m_toneTimerRunning[engaged ? 0 : 1];
    // A running delay is not extended. Several changes within TONE_DELAY_MS lead to one tone,
    // chosen by HandleToneTimer from the states at expiry.
    if (running != 0)
        return;
    (engaged ? m_engagedToneTimer : m_disengagedToneTimer)
        .Start(1, TONE_DELAY_MS, engaged ? TIMER_ENGAGED_TONE : TIMER_DISENGAGED_TONE);
    running = 1;
}

// Setting the number to 0 makes the next valid track other than 0 look like a change, so receivers
// get it again after having been told there is none.
void GDRBusinessLogicTask::ClearTrackChange()
{
    m_trackNumber = 0;
    m_trackDirection = 0;
    SendTrackChangeMessage(0, 0);
}

void GDRBusinessLogicTask::HandleTimer(std::uint32_t id)
{
    switch (id) {
    case TIMER_SEAT_SWITCH:
        // The conditions are checked at expiry because they may have changed since the timer was
        // started. The turn predictor is left alone if it is already on, if the headland alert is
        // on or if there is no steering capability.
        if (m_allModes.IsHeadlandAlertOn() || m_allModes.IsTurnPredictorEnabled() || !m_allModes.HasSteeringCapabilities())
            return;
        if (m_trackingMode == TRACKING_MODE_STRAIGHT_TRACK || m_trackingMode == TRACKING_MODE_CIRCLE_TRACK) {
            m_allModes.SetTurnPredictorEnabledState(1);
            SendBoolMessage(MT_TURN_PREDICTOR_ENABLED_STATE, true, CLIENT_TURN_PREDICT);
            SendUI_BoolMessage(MT_GDR_UI_UPDATE_TURNPREDICTOR_COMP, UI_TURN_PREDICTOR_ENABLE, true);
            SendUI_FaultMessage(MT_GDR_UI_UPDATE_TURNPREDICTOR_COMP, FAULT_MSG_TURN_PREDICTOR_ON, 1);
        }
        return;
    case TIMER_NO_GPS:
        DebugHistoryLog(Periodic(), "HandleTimer: NoGPSTimer expired");
        // Cleared so that the next missing position can arm the timer again. If positions stay
        // missing, this branch therefore runs again after a further NO_GPS_MS.
        m_noGPSTimerRunning = 0;
        // Must be set before UpdateAutomation, which reads it, and it also keeps
        // UpdateCurveRecording from starting or pausing a recording during the outage.
        m_gpsInvalid = 1;
        m_iVRAMode.UpdateAutomation();
        m_straightMode.HandleNoGPS();
        m_adaptiveCurvesMode.HandleNoGPS();
        m_abCurvesMode.HandleNoGPS();
        m_circleMode.HandleNoGPS();
        SendGPSStateMessage(false);
        ClearTrackChange();
        return;
    case TIMER_ENGAGED_TONE:
        m_toneTimerRunning[0] = 0;
        HandleToneTimer(true);
        return;
    case TIMER_DISENGAGED_TONE:
        m_toneTimerRunning[1] = 0;
        HandleToneTimer(false);
        return;
    default:
        DebugHistoryLog(Debug(), "Unknown timer event: ID = 0x%x\n", id);
        return;
    }
}

// Chooses the tone after the delay, from the states as they are now and from which tones were
// already given. 8 announces steering, 9 the automation, 10 both at once and 11 a disengagement.
// If steering engages alone, 8 is sent; if the automation becomes active later, its expiry finds
// the steering tone already sent and gives 9.
void GDRBusinessLogicTask::HandleToneTimer(bool engaged)
{
    const bool automationActive = m_iVRAMode.GetState() == MISSIONAUTOMATION_ACTIVE;
    const bool steeringActive = m_currentHelmsureState == HELMSURE_ACTIVE;
    auto yesNo = [](bool b) { return b ? "true" : "false"; };
    if (engaged) {
        if (m_engagedToneSent == 0 && steeringActive) {
            // Steering has just engaged. If the automation is active too and not yet announced,
            // one combined tone covers both, and both flags are set so that neither is announced
            // again.
            if (m_automationToneSent != 0 || !automationActive) {
                SendToneEventMessage(8);
            } else {
                SendToneEventMessage(10);
                m_automationToneSent = 1;
            }
            m_engagedToneSent = 1;
        } else if (m_automationToneSent != 0 || !automationActive) {
            DebugHistoryLog(Debug(),
                            "Error: iVRA/QJ activated timer expired, but no tone to send:iVRA Tone Sent = %s, QJ Tone "
                            "Sent = %s, iVRA State Active = %s, QJ State Active = %s",
                            yesNo(m_automationToneSent != 0), yesNo(m_engagedToneSent != 0), yesNo(automationActive),
                            yesNo(steeringActive));
        } else {
            SendToneEventMessage(9);
            m_automationToneSent = 1;
        }
        return;
    }
    // A flag is cleared only if its function is really inactive now. The one that is still running
    // keeps its flag, so its engaging tone is not repeated.
    if (!steeringActive)
        m_engagedToneSent = 0;
    if (!automationActive)
        m_automationToneSent = 0;
    // Both flags still set means that both functions were engaged again before the delay ran out,
    // so a disengaging tone would be wrong.
    if (m_engagedToneSent != 0 && m_automationToneSent != 0) {
        DebugHistoryLog(Debug(), "Error: iVRA/QJ deactivated timer expired, both are still active");
        return;
    }
    SendToneEventMessage(11);
}

// ---- Tracking mode ----

void GDRBusinessLogicTask::SetTrackingMode(std::uint32_t mode)
{
    // Remembered before the switch changes m_trackingMode, because the steering faults are
    // re-evaluated at the end only when tracking was off before.
    const bool fromOff = m_trackingMode == TRACKING_MODE_OFF;
    if (fromOff) {
        m_allModes.ClearFaultLatches();
        SendGPSTransportModeStatusMessage(0);
    }
    switch (mode) {
    case TRACKING_MODE_OFF:
        m_trackingMode = mode;
        SendTrackingModeMessage(mode);
        SendGPSTransportModeStatusMessage(1);
        break;
    case TRACKING_MODE_ROW_FINDER:
        m_trackingMode = mode;
        SendTrackingModeMessage(mode);
        break;
    case TRACKING_MODE_STRAIGHT_TRACK:
        m_trackingMode = mode;
        SendTrackingModeMessage(mode);
        m_straightMode.Enter();
        break;
    case TRACKING_MODE_CURVED_TRACK:
    case TRACKING_MODE_AB_CURVES:
        m_trackingMode = mode;
        SendTrackingModeMessage(mode);
        // The warning depends on the mode, and UpdateMemoryFaults shows it only when the memory
        // level changes. Entering a curve mode with, say, 4 percent left must therefore raise it
        // here.
        if (m_memoryPercent >= 1 && m_memoryPercent <= 5)
            m_adaptiveCurvesMode.ShowCurvedTrackStorageLowWarning(true);
        // A large shift is not carried into the curve modes; it is reduced to a small one.
        if (m_allModes.GetShiftState() == SHIFT_LARGE)
            m_allModes.SetShiftState(SHIFT_SMALL);
        if (mode == TRACKING_MODE_AB_CURVES)
            m_abCurvesMode.Enter();
        break;
    case TRACKING_MODE_CIRCLE_TRACK:
        m_trackingMode = mode;
        SendTrackingModeMessage(mode);
        m_circleMode.Enter();
        break;
    default:
        // An unknown mode changes nothing. Sending the current mode back brings the page in line
        // with the mode really in use.
        SendTrackingModeMessage(m_trackingMode);
        break;
    }
    if (fromOff)
        m_allModes.UpdateSteeringFaults();
    // The flag is up just for the duration of this step, so the automation can tell a mode change
    // from its other triggers. A step made after it is cleared no longer sees a change.
    m_trackingModeIsChanged = 1;
    m_iVRAMode.TrackingModeChanged(m_trackingMode);
    m_trackingModeIsChanged = 0;
    SendGuidanceStatus(38, m_iVRAMode.ModeSuitsAutomation(m_trackingMode) ? 1 : 0);
}

void GDRBusinessLogicTask::RestoreTrackingMode()
{
    // The first call after a start or after the apps data went away applies the saved mode. Later
    // calls come from a change of field: the mode stays, and straight track, AB curves and circle
    // are entered again for the new field.
    if (m_modeRestored != 0) {
        if (m_trackingMode == TRACKING_MODE_STRAIGHT_TRACK)
            m_straightMode.Enter();
        else if (m_trackingMode == TRACKING_MODE_AB_CURVES)
            m_abCurvesMode.Enter();
        else if (m_trackingMode == TRACKING_MODE_CIRCLE_TRACK)
            m_circleMode.Enter();
    } else {
        SetTrackingMode(m_savedTrackingMode);
        m_modeRestored = 1;
    }
    // Track numbers count from the line in use, so a number from before the restore or field
    // change means nothing now.
    ClearTrackChange();
}

// ---- Current setup data ----

void GDRBusinessLogicTask::SendTrackSpacing(double value)
{
    SendFloat64Message(MT_TRACK_SPACING, value, CLIENT_MAP_SUPPORT);
    SendFloat64Message(MT_TRACK_SPACING, value, CLIENT_TRACK_ERROR);
    SendFloat64Message(MT_TRACK_SPACING, value, CLIENT_TURN_PREDICT);
    m_abCurvesMode.SetImplementTrackSpacing(value);
}

void GDRBusinessLogicTask::HandleCurrentSetupData(const IPCMessage& m)
{
    DebugHistoryLog(Debug(), "CSDR setup data message received\n");
    {
        // A message too short to hold the update structure gives the reader no bytes, instead of
        // letting it read past the end.
        const bool whole = m.Size() >= sizeof(IPCDataObjectUpdateMessage);
        CSDRDataObjectReader reader(whole ? m.Bytes() : nullptr);
        DebugHistoryLog(Debug(), "Attaching CSDR\n");
        // An update that is not of the current setup data leaves the copy as it was.
        const bool readable = dynamic_cast<CSDRDataObject*>(reader.GetObject()) != nullptr;
        if (m_equipment.ReadFromCurrentSetupData(readable ? &reader : nullptr))
            DebugHistoryLog(Debug(), "CSDR data retrieved\n");
        else
            DebugHistoryLog(Debug(), "ERROR: CSDR data NOT retrieved\n");
    }
    const GDRBLEquipmentData& now = m_equipment;

    // m_modeRestored is tested as well because the field may be the same one that was saved.
    // Without it, an unchanged field after a restart would never bring the saved tracking mode
    // back. After a failed read the comparisons below work on the old copy and find nothing new.
    if (now.GetFieldId() != m_fieldId || m_modeRestored == 0) {
        m_fieldId = now.GetFieldId();
        // A change of field conflicts with either lock, whereas the width changes below look at
        // lock 0 only.
        if (m_lockHeld[0] != 0 || m_lockHeld[1] != 0)
            RaiseSetupLockFault();
        SendFieldTagIDMessage(m_fieldId);
        RestoreTrackingMode();
    }
    // The id is updated before the name is compared, since the name message carries m_implementId
    // and must not pair the new name with the old id.
    if (now.GetImplementNameId() != m_implementId) {
        m_implementId = now.GetImplementNameId();
        SendUI_BDCTagIDMessage(MT_GDR_UI_UPDATE, UI_IMPLEMENT_TAG_ID, m_implementId);
    }
    if (now.GetImplementName() != m_implementName) {
        m_implementName = now.GetImplementName();
        SendUI_NameIdMessage(MT_GDR_UI_UPDATE, UI_IMPLEMENT_NAME, m_implementId, m_implementName.c_str());
    }
    // The comparison is with the width in use, not with the last one received. Going from 9144.0
    // to 9144.2 is ignored, but small steps add up and are taken once they exceed the tolerance
    // together.
    if (std::fabs(now.GetWorkingWidth() - m_trackSpacing) > kWidthTolerance) {
        m_trackSpacing = now.GetWorkingWidth();
        if (m_lockHeld[0] != 0)
            RaiseSetupLockFault();
        SendTrackSpacing(m_trackSpacing);
        SendUI_Float64Message(MT_GDR_UI_UPDATE, UI_WORKING_WIDTH, m_trackSpacing);
    }
    if (now.GetImplementWidth() != m_implementWidth) {
        m_implementWidth = now.GetImplementWidth();
        if (m_lockHeld[0] != 0)
            RaiseSetupLockFault();
        SendFloat64Message(MT_IMPLEMENT_WIDTH, m_implementWidth, CLIENT_MAP_SUPPORT);
    }
    // Offset and type travel in one message, so a change of either sends both.
    if (now.GetLateralOffset() != m_lateralOffset || now.GetLateralOffsetType() != m_lateralOffsetType) {
        m_lateralOffset = now.GetLateralOffset();
        m_lateralOffsetType = now.GetLateralOffsetType();
        SendLateralOffsetMessage(m_lateralOffset, m_lateralOffsetType);
    }
}

// ---- Curve recording and card memory ----

void GDRBusinessLogicTask::UpdateCurveRecording()
{
    // Automatic recording applies to curved track only. The caller need not check this, as the
    // call does nothing in another mode.
    if (m_trackingMode != TRACKING_MODE_CURVED_TRACK)
        return;
    const std::uint32_t recordingMode = m_adaptiveCurvesMode.GetRecordingMode();
    // Cases in which automation must not interfere: the operator records by hand, GPS is lost, a
    // curve is being repeated, no memory is left, or the recording state is 1. The recording is
    // then left as it is, neither started nor paused.
    if (recordingMode == CT_RECORDING_MODE_MANUAL || m_gpsInvalid != 0 || m_adaptiveCurvesMode.GetCurveRepeatMode() != 0 ||
        m_memoryPercent == 0 || m_adaptiveCurvesMode.GetRecordingState() == 1)
        return;
    // In the QJ mode the recording follows the steering, in the documentation mode the work
    // status. With QJ chosen and the steering merely enabled, the result is false and the
    // recording pauses.
    const bool wanted = (recordingMode == CT_RECORDING_MODE_QJ && m_currentHelmsureState == HELMSURE_ACTIVE) ||
                        (recordingMode == CT_RECORDING_MODE_DOCUMENTATION && m_workStatus != 0);
    if (wanted)
        m_adaptiveCurvesMode.StartRecording();
    else
        m_adaptiveCurvesMode.PauseRecording();
}

void GDRBusinessLogicTask::HandleMemoryStatistics(const IPCMessage& m)
{
    std::uint32_t percent = 0;
    // A missing card is treated as 0 percent, so the rest of the code needs just one test for
    // "cannot store".
    if (At<std::uint8_t>(m, 20) != 0) {
        percent = At<std::uint8_t>(m, 32);
        DebugHistoryLog(Debug(), "Handle percent memory remaining %u", percent);
    } else {
        DebugHistoryLog(Debug(), "Handle percent memory remaining 0 (no card)");
    }
    // The faults depend on the step from the old level to the new one, so the stored percentage is
    // replaced only afterwards.
    UpdateMemoryFaults(m_memoryPercent, percent);
    m_memoryPercent = percent;
}

// Turns a change of memory level into warnings. Low means 1 to 5 percent and 0 is a case of its
// own. In a curve mode, 6 to 4 shows the low warning; 4 to 0 removes it and, if a recording is
// under way, shows the stop warning and ends the recording; 0 to 3 removes the stop warning and
// shows the low one.
void GDRBusinessLogicTask::UpdateMemoryFaults(std::uint32_t oldPercent, std::uint32_t newPercent)
{
    auto low = [](std::uint32_t p) { return p >= 1 && p <= 5; };
    if (m_trackingMode == TRACKING_MODE_CURVED_TRACK || m_trackingMode == TRACKING_MODE_AB_CURVES) {
        if (low(oldPercent) && !low(newPercent))
            m_adaptiveCurvesMode.ShowCurvedTrackStorageLowWarning(false);
        else if (oldPercent == 0 && newPercent != 0)
            m_adaptiveCurvesMode.ShowCurvedTrackStorageStopWarning(false);
        if (!low(oldPercent) && low(newPercent))
            m_adaptiveCurvesMode.ShowCurvedTrackStorageLowWarning(true);
        if (oldPercent != 0 && newPercent == 0 && m_adaptiveCurvesMode.GetRecordingState() != 0) {
            m_adaptiveCurvesMode.ShowCurvedTrackStorageStopWarning(true);
            m_adaptiveCurvesMode.StopRecordingMemoryFull();
        }
    }
    // Unlike the steps above, this depends on the new level alone, so each report of 0 percent
    // raises the fault again for a line, circle or curve still being defined.
    if (newPercent == 0 && m_appsDataReady != 0) {
        if (m_straightMode.IsDefiningLine())
            SendUI_FaultMessage(MT_GDR_UI_UPDATE_STRAIGHT_COMP, FAULT_MSG_AB_MEM_NONE, 1);
        if (m_circleMode.IsCircleModified())
            SendUI_FaultMessage(MT_GDR_UI_UPDATE_CIRCLE_COMP, FAULT_MSG_CIRCLE_MEM_NONE, 1);
        if (m_abCurvesMode.IsRecording())
            m_adaptiveCurvesMode.ShowCurvedTrackStorageStopWarning(true);
    }
    // Sent whatever the tracking mode, because the operator may have left the mode in which the
    // fault was raised.
    if (oldPercent == 0 && newPercent != 0) {
        SendUI_FaultMessage(MT_GDR_UI_UPDATE_STRAIGHT_COMP, FAULT_MSG_AB_MEM_NONE, 0);
        SendUI_FaultMessage(MT_GDR_UI_UPDATE_CIRCLE_COMP, FAULT_MSG_CIRCLE_MEM_NONE, 0);
    }
}

// ---- Apps data and the saved settings ----

void GDRBusinessLogicTask::AppsDataIsReadyToUse()
{
    IPCAppsDataStatusTaskBase::AppsDataIsReadyToUse();
    DebugHistoryLog(Debug(), "+------------------------------------------------------+");
    DebugHistoryLog(Debug(), "|  Guidance Business Logic Task AppsDataIsReadyToUse   |");
    DebugHistoryLog(Debug(), "+------------------------------------------------------+");
    m_appsDataReady = 1;
    SysMgrResetWatchdog(2);
    // A failed load is not fatal: LoadContext has already filled in the defaults, so the values
    // published below are usable in both cases.
    if (LoadContext()) {
        DebugHistoryLog(Debug(), "Context loaded");
        // Gear and heading are sent only after the first successful load. On later loads that
        // message is not repeated.
        if (m_firstContextLoad != 0) {
            m_firstContextLoad = 0;
            SendGuidanceContextGearAndHeadingInfo(m_lastGear, m_lastHeading);
        }
    } else {
        DebugHistoryLog(Debug(), "Context did not load");
    }
    for (std::uint32_t mode : {TRACKING_MODE_ROW_FINDER, TRACKING_MODE_STRAIGHT_TRACK, TRACKING_MODE_CURVED_TRACK,
                               TRACKING_MODE_CIRCLE_TRACK, TRACKING_MODE_AB_CURVES})
        SendUI_TrackingAvailabilityMessage(mode, m_trackingAvailable);
    PublishGuidanceState();
    // The saved settings are already loaded and published by now. The automation is told that the
    // apps data is ready only once the spatial catalog is.
    if (!SpatialCatalogManager::GetInstance().WaitForCatalogReady())
        return;
    m_iVRAMode.AppsDataIsReadyToUse();
    m_published.appsDataChanges.fetch_add(1);
}

// Sends the loaded values without comparing them. LoadContext writes straight into the fields that
// HandleCurrentSetupData compares with, so setup data equal to the saved values would count as
// unchanged and the receivers would never hear of them.
void GDRBusinessLogicTask::PublishGuidanceState()
{
    SendTrackSpacing(m_trackSpacing);
    SendFloat64Message(MT_IMPLEMENT_WIDTH, m_implementWidth, CLIENT_MAP_SUPPORT);
    SendLateralOffsetMessage(m_lateralOffset, m_lateralOffsetType);
    SendUI_BDCTagIDMessage(MT_GDR_UI_UPDATE, UI_IMPLEMENT_TAG_ID, m_implementId);
    SendUI_Float64Message(MT_GDR_UI_UPDATE, UI_WORKING_WIDTH, m_trackSpacing);
    SendUI_ImplementGuidanceModeMessage(m_implementGuidanceMode);
    m_iTrovaMode.PublishSettings(m_implementGuidanceMode);
    m_lightBar.SendAllSettings();
    m_adaptiveCurvesMode.PublishSettings();
    m_allModes.PublishSettings();
}

void GDRBusinessLogicTask::AppsDataIsNotSafeToUse()
{
    m_appsDataReady = 0;
    // Makes the next setup data apply the saved tracking mode again, even if the field has not
    // changed.
    m_modeRestored = 0;
    SysMgrResetWatchdog(3);
    SendCFFTUnlock(0);
    SendCFFTUnlock(1);
    // The context is collected from the modes, so it is saved before they are told that the apps
    // data is going away. The base class comes last, the reverse of AppsDataIsReadyToUse.
    SaveContext();
    m_straightMode.AppsDataIsNotSafeToUse();
    m_abCurvesMode.AppsDataIsNotSafeToUse();
    m_adaptiveCurvesMode.AppsDataIsNotSafeToUse();
    m_circleMode.AppsDataIsNotSafeToUse();
    m_iVRAMode.AppsDataIsNotSafeToUse();
    DebugHistoryLog(Debug(), "+------------------------------------------------------+");
    DebugHistoryLog(Debug(), "|  Guidance Business Logic Task AppsDataIsNotSafeToUse   |");
    DebugHistoryLog(Debug(), "+------------------------------------------------------+");
    IPCAppsDataStatusTaskBase::AppsDataIsNotSafeToUse();
    m_published.appsDataChanges.fetch_add(1);
}

// Returns whether saved settings were found. Either way the fields are filled, from the store or
// with defaults, but nothing is sent: AppsDataIsReadyToUse publishes them afterwards.
bool GDRBusinessLogicTask::LoadContext()
{
    const StatusCode status = m_contextStore.Load(true);
    bool loaded = status == SC_SUCCESS;
    if (!loaded) {
        DebugHistoryLog(Debug(), "Context.Load returned failure code %s\nLoading default values\n",
                        m_names.StatusCodeName(status));
        m_savedTrackingMode = 0;
        // An empty id makes the first setup data with a real field or implement count as a change.
        m_fieldId = BDC_ERID();
        m_implementId = BDC_ERID();
        // Widths are in millimetres: 9144.0 is 30 feet of 304.8 mm.
        m_trackSpacing = 9144.0;
        m_implementWidth = 9144.0;
        m_lateralOffset = 0.0;
        m_lateralOffsetType = 1;
        m_storedABLineMethod = 1;
        m_storedCircleMethod = 1;
        m_turnPredictorSaved = 1;
        m_implementGuidanceMode = 0;
        m_iVRAMode.SetDefaults();
        m_lightBar.SetDefaults();
        m_straightMode.SetDefaults();
        m_circleMode.SetDefaults();
        m_abCurvesMode.SetDefaults();
        m_allModes.SetDefaults();
        m_iTrovaMode.SetDefaults();
    } else {
        // The mode is only remembered here, not applied. RestoreTrackingMode switches to it when
        // setup data arrive and the field is known.
        m_savedTrackingMode = m_context.trackingMode;
        m_fieldId = m_context.fieldId;
        m_implementId = m_context.implementId;
        m_trackSpacing = m_context.trackSpacing;
        m_implementWidth = m_context.implementWidth;
        m_lateralOffset = m_context.lateralOffset;
        m_lateralOffsetType = m_context.lateralOffsetType;
        m_storedABLineMethod = m_context.abLineMethod;
        m_storedCircleMethod = m_context.circleMethod;
        m_turnPredictorSaved = m_context.turnPredictorEnabled;
        m_implementGuidanceMode = m_context.implementGuidanceMode;
        m_lastGear = m_context.lastGear;
        m_lastHeading = m_context.lastHeading;
        m_iVRAMode.LoadContext(m_context);
        m_lightBar.LoadContext(m_context);
        m_straightMode.LoadContext(m_context);
        m_circleMode.LoadContext(m_context);
        m_abCurvesMode.LoadContext(m_context);
        m_adaptiveCurvesMode.LoadContext(m_context);
        m_allModes.LoadContext(m_context);
        m_iTrovaMode.LoadContext(m_context);
    }
    // Runs after m_allModes has its defaults or its saved values, so the restored turn predictor
    // state is not overwritten by them.
    m_allModes.RestoreTurnPredictorState(m_turnPredictorSaved);
    return loaded;
}

// The task and its modes each write their part into the one m_context, which the store then saves
// as a whole. A setting added to the context has to be written before the Save call and read back
// in LoadContext.
bool GDRBusinessLogicTask::SaveContext()
{
    m_context.trackingMode = m_trackingMode;
    m_context.fieldId = m_fieldId;
    m_context.implementId = m_implementId;
    m_context.trackSpacing = m_trackSpacing;
    m_context.implementWidth = m_implementWidth;
    m_context.lateralOffset = m_lateralOffset;
    m_context.lateralOffsetType = m_lateralOffsetType;
    m_context.abLineMethod = m_storedABLineMethod;
    m_context.circleMethod = m_storedCircleMethod;
    m_context.implementGuidanceMode = m_implementGuidanceMode;
    m_context.lastGear = m_lastGear;
    m_context.lastHeading = m_lastHeading;
    m_iVRAMode.SaveContext(m_context);
    m_lightBar.SaveContext(m_context);
    m_straightMode.SaveContext(m_context);
    m_circleMode.SaveContext(m_context);
    m_abCurvesMode.SaveContext(m_context);
    m_adaptiveCurvesMode.SaveContext(m_context);
    m_allModes.SaveContext(m_context);
    m_iTrovaMode.SaveContext(m_context);
    const StatusCode status = m_contextStore.Save(true);
    if (status == SC_SUCCESS)
        return true;
    // A failed save is logged and reported by the return value. The settings in memory are
    // untouched.
    DebugHistoryLog(Debug(), "Error in SaveContext(): returned %s\n", m_names.StatusCodeName(status));
    return false;
}
