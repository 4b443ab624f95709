// The business logic task's own work: start-up, the message dispatch, each
// track data, the steering state, its timers, the current setup data, the
// card memory and the saved settings.
#include <cmath>
#include <cstring>

#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "GDRBusinessLogic/GDRBusinessLogicTask.hpp"
#include "GDRBusinessLogic/MessageField.hpp"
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

constexpr std::uint16_t kTaskRow = 1800;
// 0.475 km/h and 31.5 km/h in mm/s, both inclusive.
constexpr double kSlowestSpeed = 131.94444444444443;
constexpr double kFastestSpeed = 8750.0;
constexpr double kHeadingInRange = 80.0;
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

void GuidanceBusinessLogicTaskEntry(void*)
{
    GDRBusinessLogicTask task;
    task.Run();
}

}  // namespace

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

std::uint32_t GDRBusinessLogicTask::InitializeTask()
{
    WaitForBits(COMP_SPATIAL_LIBRARY_TASK | COMP_SPATIAL_CATALOG_TASK, SYNC_FLAG_INITIALIZED);
    const std::uint32_t status = IPCAppsDataStatusTaskBase::InitializeTask();
    DebugHistoryLog(Debug(), "+-----------------------------------------+");
    DebugHistoryLog(Debug(), "| Guidance Business Logic Task Initialize |");
    DebugHistoryLog(Debug(), "+-----------------------------------------+");
    for (NRVTimer* timer : {&turnPredictorTimer, &noGPSTimer, &engagedToneTimer, &disengagedToneTimer})
        timer->SetOwnerQueue(GetQueueId());
    RegisterForSimpleData("AcBoundRecordQ", MT_BOUNDARY_DATA_CHANGED, 0);
    RegisterForSimpleData("AcHeadlandAlertQ", MT_UI_HEADLAND_ALERT_DISTANCE, 0);
    RegisterForSimpleData("AcHeadlandAlertQ", MT_UI_HEADLAND_ALERT_COMPLETE, 0);
    RegisterForSimpleData("AcHeadlandAlertQ", MT_UI_HEADLAND_ALERT_TEXT_COLOR, 0);
    RegisterForSimpleData("FileSystem", MT_SYS_MGR_APPSDATA_STATISTICS, 0);
    RegisterForCommonDataUpdates("AcDataRulesQ", MT_COMMON_SETUP_DATA_OBJECT, 0);
    RegisterForCommonDataUpdates("AcBdcSetupQ", MT_BDC_SETUP_DATA, 0);
    helmsure.Initialize();
    iVRAMode.Initialize();
    RegisterForSimpleData("AcRcSQ", MT_WORK_STATUS, 0);
    return status;
}

void GDRBusinessLogicTask::Start()
{
    // The guidance pages and the spatial services must run before guidance decides anything.
    WaitForBits(COMP_SPATIAL_LIBRARY_TASK | COMP_SPATIAL_CATALOG_TASK | COMP_APPCORE_KX_KX3, SYNC_FLAG_RUNNING);
    IPCAppsDataStatusTaskBase::Start();
    LogFrame("| Guidance Business Logic Task Started |");
    if (noGPSTimerRunning != 0) {
        DebugHistoryLog(Debug(), "HandleGuidanceTrackDataMessage: GPSTimer started");
        noGPSTimer.Start(1, NO_GPS_MS, TIMER_NO_GPS);
    }
    if (lockHeld[0] != 0)
        SendCFFTUnlock(0);
    if (lockHeld[1] != 0)
        SendCFFTUnlock(1);
    currentHelmsureState = 0;
    previousHelmsureState = 0;
    allModes.Start();
    helmsure.Start();
    adaptiveCurvesMode.Start();
    iTrovaMode.Start();
    iVRAMode.Start();
}

void GDRBusinessLogicTask::Stop()
{
    if (noGPSTimerRunning != 0)
        noGPSTimer.Stop();
    iVRAMode.Stop();
    adaptiveCurvesMode.Stop();
    helmsure.Stop();
    allModes.Stop();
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
    {MT_NRV_TIMER_EXPIRED_EVENT, MT_NRV_TIMER_EXPIRED_EVENT, "ProcessMessage: MT_NRV_TIMER_EXPIRED_EVENT",
     &GDRBusinessLogicTask::OnTimer},
    {MT_SYS_MGR_APPSDATA_STATISTICS, MT_SYS_MGR_APPSDATA_STATISTICS, "ProcessMessage: MT_SYS_MGR_APPSDATA_STATISTICS",
     &GDRBusinessLogicTask::HandleMemoryStatistics},
};

void GDRBusinessLogicTask::ProcessMessage(const IPCMessage& message)
{
    const std::uint32_t type = message.Type();
    for (const Handler& handler : kHandlers) {
        if (type >= handler.first && type <= handler.last) {
            if (handler.log != nullptr)
                DebugHistoryLog(Debug(), handler.log);
            (this->*handler.handle)(message);
            m_published.trackingMode.store(trackingMode);
            m_published.messages.fetch_add(1);
            return;
        }
    }
    DebugHistoryLog(Debug(), "ProcessMessage: unknown message received");
    IPCAppsDataStatusTaskBase::ProcessMessage(message);
}

