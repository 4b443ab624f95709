#include "ISO11783/ISOStack.hpp"

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <random>
#include <thread>

#include "ISO11783/ISOClaimChanges.hpp"
#include "ISO11783/ISOStackImpl.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "TimerService/TimerClock.hpp"
#include "TimerService/TimerService.hpp"

namespace {

// Drains of a busy bus after which the receivers of broadcasts are woken
// at the latest.
constexpr int ISO_HELD_DRAINS = 4;

// Reserved for self-configurable addresses; never handed out.
constexpr std::uint8_t RESERVED_ADDRESSES[] = {128, 129, 130, 131, 210, 211, 249, 250, 252, 192, 193, 194};

bool IsReserved(std::uint8_t a)
{
    for (std::uint8_t r : RESERVED_ADDRESSES)
        if (r == a)
            return true;
    return false;
}

std::uint16_t Now16()
{
    return std::uint16_t(TimerServiceGetTimestamp());
}

std::uint32_t Now()
{
    return TimerServiceGetTimestamp();
}

// A node that cannot claim answers a request for the claim after a
// pseudo-random 0 to 153 ms (0.6 ms steps), so that several such nodes do not
// all answer in the same instant.
std::uint32_t CannotClaimDelayMs(std::minstd_rand& random)
{
    return std::uint32_t(random() % 256) * ISO_CANNOT_CLAIM_MAX_DELAY_MS / 255;
}


int DispatchFilter(CANFrame* frame, std::uint32_t, std::uint32_t, std::uint32_t, std::uintptr_t userWord)
{
    reinterpret_cast<IsoStack::Impl*>(userWord)->Dispatch(*frame);
    return 0;
}

// Installs one of a node's callbacks. Setting one before the node has claimed
// its address is allowed, but usually a client's mistake, so it is reported.
template <typename Proc>
std::uint32_t SetNodeCallback(IsoStack::Impl& impl, Proc IsoStack::Impl::InternalNode::*slot, Proc callback,
                              std::uint8_t node, const char* what)
{
    std::lock_guard lock(impl.stackLock);
    if (!impl.ValidInternal(node))
        return 1;
    if (callback && impl.ClaimStatus(node) != ISO_AC_SUCCESS)
        DebugPrintf("ISO Usage Warning: Tried to register %s callback before address claim complete. (%x)\n", what,
                    unsigned(impl.ClaimStatus(node)));
    impl.nodes[node].*slot = callback;
    return 0;
}

}  // namespace

IsoStack::Impl::Impl(IsoStack& owner) : stack(owner)
{
    ResetTables();
    for (auto& bus : counters)
        for (auto& c : bus)
            c = -1;
}

void IsoStack::Impl::ResetTables()
{
    RegistrationsChanged();
    divert.Reset();
    internalCount = 0;
    endIndex = ISO_MAX_INTERNAL_NODES;
    for (auto& n : nodes)
        n = InternalNode{};
    for (auto& e : table) {
        e = ISONodeEntry{};
        e.address = ISO_NULL_ADDRESS;
        e.bus = 254;
    }
    externals.Clear();
    for (std::uint8_t i = 0; i < ISO_MAX_INTERNAL_NODES; ++i)
        stack.m_access.SetTransmitEnabled(i, false);
}

bool IsoStack::Impl::ValidInternal(std::uint8_t node) const
{
    return node < internalCount;
}

namespace {

std::mutex g_claimChangeLock;
std::condition_variable g_claimChanged;
std::uint64_t g_claimChanges = 0;
std::atomic<void (*)()> g_claimObserver{nullptr};

void WakeClaimWaiters()
{
    {
        std::lock_guard lock(g_claimChangeLock);
        ++g_claimChanges;
    }
    g_claimChanged.notify_all();
}

void CountClaimChange()
{
    WakeClaimWaiters();
    if (void (*observer)() = g_claimObserver.load())
        observer();
}

}  // namespace

std::uint64_t ISOClaimChangeCount()
{
    std::lock_guard lock(g_claimChangeLock);
    return g_claimChanges;
}

// Not a result: the observer is not told (a quit wakes the waiters so).
void ISOWakeClaimWaiters() { WakeClaimWaiters(); }

void ISOSetClaimChangeObserver(void (*observer)()) { g_claimObserver = observer; }

bool IsoStack::WaitForClaimUnless(std::uint8_t node, bool (*stop)(), std::uint32_t remindMs, void (*remind)())
{
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::milliseconds(remindMs);
    Clock::time_point reminder = Clock::now() + period;
    std::unique_lock lock(g_claimChangeLock);
    for (;;) {
        const std::uint64_t seen = g_claimChanges;
        lock.unlock();
        if ((GetAddressClaimStatus(node) & ISO_AC_SUCCESS) != 0)
            return true;
        if (stop != nullptr && stop())
            return false;
        const Clock::time_point now = Clock::now();
        if (remindMs != 0 && now >= reminder) {
            if (remind != nullptr)
                remind();
            reminder = now + period;
        }
        lock.lock();
        const auto changed = [seen] { return g_claimChanges != seen; };
        if (remindMs == 0)
            g_claimChanged.wait(lock, changed);
        else
            g_claimChanged.wait_until(lock, reminder, changed);
    }
}

void ISOWaitForClaimChange(std::uint64_t seen, std::uint32_t boundMs)
{
    std::unique_lock lock(g_claimChangeLock);
    const auto changed = [seen] { return g_claimChanges != seen; };
    if (boundMs == ISO_CLAIM_WAIT_FOREVER)
        g_claimChanged.wait(lock, changed);
    else
        g_claimChanged.wait_for(lock, std::chrono::milliseconds(boundMs), changed);
}

void IsoStack::Impl::Report(std::uint8_t node, std::uint32_t bits)
{
    InternalNode& n = nodes[node];
    if (n.claimCallback && n.clientQueue)
        ISOPostAddressClaimEvent(n.claimCallback, bits, n.clientQueue);
    CountClaimChange();
}

void IsoStack::Impl::ReportNewDevice(std::uint8_t bus)
{
    for (std::uint8_t i = 0; i < internalCount; ++i)
        if (table[i].bus == bus)
            Report(i, ISO_AC_NEW_DEVICE);
}

void IsoStack::Impl::SendClaim(std::uint8_t node)
{
    InternalNode& n = nodes[node];
    if (n.claimState == 1)
        n.claimTime = Now16();
    stack.m_access.Transmit(node, table[node].bus,
                           IsoBuildIdentifier(6, ISO_PGN_ADDRESS_CLAIMED, ISO_GLOBAL_ADDRESS, n.transmitAddress), 8,
                           table[node].name.bytes);
}

void IsoStack::Impl::SendClaimMomentarily(std::uint8_t node)
{
    bool was = stack.m_access.IsTransmitEnabled(node);
    stack.m_access.SetTransmitEnabled(node, true);
    SendClaim(node);
    stack.m_access.SetTransmitEnabled(node, was);
}

void IsoStack::Impl::SetNodeAddress(std::uint8_t node, std::uint8_t address)
{
    nodes[node].transmitAddress = address;
    table[node].address = address;
}

std::uint32_t IsoStack::Impl::ClaimStatus(std::uint8_t node) const
{
    switch (nodes[node].claimState) {
    case 1:
    case 2:
    case 8:
    case 9:
        return ISO_AC_RUNNING;
    case 3:
        return ISO_AC_SUCCESS;
    case 4:
    case 5:
        return ISO_AC_FAIL;
    case 6:
    case 7:
        return ISO_AC_FAIL | ISO_AC_IDENTICAL_NAME;
    default:
        return 0;
    }
}

