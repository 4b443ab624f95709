#pragma once

// Inside the stack only: the tables behind IsoStack.

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "ISO11783/ISOStack.hpp"

// The 29-bit identifier of a parameter group from a source to a destination.
inline std::uint32_t IsoBuildIdentifier(std::uint8_t priority, std::uint32_t pgn, std::uint8_t destination,
                                        std::uint8_t source)
{
    std::uint32_t pgnPart = (pgn & 0xFFFF) < 0xF000 ? ((pgn & 0x3FF00) | destination) : (pgn & 0x3FFFF);
    return std::uint32_t(priority & 7) << 26 | pgnPart << 8 | source;
}

struct IsoStack::Impl {
    struct RequestEntry {
        std::uint32_t pgn = 0;
        ISORequestPGNProc callback = nullptr;
    };
    struct Registration {
        std::uint32_t pgn;
        ISOReceivePGNProc callback;
        std::uint8_t node;
        std::uint32_t queue;
    };
    struct InternalNode {
        std::uint8_t transmitAddress = ISO_NULL_ADDRESS;
        bool sharesAddress = false;
        std::uint8_t parent = ISO_NO_NODE;
        std::uint8_t bus = 254;
        std::uint8_t claimState = 0;
        std::uint16_t claimTime = 0;
        bool claimRequested = false;
        ISOAddressClaimProc claimCallback = nullptr;
        std::uint32_t clientQueue = 0;
        ISOTPStatusProc tpStatus = nullptr;
        ISOETPConnectionProc conMgt = nullptr;
        RequestEntry requests[MAX_REQUEST_MESSAGES];
        Registration registrations[ISO_MAX_RECEIVE_REGISTRATIONS];
        std::uint32_t registrationCount = 0;
    };

    explicit Impl(IsoStack& owner);

    // Callers hold stackLock for all of these.
    void ResetTables();
    bool ValidInternal(std::uint8_t node) const;
    void Report(std::uint8_t node, std::uint32_t bits);
    void ReportNewDevice(std::uint8_t bus);
    void SendClaim(std::uint8_t node);
    void SendClaimMomentarily(std::uint8_t node);
    void SetNodeAddress(std::uint8_t node, std::uint8_t address);
    std::uint32_t ClaimStatus(std::uint8_t node) const;
    void LoseAddress(std::uint8_t node, std::uint8_t nextState, std::uint32_t bits);
    void HandleClaim(std::uint8_t node, const CANFrame& frame);
    void HandleRequest(std::uint8_t node, const CANFrame& frame);
    void DeliverToRegistrations(std::uint8_t node, const CANFrame& frame);
    void OfferTo(std::uint8_t node, const CANFrame& frame);

    // Takes stackLock itself.
    void ClaimMachine();
    void Dispatch(CANFrame& frame);

    // Transport protocols.
    struct PoolBuffer {
        std::uint8_t* data;
        std::uint32_t size;
        bool inUse;
    };
    struct TxSession {
        std::uint8_t state = 0;  // 0 free, 3 sending, 4 waiting for the client
        std::uint8_t node = 0;
        std::uint8_t destination = 0;
        std::uint32_t pgn = 0;
        bool bam = false;
        bool etp = false;
        std::uint32_t totalSize = 0;
        std::uint32_t totalPackets = 0;   // TP/BAM
        std::uint32_t nextPacket = 1;     // TP/BAM: message packet; ETP: packet within the window
        std::uint32_t highestSent = 1;    // next packet never sent before (TP)
        std::uint32_t windowFirst = 1;
        std::uint32_t windowLeft = 0;     // packets still to send in the window
        std::uint16_t elapsed = 0;
        bool hold = false;
        bool allSent = false;
        int buffer = -1;
        // ETP: the current window is message bytes [windowStart, windowStart + windowBytes)
        std::uint32_t windowStart = 0;
        std::uint32_t windowBytes = 0;
        std::uint32_t bytesSupplied = 0;  // bytes of the window the client has put in the buffer
        std::uint16_t windowCount = 0;
        std::uint16_t numWindows = 0;
        bool accepted = false;  // ETP: the client has answered the connection event
        ISOETPDataProc dataCallback = nullptr;
    };
    struct RxSession {
        std::uint8_t state = 0;  // 0 free, 1 waiting for data, 2 receiving, 5 complete (ETP window with the client)
        std::uint8_t source = 0;
        std::uint8_t node = 0;
        bool bam = false;
        bool etp = false;
        std::uint32_t pgn = 0;
        std::uint32_t lastSequence = 0;
        std::uint32_t totalPackets = 0;    // TP: of the message; ETP: of the window
        std::uint32_t packetsBeforeCts = 0;
        std::uint32_t maxPerCts = 0;
        std::uint32_t bytesExpected = 0;   // in the buffer
        std::uint32_t bytesReceived = 0;
        std::uint16_t elapsed = 0;
        int buffer = -1;
        std::uint32_t totalSize = 0;       // ETP
        std::uint32_t bytesToCome = 0;     // ETP: of the message after this window
        std::uint32_t packetOffset = 0;    // ETP
        std::uint32_t nextCtsPacket = 1;   // ETP: the next packet the last CTS asked for
        std::uint32_t ctsPackets = 0;      // ETP: packets the last CTS asked for
        bool accepted = false;             // ETP: the client has answered the connection event
        bool offsetSeen = false;           // ETP: the window's data packet offset has come
        std::uint16_t windowCount = 0;
        std::uint16_t numWindows = 0;
        ISOETPDataProc dataCallback = nullptr;
        CANFrame record{};
    };
    static constexpr int TX_SESSIONS = 12;
    static constexpr int RX_SESSIONS = 8;
    static constexpr int POOL_BUFFERS = 55;

