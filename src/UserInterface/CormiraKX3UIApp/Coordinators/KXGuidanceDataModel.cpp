/*
 * Keeps the user interface's copy of what the guidance business logic last reported, and turns the
 * reports that matter into page refreshes, warnings and texts. ProcessMessage picks a handler by
 * message type; general updates go through a second table keyed by event, and fault events through
 * a third keyed by fault code. Handlers copy values out of the raw message at fixed byte offsets
 * and either store them or call a Set or Update method, which stores the new state before telling
 * the coordinator or the main coordinator. A false result means the message was not taken, because
 * it is unknown here or too short.
 */
#include "CormiraKX3UIApp/Coordinators/KXGuidanceDataModel.hpp"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "CormiraKX3UIApp/Coordinators/KXGuidanceCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "IPC/IPCMessage.hpp"
#include "MappingSupport/MappingSupportMessages.hpp"
#include "RecordingSource/RecordingSourceMessages.hpp"
#include "Reprogramming/ReprogrammingTask.hpp"
#include "UISupport/MaskManager.hpp"

namespace {


// Byte offsets into the whole message, not into its payload. Messages that carry no event code
// have their first value at this offset instead, as the track change number does.
constexpr std::size_t kEventAt = 20;
constexpr std::size_t kWordAt = 24;
// The value and the track record share offset 32, because a message carries one or the other
// depending on its event.
constexpr std::size_t kValueAt = 32;
constexpr std::size_t kRecordAt = 32;
// The distance follows the track record, so its offset depends on the kind of track: 56 bytes
// after the record's start for a straight track, 40 bytes for the curve kinds.
constexpr std::size_t kStraightDistanceAt = 88;
constexpr std::size_t kCurveDistanceAt = 72;

// A value the message holds; false (out untouched) when it is too short.
template <typename T>
bool Read(const IPCMessage& message, std::size_t at, T& out)
{
    // The value must fit completely: an 8-byte double at offset 32 needs a message of at least 40
    // bytes, so one of 39 bytes is refused.
    if (message.Bytes() == nullptr || at + sizeof(T) > message.Size())
        return false;
    // Copied bytewise because the offset need not suit the alignment of T; T must therefore be a
    // type that can be copied as plain bytes.
    std::memcpy(&out, message.Bytes() + at, sizeof(T));
    return true;
}

// Goes through a byte because copying an arbitrary value straight into a bool would be undefined;
// any non-zero byte counts as true. On a short message the flag keeps its former value, so
// handlers can pass a member directly.
bool ReadFlag(const IPCMessage& message, std::size_t at, bool& out)
{
    std::uint8_t byte = 0;
    if (!Read(message, at, byte))
        return false;
    out = byte != 0;
    return true;
}

bool ReadInt(const IPCMessage& message, std::size_t at, std::int32_t& out) { return Read(message, at, out); }

// Can be null, so each use in this model tests the pointer first and skips only the step that
// needs the main coordinator; the model's own state is still updated.
KXMainCoordinator* Main() { return KXMainCoordinator::Instance(); }

}  // namespace

// Pairs a message type with the member that handles it. The handler's result becomes the result of
// ProcessMessage.
struct KXGuidanceDataModel::TypeEntry {
    std::uint32_t type;
    bool (KXGuidanceDataModel::*handler)(const IPCMessage&);
};

// Serves both the event table and the fault table; the member is named code because FindEntry
// compares on that name.
struct KXGuidanceDataModel::EventEntry {
    std::uint32_t code;
    bool (KXGuidanceDataModel::*handler)(const IPCMessage&);
};

// Sorted by type.
const KXGuidanceDataModel::TypeEntry KXGuidanceDataModel::kTypes[] = {
    {MT_WORK_STATUS, &KXGuidanceDataModel::OnRecordingSource},
    {MT_ABLINE_LAYER_STATE, &KXGuidanceDataModel::OnABLineLayer},
    {MT_GDR_UI_UPDATE, &KXGuidanceDataModel::OnUIUpdate},
    {MT_GDR_UI_UPDATE_STRAIGHT_COMP, &KXGuidanceDataModel::OnStraightUpdate},
    {MT_GDR_UI_UPDATE_CIRCLE_COMP, &KXGuidanceDataModel::OnCircleUpdate},
    {MT_GDR_UI_UPDATE_ABCURVE_COMP, &KXGuidanceDataModel::OnABCurveUpdate},
    {MT_GDR_UI_UPDATE_ADAPTIVECURVE_COMP, &KXGuidanceDataModel::OnAdaptiveCurveUpdate},
    {MT_GDR_UI_UPDATE_HELMSURE_COMP, &KXGuidanceDataModel::OnHelmsureUpdate},
    {MT_GDR_UI_UPDATE_TURNPREDICTOR_COMP, &KXGuidanceDataModel::OnTurnPredictorUpdate},
    {MT_UI_TURN_PREDICTOR_DISTANCE, &KXGuidanceDataModel::OnTurnPredictorDistance},
    {MT_UI_TURN_PREDICTOR_TEN_SECS_REACHED, &KXGuidanceDataModel::OnTurnPredictorTenSeconds},
    {MT_UI_TURN_PREDICTOR_TURN_POINT_REACHED, &KXGuidanceDataModel::OnTurnPredictorTurnPoint},
    {MT_UI_TRACK_CHANGE, &KXGuidanceDataModel::OnTrackChange},
    {MT_UI_TURNING_VIEW_STATE, &KXGuidanceDataModel::OnTurningViewState},
    {MT_UI_TURN_PREDICTOR_TURN_COMPLETED, &KXGuidanceDataModel::OnTurnCompleted},
    {MT_GUIDANCE_GPS_STATE, &KXGuidanceDataModel::OnGuidanceGPSState},
    {MT_GAIN_ADJUST_CAPABLE, &KXGuidanceDataModel::OnGainAdjustCapable},
    {MT_RPG_SESSION_STATE, &KXGuidanceDataModel::OnReprogramming},
};

