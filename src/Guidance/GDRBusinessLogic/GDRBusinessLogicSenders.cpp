// The business logic's typed senders: every message the task or one of its
// mode objects sends, with its destinations, body, wait policy and log line.
#include <cmath>
#include <cstring>

#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "GDRBusinessLogic/GDRBusinessLogicTask.hpp"
#include "GPSDecode/GPSDecodeMessages.hpp"
#include "GuidanceData/ABLineMaster.hpp"
#include "GuidanceData/ABLineMasterReader.hpp"
#include "GuidanceData/CircleMaster.hpp"
#include "GuidanceData/CircleMasterReader.hpp"
#include "GuidanceData/GuidanceMessageSender.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceMessages.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "IPC/IPCIds.hpp"
#include "IPC/IPCMessage.hpp"
#include "OSWrapper/StatusCodes.hpp"

namespace {

constexpr const char* kFailed = "\n~^ << Failed >> could not send msg\n";

DebugHistory* Debug() { return &BusinessLogicDebugLog(); }
DebugHistory* Periodic() { return &BusinessLogicPeriodicLog(); }

// Lengths of the user interface event records.
constexpr std::uint32_t kShortEvent = 40;
constexpr std::uint32_t kLongEvent = 48;
// The guidance status record: the code at 20, the value from 24.
constexpr std::uint32_t kStatusLength = 40;
// An id in a message: 16 bytes.
constexpr std::size_t kIdSize = 16;

}  // namespace

// ---- Plumbing ----

std::uint32_t GDRBusinessLogicTask::Deliver(std::uint32_t index, const GuidanceRecord& record, std::int32_t timeout)
{
    IClientAssociation* client = GetClient(index);
    if (client == nullptr)
        return SC_OBJ_NAME_GET_ERROR;
    return client->SendMessage(record.Data(), timeout, 0);
}

std::uint32_t GDRBusinessLogicTask::DeliverLogged(std::uint32_t index, const GuidanceRecord& record)
{
    const std::uint32_t status = Deliver(index, record);
    if (status != SC_SUCCESS)
        DebugHistoryLog(Debug(), kFailed);
    return status;
}

GuidanceRecord GDRBusinessLogicTask::UIEvent(std::uint32_t type, std::uint32_t length, std::uint32_t event) const
{
    GuidanceRecord record(type, length);
    record.Put<std::uint32_t>(20, event);
    return record;
}

const char* GDRBusinessLogicTask::QueueName(std::uint32_t index) const
{
    // The guidance domain's table names only its own queues: a destination
    // of another domain goes by its queue's name, not by the table's error
    // entry.
    const IPCId_T id = GetClientId(index);
    return IPCIdDomainOf(id) == IPC_DOMAIN_GUIDANCE ? m_names.GuidanceQueueName(id) : GetClientQueueName(index);
}

// ---- User interface event messages ----

void GDRBusinessLogicTask::SendUI_BoolMessage(std::uint32_t type, std::uint32_t event, bool value)
{
    DebugHistoryLog(Debug(), "SendUI_BoolMessage(%s, %d)", m_names.UIEventName(std::int32_t(event)), int(value));
    DeliverLogged(CLIENT_UI, UIEvent(type, kShortEvent, event).Put<std::uint8_t>(32, value ? 1 : 0));
}

void GDRBusinessLogicTask::SendUI_UInt8Message(std::uint32_t event, std::uint8_t value)
{
    DebugHistoryLog(Debug(), "SendUI_UInt8Message(%s, %d)", m_names.UIEventName(std::int32_t(event)), int(value));
    DeliverLogged(CLIENT_UI, UIEvent(MT_GDR_UI_UPDATE, kShortEvent, event).Put(32, value));
}

void GDRBusinessLogicTask::SendUI_UInt16Message(std::uint32_t event, std::uint16_t value)
{
    DebugHistoryLog(Debug(), "SendUI_UInt16Message(%s, %d)", m_names.UIEventName(std::int32_t(event)), int(value));
    DeliverLogged(CLIENT_UI, UIEvent(MT_GDR_UI_UPDATE, kShortEvent, event).Put(32, value));
}

void GDRBusinessLogicTask::SendUI_UInt32Message(std::uint32_t event, std::uint32_t value)
{
    DebugHistoryLog(Debug(), "SendUI_UInt32Message(%s, %d)", m_names.UIEventName(std::int32_t(event)),
                    std::int32_t(value));
    DeliverLogged(CLIENT_UI, UIEvent(MT_GDR_UI_UPDATE, kShortEvent, event).Put(32, value));
}

void GDRBusinessLogicTask::SendUI_Float64Message(std::uint32_t type, std::uint32_t event, double value)
{
    DebugHistoryLog(Debug(), "SendUI_Float64Message(%s, %d.%07u)", m_names.UIEventName(std::int32_t(event)),
                    DoubleIntegerPart(value), DoubleFractionE7(value));
    DeliverLogged(CLIENT_UI, UIEvent(type, kShortEvent, event).Put(32, value));
}

