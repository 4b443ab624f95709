#include <algorithm>
#include <cstring>

#include "ISO11783/ISOStackImpl.hpp"
#include "OSWrapper/DebugPrint.hpp"

// The transport protocols: TP (connection mode, up to 1785 bytes), BAM
// (broadcast, up to 1785 bytes) and ETP (extended, from 1786 bytes). Every
// function here runs under the stack lock.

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

constexpr std::uint8_t ABORT_BUSY = 1;
constexpr std::uint8_t ABORT_RESOURCES = 2;
constexpr std::uint8_t ABORT_TIMEOUT = 3;
// Standard reasons for an ETP data packet offset that does not fit the CTS.
constexpr std::uint8_t ABORT_DPO_PACKETS = 11;
constexpr std::uint8_t ABORT_DPO_OFFSET = 12;
constexpr std::uint8_t ABORT_SEQUENCE = 255;

constexpr std::uint32_t POOL_SIZES[] = {72, 144, 576, 1785};
constexpr std::uint32_t POOL_COUNTS[] = {20, 15, 10, 10};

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

std::uint16_t Age(std::uint16_t elapsed, std::uint16_t by)
{
    std::uint32_t v = std::uint32_t(elapsed) + by;
    return std::uint16_t(v > 0xFFFF ? 0xFFFF : v);
}

}  // namespace

void IsoStack::Impl::TransportInit()
{
    for (auto& t : tx)
        t = TxSession{};
    for (auto& r : rx)
        r = RxSession{};
    std::uint32_t offset = 0;
    int i = 0;
    for (int k = 0; k < 4; ++k)
        for (std::uint32_t n = 0; n < POOL_COUNTS[k]; ++n, ++i) {
            pool[i] = PoolBuffer{poolMemory + offset, POOL_SIZES[k], false};
            offset += POOL_SIZES[k];
        }
    for (auto& b : bamInProgress)
        b = false;
    activeTx = activeRx = 0;
    for (std::uint32_t bus = 0; bus < 2; ++bus)
        reserve[bus] = std::uint32_t(stack.access_.Driver().CANDrvTransmitCapacity(bus)) / 4;
}

int IsoStack::Impl::TakeBuffer(std::uint32_t size)
{
    for (int i = 0; i < POOL_BUFFERS; ++i)
        if (!pool[i].inUse && pool[i].size >= size) {
            pool[i].inUse = true;
            return i;
        }
    return -1;
}

void IsoStack::Impl::GiveBuffer(int& index)
{
    if (index >= 0 && index < POOL_BUFFERS)
        pool[index].inUse = false;
    index = -1;
}

std::uint8_t IsoStack::Impl::SessionNode(std::uint8_t node) const
{
    if (node < internalCount && nodes[node].sharesAddress && nodes[node].parent < internalCount)
        return nodes[node].parent;
    return node;
}

void IsoStack::Impl::SendTransportFrame(std::uint8_t node, bool etp, bool data, std::uint8_t destination,
                                        const std::uint8_t* bytes)
{
    std::uint32_t pgn = etp ? (data ? 0xC700 : 0xC800) : (data ? 0xEB00 : 0xEC00);
    std::uint8_t priority = etp ? 6 : 7;
    stack.access_.Transmit(node, table[node].bus,
                           IsoBuildIdentifier(priority, pgn, destination, nodes[node].transmitAddress), 8, bytes);
}

void IsoStack::Impl::SendAbort(std::uint8_t node, bool etp, std::uint8_t destination, std::uint8_t reason,
                               std::uint32_t pgn)
{
    std::uint8_t b[8] = {ABORT, reason, 0xFF, 0xFF, 0xFF, 0, 0, 0};
    PutPgn(b, pgn);
    SendTransportFrame(node, etp, false, destination, b);
}

void IsoStack::Impl::TpStatus(std::uint8_t node, std::uint32_t direction, std::uint32_t pgn, bool failed)
{
    InternalNode& n = nodes[node];
    if (n.tpStatus && n.clientQueue)
        ISOPostTPStatusEvent(n.tpStatus, direction, pgn, failed ? 1 : 0, n.clientQueue);
}

void IsoStack::Impl::ConnectionEvent(std::uint8_t node, std::uint32_t direction, std::uint32_t pgn,
                                     std::uint32_t size, std::uint8_t peer)
{
    InternalNode& n = nodes[node];
    if (n.conMgt && n.clientQueue)
        ISOPostETPConnectionEvent(n.conMgt, direction, pgn, size, peer, n.clientQueue);
}

