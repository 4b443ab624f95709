#include "GDRBusinessLogic/GDRBLAllModes.hpp"

#include <cstring>

#include "BoundaryRecording/BR_BoundaryCollection.hpp"
#include "BoundaryRecording/BR_BoundaryCollectionAccess.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "GDRBusinessLogic/BusinessLogicHistory.hpp"
#include "GDRBusinessLogic/GDRBusinessLogicTask.hpp"
#include "GDRBusinessLogic/GuidanceContextData.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceMessages.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "IPC/IPCMessage.hpp"
#include "NetworkAccess/NetworkAccessMessages.hpp"

namespace {

using Task = GDRBusinessLogicTask;

constexpr const char* kFrame = "+--------------------------------------+";
constexpr std::uint32_t kRVXFault = RVXFault;

// Defaults of the operator's settings when no saved ones can be read.
constexpr double kDefaultLargeShift = 304.8;  // one foot
constexpr double kDefaultSmallShift = 25.4;   // one inch
constexpr double kDefaultTonesMin = 101.6;
constexpr double kDefaultTonesMax = 406.4;
constexpr double kDefaultTurnRadius = 9144.0;
constexpr std::uint8_t kDefaultZoom = 5;

// The user interface's event records: the event at 20, its value at 32 in
// the width the event has; the advanced setting's id and value at 24 and 28.
std::uint32_t Event(const IPCMessage& m) { return m.Word(20); }
std::uint8_t UInt8Value(const IPCMessage& m) { return m.As<GuidanceEventUInt8Message>().Payload; }
std::uint16_t UInt16Value(const IPCMessage& m) { return m.As<GuidanceEventUInt16Message>().Payload; }
std::uint32_t UInt32Value(const IPCMessage& m) { return m.As<GuidanceEventUInt32Message>().Payload; }
double DoubleValue(const IPCMessage& m) { return m.As<GuidanceEventFloat64Message>().Payload; }

std::uint8_t Byte20(const IPCMessage& m) { return m.As<RVXByteMessage>().Value; }
std::uint32_t Word20(const IPCMessage& m) { return m.Word(20); }

// How far one press moves the line in a state; other states keep the step in force.
double IncrementFor(const ShiftTrackData& shift, std::uint32_t state)
{
    switch (state) {
    case SHIFT_NONE: return 0.0;
    case SHIFT_SMALL: return shift.smallShiftValue;
    case SHIFT_LARGE: return shift.largeShiftValue;
    default: return shift.shiftIncrement;
    }
}

}  // namespace

DebugHistory& GDRBLAllModes::DebugLog() { return BusinessLogicHistory("Business logic Debug Common Log"); }
DebugHistory& GDRBLAllModes::PeriodicLog() { return BusinessLogicHistory("Business logic Common Periodic data Log"); }

GDRBLAllModes::GDRBLAllModes(GDRBusinessLogicTask* task) : m_task(task)
{
    DebugLog();
    PeriodicLog();
}

void GDRBLAllModes::Start()
{
    DebugHistoryLog(&DebugLog(), kFrame);
    DebugHistoryLog(&DebugLog(), "| Guidance Business Logic Common Task Started |");
    DebugHistoryLog(&DebugLog(), kFrame);
    ResetSteeringState();
}

void GDRBLAllModes::Stop()
{
    m_hazardShown = 0;
    m_oldSoftwareShown = 0;
    m_turnPredictorAutoEnabled = 0;
    m_turnPredictorTimerEnabled = 0;
    DebugHistoryLog(&DebugLog(), kFrame);
    DebugHistoryLog(&DebugLog(), "| Guidance Business Logic Common Task Stopped |");
    DebugHistoryLog(&DebugLog(), kFrame);
}

void GDRBLAllModes::ResetSteeringState()
{
    m_steeringGain = NO_STEERING_GAIN;
    m_capabilitiesReceived = 0;
    m_curvedTrackCapable = 0;
    m_gainAdjustCapable = 0;
    m_reverseSteeringCapable = 0;
    m_centerTrackResumeCapable = 0;
    m_seatSwitchCapable = 0;
    m_hazardShown = 0;
    m_oldSoftwareShown = 0;
    m_noUnitFault = 1;
    if (m_headlandAlertOn == 0)
        SendTurnPredictorUI(UI_TURN_PREDICT_SELECTION_ENABLE_STATE, true);
}