void GDRBusinessLogicTask::SendUI_FaultMessage(std::uint32_t type, std::uint32_t faultCode, std::uint8_t state)
{
    DebugHistoryLog(Debug(), "SendUI_FaultMessage(%s, %d)", m_names.FaultCodeName(std::int32_t(faultCode)),
                    int(state));
    DeliverLogged(CLIENT_UI, UIEvent(type, kShortEvent, UI_FAULT_MESSAGE).Put(24, faultCode).Put(32, state));
}

void GDRBusinessLogicTask::SendUI_TrackingModeMessage(std::uint32_t mode)
{
    DebugHistoryLog(Debug(), "SendUI_TrackingModeMessage(%s)", m_names.TrackingModeName(std::int32_t(mode)));
    Deliver(CLIENT_UI, UIEvent(MT_GDR_UI_UPDATE, kLongEvent, UI_TRACKING_MODE).Put(24, mode));
}

void GDRBusinessLogicTask::SendUI_TrackingAvailabilityMessage(std::uint32_t mode, std::uint8_t available)
{
    DebugHistoryLog(Debug(), "SendUI_TrackingAvailabilityMessage(%s, %d)",
                    m_names.TrackingModeName(std::int32_t(mode)), int(available));
    Deliver(CLIENT_UI, UIEvent(MT_GDR_UI_UPDATE, kLongEvent, UI_TRACKING_AVAILABLE).Put(24, mode).Put(28, available));
}

void GDRBusinessLogicTask::SendUI_LargeShiftMessage(double value, std::uint8_t flag)
{
    DebugHistoryLog(Debug(), "SendUI_LargeShiftMessage(%d.%07u, %d)", DoubleIntegerPart(value),
                    DoubleFractionE7(value), int(flag));
    Deliver(CLIENT_UI, UIEvent(MT_GDR_UI_UPDATE, kLongEvent, UI_LARGE_SHIFT_VALUE).Put(24, value).Put(32, flag));
}

void GDRBusinessLogicTask::SendUI_ShiftStateMessage(std::uint32_t state)
{
    DebugHistoryLog(Debug(), "SendUI_ShiftStateMessage(%s)", m_names.ShiftTypeName(state));
    Deliver(CLIENT_UI, UIEvent(MT_GDR_UI_UPDATE, kLongEvent, UI_SHIFT_STATE).Put(24, state));
}

void GDRBusinessLogicTask::SendUI_HelmsureStatusMessage(std::uint8_t state)
{
    DebugHistoryLog(Debug(), "SendUI_HelmsureStatusMessage(%s)\n", m_names.HelmsureStateName(state));
    Deliver(CLIENT_UI, UIEvent(MT_GDR_UI_UPDATE, kShortEvent, UI_HELMSURE_STATE).Put(32, state));
}

void GDRBusinessLogicTask::SendUI_HelmsureSteeringGainLimitsMessage(std::uint16_t limit1, std::uint16_t limit2)
{
    DebugHistoryLog(Debug(), "SendUI_HelmsureSteeringGainLimitsMessage(%d, %d)", int(limit1), int(limit2));
    Deliver(CLIENT_UI, UIEvent(MT_GDR_UI_UPDATE, kLongEvent, UI_STEER_LIMITS).Put(24, limit1).Put(26, limit2));
}

void GDRBusinessLogicTask::SendUI_ExitCodeMessage(std::uint32_t code)
{
    DebugHistoryLog(Debug(), "SendUI_ExitCodeMessage(%d)", std::int32_t(code));
    DeliverLogged(CLIENT_UI, UIEvent(MT_GDR_UI_UPDATE, kLongEvent, UI_RVX_EXIT_CODE_MESSAGE).Put(24, code));
}

void GDRBusinessLogicTask::SendUI_RVXDisconnected()
{
    Deliver(CLIENT_UI, UIEvent(MT_GDR_UI_UPDATE, kLongEvent, UI_RVX_DISCONNECTED).Put<std::uint8_t>(24, 1));
}

void GDRBusinessLogicTask::SendUI_QJSoftwareType(std::uint32_t value)
{
    Deliver(CLIENT_UI, UIEvent(MT_GDR_UI_UPDATE, kLongEvent, UI_QJ_SOFTWARE_TYPE).Put(24, value));
}

void GDRBusinessLogicTask::SendUI_QJAllowDirectionChange(std::uint32_t value)
{
    Deliver(CLIENT_UI, UIEvent(MT_GDR_UI_UPDATE, kLongEvent, UI_QJ_ALLOW_DIRECTION_CHANGE).Put(24, value));
}

void GDRBusinessLogicTask::SendUITurnStatusMessage(std::uint8_t value)
{
    DebugHistoryLog(Debug(), "SendUITurnStatusMessage");
    Deliver(CLIENT_UI, UIEvent(MT_GDR_UI_UPDATE, kShortEvent, UI_MA_TURN_STATUS).Put(32, value));
}