void IsoStack::Impl::LoseAddress(std::uint8_t node, std::uint8_t nextState, std::uint32_t bits)
{
    InternalNode& n = nodes[node];
    SetNodeAddress(node, ISO_NULL_ADDRESS);
    n.claimState = nextState;
    Report(node, bits);
    for (std::uint8_t i = 0; i < internalCount; ++i) {
        InternalNode& s = nodes[i];
        if (!s.sharesAddress || s.parent != node || s.claimState == 8 || !s.claimCallback || !s.clientQueue)
            continue;
        s.claimState = nextState;
        SetNodeAddress(i, ISO_NULL_ADDRESS);
        stack.m_access.SetTransmitEnabled(i, false);
        Report(i, bits);
    }
    // A node that cannot pick another address says so with a claim from the
    // null address.
    if (!ISODecodeNAME(table[node].name).selfConfigurable) {
        stack.m_access.SetTransmitEnabled(node, true);
        SendClaim(node);
    }
    stack.m_access.SetTransmitEnabled(node, false);
}

void IsoStack::Impl::ClaimMachine()
{
    std::lock_guard lock(stackLock);
    std::uint16_t now = Now16();
    for (std::uint8_t i = 0; i < internalCount; ++i) {
        InternalNode& n = nodes[i];
        if (n.claimState > 9)
            n.claimState = 5;
        if (n.cannotClaimPending && TimestampDiff(Now(), n.cannotClaimDue) >= 0) {
            n.cannotClaimPending = false;
            if (n.claimState == 5 || n.claimState == 7)
                SendClaimMomentarily(i);
        }
        std::uint16_t since = std::uint16_t(now - n.claimTime);
        switch (n.claimState) {
        case 1:
            stack.m_access.SetTransmitEnabled(i, true);
            SendClaim(i);
            n.claimState = 2;
            stack.m_access.SetTransmitEnabled(i, false);
            break;
        case 2:
            if (since <= ISO_CLAIM_WAIT_MS)
                break;
            stack.m_access.SetTransmitEnabled(i, true);
            if (n.claimRequested) {
                SendClaim(i);
                n.claimRequested = false;
            }
            n.claimState = 3;
            Report(i, ISO_AC_SUCCESS);
            for (std::uint8_t j = 0; j < internalCount; ++j) {
                InternalNode& s = nodes[j];
                if (!s.sharesAddress || s.parent != i || s.claimState == 8 || !s.claimCallback || !s.clientQueue)
                    continue;
                s.claimState = 3;
                SetNodeAddress(j, n.transmitAddress);
                stack.m_access.SetTransmitEnabled(j, true);
                Report(j, ISO_AC_SUCCESS);
            }
            break;
        case 4:
            LoseAddress(i, 5, ISO_AC_FAIL);
            break;
        case 6:
            LoseAddress(i, 7, ISO_AC_FAIL | ISO_AC_IDENTICAL_NAME);
            break;
        case 8: {
            if (since <= ISO_SHARED_NODE_WAIT_MS)
                break;
            std::uint8_t parentState = n.parent < internalCount ? nodes[n.parent].claimState : 0;
            if (parentState == 3) {
                n.claimState = 3;
                SetNodeAddress(i, nodes[n.parent].transmitAddress);
                stack.m_access.SetTransmitEnabled(i, true);
                Report(i, ISO_AC_SUCCESS);
            } else if (parentState == 5) {
                n.claimState = 5;
                Report(i, ISO_AC_FAIL);
            } else if (parentState == 7) {
                n.claimState = 7;
                Report(i, ISO_AC_FAIL | ISO_AC_IDENTICAL_NAME);
            } else {
                n.claimState = 9;
            }
            break;
        }
        default:
            break;
        }
    }
}

bool IsoStack::Impl::LosesToInternal(std::uint8_t bus, std::uint8_t address, const ISO_NAME& name) const
{
    if (address == ISO_NULL_ADDRESS)
        return false;
    for (std::uint8_t i = 0; i < internalCount; ++i)
        if (table[i].bus == bus && !nodes[i].sharesAddress && nodes[i].transmitAddress == address &&
            ISOCompareNAME(name, table[i].name) > 0)
            return true;
    return false;
}

void IsoStack::Impl::HandleClaim(std::uint8_t node, const CANFrame& frame)
{
    if (frame.dataLength < 8)
        return;
    ISO_NAME other;
    std::memcpy(other.bytes, frame.data, 8);
    std::uint8_t address = frame.sourceAddress;
    std::uint8_t bus = table[node].bus;
    bool fromBus = frame.senderIndex == CAN_FRAME_FROM_BUS || frame.senderIndex >= internalCount;
    if (fromBus) {
        // A claimant that loses to one of our nodes must leave the address,
        // so the table does not keep it there.
        bool changed = LosesToInternal(bus, address, other) ? externals.DropAddress(bus, other)
                                                            : externals.RecordClaim(bus, address, other);
        if (changed)
            ReportNewDevice(bus);
    }
    InternalNode& n = nodes[node];
    if (address != n.transmitAddress || address == ISO_NULL_ADDRESS)
        return;
    int cmp = ISOCompareNAME(other, table[node].name);
    if (cmp < 0) {
        n.claimState = 4;
    } else if (cmp > 0) {
        SendClaim(node);
    } else if (fromBus || frame.senderIndex > node) {
        n.claimState = 6;
    } else if (frame.senderIndex < node) {
        SendClaim(node);
    }
}

void IsoStack::Impl::HandleRequest(std::uint8_t node, const CANFrame& frame)
{
    if (frame.dataLength < 3)
        return;
    std::uint32_t pgn = std::uint32_t(frame.data[0]) | std::uint32_t(frame.data[1]) << 8 |
                        std::uint32_t(frame.data[2] & 0x03) << 16;
    InternalNode& n = nodes[node];
    if (pgn == ISO_PGN_ADDRESS_CLAIMED) {
        if (n.sharesAddress)
            return;
        if (n.claimState == 3) {
            SendClaim(node);
        } else if (n.claimState == 5 || n.claimState == 7) {
            if (!n.cannotClaimPending) {
                n.cannotClaimPending = true;
                n.cannotClaimDue = Now() + CannotClaimDelayMs(random);
            }
        } else {
            n.claimRequested = true;
        }
        return;
    }
    // A sender without an address may only ask who is there: anything else
    // would tie up a transport session to an address nobody answers from.
    if (frame.sourceAddress == ISO_NULL_ADDRESS)
        return;
    std::uint8_t destination = frame.pduSpecific;
    if (destination == ISO_GLOBAL_ADDRESS) {
        for (auto& r : n.requests)
            if (r.callback && r.pgn == pgn) {
                ISOPostRequestEvent(r.callback, pgn, ISO_GLOBAL_ADDRESS, node, n.clientQueue);
                break;
            }
        return;
    }
    if (ClaimStatus(node) != ISO_AC_SUCCESS) {
        DebugPrintf("ISO Usage Warning: Ignoring request for PGN %04x from device %02x (received during address "
                    "claim\n",
                    unsigned(pgn), unsigned(frame.sourceAddress));
        return;
    }
    for (std::uint8_t i = 0; i < internalCount; ++i) {
        bool candidate = i == node || (nodes[i].sharesAddress && nodes[i].parent == node);
        if (!candidate)
            continue;
        for (auto& r : nodes[i].requests)
            if (r.callback && r.pgn == pgn) {
                ISOPostRequestEvent(r.callback, pgn, frame.sourceAddress, i, nodes[i].clientQueue);
                return;
            }
    }
    DebugPrintf("ISO Usage Warning: NACK request for PGN %04x from device %02x\n", unsigned(pgn),
                unsigned(frame.sourceAddress));
    std::uint8_t nack[8] = {1, 0xFF, 0xFF, 0xFF, 0xFF, std::uint8_t(pgn), std::uint8_t(pgn >> 8),
                            std::uint8_t(pgn >> 16)};
    stack.m_access.Transmit(node, table[node].bus,
                           IsoBuildIdentifier(6, ISO_PGN_ACKNOWLEDGEMENT, frame.sourceAddress, n.transmitAddress), 8,
                           nack);
}

