#include "ISO11783/ISOTransport.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

#include "OSWrapper/DebugPrint.hpp"

namespace {

constexpr std::uint8_t TP_RTS = 16;
constexpr std::uint8_t TP_CTS = 17;
constexpr std::uint8_t TP_EOMA = 19;
constexpr std::uint8_t TP_BAM = 32;
constexpr std::uint8_t ETP_RTS = 20;
constexpr std::uint8_t ETP_CTS = 21;
constexpr std::uint8_t ETP_DPO = 22;
constexpr std::uint8_t ETP_EOMA = 23;
constexpr std::uint8_t ABORT = 255;

constexpr std::uint32_t NO_DEADLINE = std::numeric_limits<std::uint32_t>::max();

std::uint32_t PgnOf(const CANFrame& f)
{
    return (std::uint32_t(f.data[5]) | std::uint32_t(f.data[6]) << 8 | std::uint32_t(f.data[7]) << 16) & 0x3FFFF;
}

void PutPgn(std::uint8_t* b, std::uint32_t pgn)
{
    b[5] = std::uint8_t(pgn);
    b[6] = std::uint8_t(pgn >> 8);
    b[7] = std::uint8_t(pgn >> 16);
}

std::uint32_t Packets(std::uint32_t bytes)
{
    return (bytes + 6) / 7;
}

// Milliseconds since a session's time stamp; a stamp "in the future" (set by
// a client thread just after the pass read the clock) counts as no time.
std::uint32_t Since(std::uint32_t now, std::uint32_t stamp)
{
    std::int32_t d = std::int32_t(now - stamp);
    return d < 0 ? 0 : std::uint32_t(d);
}

// Time until a limit measured from stamp is exceeded (strictly: limit + 1).
std::uint32_t Until(std::uint32_t now, std::uint32_t stamp, std::uint32_t limit)
{
    std::uint32_t since = Since(now, stamp);
    return since > limit ? 0 : limit + 1 - since;
}

}  // namespace

ISOTransport::ISOTransport(ISOTransportHost& host) : m_host(host)
{
    Reset({16, 16}, Pacing::RealBus);
}

void ISOTransport::Reset(std::array<std::uint32_t, 2> reserve, Pacing pacing)
{
    for (auto& t : m_tx)
        t = TxSession{};
    for (auto& r : m_rx)
        r = RxSession{};
    std::uint32_t offset = 0;
    std::uint32_t i = 0;
    for (const auto& c : ISO_TRANSPORT_POOL)
        for (std::uint32_t n = 0; n < c.count; ++n, ++i) {
            m_pool[i] = PoolBuffer{m_poolMemory + offset, c.size, false};
            offset += c.size;
        }
    for (auto& b : m_bamInProgress)
        b = false;
    for (auto& q : m_bamQueue)
        q = BamQueue{};
    for (auto& l : m_turnForLayer)
        l = TurnForLayer{};
    m_reserve = reserve;
    m_pacing = pacing;
    m_shortOfRoom[0] = m_shortOfRoom[1] = false;
}

std::uint32_t ISOTransport::BuffersInUse() const
{
    std::uint32_t n = 0;
    for (const auto& b : m_pool)
        n += b.inUse ? 1 : 0;
    return n;
}

int ISOTransport::TakeBuffer(std::uint32_t size)
{
    for (std::uint32_t i = 0; i < ISO_TRANSPORT_POOL_BUFFERS; ++i)
        if (!m_pool[i].inUse && m_pool[i].size >= size) {
            m_pool[i].inUse = true;
            return int(i);
        }
    return -1;
}

void ISOTransport::GiveBuffer(int& index)
{
    if (index >= 0 && std::uint32_t(index) < ISO_TRANSPORT_POOL_BUFFERS)
        m_pool[index].inUse = false;
    index = -1;
}

std::uint32_t ISOTransport::Send(std::uint8_t node, bool etp, bool data, std::uint8_t destination,
                                 const std::uint8_t* bytes)
{
    std::uint32_t pgn = etp ? (data ? 0xC700 : 0xC800) : (data ? 0xEB00 : 0xEC00);
    return m_host.SendTransportFrame(node, etp ? 6 : 7, pgn, destination, bytes);
}

void ISOTransport::SendAbort(std::uint8_t node, bool etp, std::uint8_t destination, ISOAbortReason reason,
                             std::uint32_t pgn)
{
    std::uint8_t b[8] = {ABORT, std::uint8_t(reason), 0xFF, 0xFF, 0xFF, 0, 0, 0};
    PutPgn(b, pgn);
    Send(node, etp, false, destination, b);
}

void ISOTransport::EndTx(TxSession& t, bool report, bool failed)
{
    GiveBuffer(t.buffer);
    const bool bam = t.bam && t.node < ISO_MAX_INTERNAL_NODES;
    if (bam)
        m_bamInProgress[t.node] = false;
    std::uint8_t node = t.node;
    std::uint32_t pgn = t.pgn;
    t = TxSession{};
    if (report)
        m_host.TpStatus(node, ISO_DIRECTION_TRANSMIT, pgn, failed);
    if (bam)
        StartQueuedBam(node);
}

