#pragma once

#include <array>
#include <cstdint>

#include "CANController/CANFrame.hpp"
#include "ISO11783/ISOClient.hpp"
#include "ISO11783/ISOStack.hpp"

// The transport protocols: TP (connection mode, up to 1785 bytes), BAM
// (broadcast, up to 1785 bytes) and ETP (extended, from 1786 bytes), both
// directions. The engine owns no thread and reads no clock: the stack feeds it
// received frames, client calls and the current time, and it sends through
// its host. So it runs frame by frame on a hand-held clock in its tests.

// The buffer pool, smallest first; a session takes the first free buffer that
// is large enough.
struct ISOTransportPoolClass {
    std::uint32_t size;
    std::uint32_t count;
};
inline constexpr std::array<ISOTransportPoolClass, 4> ISO_TRANSPORT_POOL = {{
    {72, 20},
    {144, 15},
    {576, 10},
    {ISO_TP_MAX_SIZE, 10},
}};
inline constexpr std::uint32_t ISO_TRANSPORT_POOL_BUFFERS = [] {
    std::uint32_t n = 0;
    for (const auto& c : ISO_TRANSPORT_POOL)
        n += c.count;
    return n;
}();
inline constexpr std::uint32_t ISO_TRANSPORT_POOL_BYTES = [] {
    std::uint32_t n = 0;
    for (const auto& c : ISO_TRANSPORT_POOL)
        n += c.size * c.count;
    return n;
}();
constexpr std::uint32_t ISO_TRANSPORT_TX_SESSIONS = 12;
// Broadcasts a node may have waiting while its previous one is being sent.
constexpr std::uint32_t ISO_TRANSPORT_BAM_QUEUE = 4;
// Transmit's answer when a node's broadcast queue is full (the stack's
// callers see it as 4).
constexpr int ISO_TRANSPORT_BAM_QUEUE_FULL = 5;
// How long the node's turn is kept for a layer that asked for it while it
// was taken (three of a diagnostic engine's cycles) before the broadcasts
// queued here go on.
constexpr std::uint32_t ISO_TRANSPORT_TURN_KEPT_MS = 150;
constexpr std::uint32_t ISO_TRANSPORT_RX_SESSIONS = 8;
// With the real-bus pacing, at most this many data frames per bus go out per
// pass of the stack task.
constexpr std::uint32_t ISO_TRANSPORT_PACED_FRAMES = 16;

enum class ISOTxState : std::uint8_t {
    Free = 0,
    Sending = 3,           // data in the buffer, or waiting for a clear to send
    WaitingForClient = 4,  // ETP: connection not accepted or window not supplied yet
};

enum class ISORxState : std::uint8_t {
    Free = 0,
    WaitingForData = 1,  // after the request to send, the announce or a clear to send
    Receiving = 2,
    WithClient = 5,      // ETP window handed to the client, waiting for its acknowledgement
};

// Reasons of the abort frame this engine sends.
enum class ISOAbortReason : std::uint8_t {
    AlreadyInSession = 1,  // also: all receive sessions busy, a clear to send while a window is sent
    NoResources = 2,
    Timeout = 3,
    BadSequence = 7,
    DuplicateSequence = 8,
    DpoPacketsBeyondCts = 11,
    DpoBadOffset = 12,
    Other = 250,  // a data packet cut short: no reason of its own in the standard's table
};

// What the engine needs from the stack around it. Every call is made under
// the stack lock.
class ISOTransportHost {
public:
    virtual ~ISOTransportHost() = default;
    // One 8-byte frame of the given transport PGN (0xEC00, 0xEB00, 0xC800,
    // 0xC700) from the node to the destination; the time (ms) at which it
    // was handed to the controller.
    virtual std::uint32_t SendTransportFrame(std::uint8_t node, std::uint8_t priority, std::uint32_t pgn,
                                             std::uint8_t destination, const std::uint8_t* bytes) = 0;
    // The node's bus (0 or 1; anything else sends nothing).
    virtual std::uint8_t NodeBus(std::uint8_t node) = 0;
    // Free slots of the bus's transmit queue.
    virtual std::uint32_t FreeTransmitSlots(std::uint8_t bus) = 0;
    // True when a broadcast of this PGN interests the node.
    virtual bool WantsBroadcast(std::uint8_t node, std::uint32_t pgn) = 0;
    virtual bool HasConnectionCallback(std::uint8_t node) = 0;
    // The largest message the node's client takes; a larger announce is
    // refused with an abort at once.
    virtual std::uint32_t ReceiveLimit(std::uint8_t /*node*/) { return ISO_ETP_MAX_SIZE; }