void IsoStack::Impl::DeliverToRegistrations(std::uint8_t node, const CANFrame&)
{
    const InternalNode& n = nodes[node];
    for (std::uint32_t i = 0; i < n.registrationCount; ++i) {
        const Registration& r = n.registrations[i];
        if (r.pgn == delivered.pgn && r.queue) {
            if (deliveryCount == MAX_DELIVERIES) {
                FlushDeliveries();
                deliveriesSplit = true;
            }
            deliveries[deliveryCount++] = {r.callback, r.queue, node};
        }
    }
}

void IsoStack::Impl::FlushDeliveries()
{
    if (deliveryCount == 0)
        return;
    // Nobody waits on a broadcast: its receivers may be woken a drain later.
    ISOPostReceivePGNEvents(delivered, deliveries, deliveryCount, deliveredBroadcast);
    deliveryCount = 0;
}

// A frame of data page 0 whose format the stack itself handles. What it
// makes a node post goes behind the events of the nodes before it.
void IsoStack::Impl::OfferTo(std::uint8_t node, const CANFrame& frame)
{
    InternalNode& n = nodes[node];
    std::uint8_t pf = frame.pduFormat;
    switch (pf) {
    case 0xEB:
    case 0xC7:
    case 0xEC:
    case 0xC8:
        if (!n.sharesAddress) {
            if (divert.Takes(node, frame, Now())) {
                DeliverToRegistrations(node, frame);
                break;
            }
            FlushDeliveries();
            transport.Receive(node, frame, Now());
        }
        break;
    case 0xEA:
        FlushDeliveries();
        HandleRequest(node, frame);
        break;
    case 0xEE:
        if (!n.sharesAddress) {
            FlushDeliveries();
            HandleClaim(node, frame);
        }
        DeliverToRegistrations(node, frame);
        break;
    default:
        DeliverToRegistrations(node, frame);
        break;
    }
}

void IsoStack::Impl::Dispatch(CANFrame& frame)
{
    if (suspended.load())
        return;
    // Everything below indexes tables with values from the frame.
    if (frame.bus > 1)
        return;
    if (frame.dataLength > 8)
        frame.dataLength = 8;
    bool own = frame.senderIndex != CAN_FRAME_FROM_BUS;
    if (CANSniffCallback sniff = stack.m_access.Sniff())
        sniff(&frame, own);
    // Only this task counts; readers acquire what it did before.
    for (std::uint8_t slot : {frame.sourceAddress, std::uint8_t(255)}) {
        std::atomic<std::int32_t>& c = counters[frame.bus][slot];
        std::int32_t v = c.load(std::memory_order_relaxed);
        c.store(v == -1 ? 1 : v + 1, std::memory_order_release);
    }
    std::lock_guard lock(stackLock);
    std::uint8_t pf = frame.pduFormat;
    std::uint8_t destination = frame.pduSpecific;
    bool broadcast = pf >= 240 || destination == ISO_GLOBAL_ADDRESS;
    // The event every registration of the frame's parameter group gets,
    // but for the node, laid out once for all of them.
    delivered = frame;
    delivered.pgn = std::uint32_t(frame.priorityPage & 0x03) << 16 | std::uint32_t(pf) << 8;
    if (pf >= 240)
        delivered.pgn |= frame.pduSpecific;
    deliveredBroadcast = broadcast;
    // Most frames only go to registrations, whichever node they reach.
    const bool onlyRegistrations = (frame.priorityPage & 0x03) || !(pf == 0xEB || pf == 0xC7 || pf == 0xEC ||
                                                                     pf == 0xC8 || pf == 0xEA || pf == 0xEE);
    // A broadcast of that kind reaches every node of its bus.
    const bool wholeBus = broadcast && onlyRegistrations;
    if (wholeBus && reached.valid && reached.pgn == delivered.pgn && reached.bus == frame.bus) {
        ISOPostReceivePGNEvents(delivered, reached.to, reached.count, true);
        return;
    }
    deliveriesSplit = false;
    for (std::uint8_t i = 0; i < internalCount; ++i) {
        if (table[i].bus != frame.bus)
            continue;
        if (!broadcast && (nodes[i].transmitAddress != destination || destination == ISO_NULL_ADDRESS))
            continue;
        if (onlyRegistrations)
            DeliverToRegistrations(i, frame);
        else
            OfferTo(i, frame);
        if (!broadcast && pf == 0xEA)
            break;
    }
    if (wholeBus && !deliveriesSplit) {
        reached.valid = true;
        reached.pgn = delivered.pgn;
        reached.bus = frame.bus;
        reached.count = deliveryCount;
        std::copy(deliveries, deliveries + deliveryCount, reached.to);
    }
    FlushDeliveries();
}

std::uint8_t IsoStack::Impl::SessionNode(std::uint8_t node) const
{
    if (node < internalCount && nodes[node].sharesAddress && nodes[node].parent < internalCount)
        return nodes[node].parent;
    return node;
}

std::uint32_t IsoStack::Impl::SendTransportFrame(std::uint8_t node, std::uint8_t priority, std::uint32_t pgn,
                                                 std::uint8_t destination, const std::uint8_t* bytes)
{
    stack.m_access.Transmit(node, table[node].bus,
                           IsoBuildIdentifier(priority, pgn, destination, nodes[node].transmitAddress), 8, bytes);
    return Now();
}

std::uint8_t IsoStack::Impl::NodeBus(std::uint8_t node)
{
    return table[node].bus;
}

std::uint32_t IsoStack::Impl::FreeTransmitSlots(std::uint8_t bus)
{
    return std::uint32_t(std::max(0, stack.m_access.Driver().CANDrvFreeTransmitSlots(bus)));
}

bool IsoStack::Impl::WantsBroadcast(std::uint8_t node, std::uint32_t pgn)
{
    const InternalNode& n = nodes[node];
    for (std::uint32_t i = 0; i < n.registrationCount; ++i)
        if (n.registrations[i].pgn == pgn)
            return true;
    return false;
}

bool IsoStack::Impl::HasConnectionCallback(std::uint8_t node)
{
    return nodes[node].conMgt != nullptr;
}

std::uint32_t IsoStack::Impl::ReceiveLimit(std::uint8_t node)
{
    return nodes[node].receiveLimit;
}