ISOTransport::TxSession* ISOTransport::FreeTxSession()
{
    for (auto& s : m_tx)
        if (s.state == ISOTxState::Free)
            return &s;
    return nullptr;
}

void ISOTransport::StartQueuedBam(std::uint8_t node)
{
    BamQueue& queue = m_bamQueue[node];
    if (m_bamInProgress[node])
        return;
    TurnForLayer& layer = m_turnForLayer[node];
    if (layer.waiting) {
        layer = TurnForLayer{};
        layer.kept = true;
        m_bamInProgress[node] = true;
        return;
    }
    if (queue.count == 0)
        return;
    // The session of the broadcast that just ended is free, so there is one.
    TxSession* t = FreeTxSession();
    if (!t)
        return;
    const QueuedBam next = queue.entries[0];
    std::copy(queue.entries.begin() + 1, queue.entries.begin() + queue.count, queue.entries.begin());
    queue.entries[--queue.count] = QueuedBam{};
    StartBam(*t, node, next.pgn, next.buffer, next.length);
}

bool ISOTransport::ReserveBroadcast(std::uint8_t node)
{
    if (node >= ISO_MAX_INTERNAL_NODES)
        return false;
    TurnForLayer& layer = m_turnForLayer[node];
    if (layer.kept) {
        layer = TurnForLayer{};
        return true;  // the turn is the node's already
    }
    if (m_bamInProgress[node] || m_bamQueue[node].count != 0) {
        layer.waiting = true;
        return false;
    }
    m_bamInProgress[node] = true;
    return true;
}

void ISOTransport::ReleaseBroadcast(std::uint8_t node)
{
    if (node >= ISO_MAX_INTERNAL_NODES)
        return;
    for (const auto& t : m_tx)
        if (t.state != ISOTxState::Free && t.bam && t.node == node)
            return;  // not the reservation's turn: one of the node's own runs
    m_bamInProgress[node] = false;
    StartQueuedBam(node);
}

void ISOTransport::StartBam(TxSession& t, std::uint8_t node, std::uint32_t pgn, int buffer, std::uint32_t length)
{
    t = TxSession{};
    t.node = node;
    t.destination = ISO_GLOBAL_ADDRESS;
    t.pgn = pgn;
    t.bam = true;
    t.totalSize = length;
    t.buffer = buffer;
    t.state = ISOTxState::Sending;
    t.totalPackets = Packets(length);
    std::uint8_t b[8] = {TP_BAM, std::uint8_t(length), std::uint8_t(length >> 8), std::uint8_t(t.totalPackets),
                         0xFF, 0, 0, 0};
    PutPgn(b, pgn);
    m_bamInProgress[node] = true;
    // A broadcast's packets are spaced from the moment each frame left, not
    // from when its pass began.
    t.stamp = Send(node, false, false, ISO_GLOBAL_ADDRESS, b);
}

void ISOTransport::EndRx(RxSession& r, bool report)
{
    GiveBuffer(r.buffer);
    std::uint8_t node = r.node;
    std::uint32_t pgn = r.pgn;
    r = RxSession{};
    if (report)
        m_host.TpStatus(node, ISO_DIRECTION_RECEIVE, pgn, true);
}

// Ends a receive session on a fault of the sender: a directed one is told
// with an abort and reported to the client; a broadcast one ends silently.
void ISOTransport::AbortRx(RxSession& r, ISOAbortReason reason)
{
    if (!r.bam)
        SendAbort(r.node, r.etp, r.source, reason, r.pgn);
    EndRx(r, !r.bam);
}

std::uint16_t ISOTransport::Windows(std::uint16_t count, bool more)
{
    return more && count < 0xFFFF ? std::uint16_t(count + 1) : count;
}

