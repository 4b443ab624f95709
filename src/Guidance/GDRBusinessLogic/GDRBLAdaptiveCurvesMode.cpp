#include "GDRBusinessLogic/GDRBLAdaptiveCurvesMode.hpp"

#include <cmath>

#include "DebugHistory/DebugHistory.hpp"
#include "GDRBusinessLogic/BusinessLogicHistory.hpp"
#include "GDRBusinessLogic/GDRBusinessLogicTask.hpp"
#include "GDRBusinessLogic/GuidanceContextData.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "GuidanceData/MessageField.hpp"
#include "IPC/IPCMessage.hpp"

namespace {

constexpr std::uint32_t kTrackError = GDRBusinessLogicTask::CLIENT_TRACK_ERROR;

// Statuses of the recording events are fault codes.
constexpr std::uint32_t kDone = 0;
// Statuses of the curve reports.
constexpr std::uint32_t kCurveKnown = 1;
constexpr std::uint32_t kNoAPoint = 7;

// Coordinates this close to 0 count as not set.
constexpr double kUnset = 1e-14;

}  // namespace

DebugHistory& GDRBLAdaptiveCurvesMode::DebugLog() { return BusinessLogicHistory("Business logic Debug Log Curved Mode"); }
DebugHistory& GDRBLAdaptiveCurvesMode::PeriodicLog()
{
    return BusinessLogicHistory("Business logic Periodic data Log Curved Mode");
}

GDRBLAdaptiveCurvesMode::GDRBLAdaptiveCurvesMode(GDRBusinessLogicTask* task) : m_task(task)
{
    DebugLog();
    PeriodicLog();
}

void GDRBLAdaptiveCurvesMode::Start()
{
    DebugHistoryLog(&DebugLog(), "+-------------------------------------------------+");
    DebugHistoryLog(&DebugLog(), "| Guidance Business Logic Task Started Curved mode|");
    DebugHistoryLog(&DebugLog(), "+-------------------------------------------------+");
}

void GDRBLAdaptiveCurvesMode::Stop()
{
    m_recordState = STOPPED;
    DebugHistoryLog(&DebugLog(), "+--------------------------------------------------+");
    DebugHistoryLog(&DebugLog(), "| Guidance Business Logic Task Stopped Curved Mode |");
    DebugHistoryLog(&DebugLog(), "+--------------------------------------------------+");
}

void GDRBLAdaptiveCurvesMode::AppsDataIsNotSafeToUse()
{
    m_recordState = STOPPED;
    DebugHistoryLog(&DebugLog(), "+-------------------------------------------------------------------+");
    DebugHistoryLog(&DebugLog(), "|  Guidance Business Logic Task AppsDataIsNotSafeToUse Curved Mode  |");
    DebugHistoryLog(&DebugLog(), "+-------------------------------------------------------------------+");
}

// ---- Saved settings ----

void GDRBLAdaptiveCurvesMode::SetDefaults()
{
    m_curveRepeatMode = 0;
    m_endOfPathTransitionMode = 1;
    m_recordingMode = CT_RECORDING_MODE_MANUAL;
}

void GDRBLAdaptiveCurvesMode::LoadContext(const GuidanceContextData& context)
{
    m_curveRepeatMode = context.curveRepeatMode;
    m_recordingMode = context.curveRecordingMode;
    // Every start begins with the default transition, whatever was saved.
    m_endOfPathTransitionMode = 1;
}

void GDRBLAdaptiveCurvesMode::SaveContext(GuidanceContextData& context) const
{
    context.curveRepeatMode = m_curveRepeatMode;
    context.curveRecordingMode = m_recordingMode;
    context.endOfPathTransitionMode = m_endOfPathTransitionMode;
}

void GDRBLAdaptiveCurvesMode::SendRecordingModeEcho()
{
    m_task->SendUI_EventValueMessage(MT_GDR_UI_UPDATE_ADAPTIVECURVE_COMP, UI_CURVED_TRACK_RECORDING_MODE,
                                     m_recordingMode);
}

void GDRBLAdaptiveCurvesMode::SendRepeatModeToUI()
{
    // Recording buttons are of no use while a recorded curve repeats.
    m_task->SendUI_BoolMessage(MT_GDR_UI_UPDATE_ADAPTIVECURVE_COMP, UI_ADAPTIVE_CURVES_REC_BTNS_ENABLE_STATE,
                               m_curveRepeatMode == 0);
    m_task->SendUI_BoolMessage(MT_GDR_UI_UPDATE_ADAPTIVECURVE_COMP, UI_CURVE_REPEAT_MODE, m_curveRepeatMode != 0);
}

