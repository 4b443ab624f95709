#pragma once

#include <array>
#include <atomic>
#include <cstdint>

// The layer between a diagnostic engine and its internal node of the ISO
// 11783 stack: frame pool, transmit ring with retries, receive and request
// registrations, the J1939 transport protocol (receiving in connection mode
// and by broadcast, sending by broadcast), acknowledgement and request
// frames, the node table of the bus and the three-letter names (TLA) of the
// controllers. One object per engine. It holds no thread and reads no clock:
// the stack's callbacks arrive through Receive and OnRequest, and the engine's
// task calls Cycle every DIAG_CYCLE_MS; the engine serialises those calls.

constexpr std::uint32_t DIAG_CYCLE_MS = 50;
constexpr std::uint32_t DIAG_MAX_MESSAGE = 1785;
constexpr std::uint32_t DIAG_FRAME_POOL = 15;
constexpr std::uint32_t DIAG_TX_QUEUE = 5;
constexpr std::uint32_t DIAG_TX_ATTEMPTS = 5;
constexpr std::uint32_t DIAG_SESSIONS = 10;
constexpr std::uint32_t DIAG_BUFFERS = 5;
constexpr std::uint32_t DIAG_RX_REGISTRATIONS = 32;
constexpr std::uint32_t DIAG_REQUEST_REGISTRATIONS = 10;
constexpr std::uint32_t DIAG_NODE_SLOTS = 255;
constexpr std::uint32_t DIAG_BAM_WINDOW = 140;  // 20 packets of 7 bytes
constexpr std::uint8_t DIAG_GLOBAL = 255;
constexpr std::uint8_t DIAG_NO_ADDRESS = 254;
constexpr std::uint8_t DIAG_NO_SLOT = 255;

// Rows of the parameter group table; registrations name a row.
enum class DiagPgn : std::uint8_t {
    DM16 = 0,
    DM15,
    DM14,
    DM13,
    Acknowledgement,
    Request,
    TpDt,
    TpCm,
    AddressClaimed,
    DM1,
    DM2,
    DM3,
    DM5,
    DM11,
    CommandedAddress,
    Tla,
    Last,
};
inline constexpr std::array<std::uint32_t, 17> DIAG_PGN_TABLE = {
    0xD700, 0xD800, 0xD900, 0xDF00, 0xE800, 0xEA00, 0xEB00, 0xEC00, 0xEE00,
    0xFECA, 0xFECB, 0xFECC, 0xFECE, 0xFED3, 0xFED8, 0xFF09, 0x0000,
};
constexpr std::uint32_t DiagPgnOf(DiagPgn row) { return DIAG_PGN_TABLE[std::size_t(row)]; }

// TP.CM control bytes.
enum class TpControl : std::uint8_t {
    Rts = 16,
    Cts = 17,
    EndOfMsgAck = 19,
    Bam = 32,
    Abort = 255,
};

// Control byte of the acknowledgement (ISO 11783-3, J1939-21).
enum class DiagAck : std::uint8_t {
    Positive = 0,
    Negative = 1,
    AccessDenied = 2,
    CannotRespond = 3,  // busy: the requester may ask again
};

// Abort reasons of the TP.CM abort frame this layer sends.
enum class TpAbortReason : std::uint8_t {
    AlreadyInSession = 1,
    NoResources = 2,  // also: an announced size above 1785 bytes
    Timeout = 3,
    BadSequence = 7,
    DuplicateSequence = 8,
    Other = 250,  // an announcement that makes no sense (no packets per CTS, a wrong packet count)
};

struct DiagFrame {
    std::uint8_t priority = 6;
    std::uint32_t pgn = 0;
    std::uint8_t destination = DIAG_GLOBAL;
    std::uint8_t length = 0;
    std::array<std::uint8_t, 8> data{};
};

struct DiagRxRecord {
    std::uint32_t pgn = 0;
    std::uint8_t source = 0;
    // The destination the frame carried (255 for a broadcast); it tells a
    // broadcast's data packets from a connection's.
    std::uint8_t destination = DIAG_GLOBAL;
    std::uint16_t length = 0;
    std::uint8_t node = 0;
    std::array<std::uint8_t, DIAG_MAX_MESSAGE> data{};
};