int ISOTransport::Transmit(std::uint32_t pgn, std::uint8_t destination, const std::uint8_t* data,
                           std::uint32_t length, std::uint8_t node, std::uint32_t now)
{
    const bool bam = destination == ISO_GLOBAL_ADDRESS;
    const bool etp = length > ISO_TP_MAX_SIZE;
    if (node >= ISO_MAX_INTERNAL_NODES || length < 9 || length > ISO_ETP_MAX_SIZE || (etp && bam) ||
        (bam && !data))
        return 4;
    if (bam && m_bamInProgress[node]) {
        BamQueue& queue = m_bamQueue[node];
        if (queue.count == ISO_TRANSPORT_BAM_QUEUE)
            return ISO_TRANSPORT_BAM_QUEUE_FULL;
        const int buffer = TakeBuffer(length);
        if (buffer < 0)
            return 1;
        std::memcpy(BufferData(buffer), data, length);
        queue.entries[queue.count++] = QueuedBam{pgn, length, buffer};
        return 0;
    }
    if (!bam)
        for (auto& t : m_tx)
            if (t.state != ISOTxState::Free && !t.bam && t.node == node && t.destination == destination)
                return 2;
    TxSession* t = FreeTxSession();
    if (!t)
        return 4;
    if (etp && !m_host.HasConnectionCallback(node))
        return 3;
    if (!etp && !data)
        return 4;
    int buffer = TakeBuffer(etp ? ISO_TP_MAX_SIZE : length);
    if (buffer < 0)
        return 1;
    *t = TxSession{};
    t->node = node;
    t->destination = destination;
    t->pgn = pgn;
    t->bam = bam;
    t->etp = etp;
    t->totalSize = length;
    t->buffer = buffer;
    t->state = ISOTxState::Sending;
    t->stamp = now;
    if (etp) {
        t->state = ISOTxState::WaitingForClient;
        m_host.Connection(node, ISO_DIRECTION_TRANSMIT, pgn, length, destination);
        return 0;
    }
    std::memcpy(BufferData(buffer), data, length);
    if (bam) {
        StartBam(*t, node, pgn, buffer, length);
        return 0;
    }
    t->totalPackets = Packets(length);
    std::uint8_t b[8] = {TP_RTS, std::uint8_t(length), std::uint8_t(length >> 8), std::uint8_t(t->totalPackets),
                         std::uint8_t(t->totalPackets), 0, 0, 0};
    PutPgn(b, pgn);
    Send(node, false, false, destination, b);
    return 0;
}

std::uint32_t ISOTransport::SendNextPacket(TxSession& t)
{
    std::uint8_t b[8];
    std::memset(b, 0xFF, sizeof b);
    const std::uint8_t* buffer = BufferData(t.buffer);
    const std::uint32_t seq = t.nextPacket;
    const std::uint32_t offset = (seq - 1) * 7;
    const std::uint32_t end = t.etp ? t.windowBytes : t.totalSize;
    b[0] = std::uint8_t(seq);
    for (std::uint32_t i = 0; i < 7 && offset + i < end; ++i)
        b[1 + i] = buffer[offset + i];
    const std::uint32_t left = Send(t.node, t.etp, true, t.destination, b);
    ++t.nextPacket;
    if (!t.etp && t.nextPacket > t.highestSent)
        t.highestSent = t.nextPacket;
    if (t.windowLeft)
        --t.windowLeft;
    if (t.windowLeft == 0) {
        bool last = t.etp ? t.windowStart + t.windowBytes >= t.totalSize : t.nextPacket > t.totalPackets;
        if (last && !t.bam)
            t.allSent = true;
    }
    return left;
}

void ISOTransport::RequestWindowData(TxSession& t)
{
    if (!t.dataCallback)
        return;
    // The event asks for the bytes that follow what the client has supplied
    // so far: a client counts the bytes it supplies and needs nothing else.
    CANFrame record{};
    record.pgn = t.pgn;
    record.dataLength = t.windowBytes - t.bytesSupplied;
    record.pduSpecific = t.destination;
    record.bus = t.node;
    record.senderIndex = t.node;
    const bool more = t.windowStart + t.windowBytes < t.totalSize;
    m_host.WindowData(t.node, t.dataCallback, ISO_DIRECTION_TRANSMIT, BufferData(t.buffer), record, t.windowCount,
                     Windows(t.windowCount, more), nullptr, 0);
}

// Lays out the window a clear to send asks for. The client supplies the
// message in order, so a window can start anywhere in what the buffer still
// holds, up to the first byte not supplied yet; anything else cannot be sent
// right and is refused (false).
bool ISOTransport::StartEtpWindow(TxSession& t, std::uint32_t packet, std::uint32_t asked)
{
    if (packet < 1 || std::uint64_t(packet - 1) * 7 >= t.totalSize)
        return false;
    const std::uint32_t start = (packet - 1) * 7;
    const std::uint32_t supplied = t.windowStart + t.bytesSupplied;  // the client's position in the message
    if (start < t.windowStart || start > supplied)
        return false;
    const std::uint32_t bytes = std::min({t.totalSize - start, asked * 7, ISO_TP_MAX_SIZE});
    const std::uint32_t kept = supplied - start;
    std::uint8_t* buffer = BufferData(t.buffer);
    if (kept && start > t.windowStart)
        std::memmove(buffer, buffer + (start - t.windowStart), kept);
    if (start != t.windowStart || t.windowCount == 0)
        ++t.windowCount;
    t.windowStart = start;
    t.windowBytes = bytes;
    t.bytesSupplied = kept;
    const std::uint32_t packets = Packets(bytes);
    std::uint8_t b[8] = {ETP_DPO, std::uint8_t(packets), std::uint8_t(packet - 1), std::uint8_t((packet - 1) >> 8),
                         std::uint8_t((packet - 1) >> 16), 0, 0, 0};
    PutPgn(b, t.pgn);
    Send(t.node, true, false, t.destination, b);
    t.nextPacket = 1;
    t.windowLeft = packets;
    t.hold = false;
    t.allSent = false;
    if (t.bytesSupplied >= bytes) {
        t.state = ISOTxState::Sending;
    } else {
        t.state = ISOTxState::WaitingForClient;
        RequestWindowData(t);
    }
    return true;
}