void GDRBLAllModes::HandleNoSteeringUnit()
{
    ResetSteeringState();
    UpdateSteeringFaults();
}

// ---- Messages ----

void GDRBLAllModes::ProcessMessage(const IPCMessage& m)
{
    const std::uint32_t type = m.Type();
    if (type == MT_BOUNDARY_DATA_CHANGED) {
        DebugHistoryLog(&DebugLog(), "ProcessMessage: MT_BOUNDARY_DATA_CHANGED");
        HandleBoundaryDataChanged(m);
        return;
    }
    const char* name = m_task->Names().GuidanceMessageName(type);
    switch (type) {
    case MT_UI_HEADLAND_ALERT_DISTANCE:
        DebugHistoryLog(&PeriodicLog(), "ProcessMessage: %s", name);
        m_task->ForwardHeadlandAlertDistance(m);
        return;
    case MT_RVX_CAPABILITIES:
    case MT_RVX_SEAT_SWITCH:
    case MT_RVX_SET_STEERING_GAIN:
    case MT_RVX_SET_STEERING_GAIN_LIMIT:
    case MT_RVX_TRANSMISSION_MODE:
    case MT_SHARP_CURVE_STATE:
    case MT_END_OF_PATH_STATE:
    case MT_RVX_DEACTIVATION_CODE:
    case MT_UI_HEADLAND_ALERT_COMPLETE:
    case MT_UI_HEADLAND_ALERT_TEXT_COLOR:
    case MT_RVX_SECURITY_ERROR:
    case MT_RVX_COMM_ERROR:
    case MT_MULTIPLE_RVX:
    case MT_QJ_ADV_SETTINGS_STORED_DATA_AVAILABLE:
    case MT_QJ_ADV_SETTINGS_CHANGED_ACCEPTED:
    case MT_QJ_ADV_SETTINGS_DATA_UPDATE:
        DebugHistoryLog(&DebugLog(), "ProcessMessage: %s", name);
        break;
    default:
        DebugHistoryLog(&DebugLog(), "ProcessMessage: unknown message received");
        return;
    }

    switch (type) {
    case MT_RVX_CAPABILITIES: HandleCapabilities(m); break;
    case MT_RVX_SEAT_SWITCH: HandleSeatSwitch(m); break;
    case MT_RVX_SET_STEERING_GAIN:
        // Mission automation steers with its own gain while it is in force.
        if (m_task->GetAutomationGainInForce() != 1) {
            m_steeringGain = Byte20(m);
            m_task->SendUI_UInt16Message(UI_STEER_VALUE, m_steeringGain);
        }
        break;
    case MT_RVX_SET_STEERING_GAIN_LIMIT: {
        const auto limits = m.As<RVXSteeringGainLimitMessage>();
        m_task->SendUI_HelmsureSteeringGainLimitsMessage(limits.First, limits.Second);
        break;
    }
    case MT_RVX_TRANSMISSION_MODE: m_task->SendTransmissionModeStatus(Word20(m)); break;
    case MT_SHARP_CURVE_STATE:
        m_sharpCurveState = Byte20(m);
        m_task->SendUI_BoolMessage(MT_GDR_UI_UPDATE, UI_SHARP_CURVE_STATE, m_sharpCurveState != 0);
        break;
    case MT_END_OF_PATH_STATE:
        m_endOfPathState = Byte20(m);
        m_task->SendUI_BoolMessage(MT_GDR_UI_UPDATE, UI_END_OF_PATH_STATE, m_endOfPathState != 0);
        break;
    case MT_RVX_DEACTIVATION_CODE: HandleDeactivationCode(m); break;
    case MT_UI_HEADLAND_ALERT_COMPLETE: m_task->ForwardHeadlandAlertComplete(m); break;
    case MT_UI_HEADLAND_ALERT_TEXT_COLOR: m_task->ForwardHeadlandAlertTextColor(m); break;
    case MT_RVX_SECURITY_ERROR:
        DebugHistoryLog(&DebugLog(), "MT_RVX_SECURITY_ERROR received from NA");
        m_task->SendUI_FaultMessage(MT_GDR_UI_UPDATE, FAULT_MSG_RVX_SECURITY_ERR, Byte20(m));
        break;
    case MT_RVX_COMM_ERROR:
        DebugHistoryLog(&DebugLog(), "MT_RVX_COMM_ERROR received from NA (msg->State = %d)", int(Byte20(m)));
        m_task->SendUI_FaultMessage(MT_GDR_UI_UPDATE, FAULT_MSG_RVX_COMM_ERR, Byte20(m) != 0 ? 1 : 0);
        break;
    case MT_MULTIPLE_RVX: m_task->SendUI_FaultMessage(MT_GDR_UI_UPDATE, FAULT_MSG_MULTIPLE_RVX, Byte20(m)); break;
    case MT_QJ_ADV_SETTINGS_STORED_DATA_AVAILABLE: m_task->ForwardQJAdvSettingsStoredData(m); break;
    case MT_QJ_ADV_SETTINGS_CHANGED_ACCEPTED:
        m_task->SendUI_BoolMessage(MT_GDR_UI_UPDATE, UI_QJ_ADV_SETTINGS_CHANGED_ACCEPTED, Byte20(m) != 0);
        break;
    case MT_QJ_ADV_SETTINGS_DATA_UPDATE: m_task->ForwardQJAdvSettingsDataUpdate(m); break;
    default: break;
    }
}