enum class DiagSessionState : std::uint8_t {
    Free = 0,
    NewSending = 1,
    SendingReady = 2,
    Finished = 5,
    Failed = 6,
    SlotOpen = 7,
    Receiving = 8,
    Received = 9,
    ClosedNoData = 10,
};
enum class DiagSessionMode : std::uint8_t { WaitingForAnnouncement, Connection, Broadcast };
enum class TpProtocolState : std::uint8_t { Idle, Close, SendCts, WaitForData, SendEndOfMsgAck };

class DiagTransport;
struct DiagSession;
using DiagSessionDone = void (*)(void* user, DiagSession& session);

struct DiagSession {
    std::uint32_t pgn = 0;
    std::uint16_t size = 0;
    DiagSessionState state = DiagSessionState::Free;
    std::uint8_t block = 0;
    std::uint8_t peer = DIAG_GLOBAL;  // destination when sending, expected sender when receiving
    DiagSessionMode mode = DiagSessionMode::WaitingForAnnouncement;
    DiagSessionDone done = nullptr;
    void* user = nullptr;
    std::uint8_t* buffer = nullptr;
    std::uint8_t node = 0;
    bool broadcastSender = false;

    // Protocol record of a receiving session.
    TpProtocolState protocol = TpProtocolState::Idle;
    std::uint8_t totalPackets = 0;
    std::uint8_t maxPerCts = 0;
    std::uint8_t lastSequence = 0;
    std::uint8_t windowRequested = 0;
    std::uint8_t windowReceived = 0;
    bool sendAbort = false;
    TpAbortReason abortReason = TpAbortReason::Other;
    bool dataArrived = false;
    std::uint32_t timerMs = 0;
};

enum class DiagBamState : std::uint8_t { Idle, Sending, WindowExhausted, Finished, Failed };
struct DiagBroadcastSender;
using DiagBroadcastDone = void (*)(void* user, DiagBroadcastSender& sender, DiagBamState state);

struct DiagBroadcastSender {
    std::uint32_t pgn = 0;
    std::uint16_t size = 0;
    // The owner fills it with message bytes [block * 140, block * 140 + 140).
    std::array<std::uint8_t, DIAG_BAM_WINDOW> window{};
    std::uint8_t totalPackets = 0;
    std::uint8_t nextSequence = 0;
    std::uint8_t block = 0;
    DiagBamState state = DiagBamState::Idle;
    DiagFrame pending{};
    bool queued = false;
    bool sent = false;
    std::uint8_t waits = 0;
    std::uint8_t retries = 0;
    DiagBroadcastDone done = nullptr;
    void* user = nullptr;
};

// A node as the stack's claimed-node list shows it.
struct DiagClaimedNode {
    std::uint8_t address = DIAG_NO_ADDRESS;
    std::uint8_t bus = 0;
    std::array<std::uint8_t, 8> name{};
    bool internal = false;
};

// The stack calls of the instance's internal node.
class DiagStackPort {
public:
    virtual ~DiagStackPort() = default;
    // 0 when the stack took the message; over 8 bytes it goes through the
    // stack's own transport protocol.
    virtual int SendPGN(std::uint8_t priority, std::uint32_t pgn, std::uint8_t destination,
                        const std::uint8_t* data, std::uint32_t length) = 0;
    virtual int RegisterReceive(std::uint32_t pgn) = 0;
    virtual void UnregisterReceive(std::uint32_t pgn) = 0;
    virtual int RegisterRequest(std::uint32_t pgn) = 0;
    virtual void UnregisterRequest(std::uint32_t pgn) = 0;
    // Fills out with up to max claimed nodes; returns how many.
    virtual std::uint32_t ClaimedNodes(DiagClaimedNode* out, std::uint32_t max) = 0;
    virtual bool TransferInProgress(std::uint32_t pgn, std::uint8_t address) = 0;
    // The layer has a receive slot open (on) or closed for the group from
    // that sender: the stack is to leave those transport sessions to it.
    virtual void WatchTransport(std::uint32_t /*pgn*/, std::uint8_t /*source*/, bool /*on*/) {}
    // The source's one broadcast at a time, shared with the stack's own
    // broadcasts of the node: false while one of those runs or waits.
    virtual bool ReserveBroadcast() { return true; }
    virtual void ReleaseBroadcast() {}
    // Another engine of the same node serves the own address's memory
    // access: messages to the own address go to it without the bus.
    virtual bool OwnAddressServed() { return false; }
};