// The events of MT_GDR_UI_UPDATE this model keeps; the steering models and
// the track-mode handlers take the others. Sorted by event.
const KXGuidanceDataModel::EventEntry KXGuidanceDataModel::kEvents[] = {
    {UI_TRACKING_MODE, &KXGuidanceDataModel::OnTrackingMode},
    {UI_SMALL_SHIFT_VALUE, &KXGuidanceDataModel::OnSmallShift},
    {UI_LARGE_SHIFT_VALUE, &KXGuidanceDataModel::OnLargeShift},
    {UI_SHIFT_STATE, &KXGuidanceDataModel::OnShiftState},
    {UI_HELMSURE_STATE, &KXGuidanceDataModel::OnHelmsureStateEvent},
    {UI_STEER_VALUE, &KXGuidanceDataModel::OnSteerValue},
    {UI_STEER_LIMITS, &KXGuidanceDataModel::OnSteerLimits},
    {UI_TURNING_VIEW_ENABLE, &KXGuidanceDataModel::OnTurningViewEnable},
    {UI_HEADING_ARROW_ENABLE, &KXGuidanceDataModel::OnHeadingArrowEnable},
    {UI_TRACKING_TONES_ENABLE, &KXGuidanceDataModel::OnTrackingTonesEnable},
    {UI_TRACKING_TONES_MIN, &KXGuidanceDataModel::OnTrackingTonesMinimum},
    {UI_LEAD_COMPENSATION, &KXGuidanceDataModel::OnLeadCompensation},
    {UI_FAULT_MESSAGE, &KXGuidanceDataModel::OnFault},
    {UI_HELMSURE_DEACTIVATION_MSG_ENABLE, &KXGuidanceDataModel::OnDeactivationMessageEnable},
    {UI_HELMSURE_BTN_STATUS, &KXGuidanceDataModel::OnHelmsureButtonStatus},
    {UI_RVX_EXIT_CODE_MESSAGE, &KXGuidanceDataModel::OnExitCode},
    {UI_SMOOTH_TIGHT_TURNS_STATE, &KXGuidanceDataModel::OnSmoothTightTurns},
    {UI_TURN_RADIUS_VALUE, &KXGuidanceDataModel::OnTurnRadius},
    {UI_RVX_DISCONNECTED, &KXGuidanceDataModel::OnDisconnected},
    {UI_LATERAL_TRACK_ERROR, &KXGuidanceDataModel::OnLateralTrackError},
    {UI_SHARP_CURVE_STATE, &KXGuidanceDataModel::OnSharpCurve},
    {UI_END_OF_PATH_STATE, &KXGuidanceDataModel::OnEndOfPath},
    {UI_HEADING_ERROR_METER_UPDATE, &KXGuidanceDataModel::OnHeadingErrorMeter},
};

// The faults of UI_FAULT_MESSAGE shown from here, sorted by code.
const KXGuidanceDataModel::EventEntry KXGuidanceDataModel::kFaults[] = {
    {FAULT_MSG_HAZARD, &KXGuidanceDataModel::OnHazardFault},
    {FAULT_MSG_RVX_SECURITY_ERR, &KXGuidanceDataModel::OnSecurityFault},
    {FAULT_MSG_RVX_COMM_ERR, &KXGuidanceDataModel::OnCommunicationFault},
    {FAULT_MSG_OLD_SV1_SOFTWARE, &KXGuidanceDataModel::OnOldSV1SoftwareFault},
    {FAULT_MSG_OLD_RVX_SOFTWARE, &KXGuidanceDataModel::OnOldRVXSoftwareFault},
    {FAULT_MSG_GPS_INVALID_FREQUENCY, &KXGuidanceDataModel::OnInvalidFrequencyFault},
    {FAULT_MSG_MULTIPLE_RVX, &KXGuidanceDataModel::OnMultipleRVXFault},
};

