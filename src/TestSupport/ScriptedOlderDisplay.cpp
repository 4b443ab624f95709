#include "TestSupport/ScriptedOlderDisplay.hpp"

#include <cstring>

#include "CANController/CANControllerService.hpp"
#include "CANController/CANFrame.hpp"
#include "TimerService/TimerService.hpp"

namespace testsupport {

namespace {

constexpr std::uint32_t kProprietaryAPgn = 0xEF00;
constexpr std::uint8_t kImplementBus = 1;
constexpr std::uint8_t kProbe[4] = {0x2C, 0x01, 0x01, 0x09};
constexpr std::uint8_t kKXD4Request[4] = {0x2C, 0x01, 0x01, 0xFF};

// The stack calls plain functions.
std::atomic<ScriptedOlderDisplay*> g_current{nullptr};

}  // namespace

bool ScriptedOlderDisplay::Start(std::uint32_t identity, int receiverInstance, std::uint8_t address)
{
    CANControllerConfig bus;
    bus.deviceName = "SPIOld:";
    bus.rxQueueName = "OldDisplayRx";
    bus.txQueueNames[0] = "OldDisplayTx1";
    bus.txQueueNames[1] = "OldDisplayTx2";
    return Start(bus, identity, receiverInstance, address);
}

bool ScriptedOlderDisplay::Start(const CANControllerConfig& bus, std::uint32_t identity, int receiverInstance,
                                 std::uint8_t address)
{
    m_address = address;
    {
        std::lock_guard lock(m_logLock);
        m_log.clear();
    }
    g_current = this;
    m_started = true;
    return m_node.Start(bus, kImplementBus, address, identity, receiverInstance) &&
           m_node.stack->RegisterReceivePGN(kProprietaryAPgn, &OnProprietary, m_node.node, m_node.Queue()) == 0;
}

void ScriptedOlderDisplay::Stop()
{
    if (!m_started)
        return;
    m_node.Stop();
    g_current = nullptr;
    m_started = false;
}

void ScriptedOlderDisplay::OnProprietary(const std::uint8_t* data, const CANFrame* frame)
{
    ScriptedOlderDisplay* self = g_current.load();
    if (self == nullptr || frame == nullptr)
        return;
    const std::uint8_t* expected = self->m_address == kKXD4Address ? kKXD4Request : kProbe;
    if (frame->dataLength < sizeof kProbe || std::memcmp(data, expected, sizeof kProbe) != 0)
        return;
    {
        std::lock_guard lock(self->m_logLock);
        self->m_log.emplace_back(frame->dataLength, TimerServiceGetTimestamp());
    }
    ++self->m_requests;
    if (self->m_reply.empty())
        return;
    self->m_node.stack->SendPGN(7, kProprietaryAPgn, frame->sourceAddress, self->m_reply.data(),
                                std::uint32_t(self->m_reply.size()), self->m_node.node);
    ++self->m_replies;
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> ScriptedOlderDisplay::RequestLog() const
{
    std::lock_guard lock(m_logLock);
    return m_log;
}

}  // namespace testsupport