// The memory-access read of pointer 0 that the TLA service starts; the
// engine's memory-access client answers through DiagTransport::TlaReadDone.
class DiagTlaReader {
public:
    virtual ~DiagTlaReader() = default;
    // False when no memory-access record is free (tried again later).
    virtual bool StartTlaRead(std::uint8_t address, std::uint8_t slot) = 0;
};

using DiagTxDone = void (*)(void* user, const DiagFrame* frame, bool sent);
using DiagRxHandler = void (*)(void* user, const DiagRxRecord& record);
using DiagRequestHandler = void (*)(void* user, std::uint32_t pgn, std::uint8_t requester, bool global);

struct DiagNameFields {
    std::uint32_t identityNumber = 0;  // 21 bits
    std::uint16_t manufacturerCode = 0;  // 11 bits
    std::uint8_t ecuInstance = 0;
    std::uint8_t functionInstance = 0;
    std::uint8_t function = 0;
    std::uint8_t vehicleSystem = 0;
    std::uint8_t industryGroup = 0;
    std::uint8_t vehicleSystemInstance = 0;
    bool arbitraryAddressCapable = false;
};

struct DiagTlaEntry {
    std::array<char, 4> text{};
    std::uint16_t instance = 0xFFFF;
    bool byMemoryAccess = false;
};

class DiagTransport {
public:
    explicit DiagTransport(DiagStackPort& port, DiagTlaReader* tlaReader = nullptr);
    DiagTransport(const DiagTransport&) = delete;
    DiagTransport& operator=(const DiagTransport&) = delete;

    void Init(const DiagNameFields& name, const char* tla, std::uint8_t bus, std::uint8_t address);
    // At engine close (and before a second Init): every registration and
    // watch the layer holds at the stack is removed.
    void Close();
    // The tool engine's verbose switch: its DM1, DM2 and DM5 traffic is
    // traced to the debug console.
    void SetVerbose(bool on) { m_verbose = on; }

    // Frame pool.
    DiagFrame* AllocateFrame();
    bool ReleaseFrame(DiagFrame* frame);
    std::uint32_t FreeFrames() const { return m_freeCount; }

    // Transmit ring. The layer owns a queued frame from here on: a refused
    // frame goes back to the pool at once, a sent or dropped one after its
    // callback. 1 when queued, 0 when the entry at the write index is busy.
    int QueueFrame(DiagFrame* frame, DiagTxDone done = nullptr, void* user = nullptr);
    int QueueRaw(std::uint8_t priority, std::uint32_t pgn, std::uint8_t destination, const std::uint8_t* data,
                 std::uint32_t length, DiagTxDone done = nullptr, void* user = nullptr);
    void Flush();
    std::uint32_t PendingTransmits() const;

    // Registrations: 0 done, 1 unknown PGN or full table, else the stack's
    // result.
    int RegisterReceive(DiagPgn row, DiagRxHandler handler, void* user);
    int RegisterReceivePgn(std::uint32_t pgn, DiagRxHandler handler, void* user);
    int UnregisterReceive(DiagPgn row, DiagRxHandler handler, void* user);
    int RegisterRequest(std::uint32_t pgn, DiagRequestHandler handler, void* user);
    int UnregisterRequest(std::uint32_t pgn, DiagRequestHandler handler, void* user);

    // From the stack: a message of a registered PGN, and a request.
    void Receive(std::uint32_t pgn, std::uint8_t source, std::uint8_t destination, const std::uint8_t* data,
                 std::uint32_t length);
    void OnRequest(std::uint32_t pgn, std::uint8_t requester);