void IsoStack::Impl::TpStatus(std::uint8_t node, std::uint32_t direction, std::uint32_t pgn, bool failed)
{
    InternalNode& n = nodes[node];
    if (n.tpStatus && n.clientQueue)
        ISOPostTPStatusEvent(n.tpStatus, direction, pgn, failed ? 1 : 0, n.clientQueue);
}

void IsoStack::Impl::Connection(std::uint8_t node, std::uint32_t direction, std::uint32_t pgn, std::uint32_t size,
                                std::uint8_t peer)
{
    InternalNode& n = nodes[node];
    if (n.conMgt && n.clientQueue)
        ISOPostETPConnectionEvent(n.conMgt, direction, pgn, size, peer, n.clientQueue);
}

bool IsoStack::Impl::WindowData(std::uint8_t node, ISOETPDataProc callback, std::uint32_t direction,
                                const std::uint8_t* buffer, const CANFrame& record, std::uint16_t window,
                                std::uint16_t windows, const std::uint8_t* data, std::uint32_t length)
{
    InternalNode& n = nodes[node];
    if (!n.clientQueue)
        return false;
    CANFrame r = record;
    if (direction == ISO_DIRECTION_TRANSMIT)
        r.sourceAddress = n.transmitAddress;
    ISOPostETPDataEvent(callback, direction, buffer, r, window, windows, data, length, n.clientQueue);
    return true;
}

void IsoStack::Impl::Deliver(std::uint8_t node, const CANFrame& record, const std::uint8_t* data,
                             std::uint32_t length)
{
    CANFrame r = record;
    for (std::uint8_t i = 0; i < internalCount; ++i) {
        if (i != node && !(nodes[i].sharesAddress && nodes[i].parent == node))
            continue;
        r.bus = i;
        const InternalNode& n = nodes[i];
        for (std::uint32_t k = 0; k < n.registrationCount; ++k) {
            const Registration& reg = n.registrations[k];
            if (reg.pgn == record.pgn && reg.queue)
                ISOPostReceivePGNEvent(reg.callback, data, r, data, length, reg.queue);
        }
    }
}

std::uint32_t IsoStack::Impl::NextDeadline()
{
    std::lock_guard lock(stackLock);
    const std::uint32_t now = Now();
    const std::uint16_t now16 = std::uint16_t(now);
    std::uint32_t next = transport.NextDeadline(now);
    auto until = [&](std::uint16_t since, std::uint32_t limit) {
        return since > limit ? 0u : limit + 1 - since;
    };
    for (std::uint8_t i = 0; i < internalCount; ++i) {
        const InternalNode& n = nodes[i];
        const std::uint16_t since = std::uint16_t(now16 - n.claimTime);
        switch (n.claimState) {
        case 2:
            next = std::min(next, until(since, ISO_CLAIM_WAIT_MS));
            break;
        case 8:
            next = std::min(next, until(since, ISO_SHARED_NODE_WAIT_MS));
            break;
        case 1:
        case 4:
        case 6:
            next = 0;
            break;
        default:
            if (n.claimState > 9)
                next = 0;
            break;
        }
        if (n.cannotClaimPending) {
            std::int32_t left = TimestampDiff(n.cannotClaimDue, now);
            next = std::min(next, left > 0 ? std::uint32_t(left) : 0u);
        }
    }
    return next;
}

bool IsoStack::Impl::TransportBusy()
{
    std::lock_guard lock(stackLock);
    return transport.NextDeadline(Now()) != std::numeric_limits<std::uint32_t>::max();
}

// Data waiting for room in a transmit queue go out as soon as the controller
// has taken some frames; frames received meanwhile wait at most this long.
void IsoStack::Impl::WaitForTransmitRoom()
{
    constexpr std::uint32_t ROOM_WAIT_MS = 2;
    std::uint32_t slots = 0;
    int bus;
    {
        std::lock_guard lock(stackLock);
        bus = transport.BusShortOfRoom(&slots);
    }
    if (bus < 0 || stack.m_access.Driver().CANDrvWaitTransmitRoom(std::uint32_t(bus), slots, ROOM_WAIT_MS) < 0)
        std::this_thread::yield();
}

void IsoStack::Impl::Kick()
{
    {
        std::lock_guard lock(kickMutex);
        kicked = true;
    }
    kickCv.notify_all();
    stack.m_access.Driver().CANDrvInterruptWait();
}

int IsoStack::Impl::WaitForWork(std::uint32_t timeoutMs)
{
    int rc = timeoutMs == 0 ? stack.m_access.ReceiveLoop() : stack.m_access.WaitAndReceive(timeoutMs);
    if (rc >= 0)
        return rc;
    // No controller to wait on: wait for a kick or the deadline.
    std::unique_lock lock(kickMutex);
    if (timeoutMs == MSGQ_WAIT_FOREVER)
        kickCv.wait(lock, [&] { return kicked; });
    else
        kickCv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return kicked; });
    kicked = false;
    return 0;
}

// ---------------------------------------------------------------------------

IsoStack::IsoStack(IsoStackConfig config)
    : m_config(std::move(config)), m_driver(m_config.controller), m_impl(std::make_unique<Impl>(*this))
{
}

IsoStack::~IsoStack()
{
    ShutdownStack();
}

void IsoStack::Impl::ResetTransport()
{
    std::array<std::uint32_t, 2> reserve{};
    for (std::uint32_t bus = 0; bus < 2; ++bus)
        reserve[bus] = std::uint32_t(std::max(0, stack.m_access.Driver().CANDrvTransmitCapacity(bus))) / 4;
    // A real bus is paced as the protocol's timing assumes; the virtual bus
    // and the UDP bridge take frames as fast as the peer asks for them.
    CANControllerState state;
    bool realBus = CANControllerGetState(&state, stack.m_config.controller.deviceName) &&
                   state.backend == CanBackendKind::SocketCan;
    transport.Reset(reserve, realBus ? ISOTransport::Pacing::RealBus : ISOTransport::Pacing::AsFastAsBus);
}

std::uint32_t IsoStack::InitStack()
{
    std::lock_guard taskLock(m_impl->taskLock);
    if (m_impl->initialised)
        return 0;
    m_access.InstallDriver(nullptr);
    m_access.InstallDriver(&m_driver);
    m_driver.CANDrvOpen();
    m_driver.CANDrvLoopbackOn();
    ResetReceiveCounters();
    {
        std::lock_guard lock(m_impl->stackLock);
        m_impl->ResetTables();
        m_impl->ResetTransport();
        m_impl->random.seed(std::uint32_t(Now()) ^ std::uint32_t(reinterpret_cast<std::uintptr_t>(this)));
    }
    m_access.ClearFilters();
    m_access.AddFilter(-1, 0, 0, DispatchFilter, reinterpret_cast<std::uintptr_t>(m_impl.get()));
    m_impl->stopTask = false;
    if (!m_impl->task.Spawn(TASKDB_GROUP_PLATFORM, 800, m_config.taskIndex, StackTask, this)) {
        DebugPrintf("ISO: ERROR - couldn't start the stack task\n");
        m_access.ClearFilters();
        m_access.InstallDriver(nullptr);
        m_driver.CANDrvClose();
        return 1;
    }
    m_impl->initialised = true;
    CountClaimChange();
    return 0;
}