void GDRBusinessLogicTask::OnSetupData(const IPCMessage& m) { iVRAMode.ProcessMessage(m); }

void GDRBusinessLogicTask::OnCurrentSetupData(const IPCMessage& m)
{
    HandleCurrentSetupData(m);
    iVRAMode.ProcessMessage(m);
}

void GDRBusinessLogicTask::OnWorkStatus(const IPCMessage& m)
{
    workStatus = At<std::uint8_t>(m, 20);
    if (adaptiveCurvesMode.GetRecordingMode() == CT_RECORDING_MODE_DOCUMENTATION)
        UpdateCurveRecording();
}

void GDRBusinessLogicTask::OnAllModes(const IPCMessage& m) { allModes.ProcessMessage(m); }

void GDRBusinessLogicTask::OnABLineSaveStatus(const IPCMessage& m)
{
    if (trackingMode == TRACKING_MODE_STRAIGHT_TRACK)
        straightMode.ProcessMessage(m);
    else if (trackingMode == TRACKING_MODE_ROW_FINDER)
        rowFinderMode.ProcessMessage(m);
}

void GDRBusinessLogicTask::OnLightBar(const IPCMessage& m) { lightBar.ProcessMessage(m); }

void GDRBusinessLogicTask::OnTrackData(const IPCMessage& m)
{
    HandleGuidanceTrackDataMessage(m);
    iVRAMode.ProcessMessage(m);
}

void GDRBusinessLogicTask::OnRVXStatus(const IPCMessage& m) { HandleRVXStatusMessage(At<std::uint32_t>(m, 20)); }

void GDRBusinessLogicTask::OnCurvedTrackData(const IPCMessage& m)
{
    if (At<std::uint8_t>(m, 56) != 0)
        adaptiveCurvesMode.ProcessMessage(m);
    else
        abCurvesMode.ProcessMessage(m);
}

void GDRBusinessLogicTask::OnCircle(const IPCMessage& m) { circleMode.ProcessMessage(m); }

void GDRBusinessLogicTask::OnNoRVX(const IPCMessage&)
{
    SendUI_RVXDisconnected();
    currentHelmsureState = 0;
    previousHelmsureState = 0;
    allModes.HandleNoSteeringUnit();
    helmsure.HandleNoSteeringUnit();
}

void GDRBusinessLogicTask::OnABCurves(const IPCMessage& m) { abCurvesMode.ProcessMessage(m); }
void GDRBusinessLogicTask::OnHelmsure(const IPCMessage& m) { helmsure.ProcessMessage(m); }
void GDRBusinessLogicTask::OniVRA(const IPCMessage& m) { iVRAMode.ProcessMessage(m); }
void GDRBusinessLogicTask::OniTrova(const IPCMessage& m) { iTrovaMode.ProcessMessage(m); }
void GDRBusinessLogicTask::OnAdaptiveCurves(const IPCMessage& m) { adaptiveCurvesMode.ProcessMessage(m); }

void GDRBusinessLogicTask::OnTimer(const IPCMessage& m)
{
    const std::uint32_t id = At<std::uint32_t>(m, 20);
    if (!helmsure.HandleTimer(id) && !iVRAMode.HandleTimer(id))
        HandleTimer(id);
}

void GDRBusinessLogicTask::HandleUIEvent(const IPCMessage& m)
{
    switch (m.Type()) {
    case MT_GDR_UI_UPDATE: {
        const std::uint32_t event = At<std::uint32_t>(m, 20);
        if (event == UI_TRACKING_MODE) {
            // The page sends the mode as a double. NaN, negative and too large
            // values have no unsigned form: they count as an unknown mode.
            const double value = At<double>(m, 32);
            const bool representable = value >= 0.0 && value < 4294967296.0;
            SetTrackingMode(representable ? static_cast<std::uint32_t>(value) : 0xFFFFFFFFu);
        } else if ((event >= 5 && event <= 12) || event == 14 || (event >= 16 && event <= 18) ||
                   (event >= 20 && event <= 25) || event == 40 || event == 62 || event == 63 || event == 139) {
            allModes.HandleUIEvent(m);
        } else {
            DebugHistoryLog(Debug(), "Error: unknown UI event type\n");
        }
        break;
    }
    case MT_GDR_UI_UPDATE_ROWFINDER_COMP: rowFinderMode.HandleUIEvent(m); break;
    case MT_GDR_UI_UPDATE_STRAIGHT_COMP: straightMode.HandleUIEvent(m); break;
    case MT_GDR_UI_UPDATE_CIRCLE_COMP: circleMode.HandleUIEvent(m); break;
    case MT_GDR_UI_UPDATE_ABCURVE_COMP: abCurvesMode.HandleUIEvent(m); break;
    case MT_GDR_UI_UPDATE_ADAPTIVECURVE_COMP: adaptiveCurvesMode.HandleUIEvent(m); break;
    case MT_GDR_UI_UPDATE_HELMSURE_COMP: helmsure.HandleUIEvent(m); break;
    case MT_GDR_UI_UPDATE_MISSIONAUTOMATION_COMP: iVRAMode.HandleUIEvent(m); break;
    case MT_GDR_UI_UPDATE_IMPLEMENTGUIDANCE_COMP: iTrovaMode.HandleUIEvent(m); break;
    default: break;
    }
}