void GDRBLAllModes::HandleCapabilities(const IPCMessage& m)
{
    const auto report = m.As<RVXCapabilitiesMessage>();
    // A status code goes out only for a capability that changed.
    struct Capability {
        std::uint8_t reported;
        std::uint8_t& field;
        std::uint32_t statusCode;
    };
    const Capability capabilities[] = {
        {report.CurvedTrack, m_curvedTrackCapable, 0},
        {report.ReverseSteering, m_reverseSteeringCapable, 1},
        {report.GainAdjust, m_gainAdjustCapable, 2},
    };
    for (const Capability& c : capabilities) {
        if (c.reported != c.field) {
            c.field = c.reported;
            m_task->SendGuidanceStatus(c.statusCode, c.reported);
        }
    }
    m_centerTrackResumeCapable = report.CenterTrackResume;
    m_capabilitiesReceived = 1;

    m_task->SendUI_BoolMessage(MT_GDR_UI_UPDATE_ADAPTIVECURVE_COMP, UI_CURVED_TRACK_CAPABLE, m_curvedTrackCapable != 0);
    m_task->SendUI_BoolMessage(MT_GAIN_ADJUST_CAPABLE, UI_GAIN_ADJUST_CAPABLE, m_gainAdjustCapable != 0);
    m_task->SendUI_BoolMessage(MT_GDR_UI_UPDATE, UI_QJ_ADV_SETTINGS_CAPABLE, report.AdvancedSettings != 0);

    // Without a seat switch nothing tells that the operator left the seat: the
    // turn predictor stays on and the operator cannot switch it off.
    if (m_seatSwitchCapable == 0 && m_headlandAlertOn == 0) {
        SendTurnPredictorUI(UI_TURN_PREDICT_SELECTION_ENABLE_STATE, false);
        m_turnPredictorEnabledState = 1;
        SendTurnPredictorUI(UI_TURN_PREDICTOR_ENABLE, true);
        m_task->SendBoolMessage(MT_TURN_PREDICTOR_ENABLED_STATE, true, Task::CLIENT_TURN_PREDICT);
    }
    // A newly reported unit switches the turn predictor on once.
    if (m_turnPredictorAutoEnabled == 0 && m_headlandAlertOn == 0) {
        m_turnPredictorAutoEnabled = 1;
        if (m_turnPredictorEnabledState == 0) {
            m_turnPredictorEnabledState = 1;
            SendTurnPredictorUI(UI_TURN_PREDICTOR_ENABLE, true);
            m_task->SendBoolMessage(MT_TURN_PREDICTOR_ENABLED_STATE, true, Task::CLIENT_TURN_PREDICT);
        }
    }
    UpdateSteeringFaults();
}