void GDRBLAdaptiveCurvesMode::PublishSettings()
{
    m_task->SendBoolMessage(MT_CURVE_REPEAT_MODE, m_curveRepeatMode != 0, kTrackError);
    m_task->SendUInt16Message(MT_END_OF_PATH_TRANSITION_MODE, static_cast<std::uint16_t>(m_endOfPathTransitionMode),
                              kTrackError);
    m_task->SendUInt16Message(MT_CURVE_TRACK_RECORDING_MODE, static_cast<std::uint16_t>(m_recordingMode), kTrackError);
    SendRepeatModeToUI();
    m_task->SendUI_UInt16Message(UI_END_OF_PATH_TRANSITION_MODE, static_cast<std::uint16_t>(m_endOfPathTransitionMode));
    m_task->SendUI_CTRecordingModeMessage(m_recordingMode);
    SendRecordingModeEcho();
}

// ---- User interface events ----

void GDRBLAdaptiveCurvesMode::HandleUIEvent(const IPCMessage& m)
{
    const std::uint32_t event = At<std::uint32_t>(m, 20);
    switch (event) {
    case UI_CURVED_TRACK_DATA_ERASE:
        StopRecording();
        m_task->SendBoolMessage(MT_CURVED_TRACK_CLEAR_DATA, At<std::uint8_t>(m, 32) != 0, kTrackError);
        break;
    case UI_CURVED_TRACK_RECORDING_MODE: {
        const std::uint32_t mode = At<std::uint32_t>(m, 24);
        if (mode == m_recordingMode)
            break;
        m_recordingMode = mode;
        m_task->SendUInt16Message(MT_CURVE_TRACK_RECORDING_MODE, static_cast<std::uint16_t>(mode), kTrackError);
        SendRecordingModeEcho();
        m_task->UpdateCurveRecording();
        break;
    }
    case UI_CURVE_REPEAT_MODE:
        m_curveRepeatMode = At<std::uint8_t>(m, 32);
        m_task->SendUI_BoolMessage(MT_GDR_UI_UPDATE_ADAPTIVECURVE_COMP, UI_ADAPTIVE_CURVES_REC_BTNS_ENABLE_STATE,
                                   m_curveRepeatMode == 0);
        m_task->SendBoolMessage(MT_CURVE_REPEAT_MODE, m_curveRepeatMode != 0, kTrackError);
        m_task->SendUI_BoolMessage(MT_GDR_UI_UPDATE_ADAPTIVECURVE_COMP, UI_CURVE_REPEAT_MODE, m_curveRepeatMode != 0);
        break;
    case UI_END_OF_PATH_TRANSITION_MODE:
        m_endOfPathTransitionMode = At<std::uint16_t>(m, 32);
        m_task->SendUInt16Message(MT_END_OF_PATH_TRANSITION_MODE, static_cast<std::uint16_t>(m_endOfPathTransitionMode),
                                  kTrackError);
        break;
    case UI_START_RECORDING: StartRecording(); break;
    case UI_PAUSE_RECORDING: PauseRecording(); break;
    case UI_STOP_RECORDING: StopRecording(); break;
    default: DebugHistoryLog(&DebugLog(), "Error: unknown UI event type\n"); break;
    }
}

// ---- Recording ----

void GDRBLAdaptiveCurvesMode::ReportRecordState(std::uint32_t event, std::uint32_t status)
{
    m_task->SendUI_RecordStateMessage(MT_GDR_UI_UPDATE_ADAPTIVECURVE_COMP, event, status);
}

void GDRBLAdaptiveCurvesMode::SetRecordState(std::uint32_t state)
{
    m_recordState = state;
    m_task->SendRecordStateMessage(state);
}

void GDRBLAdaptiveCurvesMode::StartRecording()
{
    std::uint32_t status = kDone;
    if (m_recordState == RECORDING)
        status = kDone;
    else if (m_task->IsGPSInvalid() != 0)
        status = FAULT_MSG_NO_GPS;
    else if (m_task->GetMemoryPercent() == 0)
        status = FAULT_MSG_CT_MEM_NONE;
    else
        SetRecordState(RECORDING);
    ReportRecordState(UI_START_RECORDING, status);
}