void GDRBusinessLogicTask::SendUI_CTRecordingModeMessage(std::uint32_t mode)
{
    DebugHistoryLog(Debug(), "SendUI_CTRecordingModeMessage(%s)", m_names.CurveRecordingModeName(mode));
    Deliver(CLIENT_UI, UIEvent(MT_GDR_UI_UPDATE, kLongEvent, UI_CURVED_TRACK_RECORDING_MODE).Put(24, mode));
}

void GDRBusinessLogicTask::SendUI_LateralTrackError(double error)
{
    Deliver(CLIENT_UI, UIEvent(MT_GDR_UI_UPDATE, kLongEvent, UI_LATERAL_TRACK_ERROR).Put(24, error));
}

void GDRBusinessLogicTask::SendUI_HeadingErrorMeterUpdate(double current, double largest, double smallest)
{
    DebugHistoryLog(Debug(), "SendUI_HeadingErrorMeterUpdate(%f, %f, %f)", current, largest, smallest);
    Deliver(CLIENT_UI, UIEvent(MT_GDR_UI_UPDATE, kLongEvent, UI_HEADING_ERROR_METER_UPDATE)
                           .Put(24, current)
                           .Put(32, largest)
                           .Put(40, smallest));
}

void GDRBusinessLogicTask::SendUI_BDCTagIDMessage(std::uint32_t type, std::uint32_t event, const BDC_ERID& id)
{
    DebugHistoryLog(Debug(), "SendUI_BDCTagIDMessage(%s, 0x%x%x%x%x)", m_names.UIEventName(std::int32_t(event)),
                    id.GetWord(0), id.GetWord(1), id.GetWord(2), id.GetWord(3));
    Deliver(CLIENT_UI, UIEvent(type, 76, event).PutBytes(32, id.GetID(), kIdSize));
}

void GDRBusinessLogicTask::SendUI_NameIdMessage(std::uint32_t type, std::uint32_t event, std::uint32_t value,
                                                const BDC_ERID& id, const char* name)
{
    DebugHistoryLog(Debug(), "SendUI_NameIdMessage(%s, %s)", m_names.UIEventName(std::int32_t(event)),
                    m_names.GuidanceMessageName(type));
    const GuidanceEventNameIdMessage message = GuidanceMessageSender::MakeEventNameIdMessage(type, event, value, id, name);
    SendPageMessage(&message);
}

void GDRBusinessLogicTask::SendUI_RecordStateMessage(std::uint32_t type, std::uint32_t event, std::uint32_t status)
{
    DebugHistoryLog(Debug(), "SendUI_RecordStateMessage(%s, %d)", m_names.UIEventName(std::int32_t(event)),
                    std::int32_t(status));
    DeliverLogged(CLIENT_UI, UIEvent(type, kShortEvent, event).Put(24, status));
}

void GDRBusinessLogicTask::SendUI_StraightTrackUpdate(ABLineMaster& line, std::uint32_t status,
                                                      std::uint32_t event, double value)
{
    GuidanceRecord record = UIEvent(MT_GDR_UI_UPDATE_STRAIGHT_COMP, 96, event);
    record.Put(24, status);
    {
        ABLineMasterReader reader(&line);
        record.Put(32, reader.GetALatitude())
            .Put(40, reader.GetALongitude())
            .Put(48, reader.GetBLatitude())
            .Put(56, reader.GetBLongitude())
            .Put(64, reader.GetHeading())
            .Put(72, reader.GetTotalShift())
            .Put(80, reader.GetMethod());
    }
    record.Put(88, value);
    Deliver(CLIENT_UI, record);
}

void GDRBusinessLogicTask::SendUI_CircleTrackUpdate(CircleMaster& circle, std::uint32_t status,
                                                    std::uint32_t event, double value)
{
    GuidanceRecord record = UIEvent(MT_GDR_UI_UPDATE_CIRCLE_COMP, 80, event);
    record.Put(24, status);
    {
        CircleMasterReader reader(&circle);
        record.Put(32, reader.GetCenterLatitude()).Put(40, reader.GetCenterLongitude()).Put(56, reader.GetMethod());
    }
    record.Put(48, 0.0).Put(72, value);
    Deliver(CLIENT_UI, record);
}

void GDRBusinessLogicTask::SendUI_ABCurveUpdate(const GuidanceCurveSummary& curve, std::uint32_t status,
                                                std::uint32_t event, double value)
{
    Deliver(CLIENT_UI, UIEvent(MT_GDR_UI_UPDATE_ABCURVE_COMP, 80, event)
                           .Put(24, status)
                           .Put(32, curve.aLatitude)
                           .Put(40, curve.aLongitude)
                           .Put(48, static_cast<std::uint32_t>(curve.numberOfSegments))
                           .Put(56, curve.TotalShift())
                           .Put(72, value));
}

