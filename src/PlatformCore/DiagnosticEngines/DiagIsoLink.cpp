#include "DiagnosticEngines/DiagIsoLink.hpp"

#include <array>
#include <atomic>
#include <cstring>

namespace {
std::array<std::atomic<DiagIsoLink*>, ISO_MAX_INTERNAL_NODES> g_links{};

DiagIsoLink* LinkOf(std::uint8_t node)
{
    return node < ISO_MAX_INTERNAL_NODES ? g_links[node].load() : nullptr;
}
}  // namespace

DiagIsoLink::DiagIsoLink(IsoStack& stack, std::uint8_t node, DiagTlaReader* tlaReader)
    : m_stack(stack), m_node(node), m_layer(*this, tlaReader)
{
    if (node < ISO_MAX_INTERNAL_NODES)
        g_links[node].store(this);
}

DiagIsoLink::~DiagIsoLink()
{
    if (m_node < ISO_MAX_INTERNAL_NODES) {
        DiagIsoLink* self = this;
        g_links[m_node].compare_exchange_strong(self, nullptr);
    }
}

void DiagIsoLink::Cycle()
{
    std::uint8_t address = m_stack.GetNodeAddress(m_node);
    bool claimed = (m_stack.GetAddressClaimStatus(m_node) & 0x02) != 0;
    std::lock_guard lock(m_lock);
    m_layer.SetOwnAddress(address, claimed);
    m_layer.Cycle();
}

int DiagIsoLink::SendPGN(std::uint8_t priority, std::uint32_t pgn, std::uint8_t destination,
                         const std::uint8_t* data, std::uint32_t length)
{
    return int(m_stack.SendPGN(priority, pgn, destination, data, length, m_node));
}

int DiagIsoLink::RegisterReceive(std::uint32_t pgn)
{
    return int(m_stack.RegisterReceivePGNCallback(pgn, &DiagIsoLink::OnReceive, m_node));
}

void DiagIsoLink::UnregisterReceive(std::uint32_t pgn)
{
    m_stack.UnregisterReceivePGNCallback(pgn, &DiagIsoLink::OnReceive, m_node);
}

int DiagIsoLink::RegisterRequest(std::uint32_t pgn)
{
    return int(m_stack.RegisterRequestPGNCallback(pgn, &DiagIsoLink::OnRequest, m_node));
}

void DiagIsoLink::UnregisterRequest(std::uint32_t pgn)
{
    m_stack.RegisterRequestPGNCallback(pgn, nullptr, m_node);
}

std::uint32_t DiagIsoLink::ClaimedNodes(DiagClaimedNode* out, std::uint32_t max)
{
    std::uint32_t n = 0;
    std::uint32_t entries = m_stack.GetNumNodes();
    for (std::uint32_t i = 0; i < entries && i < ISO_NODE_TABLE_SIZE && n < max; ++i) {
        ISONodeEntry e{};
        if (m_stack.GetNodeEntry(std::uint8_t(i), &e) != 0 || !e.inUse)
            continue;
        out[n].address = e.address;
        out[n].bus = e.bus;
        std::memcpy(out[n].name.data(), e.name.bytes, 8);
        out[n].internal = i < ISO_MAX_INTERNAL_NODES;
        ++n;
    }
    return n;
}

bool DiagIsoLink::TransferInProgress(std::uint32_t pgn, std::uint8_t address)
{
    return m_stack.IsReceiveSessionActive(pgn, address, m_node) ||
           m_stack.IsTransmitSessionActive(pgn, address, m_node);
}

void DiagIsoLink::WatchTransport(std::uint32_t pgn, std::uint8_t source, bool on)
{
    m_stack.DivertTransport(pgn, source, m_node, on);
}

void DiagIsoLink::OnReceive(const std::uint8_t* data, const CANFrame* frame)
{
    // Inside delivered events the bus field holds the node index.
    DiagIsoLink* link = frame ? LinkOf(frame->bus) : nullptr;
    if (!link)
        return;
    bool pdu1 = ((frame->pgn >> 8) & 0xFF) < 0xF0;
    std::uint8_t destination = pdu1 ? frame->pduSpecific : DIAG_GLOBAL;
    std::lock_guard lock(link->m_lock);
    link->m_layer.Receive(frame->pgn, frame->sourceAddress, destination, data, frame->dataLength);
}

void DiagIsoLink::OnRequest(std::uint32_t pgn, std::uint8_t addressToAnswer, std::uint8_t node)
{
    DiagIsoLink* link = LinkOf(node);
    if (!link)
        return;
    std::lock_guard lock(link->m_lock);
    link->m_layer.OnRequest(pgn, addressToAnswer);
}