void ISOTransport::HandleCts(std::uint8_t node, const CANFrame& frame, bool etp, std::uint32_t now)
{
    const std::uint32_t pgn = PgnOf(frame);
    TxSession* t = nullptr;
    for (auto& s : m_tx)
        if (s.state != ISOTxState::Free && !s.bam && s.etp == etp && s.node == node && s.pgn == pgn &&
            s.destination == frame.sourceAddress) {
            t = &s;
            break;
        }
    if (!t)
        return;
    if (t->etp && !t->accepted)
        return;
    t->stamp = now;
    const std::uint32_t asked = frame.data[1];
    const std::uint32_t packet =
        etp ? (std::uint32_t(frame.data[2]) | std::uint32_t(frame.data[3]) << 8 | std::uint32_t(frame.data[4]) << 16)
            : frame.data[2];
    const bool busy = t->windowLeft > 0 || t->state == ISOTxState::WaitingForClient;
    if (!busy && asked >= 1) {
        if (!etp && packet >= t->windowFirst && packet <= t->highestSent && packet <= t->totalPackets) {
            t->windowLeft = std::min(asked, t->totalPackets - packet + 1);
            t->nextPacket = packet;
            t->windowFirst = packet;
            t->hold = false;
            t->allSent = false;
            return;
        }
        if (etp && StartEtpWindow(*t, packet, asked))
            return;
    } else if (asked == 0) {
        t->hold = true;
        return;
    }
    DebugPrintf("ISO: TP ABORT - unexpected CTS while transmitting (PGN=0x%04x, addr=0x%02x)\n", unsigned(pgn),
                unsigned(frame.sourceAddress));
    SendAbort(node, etp, t->destination, ISOAbortReason::AlreadyInSession, pgn);
    EndTx(*t, false, true);
}

void ISOTransport::HandleRequestToSend(std::uint8_t node, const CANFrame& frame, bool etp, bool bam,
                                       std::uint32_t now)
{
    const std::uint32_t pgn = PgnOf(frame);
    const std::uint8_t source = frame.sourceAddress;
    const std::uint32_t size = etp ? (std::uint32_t(frame.data[1]) | std::uint32_t(frame.data[2]) << 8 |
                                      std::uint32_t(frame.data[3]) << 16 | std::uint32_t(frame.data[4]) << 24)
                                   : (std::uint32_t(frame.data[1]) | std::uint32_t(frame.data[2]) << 8);
    if (bam && !m_host.WantsBroadcast(node, pgn))
        return;
    for (auto& r : m_rx)
        if ((r.state == ISORxState::WaitingForData || r.state == ISORxState::Receiving) && r.bam == bam &&
            r.source == source && r.node == node) {
            if (!bam) {
                DebugPrintf("ISO: TP ABORT - duplicate requests for TP session with PGN=0x%04x\n", unsigned(pgn));
                SendAbort(node, etp, source, ISOAbortReason::AlreadyInSession, pgn);
            }
            return;
        }
    RxSession* r = nullptr;
    for (auto& s : m_rx)
        if (s.state == ISORxState::Free) {
            r = &s;
            break;
        }
    if (!r) {
        if (!bam) {
            DebugPrintf("ISO: TP ABORT - exceeded number of allowed simultaneous TP/BAM sessions\n");
            SendAbort(node, etp, source, ISOAbortReason::AlreadyInSession, pgn);
        }
        return;
    }
    // Sizes come from a stranger: a size the pool cannot hold (or one outside
    // the protocol's range) is refused before anything is taken.
    bool sizeOk = etp ? (size > ISO_TP_MAX_SIZE && size <= ISO_ETP_MAX_SIZE) : (size >= 1 && size <= ISO_TP_MAX_SIZE);
    // So is one above what the node's client takes: the sender hears so at
    // once instead of from its own time-out.
    sizeOk = sizeOk && size <= m_host.ReceiveLimit(node);
    int buffer = sizeOk ? TakeBuffer(etp ? ISO_TP_MAX_SIZE : size) : -1;
    if (buffer < 0) {
        if (!bam) {
            DebugPrintf("ISO: TP ABORT - not enough memory for requested TP session\n");
            SendAbort(node, etp, source, ISOAbortReason::NoResources, pgn);
        }
        return;
    }
    *r = RxSession{};
    r->state = ISORxState::WaitingForData;
    r->source = source;
    r->node = node;
    r->bam = bam;
    r->etp = etp;
    r->pgn = pgn;
    r->buffer = buffer;
    r->record = frame;
    r->stamp = now;
    if (etp) {
        r->totalSize = size;
        r->bytesToCome = size;
        r->totalPackets = 255;
        m_host.Connection(node, ISO_DIRECTION_RECEIVE, pgn, size, source);
        return;
    }
    // The packet count follows from the size; a different count in the
    // request cannot make the session write past its buffer.
    r->totalPackets = Packets(size);
    r->bytesExpected = size;
    r->maxPerCts = bam ? r->totalPackets : std::max<std::uint32_t>(1, std::min(frame.data[3], frame.data[4]));
    r->packetsBeforeCts = std::min(r->maxPerCts, r->totalPackets);
    if (!bam) {
        std::uint8_t b[8] = {TP_CTS, std::uint8_t(r->packetsBeforeCts), 1, 0xFF, 0xFF, 0, 0, 0};
        PutPgn(b, pgn);
        Send(node, false, false, source, b);
    }
}