    // Frames of the engines. Each returns true when the frame was queued.
    bool SendRequest(std::uint32_t pgn, std::uint8_t destination);
    // An acknowledgement goes to all (J1939-21, ISO 11783-3); `acknowledged`
    // names the requester it answers, so that other requesters of the group
    // leave it alone (255: none named).
    bool SendAcknowledgement(std::uint32_t pgn, bool negative, std::uint8_t acknowledged = DIAG_GLOBAL)
    {
        return SendAcknowledgement(pgn, negative ? DiagAck::Negative : DiagAck::Positive, acknowledged);
    }
    bool SendAcknowledgement(std::uint32_t pgn, DiagAck control, std::uint8_t acknowledged = DIAG_GLOBAL);
    bool SendMessage(std::uint32_t pgn, std::uint8_t destination, const std::uint8_t* data, std::uint32_t length);
    bool AnswerTla();

    // Transport sessions.
    DiagSession* OpenReceiveSlot(std::uint32_t pgn, std::uint8_t sender, DiagSessionDone done, void* user);
    DiagSession* OpenSendSession(std::uint32_t pgn, std::uint8_t destination, DiagSessionDone done, void* user);
    DiagSession* FindSession(std::uint8_t state, std::uint32_t pgn, std::uint8_t peer) const;
    void ReleaseSession(DiagSession* session);
    std::uint32_t FreeBuffers() const;

    // Broadcast sender: taken through OpenSendSession to 255; the owner then
    // fills the window and calls StartBroadcast.
    DiagBroadcastSender& Broadcast() { return m_bam; }
    bool StartBroadcast(std::uint32_t pgn, std::uint16_t size, DiagBroadcastDone done, void* user);

    // Node table.
    void SetOwnAddress(std::uint8_t address, bool claimed);
    std::uint8_t AddNode(std::uint8_t address, const std::array<std::uint8_t, 8>& name);
    void ScanNodes(bool markOwnClaimed);
    std::uint8_t SlotOfAddress(std::uint8_t address) const;
    std::uint8_t AddressOfSlot(std::uint8_t slot) const;
    const std::array<std::uint8_t, 8>& OwnName() const { return m_ownName; }

    // TLA table.
    const char* TlaOfSlot(std::uint8_t slot) const;
    // Puts the own node (slot 0) into the browsing order, after the others
    // known so far: where a node engine of the same node serves it.
    void OrderOwnNode();
    const char* TlaOfAddress(std::uint8_t address) const;
    const DiagTlaEntry& TlaEntry(std::uint8_t slot) const { return m_tla[slot]; }
    std::uint8_t FirstSlot() const;
    std::uint8_t NextSlot(std::uint8_t slot) const;
    std::uint8_t PreviousSlot(std::uint8_t slot) const;
    bool TlaKnown(std::uint8_t position) const;
    bool TlaReadsComplete() const;
    // The memory-access read started through DiagTlaReader has ended; tla
    // holds bytes 4 to 6 of the answer on success.
    void TlaReadDone(std::uint8_t slot, bool success, const std::uint8_t* tla);

    // Steps of the engine cycle, and the tool engine's cycle made of them.
    void StepSessions();
    void StepTlaPolling();
    void StepBroadcast();
    void Cycle();

private:
    struct TxEntry {
        DiagFrame* frame = nullptr;
        DiagTxDone done = nullptr;
        void* user = nullptr;
        std::uint8_t priority = 0;
        std::uint32_t pgn = 0;
        std::uint8_t destination = 0;
        std::array<std::uint8_t, DIAG_MAX_MESSAGE> data{};
        std::uint16_t length = 0;
        std::uint8_t attempts = 0;
    };
    struct RxRegistration {
        std::uint32_t pgn = 0;
        DiagRxHandler handler = nullptr;
        void* user = nullptr;
    };
    struct RequestRegistration {
        std::uint32_t pgn = 0;
        DiagRequestHandler handler = nullptr;
        void* user = nullptr;
    };
    struct NodeSlot {
        std::uint8_t address = DIAG_GLOBAL;
        std::array<std::uint8_t, 8> name{};
    };
    struct TlaPoll {
        bool used = false;
        bool finished = false;
        bool waiting = false;
        bool reading = false;
        bool useMemoryAccess = true;
        std::uint8_t address = DIAG_GLOBAL;
        std::uint8_t attemptsLeft = 3;
        std::int32_t countdown = 0;
    };