void GDRBLAllModes::UpdateSteeringFaults()
{
    const bool modeActive = m_task->GetTrackingMode() != TRACKING_MODE_OFF;
    if (m_capabilitiesReceived == 0) {
        m_task->SendUI_FaultMessage(MT_GDR_UI_UPDATE, FAULT_MSG_OLD_RVX_SOFTWARE, 0);
        m_task->SendUI_FaultMessage(MT_GDR_UI_UPDATE, FAULT_MSG_HAZARD, 0);
        m_task->SendUI_BoolMessage(MT_GDR_UI_UPDATE, UI_HELMSURE_BTN_STATUS, false);
        return;
    }
    if (m_curvedTrackCapable != 0 || m_reverseSteeringCapable != 0) {
        if (m_hazardShown == 0 && modeActive) {
            m_hazardShown = 1;
            m_oldSoftwareShown = 0;
            m_task->SendUI_FaultMessage(MT_GDR_UI_UPDATE, FAULT_MSG_OLD_RVX_SOFTWARE, 0);
            m_task->SendUI_FaultMessage(MT_GDR_UI_UPDATE, FAULT_MSG_HAZARD, 1);
        }
        m_task->SendUI_BoolMessage(MT_GDR_UI_UPDATE, UI_HELMSURE_BTN_STATUS, true);
        return;
    }
    // A unit whose software cannot steer what this display asks for.
    if (m_oldSoftwareShown != 0)
        return;
    if (modeActive) {
        m_oldSoftwareShown = 1;
        m_hazardShown = 0;
        m_task->SendUI_FaultMessage(MT_GDR_UI_UPDATE, FAULT_MSG_HAZARD, 0);
        m_task->SendUI_FaultMessage(MT_GDR_UI_UPDATE, FAULT_MSG_OLD_RVX_SOFTWARE, 1);
    }
    m_task->SendUI_BoolMessage(MT_GDR_UI_UPDATE, UI_HELMSURE_BTN_STATUS, false);
}

void GDRBLAllModes::HandleSeatSwitch(const IPCMessage& m)
{
    m_seatSwitchCapable = 1;
    DebugHistoryLog(&DebugLog(), "Setting SeatSwitchCapable true\n");
    if (m_headlandAlertOn == 0)
        SendTurnPredictorUI(UI_TURN_PREDICT_SELECTION_ENABLE_STATE, true);
    // An empty seat for a while switches the turn predictor back on (the task's timer).
    if (Byte20(m) == 0)
        m_task->StartSeatSwitchTimer();
    else
        m_task->StopSeatSwitchTimer();
}

void GDRBLAllModes::HandleDeactivationCode(const IPCMessage& m)
{
    const std::uint32_t code = Word20(m);
    m_task->SendUI_ExitCodeMessage(code);
    const std::uint8_t fault = code != kRVXFault ? 1 : 0;
    if (fault != m_noUnitFault) {
        m_noUnitFault = fault;
        m_task->SendGuidanceStatus(8, m_noUnitFault);
    }
}

void GDRBLAllModes::HandleBoundaryDataChanged(const IPCMessage& m)
{
    const std::uint8_t wasOn = m_headlandAlertOn;
    {
        auto* handle =
            static_cast<BoundaryCollectionHandle*>(const_cast<void*>(m.As<IPCDataObjectUpdateMessage>().DataObject));
        BR_BoundaryCollectionAccess access(handle, 0);
        const BR_BoundaryCollection* collection = access.GetCollection();
        if (collection != nullptr && collection->GetCurrentHeadlandGroup() != nullptr)
            m_headlandAlertOn = collection->GetCurrentHeadlandGroup()->GetUseAsTurnPredictor() != 0 ? 1 : 0;
    }
    if (m_headlandAlertOn != 0) {
        // The headland alert and the turn predictor would both warn of the same headland.
        SendTurnPredictorUI(UI_TURN_PREDICT_SELECTION_ENABLE_STATE, false);
        if (m_turnPredictorEnabledState != 0) {
            SwitchTurnPredictor(0);
            SendTurnPredictorUI(UI_TURN_PREDICTOR_ENABLE, false);
            DebugHistoryLog(&DebugLog(), "   **TurnPredictorEnabledState set to false (headland alert turned on)\n");
        }
    } else if (m_headlandAlertOn != wasOn) {
        m_turnPredictorEnabledState = 1;
        SendTurnPredictorUI(UI_TURN_PREDICTOR_ENABLE, true);
        m_task->SendBoolMessage(MT_TURN_PREDICTOR_ENABLED_STATE, true, Task::CLIENT_TURN_PREDICT);
        DebugHistoryLog(&DebugLog(),
                        "   **TurnPredictorEnabledState set to true !SeatSwitchCapable (headland alert turned off)\n");
        SendTurnPredictorUI(UI_TURN_PREDICT_SELECTION_ENABLE_STATE,
                            m_capabilitiesReceived == 0 || m_seatSwitchCapable != 0);
    }
    m_task->SendUI_BoolMessage(MT_GDR_UI_UPDATE_HEADLANDALERT_COMP, UI_HEADLAND_ALERT_ENABLE, m_headlandAlertOn != 0);
}