namespace {

// Binary search, so the table must stay in ascending order of code: an entry added out of place
// can be missed although it is listed. The array size is deduced, so new rows need no count to be
// changed.
template <typename Entry, std::size_t N>
const Entry* FindEntry(const Entry (&table)[N], std::uint32_t key)
{
    const Entry* end = table + N;
    const Entry* at = std::lower_bound(table, end, key, [](const Entry& e, std::uint32_t k) { return e.code < k; });
    // The search stops at the first code not below the key. For a table with codes 2, 5 and 9, key
    // 6 stops at 9 and key 10 at the end; neither is a match, hence both tests, with the end
    // tested before it is dereferenced.
    return at == end || at->code != key ? nullptr : at;
}

}  // namespace

// The model is a member of the coordinator and is built before the pages and controls declared
// after it, so the reference may be stored here but must not be used to reach them yet.
KXGuidanceDataModel::KXGuidanceDataModel(KXGuidanceCoordinator& coordinator) : m_coordinator(coordinator) {}

KXGuidanceDataModel::~KXGuidanceDataModel() = default;

bool KXGuidanceDataModel::ProcessMessage(const IPCMessage& message)
{
    // Refusing a message without bytes here covers the handlers that go on to look at the contents
    // without a check of their own.
    if (message.Bytes() == nullptr)
        return false;
    const std::uint32_t type = message.Type();
    // A plain scan, so unlike the event and fault tables this one would still work if its order
    // were broken.
    for (const TypeEntry& entry : kTypes)
        if (entry.type == type)
            return (this->*entry.handler)(message);
    return false;
}

// Message handlers

bool KXGuidanceDataModel::OnRecordingSource(const IPCMessage& message)
{
    std::int32_t state = 0;
    if (!ReadInt(message, kEventAt, state))
        return false;
    // Any non-zero state counts as on; the setter ignores a repeat of the state already held.
    SetRecordingSourceState(state != 0);
    return true;
}

bool KXGuidanceDataModel::OnABLineLayer(const IPCMessage& message)
{
    bool on = false;
    if (!ReadFlag(message, kEventAt, on))
        return false;
    // The line layer is switched only for row finder and straight tracks. In other modes the
    // message still counts as taken, so the result is true although nothing happens.
    if (m_trackingMode != TRACKING_MODE_ROW_FINDER && m_trackingMode != TRACKING_MODE_STRAIGHT_TRACK)
        return true;
    if (KXMainCoordinator* main = Main()) {
        if (on)
            main->GetMappingCoordinator().SelectABLineLayer();
        else
            main->GetMappingCoordinator().ClearGuidanceLineLayers();
    }
    return true;
}

bool KXGuidanceDataModel::OnUIUpdate(const IPCMessage& message)
{
    std::uint32_t event = 0;
    if (!Read(message, kEventAt, event))
        return false;
    // An event missing from the table gives false, which leaves the message unclaimed rather than
    // treating it as an error.
    const EventEntry* entry = FindEntry(kEvents, event);
    return entry != nullptr && (this->*entry->handler)(message);
}

bool KXGuidanceDataModel::OnStraightUpdate(const IPCMessage& message)
{
    std::uint32_t event = 0;
    if (!Read(message, kEventAt, event))
        return false;
    // The event is checked before anything is copied, so an unknown event cannot overwrite the
    // stored straight track. The listed events all carry the same record.
    switch (event) {
    case UI_A_POINT:
    case UI_B_POINT:
    case UI_HEADING:
    case UI_AUTO_B_DISTANCE:
    case UI_A_LATLONG:
    case UI_B_LATLONG:
    case UI_AUTO_B_POINT_SET:
    case UI_TRACK_DETAILS:
        break;
    default:
        return false;
    }
    // Only a message that holds the whole record replaces it: a short one
    // must not mix old and new track points (or read past what arrived).
    Read(message, kRecordAt, m_straightRecord);
    // Only the details event carries a distance behind the record; for the others the last known
    // distance stays.
    if (event == UI_TRACK_DETAILS)
        Read(message, kStraightDistanceAt, m_trackDetailDistance);
    // These events supply the second half of a line, a B point or a heading, so the line can now
    // be guided on. An A point alone, or the details of a track, leaves the flag as it was.
    if (event == UI_B_POINT || event == UI_HEADING || event == UI_AUTO_B_DISTANCE || event == UI_B_LATLONG ||
        event == UI_AUTO_B_POINT_SET)
        m_coordinator.SetLineComplete(true);
    m_coordinator.GetTrackSelectionPage().ShowTrackDetails();
    return true;
}

// Shared by the three curve kinds, which differ only in the record they fill. The two reads are
// independent: a message long enough for the record but not for the distance replaces the first
// and keeps the old second. The result is true in either case, since the event was already
// recognised by the caller.
bool KXGuidanceDataModel::TakeCurveRecord(const IPCMessage& message, CurveRecord& record)
{
    Read(message, kRecordAt, record);
    Read(message, kCurveDistanceAt, m_trackDetailDistance);
    m_coordinator.GetTrackSelectionPage().ShowTrackDetails();
    return true;
}