void ISOTransport::SendEtpCts(RxSession& r, std::uint32_t now)
{
    const std::uint32_t received = r.totalSize - r.bytesToCome;
    const std::uint32_t packets = r.bytesToCome > 1784 ? 255 : Packets(r.bytesToCome);
    const std::uint32_t next = received / 7 + 1;
    std::uint8_t b[8] = {ETP_CTS, std::uint8_t(packets), std::uint8_t(next), std::uint8_t(next >> 8),
                         std::uint8_t(next >> 16), 0, 0, 0};
    PutPgn(b, r.pgn);
    Send(r.node, true, false, r.source, b);
    r.nextCtsPacket = next;
    r.ctsPackets = packets;
    r.offsetSeen = false;
    r.state = ISORxState::WaitingForData;
    r.stamp = now;
}

void ISOTransport::HandleDataPacketOffset(std::uint8_t node, const CANFrame& frame, std::uint32_t now)
{
    const std::uint32_t pgn = PgnOf(frame);
    for (auto& r : m_rx) {
        if (r.state != ISORxState::WaitingForData || !r.etp || !r.accepted || r.node != node ||
            r.source != frame.sourceAddress || r.pgn != pgn)
            continue;
        const std::uint32_t packets = frame.data[1];
        const std::uint32_t offset =
            std::uint32_t(frame.data[2]) | std::uint32_t(frame.data[3]) << 8 | std::uint32_t(frame.data[4]) << 16;
        if (packets == 0 || packets > r.ctsPackets || offset + 1 != r.nextCtsPacket) {
            const bool badCount = packets == 0 || packets > r.ctsPackets;
            DebugPrintf("ISO: TP ABORT - data packet offset does not fit the CTS in ETP session (PGN=0x%04x, "
                        "addr=0x%02x, packets=%d offset=%d)\n",
                        unsigned(pgn), unsigned(r.source), int(packets), int(offset));
            AbortRx(r, badCount ? ISOAbortReason::DpoPacketsBeyondCts : ISOAbortReason::DpoBadOffset);
            return;
        }
        r.totalPackets = r.packetsBeforeCts = r.maxPerCts = packets;
        r.bytesExpected = std::min(packets * 7, r.bytesToCome);
        r.bytesReceived = 0;
        r.stamp = now;
        r.lastSequence = 0;
        r.offsetSeen = true;
        return;
    }
}

void ISOTransport::HandleData(std::uint8_t node, const CANFrame& frame, bool etp, std::uint32_t now)
{
    const bool bamFrame = frame.pduSpecific == ISO_GLOBAL_ADDRESS;
    RxSession* r = nullptr;
    for (auto& s : m_rx)
        if ((s.state == ISORxState::WaitingForData || s.state == ISORxState::Receiving) && s.etp == etp &&
            s.node == node && s.source == frame.sourceAddress && s.bam == bamFrame) {
            r = &s;
            break;
        }
    if (!r || (etp && !r->offsetSeen))
        return;
    const std::uint32_t seq = frame.dataLength >= 1 ? frame.data[0] : 0;
    // A data packet always carries eight bytes; a shorter one would shift
    // every later byte of the message.
    if (frame.dataLength < 8) {
        if (!r->bam)
            DebugPrintf("ISO: TP ABORT - data packet of %d bytes in TP session for PGN=0x%04x, addr=0x%02x\n",
                        int(frame.dataLength), unsigned(r->pgn), unsigned(r->source));
        AbortRx(*r, ISOAbortReason::Other);
        return;
    }
    if (seq != r->lastSequence + 1 || seq > r->totalPackets) {
        if (!r->bam)
            DebugPrintf("ISO: TP ABORT - out of sequence in TP session for PGN=0x%04x, addr=0x%02x "
                        "(bySequenceNumber=%d expected=%d)\n",
                        unsigned(r->pgn), unsigned(r->source), int(seq), int(r->lastSequence + 1));
        AbortRx(*r, seq == r->lastSequence ? ISOAbortReason::DuplicateSequence : ISOAbortReason::BadSequence);
        return;
    }
    const std::uint32_t n = std::min<std::uint32_t>(7, r->bytesExpected - r->bytesReceived);
    std::memcpy(BufferData(r->buffer) + r->bytesReceived, frame.data + 1, n);
    r->bytesReceived += n;
    r->lastSequence = seq;
    r->stamp = now;
    if (r->bytesReceived >= r->bytesExpected) {
        if (etp) {
            r->bytesToCome -= r->bytesReceived;
            r->state = ISORxState::WithClient;
            ++r->windowCount;
            CANFrame record = r->record;
            record.pgn = r->pgn;
            record.dataLength = r->bytesReceived;
            record.bus = node;
            const std::uint8_t* data = BufferData(r->buffer);
            bool posted = r->dataCallback &&
                          m_host.WindowData(node, r->dataCallback, ISO_DIRECTION_RECEIVE, data, record, r->windowCount,
                                           Windows(r->windowCount, r->bytesToCome > 0), data, r->bytesReceived);
            // Nobody takes the windows: acknowledge them here so the session
            // neither stalls nor holds its buffer for good.
            if (!posted)
                Ack(ISO_DIRECTION_RECEIVE, r->pgn, r->bytesReceived, nullptr, r->source, node, now);
            return;
        }
        if (!r->bam) {
            std::uint8_t b[8] = {TP_EOMA, std::uint8_t(r->bytesExpected), std::uint8_t(r->bytesExpected >> 8),
                                 std::uint8_t(r->totalPackets), 0xFF, 0, 0, 0};
            PutPgn(b, r->pgn);
            Send(node, false, false, r->source, b);
        }
        CANFrame record = r->record;
        record.pgn = r->pgn;
        record.dataLength = r->bytesExpected;
        m_host.Deliver(node, record, BufferData(r->buffer), r->bytesExpected);
        EndRx(*r, false);
        return;
    }
    r->state = ISORxState::Receiving;
    if (!etp && !r->bam && --r->packetsBeforeCts == 0) {
        const std::uint32_t next = std::min(r->totalPackets - seq, r->maxPerCts);
        r->packetsBeforeCts = next;
        std::uint8_t b[8] = {TP_CTS, std::uint8_t(next), std::uint8_t(seq + 1), 0xFF, 0xFF, 0, 0, 0};
        PutPgn(b, r->pgn);
        Send(node, false, false, r->source, b);
    }
}