void IsoStack::Impl::EndTx(TxSession& t, bool report, bool failed)
{
    GiveBuffer(t.buffer);
    if (t.bam && t.node < ISO_MAX_INTERNAL_NODES)
        bamInProgress[t.node] = false;
    std::uint8_t node = t.node;
    std::uint32_t pgn = t.pgn;
    t = TxSession{};
    if (activeTx)
        --activeTx;
    if (report)
        TpStatus(node, ISO_DIRECTION_TRANSMIT, pgn, failed);
}

void IsoStack::Impl::EndRx(RxSession& r, bool report)
{
    GiveBuffer(r.buffer);
    std::uint8_t node = r.node;
    std::uint32_t pgn = r.pgn;
    r = RxSession{};
    if (activeRx)
        --activeRx;
    if (report)
        TpStatus(node, ISO_DIRECTION_RECEIVE, pgn, true);
}

int IsoStack::Impl::TransportTransmit(std::uint8_t, std::uint32_t pgn, std::uint8_t destination,
                                      const std::uint8_t* data, std::uint32_t length, std::uint8_t node)
{
    node = SessionNode(node);
    const bool bam = destination == ISO_GLOBAL_ADDRESS;
    const bool etp = length > ISO_TP_MAX_SIZE;
    if (length < 9 || length > ISO_ETP_MAX_SIZE || (etp && bam) || (bam && bamInProgress[node]))
        return 4;
    if (!bam)
        for (auto& t : tx)
            if (t.state && !t.bam && t.node == node && t.destination == destination)
                return 2;
    TxSession* t = nullptr;
    for (auto& s : tx)
        if (!s.state) {
            t = &s;
            break;
        }
    if (!t)
        return 4;
    if (etp && !nodes[node].conMgt)
        return 3;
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
    t->state = 3;
    ++activeTx;
    if (etp) {
        t->numWindows = std::uint16_t(std::min<std::uint32_t>((length + ISO_TP_MAX_SIZE - 1) / ISO_TP_MAX_SIZE, 0xFFFF));
        t->state = 4;
        ConnectionEvent(node, ISO_DIRECTION_TRANSMIT, pgn, length, destination);
        return 0;
    }
    std::memcpy(BufferData(buffer), data, length);
    t->totalPackets = Packets(length);
    std::uint8_t b[8] = {bam ? TP_BAM : TP_RTS, std::uint8_t(length), std::uint8_t(length >> 8),
                         std::uint8_t(t->totalPackets), bam ? std::uint8_t(0xFF) : std::uint8_t(t->totalPackets),
                         0, 0, 0};
    PutPgn(b, pgn);
    if (bam)
        bamInProgress[node] = true;
    SendTransportFrame(node, false, false, destination, b);
    return 0;
}

void IsoStack::Impl::SendNextPacket(TxSession& t)
{
    std::uint8_t b[8];
    std::memset(b, 0xFF, sizeof b);
    const std::uint8_t* buffer = BufferData(t.buffer);
    std::uint32_t seq = t.nextPacket;
    std::uint32_t offset = (seq - 1) * 7;
    std::uint32_t end = t.etp ? t.windowBytes : t.totalSize;
    b[0] = std::uint8_t(seq);
    for (std::uint32_t i = 0; i < 7 && offset + i < end; ++i)
        b[1 + i] = buffer[offset + i];
    SendTransportFrame(t.node, t.etp, true, t.destination, b);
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
}

void IsoStack::Impl::RequestWindowData(TxSession& t)
{
    if (!t.dataCallback || !nodes[t.node].clientQueue)
        return;
    CANFrame record{};
    record.pgn = t.pgn;
    record.dataLength = t.windowBytes;
    record.sourceAddress = nodes[t.node].transmitAddress;
    record.pduSpecific = t.destination;
    record.bus = t.node;
    record.senderIndex = t.node;
    // The client fills the window with ISOAckMultiPacketData; the event only
    // tells it where in the message the window starts and how long it is.
    ISOPostETPDataEvent(t.dataCallback, ISO_DIRECTION_TRANSMIT, BufferData(t.buffer), record, t.windowCount,
                        t.numWindows, nullptr, 0, nodes[t.node].clientQueue);
}