    static void ReturnFrame(void* user, const DiagFrame* frame, bool sent);
    static void OnTpCm(void* user, const DiagRxRecord& r);
    static void OnTpDt(void* user, const DiagRxRecord& r);
    static void OnTla(void* user, const DiagRxRecord& r);
    static void OnDm16(void* user, const DiagRxRecord& r);
    static void OnBamFrameDone(void* user, const DiagFrame* frame, bool sent);

    bool QueueControl(std::uint8_t destination, const std::array<std::uint8_t, 8>& bytes, std::uint32_t pgn,
                      DiagTxDone done = nullptr, void* user = nullptr);
    DiagSession* TakeSession(std::uint32_t pgn, std::uint8_t peer, DiagSessionState state, DiagSessionDone done,
                             void* user);
    std::uint8_t* TakeBuffer();
    void GiveBuffer(std::uint8_t*& buffer);
    void HandleRts(DiagSession& s, const DiagRxRecord& r);
    void StepReceive(DiagSession& s);
    void CloseReceive(DiagSession& s);
    void StoreTla(std::uint8_t slot, const std::uint8_t* chars, bool byMemoryAccess);
    void ResetBroadcast();
    void FailBroadcast();
    int SendEntry(const TxEntry& e);
    void TraceDm(const char* direction, std::uint32_t pgn, std::uint8_t node) const;

    DiagStackPort& m_port;
    DiagTlaReader* m_tlaReader;
    bool m_broadcastReserved = false;

    std::array<DiagFrame, DIAG_FRAME_POOL> m_frames{};
    std::array<DiagFrame*, DIAG_FRAME_POOL> m_freeRing{};
    std::array<bool, DIAG_FRAME_POOL> m_frameTaken{};
    std::uint32_t m_freeHead = 0;
    std::uint32_t m_freeCount = 0;

    std::array<TxEntry, DIAG_TX_QUEUE> m_tx{};
    std::uint32_t m_txWrite = 0;
    std::uint32_t m_txRead = 0;

    std::array<RxRegistration, DIAG_RX_REGISTRATIONS> m_rxRegs{};
    std::uint32_t m_rxRegCount = 0;
    std::array<RequestRegistration, DIAG_REQUEST_REGISTRATIONS> m_reqRegs{};
    std::uint32_t m_reqRegCount = 0;
    DiagRxRecord m_record{};

    std::array<DiagSession, DIAG_SESSIONS> m_sessions{};
    std::array<std::array<std::uint8_t, DIAG_MAX_MESSAGE>, DIAG_BUFFERS> m_buffers{};
    std::array<bool, DIAG_BUFFERS> m_bufferTaken{};
    DiagSession m_bamSession{};
    DiagBroadcastSender m_bam{};

    std::array<NodeSlot, DIAG_NODE_SLOTS> m_nodes{};
    bool m_ownClaimed = false;
    std::array<std::uint8_t, 8> m_ownName{};
    std::array<char, 4> m_ownTla{};
    std::uint8_t m_bus = 0;

    std::array<DiagTlaEntry, DIAG_NODE_SLOTS> m_tla{};
    std::array<std::uint8_t, DIAG_NODE_SLOTS> m_order{};
    std::array<TlaPoll, DIAG_NODE_SLOTS> m_poll{};
    std::uint32_t m_startupMs = 0;
    bool m_verbose = false;
};

class BinarySemaphore;

// The body of an engine's task: a periodic DIAG_CYCLE_MS timer gives `wake`,
// each wake-up runs `cycle`, and setting `stop` (then giving `wake`) ends it.
// Nothing runs between expiries, so an idle engine sleeps.
void DiagRunCycles(BinarySemaphore& wake, std::uint32_t timerId, const std::atomic<bool>& stop, void (*cycle)());
