#include "GDRBusinessLogic/GDRBLABCurvesMode.hpp"

#include <cmath>
#include <string>

#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "GDRBusinessLogic/BusinessLogicHistory.hpp"
#include "GDRBusinessLogic/GDRBusinessLogicTask.hpp"
#include "GDRBusinessLogic/GuidanceContextData.hpp"
#include "GDRBusinessLogic/GuidanceEventFields.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "GuidanceData/MessageField.hpp"
#include "IPC/AppsDataAvailability.hpp"
#include "IPC/IPCMessage.hpp"

namespace {

// Curve statuses.
constexpr std::uint32_t kDone = 1;
constexpr std::uint32_t kNoGPS = 2;
constexpr std::uint32_t kNotLoaded = 6;
constexpr std::uint32_t kNoAPoint = 7;

constexpr std::uint32_t kTrackError = GDRBusinessLogicTask::CLIENT_TRACK_ERROR;

using GuidanceEventFields::NameOf;
using GuidanceEventFields::TagOf;

}  // namespace

DebugHistory& GDRBLABCurvesMode::DebugLog() { return BusinessLogicHistory("Business logic Debug Log ABCurves"); }
DebugHistory& GDRBLABCurvesMode::PeriodicLog() { return BusinessLogicHistory("Business logic Periodic data Log ABCurves"); }

GDRBLABCurvesMode::GDRBLABCurvesMode(GDRBusinessLogicTask* task, IClientAssociation* trackError)
    : m_task(task), m_regenerationDecider(trackError), m_curves(GuidanceLineKind::ABCurve, task, *this)
{
    DebugLog();
    PeriodicLog();
}

GDRBLABCurvesMode::~GDRBLABCurvesMode() { m_curves.ReleaseFieldItems(); }

void GDRBLABCurvesMode::Report(std::uint32_t status, std::uint32_t event, double value)
{
    m_task->SendUI_ABCurveUpdate(m_curveSummary, status, event, value);
}

void GDRBLABCurvesMode::ReportRecordState(std::uint32_t event, std::uint32_t status)
{
    m_task->SendUI_RecordStateMessage(MT_GDR_UI_UPDATE_ABCURVE_COMP, event, status);
}


void GDRBLABCurvesMode::SetRecordState(std::uint32_t state)
{
    m_recordState = state;
    m_task->SendRecordStateMessage(state);
}

// ---- User interface events ----

void GDRBLABCurvesMode::HandleUIEvent(const IPCMessage& m)
{
    const std::uint32_t event = At<std::uint32_t>(m, 20);
    switch (event) {
    case UI_EASY_START_ACTIVE: m_regenerationDecider.SetEasyStartActive(At<std::uint8_t>(m, 32) != 0); break;
    case UI_ADD_TRACK: m_curves.CreateItem(NameOf(m)); break;
    case UI_SAVE_TRACK:
        m_task->SendEventMessage(MT_AB_CURVE_SAVE, kTrackError);
        Report(kDone, event, 0.0);
        break;
    case UI_DELETE_TRACK:
        // Removed from the catalog once track and error has let it go.
        m_task->SendEventMessage(MT_AB_CURVE_REMOVE, kTrackError);
        break;
    case UI_CHANGE_TRACK:
        NotifyCurveChanged(UI_CHANGE_TRACK, LoadCurve(TagOf(m)));
        m_regenerationDecider.ResetCurveSpacing();
        break;
    case UI_EDIT_TRACK:
        m_task->SendEventMessage(MT_AB_CURVE_EDIT, kTrackError);
        Report(m_task->IsGPSInvalid() != 0 ? kNoGPS : kDone, event, 0.0);
        break;
    case UI_CANCEL_TRACK:
        m_recordState = STOPPED;
        m_task->SendEventMessage(At<std::uint8_t>(m, 32) == 1 ? MT_AB_CURVE_CANCEL : MT_AB_CURVE_REMOVE, kTrackError);
        break;
    case UI_START_RECORDING: StartRecording(); break;
    case UI_PAUSE_RECORDING:
        if (m_recordState == RECORDING)
            SetRecordState(PAUSED);
        ReportRecordState(event, 0);
        break;
    case UI_STOP_RECORDING:
        if (m_recordState != STOPPED)
            SetRecordState(STOPPED);
        ReportRecordState(event, 0);
        break;
    default: DebugHistoryLog(&DebugLog(), "Error: unknown UI event type\n"); break;
    }
}

void GDRBLABCurvesMode::StartRecording()
{
    if (m_recordState != RECORDING) {
        if (m_task->IsGPSInvalid() != 0) {
            ReportRecordState(UI_START_RECORDING, kNoGPS);
            return;
        }
        SetRecordState(RECORDING);
    }
    ReportRecordState(UI_START_RECORDING, 0);
}

void GDRBLABCurvesMode::HandleNoGPS()
{
    if (m_recordState == STOPPED)
        return;
    SetRecordState(STOPPED);
    ReportRecordState(UI_STOP_RECORDING, kNoGPS);
}

// ---- The curve in use ----

std::uint32_t GDRBLABCurvesMode::LoadCurve(const BDC_ERID& tag)
{
    m_currentTag = tag;
    if (tag.IsUndefined()) {
        ClearCurveSummary();
        return kDone;
    }
    if (m_curves.LoadFromCatalog(tag, &m_curveSummary) && m_curveSummary.valid)
        return kDone;
    ClearCurveSummary();
    return kNotLoaded;
}