void GDRBusinessLogicTask::SendUI_AdaptiveCurveUpdate(const GuidanceCurveSummary& curve, std::uint32_t status,
                                                      std::uint32_t event, double value)
{
    Deliver(CLIENT_UI, UIEvent(MT_GDR_UI_UPDATE_ADAPTIVECURVE_COMP, 80, event)
                           .Put(24, status)
                           .Put(32, curve.aLatitude)
                           .Put(40, curve.aLongitude)
                           .Put(56, curve.TotalShift())
                           .Put(72, value));
}

void GDRBusinessLogicTask::SendPageMessage(const void* message)
{
    IClientAssociation* client = GetClient(CLIENT_UI);
    if (client == nullptr || client->SendMessage(message, WAIT, 0) != SC_SUCCESS)
        DebugHistoryLog(Debug(), kFailed);
}

void GDRBusinessLogicTask::SendUI_EventValueMessage(std::uint32_t type, std::uint32_t event, std::uint32_t value)
{
    auto message = IPCMakeMessage<GuidanceEventValueMessage>(type);
    message.Event = event;
    message.Value = value;
    SendPageMessage(&message);
}

void GDRBusinessLogicTask::SendUI_EventFloat64Message(std::uint32_t type, std::uint32_t event, std::uint32_t value,
                                                      double payload)
{
    auto message = IPCMakeMessage<GuidanceEventFloat64Message>(type);
    message.Event = event;
    message.Value = value;
    message.Payload = payload;
    SendPageMessage(&message);
}

void GDRBusinessLogicTask::SendUI_ImplementGuidanceModeMessage(std::uint32_t mode)
{
    DebugHistoryLog(Debug(), "SendUI_ImplementGuidanceModeMessage(%s)", m_names.ImplementModeName(std::int32_t(mode)));
    DeliverLogged(CLIENT_UI,
                  UIEvent(MT_GDR_UI_UPDATE_IMPLEMENTGUIDANCE_COMP, kLongEvent, UI_IMPLEMENT_GUIDANCE_MODE).Put(24, mode));
}

void GDRBusinessLogicTask::SendUI_MAStateChange(std::uint32_t state)
{
    Deliver(CLIENT_UI, UIEvent(MT_GDR_UI_UPDATE_MISSIONAUTOMATION_COMP, kLongEvent, UI_MA_STATE_CHANGE).Put(24, state));
}

void GDRBusinessLogicTask::SendUI_MAActiveStateProhibited(std::uint32_t reason)
{
    Deliver(CLIENT_UI,
            UIEvent(MT_GDR_UI_UPDATE_MISSIONAUTOMATION_COMP, kLongEvent, UI_MA_ACTIVE_STATE_PROHIBITED).Put(24, reason));
}

void GDRBusinessLogicTask::SendUI_CollisionDetails(std::uint8_t hidden, double time)
{
    Deliver(CLIENT_UI, UIEvent(MT_GDR_UI_UPDATE_MISSIONAUTOMATION_COMP, kShortEvent, UI_MA_COLLISION_DETECTION_DETAILS)
                           .Put(24, hidden)
                           .Put(32, time));
}

void GDRBusinessLogicTask::SendUI_TurnIndicationDetails(std::uint8_t hidden, double distance, std::uint32_t step,
                                                        std::uint32_t direction, std::uint8_t far)
{
    Deliver(CLIENT_UI, UIEvent(MT_GDR_UI_UPDATE_MISSIONAUTOMATION_COMP, 72, UI_MA_TURN_INDICATION_DETAILS)
                           .Put(24, hidden)
                           .Put(32, distance)
                           .Put<std::uint8_t>(40, 1)
                           .Put(60, step)
                           .Put(64, direction)
                           .Put(68, far));
}

// ---- Forwarded records ----

// Copies count bytes from byte 20 of the received message into a new record of
// the same type; bytes the message did not carry are sent as zero.
void GDRBusinessLogicTask::Forward(const IPCMessage& message, std::uint32_t length, std::size_t count)
{
    GuidanceRecord record(message.Type(), length);
    if (message.Bytes() != nullptr && message.Size() > IPC_HEADER_SIZE) {
        const std::size_t available = message.Size() - IPC_HEADER_SIZE;
        record.PutBytes(IPC_HEADER_SIZE, message.Bytes() + IPC_HEADER_SIZE, available < count ? available : count);
    }
    Deliver(CLIENT_UI, record);
}

void GDRBusinessLogicTask::ForwardQJUStoredData(const IPCMessage& m) { Forward(m, 132, 110); }
void GDRBusinessLogicTask::ForwardCompQJStoredData(const IPCMessage& m) { Forward(m, 84, 64); }
void GDRBusinessLogicTask::ForwardVIVIStoredData(const IPCMessage& m) { Forward(m, 48, 26); }
void GDRBusinessLogicTask::ForwardCompQJCalibrationStatus(const IPCMessage& m) { Forward(m, 36, 16); }
void GDRBusinessLogicTask::ForwardQJAdvSettingsStoredData(const IPCMessage& m) { Forward(m, 68, 48); }
void GDRBusinessLogicTask::ForwardQJAdvSettingsDataUpdate(const IPCMessage& m) { Forward(m, 28, 8); }

