#include "TestSupport/ImplementPeers/ImplementPeerPipe.hpp"

#include "CAN_Implements/CAN_Implement.hpp"

#include <cstring>
#include <vector>

namespace testsupport {

namespace {
ImplementPeerPipe* g_pipe = nullptr;
}  // namespace

ImplementPeerPipe::ImplementPeerPipe()
{
    g_pipe = this;
    CAN_ImplementSetSender(&ImplementPeerPipe::Send);
}

ImplementPeerPipe::~ImplementPeerPipe()
{
    CAN_ImplementSetSender(nullptr);
    g_pipe = nullptr;
}

bool ImplementPeerPipe::Send(const CAN_MessageBase& message)
{
    if (g_pipe == nullptr)
        return false;
    PeerFrame frame;
    frame.source = CAN_ADDRESS_DISPLAY;
    frame.destination = message.GetDestinationAddress();
    frame.priority = message.GetPriority();
    frame.length = message.GetLength();
    frame.data = message.GetPayload();
    g_pipe->m_toPeers.push_back(frame);
    g_pipe->m_sent.push_back(frame);
    return true;
}

ImplementPeer& ImplementPeerPipe::Add(const ImplementPeer::Options& options)
{
    m_peers.push_back(
        std::make_unique<ImplementPeer>(options, [this](const PeerFrame& frame) { m_toDisplay.push_back(frame); }));
    return static_cast<ImplementPeer&>(*m_peers.back());
}

RateControllerPeer& ImplementPeerPipe::AddController(const RateControllerPeer::Options& options)
{
    m_peers.push_back(std::make_unique<RateControllerPeer>(
        options, [this](const PeerFrame& frame) { m_toDisplay.push_back(frame); }));
    return static_cast<RateControllerPeer&>(*m_peers.back());
}

HarvestMonitorPeer& ImplementPeerPipe::AddHarvestMonitor(const HarvestMonitorPeer::Options& options)
{
    m_peers.push_back(std::make_unique<HarvestMonitorPeer>(
        options, [this](const PeerFrame& frame) { m_toDisplay.push_back(frame); }));
    return static_cast<HarvestMonitorPeer&>(*m_peers.back());
}

std::vector<PeerFrame> ImplementPeerPipe::TakeSentFrames()
{
    std::vector<PeerFrame> out;
    out.swap(m_sent);
    return out;
}

ImplementCANMessage ImplementPeerPipe::AsReceived(const PeerFrame& frame)
{
    ImplementCANMessage record{};
    record.Header.MessageType = MT_IMPLEMENT_CAN_MESSAGE;
    record.Header.MessageLength = sizeof record;
    record.Priority = frame.priority;
    record.SourceAddress = frame.source;
    // A broadcast parameter group carries its group extension where a
    // destination-specific one carries the destination.
    const bool broadcast = frame.pgn >= 0xF000;
    record.PDUFormat = static_cast<std::uint8_t>(frame.pgn >> 8);
    record.PDUSpecific = broadcast ? static_cast<std::uint8_t>(frame.pgn) : frame.destination;
    record.PGN = frame.pgn;
    record.DataLength = frame.length;
    std::memcpy(record.Data, frame.data.data(), frame.length);
    return record;
}

void ImplementPeerPipe::Pump(const Receiver& display)
{
    while (!m_toPeers.empty() || !m_toDisplay.empty()) {
        if (!m_toPeers.empty()) {
            const PeerFrame frame = m_toPeers.front();
            m_toPeers.pop_front();
            for (const auto& peer : m_peers)
                peer->Receive(frame);
            continue;
        }
        const ImplementCANMessage record = AsReceived(m_toDisplay.front());
        m_toDisplay.pop_front();
        display(record);
    }
}

void ImplementPeerPipe::Tick(std::uint32_t ms)
{
    for (const auto& peer : m_peers)
        peer->Tick(ms);
}

std::vector<ImplementPeerPipe::Payload> ImplementPeerPipe::TakeSent()
{
    std::vector<Payload> out;
    for (const PeerFrame& frame : m_sent)
        out.push_back(frame.data);
    m_sent.clear();
    return out;
}

std::vector<ImplementPeerPipe::Payload> ImplementPeerPipe::TakeSentTo(std::uint8_t destination)
{
    std::vector<Payload> out;
    std::vector<PeerFrame> others;
    for (const PeerFrame& frame : m_sent) {
        if (frame.destination == destination)
            out.push_back(frame.data);
        else
            others.push_back(frame);
    }
    m_sent.swap(others);
    return out;
}

}  // namespace testsupport