void IsoStack::Impl::HandleCts(std::uint8_t node, const CANFrame& frame, bool etp)
{
    const std::uint32_t pgn = PgnOf(frame);
    TxSession* t = nullptr;
    for (auto& s : tx)
        if (s.state && !s.bam && s.etp == etp && s.node == node && s.pgn == pgn &&
            s.destination == frame.sourceAddress) {
            t = &s;
            break;
        }
    if (!t)
        return;
    if (t->etp && !t->accepted)
        return;
    t->elapsed = 0;
    const std::uint32_t asked = frame.data[1];
    const std::uint32_t packet =
        etp ? (std::uint32_t(frame.data[2]) | std::uint32_t(frame.data[3]) << 8 | std::uint32_t(frame.data[4]) << 16)
            : frame.data[2];
    bool waiting = t->windowLeft > 0 || t->state == 4;
    if (!waiting && asked >= 1) {
        if (!etp && packet >= t->windowFirst && packet <= t->highestSent && packet <= t->totalPackets) {
            t->windowLeft = std::min(asked, t->totalPackets - packet + 1);
            t->nextPacket = packet;
            t->windowFirst = packet;
            t->hold = false;
            t->allSent = false;
            return;
        }
        if (etp && packet >= 1 && std::uint64_t(packet - 1) * 7 < t->totalSize) {
            const std::uint32_t start = (packet - 1) * 7;
            const std::uint32_t bytes = std::min({t->totalSize - start, asked * 7, ISO_TP_MAX_SIZE});
            std::uint8_t* buffer = BufferData(t->buffer);
            bool inBuffer = start >= t->windowStart && start + bytes <= t->windowStart + t->bytesSupplied &&
                            t->bytesSupplied > 0;
            if (inBuffer) {
                // A repeated window is sent again from what the buffer holds.
                std::uint32_t shift = start - t->windowStart;
                std::memmove(buffer, buffer + shift, t->bytesSupplied - shift);
                t->bytesSupplied -= shift;
            } else {
                t->bytesSupplied = 0;
                ++t->windowCount;
            }
            t->windowStart = start;
            t->windowBytes = bytes;
            const std::uint32_t packets = Packets(bytes);
            std::uint8_t b[8] = {ETP_DPO, std::uint8_t(packets), std::uint8_t(packet - 1),
                                 std::uint8_t((packet - 1) >> 8), std::uint8_t((packet - 1) >> 16), 0, 0, 0};
            PutPgn(b, pgn);
            SendTransportFrame(node, true, false, t->destination, b);
            t->nextPacket = 1;
            t->windowLeft = packets;
            t->hold = false;
            t->allSent = false;
            if (t->bytesSupplied >= bytes) {
                t->state = 3;
            } else {
                t->state = 4;
                RequestWindowData(*t);
            }
            return;
        }
    } else if (asked == 0) {
        t->hold = true;
        return;
    }
    DebugPrintf("ISO: TP ABORT - unexpected CTS while transmitting (PGN=0x%04x, addr=0x%02x)\n", unsigned(pgn),
                unsigned(frame.sourceAddress));
    SendAbort(node, etp, t->destination, ABORT_BUSY, pgn);
    EndTx(*t, false, true);
}

