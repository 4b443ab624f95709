#include "GDRBusinessLogic/GDRBLHelmsure.hpp"

#include <cstring>

#include "DebugHistory/DebugHistory.hpp"
#include "GDRBusinessLogic/GDRBusinessLogicTask.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/RuntimeRegistry.hpp"
#include "TimerService/TimerService.hpp"

namespace {

using Task = GDRBusinessLogicTask;

// A missing activity time counts as this long ago.
constexpr std::uint32_t kNoActivity = 0x7FFFFFFF;
// Software types that confirm no operator presence.
constexpr std::uint32_t kNoPresenceTypes[] = {254, 255};

enum class Relay {
    Status8,       // guidance status with the byte at 20
    Status32,      // guidance status with the word at 20
    StatusText,    // guidance status with the six bytes at 20
    Fault,         // a steering fault shown or cleared by the byte at 20
    SoftwareType,
    AllowDirection,
    UInt16ToUI,    // a user interface value from the 16 bits at 20
    QJUStored,
    CalibrationCommand,
    CalibrationStatus,
    CompStored,
    VIVIStored,
};

struct Report {
    std::uint32_t type;
    const char* name;
    Relay relay;
    std::uint32_t code;  // status code, fault or user interface event
};

constexpr Report kReports[] = {
    {MT_QJ_SEAT_SWITCH, "MT_QJ_SEAT_SWITCH", Relay::Status8, 15},
    {MT_QJ_RESUME_SWITCH, "MT_QJ_RESUME_SWITCH", Relay::Status8, 16},
    {MT_QJ_OPERATOR_ACTIVITY, "MT_QJ_OPERATOR_ACTIVITY", Relay::Fault, FAULT_MSG_QJ_OPERATOR_ACTIVITY},
    {MT_QJ_SOFTWARE_TYPE, "MT_QJ_SOFTWARE_TYPE", Relay::SoftwareType, 0},
    {MT_QJ_TOTAL_HOURS_X10, "MT_QJ_TOTAL_HOURS_X10", Relay::Status32, 18},
    {MT_QJ_HELMSURE_HOURS_X10, "MT_QJ_HELMSURE_HOURS_X10", Relay::Status32, 19},
    {MT_QJ_SERIAL_NUMBER, "MT_QJ_SERIAL_NUMBER", Relay::StatusText, 20},
    {MT_QJ_SOFTWARE_VERSION, "MT_QJ_SOFTWARE_VERSION", Relay::StatusText, 21},
    {MT_QJ_HARDWARE_VERSION, "MT_QJ_HARDWARE_VERSION", Relay::StatusText, 22},
    {MT_QJ_DIRECTION_UNKNOWN_STATUS, "MT_QJ_UNKNOWN_DIRECTION_STATUS", Relay::Fault, FAULT_MSG_QJ_UNKNOWN_DIRECTION},
    {MT_QJ_ALLOW_DIRECTION_CHANGE, "MT_QJ_ALLOW_DIRECTION_CHANGE", Relay::AllowDirection, 0},
    {MT_QJU_ENCODER, "MT_QJU_ENCODER", Relay::UInt16ToUI, UI_QJU_ENCODER_VALUE},
    {MT_QJU_STORED_DATA, "MT_QJU_STORED_DATA", Relay::QJUStored, 0},
    {MT_COMP_QJ_CALIBRATION_COMMAND, "MT_COMP_QJ_CALIBRATION_COMMAND", Relay::CalibrationCommand, 0},
    {MT_COMP_QJ_CALIBRATION_STATUS, "MT_COMP_QJ_CALIBRATION_STATUS", Relay::CalibrationStatus, 0},
    {MT_COMP_QJ_WAS_TYPE, "MT_COMP_QJ_WAS_TYPE", Relay::UInt16ToUI, UI_COMP_QJ_WAS_TYPE},
    {MT_COMP_QJ_STORED_DATA, "MT_COMP_QJ_STORED_DATA", Relay::CompStored, 0},
    {MT_VIVI_STORED_DATA, "MT_VIVI_STORED_DATA", Relay::VIVIStored, 0},
};

// The operator's settings for the unit: the page's event and the message to the unit.
struct Setting {
    std::uint32_t event;
    std::uint32_t message;
};
constexpr Setting kSettings[] = {
    {UI_QJ_VEHICLE_TYPE, MT_QJ_VEHICLE_TYPE},
    {UI_QJ_OPERATOR_PRESENCE, MT_QJ_OPERATOR_PRESENCE},
    {UI_QJ_SKYVANE_HEIGHT, MT_QJ_SKYVANE_HEIGHT},
    {UI_QJ_SKYVANE_FORE_AFT, MT_QJ_SKYVANE_FOREAFT},
    {UI_QJ_SET_DIRECTION, MT_QJ_SET_DIRECTION},
    {UI_QJU_TURNMOTORCOMMAND, MT_QJU_TURN_MOTOR_COMMAND},
    {UI_QJU_STEERING_WHEEL_SPEED, MT_QJU_STEERING_WHEEL_SPEED},
    {UI_QJU_ACQUIRE_SENSITIVITY, MT_QJU_ACQUIRE_SENSITIVITY},
    {UI_QJU_LINE_SENSITIVITY_TRACKING, MT_QJU_LINE_SENSITIVITY_TRACKING},
    {UI_QJU_LINE_SENSITIVITY_HEADING, MT_QJU_LINE_SENSITIVITY_HEADING},
    {UI_QJU_CURVE_SENSITIVITY, MT_QJU_CURVE_SENSITIVITY},
    {UI_QJU_STEER_PLAY, MT_QJU_STEER_PLAY},
    {UI_QJU_ASYMMETRIC_STEERING_RATIO, MT_QJU_ASYMMETRIC_STEERING_RATIO},
    {UI_COMP_QJ_STEER_OVERRIDE, MT_COMP_QJ_STEER_OVERRIDE},
    {UI_COMP_QJ_WAS_TYPE, MT_COMP_QJ_WAS_TYPE},
};

// Bytes of the message from an offset, zero past its end.
void CopyOut(const IPCMessage& m, std::size_t offset, void* out, std::size_t count)
{
    std::memset(out, 0, count);
    if (m.Bytes() != nullptr && m.Size() > offset)
        std::memcpy(out, m.Bytes() + offset, m.Size() - offset < count ? m.Size() - offset : count);
}
template <typename T>
T ValueAt(const IPCMessage& m, std::size_t offset)
{
    T value;
    CopyOut(m, offset, &value, sizeof value);
    return value;
}

// How long ago the operator last touched the display or pressed a key.
std::uint32_t SinceActivity()
{
    std::uint32_t stamp = 0;
    std::uint32_t length = 0;
    if (!RuntimeRegistryGet("UserActivityTime", &stamp, sizeof stamp, &length) || length != sizeof stamp)
        return kNoActivity;
    return TimerServiceGetTimestamp() - stamp;
}

}  // namespace