bool KXGuidanceDataModel::OnCircleUpdate(const IPCMessage& message)
{
    // The event test comes first so that short-circuiting keeps any other event from overwriting
    // the record.
    return message.Word(kEventAt) == UI_TRACK_DETAILS && TakeCurveRecord(message, m_circleRecord);
}

bool KXGuidanceDataModel::OnABCurveUpdate(const IPCMessage& message)
{
    const std::uint32_t event = message.Word(kEventAt);
    // An AB curve is also reported once it has been validated, with the same layout as its
    // details, so both events refresh the record.
    return (event == UI_TRACK_DETAILS || event == UI_AB_CURVE_VALIDATED) && TakeCurveRecord(message, m_abCurveRecord);
}

bool KXGuidanceDataModel::OnAdaptiveCurveUpdate(const IPCMessage& message)
{
    return message.Word(kEventAt) == UI_TRACK_DETAILS && TakeCurveRecord(message, m_adaptiveCurveRecord);
}

bool KXGuidanceDataModel::OnHelmsureUpdate(const IPCMessage& message)
{
    std::uint8_t state = 0;
    // The state byte is required before the fault is looked at, so a message shorter than 33 bytes
    // is refused whatever its fault.
    if (message.Word(kEventAt) != UI_FAULT_MESSAGE || !Read(message, kValueAt, state))
        return false;
    KXMainCoordinator* main = Main();
    const std::uint32_t fault = message.Word(kWordAt);
    if (fault == FAULT_MSG_QJ_OPERATOR_ACTIVITY) {
        if (main != nullptr)
            main->GetGuidanceWarningCoordinator().ShowOperatorDetectionTimeOut(state);
        return true;
    }
    if (fault == FAULT_MSG_QJ_UNKNOWN_DIRECTION) {
        if (main != nullptr)
            main->GetGuidanceWarningCoordinator().ShowUnknownDirectionOfTravel(state != 0);
        return true;
    }
    return false;
}

bool KXGuidanceDataModel::OnTurnPredictorUpdate(const IPCMessage& message)
{
    std::uint8_t value = 0;
    // Read ahead of the event because all three events use the byte; a message without it is
    // refused even when its event is known.
    if (!Read(message, kValueAt, value))
        return false;
    switch (message.Word(kEventAt)) {
    case UI_TURN_PREDICTOR_ENABLE:
        m_turnPredictorOn = value != 0;
        // Switching the predictor on or off also drops any countdown stage, so a stale distance or
        // turn-point stage does not survive.
        m_turnPredictorState = m_turnPredictorOn ? kTurnPredictorOn : kTurnPredictorOff;
        return true;
    case UI_TURN_PREDICT_SELECTION_ENABLE_STATE:
        m_turnPredictSelectionEnabled = value != 0;
        return true;
    case UI_FAULT_MESSAGE:
        if (message.Word(kWordAt) != FAULT_MSG_TURN_PREDICTOR_ON)
            return false;
        // A zero state closes nothing here; the message is still taken.
        if (value != 0)
            ShowTurnPredictorOnAlarm();
        return true;
    default:
        return false;
    }
}

bool KXGuidanceDataModel::OnTurnPredictorDistance(const IPCMessage& message)
{
    if (!Read(message, kWordAt, m_turnPredictorDistance))
        return false;
    // The stages follow the messages as they arrive: distance, ten seconds, turn point, then back
    // to plain on or off when the turn is completed. No order is enforced, so a new distance
    // report can restart the display from any stage.
    m_turnPredictorState = kTurnPredictorDistance;
    return true;
}

bool KXGuidanceDataModel::OnTurnPredictorTenSeconds(const IPCMessage&)
{
    m_turnPredictorState = kTurnPredictorTenSeconds;
    return true;
}

bool KXGuidanceDataModel::OnTurnPredictorTurnPoint(const IPCMessage&)
{
    m_turnPredictorState = kTurnPredictorTurnPoint;
    return true;
}

bool KXGuidanceDataModel::OnTrackChange(const IPCMessage& message)
{
    std::int32_t number = 0;
    std::int32_t arrow = 0;
    // Both values are read into locals first, so a short message cannot leave a new track number
    // beside an old arrow.
    if (!ReadInt(message, kEventAt, number) || !ReadInt(message, kWordAt, arrow))
        return false;
    m_trackChangeNumber = number;
    m_trackChangeArrow = arrow;
    return true;
}

bool KXGuidanceDataModel::OnTurningViewState(const IPCMessage& message)
{
    bool on = false;
    if (!ReadFlag(message, kEventAt, on))
        return false;
    SetTurningViewState(on);
    return true;
}

bool KXGuidanceDataModel::OnTurnCompleted(const IPCMessage&)
{
    // Falls back to the resting stage that matches the predictor's on/off flag, which the
    // countdown stages leave untouched.
    m_turnPredictorState = m_turnPredictorOn ? kTurnPredictorOn : kTurnPredictorOff;
    return true;
}