void GDRBusinessLogicTask::ForwardHeadlandAlertDistance(const IPCMessage& message)
{
    double distance = 0.0;
    if (message.Size() >= 32)
        std::memcpy(&distance, message.Bytes() + 24, sizeof distance);
    Deliver(CLIENT_UI, GuidanceRecord(message.Type(), 32).Put(24, distance));
    DebugHistoryLog(Periodic(), "   **Headland Distance sent to UI\n");
}

void GDRBusinessLogicTask::ForwardHeadlandAlertComplete(const IPCMessage& m) { Forward(m, 24, 1); }
void GDRBusinessLogicTask::ForwardHeadlandAlertTextColor(const IPCMessage& m) { Forward(m, 32, 2); }

// ---- Guidance status messages ----

GuidanceRecord GDRBusinessLogicTask::GuidanceStatus(std::uint32_t code) const
{
    GuidanceRecord record(MT_GUIDANCE_STATUS, kStatusLength);
    record.Put(20, code);
    return record;
}

void GDRBusinessLogicTask::SendGuidanceStatus(std::uint32_t code, std::uint8_t value)
{
    Deliver(CLIENT_UI_STATUS, GuidanceStatus(code).Put(24, value), NO_WAIT);
}

void GDRBusinessLogicTask::SendGuidanceStatusUInt32(std::uint32_t code, std::uint32_t value)
{
    Deliver(CLIENT_UI_STATUS, GuidanceStatus(code).Put(24, value));
}

void GDRBusinessLogicTask::SendGuidanceStatusText(std::uint32_t code, const char* text)
{
    // Six characters at most, and no further than the text goes: the rest stays zero.
    constexpr std::size_t kTextBytes = 6;
    GuidanceRecord record = GuidanceStatus(code);
    if (text != nullptr)
        record.PutBytes(24, text, strnlen(text, kTextBytes));
    Deliver(CLIENT_UI_STATUS, record);
    Deliver(CLIENT_UI, record);
}

void GDRBusinessLogicTask::SendGearStatus(std::uint32_t gear)
{
    Deliver(CLIENT_UI_STATUS, GuidanceStatus(10).Put(24, gear), NO_WAIT);
}

void GDRBusinessLogicTask::SendTransmissionModeStatus(std::uint32_t mode)
{
    const GuidanceRecord record = GuidanceStatus(11).Put(24, mode);
    Deliver(CLIENT_UI_STATUS, record, NO_WAIT);
    Deliver(CLIENT_UI, record, NO_WAIT);
}

void GDRBusinessLogicTask::SendShiftStatus(bool trackValid)
{
    std::uint32_t status = trackValid ? 0 : 1;
    if (m_trackingMode == TRACKING_MODE_OFF || m_trackingMode == TRACKING_MODE_ROW_FINDER)
        status = 3;
    else if (m_trackingMode == TRACKING_MODE_CURVED_TRACK || m_trackingMode == TRACKING_MODE_AB_CURVES)
        status = 2;
    Deliver(CLIENT_UI_STATUS, GuidanceStatus(7).Put(24, status), NO_WAIT);
}

void GDRBusinessLogicTask::SendVehicleExitCodeStatus(std::uint32_t code)
{
    Deliver(CLIENT_UI_STATUS, GuidanceStatus(28).Put(24, code), NO_WAIT);
}

// ---- Messages to the other guidance tasks and services ----

void GDRBusinessLogicTask::SendTrackingModeMessage(std::uint32_t mode)
{
    DebugHistoryLog(Debug(), "SendTrackingModeMessage(%s)", m_names.TrackingModeName(std::int32_t(mode)));
    const GuidanceRecord record = GuidanceRecord(MT_GUIDANCE_TRACKING_MODE, 24).Put(20, mode);
    Deliver(CLIENT_TURN_PREDICT, record);
    Deliver(CLIENT_TRACK_ERROR, record);
    Deliver(CLIENT_MAP_SUPPORT, record);
    SendUI_TrackingModeMessage(mode);
}

void GDRBusinessLogicTask::SendTrackChangeMessage(std::uint32_t track, std::uint32_t direction)
{
    DebugHistoryLog(Periodic(), "SendTrackChangeMessage: track(%d), trackDirection(%d)", std::int32_t(track),
                    std::int32_t(direction));
    Deliver(CLIENT_UI, GuidanceRecord(MT_UI_TRACK_CHANGE, 28).Put(20, track).Put(24, direction));
    m_lightBar.ResetFilter();
}

void GDRBusinessLogicTask::SendFieldTagIDMessage(const BDC_ERID& id)
{
    DebugHistoryLog(Debug(), "SendFieldTagIDMessage(0x%x%x%x%x)", id.GetWord(0), id.GetWord(1), id.GetWord(2),
                    id.GetWord(3));
    const GuidanceRecord record = GuidanceRecord(MT_FIELD_TAGID, 36).PutBytes(20, id.GetID(), kIdSize);
    Deliver(CLIENT_TRACK_ERROR, record);
    Deliver(CLIENT_TURN_PREDICT, record);
    Deliver(CLIENT_MAP_SUPPORT, record);
}