void IsoStack::Impl::HandleRequestToSend(std::uint8_t node, const CANFrame& frame, bool etp, bool bam)
{
    const std::uint32_t pgn = PgnOf(frame);
    const std::uint8_t source = frame.sourceAddress;
    const std::uint32_t size = etp ? (std::uint32_t(frame.data[1]) | std::uint32_t(frame.data[2]) << 8 |
                                      std::uint32_t(frame.data[3]) << 16 | std::uint32_t(frame.data[4]) << 24)
                                   : (std::uint32_t(frame.data[1]) | std::uint32_t(frame.data[2]) << 8);
    if (bam) {
        bool registered = false;
        for (std::uint32_t i = 0; i < nodes[node].registrationCount; ++i)
            registered |= nodes[node].registrations[i].pgn == pgn;
        if (!registered)
            return;
    }
    for (auto& r : rx)
        if ((r.state == 1 || r.state == 2) && r.bam == bam && r.source == source && r.node == node) {
            if (!bam) {
                DebugPrintf("ISO: TP ABORT - duplicate requests for TP session with PGN=0x%04x\n", unsigned(pgn));
                SendAbort(node, etp, source, ABORT_BUSY, pgn);
            }
            return;
        }
    RxSession* r = nullptr;
    for (auto& s : rx)
        if (!s.state) {
            r = &s;
            break;
        }
    if (!r) {
        if (!bam) {
            DebugPrintf("ISO: TP ABORT - exceeded number of allowed simultaneous TP/BAM sessions\n");
            SendAbort(node, etp, source, ABORT_BUSY, pgn);
        }
        return;
    }
    // Sizes come from a stranger: a size the pool cannot hold (or one outside
    // the protocol's range) is refused before anything is taken.
    bool sizeOk = etp ? (size > ISO_TP_MAX_SIZE && size <= ISO_ETP_MAX_SIZE) : (size >= 1 && size <= ISO_TP_MAX_SIZE);
    int buffer = sizeOk ? TakeBuffer(etp ? ISO_TP_MAX_SIZE : size) : -1;
    if (buffer < 0) {
        if (!bam) {
            DebugPrintf("ISO: TP ABORT - not enough memory for requested TP session\n");
            SendAbort(node, etp, source, ABORT_RESOURCES, pgn);
        }
        return;
    }
    *r = RxSession{};
    r->state = 1;
    r->source = source;
    r->node = node;
    r->bam = bam;
    r->etp = etp;
    r->pgn = pgn;
    r->buffer = buffer;
    r->record = frame;
    ++activeRx;
    if (etp) {
        r->totalSize = size;
        r->bytesToCome = size;
        r->totalPackets = 255;
        r->numWindows = std::uint16_t(std::min<std::uint32_t>((size + ISO_TP_MAX_SIZE - 1) / ISO_TP_MAX_SIZE, 0xFFFF));
        ConnectionEvent(node, ISO_DIRECTION_RECEIVE, pgn, size, source);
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
        SendTransportFrame(node, false, false, source, b);
    }
}

void IsoStack::Impl::SendEtpCts(RxSession& r)
{
    const std::uint32_t received = r.totalSize - r.bytesToCome;
    const std::uint32_t packets = r.bytesToCome > 1784 ? 255 : Packets(r.bytesToCome);
    const std::uint32_t next = received / 7 + 1;
    std::uint8_t b[8] = {ETP_CTS, std::uint8_t(packets), std::uint8_t(next), std::uint8_t(next >> 8),
                         std::uint8_t(next >> 16), 0, 0, 0};
    PutPgn(b, r.pgn);
    SendTransportFrame(r.node, true, false, r.source, b);
    r.nextCtsPacket = next;
    r.ctsPackets = packets;
    r.offsetSeen = false;
    r.state = 1;
    r.elapsed = 0;
}

void IsoStack::Impl::HandleDataPacketOffset(std::uint8_t node, const CANFrame& frame)
{
    const std::uint32_t pgn = PgnOf(frame);
    for (auto& r : rx) {
        if (r.state != 1 || !r.etp || !r.accepted || r.node != node || r.source != frame.sourceAddress ||
            r.pgn != pgn)
            continue;
        const std::uint32_t packets = frame.data[1];
        const std::uint32_t offset =
            std::uint32_t(frame.data[2]) | std::uint32_t(frame.data[3]) << 8 | std::uint32_t(frame.data[4]) << 16;
        if (packets == 0 || packets > r.ctsPackets || offset + 1 != r.nextCtsPacket) {
            SendAbort(node, true, r.source, packets == 0 || packets > r.ctsPackets ? ABORT_DPO_PACKETS : ABORT_DPO_OFFSET,
                      pgn);
            EndRx(r, true);
            return;
        }
        r.totalPackets = r.packetsBeforeCts = r.maxPerCts = packets;
        r.packetOffset = offset;
        r.bytesExpected = std::min(packets * 7, r.bytesToCome);
        r.bytesReceived = 0;
        r.elapsed = 0;
        r.lastSequence = 0;
        r.offsetSeen = true;
        return;
    }
}

void IsoStack::Impl::DeliverMessage(RxSession& r)
{
    CANFrame record = r.record;
    record.pgn = r.pgn;
    record.dataLength = r.bytesExpected;
    const std::uint8_t* data = BufferData(r.buffer);
    for (std::uint8_t i = 0; i < internalCount; ++i) {
        if (i != r.node && !(nodes[i].sharesAddress && nodes[i].parent == r.node))
            continue;
        record.bus = i;
        InternalNode& n = nodes[i];
        for (std::uint32_t k = 0; k < n.registrationCount; ++k) {
            const Registration& reg = n.registrations[k];
            if (reg.pgn == r.pgn && reg.queue)
                ISOPostReceivePGNEvent(reg.callback, data, record, data, r.bytesExpected, reg.queue);
        }
    }
}