// ---- Track data ----

std::uint32_t GDRBusinessLogicTask::TrackDirection(bool lineComplete, float heading, std::int32_t track)
{
    if (!lineComplete || track == 0)
        return 0;
    const bool positive = track > 0;
    if (heading <= 45.0f || heading > 315.0f)
        return positive ? 4 : 3;
    if (heading <= 135.0f)
        return positive ? 1 : 2;
    if (heading <= 225.0f)
        return positive ? 3 : 4;
    return positive ? 2 : 1;
}

void GDRBusinessLogicTask::SendHeadingAndLateralStatus(bool always)
{
    headingInRange = std::fabs(headingError) <= kHeadingInRange ? 1 : 0;
    if (always || headingInRange != headingInRangeSent) {
        SendGuidanceStatus(13, headingInRange);
        headingInRangeSent = headingInRange;
    }
    UpdateHeadingErrorMeter();
    if (lateralErrorValid != lateralErrorValidSent) {
        SendGuidanceStatus(14, lateralErrorValid);
        lateralErrorValidSent = lateralErrorValid;
    }
}

void GDRBusinessLogicTask::UpdateHeadingErrorMeter()
{
    headingErrorHistory.Add(headingError);
    SendUI_HeadingErrorMeterUpdate(headingError, headingErrorHistory.Maximum(), headingErrorHistory.Minimum());
}

void GDRBusinessLogicTask::SendGPSStateMessage(bool state)
{
    SendBoolMessage(MT_GUIDANCE_GPS_STATE, state, CLIENT_UI);
    SendBoolMessage(MT_GUIDANCE_GPS_STATE, state, CLIENT_MAP_SUPPORT);
    SendBoolMessage(MT_GUIDANCE_GPS_STATE, state, CLIENT_TRACK_ERROR);
}