bool KXGuidanceDataModel::OnGuidanceGPSState(const IPCMessage& message)
{
    std::int32_t state = 0;
    if (!ReadInt(message, kEventAt, state))
        return false;
    UpdateGuidanceGPSState(state);
    return true;
}

bool KXGuidanceDataModel::OnGainAdjustCapable(const IPCMessage& message)
{
    // This flag sits at offset 32 even though the message type has no event to select on, unlike
    // the other flags that are read directly by message type.
    if (!ReadFlag(message, kValueAt, m_gainAdjustCapable))
        return false;
    m_coordinator.RefreshGainAdjustPages();
    UpdateShortcuts();
    return true;
}

bool KXGuidanceDataModel::OnReprogramming(const IPCMessage& message)
{
    std::int32_t state = 0;
    if (!ReadInt(message, kEventAt, state))
        return false;
    // A steering unit engaged while the display is being reprogrammed is
    // asked to let go.
    if ((state == 3 || state == 4) && (m_helmsureState == 3 || m_helmsureState == 4))
        m_coordinator.SendHelmsureState();
    // The message counts as taken whenever its state could be read, also when there was nothing to
    // send.
    return true;
}

// Events of MT_GDR_UI_UPDATE

bool KXGuidanceDataModel::OnTrackingMode(const IPCMessage& message)
{
    std::int32_t mode = 0;
    if (!ReadInt(message, kWordAt, mode))
        return false;
    SetTrackingMode(mode);
    return true;
}

bool KXGuidanceDataModel::OnSmallShift(const IPCMessage& message) { return Read(message, kValueAt, m_smallShift); }

// The business logic puts this one value at byte 24, unlike its sibling.
bool KXGuidanceDataModel::OnLargeShift(const IPCMessage& message) { return Read(message, kWordAt, m_largeShift); }

bool KXGuidanceDataModel::OnShiftState(const IPCMessage& message)
{
    // Reads straight into the member: on failure the old shift state stays and the shortcuts are
    // not redrawn.
    if (!ReadInt(message, kWordAt, m_shiftState))
        return false;
    UpdateShortcuts();
    return true;
}

bool KXGuidanceDataModel::OnHelmsureStateEvent(const IPCMessage& message)
{
    std::uint8_t state = 0;
    if (!Read(message, kValueAt, state))
        return false;
    SetHelmsureState(state);
    return true;
}

bool KXGuidanceDataModel::OnSteerValue(const IPCMessage& message)
{
    std::uint16_t value = 0;
    if (!Read(message, kValueAt, value))
        return false;
    // The confirmed sensitivity is handed to the control and not stored in this model.
    m_coordinator.GetSteerSensitivityControl().SetConfirmedValue(value);
    return true;
}

bool KXGuidanceDataModel::OnSteerLimits(const IPCMessage& message)
{
    std::uint16_t minimum = 0;
    std::uint16_t maximum = 0;
    // Two 16-bit limits packed into one 32-bit word: the minimum in bytes 24 and 25, the maximum
    // in bytes 26 and 27. Both must be present before the control is given either.
    if (!Read(message, kWordAt, minimum) || !Read(message, kWordAt + 2, maximum))
        return false;
    m_coordinator.GetSteerSensitivityControl().SetLimits(minimum, maximum);
    return true;
}

bool KXGuidanceDataModel::OnTurningViewEnable(const IPCMessage& message)
{
    // This is the operator's setting; whether the view is being shown right now arrives separately
    // and is kept by SetTurningViewState.
    return ReadFlag(message, kValueAt, m_turningViewEnabled);
}

bool KXGuidanceDataModel::OnHeadingArrowEnable(const IPCMessage& message)
{
    return ReadFlag(message, kValueAt, m_headingArrowEnabled);
}

bool KXGuidanceDataModel::OnTrackingTonesEnable(const IPCMessage& message)
{
    return ReadFlag(message, kValueAt, m_tonesEnabled);
}

bool KXGuidanceDataModel::OnTrackingTonesMinimum(const IPCMessage& message)
{
    return Read(message, kValueAt, m_tonesMinimum);
}

bool KXGuidanceDataModel::OnLeadCompensation(const IPCMessage& message)
{
    return Read(message, kValueAt, m_leadCompensation);
}

bool KXGuidanceDataModel::OnFault(const IPCMessage& message)
{
    std::uint32_t fault = 0;
    std::uint8_t state = 0;
    // The fault code and the state byte are both required up front, because the fault handlers
    // index the state byte without a length check. A new route to those handlers must make the
    // same check.
    if (!Read(message, kWordAt, fault) || !Read(message, kValueAt, state))
        return false;
    const EventEntry* entry = FindEntry(kFaults, fault);
    return entry != nullptr && (this->*entry->handler)(message);
}

bool KXGuidanceDataModel::OnDeactivationMessageEnable(const IPCMessage& message)
{
    if (!ReadFlag(message, kValueAt, m_deactivationMessageEnabled))
        return false;
    // The setting bears on the exit code text, so the text is brought up to date at once instead
    // of at the next exit code.
    m_coordinator.UpdateExitCodeText();
    return true;
}

