#include "GDRBusinessLogic/GDRBLiTrovaMode.hpp"

#include <cmath>
#include <cstring>

#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "GDRBusinessLogic/GDRBusinessLogicTask.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "IPC/IPCMessage.hpp"

namespace {

using Task = GDRBusinessLogicTask;

// The pages put the event at 20 and the value (byte, word or double) at 32.
constexpr std::size_t kEvent = 20;
constexpr std::size_t kValue = 32;

template <typename T>
T ValueAt(const IPCMessage& m, std::size_t offset)
{
    T value{};
    if (m.Bytes() != nullptr && offset + sizeof value <= m.Size())
        std::memcpy(&value, m.Bytes() + offset, sizeof value);
    return value;
}

}  // namespace

void GDRBLiTrovaMode::Start()
{
    DebugHistoryLog(DebugLog(), "+---------------------------------------------+");
    DebugHistoryLog(DebugLog(), "| Guidance Business Logic Task Started iTrova |");
    DebugHistoryLog(DebugLog(), "+---------------------------------------------+");
    m_task->SendBoolMessage(MT_IG_CAN_TRACK_ENABLED_STATE, false, Task::CLIENT_NET_ACCESS);
    m_task->SendUI_BoolMessage(MT_GDR_UI_UPDATE_IMPLEMENTGUIDANCE_COMP, UI_IG_CAN_TRACK_ENABLED_STATE, false);
    m_receiverAvailable = 0;
}

bool GDRBLiTrovaMode::TakeDouble(const IPCMessage& message, const char* what, double& into)
{
    const double value = ValueAt<double>(message, kValue);
    if (!std::isfinite(value)) {
        DebugHistoryLog(DebugLog(), "%s refused: not a number", what);
        return false;
    }
    into = value;
    return true;
}

void GDRBLiTrovaMode::HandleUIEvent(const IPCMessage& m)
{
    switch (ValueAt<std::uint32_t>(m, kEvent)) {
    case UI_IMPLEMENT_GUIDANCE_MODE: TurnImplementGuidanceOff(); break;
    case UI_STEER_LIMITATION_STATE:
        m_steerLimitationState = ValueAt<std::uint8_t>(m, kValue);
        m_task->SendBoolMessage(MT_STEER_LIMITATION_STATE, m_steerLimitationState != 0, Task::CLIENT_TRACK_ERROR);
        break;
    case UI_STEER_LIMITATION_VALUE:
        if (TakeDouble(m, "Steer limitation value", m_steerLimitationValue))
            m_task->SendFloat64Message(MT_STEER_LIMITATION_VALUE, m_steerLimitationValue, Task::CLIENT_TRACK_ERROR);
        break;
    case UI_SLOPE_COMPENSATION_STATE:
        m_slopeCompensationState = ValueAt<std::uint8_t>(m, kValue);
        m_task->SendBoolMessage(MT_SLOPE_COMPENSATION_STATE, m_slopeCompensationState != 0, Task::CLIENT_TRACK_ERROR);
        break;
    case UI_SLOPE_COMPENSATION_VALUE:
        if (TakeDouble(m, "Slope compensation value", m_slopeCompensationValue))
            m_task->SendFloat64Message(MT_SLOPE_COMPENSATION_VALUE, m_slopeCompensationValue,
                                       Task::CLIENT_TRACK_ERROR);
        break;
    case UI_IMPLEMENT_CONTROL_IGAIN:
        m_iGain = ValueAt<std::uint32_t>(m, kValue);
        m_task->SendUInt32Message(MT_IMPLEMENT_CONTROL_IGAIN, m_iGain, Task::CLIENT_TRACK_ERROR);
        break;
    case UI_IMPLEMENT_CONTROL_PGAIN:
        m_pGain = ValueAt<std::uint32_t>(m, kValue);
        m_task->SendUInt32Message(MT_IMPLEMENT_CONTROL_PGAIN, m_pGain, Task::CLIENT_TRACK_ERROR);
        break;
    case UI_ITROVA_SELECTION_REMOVED: HandleSelectionRemoved(); break;
    case UI_IG_CAN_TRACK_ENABLED_STATE:
        m_task->SendBoolMessage(MT_IG_CAN_TRACK_ENABLED_STATE, ValueAt<std::uint8_t>(m, kValue) != 0,
                                Task::CLIENT_NET_ACCESS);
        break;
    default: DebugHistoryLog(DebugLog(), "Error: unknown UI event type\n"); break;
    }
}

void GDRBLiTrovaMode::ProcessMessage(const IPCMessage& m)
{
    if (m.Type() != MT_IMPLEMENT_RECEIVER_AVAILABILITY) {
        DebugHistoryLog(DebugLog(), "ProcessMessage: unknown message received");
        return;
    }
    DebugHistoryLog(DebugLog(), "ProcessMessage: MT_IMPLEMENT_RECEIVER_AVAILABILITY");
    HandleReceiverAvailability(ValueAt<std::uint8_t>(m, 20));
}