    virtual void TpStatus(std::uint8_t node, std::uint32_t direction, std::uint32_t pgn, bool failed) = 0;
    virtual void Connection(std::uint8_t node, std::uint32_t direction, std::uint32_t pgn, std::uint32_t size,
                            std::uint8_t peer) = 0;
    // An ETP window event to the session's data callback; false when the
    // node has no queue to take it.
    virtual bool WindowData(std::uint8_t node, ISOETPDataProc callback, std::uint32_t direction,
                            const std::uint8_t* buffer, const CANFrame& record, std::uint16_t window,
                            std::uint16_t windows, const std::uint8_t* data, std::uint32_t length) = 0;
    // A complete TP or BAM message for the node's receive registrations.
    virtual void Deliver(std::uint8_t node, const CANFrame& record, const std::uint8_t* data,
                         std::uint32_t length) = 0;
};

class ISOTransport {
public:
    enum class Pacing {
        RealBus,      // at most 16 data frames per bus and pass, passes 10 ms apart
        AsFastAsBus,  // as many as the transmit queue takes above its reserve
    };

    explicit ISOTransport(ISOTransportHost& host);
    ISOTransport(const ISOTransport&) = delete;
    ISOTransport& operator=(const ISOTransport&) = delete;

    // Frees every session and buffer; reserve is the number of transmit
    // slots per bus kept free for other traffic.
    void Reset(std::array<std::uint32_t, 2> reserve, Pacing pacing);

    // Sets up a TP, BAM or ETP session: 0; 1 no buffer; 2 a session to that
    // destination is active; 3 ETP without a connection callback; 4 length
    // or destination not allowed, or all transmit sessions busy. A broadcast
    // while the node's previous one is still being sent waits (its bytes
    // copied) and starts when that one ends; ISO_TRANSPORT_BAM_QUEUE_FULL
    // when ISO_TRANSPORT_BAM_QUEUE of them wait already.
    int Transmit(std::uint32_t pgn, std::uint8_t destination, const std::uint8_t* data, std::uint32_t length,
                 std::uint8_t node, std::uint32_t now);
    // A transport frame (0xEB, 0xC7, 0xEC, 0xC8) addressed to the node or to
    // global.
    void Receive(std::uint8_t node, const CANFrame& frame, std::uint32_t now);
    // Runs the time-outs and sends what the pacing allows.
    void Tick(std::uint32_t now);
    // Milliseconds from now until Tick has something to do (0: at once),
    // UINT32_MAX when nothing waits on time.
    std::uint32_t NextDeadline(std::uint32_t now) const;

    std::uint32_t Accept(std::uint32_t direction, std::uint32_t pgn, ISOETPDataProc callback, std::uint8_t peer,
                         std::uint8_t node, std::uint32_t now);
    std::uint32_t Ack(std::uint32_t direction, std::uint32_t pgn, std::uint32_t length, const std::uint8_t* data,
                      std::uint8_t peer, std::uint8_t node, std::uint32_t now);
    bool IsTransmitActive(std::uint32_t pgn, std::uint8_t destination, std::uint8_t node) const;
    // A layer that frames its own broadcasts for the node takes the node's
    // turn: a source may run one broadcast at a time, or a receiver mixes the
    // data packets of two. True when none of the node's runs or waits; the
    // node's broadcasts handed to Transmit then wait until the release. A
    // layer refused gets the turn next, before the broadcasts queued here,
    // so that a stream of them does not keep it waiting for ever.
    bool ReserveBroadcast(std::uint8_t node);
    void ReleaseBroadcast(std::uint8_t node);
    bool IsReceiveActive(std::uint32_t pgn, std::uint8_t source, std::uint8_t node) const;

    // The bus whose transmit queue had no room above its reserve for data
    // waiting to go (as fast as the bus allows), with the room wanted; -1
    // when none.
    int BusShortOfRoom(std::uint32_t* slots) const;