// ---- User interface events ----

void GDRBLAllModes::HandleUIEvent(const IPCMessage& m)
{
    switch (Event(m)) {
    case UI_SMALL_SHIFT_VALUE:
        m_shiftTrackData.smallShiftValue = DoubleValue(m);
        if (m_shiftTrackData.shiftState == SHIFT_SMALL)
            m_shiftTrackData.shiftIncrement = m_shiftTrackData.smallShiftValue;
        m_task->SendUI_Float64Message(MT_GDR_UI_UPDATE, UI_SMALL_SHIFT_VALUE, m_shiftTrackData.smallShiftValue);
        break;
    case UI_LARGE_SHIFT_VALUE:
        m_shiftTrackData.largeShiftValue = DoubleValue(m);
        if (m_shiftTrackData.shiftState == SHIFT_LARGE)
            m_shiftTrackData.shiftIncrement = m_shiftTrackData.largeShiftValue;
        m_task->SendUI_LargeShiftMessage(m_shiftTrackData.largeShiftValue, m_shiftTrackData.largeShiftFlag);
        break;
    case UI_SHIFT_STATE: SetShiftState(UInt32Value(m)); break;
    case UI_SHIFT_RIGHT: ShiftBy(m_shiftTrackData.shiftIncrement); break;
    case UI_SHIFT_LEFT: ShiftBy(-m_shiftTrackData.shiftIncrement); break;
    case UI_SHIFT_CENTER:
        m_task->SendEventMessage(MT_SHIFT_TRACK_CENTER, Task::CLIENT_TRACK_ERROR);
        m_task->GetLightBar().ResetFilter();
        break;
    case UI_SHIFT_CLEAR:
        m_task->SendEventMessage(MT_SHIFT_TRACK_CLEAR, Task::CLIENT_TRACK_ERROR);
        m_task->GetLightBar().ResetFilter();
        break;
    case UI_HELMSURE_ENGAGE: m_task->SendEventMessage(MT_RVX_STEER_ENABLE, Task::CLIENT_TRACK_ERROR); break;
    case UI_STEER_VALUE:
        // Until the unit has reported a gain there is nothing to adjust.
        if (m_steeringGain != NO_STEERING_GAIN) {
            m_steeringGain = UInt16Value(m);
            m_task->SendSteeringGain(false);
        }
        break;
    case UI_TURNING_VIEW_ENABLE:
        m_turningViewEnabled = UInt8Value(m);
        m_task->SendBoolMessage(MT_UI_TURNING_VIEW_ENABLE, m_turningViewEnabled != 0, Task::CLIENT_MAP_SUPPORT);
        m_task->SendUI_BoolMessage(MT_GDR_UI_UPDATE, UI_TURNING_VIEW_ENABLE, m_turningViewEnabled != 0);
        break;
    case UI_ZOOM: m_zoomLevel = UInt8Value(m); break;
    case UI_HEADING_ARROW_ENABLE:
        m_headingArrowEnabled = UInt8Value(m);
        m_task->SendBoolMessage(MT_UI_HEADING_ARROW_ENABLE, m_headingArrowEnabled != 0, Task::CLIENT_MAP_SUPPORT);
        m_task->SendUI_BoolMessage(MT_GDR_UI_UPDATE, UI_HEADING_ARROW_ENABLE, m_headingArrowEnabled != 0);
        break;
    case UI_TURN_PREDICTOR_ENABLE: SetTurnPredictorEnabled(UInt8Value(m)); break;
    case UI_TRACKING_TONES_ENABLE:
        m_trackingTonesEnabled = UInt8Value(m);
        m_task->SendBoolMessage(MT_TRACKING_TONES_STATE, m_trackingTonesEnabled != 0, Task::CLIENT_TRACK_TONES);
        m_task->SendUI_BoolMessage(MT_GDR_UI_UPDATE, UI_TRACKING_TONES_ENABLE, m_trackingTonesEnabled != 0);
        break;
    case UI_TRACKING_TONES_MIN:
        m_trackingTonesMin = DoubleValue(m);
        m_trackingTonesMax = 4.0 * m_trackingTonesMin;
        m_task->SendFloat64Message(MT_TRACKING_ERROR_MIN, m_trackingTonesMin, Task::CLIENT_TRACK_TONES);
        m_task->SendFloat64Message(MT_TRACKING_ERROR_MAX, m_trackingTonesMax, Task::CLIENT_TRACK_TONES);
        m_task->SendUI_Float64Message(MT_GDR_UI_UPDATE, UI_TRACKING_TONES_MIN, m_trackingTonesMin);
        break;
    case UI_TRACKING_TONES_MAX:
        m_trackingTonesMax = DoubleValue(m);
        m_task->SendFloat64Message(MT_TRACKING_ERROR_MAX, m_trackingTonesMax, Task::CLIENT_TRACK_TONES);
        break;
    case UI_LEAD_COMPENSATION:
        m_leadCompensation = DoubleValue(m);
        m_task->SendFloat64Message(MT_GUIDANCE_LEAD_COMPENSATION, m_leadCompensation, Task::CLIENT_TRACK_ERROR);
        m_task->SendUI_Float64Message(MT_GDR_UI_UPDATE, UI_LEAD_COMPENSATION, m_leadCompensation);
        break;
    case UI_HELMSURE_DEACTIVATION_MSG_ENABLE:
        m_deactivationMessageEnabled = UInt8Value(m);
        m_task->SendUI_BoolMessage(MT_GDR_UI_UPDATE, UI_HELMSURE_DEACTIVATION_MSG_ENABLE,
                                 m_deactivationMessageEnabled != 0);
        break;
    case UI_SMOOTH_TIGHT_TURNS_STATE:
        m_smoothTightTurns = UInt8Value(m);
        m_task->SendBoolMessage(MT_SMOOTH_TIGHT_TURNS_STATE, m_smoothTightTurns != 0, Task::CLIENT_TRACK_ERROR);
        m_task->SendUI_BoolMessage(MT_GDR_UI_UPDATE, UI_SMOOTH_TIGHT_TURNS_STATE, m_smoothTightTurns != 0);
        break;
    case UI_TURN_RADIUS_VALUE:
        m_turnRadius = DoubleValue(m);
        m_task->SendFloat64Message(MT_TURN_RADIUS_VALUE, m_turnRadius, Task::CLIENT_TRACK_ERROR);
        m_task->SendUI_Float64Message(MT_GDR_UI_UPDATE, UI_TURN_RADIUS_VALUE, m_turnRadius);
        break;
    case UI_QJ_ADV_SETTINGS_CHANGED: m_task->SendQJAdvSettingsData(m.Word(24), m.Word(28)); break;
    default: DebugHistoryLog(&DebugLog(), "Error: unknown UI event type\n"); break;
    }
}