// The task sleeps on the controller's receive queue until a frame comes, a
// client changes something that has a time (a kick) or the next deadline of
// the claims or the transport is due. A clock stepped by hand moves without
// telling anyone, so under one a pending deadline is looked at again every
// period of real time.
void IsoStack::StackTask(void* self)
{
    auto* stack = static_cast<IsoStack*>(self);
    Impl& impl = *stack->m_impl;
    impl.threadId = GetCurrentThreadIdCE();
    while (!impl.stopTask.load()) {
        std::uint32_t wait = impl.NextDeadline();
        if (wait != MSGQ_WAIT_FOREVER && !TimerServiceGetClock().RunsByItself())
            wait = std::min(wait, ISO_STACK_PERIOD_MS);
        if (wait == 0)
            impl.WaitForTransmitRoom();
        ISOClientEventBatch batch;
        impl.WaitForWork(wait);
        if (impl.stopTask.load())
            break;
        stack->Pass();
        // While frames keep coming, the receivers of broadcasts are woken
        // once for several drains; whatever a peer waits on goes at once, no
        // frame waits more than a few drains, and while a transport session
        // is open (its windows pace the bus) nothing is held at all.
        for (int held = 0; held < ISO_HELD_DRAINS && batch.WakeUrgent() &&
                           stack->m_access.Driver().CANDrvReceivePending() && !impl.TransportBusy() &&
                           !impl.stopTask.load();
             ++held)
            stack->Pass();
    }
    impl.threadId = 0;
}

int IsoStack::Pass()
{
    int frames = m_access.ReceiveLoop();
    m_impl->ClaimMachine();
    {
        std::lock_guard lock(m_impl->stackLock);
        m_impl->transport.Tick(Now());
    }
    {
        std::lock_guard lock(m_impl->passMutex);
        ++m_impl->passes;
    }
    m_impl->passCv.notify_all();
    return frames;
}

// Caller holds the task lock. Does nothing once the task has stopped, so the
// system manager's early stop and the final shut-down do not stop it twice.
static void StopStackTaskLocked(IsoStack::Impl& impl)
{
    if (!impl.task.Started())
        return;
    impl.stopTask = true;
    impl.Kick();
    impl.task.Join();
}

void IsoStack::StopTask()
{
    std::lock_guard taskLock(m_impl->taskLock);
    StopStackTaskLocked(*m_impl);
}

void IsoStack::ShutdownStack()
{
    std::lock_guard taskLock(m_impl->taskLock);
    if (!m_impl->initialised)
        return;
    StopStackTaskLocked(*m_impl);
    m_access.ClearFilters();
    {
        std::lock_guard lock(m_impl->stackLock);
        m_impl->ResetTables();
        m_impl->ResetTransport();
    }
    m_driver.CANDrvClose();
    m_access.InstallDriver(nullptr);
    m_impl->asleep = false;
    m_impl->suspended = false;
    m_impl->initialised = false;
}

std::uint32_t IsoStack::StackThreadId() const
{
    return m_impl->threadId.load();
}

std::uint64_t IsoStack::PassCount()
{
    std::lock_guard lock(m_impl->passMutex);
    return m_impl->passes;
}

bool IsoStack::WaitForPasses(std::uint64_t n, unsigned guardMs)
{
    // The task passes only when something wakes it, so each pass waited for
    // is asked for with a kick.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(guardMs);
    std::unique_lock lock(m_impl->passMutex);
    const std::uint64_t target = m_impl->passes + n;
    while (m_impl->passes < target) {
        const std::uint64_t seen = m_impl->passes;
        lock.unlock();
        m_impl->Kick();
        lock.lock();
        if (!m_impl->passCv.wait_until(lock, until, [&] { return m_impl->passes != seen; }))
            return false;
    }
    lock.unlock();
    // What the passes posted has reached the clients too.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    return ISOWaitForClientReceivers(unsigned(std::max<std::int64_t>(0, left.count())));
}

std::uint8_t IsoStack::GetClaimState(std::uint8_t node)
{
    std::lock_guard lock(m_impl->stackLock);
    return m_impl->ValidInternal(node) ? m_impl->nodes[node].claimState : 255;
}

void IsoStack::Sleep()
{
    m_impl->asleep = true;
    m_access.Driver().CANDrvSleep();
}

void IsoStack::Wake()
{
    m_access.Driver().CANDrvWake();
    m_impl->asleep = false;
    CountClaimChange();
}

bool IsoStack::IsStackUnavailable()
{
    return !m_impl->initialised || m_impl->asleep.load();
}

