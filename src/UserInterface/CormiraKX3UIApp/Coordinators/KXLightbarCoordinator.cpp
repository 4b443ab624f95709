#include "CormiraKX3UIApp/Coordinators/KXLightbarCoordinator.hpp"

#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/IPCMessageSender.hpp"
#include "IPC/IPCObjectNames.hpp"
#include "OSWrapper/MsgQ.hpp"

namespace {

constexpr IPCId_T kBusinessLogicQueue = 0x04030001;  // "GdBusinessLogicQ"
constexpr std::int32_t kWaitForever = -1;
constexpr std::uint32_t kNoFlags = 0;
constexpr std::size_t kValueAt = 20;
constexpr std::size_t kFloat64At = 24;

std::uint8_t ByteAt(const IPCMessage& message, std::size_t at) { return at < message.Size() ? message.Bytes()[at] : 0; }

}  // namespace

KXLightbarCoordinator::KXLightbarCoordinator(UIHandlerRouter* router)
    : m_detectedWarning(router, *this),
      m_settings1(router, *this),
      m_settings2(router, *this),
      m_settings3(router, *this)
{
    BusinessLogicQueue();
}

KXLightbarCoordinator::~KXLightbarCoordinator() = default;

std::uint32_t KXLightbarCoordinator::BusinessLogicQueue()
{
    if (m_businessLogicQueue == 0)
        m_businessLogicQueue = MsgQFindByName(IPCGetObjectName(kBusinessLogicQueue));
    return m_businessLogicQueue;
}

int KXLightbarCoordinator::ProcessMessage(const IPCMessage& message)
{
    switch (message.Type()) {
    case MT_ACCURACY_BAR_STEP_SIZE: {
        // A report too short to hold the step keeps the one in force.
        if (message.Size() < kFloat64At + sizeof(double))
            return 1;
        const double step = message.As<IPCFloat64Message>().Value;
        m_data.stepSize = step;
        m_control.SetStepSize(step);
        return 1;
    }
    case MT_EXTERNAL_LIGHTBAR_STATUS:
        m_data.detected = ByteAt(message, kValueAt);
        return 1;
    case MT_EXTERNAL_LIGHTBAR_ENABLED:
        m_data.enabled = ByteAt(message, kValueAt);
        return 1;
    case MT_EXTERNAL_LIGHTBAR_STEER_STYLE:
        m_data.steerStyle = static_cast<std::int32_t>(message.Word(kValueAt));
        m_control.SetSteerStyle(m_data.steerStyle == 1);
        return 1;
    case MT_EXTERNAL_LIGHTBAR_ORIENTATION:
        m_data.orientation = static_cast<std::int32_t>(message.Word(kValueAt));
        return 1;
    case MT_EXTERNAL_LIGHTBAR_DAY_MODE_BALANCE:
        m_data.dayBalance = ByteAt(message, kValueAt);
        return 1;
    case MT_EXTERNAL_LIGHTBAR_NIGHT_MODE_BALANCE:
        m_data.nightBalance = ByteAt(message, kValueAt);
        return 1;
    default:
        return 0;
    }
}

void KXLightbarCoordinator::RefreshPages()
{
    m_settings1.RequestRefresh(false);
    m_settings2.RequestRefresh(false);
    m_settings3.RequestRefresh(false);
}

bool KXLightbarCoordinator::SendByte(std::uint32_t type, std::uint8_t value)
{
    const std::uint32_t queue = BusinessLogicQueue();
    return queue != 0 && IPCMessageSender::SendUInt8Message(queue, type, value, kWaitForever, kNoFlags);
}

bool KXLightbarCoordinator::SendInt32(std::uint32_t type, std::int32_t value)
{
    const std::uint32_t queue = BusinessLogicQueue();
    return queue != 0 && IPCMessageSender::SendInt32Message(queue, type, value, kWaitForever, kNoFlags);
}

bool KXLightbarCoordinator::SendFloat64(std::uint32_t type, double value)
{
    const std::uint32_t queue = BusinessLogicQueue();
    return queue != 0 && IPCMessageSender::SendFloat64Message(queue, type, value, kWaitForever, kNoFlags);
}

bool KXLightbarCoordinator::SendStepSize(double stepSize)
{
    SaveSettings();
    return SendFloat64(MT_ACCURACY_BAR_STEP_SIZE, stepSize);
}

bool KXLightbarCoordinator::SendSteerStyle(std::int32_t style)
{
    SaveSettings();
    return SendInt32(MT_EXTERNAL_LIGHTBAR_STEER_STYLE, style);
}

bool KXLightbarCoordinator::SendEnabled(std::uint8_t enabled)
{
    SaveSettings();
    return SendByte(MT_EXTERNAL_LIGHTBAR_ENABLED, enabled);
}

bool KXLightbarCoordinator::SendDayBalance(std::uint8_t balance)
{
    SaveSettings();
    return SendByte(MT_EXTERNAL_LIGHTBAR_DAY_MODE_BALANCE, balance);
}

bool KXLightbarCoordinator::SendNightBalance(std::uint8_t balance)
{
    SaveSettings();
    return SendByte(MT_EXTERNAL_LIGHTBAR_NIGHT_MODE_BALANCE, balance);
}

bool KXLightbarCoordinator::SendOrientation(std::int32_t orientation)
{
    SaveSettings();
    return SendInt32(MT_EXTERNAL_LIGHTBAR_ORIENTATION, orientation);
}

bool KXLightbarCoordinator::SendCheckOrientationMode(std::uint8_t on)
{
    return SendByte(MT_EXTERNAL_LIGHTBAR_CHECK_ORIENTATION_MODE, on);
}

void KXLightbarCoordinator::SaveSettings()
{
    if (m_saved)
        return;
    m_savedData = m_data;
    m_saved = true;
}

void KXLightbarCoordinator::RestoreSettings()
{
    if (!m_saved)
        return;
    m_saved = false;
    // Straight to the queue: going through the value sends would save the
    // settings again and the next cancel would restore these.
    SendFloat64(MT_ACCURACY_BAR_STEP_SIZE, m_savedData.stepSize);
    SendInt32(MT_EXTERNAL_LIGHTBAR_STEER_STYLE, m_savedData.steerStyle);
    SendByte(MT_EXTERNAL_LIGHTBAR_ENABLED, m_savedData.enabled);
    SendByte(MT_EXTERNAL_LIGHTBAR_DAY_MODE_BALANCE, m_savedData.dayBalance);
    SendByte(MT_EXTERNAL_LIGHTBAR_NIGHT_MODE_BALANCE, m_savedData.nightBalance);
    SendInt32(MT_EXTERNAL_LIGHTBAR_ORIENTATION, m_savedData.orientation);
}