void GDRBusinessLogicTask::HandleGuidanceTrackDataMessage(const IPCMessage& m)
{
    GuidanceTrackDataReader reader(m.Bytes());
    if (!reader.IsValidCopy()) {
        DebugHistoryLog(Periodic(), "BL track data IsValidCopy failed");
        if (trackDataValidSent != 0) {
            trackDataValidSent = 0;
            SendBoolMessage(MT_GPS_TRACK_DATA_VALID, false, CLIENT_UI);
        }
        return;
    }
    iVRAMode.HandleTrackData(m);
    const GPSPosition local = reader.GetPosition();
    if (!local.IsLatLonSet()) {
        DebugHistoryLog(Periodic(), "BL track data GPS position invalid");
        position.Invalidate();
        if (trackDataValidSent != 0) {
            trackDataValidSent = 0;
            SendBoolMessage(MT_GPS_TRACK_DATA_VALID, false, CLIENT_UI);
        }
        if (noGPSTimerRunning == 0) {
            DebugHistoryLog(Debug(), "HandleGuidanceTrackDataMessage: GPSTimer started");
            noGPSTimer.Start(1, NO_GPS_MS, TIMER_NO_GPS);
            noGPSTimerRunning = 1;
        }
        iVRAMode.UpdateAutomation();
        lightBar.HandleTrackData(0.0, false);
        return;
    }

    float heading = 0.0f;
    local.GetHeading(heading);
    lastHeading = heading;
    lastGear = reader.GetGear();
    if (trackDataValidSent == 0) {
        trackDataValidSent = 1;
        SendBoolMessage(MT_GPS_TRACK_DATA_VALID, true, CLIENT_UI);
    }
    std::int32_t track = 0;
    double primaryError = 0.0;
    double alternateError = 0.0;
    if (reader.GetGuidanceTrackDataValid() == 1) {
        track = reader.GetTrackNumber();
        primaryError = reader.GetSignedCrossTrackError();
        alternateError = reader.GetAlternateSignedCrossTrackError();
        lateralErrorValid = reader.GetOnLine();
        reverseFlag = static_cast<std::uint32_t>(reader.GetReverse());
        vehicleSpeed = reader.GetVehicleSpeed();
    } else {
        lateralErrorValid = 0;
        vehicleSpeed = 0.0;
    }
    lightBar.HandleTrackData(implementGuidanceMode == IMPLEMENT_MODE_OPEN_LOOP ? alternateError : primaryError, true);

    if (reader.GetGear() != gear) {
        gear = reader.GetGear();
        SendGearStatus(gear);
        iVRAMode.SetGear(gear);
    }
    const std::uint8_t lineValid = reader.IsLineValid() ? 1 : 0;
    if (lineValid != trackValid || trackingMode != lastTrackedMode) {
        trackValid = lineValid;
        SendShiftStatus(trackValid != 0);
        if (trackValid != 0 && trackingMode != TRACKING_MODE_ROW_FINDER) {
            headingError = reader.GetHeadingError();
            SendHeadingAndLateralStatus(true);
        }
        lastTrackedMode = trackingMode;
    }
    iVRAMode.UpdateAutomation();
    if (trackValid != 0 && trackingMode != TRACKING_MODE_ROW_FINDER) {
        headingError = reader.GetHeadingError();
        SendHeadingAndLateralStatus(false);
    }

    const std::uint8_t speedInRange = vehicleSpeed >= kSlowestSpeed && vehicleSpeed <= kFastestSpeed ? 1 : 0;
    if (speedInRange != speedInRangeSent) {
        SendGuidanceStatus(12, speedInRange);
        speedInRangeSent = speedInRange;
    }
    // The built track data carry no receiver software report: that fault stays clear.
    const std::uint8_t oldSoftware = 0;
    const std::uint8_t rateFault = reader.GetGPSFrequency() < kSlowestGPSRate && trackingMode != 0 ? 1 : 0;
    position = local;
    if (oldSoftware != oldReceiverSoftwareShown) {
        oldReceiverSoftwareShown = oldSoftware;
        SendUI_FaultMessage(MT_GDR_UI_UPDATE, FAULT_MSG_OLD_SV1_SOFTWARE, oldSoftware);
    }
    if (rateFault != gpsRateFaultShown) {
        gpsRateFaultShown = rateFault;
        SendUI_FaultMessage(MT_GDR_UI_UPDATE, FAULT_MSG_GPS_INVALID_FREQUENCY, rateFault);
    }

    if (position.IsLatLonSet()) {
        if (noGPSTimerRunning != 0) {
            DebugHistoryLog(Debug(), "HandleGuidanceTrackDataMessage: GPSTimer stopped");
            noGPSTimer.Stop();
            noGPSTimerRunning = 0;
        }
        if (gpsInvalid != 0) {
            SendGPSStateMessage(true);
            gpsInvalid = 0;
            iVRAMode.UpdateAutomation();
            adaptiveCurvesMode.HandleGPSRestored();
        }
        if (track != trackNumber) {
            trackNumber = track;
            bool complete = false;
            float lineHeading = 0.0f;
            if (trackingMode == TRACKING_MODE_STRAIGHT_TRACK || trackingMode == TRACKING_MODE_ROW_FINDER) {
                ABLineMasterReader line(trackingMode == TRACKING_MODE_STRAIGHT_TRACK ? &straightMode.GetMaster()
                                                                                       : &rowFinderMode.GetMaster());
                complete = !line.IsChanged();
                lineHeading = line.GetHeading();
            } else if (trackingMode == TRACKING_MODE_AB_CURVES) {
                complete = abCurvesMode.IsCurveComplete();
                lineHeading = abCurvesMode.GetReferenceHeading();
            }
            trackDirection = TrackDirection(complete, lineHeading, trackNumber);
            // The absolute track number, computed without overflow for the most negative one.
            const std::uint32_t magnitude = trackNumber < 0 ? 0u - static_cast<std::uint32_t>(trackNumber)
                                                            : static_cast<std::uint32_t>(trackNumber);
            SendTrackChangeMessage(magnitude, trackDirection);
        }
    }
    if (trackingMode == TRACKING_MODE_STRAIGHT_TRACK) {
        double latitude = 0.0;
        double longitude = 0.0;
        position.GetLatitude(latitude);
        position.GetLongitude(longitude);
        straightMode.HandleTrackData(latitude, longitude);
    }
}

// ---- Steering ----

void GDRBusinessLogicTask::HandleRVXStatusMessage(std::uint32_t state)
{
    if (state == currentHelmsureState)
        return;
    DebugHistoryLog(Debug(), "GDRBusinessLogicTask::HandleRVXStatusMessage() - Helmsure state is %s\n",
                    names.HelmsureStateName(currentHelmsureState));
    currentHelmsureState = state;
    SendUI_HelmsureStatusMessage(static_cast<std::uint8_t>(state));
    iVRAMode.SteeringStateChanged(state);
    SendGuidanceStatus(9, state == HELMSURE_ENABLED || state == HELMSURE_ACTIVE ? 1 : 0);
    if (state == HELMSURE_ACTIVE) {
        if (previousHelmsureState == HELMSURE_ACTIVE) {
            previousHelmsureState = HELMSURE_ACTIVE;
            return;
        }
        SendCFFTLock(0);
        if (toneTimerRunning[0] == 0) {
            engagedToneTimer.Start(1, TONE_DELAY_MS, TIMER_ENGAGED_TONE);
            toneTimerRunning[0] = 1;
        }
        if (adaptiveCurvesMode.GetRecordingMode() == CT_RECORDING_MODE_QJ)
            UpdateCurveRecording();
    }
    if (previousHelmsureState == HELMSURE_ACTIVE && state != HELMSURE_ACTIVE) {
        SendCFFTUnlock(0);
        if (iTrovaMode.IsEngaged())
            iTrovaMode.Disengage();
        if (toneTimerRunning[1] == 0) {
            disengagedToneTimer.Start(1, TONE_DELAY_MS, TIMER_DISENGAGED_TONE);
            toneTimerRunning[1] = 1;
        }
        if (adaptiveCurvesMode.GetRecordingMode() == CT_RECORDING_MODE_QJ)
            UpdateCurveRecording();
    }
    previousHelmsureState = currentHelmsureState;
}