void IsoStack::WaitForStack()
{
    while (IsStackUnavailable())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void IsoStack::SuspendReceive()
{
    m_impl->suspended = true;
}

void IsoStack::ResumeReceive()
{
    m_impl->suspended = false;
}

void IsoStack::ResetAddressClaims()
{
    std::lock_guard lock(m_impl->stackLock);
    for (std::uint8_t i = 0; i < ISO_MAX_INTERNAL_NODES; ++i) {
        m_impl->nodes[i].claimState = 0;
        m_impl->nodes[i].claimRequested = false;
        m_impl->nodes[i].cannotClaimPending = false;
        m_access.SetTransmitEnabled(i, false);
    }
}

void IsoStack::ClearExternalNodes()
{
    std::lock_guard lock(m_impl->stackLock);
    m_impl->externals.Clear();
}

void IsoStack::ResetReceiveCounters()
{
    for (auto& bus : m_impl->counters)
        for (auto& c : bus)
            c = -1;
}

std::int32_t IsoStack::GetReceiveCount(std::uint32_t bus, std::uint8_t address)
{
    return bus > 1 ? -1 : m_impl->counters[bus][address].load();
}

std::uint32_t IsoStack::ClearReceiveCount(std::uint32_t bus, std::uint8_t address)
{
    if (bus > 1)
        return 1;
    auto& c = m_impl->counters[bus][address];
    if (c.load() != -1)
        c = 0;
    return 0;
}

void IsoStack::CountReceived(std::uint32_t bus, std::uint8_t address)
{
    if (bus > 1)
        return;
    for (std::uint8_t slot : {address, std::uint8_t(255)}) {
        auto& c = m_impl->counters[bus][slot];
        std::int32_t v = c.load();
        c.store(v == -1 ? 1 : v + 1);
    }
}

std::uint32_t IsoStack::GetBusStatus(std::uint32_t bus, CANBusStatus* status)
{
    return std::uint32_t(m_access.Driver().CANDrvGetBusStatus(bus, status));
}

std::uint32_t IsoStack::ResetBusErrorCounts(std::uint32_t bus)
{
    return std::uint32_t(m_access.Driver().CANDrvResetErrorCounts(bus));
}

std::uint8_t IsoStack::AddInternalNode(std::uint8_t preferredAddress, const ISO_NAME* name, std::uint8_t bus,
                                       ISOAddressClaimProc callback, std::uint32_t clientQueue)
{
    if (!name || bus > 1)
        return ISO_NO_NODE;
    std::lock_guard lock(m_impl->stackLock);
    Impl& s = *m_impl;
    if (s.internalCount >= ISO_MAX_INTERNAL_NODES)
        return ISO_NO_NODE;
    for (std::uint8_t i = 0; i < s.internalCount; ++i)
        if (s.table[i].bus == bus && ISONameEqual(s.table[i].name, *name))
            return ISO_NO_NODE;
    s.RegistrationsChanged();
    std::uint8_t node = std::uint8_t(s.internalCount++);
    Impl::InternalNode& n = s.nodes[node];
    n = Impl::InternalNode{};
    s.SetNodeAddress(node, preferredAddress);
    n.bus = bus;
    n.claimCallback = callback;
    n.clientQueue = clientQueue;
    n.claimState = 1;
    ISONodeEntry& e = s.table[node];
    e = ISONodeEntry{};
    e.inUse = 1;
    e.address = preferredAddress;
    e.bus = bus;
    e.name = *name;
    m_access.SetTransmitEnabled(node, false);
    s.ReportNewDevice(bus);
    s.Kick();
    return node;
}

std::uint8_t IsoStack::AddSharedNode(const ISO_NAME* name, std::uint8_t bus, ISOAddressClaimProc callback,
                                     std::uint32_t clientQueue)
{
    if (!name || bus > 1)
        return ISO_NO_NODE;
    std::lock_guard lock(m_impl->stackLock);
    Impl& s = *m_impl;
    if (s.internalCount >= ISO_MAX_INTERNAL_NODES)
        return ISO_NO_NODE;
    std::uint8_t parent = ISO_NO_NODE;
    for (std::uint8_t i = 0; i < s.internalCount; ++i)
        if (s.table[i].bus == bus && !s.nodes[i].sharesAddress && ISONameEqual(s.table[i].name, *name)) {
            parent = i;
            break;
        }
    if (parent == ISO_NO_NODE)
        return ISO_NO_NODE;
    s.RegistrationsChanged();
    std::uint8_t node = std::uint8_t(s.internalCount++);
    Impl::InternalNode& n = s.nodes[node];
    n = Impl::InternalNode{};
    n.sharesAddress = true;
    n.parent = parent;
    n.bus = bus;
    n.claimCallback = callback;
    n.clientQueue = clientQueue;
    n.claimState = 8;
    n.claimTime = Now16();
    s.SetNodeAddress(node, s.nodes[parent].transmitAddress);
    ISONodeEntry& e = s.table[node];
    e.inUse = 1;
    e.address = s.nodes[parent].transmitAddress;
    e.bus = bus;
    e.flags = 0;
    e.name = *name;
    m_access.SetTransmitEnabled(node, false);
    s.Kick();
    return node;
}

std::uint32_t IsoStack::ReclaimAddress(std::uint8_t address, const ISO_NAME* name, std::uint8_t node)
{
    std::lock_guard lock(m_impl->stackLock);
    Impl& s = *m_impl;
    if (!s.ValidInternal(node) || address == ISO_GLOBAL_ADDRESS)
        return 1;
    if (address == ISO_NULL_ADDRESS) {
        if (!s.nodes[node].sharesAddress)
            s.SendClaimMomentarily(node);
        return 1;
    }
    auto give = [&](std::uint8_t i) {
        s.SetNodeAddress(i, address);
        if (name)
            s.table[i].name = *name;
    };
    give(node);
    for (std::uint8_t i = 0; i < s.internalCount; ++i)
        if (s.nodes[i].sharesAddress && s.nodes[i].parent == node)
            give(i);
    s.ReportNewDevice(s.table[node].bus);
    s.nodes[node].claimRequested = false;
    s.nodes[node].claimState = 1;
    s.Kick();
    return 0;
}

std::uint8_t IsoStack::GetNextFreeAddress(std::uint8_t start, std::uint8_t bus)
{
    std::lock_guard lock(m_impl->stackLock);
    std::uint8_t candidate = (start >= 132 && start <= 252) ? std::uint8_t(start + 1) : 132;
    std::uint8_t first = candidate;
    do {
        bool used = IsReserved(candidate);
        for (std::uint32_t i = 0; !used && i < m_impl->endIndex; ++i) {
            const ISONodeEntry& e = m_impl->table[i];
            used = e.inUse && e.bus == bus && e.address == candidate;
        }
        if (!used)
            return candidate;
        candidate = candidate >= 253 ? 132 : std::uint8_t(candidate + 1);
    } while (candidate != first);
    return ISO_NULL_ADDRESS;
}

std::uint32_t IsoStack::GetAddressClaimStatus(std::uint8_t node)
{
    std::lock_guard lock(m_impl->stackLock);
    return m_impl->ValidInternal(node) ? m_impl->ClaimStatus(node) : 0;
}

std::uint32_t IsoStack::NodeSharesAddress(std::uint8_t node)
{
    std::lock_guard lock(m_impl->stackLock);
    return node < ISO_MAX_INTERNAL_NODES && m_impl->nodes[node].sharesAddress ? 1 : 0;
}

std::uint32_t IsoStack::GetNumInternalNodes()
{
    std::lock_guard lock(m_impl->stackLock);
    return m_impl->internalCount;
}

std::uint32_t IsoStack::GetNumNodes()
{
    std::lock_guard lock(m_impl->stackLock);
    return m_impl->endIndex;
}

std::uint32_t IsoStack::GetNodeEntry(std::uint8_t node, ISONodeEntry* entry)
{
    std::lock_guard lock(m_impl->stackLock);
    bool valid = node < m_impl->internalCount || (node >= ISO_MAX_INTERNAL_NODES && node < m_impl->endIndex);
    if (!entry || !valid)
        return 1;
    *entry = m_impl->table[node];
    return 0;
}

std::uint8_t IsoStack::GetNodeAddress(std::uint8_t node)
{
    std::lock_guard lock(m_impl->stackLock);
    return node < ISO_NODE_TABLE_SIZE ? m_impl->table[node].address : ISO_NULL_ADDRESS;
}

std::uint8_t IsoStack::GetNodeBus(std::uint8_t node)
{
    std::lock_guard lock(m_impl->stackLock);
    return node < ISO_NODE_TABLE_SIZE ? m_impl->table[node].bus : 254;
}

std::uint32_t IsoStack::GetNodeNAME(std::uint8_t node, ISO_NAME* name)
{
    if (!name)
        return 1;
    std::lock_guard lock(m_impl->stackLock);
    if (node >= ISO_NODE_TABLE_SIZE) {
        std::memset(name->bytes, 0xFF, 8);
        return 1;
    }
    *name = m_impl->table[node].name;
    return 0;
}

std::uint32_t IsoStack::GetNodeFlags(std::uint8_t node)
{
    std::lock_guard lock(m_impl->stackLock);
    return node < ISO_NODE_TABLE_SIZE ? m_impl->table[node].flags : 0;
}

std::uint32_t IsoStack::SetNodeFlags(std::uint8_t node, std::uint32_t bits, std::uint32_t set)
{
    std::lock_guard lock(m_impl->stackLock);
    if (node >= ISO_NODE_TABLE_SIZE)
        return 1;
    if (set == 1)
        m_impl->table[node].flags |= bits;
    else
        m_impl->table[node].flags &= ~bits;
    return 0;
}

std::uint8_t IsoStack::FindNodeByAddress(std::uint8_t address, std::uint8_t bus, std::uint8_t start)
{
    // Rows without an address are nodes that left or lost it: nothing sent
    // from the null address is theirs.
    if (address == ISO_NULL_ADDRESS)
        return ISO_NO_NODE;
    std::lock_guard lock(m_impl->stackLock);
    for (std::uint32_t i = start; i < m_impl->endIndex; ++i) {
        const ISONodeEntry& e = m_impl->table[i];
        if (e.inUse && e.bus == bus && e.address == address)
            return std::uint8_t(i);
    }
    return ISO_NO_NODE;
}

std::uint8_t IsoStack::FindNodeByNAME(const ISO_NAME* name, const ISO_NAME* mask, std::uint8_t bus,
                                      std::uint8_t start)
{
    if (!name || !mask)
        return ISO_NO_NODE;
    std::lock_guard lock(m_impl->stackLock);
    for (std::uint32_t i = start; i < m_impl->endIndex; ++i) {
        const ISONodeEntry& e = m_impl->table[i];
        if (e.inUse && e.bus == bus && ISONameMatches(e.name, *name, *mask))
            return std::uint8_t(i);
    }
    return ISO_NO_NODE;
}

std::uint8_t IsoStack::GetNAMEByAddress(std::uint8_t address, std::uint8_t bus, ISO_NAME* name, std::uint8_t start)
{
    std::lock_guard lock(m_impl->stackLock);
    std::uint8_t i = FindNodeByAddress(address, bus, start);
    if (i != ISO_NO_NODE && name)
        *name = m_impl->table[i].name;
    return i;
}

std::uint8_t IsoStack::GetAddressByNAME(const ISO_NAME* name, const ISO_NAME* mask, std::uint8_t bus,
                                        std::uint8_t* address, std::uint8_t start)
{
    std::lock_guard lock(m_impl->stackLock);
    std::uint8_t i = FindNodeByNAME(name, mask, bus, start);
    if (i != ISO_NO_NODE && address)
        *address = m_impl->table[i].address;
    return i;
}

std::uint8_t IsoStack::CountNodesWithFunction(std::uint8_t function, std::uint8_t functionInstance, std::uint8_t bus)
{
    std::lock_guard lock(m_impl->stackLock);
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < m_impl->endIndex; ++i) {
        const ISONodeEntry& e = m_impl->table[i];
        if (!e.inUse || e.bus != bus)
            continue;
        if (i < ISO_MAX_INTERNAL_NODES && m_impl->nodes[i].sharesAddress)
            continue;
        ISONameFields f = ISODecodeNAME(e.name);
        if (f.function == function && f.functionInstance == functionInstance)
            ++count;
    }
    return count ? std::uint8_t(count) : ISO_NO_NODE;
}

