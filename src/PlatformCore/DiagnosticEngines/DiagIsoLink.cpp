#include "DiagnosticEngines/DiagIsoLink.hpp"

#include "ISO11783/ISOName.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

namespace {
// The tool engine and the node engine may both work over one node (the
// display's terminal-client node): each link takes a slot of its node and
// hears through callbacks of its own, so neither takes the other's frames
// or registrations.
// A link is read from its slot on the stack's receiver thread and by the
// other engine of the node while its own engine may be destroying it: each
// such use counts itself in the slot first, and the destructor, once the
// slot no longer hands the link out, waits for the uses already counted.
struct LinkSlot {
    std::atomic<DiagIsoLink*> link{nullptr};
    std::atomic<std::uint32_t> users{0};
};
std::array<std::array<LinkSlot, DIAG_LINKS_PER_NODE>, ISO_MAX_INTERNAL_NODES> g_links{};

class LinkUse {
public:
    LinkUse(std::uint8_t node, std::uint8_t slot)
        : m_slot(node < ISO_MAX_INTERNAL_NODES && slot < DIAG_LINKS_PER_NODE ? &g_links[node][slot] : nullptr)
    {
        if (!m_slot)
            return;
        m_slot->users.fetch_add(1);
        m_link = m_slot->link.load();
    }
    ~LinkUse()
    {
        if (m_slot && m_slot->users.fetch_sub(1) == 1)
            m_slot->users.notify_all();
    }
    LinkUse(const LinkUse&) = delete;
    LinkUse& operator=(const LinkUse&) = delete;
    DiagIsoLink* operator->() const { return m_link; }
    explicit operator bool() const { return m_link != nullptr; }

private:
    LinkSlot* m_slot;
    DiagIsoLink* m_link = nullptr;
};

template <std::uint8_t Slot> void ReceiveOn(const std::uint8_t* data, const CANFrame* frame)
{
    DiagIsoLink::Deliver(Slot, data, frame);
}
template <std::uint8_t Slot> void RequestOn(std::uint32_t pgn, std::uint8_t addressToAnswer, std::uint8_t node)
{
    DiagIsoLink::DeliverRequest(Slot, pgn, addressToAnswer, node);
}
constexpr ISOReceivePGNProc kReceive[DIAG_LINKS_PER_NODE] = {&ReceiveOn<0>, &ReceiveOn<1>};
constexpr ISORequestPGNProc kRequest[DIAG_LINKS_PER_NODE] = {&RequestOn<0>, &RequestOn<1>};
}  // namespace

DiagIsoLink::DiagIsoLink(IsoStack& stack, std::uint8_t node, DiagTlaReader* tlaReader)
    : m_stack(stack), m_node(node), m_layer(*this, tlaReader)
{
    if (node >= ISO_MAX_INTERNAL_NODES)
        return;
    for (std::uint8_t slot = 0; slot < DIAG_LINKS_PER_NODE; ++slot) {
        DiagIsoLink* none = nullptr;
        if (g_links[node][slot].link.compare_exchange_strong(none, this)) {
            m_slot = slot;
            return;
        }
    }
}

DiagIsoLink::~DiagIsoLink()
{
    if (m_node < ISO_MAX_INTERNAL_NODES && m_slot < DIAG_LINKS_PER_NODE) {
        LinkSlot& slot = g_links[m_node][m_slot];
        DiagIsoLink* self = this;
        slot.link.compare_exchange_strong(self, nullptr);
        for (std::uint32_t n = slot.users.load(); n != 0; n = slot.users.load())
            slot.users.wait(n);
    }
}

void DiagIsoLink::Cycle()
{
    std::uint8_t address = m_stack.GetNodeAddress(m_node);
    bool claimed = (m_stack.GetAddressClaimStatus(m_node) & 0x02) != 0;
    std::lock_guard lock(m_lock);
    TakeInProcess();
    m_layer.SetOwnAddress(address, claimed);
    m_layer.Cycle();
}

bool DiagIsoLink::Hears(std::uint32_t pgn, bool request)
{
    std::lock_guard lock(m_inboxLock);
    const std::vector<std::uint32_t>& pgns = request ? m_requests : m_receives;
    return std::find(pgns.begin(), pgns.end(), pgn) != pgns.end();
}

bool DiagIsoLink::Post(InProcess message)
{
    std::lock_guard lock(m_inboxLock);
    const std::vector<std::uint32_t>& pgns = message.request ? m_requests : m_receives;
    if (std::find(pgns.begin(), pgns.end(), message.pgn) == pgns.end())
        return false;
    m_inbox.push_back(std::move(message));
    return true;
}

bool DiagIsoLink::OwnAddressServed()
{
    for (std::uint8_t slot = 0; slot < DIAG_LINKS_PER_NODE; ++slot) {
        if (slot == m_slot)
            continue;
        LinkUse other(m_node, slot);
        if (other && other->Hears(DiagPgnOf(DiagPgn::DM14), false))
            return true;
    }
    return false;
}