void GDRBusinessLogicTask::SendTagIDMessage(std::uint32_t type, const BDC_ERID& id)
{
    DebugHistoryLog(Debug(), "SendTagIDMessage(%s, 0x%x%x%x%x) to %s", m_names.GuidanceMessageName(type), id.GetWord(0),
                    id.GetWord(1), id.GetWord(2), id.GetWord(3), QueueName(CLIENT_TRACK_ERROR));
    DeliverLogged(CLIENT_TRACK_ERROR, GuidanceRecord(type, 36).PutBytes(20, id.GetID(), kIdSize));
}

void GDRBusinessLogicTask::SendABLineTagIDMessage(const BDC_ERID& id)
{
    DebugHistoryLog(Debug(), "SendABLineTagIDMessage(0x%x%x%x%x)", id.GetWord(0), id.GetWord(1), id.GetWord(2),
                    id.GetWord(3));
    Deliver(CLIENT_TURN_PREDICT, GuidanceRecord(MT_GUIDANCE_AB_LINE_TAG_ID, 36).PutBytes(20, id.GetID(), kIdSize));
}

void GDRBusinessLogicTask::SendLateralOffsetMessage(double offset, std::uint32_t type)
{
    DebugHistoryLog(Debug(), "SendLateralOffsetMessage(%d.%07u)", DoubleIntegerPart(offset), DoubleFractionE7(offset));
    Deliver(CLIENT_TRACK_ERROR, GuidanceRecord(MT_GUIDANCE_LATERAL_OFFSET, 40).Put(24, offset).Put(32, type));
}

void GDRBusinessLogicTask::SendABLinePointMessage(std::uint32_t point)
{
    Deliver(CLIENT_TRACK_ERROR, GuidanceRecord(MT_SET_AB_LINE_POINT, 24).Put(20, point));
    switch (point) {
    case 0:
        DebugHistoryLog(Debug(), "SendABLinePointMessage([A point])\n");
        break;
    case 1:
        DebugHistoryLog(Debug(), "SendABLinePointMessage([B point])\n");
        break;
    case 2:
        DebugHistoryLog(Debug(), "SendABLinePointMessage([HEADING])\n    ^^^^^^ this should be an error ^^^^^\n");
        break;
    default:
        DebugHistoryLog(Debug(), "Error: unknown point type %d\n", std::int32_t(point));
        break;
    }
}

void GDRBusinessLogicTask::SendABLineData(ABLineMaster& master)
{
    GuidanceRecord record(MT_AB_LINE_DATA, sizeof(GuidanceMasterMessage));
    record.Put<void*>(offsetof(GuidanceMasterMessage, DataObject), static_cast<IPCDataObject*>(&master));
    Deliver(CLIENT_TRACK_ERROR, record);
    Deliver(CLIENT_TURN_PREDICT, record);
    DebugHistoryLog(Debug(), "ABLine Data sent\n");
}

void GDRBusinessLogicTask::SendCircleCenter(CircleMaster& master)
{
    GuidanceRecord record(MT_CIRCLE_DATA, sizeof(GuidanceMasterMessage));
    record.Put<void*>(offsetof(GuidanceMasterMessage, DataObject), static_cast<IPCDataObject*>(&master));
    if (Deliver(CLIENT_TRACK_ERROR, record) != SC_SUCCESS)
        DebugHistoryLog(Debug(), "SendCircleCenter: could not send MT_CIRCLE_DATA to TrackAndError");
}

void GDRBusinessLogicTask::SendRecordStateMessage(std::uint32_t state)
{
    const GuidanceRecord record = GuidanceRecord(MT_CURVED_TRACK_RECORD_STATUS, 24).Put(20, state);
    DebugHistoryLog(Debug(), "SendRecordStateMessage to mapping(%d)", std::int32_t(state));
    DeliverLogged(CLIENT_MAP_SUPPORT, record);
    DebugHistoryLog(Debug(), "SendRecordStateMessage to T&E (%d)", std::int32_t(state));
    DeliverLogged(CLIENT_TRACK_ERROR, record);
}

void GDRBusinessLogicTask::SendToneEventMessage(std::uint32_t event)
{
    Deliver(CLIENT_TRACK_TONES, GuidanceRecord(MT_GUIDANCE_TONE_EVENT_NOTIFY, 24).Put(20, event));
}

void GDRBusinessLogicTask::SendEventMessage(std::uint32_t type, std::uint32_t index)
{
    DebugHistoryLog(Debug(), "SendEventMessage(%s) to %s", m_names.GuidanceMessageName(type), QueueName(index));
    DeliverLogged(index, GuidanceRecord(type, 44));
}