void ISOTransport::HandleEndOfMessage(std::uint8_t node, const CANFrame& frame)
{
    const std::uint32_t pgn = PgnOf(frame);
    for (auto& t : m_tx)
        if (t.state != ISOTxState::Free && !t.bam && t.node == node && t.pgn == pgn &&
            t.destination == frame.sourceAddress) {
            if (t.allSent)
                EndTx(t, true, false);
            return;
        }
}

void ISOTransport::HandleAbort(std::uint8_t node, const CANFrame& frame)
{
    const std::uint32_t pgn = PgnOf(frame);
    for (auto& r : m_rx)
        if (r.state != ISORxState::Free && !r.bam && r.node == node && r.source == frame.sourceAddress &&
            r.pgn == pgn) {
            EndRx(r, true);
            return;
        }
    for (auto& t : m_tx)
        if (t.state != ISOTxState::Free && !t.bam && t.node == node && t.destination == frame.sourceAddress &&
            t.pgn == pgn) {
            EndTx(t, true, true);
            return;
        }
}

void ISOTransport::Receive(std::uint8_t node, const CANFrame& frame, std::uint32_t now)
{
    // A node's own transport frames come back through the loop-back; they
    // are not for it.
    if (node >= ISO_MAX_INTERNAL_NODES || frame.senderIndex == node)
        return;
    const std::uint8_t pf = frame.pduFormat;
    if (pf == 0xEB || pf == 0xC7) {
        HandleData(node, frame, pf == 0xC7, now);
        return;
    }
    if ((pf != 0xEC && pf != 0xC8) || frame.dataLength < 8)
        return;
    const bool etp = pf == 0xC8;
    const bool toGlobal = frame.pduSpecific == ISO_GLOBAL_ADDRESS;
    switch (frame.data[0]) {
    case TP_RTS:
        if (!etp && !toGlobal)
            HandleRequestToSend(node, frame, false, false, now);
        break;
    case TP_BAM:
        if (!etp && toGlobal)
            HandleRequestToSend(node, frame, false, true, now);
        break;
    case ETP_RTS:
        if (etp && !toGlobal)
            HandleRequestToSend(node, frame, true, false, now);
        break;
    case TP_CTS:
    case ETP_CTS:
        if (etp != (frame.data[0] == ETP_CTS))
            break;
        HandleCts(node, frame, etp, now);
        if (m_pacing == Pacing::AsFastAsBus)
            SendData(now);
        break;
    case ETP_DPO:
        if (etp)
            HandleDataPacketOffset(node, frame, now);
        break;
    case TP_EOMA:
    case ETP_EOMA:
        HandleEndOfMessage(node, frame);
        break;
    case ABORT:
        HandleAbort(node, frame);
        break;
    default:
        break;
    }
}

void ISOTransport::ReceiveTimers(std::uint32_t now)
{
    for (auto& r : m_rx) {
        if (r.state != ISORxState::WaitingForData && r.state != ISORxState::Receiving)
            continue;
        const std::uint32_t since = Since(now, r.stamp);
        const char* text = nullptr;
        if (r.state == ISORxState::Receiving && since > ISO_TP_T1_MS)
            text = "ISO: TP ABORT - TP_T1_TIMEOUT exceeded in TP session (PGN=0x%04x, addr=0x%02x)\n";
        else if (r.state == ISORxState::WaitingForData && since > ISO_TP_T2_MS)
            text = "ISO: TP ABORT - TP_T2_TIMEOUT exceeded in TP session (PGN=0x%04x, addr=0x%02x)\n";
        if (!text)
            continue;
        DebugPrintf(text, unsigned(r.pgn), unsigned(r.source));
        AbortRx(r, ISOAbortReason::Timeout);
    }
}