std::uint32_t IsoStack::SendPGN(std::uint8_t priority, std::uint32_t pgn, std::uint8_t destination,
                                const std::uint8_t* data, std::uint32_t length, std::uint8_t node)
{
    if ((pgn & 0xFFFF) < 0xF000 && (pgn & 0xFF) != 0) {
        DebugPrintf("ISO: ERROR - invalid PGN (%04x) in ISOSendPGN\n", unsigned(pgn));
        return 1;
    }
    // An ETP sender supplies its data window by window, so it may pass none here.
    if (pgn > 0x3FFFF || (length && !data && length <= ISO_TP_MAX_SIZE))
        return 1;
    // The stack lock covers the node's address and bus as well as the
    // transmit itself, so a claim that moves the node cannot interleave.
    std::lock_guard lock(m_impl->stackLock);
    if (!m_impl->ValidInternal(node))
        return 1;
    if (length > 8) {
        int rc = m_impl->transport.Transmit(pgn, destination, data, length, m_impl->SessionNode(node), Now());
        m_impl->Kick();
        // A node asked for more broadcasts than it can have waiting: the
        // stack is sound, the asker will ask again.
        if (rc == ISO_TRANSPORT_BAM_QUEUE_FULL) {
            DebugPrintf("ISO: WARNING - broadcast of PGN 0x%04x dropped in ISOSendPGN: %u broadcasts of the node "
                        "already wait\n",
                        unsigned(pgn), unsigned(ISO_TRANSPORT_BAM_QUEUE));
            return 1;
        }
        if (rc != 0) {
            DebugPrintf("ISO: ERROR - byHWJ1939TPTransmitMultiPacket() failed in ISOSendPGN (rc=%d)\n", rc);
            return 1;
        }
        return 0;
    }
    std::uint32_t id = IsoBuildIdentifier(priority, pgn, destination, m_impl->nodes[node].transmitAddress);
    return m_access.Transmit(node, m_impl->table[node].bus, id, length, data) == 1 ? 0 : 1;
}

std::uint32_t IsoStack::SendRequestPGN(std::uint32_t pgn, std::uint8_t destination, std::uint8_t node)
{
    if (pgn > 0x3FFFF || ((pgn & 0xFFFF) < 0xF000 && (pgn & 0xFF) != 0))
        return 1;
    std::uint8_t data[3] = {std::uint8_t(pgn), std::uint8_t(pgn >> 8), std::uint8_t(pgn >> 16)};
    return SendPGN(6, ISO_PGN_REQUEST, destination, data, 3, node);
}

std::uint32_t IsoStack::RegisterRequestPGNCallback(std::uint32_t pgn, ISORequestPGNProc callback, std::uint8_t node)
{
    if ((pgn & 0xFFFF) < 0xF000 && (pgn & 0xFF) != 0)
        return 1;
    // Requests are matched on the stack task while clients register from
    // their own threads: the table is read and written under the stack lock.
    std::lock_guard lock(m_impl->stackLock);
    if (!m_impl->ValidInternal(node))
        return 1;
    Impl::InternalNode& n = m_impl->nodes[node];
    if (m_impl->ClaimStatus(node) != ISO_AC_SUCCESS && callback)
        DebugPrintf("ISO Usage Warning: Tried to register Request PGN callback (function=%p) before address claim "
                    "complete (%x).\n",
                    reinterpret_cast<void*>(callback), unsigned(m_impl->ClaimStatus(node)));
    if (!callback) {
        for (auto& r : n.requests)
            if (r.callback && r.pgn == pgn)
                r = Impl::RequestEntry{};
        return 0;
    }
    for (auto& r : n.requests)
        if (r.callback && r.pgn == pgn) {
            DebugPrintf("ISO Usage Error: Attempted to register new Request PGN callback (%p) for PGN %04x, but this "
                        "PGN is already registered to callback %p.\n",
                        reinterpret_cast<void*>(callback), unsigned(pgn), reinterpret_cast<void*>(r.callback));
            return 1;
        }
    for (auto& r : n.requests)
        if (!r.callback) {
            r.pgn = pgn;
            r.callback = callback;
            return 0;
        }
    DebugPrintf("ISO Usage Warning: ISORegisterRequestPGNCallback failed for hVirtualNode=%d, uPGN=%04x, "
                "lpISORequestPGNProc=%p.  Need to increase MAX_REQUEST_MESSAGES\n",
                int(node), unsigned(pgn), reinterpret_cast<void*>(callback));
    return 1;
}

std::uint32_t IsoStack::RegisterReceivePGN(std::uint32_t pgn, ISOReceivePGNProc callback, std::uint8_t node,
                                           std::uint32_t queue)
{
    std::lock_guard lock(m_impl->stackLock);
    if (!m_impl->ValidInternal(node))
        return 1;
    Impl::InternalNode& n = m_impl->nodes[node];
    if (n.registrationCount >= ISO_MAX_RECEIVE_REGISTRATIONS) {
        DebugPrintf("ISO: ERROR - scastReceivePGNList full, node:%d, pgn:0x%04x, callback=%p\n", int(node),
                    unsigned(pgn), reinterpret_cast<void*>(callback));
        return 1;
    }
    n.registrations[n.registrationCount++] = Impl::Registration{pgn, callback, node, queue};
    m_impl->RegistrationsChanged();
    return 0;
}