bool KXGuidanceDataModel::OnHelmsureButtonStatus(const IPCMessage& message)
{
    bool status = false;
    if (!ReadFlag(message, kValueAt, status))
        return false;
    // Reports can repeat, so the button is redrawn only on a real change.
    if (status != m_helmsureButtonStatus) {
        m_helmsureButtonStatus = status;
        m_coordinator.UpdateHelmsureButton();
    }
    return true;
}

bool KXGuidanceDataModel::OnExitCode(const IPCMessage& message)
{
    std::uint32_t code = 0;
    if (!Read(message, kWordAt, code))
        return false;
    SetExitCode(code);
    return true;
}

bool KXGuidanceDataModel::OnSmoothTightTurns(const IPCMessage& message)
{
    return ReadFlag(message, kValueAt, m_smoothTightTurns);
}

bool KXGuidanceDataModel::OnTurnRadius(const IPCMessage& message) { return Read(message, kValueAt, m_turnRadius); }

bool KXGuidanceDataModel::OnDisconnected(const IPCMessage&)
{
    OnRVXDisconnected();
    return true;
}

bool KXGuidanceDataModel::OnLateralTrackError(const IPCMessage& message)
{
    return Read(message, kWordAt, m_lateralTrackError);
}

bool KXGuidanceDataModel::OnSharpCurve(const IPCMessage& message)
{
    bool on = false;
    if (!ReadFlag(message, kValueAt, on))
        return false;
    SetSharpCurveState(on);
    return true;
}

bool KXGuidanceDataModel::OnEndOfPath(const IPCMessage& message)
{
    bool on = false;
    if (!ReadFlag(message, kValueAt, on))
        return false;
    SetEndOfPathState(on);
    return true;
}

bool KXGuidanceDataModel::OnHeadingErrorMeter(const IPCMessage& message)
{
    if (!Read(message, kWordAt, m_headingErrorMeter))
        return false;
    double values[3];
    // The report is kept as raw bytes; its first 24 bytes are three doubles, copied out because a
    // byte buffer gives no alignment guarantee.
    std::memcpy(values, m_headingErrorMeter.data(), sizeof values);
    m_coordinator.GetHeadingErrorMeterControl().Update(values[0], values[1], values[2]);
    return true;
}

// Faults of UI_FAULT_MESSAGE; OnFault has checked the state byte is there.

namespace {

bool FaultState(const IPCMessage& message) { return message.Bytes()[kValueAt] != 0; }

// For warnings that follow the fault: a non-zero state shows them and a later zero takes them down
// again.
void ShowOrCloseWarning(const char* name, bool show)
{
    if (show)
        MaskManagerShowWarning(name);
    else
        MaskManagerCloseWarning(name);
}

}  // namespace

bool KXGuidanceDataModel::OnHazardFault(const IPCMessage& message)
{
    ShowOrCloseWarning("HelmsureDetectedHazard", FaultState(message));
    return true;
}

bool KXGuidanceDataModel::OnSecurityFault(const IPCMessage& message)
{
    m_coordinator.SetRVXSecurityError(FaultState(message));
    return true;
}

bool KXGuidanceDataModel::OnCommunicationFault(const IPCMessage& message)
{
    m_coordinator.SetRVXCommunicationError(FaultState(message));
    return true;
}

bool KXGuidanceDataModel::OnOldSV1SoftwareFault(const IPCMessage& message)
{
    // Only the appearance of the fault is acted on; a zero state is accepted without closing the
    // alarm.
    if (FaultState(message))
        m_coordinator.ShowHelmsureDisabledAlarm2();
    return true;
}

bool KXGuidanceDataModel::OnOldRVXSoftwareFault(const IPCMessage& message)
{
    ShowOrCloseWarning("HelmsureRVXSoftwareIncompatibleAlarm", FaultState(message));
    return true;
}

bool KXGuidanceDataModel::OnInvalidFrequencyFault(const IPCMessage& message)
{
    if (FaultState(message))
        m_coordinator.ShowTrackingInaccurateAlarm();
    return true;
}

bool KXGuidanceDataModel::OnMultipleRVXFault(const IPCMessage& message)
{
    ShowOrCloseWarning("MultipleRVXsDetectedAlarm", FaultState(message));
    return true;
}

// State changes

void KXGuidanceDataModel::UpdateShortcuts() { m_coordinator.UpdateRunPageShortcuts(); }

// There is no test for an unchanged mode, so a repeated report also ends curve recording and
// clears the selected track.
void KXGuidanceDataModel::SetTrackingMode(std::int32_t mode)
{
    m_trackingMode = mode;
    UpdateShortcuts();
    m_coordinator.SetCurveRecordingActive(false);
    m_coordinator.OnTrackingModeChanged();
    // The old selection belongs to the previous mode's list, so it is emptied before the track
    // selection page is refreshed; the other order would let the page draw the stale track.
    m_selectedTrack = BDC_NameIDPair();
    m_coordinator.RefreshTrackSelection();
    if (KXMainCoordinator* main = Main())
        main->GetPageStateController().UpdateModeText(mode == TRACKING_MODE_OFF);
}