void ISOTransport::SendData(std::uint32_t now)
{
    const bool paced = m_pacing == Pacing::RealBus;
    if (paced && Since(now, m_lastPacedSend) < ISO_STACK_PERIOD_MS)
        return;
    std::uint32_t sending[2] = {0, 0};
    for (auto& t : m_tx)
        if (t.state == ISOTxState::Sending && !t.bam && t.windowLeft > 0) {
            std::uint8_t bus = m_host.NodeBus(t.node);
            if (bus < 2)
                ++sending[bus];
        }
    if (!sending[0] && !sending[1]) {
        m_shortOfRoom[0] = m_shortOfRoom[1] = false;
        return;
    }
    std::uint32_t share[2] = {0, 0};
    for (std::uint8_t bus = 0; bus < 2; ++bus) {
        m_shortOfRoom[bus] = false;
        if (!sending[bus])
            continue;
        std::uint32_t free = m_host.FreeTransmitSlots(bus);
        if (free <= m_reserve[bus]) {
            m_shortOfRoom[bus] = !paced;
            continue;
        }
        std::uint32_t room = free - m_reserve[bus];
        if (paced)
            room = std::min(room, ISO_TRANSPORT_PACED_FRAMES);
        share[bus] = std::max<std::uint32_t>(1, room / sending[bus]);
    }
    for (auto& t : m_tx) {
        if (t.state != ISOTxState::Sending || t.bam || t.windowLeft == 0)
            continue;
        std::uint8_t bus = m_host.NodeBus(t.node);
        std::uint32_t allowed = bus < 2 ? share[bus] : 0;
        for (std::uint32_t k = 0; k < allowed && t.windowLeft > 0; ++k)
            SendNextPacket(t);
        if (allowed)
            t.stamp = now;
    }
    m_lastPacedSend = now;
}

void ISOTransport::Tick(std::uint32_t now)
{
    ReceiveTimers(now);
    SendData(now);
    for (std::uint8_t node = 0; node < ISO_MAX_INTERNAL_NODES; ++node) {
        TurnForLayer& layer = m_turnForLayer[node];
        if (!layer.kept)
            continue;
        if (!layer.stamped) {
            layer.stamped = true;
            layer.keptAt = now;
        } else if (Since(now, layer.keptAt) > ISO_TRANSPORT_TURN_KEPT_MS) {
            // The layer did not come for it.
            layer = TurnForLayer{};
            m_bamInProgress[node] = false;
            StartQueuedBam(node);
        }
    }
    for (auto& t : m_tx) {
        if (t.state == ISOTxState::Free)
            continue;
        const std::uint32_t since = Since(now, t.stamp);
        if (t.bam) {
            // The clock counts whole milliseconds: a difference of 50 may be
            // as little as 49.x ms of real time, so only 51 is enough.
            if (since > ISO_BAM_PACKET_GAP_MS) {
                t.windowLeft = 1;
                t.stamp = SendNextPacket(t);
                if (t.nextPacket > t.totalPackets)
                    EndTx(t, true, false);
            }
            continue;
        }
        if (t.state == ISOTxState::Sending && t.windowLeft > 0)
            continue;
        const char* text = nullptr;
        if (!t.allSent && t.hold && since > ISO_TP_T4_MS)
            text = "ISO: TP ABORT - TP_T4_TIMEOUT exceeded waiting for CTS (PGN=0x%04x, addr=0x%02x)\n";
        else if (!t.allSent && !t.hold && since > ISO_TP_T3_MS)
            text = "ISO: TP ABORT - TP_T3_TIMEOUT exceeded waiting for CTS (PGN=0x%04x, addr=0x%02x)\n";
        else if (t.allSent && since > ISO_TP_T3_MS)
            text = "ISO: TP ABORT - TP_T3_TIMEOUT exceeded waiting for EOM ACK (PGN=0x%04x, addr=0x%02x)\n";
        if (!text)
            continue;
        DebugPrintf(text, unsigned(t.pgn), unsigned(t.destination));
        SendAbort(t.node, t.etp, t.destination, ISOAbortReason::Timeout, t.pgn);
        EndTx(t, true, true);
    }
}

int ISOTransport::BusShortOfRoom(std::uint32_t* slots) const
{
    for (int bus = 0; bus < 2; ++bus)
        if (m_shortOfRoom[bus]) {
            *slots = m_reserve[bus] + 1;
            return bus;
        }
    return -1;
}