std::uint32_t IsoStack::UnregisterReceivePGN(std::uint32_t pgn, ISOReceivePGNProc callback, std::uint8_t node,
                                             std::uint32_t queue)
{
    std::lock_guard lock(m_impl->stackLock);
    if (m_impl->ValidInternal(node)) {
        Impl::InternalNode& n = m_impl->nodes[node];
        for (std::uint32_t i = 0; i < n.registrationCount; ++i) {
            const Impl::Registration& r = n.registrations[i];
            if (r.pgn == pgn && r.callback == callback && r.node == node && r.queue == queue) {
                for (std::uint32_t j = i; j + 1 < n.registrationCount; ++j)
                    n.registrations[j] = n.registrations[j + 1];
                --n.registrationCount;
                m_impl->RegistrationsChanged();
                return 0;
            }
        }
    }
    DebugPrintf("ISO: ERROR - callback not registered, node:%d, pgn:0x%04x, callback=%p\n", int(node), unsigned(pgn),
                reinterpret_cast<void*>(callback));
    return 1;
}

std::uint32_t IsoStack::RegisterReceivePGNCallback(std::uint32_t pgn, ISOReceivePGNProc callback, std::uint8_t node)
{
    std::lock_guard lock(m_impl->stackLock);
    if (!m_impl->ValidInternal(node))
        return 1;
    return RegisterReceivePGN(pgn, callback, node, m_impl->nodes[node].clientQueue);
}

std::uint32_t IsoStack::DivertTransport(std::uint32_t pgn, std::uint8_t source, std::uint8_t node, bool on)
{
    std::lock_guard lock(m_impl->stackLock);
    if (!m_impl->ValidInternal(node))
        return 1;
    return m_impl->divert.Watch(node, pgn, source, on) ? 0 : 1;
}

std::uint32_t IsoStack::UnregisterReceivePGNCallback(std::uint32_t pgn, ISOReceivePGNProc callback,
                                                     std::uint8_t node)
{
    std::lock_guard lock(m_impl->stackLock);
    if (!m_impl->ValidInternal(node))
        return 1;
    return UnregisterReceivePGN(pgn, callback, node, m_impl->nodes[node].clientQueue);
}

std::uint32_t IsoStack::RegisterTPStatusCallback(ISOTPStatusProc callback, std::uint8_t node)
{
    return SetNodeCallback(*m_impl, &Impl::InternalNode::tpStatus, callback, node, "TP status");
}

std::uint32_t IsoStack::RegisterMSTAConMgtCallback(ISOETPConnectionProc callback, std::uint8_t node)
{
    return SetNodeCallback(*m_impl, &Impl::InternalNode::conMgt, callback, node, "MSTAConMgt");
}

std::uint32_t IsoStack::SetMultiPacketReceiveLimit(std::uint32_t bytes, std::uint8_t node)
{
    std::lock_guard lock(m_impl->stackLock);
    if (!m_impl->ValidInternal(node))
        return 1;
    m_impl->nodes[node].receiveLimit = bytes;
    return 0;
}

std::uint32_t IsoStack::AcceptMultiPacketSession(std::uint32_t direction, std::uint32_t pgn,
                                                ISOETPDataProc callback, std::uint8_t peerAddress, std::uint8_t node)
{
    std::lock_guard lock(m_impl->stackLock);
    if (!m_impl->ValidInternal(node))
        return 1;
    return m_impl->transport.Accept(direction, pgn, callback, peerAddress, m_impl->SessionNode(node), Now());
}

std::uint32_t IsoStack::AckMultiPacketData(std::uint32_t direction, std::uint32_t pgn, std::uint32_t length,
                                          const std::uint8_t* data, std::uint8_t peerAddress, std::uint8_t node)
{
    std::uint32_t rc;
    {
        std::lock_guard lock(m_impl->stackLock);
        if (!m_impl->ValidInternal(node))
            return 1;
        rc = m_impl->transport.Ack(direction, pgn, length, data, peerAddress, m_impl->SessionNode(node), Now());
    }
    // Supplied data wait for the task's next pass to go out.
    m_impl->Kick();
    return rc;
}

std::uint32_t IsoStack::TransmitMultiPacket(std::uint32_t pgn, std::uint8_t destination, std::uint32_t length,
                                            const std::uint8_t* data, std::uint8_t node)
{
    std::lock_guard lock(m_impl->stackLock);
    if (!m_impl->ValidInternal(node) || (!data && length <= ISO_TP_MAX_SIZE))
        return 4;
    int rc = m_impl->transport.Transmit(pgn, destination, data, length, m_impl->SessionNode(node), Now());
    m_impl->Kick();
    return rc == ISO_TRANSPORT_BAM_QUEUE_FULL ? 4u : std::uint32_t(rc);
}

bool IsoStack::IsTransmitSessionActive(std::uint32_t pgn, std::uint8_t destination, std::uint8_t node)
{
    std::lock_guard lock(m_impl->stackLock);
    return m_impl->transport.IsTransmitActive(pgn, destination, m_impl->SessionNode(node));
}

bool IsoStack::ReserveBroadcast(std::uint8_t node)
{
    std::lock_guard lock(m_impl->stackLock);
    return m_impl->ValidInternal(node) && m_impl->transport.ReserveBroadcast(m_impl->SessionNode(node));
}

void IsoStack::ReleaseBroadcast(std::uint8_t node)
{
    std::lock_guard lock(m_impl->stackLock);
    if (!m_impl->ValidInternal(node))
        return;
    m_impl->transport.ReleaseBroadcast(m_impl->SessionNode(node));
    m_impl->Kick();
}

bool IsoStack::IsReceiveSessionActive(std::uint32_t pgn, std::uint8_t source, std::uint8_t node)
{
    std::lock_guard lock(m_impl->stackLock);
    return m_impl->transport.IsReceiveActive(pgn, source, m_impl->SessionNode(node));
}

void IsoStack::DumpNameTable()
{
    std::lock_guard lock(m_impl->stackLock);
    DebugPrintf("\nIdx Bus Addr   Arb Industry VehSysI VehSys Rsvd Func FuncI ECUI Manuf Identity Flags\n");
    for (std::uint32_t i = 0; i < m_impl->endIndex; ++i) {
        if (i == 0)
            DebugPrintf("    (Internal Addresses)\n");
        if (i == ISO_MAX_INTERNAL_NODES)
            DebugPrintf("    (External Addresses)\n");
        const ISONodeEntry& e = m_impl->table[i];
        if (!e.inUse)
            continue;
        bool shares = i < ISO_MAX_INTERNAL_NODES && m_impl->nodes[i].sharesAddress;
        ISONameFields f = ISODecodeNAME(e.name);
        DebugPrintf("%3d   %c 0x%02x%2s %3d %8d %7d %6d %4d %4d %5d %4d %5d %8d 0x%04x %s\n", int(i),
                    e.bus == 1 ? 'I' : 'V', unsigned(e.address), shares ? "-S" : "  ", int(f.selfConfigurable),
                    int(f.industryGroup), int(f.vehicleSystemInstance), int(f.vehicleSystem), int(f.reserved),
                    int(f.function), int(f.functionInstance), int(f.ecuInstance), int(f.manufacturerCode),
                    int(f.identityNumber), unsigned(e.flags), shares ? "(SHARES ADDR)" : "");
    }
}
