/*
 * Puts a file server client on the bus and records what the server sends back. The stack's
 * callbacks are static and find their object through one process-wide pointer, which Start()
 * claims and Stop() gives back. Single messages go from OnAnswer straight to Keep(), while longer
 * ones are gathered block by block in OnBlock and kept once whole. The test's thread waits on the
 * same lock and condition variable that Keep() uses, so answers arriving before the wait begins
 * are found as well.
 */
#include "TestSupport/ScriptedFileServerClient.hpp"

#include <algorithm>
#include <atomic>
#include <utility>

#include "ISO11783/ISOClient.hpp"

namespace testsupport {

namespace {

constexpr std::uint8_t kPriority = 7;
constexpr std::uint8_t kStatus = 0x00;
constexpr std::uint8_t kMaintenance = 0x00;
constexpr std::uint8_t kVersion = 0x01;

std::atomic<ScriptedFileServerClient*> g_active{nullptr};

}  // namespace

ScriptedFileServerClient::ScriptedFileServerClient(Config config) : m_config(std::move(config)) {}

ScriptedFileServerClient::~ScriptedFileServerClient() { Stop(); }

bool ScriptedFileServerClient::Start()
{
    ScriptedFileServerClient* none = nullptr;
    // The slot goes to the first object that starts: a second one, or a second Start() without a
    // Stop(), gets false and leaves the holder alone. When the node fails to start, the slot stays
    // taken until Stop() or the destructor.
    if (!g_active.compare_exchange_strong(none, this))
        return false;
    if (!m_peer.Start(m_config.controller, m_config.bus, m_config.address, m_config.identity,
                      m_config.receiverInstance))
        return false;
    const std::uint32_t queue = m_peer.Queue();
    m_peer.stack->RegisterReceivePGN(kToClientPgn, &OnAnswer, m_peer.node, queue);
    m_peer.stack->RegisterMSTAConMgtCallback(&OnConnection, m_peer.node);
    return true;
}

void ScriptedFileServerClient::Stop()
{
    // Maintenance ends first because its thread sends through the peer's stack. The exchange at
    // the end clears the slot only if this object holds it, so an object refused by Start() can be
    // destroyed without cutting off the running one.
    StopMaintenance();
    m_peer.Stop();
    ScriptedFileServerClient* self = this;
    g_active.compare_exchange_strong(self, nullptr);
}

bool ScriptedFileServerClient::IsClaimed()
{
    return m_peer.IsClaimed();
}

std::uint8_t ScriptedFileServerClient::Address()
{
    return m_peer.Address();
}

std::uint32_t ScriptedFileServerClient::Send(const Bytes& bytes)
{
    // Returns 1 without reaching the stack when there is no node yet, or when the request is empty
    // or longer than the transport protocol carries.
    if (!m_peer.stack || m_peer.node == ISO_NO_NODE || bytes.empty() || bytes.size() > ISO_TP_MAX_SIZE)
        return 1;
    return m_peer.stack->SendPGN(kPriority, kToServerPgn, m_server, bytes.data(), std::uint32_t(bytes.size()), m_peer.node);
}

void ScriptedFileServerClient::KeepMaintained()
{
    m_maintainer.Start(std::chrono::milliseconds(kMaintenancePeriodMs),
                       [this] { Send({kMaintenance, kVersion, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}); });
}

void ScriptedFileServerClient::StopMaintenance() { m_maintainer.Stop(); }

bool ScriptedFileServerClient::WaitForAnswer(std::uint8_t code, int tan, Bytes* out, std::chrono::milliseconds bound)
{
    std::unique_lock lock(m_lock);
    auto found = m_answers.end();
    const bool heard = m_changed.wait_for(lock, bound, [&] {
        found = std::find_if(m_answers.begin(), m_answers.end(),
                             [code, tan](const Bytes& b) {
                                 // The size check comes first because both code and number are
                                 // read; a one-byte answer never matches, even with tan -1.
                                 return b.size() >= 2 && b[0] == code && (tan < 0 || b[1] == tan);
                             });
        return found != m_answers.end();
    });
    if (!heard)
        return false;
    if (out != nullptr)
        *out = *found;
    // The lock has been held since the predicate last ran, so the iterator is still valid here.
    // Older answers go too: with numbers 3, 4 and 5 queued, waiting for 4 leaves only 5, and a
    // later wait for 3 runs out.
    m_answers.erase(m_answers.begin(), found + 1);
    return true;
}

std::vector<ScriptedFileServerClient::Bytes> ScriptedFileServerClient::TakeAnswers()
{
    std::lock_guard lock(m_lock);
    return std::exchange(m_answers, {});
}

std::vector<ScriptedFileServerClient::Bytes> ScriptedFileServerClient::Statuses()
{
    std::lock_guard lock(m_lock);
    return m_statuses;
}

bool ScriptedFileServerClient::Await(const std::function<bool()>& pred, std::chrono::milliseconds bound)
{
    return AwaitUnder(m_lock, m_changed, pred, bound);
}

void ScriptedFileServerClient::Keep(const Bytes& answer, bool status)
{
    std::lock_guard lock(m_lock);
    (status ? m_statuses : m_answers).push_back(answer);
    m_changed.notify_all();
}

void ScriptedFileServerClient::OnAnswer(const std::uint8_t* data, const CANFrame* frame)
{
    ScriptedFileServerClient* self = g_active.load();
    if (self == nullptr || data == nullptr || frame == nullptr || frame->dataLength == 0)
        return;
    // Code 0 counts as a status only when sent to the global address; the same code sent to this
    // node alone is kept as an answer.
    self->Keep(Bytes(data, data + frame->dataLength), data[0] == kStatus && frame->pduSpecific == ISO_GLOBAL_ADDRESS);
}

void ScriptedFileServerClient::OnConnection(std::uint32_t direction, std::uint32_t pgn, std::uint32_t,
                                            std::uint8_t peer)
{
    ScriptedFileServerClient* self = g_active.load();
    // Long answers only: its own requests never need the extended protocol.
    if (self != nullptr && direction == ISO_DIRECTION_RECEIVE && pgn == kToClientPgn)
        self->m_peer.stack->AcceptMultiPacketSession(direction, pgn, &OnBlock, peer, self->m_peer.node);
}

void ScriptedFileServerClient::OnBlock(std::uint32_t direction, const std::uint8_t* data, const CANFrame* frame,
                                       std::uint16_t number, std::uint16_t count)
{
    ScriptedFileServerClient* self = g_active.load();
    if (self == nullptr || frame == nullptr || direction == ISO_DIRECTION_TRANSMIT)
        return;
    {
        // Blocks count from 1; the count equals the number on the last.
        std::lock_guard lock(self->m_lock);
        // A first block discards whatever an unfinished earlier message left, so two messages are
        // not joined.
        if (number <= 1)
            self->m_incoming.clear();
        if (data != nullptr)
            self->m_incoming.insert(self->m_incoming.end(), data, data + frame->dataLength);
    }
    self->m_peer.stack->AckMultiPacketData(direction, frame->pgn, frame->dataLength, data, frame->sourceAddress,
                                      self->m_peer.node);
    if (number >= count) {
        Bytes whole;
        {
            std::lock_guard lock(self->m_lock);
            whole = std::move(self->m_incoming);
            self->m_incoming.clear();
        }
        // Keep() takes m_lock itself and the mutex is not recursive, so the scope above has to end
        // first.
        self->Keep(whole, false);
    }
}

}  // namespace testsupport