void IsoStack::Impl::HandleData(std::uint8_t node, const CANFrame& frame, bool etp)
{
    const bool bamFrame = frame.pduSpecific == ISO_GLOBAL_ADDRESS;
    RxSession* r = nullptr;
    for (auto& s : rx)
        if ((s.state == 1 || s.state == 2) && s.etp == etp && s.node == node && s.source == frame.sourceAddress &&
            s.bam == bamFrame) {
            r = &s;
            break;
        }
    if (!r || frame.dataLength < 1 || (etp && !r->offsetSeen))
        return;
    const std::uint32_t seq = frame.data[0];
    if (seq != r->lastSequence + 1 || seq > r->totalPackets) {
        if (!r->bam) {
            DebugPrintf("ISO: TP ABORT - out of sequence in TP session for PGN=0x%04x, addr=0x%02x "
                        "(bySequenceNumber=%d expected=%d)\n",
                        unsigned(r->pgn), unsigned(r->source), int(seq), int(r->lastSequence + 1));
            SendAbort(node, etp, r->source, ABORT_SEQUENCE, r->pgn);
        }
        EndRx(*r, !r->bam);
        return;
    }
    std::uint32_t n = std::min<std::uint32_t>({7, frame.dataLength - 1, r->bytesExpected - r->bytesReceived});
    std::memcpy(BufferData(r->buffer) + r->bytesReceived, frame.data + 1, n);
    r->bytesReceived += n;
    r->lastSequence = seq;
    r->elapsed = 0;
    if (r->bytesReceived >= r->bytesExpected) {
        if (etp) {
            r->bytesToCome -= r->bytesReceived;
            r->state = 5;
            ++r->windowCount;
            CANFrame record = r->record;
            record.pgn = r->pgn;
            record.dataLength = r->bytesReceived;
            record.bus = node;
            if (r->dataCallback && nodes[node].clientQueue) {
                ISOPostETPDataEvent(r->dataCallback, ISO_DIRECTION_RECEIVE, BufferData(r->buffer), record,
                                    r->windowCount, r->numWindows, BufferData(r->buffer), r->bytesReceived,
                                    nodes[node].clientQueue);
            } else {
                // Nobody takes the windows: acknowledge them here so the
                // session neither stalls nor holds its buffer for good.
                AckMultiPacketData(ISO_DIRECTION_RECEIVE, r->pgn, r->bytesReceived, nullptr, r->source, node);
            }
            return;
        }
        if (!r->bam) {
            std::uint8_t b[8] = {TP_EOMA, std::uint8_t(r->bytesExpected), std::uint8_t(r->bytesExpected >> 8),
                                 std::uint8_t(r->totalPackets), 0xFF, 0, 0, 0};
            PutPgn(b, r->pgn);
            SendTransportFrame(node, false, false, r->source, b);
        }
        r->state = 5;
        DeliverMessage(*r);
        EndRx(*r, false);
        return;
    }
    r->state = 2;
    if (!etp && !r->bam && --r->packetsBeforeCts == 0) {
        const std::uint32_t next = std::min(r->totalPackets - seq, r->maxPerCts);
        r->packetsBeforeCts = next;
        std::uint8_t b[8] = {TP_CTS, std::uint8_t(next), std::uint8_t(seq + 1), 0xFF, 0xFF, 0, 0, 0};
        PutPgn(b, r->pgn);
        SendTransportFrame(node, false, false, r->source, b);
    }
}

void IsoStack::Impl::HandleEndOfMessage(std::uint8_t node, const CANFrame& frame)
{
    const std::uint32_t pgn = PgnOf(frame);
    for (auto& t : tx)
        if (t.state && !t.bam && t.node == node && t.pgn == pgn && t.destination == frame.sourceAddress) {
            if (t.allSent)
                EndTx(t, true, false);
            return;
        }
}

void IsoStack::Impl::HandleAbort(std::uint8_t node, const CANFrame& frame, bool)
{
    const std::uint32_t pgn = PgnOf(frame);
    for (auto& r : rx)
        if (r.state && !r.bam && r.node == node && r.source == frame.sourceAddress && r.pgn == pgn) {
            EndRx(r, true);
            return;
        }
    for (auto& t : tx)
        if (t.state && !t.bam && t.node == node && t.destination == frame.sourceAddress && t.pgn == pgn) {
            EndTx(t, true, true);
            return;
        }
}