void GDRBLABCurvesMode::NotifyCurveChanged(std::uint32_t event, std::uint32_t status)
{
    m_task->SendTagIDMessage(MT_AB_CURVE_TAG_ID, m_currentTag);
    m_task->ClearTrackChange();
    const std::string name = m_curves.GetItemName(m_currentTag);
    m_task->SendUI_NameIdMessage(MT_GDR_UI_UPDATE_ABCURVE_COMP, event, status, m_currentTag, name.c_str());
    Report(status, UI_TRACK_DETAILS, m_curveSummary.DistanceFromA(m_task->GetPosition()));
}

void GDRBLABCurvesMode::Enter()
{
    if (m_task->GetAppsDataState() == ADAS_NO_DATA_LOADED)
        return;
    m_curves.ChooseLineInUse(kDone);
    NotifyCurveChanged(UI_CHANGE_TRACK, LoadCurve(m_currentTag));
    m_regenerationDecider.ResetCurveSpacing();
}

// ---- Messages from track and error ----

void GDRBLABCurvesMode::ProcessMessage(const IPCMessage& m)
{
    switch (m.Type()) {
    case MT_GUIDANCE_CURVED_TRACK_DATA: HandleCurvedTrackData(m); break;
    case MT_AB_CURVE_CANCEL_ACK:
        DebugHistoryLog(&DebugLog(), "ProcessMessage: MT_AB_CURVE_CANCEL_ACK");
        NotifyCurveChanged(UI_CHANGE_TRACK, LoadCurve(m_currentTag));
        m_regenerationDecider.ResetCurveSpacing();
        break;
    case MT_AB_CURVE_REMOVE_ACK:
        DebugHistoryLog(&DebugLog(), "ProcessMessage: MT_AB_CURVE_REMOVE_ACK");
        m_curves.HandleCurveRemoveAck(At<std::uint8_t>(m, 20));
        break;
    case MT_AB_CURVE_VALIDATE: {
        DebugHistoryLog(&DebugLog(), "ProcessMessage: MT_AB_CURVE_VALIDATE");
        std::uint32_t status = kNoAPoint;
        if (At<std::uint32_t>(m, 20) == 1) {
            m_curves.LoadFromCatalog(m_currentTag, &m_curveSummary);
            status = kDone;
        }
        Report(status, UI_AB_CURVE_VALIDATED, m_curveSummary.DistanceFromA(m_task->GetPosition()));
        break;
    }
    case MT_AB_CURVE_GENERATING_PATH:
        DebugHistoryLog(&DebugLog(), "ProcessMessage: MT_AB_CURVE_GENERATING_PATH");
        m_task->SendUI_BoolMessage(MT_GDR_UI_UPDATE_ABCURVE_COMP, UI_AB_CURVE_GENERATING_PATH,
                                   At<std::uint8_t>(m, 20) != 0);
        break;
    case MT_AB_CURVE_TOO_FAR:
        DebugHistoryLog(&DebugLog(), "ProcessMessage: MT_AB_CURVE_TOO_FAR");
        m_task->SendUI_BoolMessage(MT_GDR_UI_UPDATE_ABCURVE_COMP, UI_AB_CURVE_TOO_FAR, At<std::uint8_t>(m, 20) != 0);
        break;
    case MT_AB_CURVE_TRACK_SPACING:
        DebugHistoryLog(&DebugLog(), "ProcessMessage: MT_AB_CURVE_TRACK_SPACING");
        HandleTrackSpacing(m);
        break;
    default: DebugHistoryLog(&DebugLog(), "ProcessMessage: unknown message received"); break;
    }
}

void GDRBLABCurvesMode::HandleCurvedTrackData(const IPCMessage& m)
{
    const double north = At<double>(m, 40);
    const double east = At<double>(m, 48);
    // A shift that is no number would spread into every later total: such a
    // message counts as one without a curve.
    if (!std::isfinite(north) || !std::isfinite(east) || !std::isfinite(At<double>(m, 24)) ||
        !std::isfinite(At<double>(m, 32))) {
        ClearCurveSummary();
        Report(kNoAPoint, UI_TRACK_DETAILS, 0.0);
        return;
    }
    m_curveSummary.eastShift = east;
    m_curveSummary.northShift = north;
    Report(kDone, UI_TRACK_DETAILS, m_curveSummary.DistanceFromA(m_task->GetPosition()));
}

void GDRBLABCurvesMode::HandleTrackSpacing(const IPCMessage& m)
{
    const double spacing = At<double>(m, 24);
    DebugHistoryLog(&DebugLog(), "Received ABCurve TrackSpacing of %d.%07u", DoubleIntegerPart(spacing),
                    DoubleFractionE7(spacing));
    if (!std::isfinite(spacing) || spacing < 0.0) {
        DebugHistoryLog(&DebugLog(), "ERROR - ProcessMessage() - ABCurve TrackSpacing refused");
        return;
    }
    m_regenerationDecider.SetCurveSpacing(spacing);
}

// ---- Saved settings and the apps data ----

void GDRBLABCurvesMode::SetDefaults() { m_currentTag = BDC_ERID(); }
void GDRBLABCurvesMode::LoadContext(const GuidanceContextData& context) { m_currentTag = context.abCurveId; }
void GDRBLABCurvesMode::SaveContext(GuidanceContextData& context) const { context.abCurveId = m_currentTag; }

void GDRBLABCurvesMode::AppsDataIsNotSafeToUse()
{
    m_curves.ReleaseFieldItems();
    m_recordState = STOPPED;
    m_currentTag = BDC_ERID();
    DebugHistoryLog(&DebugLog(), "+----------------------------------------------------------------+");
    DebugHistoryLog(&DebugLog(), "|  Guidance Business Logic Task AppsDataIsNotSafeToUse ABCurves  |");
    DebugHistoryLog(&DebugLog(), "+----------------------------------------------------------------+");
}