void GDRBLAdaptiveCurvesMode::PauseRecording()
{
    if (m_recordState != STOPPED)
        SetRecordState(m_recordState == RECORDING ? PAUSED : RECORDING);
    ReportRecordState(UI_PAUSE_RECORDING, kDone);
}

void GDRBLAdaptiveCurvesMode::StopWithStatus(std::uint32_t status)
{
    if (m_recordState != STOPPED)
        SetRecordState(STOPPED);
    ReportRecordState(UI_STOP_RECORDING, status);
}

void GDRBLAdaptiveCurvesMode::StopRecording() { StopWithStatus(kDone); }
void GDRBLAdaptiveCurvesMode::StopRecordingMemoryFull() { StopWithStatus(FAULT_MSG_CT_MEM_NONE); }

void GDRBLAdaptiveCurvesMode::HandleNoGPS()
{
    if (m_recordState != RECORDING)
        return;
    m_pausedForGPS = 1;
    PauseRecording();
}

void GDRBLAdaptiveCurvesMode::HandleGPSRestored()
{
    if (m_pausedForGPS == 0)
        return;
    m_pausedForGPS = 0;
    if (m_recordState == PAUSED)
        StartRecording();
}

void GDRBLAdaptiveCurvesMode::ShowCurvedTrackStorageLowWarning(bool on)
{
    DebugHistoryLog(&DebugLog(), "ShowCurvedTrackStorageLowWarning enable?, %u", on ? 1u : 0u);
    m_task->SendUI_FaultMessage(MT_GDR_UI_UPDATE_ADAPTIVECURVE_COMP, FAULT_MSG_CT_MEM_LOW, on ? 1 : 0);
}

void GDRBLAdaptiveCurvesMode::ShowCurvedTrackStorageStopWarning(bool on)
{
    DebugHistoryLog(&DebugLog(), "ShowCurvedTrackStorageStopWarning enable?, %u", on ? 1u : 0u);
    m_task->SendUI_FaultMessage(MT_GDR_UI_UPDATE_ADAPTIVECURVE_COMP, FAULT_MSG_CT_MEM_NONE, on ? 1 : 0);
}

// ---- Messages from track and error ----

void GDRBLAdaptiveCurvesMode::ProcessMessage(const IPCMessage& m)
{
    switch (m.Type()) {
    case MT_GUIDANCE_CURVED_TRACK_DATA:
        DebugHistoryLog(&DebugLog(), "ProcessMessage: MT_GUIDANCE_CURVED_TRACK_DATA");
        HandleCurvedTrackData(m);
        break;
    case MT_ALARM_CT_DATA_EXIST:
        DebugHistoryLog(&DebugLog(), "ProcessMessage: MT_ALARM_CT_DATA_EXIST");
        m_task->SendUI_BoolMessage(MT_GDR_UI_UPDATE_ADAPTIVECURVE_COMP, UI_TRACK_EXISTS, At<std::uint8_t>(m, 20) != 0);
        break;
    default: break;  // other messages are not this mode's
    }
}


void GDRBLAdaptiveCurvesMode::HandleCurvedTrackData(const IPCMessage& m)
{
    const double latitude = At<double>(m, 24);
    const double longitude = At<double>(m, 32);
    const double north = At<double>(m, 40);
    const double east = At<double>(m, 48);
    // A value that is no number would spread into every later total: such a
    // message counts as one without an A point.
    const bool finite =
        std::isfinite(latitude) && std::isfinite(longitude) && std::isfinite(north) && std::isfinite(east);
    if (!finite || std::fabs(latitude) <= kUnset || std::fabs(longitude) <= kUnset) {
        m_curveSummary = GuidanceCurveSummary();
        m_task->SendUI_AdaptiveCurveUpdate(m_curveSummary, kNoAPoint, UI_TRACK_DETAILS, 0.0);
        return;
    }
    m_curveSummary.aLatitude = latitude;
    m_curveSummary.aLongitude = longitude;
    m_curveSummary.eastShift = east;
    m_curveSummary.northShift = north;
    m_curveSummary.valid = true;
    m_task->SendUI_AdaptiveCurveUpdate(m_curveSummary, kCurveKnown, UI_TRACK_DETAILS, m_curveSummary.DistanceFromA(m_task->GetPosition()));
}