void IsoStack::Impl::TransportReceive(std::uint8_t node, const CANFrame& frame)
{
    // A node's own transport frames come back through the loop-back; they
    // are not for it.
    if (frame.senderIndex == node)
        return;
    const std::uint8_t pf = frame.pduFormat;
    if (pf == 0xEB || pf == 0xC7) {
        HandleData(node, frame, pf == 0xC7);
        return;
    }
    if (frame.dataLength < 8)
        return;
    const bool etp = pf == 0xC8;
    const bool toGlobal = frame.pduSpecific == ISO_GLOBAL_ADDRESS;
    switch (frame.data[0]) {
    case TP_RTS:
        if (!etp && !toGlobal)
            HandleRequestToSend(node, frame, false, false);
        break;
    case TP_BAM:
        if (!etp && toGlobal)
            HandleRequestToSend(node, frame, false, true);
        break;
    case ETP_RTS:
        if (etp && !toGlobal)
            HandleRequestToSend(node, frame, true, false);
        break;
    case TP_CTS:
        if (!etp)
            HandleCts(node, frame, false);
        break;
    case ETP_CTS:
        if (etp)
            HandleCts(node, frame, true);
        break;
    case ETP_DPO:
        if (etp)
            HandleDataPacketOffset(node, frame);
        break;
    case TP_EOMA:
    case ETP_EOMA:
        HandleEndOfMessage(node, frame);
        break;
    case ABORT:
        HandleAbort(node, frame, etp);
        break;
    default:
        break;
    }
}

void IsoStack::Impl::TransportTimers(std::uint16_t elapsedMs)
{
    std::lock_guard lock(stackLock);
    if (activeRx) {
        for (auto& r : rx) {
            if (r.state != 1 && r.state != 2)
                continue;
            r.elapsed = Age(r.elapsed, elapsedMs);
            const char* text = nullptr;
            if (r.state == 2 && r.elapsed > ISO_TP_T1_MS)
                text = "ISO: TP ABORT - TP_T1_TIMEOUT exceeded in TP session (PGN=0x%04x, addr=0x%02x)\n";
            else if (r.state == 1 && r.elapsed > ISO_TP_T2_MS)
                text = "ISO: TP ABORT - TP_T2_TIMEOUT exceeded in TP session (PGN=0x%04x, addr=0x%02x)\n";
            if (!text)
                continue;
            DebugPrintf(text, unsigned(r.pgn), unsigned(r.source));
            if (!r.bam)
                SendAbort(r.node, r.etp, r.source, ABORT_TIMEOUT, r.pgn);
            EndRx(r, !r.bam);
        }
    }
    if (!activeTx)
        return;
    std::uint32_t sending[2] = {0, 0};
    for (auto& t : tx)
        if (t.state == 3 && !t.bam && t.windowLeft > 0 && table[t.node].bus < 2)
            ++sending[table[t.node].bus];
    std::uint32_t share[2] = {0, 0};
    for (std::uint32_t bus = 0; bus < 2; ++bus) {
        if (!sending[bus])
            continue;
        std::uint32_t free = std::uint32_t(std::max(0, stack.access_.Driver().CANDrvFreeTransmitSlots(bus)));
        if (free > reserve[bus])
            share[bus] = std::min<std::uint32_t>(free - reserve[bus], 16) / sending[bus];
    }
    for (auto& t : tx) {
        if (!t.state)
            continue;
        t.elapsed = Age(t.elapsed, elapsedMs);
        if (t.bam) {
            if (t.elapsed >= ISO_BAM_PACKET_GAP_MS) {
                t.windowLeft = 1;
                SendNextPacket(t);
                t.elapsed = 0;
                if (t.nextPacket > t.totalPackets)
                    EndTx(t, true, false);
            }
            continue;
        }
        if (t.state == 3 && t.windowLeft > 0) {
            std::uint32_t allowed = table[t.node].bus < 2 ? share[table[t.node].bus] : 0;
            for (std::uint32_t k = 0; k < allowed && t.windowLeft > 0; ++k) {
                SendNextPacket(t);
                t.elapsed = 0;
            }
            continue;
        }
        const char* text = nullptr;
        if (!t.allSent && t.hold && t.elapsed > ISO_TP_T4_MS)
            text = "ISO: TP ABORT - TP_T4_TIMEOUT exceeded waiting for CTS (PGN=0x%04x, addr=0x%02x)\n";
        else if (!t.allSent && !t.hold && t.elapsed > ISO_TP_T3_MS)
            text = "ISO: TP ABORT - TP_T3_TIMEOUT exceeded waiting for CTS (PGN=0x%04x, addr=0x%02x)\n";
        else if (t.allSent && t.elapsed > ISO_TP_T3_MS)
            text = "ISO: TP ABORT - TP_T3_TIMEOUT exceeded waiting for EOM ACK (PGN=0x%04x, addr=0x%02x)\n";
        if (!text)
            continue;
        DebugPrintf(text, unsigned(t.pgn), unsigned(t.destination));
        SendAbort(t.node, t.etp, t.destination, ABORT_TIMEOUT, t.pgn);
        EndTx(t, true, true);
    }
}

