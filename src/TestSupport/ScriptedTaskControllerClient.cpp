#include "TestSupport/ScriptedTaskControllerClient.hpp"

#include <algorithm>
#include <atomic>
#include <utility>

#include "ISO11783/ISOClient.hpp"

namespace testsupport {

namespace {

constexpr std::uint8_t kPriority = 3;
constexpr std::uint8_t kWorkingSetPriority = 7;
constexpr std::uint32_t kMasterPgn = 0xFE0D;
constexpr std::uint32_t kMemberPgn = 0xFE0C;
constexpr std::uint8_t kRequestValue = 2;
constexpr std::uint8_t kValue = 3;
constexpr std::uint8_t kFirstMeasurement = 4;
constexpr std::uint8_t kLastMeasurement = 8;
constexpr std::uint8_t kStatus = 0xFE;

std::atomic<ScriptedTaskControllerClient*> g_active{nullptr};

void PutU32(ScriptedTaskControllerClient::Bytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(std::uint8_t(v >> (8 * i)));
}

}  // namespace

ScriptedTaskControllerClient::ScriptedTaskControllerClient(Config config)
    : m_config(std::move(config)), m_taskBit(m_config.taskBit)
{
    // A self-configurable implement of the agricultural group, function 128
    // (the first of the device classes' own).
    ISOBuildNAME(1, 2, 0, m_config.deviceClass, 128, 0, 0, 0x2AB, m_config.identity, &m_name);
    ISOBuildNAME(1, 2, 0, m_config.deviceClass, 129, 0, 0, 0x2AB, m_config.identity + 1, &m_memberName);
}

ScriptedTaskControllerClient::~ScriptedTaskControllerClient() { Stop(); }

bool ScriptedTaskControllerClient::Start()
{
    ScriptedTaskControllerClient* none = nullptr;
    if (!g_active.compare_exchange_strong(none, this))
        return false;
    if (!m_peer.Start(m_config.controller, m_config.bus, m_config.address, m_name, m_config.receiverInstance))
        return false;
    m_peer.stack->RegisterReceivePGN(kProcessDataPgn, &OnMessage, m_peer.node, m_peer.Queue());
    m_peer.stack->RegisterMSTAConMgtCallback(&OnConnection, m_peer.node);
    return true;
}

void ScriptedTaskControllerClient::Stop()
{
    StopTaskMessages();
    m_peer.Stop();
    ScriptedTaskControllerClient* self = this;
    g_active.compare_exchange_strong(self, nullptr);
}

bool ScriptedTaskControllerClient::IsClaimed() { return m_peer.IsClaimed(); }

std::uint8_t ScriptedTaskControllerClient::Address() { return m_peer.Address(); }

std::uint32_t ScriptedTaskControllerClient::SendTo(std::uint32_t pgn, std::uint8_t destination, const Bytes& bytes,
                                                  std::uint8_t priority)
{
    if (!m_peer.stack || m_peer.node == ISO_NO_NODE || bytes.empty())
        return 1;
    if (bytes.size() > ISO_TP_MAX_SIZE) {
        std::lock_guard lock(m_lock);
        m_outgoing = bytes;
        m_supplied = 0;
    }
    return m_peer.stack->SendPGN(priority, pgn, destination, bytes.data(), std::uint32_t(bytes.size()), m_peer.node);
}

std::uint32_t ScriptedTaskControllerClient::Send(const Bytes& bytes)
{
    return SendTo(kProcessDataPgn, m_server, bytes, kPriority);
}

void ScriptedTaskControllerClient::Announce()
{
    const std::uint8_t members = m_config.member ? 2 : 1;
    SendTo(kMasterPgn, ISO_GLOBAL_ADDRESS, {members, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, kWorkingSetPriority);
    if (m_config.member)
        SendTo(kMemberPgn, ISO_GLOBAL_ADDRESS, Bytes(m_memberName.bytes, m_memberName.bytes + 8), kWorkingSetPriority);
}

void ScriptedTaskControllerClient::SetTaskBit(std::uint8_t bit)
{
    std::lock_guard lock(m_lock);
    m_taskBit = bit;
}

void ScriptedTaskControllerClient::KeepTaskMessages()
{
    m_tasker.Start(std::chrono::milliseconds(kTaskPeriodMs), [this] {
        std::uint8_t bit;
        {
            std::lock_guard guard(m_lock);
            bit = m_taskBit;
        }
        Send({0xFF, 0xFF, 0xFF, 0xFF, bit, 0xFF, 0xFF, 0xFF});
    });
}

void ScriptedTaskControllerClient::StopTaskMessages() { m_tasker.Stop(); }

bool ScriptedTaskControllerClient::Upload(const Bytes& pool, Bytes* requestAnswer, Bytes* transferAnswer,
                                          std::chrono::milliseconds bound)
{
    Bytes request{0x41};
    PutU32(request, std::uint32_t(pool.size()));
    request.insert(request.end(), {0xFF, 0xFF, 0xFF});
    Bytes answer;
    if (Send(request) != 0 || !WaitForAnswer(0x51, &answer, bound))
        return false;
    if (requestAnswer != nullptr)
        *requestAnswer = answer;
    if (answer.size() < 2 || answer[1] != 0x00)
        return false;
    Bytes transfer{0x61};
    transfer.insert(transfer.end(), pool.begin(), pool.end());
    if (Send(transfer) != 0 || !WaitForAnswer(0x71, &answer, bound))
        return false;
    if (transferAnswer != nullptr)
        *transferAnswer = answer;
    return true;
}

void ScriptedTaskControllerClient::SetOwnValue(std::uint16_t element, std::uint16_t ddi, std::int32_t value)
{
    std::lock_guard lock(m_lock);
    m_values[{element, ddi}] = value;
}

std::int32_t ScriptedTaskControllerClient::OwnValue(std::uint16_t element, std::uint16_t ddi)
{
    std::lock_guard lock(m_lock);
    const auto found = m_values.find({element, ddi});
    return found != m_values.end() ? found->second : 0;
}

std::uint32_t ScriptedTaskControllerClient::SendValue(std::uint16_t element, std::uint16_t ddi, std::int32_t value)
{
    Bytes b{ElementByte0(kValue, element), std::uint8_t(element >> 4), std::uint8_t(ddi), std::uint8_t(ddi >> 8)};
    PutU32(b, std::uint32_t(value));
    return Send(b);
}

bool ScriptedTaskControllerClient::WaitForAnswer(std::uint8_t first, Bytes* out, std::chrono::milliseconds bound)
{
    std::unique_lock lock(m_lock);
    auto found = m_answers.end();
    const bool heard = m_changed.wait_for(lock, bound, [&] {
        found = std::find_if(m_answers.begin(), m_answers.end(),
                             [first](const Bytes& b) { return !b.empty() && b[0] == first; });
        return found != m_answers.end();
    });
    if (!heard)
        return false;
    if (out != nullptr)
        *out = *found;
    m_answers.erase(m_answers.begin(), found + 1);
    return true;
}

std::vector<ScriptedTaskControllerClient::Heard> ScriptedTaskControllerClient::AllHeard()
{
    std::lock_guard lock(m_lock);
    return m_heard;
}

bool ScriptedTaskControllerClient::Await(const std::function<bool()>& pred, std::chrono::milliseconds bound)
{
    return AwaitUnder(m_lock, m_changed, pred, bound);
}

// Value requests and measurement commands are answered with the value held;
// a value the task controller sends is applied.
void ScriptedTaskControllerClient::Answer(const Bytes& m)
{
    const std::uint8_t command = m[0] & 0x0F;
    const std::uint16_t element = std::uint16_t(m[0] >> 4 | m[1] << 4);
    const std::uint16_t ddi = std::uint16_t(m[2] | m[3] << 8);
    if (command == kValue) {
        const std::int32_t value = std::int32_t(std::uint32_t(m[4]) | std::uint32_t(m[5]) << 8 |
                                                std::uint32_t(m[6]) << 16 | std::uint32_t(m[7]) << 24);
        SetOwnValue(element, ddi, value);
    } else if (command == kRequestValue || (command >= kFirstMeasurement && command <= kLastMeasurement)) {
        SendValue(element, ddi, OwnValue(element, ddi));
    }
}

void ScriptedTaskControllerClient::OnMessage(const std::uint8_t* data, const CANFrame* frame)
{
    ScriptedTaskControllerClient* self = g_active.load();
    if (self == nullptr || data == nullptr || frame == nullptr || frame->dataLength == 0 ||
        frame->sourceAddress != self->m_server)
        return;
    const Bytes bytes(data, data + frame->dataLength);
    const bool global = frame->pduSpecific == ISO_GLOBAL_ADDRESS;
    {
        std::lock_guard lock(self->m_lock);
        self->m_heard.push_back({bytes, global, std::chrono::steady_clock::now()});
        if (!global || bytes[0] != kStatus)
            self->m_answers.push_back(bytes);
    }
    self->m_changed.notify_all();
    if (!global && bytes.size() >= 8)
        self->Answer(bytes);
}

void ScriptedTaskControllerClient::OnConnection(std::uint32_t direction, std::uint32_t pgn, std::uint32_t,
                                                std::uint8_t peer)
{
    ScriptedTaskControllerClient* self = g_active.load();
    // Only its own long messages: the task controller sends none.
    if (self != nullptr && direction == ISO_DIRECTION_TRANSMIT)
        self->m_peer.stack->AcceptMultiPacketSession(direction, pgn, &OnBlock, peer, self->m_peer.node);
}

void ScriptedTaskControllerClient::OnBlock(std::uint32_t direction, const std::uint8_t*, const CANFrame* frame,
                                           std::uint16_t, std::uint16_t)
{
    ScriptedTaskControllerClient* self = g_active.load();
    if (self == nullptr || frame == nullptr || direction != ISO_DIRECTION_TRANSMIT)
        return;
    // The stack asks for the bytes after those it has had.
    std::lock_guard lock(self->m_lock);
    const std::uint32_t length = std::uint32_t(self->m_outgoing.size());
    const std::uint32_t count =
        self->m_supplied >= length ? 0 : std::min(frame->dataLength, length - self->m_supplied);
    if (count == 0)
        return;
    self->m_peer.stack->AckMultiPacketData(direction, frame->pgn, count, self->m_outgoing.data() + self->m_supplied,
                                           frame->pduSpecific, self->m_peer.node);
    self->m_supplied += count;
}

}  // namespace testsupport