void GDRBLAllModes::ShiftBy(double delta)
{
    // Nothing moves while no shift step is chosen.
    if (!(m_shiftTrackData.shiftIncrement > 0.0))
        return;
    m_task->SendFloat64Message(MT_SHIFT_TRACK_INCREMENT, delta, Task::CLIENT_TRACK_ERROR);
    // The lightbar shows the shifted line at once instead of filtering towards it.
    m_task->GetLightBar().ShiftFilteredError(delta);
}

void GDRBLAllModes::SetShiftState(std::uint32_t state)
{
    m_shiftTrackData.shiftIncrement = IncrementFor(m_shiftTrackData, state);
    m_shiftTrackData.shiftState = state;
    m_task->SendUI_ShiftStateMessage(state);
}

void GDRBLAllModes::ClearFaultLatches()
{
    m_hazardShown = 0;
    m_oldSoftwareShown = 0;
}

// ---- The turn predictor ----

void GDRBLAllModes::SendTurnPredictorUI(std::uint32_t event, bool value)
{
    m_task->SendUI_BoolMessage(MT_GDR_UI_UPDATE_TURNPREDICTOR_COMP, event, value);
}

void GDRBLAllModes::SwitchTurnPredictor(std::uint8_t state)
{
    m_turnPredictorEnabledState = state;
    m_task->SendBoolMessage(MT_TURN_PREDICTOR_ENABLED_STATE, state != 0, Task::CLIENT_TURN_PREDICT);
}