    void TransportInit();
    int TakeBuffer(std::uint32_t size);
    void GiveBuffer(int& index);
    std::uint8_t* BufferData(int index) { return pool[index].data; }
    void SendTransportFrame(std::uint8_t node, bool etp, bool data, std::uint8_t destination,
                            const std::uint8_t* bytes);
    void SendAbort(std::uint8_t node, bool etp, std::uint8_t destination, std::uint8_t reason, std::uint32_t pgn);
    void EndTx(TxSession& t, bool report, bool failed);
    void EndRx(RxSession& r, bool report);
    void TpStatus(std::uint8_t node, std::uint32_t direction, std::uint32_t pgn, bool failed);
    void ConnectionEvent(std::uint8_t node, std::uint32_t direction, std::uint32_t pgn, std::uint32_t size,
                         std::uint8_t peer);
    void HandleCts(std::uint8_t node, const CANFrame& frame, bool etp);
    void HandleRequestToSend(std::uint8_t node, const CANFrame& frame, bool etp, bool bam);
    void HandleDataPacketOffset(std::uint8_t node, const CANFrame& frame);
    void HandleData(std::uint8_t node, const CANFrame& frame, bool etp);
    void HandleEndOfMessage(std::uint8_t node, const CANFrame& frame);
    void HandleAbort(std::uint8_t node, const CANFrame& frame, bool etp);
    void SendEtpCts(RxSession& r);
    void RequestWindowData(TxSession& t);
    void DeliverMessage(RxSession& r);
    void SendNextPacket(TxSession& t);
    std::uint32_t AcceptMultiPacketSession(std::uint32_t direction, std::uint32_t pgn, ISOETPDataProc callback,
                                           std::uint8_t peer, std::uint8_t node);
    std::uint32_t AckMultiPacketData(std::uint32_t direction, std::uint32_t pgn, std::uint32_t length,
                                     const std::uint8_t* data, std::uint8_t peer, std::uint8_t node);
    bool IsTransmitSessionActive(std::uint32_t pgn, std::uint8_t destination, std::uint8_t node);
    bool IsReceiveSessionActive(std::uint32_t pgn, std::uint8_t source, std::uint8_t node);
    std::uint8_t SessionNode(std::uint8_t node) const;
    void TransportReceive(std::uint8_t node, const CANFrame& frame);
    int TransportTransmit(std::uint8_t priority, std::uint32_t pgn, std::uint8_t destination,
                          const std::uint8_t* data, std::uint32_t length, std::uint8_t node);
    void TransportTimers(std::uint16_t elapsedMs);

    IsoStack& stack;
    std::recursive_mutex stackLock;  // node table, claims, registrations, transport sessions
    std::mutex taskLock;             // starting and stopping the stack task
    bool initialised = false;
    std::atomic<bool> asleep{false};
    std::atomic<bool> suspended{false};

    ISONodeEntry table[ISO_NODE_TABLE_SIZE];
    std::uint32_t internalCount = 0;
    std::uint32_t endIndex = ISO_MAX_INTERNAL_NODES;
    InternalNode nodes[ISO_MAX_INTERNAL_NODES];
    // Written by the stack task only; read from any thread.
    std::atomic<std::int32_t> counters[2][256];

    ThreadHandle task = nullptr;
    std::atomic<bool> stopTask{false};
    std::atomic<bool> stopped{false};
    std::atomic<std::uint32_t> threadId{0};
    std::uint16_t lastPassTime = 0;

    TxSession tx[TX_SESSIONS];
    RxSession rx[RX_SESSIONS];
    PoolBuffer pool[POOL_BUFFERS];
    std::uint8_t poolMemory[20 * 72 + 15 * 144 + 10 * 576 + 10 * 1785];
    bool bamInProgress[ISO_MAX_INTERNAL_NODES] = {};
    std::uint32_t reserve[2] = {16, 16};
    std::uint32_t activeTx = 0;
    std::uint32_t activeRx = 0;

    std::mutex passMutex;
    std::condition_variable passCv;
    std::uint64_t passes = 0;
};