void GDRBusinessLogicTask::SendValueMessage(const char* sender, std::uint32_t type, std::uint32_t index,
                                            const GuidanceRecord& record, std::uint32_t loggedValue)
{
    DebugHistoryLog(Debug(), sender, m_names.GuidanceMessageName(type), std::int32_t(loggedValue), QueueName(index));
    DeliverLogged(index, record);
}

void GDRBusinessLogicTask::SendBoolMessage(std::uint32_t type, bool value, std::uint32_t index)
{
    SendValueMessage("SendBoolMessage(%s, %d) to %s", type, index,
                     GuidanceRecord(type, 24).Put<std::uint8_t>(20, value ? 1 : 0), value ? 1 : 0);
}

void GDRBusinessLogicTask::SendUInt8Message(std::uint32_t type, std::uint8_t value, std::uint32_t index)
{
    SendValueMessage("SendUInt8Message(%s, %d) to %s", type, index, GuidanceRecord(type, 24).Put(20, value), value);
}

void GDRBusinessLogicTask::SendUInt16Message(std::uint32_t type, std::uint16_t value, std::uint32_t index)
{
    SendValueMessage("SendUInt16Message(%s, %d) to %s", type, index, GuidanceRecord(type, 24).Put(20, value), value);
}

void GDRBusinessLogicTask::SendUInt32Message(std::uint32_t type, std::uint32_t value, std::uint32_t index)
{
    SendValueMessage("SendUInt32Message(%s, %d) to %s", type, index, GuidanceRecord(type, 24).Put(20, value), value);
}

void GDRBusinessLogicTask::SendFloat64Message(std::uint32_t type, double value, std::uint32_t index)
{
    DebugHistoryLog(Debug(), "SendFloat64Message(%s, %d.%07u) to %s", m_names.GuidanceMessageName(type),
                    DoubleIntegerPart(value), DoubleFractionE7(value), QueueName(index));
    DeliverLogged(index, GuidanceRecord(type, 32).Put(24, value));
}

void GDRBusinessLogicTask::SendCompQJCalibrationCommand(const std::uint8_t* record, std::uint32_t index)
{
    DebugHistoryLog(Debug(), "SendCompQJCalibrationCommand");
    GuidanceRecord message(MT_COMP_QJ_CALIBRATION_COMMAND, sizeof(GuidanceCalibrationCommandMessage));
    if (record != nullptr)
        message.PutBytes(offsetof(GuidanceCalibrationCommandMessage, Record), record, GUIDANCE_CALIBRATION_RECORD_SIZE);
    DeliverLogged(index, message);
}

void GDRBusinessLogicTask::SendQJAdvSettingsData(std::uint32_t setting, std::uint32_t value)
{
    DebugHistoryLog(Debug(), "SendQJAdvSettingsData(%d, %d)", std::int32_t(setting), int(value & 0xFF));
    if (Deliver(CLIENT_NET_ACCESS, GuidanceRecord(MT_QJ_ADV_SETTINGS_CHANGED, 28).Put(20, setting).Put(24, value)) !=
        SC_SUCCESS)
        DebugHistoryLog(Debug(), "<< Failed >> could not send msg\n");
}

void GDRBusinessLogicTask::SendImplementGuidanceModeMessage(std::uint32_t mode, std::uint32_t index)
{
    DebugHistoryLog(Debug(), "SendImplementGuidanceModeMessage(%s) to %s", m_names.ImplementModeName(std::int32_t(mode)),
                    QueueName(index));
    DeliverLogged(index, GuidanceRecord(MT_IMPLEMENT_GUIDANCE_MODE, 24).Put(20, mode));
}

void GDRBusinessLogicTask::SendImplementGuidanceStateMessage(std::uint32_t state, std::uint32_t index)
{
    DebugHistoryLog(Debug(), "SendImplementGuidanceStateMessage(%s) to %s",
                    m_names.ImplementStateName(std::int32_t(state)), QueueName(index));
    DeliverLogged(index, GuidanceRecord(MT_IMPLEMENT_GUIDANCE_STATE, 24).Put(20, state));
}

void GDRBusinessLogicTask::SendMAStateChange(std::uint32_t state, std::uint8_t changed, bool toGateway)
{
    const GuidanceRecord record = GuidanceRecord(MT_MA_STATE_CHANGE, 28).Put(20, state).Put(24, changed);
    if (toGateway && Deliver(CLIENT_NET_ACCESS, record) != SC_SUCCESS)
        DebugHistoryLog(Debug(), "\n~^ << Failed >> could not send msg to NetwokRVX\n");
    if (Deliver(CLIENT_TRACK_ERROR, record) != SC_SUCCESS)
        DebugHistoryLog(Debug(), "\n~^ << Failed >> could not send msg to Track & Error\n");
}

