/*
 * Plays a controller that talks to the display through proprietary messages and records those it
 * gets. Start() empties the record, publishes the object in g_current for the static handler and
 * brings up the node; from then on OnMessage appends under the lock while the test reads copies.
 * Register() builds its records on Send(), and the decoders turn recorded dump messages back into
 * plain bytes without touching the object.
 */
#include "TestSupport/ScriptedKxd4Controller.hpp"

#include "CANController/CANControllerService.hpp"
#include "CANController/CANFrame.hpp"
#include "ISO11783/ISOName.hpp"

namespace testsupport {

namespace {

constexpr std::uint32_t kProprietaryAPgn = 0xEF00;
constexpr std::uint32_t kProprietaryBroadcastPgn = 0xFFFF;
constexpr std::uint8_t kImplementBus = 1;

std::atomic<ScriptedKxd4Controller*> g_current{nullptr};

} // namespace

bool ScriptedKxd4Controller::Start(std::uint8_t address, std::uint32_t identity, int receiverInstance)
{
    CANControllerConfig bus;
    bus.deviceName = "SPIKxd4:";
    bus.rxQueueName = "Kxd4CtlRx";
    bus.txQueueNames[0] = "Kxd4CtlTx1";
    bus.txQueueNames[1] = "Kxd4CtlTx2";
    return Start(bus, address, identity, receiverInstance);
}

bool ScriptedKxd4Controller::Start(const CANControllerConfig& bus, std::uint8_t address,
                                   std::uint32_t identity, int receiverInstance)
{
    {
        std::lock_guard lock(m_lock);
        m_received.clear();
    }
    g_current = this;
    // Set before the node is tried, so that Stop() still stops the node and clears g_current after
    // a failed start.
    m_started = true;
    ISO_NAME name;
    ISOBuildNAME(1, 2, 0, 0, 130, 0, 0, kManufacturer, identity, &name);
    // The order matters: the handlers are registered on the stack and node that the first call
    // sets up, and the chain ends at the first failure.
    return m_node.Start(bus, kImplementBus, address, name, receiverInstance) &&
           m_node.stack->RegisterReceivePGN(kProprietaryAPgn, &OnMessage, m_node.node, m_node.Queue()) == 0 &&
           m_node.stack->RegisterReceivePGN(kProprietaryBroadcastPgn, &OnMessage, m_node.node,
                                            m_node.Queue()) == 0;
}

void ScriptedKxd4Controller::Stop()
{
    if (!m_started)
        return;
    m_node.Stop();
    g_current = nullptr;
    m_started = false;
}

bool ScriptedKxd4Controller::Send(const Bytes& record, std::uint8_t priority)
{
    if (!m_started || record.empty())
        return false;
    return m_node.stack->SendPGN(priority, kProprietaryAPgn, kDisplay, record.data(),
                                 static_cast<std::uint32_t>(record.size()), m_node.node) == 0;
}

bool ScriptedKxd4Controller::Register(const std::string& name, std::uint8_t capability)
{
    bool sent = true;
    // Six characters fit beside the two leading bytes of an eight-byte frame. A name of 13
    // characters goes out as 6, 6 and 1 under subcommands 1 to 3; anything past 18 is cut, and an
    // empty name sends no chunk.
    for (std::size_t at = 0, sub = 1; at < name.size() && sub <= 3; at += 6, ++sub) {
        Bytes chunk = {0x1F, static_cast<std::uint8_t>(sub)};
        const std::string part = name.substr(at, 6);
        chunk.insert(chunk.end(), part.begin(), part.end());
        // Send() stands on the left so that an earlier failure does not skip the remaining
        // records; the result still ends up false.
        sent = Send(chunk) && sent;
    }
    sent = Send({0x1F, 4, capability}) && sent;
    return Send({0x1F, 6}) && sent;
}

std::vector<ScriptedKxd4Controller::Message> ScriptedKxd4Controller::Received() const
{
    std::lock_guard lock(m_lock);
    return m_received;
}

std::vector<ScriptedKxd4Controller::Message> ScriptedKxd4Controller::Take()
{
    std::lock_guard lock(m_lock);
    std::vector<Message> out;
    out.swap(m_received);
    return out;
}

std::vector<ScriptedKxd4Controller::Message> ScriptedKxd4Controller::With(std::uint8_t command) const
{
    std::vector<Message> out;
    for (const Message& message : Received())
        if (!message.data.empty() && message.data[0] == command)
            out.push_back(message);
    return out;
}

ScriptedKxd4Controller::Bytes ScriptedKxd4Controller::DecodeDump(const std::vector<Message>& dumpMessages,
                                                                 std::size_t bytes)
{
    Bytes emitted;
    for (const Message& message : dumpMessages)
        if (message.data.size() == 8)
            emitted.insert(emitted.end(), message.data.begin() + 2, message.data.end());
    return DecodeRuns(emitted, bytes);
}

ScriptedKxd4Controller::Bytes ScriptedKxd4Controller::DecodeRuns(const Bytes& emitted, std::size_t bytes)
{
    Bytes out;
    // A zero is followed by the length of a run of zeros, other bytes stand for themselves: 5 0 3
    // 7 becomes 5 0 0 0 7. A zero at the very end, with no length after it, adds nothing. The
    // limit is tested between items, so a run is not split at it.
    for (std::size_t i = 0; i < emitted.size() && out.size() < bytes; ++i) {
        if (emitted[i] != 0)
            out.push_back(emitted[i]);
        else if (i + 1 < emitted.size())
            out.insert(out.end(), emitted[++i], 0);
    }
    return out;
}

void ScriptedKxd4Controller::OnMessage(const std::uint8_t* data, const CANFrame* frame)
{
    ScriptedKxd4Controller* self = g_current.load();
    if (self == nullptr || frame == nullptr || data == nullptr)
        return;
    Message message;
    // The priority sits in the three bits above the lowest two: 0x18 gives 6.
    message.priority = static_cast<std::uint8_t>((frame->priorityPage >> 2) & 7);
    message.pgn = frame->pgn & 0x3FFFF;
    // Below 0xF0 the PDU specific byte is the destination address; from there on it is part of the
    // group number and the message goes to everybody, noted as 255.
    message.destination = frame->pduFormat < 0xF0 ? frame->pduSpecific : 255;
    message.data.assign(data, data + frame->dataLength);
    std::lock_guard lock(self->m_lock);
    self->m_received.push_back(std::move(message));
}

} // namespace testsupport