void GDRBLiTrovaMode::SendAllSettings()
{
    m_task->SendBoolMessage(MT_STEER_LIMITATION_STATE, m_steerLimitationState != 0, Task::CLIENT_TRACK_ERROR);
    m_task->SendFloat64Message(MT_STEER_LIMITATION_VALUE, m_steerLimitationValue, Task::CLIENT_TRACK_ERROR);
    m_task->SendBoolMessage(MT_SLOPE_COMPENSATION_STATE, m_slopeCompensationState != 0, Task::CLIENT_TRACK_ERROR);
    m_task->SendFloat64Message(MT_SLOPE_COMPENSATION_VALUE, m_slopeCompensationValue, Task::CLIENT_TRACK_ERROR);
    m_task->SendUInt32Message(MT_IMPLEMENT_CONTROL_IGAIN, m_iGain, Task::CLIENT_TRACK_ERROR);
    m_task->SendUInt32Message(MT_IMPLEMENT_CONTROL_PGAIN, m_pGain, Task::CLIENT_TRACK_ERROR);
    m_task->SendUI_BoolMessage(MT_GDR_UI_UPDATE_IMPLEMENTGUIDANCE_COMP, UI_STEER_LIMITATION_STATE,
                               m_steerLimitationState != 0);
    m_task->SendUI_Float64Message(MT_GDR_UI_UPDATE_IMPLEMENTGUIDANCE_COMP, UI_STEER_LIMITATION_VALUE,
                                  m_steerLimitationValue);
    m_task->SendUI_BoolMessage(MT_GDR_UI_UPDATE_IMPLEMENTGUIDANCE_COMP, UI_SLOPE_COMPENSATION_STATE,
                               m_slopeCompensationState != 0);
    m_task->SendUI_Float64Message(MT_GDR_UI_UPDATE_IMPLEMENTGUIDANCE_COMP, UI_SLOPE_COMPENSATION_VALUE,
                                  m_slopeCompensationValue);
    m_task->SendUI_UInt32Message(UI_IMPLEMENT_CONTROL_IGAIN, m_iGain);
    m_task->SendUI_UInt32Message(UI_IMPLEMENT_CONTROL_PGAIN, m_pGain);
}

void GDRBLiTrovaMode::SetDefaults()
{
    m_steerLimitationState = 0;
    m_steerLimitationValue = 101.6;
    m_slopeCompensationState = 1;
    m_slopeCompensationValue = 0.0;
    m_iGain = 20;
    m_pGain = 0;
}

void GDRBLiTrovaMode::LoadContext(const GuidanceContextData& context)
{
    m_steerLimitationState = context.steerLimitationState;
    m_steerLimitationValue = context.steerLimitationValue;
    m_slopeCompensationState = context.slopeCompensationState;
    m_slopeCompensationValue = context.slopeCompensationValue;
    m_iGain = context.implementControlIGain;
    m_pGain = context.implementControlPGain;
}

void GDRBLiTrovaMode::SaveContext(GuidanceContextData& context) const
{
    context.steerLimitationState = m_steerLimitationState;
    context.steerLimitationValue = m_steerLimitationValue;
    context.slopeCompensationState = m_slopeCompensationState;
    context.slopeCompensationValue = m_slopeCompensationValue;
    context.implementControlIGain = m_iGain;
    context.implementControlPGain = m_pGain;
}

void GDRBLiTrovaMode::TurnImplementGuidanceOff()
{
    m_task->SendUI_FaultMessage(MT_GDR_UI_UPDATE_IMPLEMENTGUIDANCE_COMP, FAULT_MSG_IMPLEMENT_RECEIVER_FOUND, 0);
    m_implementGuidanceState = 0;
    m_task->SetImplementGuidanceMode(IMPLEMENT_MODE_HELMSURE);
    const std::uint32_t mode = m_task->GetImplementGuidanceMode();
    for (std::uint32_t to : {Task::CLIENT_TRACK_ERROR, Task::CLIENT_TRACK_TONES, Task::CLIENT_MAPPLICATION, Task::CLIENT_UI})
        m_task->SendImplementGuidanceModeMessage(mode, to);
    m_task->SendImplementGuidanceStateMessage(m_implementGuidanceState, Task::CLIENT_TRACK_ERROR);
}

void GDRBLiTrovaMode::HandleSelectionRemoved()
{
    if (m_task->GetImplementGuidanceMode() != IMPLEMENT_MODE_CLOSED_LOOP) {
        m_switchOffDeferred = 0;
        return;
    }
    if (m_task->GetCurrentHelmsureState() == HELMSURE_ACTIVE) {
        m_switchOffDeferred = 1;
        return;
    }
    // The deferred switch-off is done now; nothing waits any more.
    m_switchOffDeferred = 0;
    TurnImplementGuidanceOff();
}

void GDRBLiTrovaMode::HandleReceiverAvailability(std::uint8_t available)
{
    if (available == m_receiverAvailable)
        return;
    m_receiverAvailable = available;
    if (m_task->GetImplementGuidanceMode() == IMPLEMENT_MODE_CLOSED_LOOP && available == 1)
        TurnImplementGuidanceOff();
}