void KXGuidanceDataModel::SetHelmsureState(std::int32_t state)
{
    if (state == m_helmsureState)
        return;
    // Stored before the pie and the shortcuts are updated, since they can read the state back
    // through the coordinator.
    m_helmsureState = state;
    m_coordinator.UpdateHelmsurePie();
    UpdateShortcuts();
}

// Runs in full for each report, even when the code repeats, so the time stamp is that of the
// latest report and not of the first one with this code.
void KXGuidanceDataModel::SetExitCode(std::uint32_t code)
{
    m_exitCode = code;
    m_exitCodeTime = DateTime::Now();
    m_coordinator.GetQJUSettings1().RefreshExitCode();
    KXGuidanceMessageControl& messages = m_coordinator.GetMessageControl();
    // Stopped before the text can change and started again at the end, so the timer's run belongs
    // to this code and not to the previous one.
    messages.StopExitTextTimer();
    // No code, or the last transition went well: nothing worth a text.
    if (code != NoExitCode && code != LastTransitionOK) {
        m_coordinator.UpdateExitCodeText();
        if (KXMainCoordinator* main = Main())
            main->GetDiagnosticsCoordinator().GetHelmsureDiagnostics().OnStatusCode();
    }
    messages.StartExitTextTimer();
}

void KXGuidanceDataModel::OnRVXDisconnected()
{
    // State 0 means no steering unit is available, so a repeated disconnect report does nothing
    // and closes no pages a second time.
    if (m_helmsureState == 0)
        return;
    m_helmsureState = 0;
    m_helmsureButtonStatus = false;
    // Set directly rather than through SetExitCode, which would stamp a new time and restart the
    // text timer for something that is not a report from the unit.
    m_exitCode = 0;
    m_gainAdjustCapable = false;
    m_coordinator.CloseSteeringPages();
    // These warnings describe the unit that has just gone, and the reports that would normally
    // close them may no longer come.
    MaskManagerCloseWarning("HelmsureDetectedHazard");
    MaskManagerCloseWarning("MultipleRVXsDetectedAlarm");
    MaskManagerCloseWarning("HelmsureRVXSoftwareIncompatibleAlarm");
}

void KXGuidanceDataModel::SetTurningViewState(bool on)
{
    if (on == m_turningViewState)
        return;
    m_turningViewState = on;
    if (KXMainCoordinator* main = Main())
        main->GetMappingCoordinator().SetTurningView(on);
}

void KXGuidanceDataModel::UpdateGuidanceGPSState(std::int32_t state)
{
    // Must be stored before UpdateModeText, which suppresses the path texts while this state is 0.
    m_guidanceGPSState = state;
    m_coordinator.GetHomePageSoftKeyMask().OnGuidanceGPSStateChanged(state);
    UpdateModeText();
    UpdateShortcuts();
}

void KXGuidanceDataModel::SetEndOfPathState(bool on)
{
    if (on == m_endOfPath)
        return;
    // The flag is kept in every mode, but by itself it only changes the text on curved tracks and
    // AB curves. SetSharpCurveState works the same way.
    m_endOfPath = on;
    if (m_trackingMode == TRACKING_MODE_CURVED_TRACK || m_trackingMode == TRACKING_MODE_AB_CURVES)
        UpdateModeText();
}

void KXGuidanceDataModel::SetSharpCurveState(bool on)
{
    if (on == m_sharpCurve)
        return;
    m_sharpCurve = on;
    if (m_trackingMode == TRACKING_MODE_CURVED_TRACK || m_trackingMode == TRACKING_MODE_AB_CURVES)
        UpdateModeText();
}

void KXGuidanceDataModel::UpdateModeText()
{
    // One text at a time, with the sharp curve ahead of the end of the path. With a non-zero GPS
    // state and both flags on, the sharp curve shows; when that flag clears, the end-of-path text
    // takes its place; when the GPS state becomes 0, neither shows.
    std::uint16_t text = KXGuidanceMessageControl::kNoText;
    if (m_guidanceGPSState != 0 && m_sharpCurve)
        text = kSharpCurveText;
    else if (m_guidanceGPSState != 0 && m_endOfPath)
        text = kEndOfPathText;
    m_coordinator.GetMessageControl().SetModeText(text);
}

void KXGuidanceDataModel::SetRecordingSourceState(bool on)
{
    if (on == m_recordingSourceState)
        return;
    m_recordingSourceState = on;
    // The popup appears only when the source goes from off to on, while the recording page is
    // refreshed for both directions.
    if (on)
        m_coordinator.ShowAdaptiveCurveRecordingDisabled(KXGuidanceCoordinator::kRecordingSourceOn);
    if (KXMainCoordinator* main = Main())
        main->GetSetupCoordinator().RefreshRecordingPage();
}