    // Buffers in use (every one comes back when its session ends).
    std::uint32_t BuffersInUse() const;

private:
    struct TxSession {
        ISOTxState state = ISOTxState::Free;
        std::uint8_t node = 0;
        std::uint8_t destination = 0;
        std::uint32_t pgn = 0;
        bool bam = false;
        bool etp = false;
        std::uint32_t totalSize = 0;
        std::uint32_t totalPackets = 0;  // TP/BAM
        std::uint32_t nextPacket = 1;    // TP/BAM: message packet; ETP: packet within the window
        std::uint32_t highestSent = 1;   // next packet never sent before (TP)
        std::uint32_t windowFirst = 1;
        std::uint32_t windowLeft = 0;    // packets still to send in the window
        std::uint32_t stamp = 0;         // time of the last step, the base of every timer
        bool hold = false;
        bool allSent = false;
        int buffer = -1;
        // ETP: the buffer holds message bytes [windowStart, windowStart +
        // bytesSupplied); the client has supplied the message up to there.
        std::uint32_t windowStart = 0;
        std::uint32_t windowBytes = 0;
        std::uint32_t bytesSupplied = 0;
        std::uint16_t windowCount = 0;
        bool accepted = false;
        ISOETPDataProc dataCallback = nullptr;
    };
    struct RxSession {
        ISORxState state = ISORxState::Free;
        std::uint8_t source = 0;
        std::uint8_t node = 0;
        bool bam = false;
        bool etp = false;
        std::uint32_t pgn = 0;
        std::uint32_t lastSequence = 0;
        std::uint32_t totalPackets = 0;  // TP: of the message; ETP: of the window
        std::uint32_t packetsBeforeCts = 0;
        std::uint32_t maxPerCts = 0;
        std::uint32_t bytesExpected = 0;  // in the buffer
        std::uint32_t bytesReceived = 0;
        std::uint32_t stamp = 0;
        int buffer = -1;
        std::uint32_t totalSize = 0;    // ETP
        std::uint32_t bytesToCome = 0;  // ETP: of the message after this window
        std::uint32_t nextCtsPacket = 1;
        std::uint32_t ctsPackets = 0;
        bool accepted = false;
        bool offsetSeen = false;
        std::uint16_t windowCount = 0;
        ISOETPDataProc dataCallback = nullptr;
        CANFrame record{};
    };
    struct PoolBuffer {
        std::uint8_t* data;
        std::uint32_t size;
        bool inUse;
    };

    // A broadcast waiting for its node's previous one: its bytes are in the
    // buffer.
    struct QueuedBam {
        std::uint32_t pgn = 0;
        std::uint32_t length = 0;
        int buffer = -1;
    };
    struct BamQueue {
        std::array<QueuedBam, ISO_TRANSPORT_BAM_QUEUE> entries{};
        std::uint32_t count = 0;
    };

    int TakeBuffer(std::uint32_t size);
    TxSession* FreeTxSession();
    // Sends the announce of a broadcast whose bytes are in the buffer.
    void StartBam(TxSession& t, std::uint8_t node, std::uint32_t pgn, int buffer, std::uint32_t length);
    void StartQueuedBam(std::uint8_t node);
    void GiveBuffer(int& index);
    std::uint8_t* BufferData(int index) { return m_pool[index].data; }
    // Returns the time the frame left.
    std::uint32_t Send(std::uint8_t node, bool etp, bool data, std::uint8_t destination, const std::uint8_t* bytes);
    void SendAbort(std::uint8_t node, bool etp, std::uint8_t destination, ISOAbortReason reason, std::uint32_t pgn);
    void EndTx(TxSession& t, bool report, bool failed);
    void EndRx(RxSession& r, bool report);
    void AbortRx(RxSession& r, ISOAbortReason reason);
    void HandleCts(std::uint8_t node, const CANFrame& frame, bool etp, std::uint32_t now);
    bool StartEtpWindow(TxSession& t, std::uint32_t packet, std::uint32_t asked);
    void HandleRequestToSend(std::uint8_t node, const CANFrame& frame, bool etp, bool bam, std::uint32_t now);
    void HandleDataPacketOffset(std::uint8_t node, const CANFrame& frame, std::uint32_t now);
    void HandleData(std::uint8_t node, const CANFrame& frame, bool etp, std::uint32_t now);
    void HandleEndOfMessage(std::uint8_t node, const CANFrame& frame);
    void HandleAbort(std::uint8_t node, const CANFrame& frame);
    void SendEtpCts(RxSession& r, std::uint32_t now);
    void RequestWindowData(TxSession& t);
    // Returns the time the packet left.
    std::uint32_t SendNextPacket(TxSession& t);
    void ReceiveTimers(std::uint32_t now);
    void SendData(std::uint32_t now);
    static std::uint16_t Windows(std::uint16_t count, bool more);

    ISOTransportHost& m_host;
    Pacing m_pacing = Pacing::RealBus;
    std::array<std::uint32_t, 2> m_reserve = {16, 16};
    std::uint32_t m_lastPacedSend = 0;
    bool m_shortOfRoom[2] = {false, false};
    TxSession m_tx[ISO_TRANSPORT_TX_SESSIONS];
    RxSession m_rx[ISO_TRANSPORT_RX_SESSIONS];
    PoolBuffer m_pool[ISO_TRANSPORT_POOL_BUFFERS];
    std::uint8_t m_poolMemory[ISO_TRANSPORT_POOL_BYTES];
    bool m_bamInProgress[ISO_MAX_INTERNAL_NODES] = {};
    BamQueue m_bamQueue[ISO_MAX_INTERNAL_NODES] = {};
    // The turn after the running broadcast, asked for by a layer (waiting),
    // then kept for it (kept, since keptAt once a tick saw it).
    struct TurnForLayer {
        bool waiting = false;
        bool kept = false;
        bool stamped = false;
        std::uint32_t keptAt = 0;
    };
    TurnForLayer m_turnForLayer[ISO_MAX_INTERNAL_NODES] = {};
};