void GDRBusinessLogicTask::RaiseSetupLockFault() { SendUI_FaultMessage(MT_GDR_UI_UPDATE, FAULT_MSG_CFFTW_ERROR, 1); }

// ---- Timers ----

void GDRBusinessLogicTask::StartSeatSwitchTimer() { turnPredictorTimer.Start(1, SEAT_SWITCH_MS, TIMER_SEAT_SWITCH); }
void GDRBusinessLogicTask::StopSeatSwitchTimer() { turnPredictorTimer.Stop(); }

void GDRBusinessLogicTask::ClearTrackChange()
{
    trackNumber = 0;
    trackDirection = 0;
    SendTrackChangeMessage(0, 0);
}

void GDRBusinessLogicTask::HandleTimer(std::uint32_t id)
{
    switch (id) {
    case TIMER_SEAT_SWITCH:
        if (allModes.IsHeadlandAlertOn() || allModes.IsTurnPredictorEnabled() || !allModes.HasSteeringCapabilities())
            return;
        if (trackingMode == TRACKING_MODE_STRAIGHT_TRACK || trackingMode == TRACKING_MODE_CIRCLE_TRACK) {
            allModes.SetTurnPredictorEnabledState(1);
            SendBoolMessage(MT_TURN_PREDICTOR_ENABLED_STATE, true, CLIENT_TURN_PREDICT);
            SendUI_BoolMessage(MT_GDR_UI_UPDATE_TURNPREDICTOR_COMP, UI_TURN_PREDICTOR_ENABLE, true);
            SendUI_FaultMessage(MT_GDR_UI_UPDATE_TURNPREDICTOR_COMP, FAULT_MSG_TURN_PREDICTOR_ON, 1);
        }
        return;
    case TIMER_NO_GPS:
        DebugHistoryLog(Periodic(), "HandleTimer: NoGPSTimer expired");
        noGPSTimerRunning = 0;
        gpsInvalid = 1;
        iVRAMode.UpdateAutomation();
        straightMode.HandleNoGPS();
        adaptiveCurvesMode.HandleNoGPS();
        abCurvesMode.HandleNoGPS();
        circleMode.HandleNoGPS();
        SendGPSStateMessage(false);
        ClearTrackChange();
        return;
    case TIMER_ENGAGED_TONE:
        toneTimerRunning[0] = 0;
        HandleToneTimer(true);
        return;
    case TIMER_DISENGAGED_TONE:
        toneTimerRunning[1] = 0;
        HandleToneTimer(false);
        return;
    default:
        DebugHistoryLog(Debug(), "Unknown timer event: ID = 0x%x\n", id);
        return;
    }
}

void GDRBusinessLogicTask::HandleToneTimer(bool engaged)
{
    const bool automationActive = iVRAMode.GetState() == MISSIONAUTOMATION_ACTIVE;
    const bool steeringActive = currentHelmsureState == HELMSURE_ACTIVE;
    auto yesNo = [](bool b) { return b ? "true" : "false"; };
    if (engaged) {
        if (engagedToneSent == 0 && steeringActive) {
            if (automationToneSent != 0 || !automationActive) {
                SendToneEventMessage(8);
            } else {
                SendToneEventMessage(10);
                automationToneSent = 1;
            }
            engagedToneSent = 1;
        } else if (automationToneSent != 0 || !automationActive) {
            DebugHistoryLog(Debug(),
                            "Error: iVRA/QJ activated timer expired, but no tone to send:iVRA Tone Sent = %s, QJ Tone "
                            "Sent = %s, iVRA State Active = %s, QJ State Active = %s",
                            yesNo(automationToneSent != 0), yesNo(engagedToneSent != 0), yesNo(automationActive),
                            yesNo(steeringActive));
        } else {
            SendToneEventMessage(9);
            automationToneSent = 1;
        }
        return;
    }
    if (!steeringActive)
        engagedToneSent = 0;
    if (!automationActive)
        automationToneSent = 0;
    if (engagedToneSent != 0 && automationToneSent != 0) {
        DebugHistoryLog(Debug(), "Error: iVRA/QJ deactivated timer expired, both are still active");
        return;
    }
    SendToneEventMessage(11);
}

// ---- Tracking mode ----