void KXGuidanceDataModel::ShowTurnPredictorOnAlarm()
{
    MaskManagerShowWarning("TurnPredictorOnAlarm");
    // The alarm itself says that the predictor is on, so the flag is set to match before the
    // settings page is redrawn.
    m_turnPredictorOn = true;
    m_coordinator.GetGuidanceGeneralSettings1().RequestRefresh(false);
}

// Operations of the pages and the coordinator

void KXGuidanceDataModel::GetTrackOrigin(double& latitude, double& longitude) const
{
    // Picks the record of the current mode; row finder and straight tracks share one. The live
    // record is used even while an edit copy is in use.
    const std::uint8_t* record = nullptr;
    switch (m_trackingMode) {
    case TRACKING_MODE_ROW_FINDER:
    case TRACKING_MODE_STRAIGHT_TRACK:
        record = m_straightRecord.data();
        break;
    case TRACKING_MODE_CURVED_TRACK:
        record = m_adaptiveCurveRecord.data();
        break;
    case TRACKING_MODE_AB_CURVES:
        record = m_abCurveRecord.data();
        break;
    case TRACKING_MODE_CIRCLE_TRACK:
        record = m_circleRecord.data();
        break;
    default:
        break;
    }
    // Zeroed first, so a mode without a record, such as guidance off, yields 0, 0 instead of
    // leaving the caller's variables unset.
    latitude = 0.0;
    longitude = 0.0;
    if (record == nullptr)
        return;
    // Each record begins with the latitude and longitude as two doubles, at bytes 0 and 8.
    std::memcpy(&latitude, record, sizeof latitude);
    std::memcpy(&longitude, record + sizeof latitude, sizeof longitude);
}

bool KXGuidanceDataModel::GetTrackDetailDistance(double& value) const
{
    // Written even when the result is false, so callers must test the result before using the
    // value. One distance serves all kinds of track and belongs to whichever was reported last.
    value = m_trackDetailDistance;
    return m_trackDetailDistance != kNoDistance;
}

const KXGuidanceDataModel::StraightRecord& KXGuidanceDataModel::GetStraightTrackRecord() const
{
    // Returns a reference to a member, so its contents change with the next report or edit copy; a
    // caller that needs a fixed value must copy it.
    return m_editCopyInUse ? m_straightEdit : m_straightRecord;
}

const KXGuidanceDataModel::CurveRecord& KXGuidanceDataModel::GetCircleRecord() const
{
    return m_editCopyInUse ? m_circleEdit : m_circleRecord;
}

// Freezes the straight and circle records for editing. With true, the record getters return the
// copies, so reports arriving during the edit do not alter what they give; with false, they return
// to the live records. The copies are refreshed either way.
void KXGuidanceDataModel::SaveEditCopy(bool inUse)
{
    m_straightEdit = m_straightRecord;
    m_circleEdit = m_circleRecord;
    m_editCopyInUse = inUse;
}

void KXGuidanceDataModel::SetSelectedTrack(const BDC_NameIDPair& track)
{
    m_selectedTrack = track;
    m_coordinator.RefreshTrackSelection();
}

void KXGuidanceDataModel::SetCurveRepeatMode(bool on)
{
    m_curveRepeatMode = on;
    m_coordinator.RefreshCurveTrackSettingsPages();
    UpdateShortcuts();
}

void KXGuidanceDataModel::SetCurveRecordingMode(std::int32_t mode)
{
    if (mode == m_curveRecordingMode)
        return;
    m_curveRecordingMode = mode;
    // A new recording mode may show its popup again; setting the same mode once more returns
    // earlier and leaves the flag alone.
    m_popupShown = false;
}

// The switch alone is not enough: on a curved track, an AB curve or row finder the predictor
// counts as inactive even while it is turned on.
bool KXGuidanceDataModel::IsTurnPredictorActive() const
{
    return m_turnPredictorOn &&
           (m_trackingMode == TRACKING_MODE_STRAIGHT_TRACK || m_trackingMode == TRACKING_MODE_CIRCLE_TRACK);
}

bool KXGuidanceDataModel::IsTurnPredictSelectionActive() const
{
    return m_turnPredictSelectionEnabled &&
           (m_trackingMode == TRACKING_MODE_STRAIGHT_TRACK || m_trackingMode == TRACKING_MODE_CIRCLE_TRACK);
}

bool KXGuidanceDataModel::IsTurningViewActive() const { return m_turningViewEnabled && IsLineMode(); }

bool KXGuidanceDataModel::IsLineMode() const
{
    // Row finder and AB curves are not in this list, so the turning view is not active for them
    // whatever its setting.
    return m_trackingMode == TRACKING_MODE_STRAIGHT_TRACK || m_trackingMode == TRACKING_MODE_CURVED_TRACK ||
           m_trackingMode == TRACKING_MODE_CIRCLE_TRACK;
}