void GDRBLAllModes::SetTurnPredictorEnabled(std::uint8_t value)
{
    if (value != 0) {
        SwitchTurnPredictor(1);
        DebugHistoryLog(&DebugLog(), "   **TurnPredictorEnabledState set to true\n");
    } else if (m_capabilitiesReceived == 0) {
        SwitchTurnPredictor(0);
    } else if (m_seatSwitchCapable != 0) {
        SwitchTurnPredictor(0);
        DebugHistoryLog(&DebugLog(),
                        "   **TurnPredictorEnabledState set to false (seat switch capablilty detected)\n");
    } else if (m_headlandAlertOn == 0) {
        // The page should not have offered the choice: the turn predictor stays on.
        SendTurnPredictorUI(UI_TURN_PREDICT_SELECTION_ENABLE_STATE, false);
        SwitchTurnPredictor(1);
        DebugHistoryLog(&DebugLog(),
                        "   **Error - unexpected user input when selection should be disabled - attempt to correct\n");
        DebugHistoryLog(&DebugLog(), "   **TurnPredictorEnabledState set to true\n");
    }
    SendTurnPredictorUI(UI_TURN_PREDICTOR_ENABLE, m_turnPredictorEnabledState != 0);
}

void GDRBLAllModes::RestoreTurnPredictorState(std::uint8_t saved)
{
    if (m_turnPredictorEnabledState != 0 && saved == 0) {
        if (m_seatSwitchCapable == 1 && m_turnPredictorAutoEnabled == 0 && m_turnPredictorTimerEnabled == 0)
            m_turnPredictorEnabledState = 0;
    } else if (m_turnPredictorEnabledState == 0 && saved != 0) {
        if (m_headlandAlertOn == 0)
            m_turnPredictorEnabledState = 1;
    }
}

// ---- Saved settings ----

void GDRBLAllModes::SetDefaults()
{
    m_shiftTrackData.shiftState = SHIFT_NONE;
    m_shiftTrackData.largeShiftValue = kDefaultLargeShift;
    m_shiftTrackData.smallShiftValue = kDefaultSmallShift;
    m_shiftTrackData.largeShiftFlag = 0;
    m_shiftTrackData.shiftIncrement = IncrementFor(m_shiftTrackData, SHIFT_NONE);
    m_zoomLevel = kDefaultZoom;
    m_trackingTonesMin = kDefaultTonesMin;
    m_trackingTonesMax = kDefaultTonesMax;
    m_leadCompensation = 0.0;
    m_trackingTonesEnabled = 1;
    m_turningViewEnabled = 1;
    m_deactivationMessageEnabled = 1;
    m_headingArrowEnabled = 0;
    m_smoothTightTurns = 1;
    m_turnRadius = kDefaultTurnRadius;
}

void GDRBLAllModes::LoadContext(const GuidanceContextData& context)
{
    m_shiftTrackData.smallShiftValue = context.smallShiftValue;
    m_shiftTrackData.largeShiftValue = context.largeShiftValue;
    m_shiftTrackData.largeShiftFlag = context.largeShiftFlag;
    m_shiftTrackData.shiftState = context.shiftState;
    m_shiftTrackData.shiftIncrement = IncrementFor(m_shiftTrackData, context.shiftState);
    m_turningViewEnabled = context.turningViewEnabled;
    m_zoomLevel = context.zoomLevel;
    m_trackingTonesEnabled = context.trackingTonesEnabled;
    m_trackingTonesMin = context.trackingTonesMinimum;
    m_trackingTonesMax = context.trackingTonesMaximum;
    m_leadCompensation = context.leadCompensation;
    m_deactivationMessageEnabled = context.deactivationMessageEnabled;
    m_smoothTightTurns = context.smoothTightTurns;
    m_turnRadius = context.turnRadius;
    m_headingArrowEnabled = context.headingArrowEnabled;
}