void GDRBusinessLogicTask::SendMABoundaryDistanceOverride(std::uint8_t value)
{
    GuidanceRecord record = GuidanceRecord(MT_MA_BOUNDARY_DISTANCE_OVERRIDE, 24).Put(20, value);
    Deliver(CLIENT_TURN_PREDICT, record);
    // The task is this message's producer: its simple-data consumers get it too.
    std::uint8_t copy[24];
    std::memcpy(copy, record.Data(), sizeof copy);
    PublishSimpleData(copy, WAIT, 0);
}

void GDRBusinessLogicTask::SendTurnSettings(std::uint32_t direction, std::uint32_t tracks, double offset)
{
    DebugHistoryLog(Debug(), "Turn settings sent: TurnNumberOfTracks(%d),TurnDirection(%d)", std::int32_t(tracks),
                    std::int32_t(direction));
    if (Deliver(CLIENT_TRACK_ERROR,
                GuidanceRecord(MT_MA_TURN_CONFIRMATION, 48).Put(20, direction).Put(24, tracks).Put(32, offset)) !=
        SC_SUCCESS)
        DebugHistoryLog(Debug(), "Turn Settings could not be sent to TrackAndError");
}

void GDRBusinessLogicTask::SendGuidanceLineStyle(std::uint8_t style)
{
    Deliver(CLIENT_MAP_SUPPORT, GuidanceRecord(MT_GUIDANCE_MAPPING_LINESTYLE, 32)
                                    .Put<std::uint8_t>(20, 3)
                                    .Put<std::uint32_t>(24, 0xFFFFFFFFu)
                                    .Put(28, style));
}

void GDRBusinessLogicTask::SendGPSTransportModeStatusMessage(std::uint8_t value)
{
    DebugHistoryLog(Debug(), "SendGPSTransportModeStatusMessage(%d)", int(value));
    DeliverLogged(CLIENT_GPS_DECODE,
                  GuidanceRecord(MT_DIAGNOSTIC_STATUS_FLAG, 28).Put<std::uint32_t>(20, 1).Put(24, value));
}

void GDRBusinessLogicTask::SendGuidanceContextGearAndHeadingInfo(std::uint32_t gear, float heading)
{
    DebugHistoryLog(Debug(), "SendGuidanceContextGearAndHeadingInfo :%u ,%d.%07u", gear, DoubleIntegerPart(heading),
                    DoubleFractionE7(heading));
    GuidanceRecord record(MT_CONTEXT_GEAR_AND_HEADING_INFO, sizeof(ContextGearAndHeadingMessage));
    record.Put(offsetof(ContextGearAndHeadingMessage, Gear), gear)
        .Put(offsetof(ContextGearAndHeadingMessage, Course), heading);
    if (Deliver(CLIENT_GPS_DECODE, record) != SC_SUCCESS)
        DebugHistoryLog(Debug(), "FAILED: could not send msg : SendGuidanceContextGearAndHeadingInfo \n");
}

void GDRBusinessLogicTask::SendCFFTLock(std::uint32_t owner)
{
    if (owner >= LOCK_OWNERS || m_lockHeld[owner] != 0)
        return;
    const std::uint32_t status = Deliver(CLIENT_DATA_RULES, GuidanceRecord(MT_CSDR_LOCK_DATA, 28).Put(20, owner));
    if (status == SC_SUCCESS) {
        m_lockHeld[owner] = 1;
        DebugHistoryLog(Debug(), "CFFT Lock message sent successfully\n");
        return;
    }
    DebugHistoryLog(Debug(), "CFFT Lock message send error: status returned %s\n", m_names.StatusCodeName(status));
    SendUI_FaultMessage(MT_GDR_UI_UPDATE, FAULT_MSG_CFFTW_ERROR, 1);
}

void GDRBusinessLogicTask::SendCFFTUnlock(std::uint32_t owner)
{
    if (owner >= LOCK_OWNERS)
        return;
    const std::uint32_t status = Deliver(CLIENT_DATA_RULES, GuidanceRecord(MT_CSDR_UNLOCK_DATA, 28).Put(20, owner));
    if (status == SC_SUCCESS) {
        m_lockHeld[owner] = 0;
        DebugHistoryLog(Debug(), "CFFT Unlock message sent successfully\n");
        return;
    }
    DebugHistoryLog(Debug(), "CFFT Unlock message send error: status returned %s\n", m_names.StatusCodeName(status));
    SendUI_FaultMessage(MT_GDR_UI_UPDATE, FAULT_MSG_CFFTW_ERROR, 1);
}

void GDRBusinessLogicTask::SendSteeringGain(bool echo)
{
    const std::uint32_t gain =
        m_automationGainInForce == 1 ? m_iVRAMode.GetMissionAutomationSettings().GetTurnSensitivity() : m_allModes.GetSteeringGain();
    if (echo && gain != GDRBLAllModes::NO_STEERING_GAIN)
        SendUI_UInt16Message(UI_STEER_VALUE, static_cast<std::uint16_t>(gain));
    if (gain < 256)
        SendUInt8Message(MT_RVX_SET_STEERING_GAIN, static_cast<std::uint8_t>(gain), CLIENT_NET_ACCESS);
}