void GDRBLHelmsure::Initialize() { m_activityTimer.SetOwnerQueue(m_task->GetQueueId()); }

void GDRBLHelmsure::HandleNoSteeringUnit()
{
    m_activityTimer.Stop();
    m_activityCountdown = 0;
}

void GDRBLHelmsure::ProcessMessage(const IPCMessage& m)
{
    const Report* report = nullptr;
    for (const Report& r : kReports)
        if (r.type == m.Type())
            report = &r;
    if (report == nullptr) {
        DebugHistoryLog(DebugLog(), "ProcessMessage: unknown message received");
        return;
    }
    DebugHistoryLog(DebugLog(), "ProcessMessage: %s", report->name);
    switch (report->relay) {
    case Relay::Status8: m_task->SendGuidanceStatus(report->code, ValueAt<std::uint8_t>(m, 20)); break;
    case Relay::Status32: m_task->SendGuidanceStatusUInt32(report->code, ValueAt<std::uint32_t>(m, 20)); break;
    case Relay::StatusText: {
        char text[7];
        CopyOut(m, 20, text, 6);
        text[6] = '\0';
        m_task->SendGuidanceStatusText(report->code, text);
        break;
    }
    case Relay::Fault:
        m_task->SendUI_FaultMessage(MT_GDR_UI_UPDATE_HELMSURE_COMP, report->code, ValueAt<std::uint8_t>(m, 20));
        break;
    case Relay::SoftwareType: {
        const std::uint32_t type = ValueAt<std::uint32_t>(m, 20);
        bool confirms = true;
        for (std::uint32_t none : kNoPresenceTypes)
            confirms = confirms && type != none;
        if (confirms) {
            m_activityCountdown = COUNTDOWN_MS;
            m_activityTimer.Start(2, TICK_MS, TIMER_ACTIVITY);
        }
        m_task->SendUI_QJSoftwareType(type);
        break;
    }
    case Relay::AllowDirection: m_task->SendUI_QJAllowDirectionChange(ValueAt<std::uint32_t>(m, 20)); break;
    case Relay::UInt16ToUI: m_task->SendUI_UInt16Message(report->code, ValueAt<std::uint16_t>(m, 20)); break;
    case Relay::QJUStored: m_task->ForwardQJUStoredData(m); break;
    case Relay::CalibrationCommand: {
        std::uint8_t record[16];
        CopyOut(m, 20, record, sizeof record);
        m_task->SendCompQJCalibrationCommand(record, Task::CLIENT_NET_ACCESS);
        break;
    }
    case Relay::CalibrationStatus: m_task->ForwardCompQJCalibrationStatus(m); break;
    case Relay::CompStored: m_task->ForwardCompQJStoredData(m); break;
    case Relay::VIVIStored: m_task->ForwardVIVIStoredData(m); break;
    }
}

void GDRBLHelmsure::HandleUIEvent(const IPCMessage& m)
{
    const std::uint32_t event = ValueAt<std::uint32_t>(m, 20);
    for (const Setting& s : kSettings) {
        if (s.event != event)
            continue;
        // The direction of travel belongs to the GPS decode task.
        const std::uint32_t to = s.message == MT_QJ_SET_DIRECTION ? Task::CLIENT_GPS_DECODE : Task::CLIENT_NET_ACCESS;
        m_task->SendUInt16Message(s.message, ValueAt<std::uint16_t>(m, 32), to);
        return;
    }
    DebugHistoryLog(DebugLog(), "Error: unknown UI event type\n");
}

bool GDRBLHelmsure::HandleTimer(std::uint32_t timerId)
{
    if (timerId != TIMER_ACTIVITY)
        return false;
    if (m_activityCountdown > 0) {
        m_activityCountdown = static_cast<std::int16_t>(m_activityCountdown - TICK_MS);
    } else if (SinceActivity() < ACTIVE_MS) {
        m_task->SendUInt8Message(MT_QJ_OPERATOR_TIMEOUT_ACCEPT, 1, Task::CLIENT_NET_ACCESS);
        m_activityCountdown = COUNTDOWN_MS;
    }
    return true;
}
