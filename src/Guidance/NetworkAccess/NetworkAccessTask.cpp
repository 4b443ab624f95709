#include "NetworkAccess/NetworkAccessTask.hpp"

#include <cstring>

#include "DebugHistory/DebugHistory.hpp"
#include "GuidanceData/GuidanceDebugNames.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceMessages.hpp"
#include "IPC/SyncComponent.hpp"
#include "NetworkAccess/ExternalLightbar.hpp"
#include "NetworkAccess/NetworkAccessLog.hpp"
#include "NetworkAccess/NetworkAccessMessages.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "VTCommon/VTLightbarNightMode.hpp"

namespace {

constexpr std::uint16_t kTaskRow = 100;

void SetLightbarNightMode(std::uint8_t night) { ExternalLightbar::GetInstance().SetNightMode(night); }

const char* MessageName(const IPCMessage& message) { return GuidanceDebugNames().GuidanceMessageName(message.Type()); }

void NetworkAccessTaskMain(void*)
{
    NetworkAccessTask task;
    task.Run();
}

}  // namespace

std::uint32_t SpawnNetworkAccessTask()
{
    SyncComponent::SetSyncFlag(CompMaskLow(COMP_GUID_NETWORK_ACCESS), CompMaskHigh(COMP_GUID_NETWORK_ACCESS),
                               SYNC_FLAG_ENABLED);
    return TaskDBSpawnTask(TASKDB_GROUP_APPLICATION, kTaskRow, TASKDB_NO_INDEX, &NetworkAccessTaskMain, 1, nullptr) !=
                   nullptr
               ? SC_SUCCESS
               : SC_FAIL;
}

const NetworkAccessTask::Handler NetworkAccessTask::kHandlers[] = {
    // Once per fix from track and error.
    {MT_GUIDANCE_TRACK_DATA, &NetworkAccessTask::CountTrackData},
    {MT_GUIDANCE_TRACK_POSITION, &NetworkAccessTask::CountTrackData},
    {MT_GUIDANCE_ALTERNATE_TRACK_POSITION, &NetworkAccessTask::CountTrackData},
    {MT_GUIDANCE_IG_CONTROL_DATA, &NetworkAccessTask::CountTrackData},
    // Kept.
    {MT_RVX_SET_STEERING_GAIN, &NetworkAccessTask::HandleSteeringGain},
    {MT_ENG_HELMSURE_DIAGNOSTIC_MSG_STATE, &NetworkAccessTask::HandleDiagnosticSwitch},
    {MT_COMP_QJ_CALIBRATION_COMMAND, &NetworkAccessTask::HandleCalibrationCommand},
    // The steering unit's settings, a 16-bit value each.
    {MT_QJ_VEHICLE_TYPE, &NetworkAccessTask::LogHalfWord},
    {MT_QJ_OPERATOR_PRESENCE, &NetworkAccessTask::LogHalfWord},
    {MT_QJ_SKYVANE_HEIGHT, &NetworkAccessTask::LogHalfWord},
    {MT_QJ_SKYVANE_FOREAFT, &NetworkAccessTask::LogHalfWord},
    {MT_QJU_TURN_MOTOR_COMMAND, &NetworkAccessTask::LogHalfWord},
    {MT_QJU_STEERING_WHEEL_SPEED, &NetworkAccessTask::LogHalfWord},
    {MT_QJU_ACQUIRE_SENSITIVITY, &NetworkAccessTask::LogHalfWord},
    {MT_QJU_LINE_SENSITIVITY_TRACKING, &NetworkAccessTask::LogHalfWord},
    {MT_QJU_LINE_SENSITIVITY_HEADING, &NetworkAccessTask::LogHalfWord},
    {MT_QJU_CURVE_SENSITIVITY, &NetworkAccessTask::LogHalfWord},
    {MT_QJU_STEER_PLAY, &NetworkAccessTask::LogHalfWord},
    {MT_QJU_ASYMMETRIC_STEERING_RATIO, &NetworkAccessTask::LogHalfWord},
    {MT_COMP_QJ_STEER_OVERRIDE, &NetworkAccessTask::LogHalfWord},
    {MT_COMP_QJ_WAS_TYPE, &NetworkAccessTask::LogHalfWord},
    {MT_QJ_ADV_SETTINGS_CHANGED, &NetworkAccessTask::LogAdvancedSetting},
    {MT_QJ_OPERATOR_TIMEOUT_ACCEPT, &NetworkAccessTask::LogByte},
    {MT_TURNING_VIEW_STATUS, &NetworkAccessTask::LogByte},
    // Headland sequences for the tractor.
    {MT_MA_STATE_CHANGE, &NetworkAccessTask::LogWord},
    {MT_MA_LEARNING_MODE_STATUS, &NetworkAccessTask::LogWord},
    {MT_MA_EXECUTE_SEQUENCE, &NetworkAccessTask::LogByte},
    {MT_MA_RUN_FUNCTION, &NetworkAccessTask::LogRunFunction},
};