std::uint32_t IsoStack::Impl::AcceptMultiPacketSession(std::uint32_t direction, std::uint32_t pgn,
                                                       ISOETPDataProc callback, std::uint8_t peer, std::uint8_t node)
{
    if (!ValidInternal(node))
        return 1;
    node = SessionNode(node);
    if (direction == ISO_DIRECTION_TRANSMIT) {
        for (auto& t : tx)
            if (t.state == 4 && t.etp && !t.accepted && t.node == node && t.pgn == pgn && t.destination == peer) {
                t.dataCallback = callback;
                t.accepted = true;
                t.state = 3;  // nothing to send until the first clear to send
                t.elapsed = 0;
                std::uint8_t b[8] = {ETP_RTS,
                                     std::uint8_t(t.totalSize),
                                     std::uint8_t(t.totalSize >> 8),
                                     std::uint8_t(t.totalSize >> 16),
                                     std::uint8_t(t.totalSize >> 24),
                                     0,
                                     0,
                                     0};
                PutPgn(b, pgn);
                SendTransportFrame(node, true, false, peer, b);
                return 0;
            }
        return 1;
    }
    for (auto& r : rx)
        if (r.state == 1 && r.etp && !r.accepted && r.node == node && r.pgn == pgn && r.source == peer) {
            r.dataCallback = callback;
            r.accepted = true;
            SendEtpCts(r);
            return 0;
        }
    return 1;
}

std::uint32_t IsoStack::Impl::AckMultiPacketData(std::uint32_t direction, std::uint32_t pgn, std::uint32_t length,
                                                 const std::uint8_t* data, std::uint8_t peer, std::uint8_t node)
{
    if (!ValidInternal(node))
        return 1;
    node = SessionNode(node);
    if (direction == ISO_DIRECTION_TRANSMIT) {
        for (auto& t : tx)
            if (t.state == 4 && t.etp && t.accepted && t.node == node && t.pgn == pgn && t.destination == peer &&
                t.windowBytes > 0) {
                std::uint32_t n = std::min(length, t.windowBytes - t.bytesSupplied);
                if (n && !data)
                    return 1;
                std::memcpy(BufferData(t.buffer) + t.bytesSupplied, data, n);
                t.bytesSupplied += n;
                if (t.bytesSupplied >= t.windowBytes)
                    t.state = 3;
                t.elapsed = 0;
                return 0;
            }
        return 1;
    }
    for (auto& r : rx)
        if (r.state == 5 && r.etp && r.node == node && r.pgn == pgn && r.source == peer) {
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
                SendTransportFrame(node, true, false, peer, b);
                EndRx(r, false);
            } else {
                SendEtpCts(r);
            }
            return 0;
        }
    return 1;
}

bool IsoStack::Impl::IsTransmitSessionActive(std::uint32_t pgn, std::uint8_t destination, std::uint8_t node)
{
    node = SessionNode(node);
    for (auto& t : tx)
        if ((t.state == 3 || t.state == 4) && t.node == node && t.pgn == pgn && t.destination == destination)
            return true;
    return false;
}

bool IsoStack::Impl::IsReceiveSessionActive(std::uint32_t pgn, std::uint8_t source, std::uint8_t node)
{
    node = SessionNode(node);
    for (auto& r : rx)
        if ((r.state == 1 || r.state == 2 || r.state == 5) && r.node == node && r.pgn == pgn && r.source == source)
            return true;
    return false;
}