std::uint32_t ISOTransport::NextDeadline(std::uint32_t now) const
{
    std::uint32_t next = NO_DEADLINE;
    for (const auto& layer : m_turnForLayer)
        if (layer.kept)
            next = std::min(next, layer.stamped ? Until(now, layer.keptAt, ISO_TRANSPORT_TURN_KEPT_MS) : 0);
    for (const auto& r : m_rx) {
        if (r.state == ISORxState::Receiving)
            next = std::min(next, Until(now, r.stamp, ISO_TP_T1_MS));
        else if (r.state == ISORxState::WaitingForData)
            next = std::min(next, Until(now, r.stamp, ISO_TP_T2_MS));
    }
    for (const auto& t : m_tx) {
        if (t.state == ISOTxState::Free)
            continue;
        if (t.bam) {
            next = std::min(next, Until(now, t.stamp, ISO_BAM_PACKET_GAP_MS));
        } else if (t.state == ISOTxState::Sending && t.windowLeft > 0) {
            std::uint32_t since = Since(now, m_lastPacedSend);
            bool paced = m_pacing == Pacing::RealBus;
            next = std::min(next, !paced || since >= ISO_STACK_PERIOD_MS ? 0 : ISO_STACK_PERIOD_MS - since);
        } else {
            next = std::min(next, Until(now, t.stamp, t.hold && !t.allSent ? ISO_TP_T4_MS : ISO_TP_T3_MS));
        }
    }
    return next;
}

std::uint32_t ISOTransport::Accept(std::uint32_t direction, std::uint32_t pgn, ISOETPDataProc callback,
                                   std::uint8_t peer, std::uint8_t node, std::uint32_t now)
{
    if (direction == ISO_DIRECTION_TRANSMIT) {
        for (auto& t : m_tx)
            if (t.state == ISOTxState::WaitingForClient && t.etp && !t.accepted && t.node == node && t.pgn == pgn &&
                t.destination == peer) {
                t.dataCallback = callback;
                t.accepted = true;
                t.state = ISOTxState::Sending;  // nothing to send until the first clear to send
                t.stamp = now;
                std::uint8_t b[8] = {ETP_RTS,
                                     std::uint8_t(t.totalSize),
                                     std::uint8_t(t.totalSize >> 8),
                                     std::uint8_t(t.totalSize >> 16),
                                     std::uint8_t(t.totalSize >> 24),
                                     0,
                                     0,
                                     0};
                PutPgn(b, pgn);
                Send(node, true, false, peer, b);
                return 0;
            }
        return 1;
    }
    for (auto& r : m_rx)
        if (r.state == ISORxState::WaitingForData && r.etp && !r.accepted && r.node == node && r.pgn == pgn &&
            r.source == peer) {
            r.dataCallback = callback;
            r.accepted = true;
            SendEtpCts(r, now);
            return 0;
        }
    return 1;
}

std::uint32_t ISOTransport::Ack(std::uint32_t direction, std::uint32_t pgn, std::uint32_t length,
                                const std::uint8_t* data, std::uint8_t peer, std::uint8_t node, std::uint32_t now)
{
    if (direction == ISO_DIRECTION_TRANSMIT) {
        for (auto& t : m_tx)
            if (t.state == ISOTxState::WaitingForClient && t.etp && t.accepted && t.node == node && t.pgn == pgn &&
                t.destination == peer && t.windowBytes > 0) {
                const std::uint32_t n = std::min(length, t.windowBytes - t.bytesSupplied);
                if (n && !data)
                    return 1;
                if (n)
                    std::memcpy(BufferData(t.buffer) + t.bytesSupplied, data, n);
                t.bytesSupplied += n;
                t.stamp = now;
                if (t.bytesSupplied >= t.windowBytes) {
                    t.state = ISOTxState::Sending;
                    // Without pacing the window need not wait for a pass.
                    if (m_pacing == Pacing::AsFastAsBus)
                        SendData(now);
                }
                return 0;
            }
        return 1;
    }
    for (auto& r : m_rx)
        if (r.state == ISORxState::WithClient && r.etp && r.node == node && r.pgn == pgn && r.source == peer) {
            if (r.bytesToCome == 0) {
                std::uint8_t b[8] = {ETP_EOMA,
                                     std::uint8_t(r.totalSize),
                                     std::uint8_t(r.totalSize >> 8),
                                     std::uint8_t(r.totalSize >> 16),
                                     std::uint8_t(r.totalSize >> 24),
                                     0,
                                     0,
                                     0};
                PutPgn(b, pgn);
                Send(node, true, false, peer, b);
                EndRx(r, false);
            } else {
                SendEtpCts(r, now);
            }
            return 0;
        }
    return 1;
}

bool ISOTransport::IsTransmitActive(std::uint32_t pgn, std::uint8_t destination, std::uint8_t node) const
{
    for (const auto& t : m_tx)
        if (t.state != ISOTxState::Free && t.node == node && t.pgn == pgn && t.destination == destination)
            return true;
    return false;
}

bool ISOTransport::IsReceiveActive(std::uint32_t pgn, std::uint8_t source, std::uint8_t node) const
{
    for (const auto& r : m_rx)
        if (r.state != ISORxState::Free && r.node == node && r.pgn == pgn && r.source == source)
            return true;
    return false;
}