void GDRBLAllModes::SaveContext(GuidanceContextData& context) const
{
    context.smallShiftValue = m_shiftTrackData.smallShiftValue;
    context.largeShiftValue = m_shiftTrackData.largeShiftValue;
    context.largeShiftFlag = m_shiftTrackData.largeShiftFlag;
    context.shiftState = m_shiftTrackData.shiftState;
    context.turningViewEnabled = m_turningViewEnabled;
    context.zoomLevel = m_zoomLevel;
    context.trackingTonesEnabled = m_trackingTonesEnabled;
    context.trackingTonesMinimum = m_trackingTonesMin;
    context.trackingTonesMaximum = m_trackingTonesMax;
    context.leadCompensation = m_leadCompensation;
    context.deactivationMessageEnabled = m_deactivationMessageEnabled;
    context.turnPredictorEnabled = m_turnPredictorEnabledState;
    context.smoothTightTurns = m_smoothTightTurns;
    context.turnRadius = m_turnRadius;
    context.headingArrowEnabled = m_headingArrowEnabled;
}

void GDRBLAllModes::PublishSettings()
{
    m_task->SendFloat64Message(MT_TRACKING_ERROR_MIN, m_trackingTonesMin, Task::CLIENT_TRACK_TONES);
    m_task->SendFloat64Message(MT_TRACKING_ERROR_MAX, m_trackingTonesMax, Task::CLIENT_TRACK_TONES);
    m_task->SendBoolMessage(MT_TRACKING_TONES_STATE, m_trackingTonesEnabled != 0, Task::CLIENT_TRACK_TONES);
    m_task->SendFloat64Message(MT_GUIDANCE_LEAD_COMPENSATION, m_leadCompensation, Task::CLIENT_TRACK_ERROR);
    m_task->SendBoolMessage(MT_TURN_PREDICTOR_ENABLED_STATE, m_turnPredictorEnabledState != 0, Task::CLIENT_TURN_PREDICT);
    m_task->SendBoolMessage(MT_SMOOTH_TIGHT_TURNS_STATE, m_smoothTightTurns != 0, Task::CLIENT_TRACK_ERROR);
    m_task->SendFloat64Message(MT_TURN_RADIUS_VALUE, m_turnRadius, Task::CLIENT_TRACK_ERROR);
    m_task->SendBoolMessage(MT_UI_TURNING_VIEW_ENABLE, m_turningViewEnabled != 0, Task::CLIENT_MAP_SUPPORT);
    m_task->SendBoolMessage(MT_UI_HEADING_ARROW_ENABLE, m_headingArrowEnabled != 0, Task::CLIENT_MAP_SUPPORT);

    m_task->SendUI_LargeShiftMessage(m_shiftTrackData.largeShiftValue, m_shiftTrackData.largeShiftFlag);
    m_task->SendUI_Float64Message(MT_GDR_UI_UPDATE, UI_SMALL_SHIFT_VALUE, m_shiftTrackData.smallShiftValue);
    m_task->SendUI_ShiftStateMessage(m_shiftTrackData.shiftState);
    m_task->SendUI_UInt8Message(UI_ZOOM, m_zoomLevel);
    m_task->SendUI_Float64Message(MT_GDR_UI_UPDATE, UI_TRACKING_TONES_MIN, m_trackingTonesMin);
    m_task->SendUI_Float64Message(MT_GDR_UI_UPDATE, UI_LEAD_COMPENSATION, m_leadCompensation);
    m_task->SendUI_BoolMessage(MT_GDR_UI_UPDATE, UI_TRACKING_TONES_ENABLE, m_trackingTonesEnabled != 0);
    m_task->SendUI_BoolMessage(MT_GDR_UI_UPDATE, UI_TURNING_VIEW_ENABLE, m_turningViewEnabled != 0);
    SendTurnPredictorUI(UI_TURN_PREDICTOR_ENABLE, m_turnPredictorEnabledState != 0);
    m_task->SendUI_BoolMessage(MT_GDR_UI_UPDATE, UI_HELMSURE_DEACTIVATION_MSG_ENABLE, m_deactivationMessageEnabled != 0);
    m_task->SendUI_BoolMessage(MT_GDR_UI_UPDATE, UI_HEADING_ARROW_ENABLE, m_headingArrowEnabled != 0);
    m_task->SendUI_BoolMessage(MT_GDR_UI_UPDATE, UI_SMOOTH_TIGHT_TURNS_STATE, m_smoothTightTurns != 0);
    m_task->SendUI_Float64Message(MT_GDR_UI_UPDATE, UI_TURN_RADIUS_VALUE, m_turnRadius);
}