void GDRBusinessLogicTask::SetTrackingMode(std::uint32_t mode)
{
    const bool fromOff = trackingMode == TRACKING_MODE_OFF;
    if (fromOff) {
        allModes.ClearFaultLatches();
        SendGPSTransportModeStatusMessage(0);
    }
    switch (mode) {
    case TRACKING_MODE_OFF:
        trackingMode = mode;
        SendTrackingModeMessage(mode);
        SendGPSTransportModeStatusMessage(1);
        break;
    case TRACKING_MODE_ROW_FINDER:
        trackingMode = mode;
        SendTrackingModeMessage(mode);
        break;
    case TRACKING_MODE_STRAIGHT_TRACK:
        trackingMode = mode;
        SendTrackingModeMessage(mode);
        straightMode.Enter();
        break;
    case TRACKING_MODE_CURVED_TRACK:
    case TRACKING_MODE_AB_CURVES:
        trackingMode = mode;
        SendTrackingModeMessage(mode);
        if (memoryPercent >= 1 && memoryPercent <= 5)
            SendUI_FaultMessage(MT_GDR_UI_UPDATE_ADAPTIVECURVE_COMP, FAULT_MSG_CT_MEM_LOW, 1);
        if (allModes.GetShiftState() == SHIFT_LARGE)
            allModes.SetShiftState(SHIFT_SMALL);
        if (mode == TRACKING_MODE_AB_CURVES)
            abCurvesMode.Enter();
        break;
    case TRACKING_MODE_CIRCLE_TRACK:
        trackingMode = mode;
        SendTrackingModeMessage(mode);
        circleMode.Enter();
        break;
    default:
        SendTrackingModeMessage(trackingMode);
        break;
    }
    if (fromOff)
        allModes.UpdateSteeringFaults();
    trackingModeIsChanged = 1;
    iVRAMode.TrackingModeChanged(trackingMode);
    trackingModeIsChanged = 0;
    SendGuidanceStatus(38, iVRAMode.ModeSuitsAutomation(trackingMode) ? 1 : 0);
}

void GDRBusinessLogicTask::RestoreTrackingMode()
{
    if (modeRestored != 0) {
        if (trackingMode == TRACKING_MODE_STRAIGHT_TRACK)
            straightMode.Enter();
        else if (trackingMode == TRACKING_MODE_AB_CURVES)
            abCurvesMode.Enter();
        else if (trackingMode == TRACKING_MODE_CIRCLE_TRACK)
            circleMode.Enter();
    } else {
        SetTrackingMode(savedTrackingMode);
        modeRestored = 1;
    }
    ClearTrackChange();
}

// ---- Current setup data ----

void GDRBusinessLogicTask::SendTrackSpacing(double value)
{
    SendFloat64Message(MT_TRACK_SPACING, value, CLIENT_MAP_SUPPORT);
    SendFloat64Message(MT_TRACK_SPACING, value, CLIENT_TRACK_ERROR);
    SendFloat64Message(MT_TRACK_SPACING, value, CLIENT_TURN_PREDICT);
    abCurvesMode.UpdateTrackSpacing(value);
}

void GDRBusinessLogicTask::HandleCurrentSetupData(const IPCMessage& m)
{
    DebugHistoryLog(Debug(), "CSDR setup data message received\n");
    DebugHistoryLog(Debug(), "Attaching CSDR\n");
    if (equipment.ReadFromCurrentSetupData(m))
        DebugHistoryLog(Debug(), "CSDR data retrieved\n");
    else
        DebugHistoryLog(Debug(), "ERROR: CSDR data NOT retrieved\n");
    const GDRBLEquipmentData::Values& now = equipment.Current();

    if (now.fieldId != fieldId || modeRestored == 0) {
        fieldId = now.fieldId;
        if (lockHeld[0] != 0 || lockHeld[1] != 0)
            RaiseSetupLockFault();
        SendFieldTagIDMessage(fieldId);
        RestoreTrackingMode();
    }
    if (now.implementId != implementId) {
        implementId = now.implementId;
        SendUI_BDCTagIDMessage(MT_GDR_UI_UPDATE, UI_IMPLEMENT_TAG_ID, implementId);
    }
    if (now.implementName != implementName) {
        implementName = now.implementName;
        SendUI_NameIdMessage(MT_GDR_UI_UPDATE, UI_IMPLEMENT_NAME, implementId, implementName.c_str());
    }
    if (std::fabs(now.workingWidth - trackSpacing) > kWidthTolerance) {
        trackSpacing = now.workingWidth;
        if (lockHeld[0] != 0)
            RaiseSetupLockFault();
        SendTrackSpacing(trackSpacing);
        SendUI_Float64Message(MT_GDR_UI_UPDATE, UI_WORKING_WIDTH, trackSpacing);
    }
    if (now.implementWidth != implementWidth) {
        implementWidth = now.implementWidth;
        if (lockHeld[0] != 0)
            RaiseSetupLockFault();
        SendFloat64Message(MT_IMPLEMENT_WIDTH, implementWidth, CLIENT_MAP_SUPPORT);
    }
    if (now.lateralOffset != lateralOffset || now.lateralOffsetType != lateralOffsetType) {
        lateralOffset = now.lateralOffset;
        lateralOffsetType = now.lateralOffsetType;
        SendLateralOffsetMessage(lateralOffset, lateralOffsetType);
    }
}