NetworkAccessTask::NetworkAccessTask()
    : IPCTaskBase(COMP_GUID_NETWORK_ACCESS, MIN_QUEUE_DEPTH, 0, "GdNetAccessQ", -1, MAX_MESSAGE_SIZE)
{
    NetworkAccessLog();
    // The lightbar dims with the display at night.
    VTSetLightbarNightModeFunction(&SetLightbarNightMode);
}

NetworkAccessTask::~NetworkAccessTask() { VTSetLightbarNightModeFunction(nullptr); }

void NetworkAccessTask::ProcessMessage(const IPCMessage& message)
{
    for (const Handler& handler : kHandlers) {
        if (handler.type == message.Type()) {
            (this->*handler.handle)(message);
            m_messages.fetch_add(1, std::memory_order_acq_rel);
            return;
        }
    }
    IPCTaskBase::ProcessMessage(message);
}

void NetworkAccessTask::CountTrackData(const IPCMessage&) { m_trackData.fetch_add(1, std::memory_order_acq_rel); }

void NetworkAccessTask::HandleSteeringGain(const IPCMessage& message)
{
    const auto gain = message.As<RVXSteeringGainMessage>().Value;
    m_steeringGain.store(gain, std::memory_order_release);
    DebugHistoryLog(&NetworkAccessLog(), "Got %s, gain %u\n", MessageName(message), gain);
}

void NetworkAccessTask::HandleDiagnosticSwitch(const IPCMessage& message)
{
    const std::uint32_t state = message.As<DiagnosticSwitchMessage>().Value;
    m_diagnostics.store(state, std::memory_order_release);
    DebugHistoryLog(&NetworkAccessLog(), "Got %s, diagnostic messages %s\n", MessageName(message), state != 0 ? "on" : "off");
}

void NetworkAccessTask::HandleCalibrationCommand(const IPCMessage& message)
{
    const auto carrier = message.As<GuidanceCalibrationCommandMessage>();
    CalibrationCommandBody body;
    std::memcpy(&body, carrier.Record, sizeof body);
    const std::uint16_t word = m_calibration.Command(body.Command, body.Argument);
    if (!m_calibration.IsOpen()) {
        DebugHistoryLog(&NetworkAccessLog(), "Calibration: session closed\n");
        return;
    }
    // There is no unit to write the command to yet: the word is what variable
    // 14 would receive.
    DebugHistoryLog(&NetworkAccessLog(), "Calibration: command %u argument %u sequence %u, variable %u = 0x%04x\n",
                    body.Command, body.Argument, m_calibration.GetSequence(), CalibrationSession::COMMAND_VARIABLE,
                    word);
}

void NetworkAccessTask::LogByte(const IPCMessage& message)
{
    DebugHistoryLog(&NetworkAccessLog(), "Got %s, value %u\n", MessageName(message), message.As<IPCUInt8Message>().Value);
}

void NetworkAccessTask::LogHalfWord(const IPCMessage& message)
{
    DebugHistoryLog(&NetworkAccessLog(), "Got %s, value %u\n", MessageName(message), message.As<RVXSettingMessage>().Value);
}

void NetworkAccessTask::LogWord(const IPCMessage& message)
{
    DebugHistoryLog(&NetworkAccessLog(), "Got %s, value %u\n", MessageName(message), message.Word(20));
}

void NetworkAccessTask::LogAdvancedSetting(const IPCMessage& message)
{
    const auto m = message.As<AdvancedSettingMessage>();
    DebugHistoryLog(&NetworkAccessLog(), "Got %s, setting %u value %u\n", MessageName(message), m.SettingId, m.Value);
}

void NetworkAccessTask::LogRunFunction(const IPCMessage& message)
{
    const auto m = message.As<RunFunctionMessage>();
    DebugHistoryLog(&NetworkAccessLog(), "Got %s, counter %u function 0x%x value code %u gear %d\n", MessageName(message),
                    m.CommandCounter, m.FunctionBit, m.ValueCode, m.Gear);
}