void DiagIsoLink::TakeInProcess()
{
    std::vector<InProcess> taken;
    {
        std::lock_guard lock(m_inboxLock);
        taken.swap(m_inbox);
    }
    const std::uint8_t own = m_stack.GetNodeAddress(m_node);
    for (const InProcess& m : taken) {
        if (m.request)
            m_layer.OnRequest(m.pgn, m.source);
        else
            m_layer.Receive(m.pgn, m.source, own, m.data.data(), std::uint32_t(m.data.size()));
    }
}

int DiagIsoLink::SendPGN(std::uint8_t priority, std::uint32_t pgn, std::uint8_t destination,
                         const std::uint8_t* data, std::uint32_t length)
{
    const std::uint8_t own = m_stack.GetNodeAddress(m_node);
    if (destination != own || own >= DIAG_NO_ADDRESS)
        return int(m_stack.SendPGN(priority, pgn, destination, data, length, m_node));
    // To the node itself: to the other engine of the node, never the bus.
    InProcess m;
    m.source = own;
    if (pgn == DiagPgnOf(DiagPgn::Request)) {
        if (length < 3 || !data)
            return 1;
        m.request = true;
        m.pgn = std::uint32_t(data[0]) | std::uint32_t(data[1]) << 8 | std::uint32_t(data[2]) << 16;
    } else {
        m.pgn = pgn;
        if (data)
            m.data.assign(data, data + length);
    }
    for (std::uint8_t slot = 0; slot < DIAG_LINKS_PER_NODE; ++slot) {
        if (slot == m_slot)
            continue;
        LinkUse other(m_node, slot);
        if (other && other->Post(m))
            return 0;
    }
    return 1;
}

int DiagIsoLink::RegisterReceive(std::uint32_t pgn)
{
    if (m_slot >= DIAG_LINKS_PER_NODE)
        return 1;
    const int r = int(m_stack.RegisterReceivePGNCallback(pgn, kReceive[m_slot], m_node));
    if (r == 0) {
        std::lock_guard lock(m_inboxLock);
        m_receives.push_back(pgn);
    }
    return r;
}

void DiagIsoLink::UnregisterReceive(std::uint32_t pgn)
{
    if (m_slot < DIAG_LINKS_PER_NODE)
        m_stack.UnregisterReceivePGNCallback(pgn, kReceive[m_slot], m_node);
    std::lock_guard lock(m_inboxLock);
    const auto at = std::find(m_receives.begin(), m_receives.end(), pgn);
    if (at != m_receives.end())
        m_receives.erase(at);
}

int DiagIsoLink::RegisterRequest(std::uint32_t pgn)
{
    if (m_slot >= DIAG_LINKS_PER_NODE)
        return 1;
    const int r = int(m_stack.RegisterRequestPGNCallback(pgn, kRequest[m_slot], m_node));
    if (r == 0) {
        std::lock_guard lock(m_inboxLock);
        m_requests.push_back(pgn);
    }
    return r;
}

void DiagIsoLink::UnregisterRequest(std::uint32_t pgn)
{
    m_stack.RegisterRequestPGNCallback(pgn, nullptr, m_node);
    std::lock_guard lock(m_inboxLock);
    const auto at = std::find(m_requests.begin(), m_requests.end(), pgn);
    if (at != m_requests.end())
        m_requests.erase(at);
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

void DiagIsoLink::Deliver(std::uint8_t slot, const std::uint8_t* data, const CANFrame* frame)
{
    // Inside delivered events the bus field holds the node index.
    if (!frame)
        return;
    LinkUse link(frame->bus, slot);
    if (!link)
        return;
    bool pdu1 = ((frame->pgn >> 8) & 0xFF) < 0xF0;
    std::uint8_t destination = pdu1 ? frame->pduSpecific : DIAG_GLOBAL;
    std::lock_guard lock(link->m_lock);
    link->m_layer.Receive(frame->pgn, frame->sourceAddress, destination, data, frame->dataLength);
}

void DiagIsoLink::DeliverRequest(std::uint8_t slot, std::uint32_t pgn, std::uint8_t addressToAnswer, std::uint8_t node)
{
    LinkUse link(node, slot);
    if (!link)
        return;
    std::lock_guard lock(link->m_lock);
    link->m_layer.OnRequest(pgn, addressToAnswer);
}

DiagNameFields DiagNameFieldsOf(const ISO_NAME& name)
{
    const ISONameFields f = ISODecodeNAME(name);
    DiagNameFields d;
    d.arbitraryAddressCapable = f.selfConfigurable != 0;
    d.industryGroup = std::uint8_t(f.industryGroup);
    d.vehicleSystemInstance = std::uint8_t(f.vehicleSystemInstance);
    d.vehicleSystem = std::uint8_t(f.vehicleSystem);
    d.function = std::uint8_t(f.function);
    d.functionInstance = std::uint8_t(f.functionInstance);
    d.ecuInstance = std::uint8_t(f.ecuInstance);
    d.manufacturerCode = std::uint16_t(f.manufacturerCode);
    d.identityNumber = f.identityNumber;
    return d;
}
