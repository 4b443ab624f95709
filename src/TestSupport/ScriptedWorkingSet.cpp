#include "TestSupport/ScriptedWorkingSet.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <thread>
#include <utility>

#include "Cabshell/Palette.hpp"

#include "ISO11783/ISOClient.hpp"
#include "ISO11783/ISOName.hpp"
#include "TimerService/TimerService.hpp"

namespace testsupport {

namespace {

constexpr std::uint8_t kPriority = 7;
constexpr std::uint8_t kVtStatus = 0xFE;
constexpr std::uint8_t kMaintenance = 0xFF;
constexpr std::uint8_t kInputModulePriority = 6;
constexpr std::uint8_t kPrintScreen = 0x7F;
constexpr std::size_t kPrintScreenHeader = 6;
constexpr std::uint32_t kLanguagePgn = 0xFE0F;

void PutLE(ScriptedWorkingSet::Bytes& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(std::uint8_t(value >> (8 * i)));
}

// The stack's callbacks carry no context: each working set of a process
// takes a slot whose callbacks know it.
std::array<std::atomic<ScriptedWorkingSet*>, ScriptedWorkingSet::kSlots> g_active{};

}  // namespace

template <int Slot>
struct ScriptedWorkingSet::SlotCallbacks {
    static ScriptedWorkingSet* Self() { return g_active[Slot].load(); }
    static void VtToEcu(const std::uint8_t* data, const CANFrame* frame)
    {
        if (ScriptedWorkingSet* self = Self())
            self->OnVtToEcu(data, frame);
    }
    static void Acknowledgement(const std::uint8_t* data, const CANFrame* frame)
    {
        if (ScriptedWorkingSet* self = Self())
            self->OnAcknowledgement(data, frame);
    }
    static void LanguageCommand(const std::uint8_t* data, const CANFrame* frame)
    {
        if (ScriptedWorkingSet* self = Self())
            self->OnLanguageCommand(data, frame);
    }
    static void Connection(std::uint32_t direction, std::uint32_t pgn, std::uint32_t size, std::uint8_t peer)
    {
        if (ScriptedWorkingSet* self = Self())
            self->OnConnection(direction, pgn, size, peer);
    }
    static void Block(std::uint32_t direction, const std::uint8_t* data, const CANFrame* frame, std::uint16_t block,
                      std::uint16_t blocks)
    {
        if (ScriptedWorkingSet* self = Self())
            self->OnBlock(direction, data, frame, block, blocks);
    }
    static void SessionStatus(std::uint32_t direction, std::uint32_t pgn, std::uint32_t failed)
    {
        if (ScriptedWorkingSet* self = Self())
            self->OnSessionStatus(direction, pgn, failed);
    }
    static void EcuToVt(const std::uint8_t* data, const CANFrame* frame)
    {
        if (ScriptedWorkingSet* self = Self())
            self->OnEcuToVt(data, frame);
    }
    static constexpr Callbacks kCallbacks = {&VtToEcu, &Acknowledgement, &LanguageCommand, &Connection,
                                             &Block,   &SessionStatus,   &EcuToVt};
};

namespace {

constexpr std::array<const ScriptedWorkingSet::Callbacks*, ScriptedWorkingSet::kSlots> kSlotCallbacks = {
    &ScriptedWorkingSet::SlotCallbacks<0>::kCallbacks, &ScriptedWorkingSet::SlotCallbacks<1>::kCallbacks};

}  // namespace

ScriptedWorkingSet::ScriptedWorkingSet(Config config) : m_config(std::move(config)) {}

ScriptedWorkingSet::~ScriptedWorkingSet() { Stop(); }

bool ScriptedWorkingSet::Start()
{
    for (int slot = 0; slot < kSlots && m_slot < 0; ++slot) {
        ScriptedWorkingSet* none = nullptr;
        if (g_active[std::size_t(slot)].compare_exchange_strong(none, this))
            m_slot = slot;
    }
    if (m_slot < 0)
        return false;
    m_callbacks = kSlotCallbacks[std::size_t(m_slot)];
    std::uint32_t queue = 0;
    if (m_config.sharedWith != nullptr) {
        ScriptedWorkingSet& host = *m_config.sharedWith;
        if (host.m_stack == nullptr)
            return false;
        ISO_NAME name;
        ISOBuildNAME(1, 2, 0, 0, 130, 0, 0, 0x2AB, m_config.identity, &name);
        queue = host.m_peer.Queue();
        m_node = host.m_stack->AddInternalNode(m_config.address, &name, host.m_config.bus, nullptr, queue);
        if (m_node == ISO_NO_NODE)
            return false;
        m_stack = host.m_stack;
    } else {
        if (!m_peer.Start(m_config.controller, m_config.bus, m_config.address, m_config.identity,
                          m_config.receiverInstance))
            return false;
        m_stack = m_peer.stack.get();
        m_node = m_peer.node;
        queue = m_peer.Queue();
    }
    m_stack->RegisterReceivePGN(kVtToEcuPgn, m_callbacks->vtToEcu, m_node, queue);
    m_stack->RegisterReceivePGN(ISO_PGN_ACKNOWLEDGEMENT, m_callbacks->acknowledgement, m_node, queue);
    m_stack->RegisterReceivePGN(kLanguagePgn, m_callbacks->languageCommand, m_node, queue);
    m_stack->RegisterMSTAConMgtCallback(m_callbacks->connection, m_node);
    m_stack->RegisterTPStatusCallback(m_callbacks->sessionStatus, m_node);
    return true;
}

void ScriptedWorkingSet::KeepMaintained()
{
    if (m_maintainer.joinable())
        return;
    m_maintainer = std::jthread([this](std::stop_token stop) {
        std::mutex idle;
        std::unique_lock lock(idle);
        while (!stop.stop_requested()) {
            if (Terminal() != ISO_NULL_ADDRESS)
                Tick(TimerServiceGetTimestamp());
            m_maintainerWake.wait_for(lock, stop, std::chrono::milliseconds(100), [] { return false; });
        }
    });
}

void ScriptedWorkingSet::Stop()
{
    if (m_maintainer.joinable()) {
        m_maintainer.request_stop();
        m_maintainer.join();
    }
    // A working set on another's stack leaves the stack to its owner.
    if (m_config.sharedWith == nullptr)
        m_peer.Stop();
    m_stack = nullptr;
    m_node = ISO_NO_NODE;
    if (m_slot >= 0) {
        ScriptedWorkingSet* self = this;
        g_active[std::size_t(m_slot)].compare_exchange_strong(self, nullptr);
        m_slot = -1;
    }
}

bool ScriptedWorkingSet::IsClaimed()
{
    return m_stack != nullptr && m_node != ISO_NO_NODE && m_stack->GetAddressClaimStatus(m_node) == ISO_AC_SUCCESS;
}

std::uint8_t ScriptedWorkingSet::Address()
{
    return m_stack != nullptr && m_node != ISO_NO_NODE ? m_stack->GetNodeAddress(m_node) : ISO_NULL_ADDRESS;
}

void ScriptedWorkingSet::RequestAddressClaims() { RequestPGN(ISO_PGN_ADDRESS_CLAIMED, ISO_GLOBAL_ADDRESS); }

void ScriptedWorkingSet::RequestPGN(std::uint32_t pgn, std::uint8_t destination)
{
    if (m_stack && m_node != ISO_NO_NODE)
        m_stack->SendRequestPGN(pgn, destination, m_node);
}

std::uint8_t ScriptedWorkingSet::FindTerminal()
{
    {
        std::lock_guard lock(m_lock);
        if (m_terminal != ISO_NULL_ADDRESS)
            return m_terminal;
    }
    if (!m_stack)
        return ISO_NULL_ADDRESS;
    ISO_NAME wanted, mask;
    ISOBuildNAME(0, 0, 0, 0, kVtFunction, 0, 0, 0, 0, &wanted);
    ISOBuildNAME(0, 0, 0, 0, 0xFF, 0, 0, 0, 0, &mask);
    std::uint8_t address = ISO_NULL_ADDRESS;
    if (m_stack->GetAddressByNAME(&wanted, &mask, m_config.bus, &address, 0) == ISO_NO_NODE)
        return ISO_NULL_ADDRESS;
    std::lock_guard lock(m_lock);
    m_terminal = address;
    return address;
}

std::uint8_t ScriptedWorkingSet::Terminal()
{
    std::lock_guard lock(m_lock);
    return m_terminal;
}

void ScriptedWorkingSet::SetTerminal(std::uint8_t address)
{
    std::lock_guard lock(m_lock);
    m_terminal = address;
}

std::uint32_t ScriptedWorkingSet::SendWorkingSetMaster()
{
    const std::uint8_t master[8] = {1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    return m_stack ? m_stack->SendPGN(kPriority, kWorkingSetMasterPgn, ISO_GLOBAL_ADDRESS, master, 8, m_node) : 1;
}

std::uint32_t ScriptedWorkingSet::SendMaintenance(bool initiating)
{
    return Send({kMaintenance, std::uint8_t(initiating ? 1 : 0), kVtVersion, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
}

void ScriptedWorkingSet::Tick(std::uint32_t nowMs)
{
    std::lock_guard lock(m_tickLock);
    if (m_maintained && nowMs - m_lastMaintenance < kMaintenancePeriodMs)
        return;
    SendMaintenance(!m_maintained);
    m_maintained = true;
    m_lastMaintenance = nowMs;
}

std::uint32_t ScriptedWorkingSet::Send(const Bytes& bytes)
{
    const std::uint8_t terminal = Terminal();
    if (!m_stack || terminal == ISO_NULL_ADDRESS)
        return 1;
    if (bytes.size() > ISO_TP_MAX_SIZE) {
        // The stack asks for an ETP session's bytes as it goes.
        std::lock_guard lock(m_lock);
        m_outgoing = bytes;
        m_supplied = 0;
    }
    return m_stack->SendPGN(kPriority, kEcuToVtPgn, terminal, bytes.data(), std::uint32_t(bytes.size()), m_node);
}

std::uint32_t ScriptedWorkingSet::SendToAll(const Bytes& bytes)
{
    if (!m_stack || bytes.empty() || bytes.size() > 8)
        return 1;
    return m_stack->SendPGN(kPriority, kEcuToVtPgn, ISO_GLOBAL_ADDRESS, bytes.data(), std::uint32_t(bytes.size()),
                            m_node);
}

std::uint32_t ScriptedWorkingSet::SessionsDone()
{
    std::lock_guard lock(m_lock);
    return m_sessionsDone;
}

std::uint32_t ScriptedWorkingSet::SessionsFailed()
{
    std::lock_guard lock(m_lock);
    return m_sessionsFailed;
}

bool ScriptedWorkingSet::Await(const std::function<bool()>& pred, std::chrono::milliseconds bound)
{
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!pred()) {
        if (Terminal() != ISO_NULL_ADDRESS)
            Tick(TimerServiceGetTimestamp());
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::uint32_t ScriptedWorkingSet::SendPointer(bool press, std::uint16_t x, std::uint16_t y)
{
    const std::uint8_t data[8] = {0x02, 0x2C, 0xFF, std::uint8_t(press ? 2 : 0), std::uint8_t(x), std::uint8_t(x >> 8),
                                  std::uint8_t(y), std::uint8_t(y >> 8)};
    return m_stack ? m_stack->SendPGN(kInputModulePriority, kInputModuleBroadcastPgn, ISO_GLOBAL_ADDRESS, data, 8,
                                      m_node)
                   : 1;
}

std::uint32_t ScriptedWorkingSet::SendKeys(const Bytes& scanCodes, std::uint8_t repeat)
{
    const std::uint8_t terminal = Terminal();
    if (!m_stack || terminal == ISO_NULL_ADDRESS || scanCodes.empty() || scanCodes.size() > 5)
        return 1;
    m_keySequence = std::uint8_t((m_keySequence + 1) & 0x07);
    Bytes data = {0xF2, 0x27, std::uint8_t(m_keySequence << 5 | (repeat & 0x1F))};
    data.insert(data.end(), scanCodes.begin(), scanCodes.end());
    return m_stack->SendPGN(kInputModulePriority, kInputModuleDirectedPgn, terminal, data.data(),
                            std::uint32_t(data.size()), m_node);
}

std::uint32_t ScriptedWorkingSet::SendTestCommand(std::uint8_t command, std::uint8_t argument, std::uint16_t poolId,
                                                  std::uint16_t objectId)
{
    const std::uint8_t terminal = Terminal();
    if (!m_stack || terminal == ISO_NULL_ADDRESS)
        return 1;
    const std::uint8_t data[8] = {0xF4,
                                  0x00,
                                  command,
                                  argument,
                                  std::uint8_t(poolId),
                                  std::uint8_t(poolId >> 8),
                                  std::uint8_t(objectId),
                                  std::uint8_t(objectId >> 8)};
    return m_stack->SendPGN(kInputModulePriority, kInputModuleDirectedPgn, terminal, data, 8, m_node);
}

bool ScriptedWorkingSet::BringHome(std::uint16_t object, std::uint8_t region, Bytes* answer)
{
    const Bytes show = {0x65, std::uint8_t(object), std::uint8_t(object >> 8), region, 0xFF, 0xFF, 0xFF, 0xFF};
    const bool placed = Send(show) == 0 &&
                        Await([&] { return WaitForResponse(0x65, answer, std::chrono::milliseconds(0)); },
                              kWaitBound) &&
                        answer->size() == 8 && (*answer)[4] == region && (*answer)[5] == 0;
    // Home is an extended scan code; its release follows in a message of its
    // own, as a module sends it.
    return placed && SendKeys({0xE0, 0x6C}) == 0 && SendKeys({0xE0, 0xF0, 0x6C}) == 0;
}

bool ScriptedWorkingSet::PrintScreen(Bytes* bmp, std::chrono::milliseconds bound)
{
    // The screen comes as one long transfer, cut short when its packets do
    // not keep to ISO 11783-3's timing (on a busy machine): asked for again
    // then. An answer that has not started is waited for as long as the
    // bound allows.
    constexpr int kTries = 3;
    Bytes response;
    bool answered = false;
    for (int attempt = 0; attempt < kTries && !answered; ++attempt) {
        std::uint32_t lost = 0;
        {
            std::lock_guard lock(m_lock);
            lost = m_receivesFailed;
        }
        if (Send({kPrintScreen, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}) != 0)
            return false;
        bool cut = false;
        answered = Await([&] {
            if (WaitForResponse(kPrintScreen, &response, std::chrono::milliseconds(0)))
                return true;
            std::lock_guard lock(m_lock);
            cut = m_receivesFailed != lost;
            return cut;
        }, bound) && !cut;
        if (!cut)
            break;
    }
    if (!answered || response.size() <= kPrintScreenHeader || response[5] != 0x48)
        return false;
    const std::uint32_t width = response[1] | response[2] << 8;
    const std::uint32_t height = response[3] | response[4] << 8;
    const auto data = std::uint32_t(response.size() - kPrintScreenHeader);
    constexpr std::uint32_t kOffset = 14 + 40 + 4 * 256;
    Bytes& file = *bmp;
    file = {'B', 'M'};
    PutLE(file, kOffset + data, 4);
    PutLE(file, 0, 4);
    PutLE(file, kOffset, 4);
    PutLE(file, 40, 4);
    PutLE(file, width, 4);
    PutLE(file, height, 4);
    PutLE(file, 1, 2);
    PutLE(file, 8, 2);
    PutLE(file, 1, 4);  // BI_RLE8
    PutLE(file, data, 4);
    PutLE(file, 2835, 4);
    PutLE(file, 2835, 4);
    PutLE(file, 256, 4);
    PutLE(file, 256, 4);
    for (const PaletteEntry& colour : DisplayPalette())
        file.insert(file.end(), {colour.blue, colour.green, colour.red, 0});
    file.insert(file.end(), response.begin() + kPrintScreenHeader, response.end());
    return true;
}

ScriptedWorkingSet::Bytes ScriptedWorkingSet::LastStatus()
{
    std::lock_guard lock(m_lock);
    return m_status;
}

std::vector<ScriptedWorkingSet::Bytes> ScriptedWorkingSet::Acknowledgements()
{
    std::lock_guard lock(m_lock);
    return m_acknowledgements;
}

std::vector<ScriptedWorkingSet::Bytes> ScriptedWorkingSet::Responses()
{
    std::lock_guard lock(m_lock);
    return m_responses;
}

std::vector<ScriptedWorkingSet::Bytes> ScriptedWorkingSet::TakeResponses()
{
    std::lock_guard lock(m_lock);
    return std::exchange(m_responses, {});
}

bool ScriptedWorkingSet::WaitForResponse(std::uint8_t code, Bytes* out, std::chrono::milliseconds bound)
{
    std::unique_lock lock(m_lock);
    auto found = m_responses.end();
    const bool heard = m_changed.wait_for(lock, bound, [&] {
        found = std::find_if(m_responses.begin(), m_responses.end(),
                             [code](const Bytes& b) { return !b.empty() && b[0] == code; });
        return found != m_responses.end();
    });
    if (!heard)
        return false;
    if (out != nullptr)
        *out = *found;
    m_responses.erase(m_responses.begin(), found + 1);
    return true;
}

void ScriptedWorkingSet::OnVtToEcu(const std::uint8_t* data, const CANFrame* frame)
{
    ScriptedWorkingSet* self = this;
    if (data == nullptr || frame == nullptr || frame->dataLength == 0)
        return;
    // Two members on one stack: what went to the other is not ours.
    if (frame->pduSpecific != ISO_GLOBAL_ADDRESS && frame->pduSpecific != Address())
        return;
    Bytes bytes(data, data + frame->dataLength);
    std::lock_guard lock(self->m_lock);
    if (bytes[0] == kVtStatus) {
        self->m_status = bytes;
        self->m_terminal = frame->sourceAddress;
    } else {
        self->m_responses.push_back(std::move(bytes));
    }
    self->m_changed.notify_all();
}

void ScriptedWorkingSet::OnAcknowledgement(const std::uint8_t* data, const CANFrame* frame)
{
    ScriptedWorkingSet* self = this;
    if (data == nullptr || frame == nullptr)
        return;
    std::lock_guard lock(self->m_lock);
    self->m_acknowledgements.emplace_back(data, data + frame->dataLength);
    self->m_changed.notify_all();
}

void ScriptedWorkingSet::OnLanguageCommand(const std::uint8_t* data, const CANFrame* frame)
{
    ScriptedWorkingSet* self = this;
    if (data == nullptr || frame == nullptr)
        return;
    std::lock_guard lock(self->m_lock);
    self->m_languageCommands.emplace_back(data, data + frame->dataLength);
    self->m_changed.notify_all();
}

void ScriptedWorkingSet::HearBroadcasts()
{
    if (m_stack && m_node != ISO_NO_NODE)
        m_stack->RegisterReceivePGN(kEcuToVtPgn, m_callbacks->ecuToVt, m_node,
                                    m_config.sharedWith != nullptr ? m_config.sharedWith->m_peer.Queue()
                                                                   : m_peer.Queue());
}

std::vector<ScriptedWorkingSet::Heard> ScriptedWorkingSet::TakeHeard()
{
    std::lock_guard lock(m_lock);
    return std::exchange(m_heard, {});
}

void ScriptedWorkingSet::OnEcuToVt(const std::uint8_t* data, const CANFrame* frame)
{
    ScriptedWorkingSet* self = this;
    // Its own broadcasts come back through the stack; what went to one node
    // is that node's.
    if (data == nullptr || frame == nullptr || frame->dataLength == 0 || frame->pduSpecific != ISO_GLOBAL_ADDRESS ||
        frame->sourceAddress == Address())
        return;
    std::lock_guard lock(self->m_lock);
    self->m_heard.push_back({frame->sourceAddress, Bytes(data, data + frame->dataLength)});
    self->m_changed.notify_all();
}

std::vector<ScriptedWorkingSet::Bytes> ScriptedWorkingSet::LanguageCommands()
{
    std::lock_guard lock(m_lock);
    return m_languageCommands;
}

void ScriptedWorkingSet::OnConnection(std::uint32_t direction, std::uint32_t pgn, std::uint32_t, std::uint8_t peer)
{
    // Its own outgoing sessions, and the terminal's long answers (a screen).
    if (direction == ISO_DIRECTION_TRANSMIT || pgn == kVtToEcuPgn)
        m_stack->AcceptMultiPacketSession(direction, pgn, m_callbacks->block, peer, m_node);
}

void ScriptedWorkingSet::OnBlock(std::uint32_t direction, const std::uint8_t* data, const CANFrame* frame,
                                 std::uint16_t number, std::uint16_t count)
{
    ScriptedWorkingSet* self = this;
    if (frame == nullptr)
        return;
    if (direction != ISO_DIRECTION_TRANSMIT) {
        {
            // Blocks count from 1; the count equals the number on the last.
            std::lock_guard lock(self->m_lock);
            if (number <= 1)
                self->m_incoming.clear();
            if (data != nullptr)
                self->m_incoming.insert(self->m_incoming.end(), data, data + frame->dataLength);
        }
        // Taken: the stack asks for the next window, or ends the session. The
        // message is kept only after that, so a test that saw it may stop
        // the stack.
        self->m_stack->AckMultiPacketData(direction, frame->pgn, frame->dataLength, data, frame->sourceAddress,
                                          self->m_node);
        if (number >= count) {
            std::lock_guard lock(self->m_lock);
            self->m_responses.push_back(std::move(self->m_incoming));
            self->m_incoming.clear();
            self->m_changed.notify_all();
        }
        return;
    }
    Bytes block;
    {
        std::lock_guard lock(self->m_lock);
        const std::uint32_t offset = std::min<std::uint32_t>(self->m_supplied, std::uint32_t(self->m_outgoing.size()));
        const std::uint32_t length = std::min<std::uint32_t>(frame->dataLength, std::uint32_t(self->m_outgoing.size()) - offset);
        block.assign(self->m_outgoing.begin() + offset, self->m_outgoing.begin() + offset + length);
        self->m_supplied = offset + length;
    }
    self->m_stack->AckMultiPacketData(direction, frame->pgn, std::uint32_t(block.size()), block.data(),
                                      frame->pduSpecific, self->m_node);
}

void ScriptedWorkingSet::OnSessionStatus(std::uint32_t direction, std::uint32_t pgn, std::uint32_t failed)
{
    ScriptedWorkingSet* self = this;
    std::lock_guard lock(self->m_lock);
    if (direction != ISO_DIRECTION_TRANSMIT) {
        if (failed != 0 && pgn == kVtToEcuPgn)
            ++self->m_receivesFailed;
    } else {
        ++(failed != 0 ? self->m_sessionsFailed : self->m_sessionsDone);
    }
    self->m_changed.notify_all();
}

}  // namespace testsupport