// ---- Curve recording and card memory ----

void GDRBusinessLogicTask::UpdateCurveRecording()
{
    if (trackingMode != TRACKING_MODE_CURVED_TRACK)
        return;
    const std::uint32_t recordingMode = adaptiveCurvesMode.GetRecordingMode();
    if (recordingMode == CT_RECORDING_MODE_MANUAL || gpsInvalid != 0 || adaptiveCurvesMode.GetCurveRepeatMode() != 0 ||
        memoryPercent == 0 || adaptiveCurvesMode.GetRecordingState() == 1)
        return;
    const bool wanted = (recordingMode == CT_RECORDING_MODE_QJ && currentHelmsureState == HELMSURE_ACTIVE) ||
                        (recordingMode == CT_RECORDING_MODE_DOCUMENTATION && workStatus != 0);
    if (wanted)
        adaptiveCurvesMode.StartRecording();
    else
        adaptiveCurvesMode.PauseRecording();
}

void GDRBusinessLogicTask::HandleMemoryStatistics(const IPCMessage& m)
{
    std::uint32_t percent = 0;
    if (At<std::uint8_t>(m, 20) != 0) {
        percent = At<std::uint8_t>(m, 32);
        DebugHistoryLog(Debug(), "Handle percent memory remaining %u", percent);
    } else {
        DebugHistoryLog(Debug(), "Handle percent memory remaining 0 (no card)");
    }
    UpdateMemoryFaults(memoryPercent, percent);
    memoryPercent = percent;
}

void GDRBusinessLogicTask::UpdateMemoryFaults(std::uint32_t oldPercent, std::uint32_t newPercent)
{
    auto low = [](std::uint32_t p) { return p >= 1 && p <= 5; };
    if (trackingMode == TRACKING_MODE_CURVED_TRACK || trackingMode == TRACKING_MODE_AB_CURVES) {
        if (low(oldPercent) && !low(newPercent))
            SendUI_FaultMessage(MT_GDR_UI_UPDATE_ADAPTIVECURVE_COMP, FAULT_MSG_CT_MEM_LOW, 0);
        else if (oldPercent == 0 && newPercent != 0)
            SendUI_FaultMessage(MT_GDR_UI_UPDATE_ADAPTIVECURVE_COMP, FAULT_MSG_CT_MEM_NONE, 0);
        if (!low(oldPercent) && low(newPercent))
            SendUI_FaultMessage(MT_GDR_UI_UPDATE_ADAPTIVECURVE_COMP, FAULT_MSG_CT_MEM_LOW, 1);
        if (oldPercent != 0 && newPercent == 0 && adaptiveCurvesMode.GetRecordingState() != 0) {
            SendUI_FaultMessage(MT_GDR_UI_UPDATE_ADAPTIVECURVE_COMP, FAULT_MSG_CT_MEM_NONE, 1);
            adaptiveCurvesMode.StopRecording();
        }
    }
    if (newPercent == 0 && appsDataReady != 0) {
        if (straightMode.IsDefiningLine())
            SendUI_FaultMessage(MT_GDR_UI_UPDATE_STRAIGHT_COMP, FAULT_MSG_AB_MEM_NONE, 1);
        if (circleMode.IsDefiningCircle())
            SendUI_FaultMessage(MT_GDR_UI_UPDATE_CIRCLE_COMP, FAULT_MSG_CIRCLE_MEM_NONE, 1);
        if (abCurvesMode.IsRecordingCurve())
            SendUI_FaultMessage(MT_GDR_UI_UPDATE_ADAPTIVECURVE_COMP, FAULT_MSG_CT_MEM_NONE, 1);
    }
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
    appsDataReady = 1;
    SysMgrResetWatchdog(2);
    if (LoadContext()) {
        DebugHistoryLog(Debug(), "Context loaded");
        if (firstContextLoad != 0) {
            firstContextLoad = 0;
            SendGuidanceContextGearAndHeadingInfo(lastGear, lastHeading);
        }
    } else {
        DebugHistoryLog(Debug(), "Context did not load");
    }
    for (std::uint32_t mode : {TRACKING_MODE_ROW_FINDER, TRACKING_MODE_STRAIGHT_TRACK, TRACKING_MODE_CURVED_TRACK,
                               TRACKING_MODE_CIRCLE_TRACK, TRACKING_MODE_AB_CURVES})
        SendUI_TrackingAvailabilityMessage(mode, trackingAvailable);
    PublishGuidanceState();
    SpatialCatalogManager::GetInstance().WaitForCatalogReady();
    iVRAMode.AppsDataIsReadyToUse();
    m_published.appsDataChanges.fetch_add(1);
}

void GDRBusinessLogicTask::PublishGuidanceState()
{
    SendTrackSpacing(trackSpacing);
    SendFloat64Message(MT_IMPLEMENT_WIDTH, implementWidth, CLIENT_MAP_SUPPORT);
    SendLateralOffsetMessage(lateralOffset, lateralOffsetType);
    SendUI_BDCTagIDMessage(MT_GDR_UI_UPDATE, UI_IMPLEMENT_TAG_ID, implementId);
    SendUI_Float64Message(MT_GDR_UI_UPDATE, UI_WORKING_WIDTH, trackSpacing);
    SendUI_ImplementGuidanceModeMessage(implementGuidanceMode);
    iTrovaMode.PublishSettings(implementGuidanceMode);
    lightBar.SendAllSettings();
    adaptiveCurvesMode.PublishSettings();
    allModes.PublishSettings();
}

void GDRBusinessLogicTask::AppsDataIsNotSafeToUse()
{
    appsDataReady = 0;
    modeRestored = 0;
    SysMgrResetWatchdog(3);
    SendCFFTUnlock(0);
    SendCFFTUnlock(1);
    SaveContext();
    straightMode.AppsDataIsNotSafeToUse();
    abCurvesMode.AppsDataIsNotSafeToUse();
    adaptiveCurvesMode.AppsDataIsNotSafeToUse();
    circleMode.AppsDataIsNotSafeToUse();
    iVRAMode.AppsDataIsNotSafeToUse();
    DebugHistoryLog(Debug(), "+------------------------------------------------------+");
    DebugHistoryLog(Debug(), "|  Guidance Business Logic Task AppsDataIsNotSafeToUse   |");
    DebugHistoryLog(Debug(), "+------------------------------------------------------+");
    IPCAppsDataStatusTaskBase::AppsDataIsNotSafeToUse();
    m_published.appsDataChanges.fetch_add(1);
}

bool GDRBusinessLogicTask::LoadContext()
{
    const StatusCode status = contextStore.Load(true);
    bool loaded = status == SC_SUCCESS;
    if (!loaded) {
        DebugHistoryLog(Debug(), "Context.Load returned failure code %s\nLoading default values\n",
                        names.StatusCodeName(status));
        savedTrackingMode = 0;
        fieldId = BDC_ERID();
        implementId = BDC_ERID();
        trackSpacing = 9144.0;
        implementWidth = 9144.0;
        lateralOffset = 0.0;
        lateralOffsetType = 1;
        storedABLineMethod = 1;
        storedCircleMethod = 1;
        turnPredictorSaved = 1;
        implementGuidanceMode = 0;
        missionAutomationSettings.SetDefaults();
        lightBar.SetDefaults();
        straightMode.SetDefaults();
        circleMode.SetDefaults();
        abCurvesMode.SetDefaults();
        allModes.SetDefaults();
        iTrovaMode.SetDefaults();
    } else {
        savedTrackingMode = context.trackingMode;
        fieldId = context.fieldId;
        implementId = context.implementId;
        trackSpacing = context.trackSpacing;
        implementWidth = context.implementWidth;
        lateralOffset = context.lateralOffset;
        lateralOffsetType = context.lateralOffsetType;
        storedABLineMethod = context.abLineMethod;
        storedCircleMethod = context.circleMethod;
        turnPredictorSaved = context.turnPredictorEnabled;
        implementGuidanceMode = context.implementGuidanceMode;
        lastGear = context.lastGear;
        lastHeading = context.lastHeading;
        missionAutomationSettings.LoadContext(context);
        lightBar.LoadContext(context);
        straightMode.LoadContext(context);
        circleMode.LoadContext(context);
        abCurvesMode.LoadContext(context);
        adaptiveCurvesMode.LoadContext(context);
        allModes.LoadContext(context);
        iTrovaMode.LoadContext(context);
    }
    allModes.RestoreTurnPredictorState(turnPredictorSaved);
    return loaded;
}

bool GDRBusinessLogicTask::SaveContext()
{
    context.trackingMode = trackingMode;
    context.fieldId = fieldId;
    context.implementId = implementId;
    context.trackSpacing = trackSpacing;
    context.implementWidth = implementWidth;
    context.lateralOffset = lateralOffset;
    context.lateralOffsetType = lateralOffsetType;
    context.abLineMethod = storedABLineMethod;
    context.circleMethod = storedCircleMethod;
    context.implementGuidanceMode = implementGuidanceMode;
    context.lastGear = lastGear;
    context.lastHeading = lastHeading;
    missionAutomationSettings.SaveContext(context);
    lightBar.SaveContext(context);
    straightMode.SaveContext(context);
    circleMode.SaveContext(context);
    abCurvesMode.SaveContext(context);
    adaptiveCurvesMode.SaveContext(context);
    allModes.SaveContext(context);
    iTrovaMode.SaveContext(context);
    const StatusCode status = contextStore.Save(true);
    if (status == SC_SUCCESS)
        return true;
    DebugHistoryLog(Debug(), "Error in SaveContext(): returned %s\n", names.StatusCodeName(status));
    return false;
}
