#pragma once

// Inside the stack only: the tables behind IsoStack.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <random>

#include "ISO11783/ISOExternalNodes.hpp"
#include "ISO11783/ISOStack.hpp"
#include "ISO11783/ISOTransport.hpp"
#include "ISO11783/ISOTransportDivert.hpp"
#include "OSWrapper/ServiceTask.hpp"

// The 29-bit identifier of a parameter group from a source to a destination.
inline std::uint32_t IsoBuildIdentifier(std::uint8_t priority, std::uint32_t pgn, std::uint8_t destination,
                                        std::uint8_t source)
{
    std::uint32_t pgnPart = (pgn & 0xFFFF) < 0xF000 ? ((pgn & 0x3FF00) | destination) : (pgn & 0x3FFFF);
    return std::uint32_t(priority & 7) << 26 | pgnPart << 8 | source;
}

struct IsoStack::Impl final : ISOTransportHost {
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
        bool cannotClaimPending = false;  // a request for the claim waits for its delayed answer
        std::uint32_t cannotClaimDue = 0;
        ISOAddressClaimProc claimCallback = nullptr;
        std::uint32_t clientQueue = 0;
        ISOTPStatusProc tpStatus = nullptr;
        ISOETPConnectionProc conMgt = nullptr;
        std::uint32_t receiveLimit = ISO_ETP_MAX_SIZE;
        RequestEntry requests[MAX_REQUEST_MESSAGES];
        // The count beside the first registrations: every received frame
        // looks at both for every node.
        std::uint32_t registrationCount = 0;
        Registration registrations[ISO_MAX_RECEIVE_REGISTRATIONS];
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
    bool LosesToInternal(std::uint8_t bus, std::uint8_t address, const ISO_NAME& name) const;
    void HandleClaim(std::uint8_t node, const CANFrame& frame);
    void HandleRequest(std::uint8_t node, const CANFrame& frame);
    // Notes the node's registrations for the frame being dispatched; their
    // events are posted, in order, by FlushDeliveries.
    void DeliverToRegistrations(std::uint8_t node, const CANFrame& frame);
    void FlushDeliveries();
    void OfferTo(std::uint8_t node, const CANFrame& frame);

    // Takes stackLock itself.
    void ClaimMachine();
    // Milliseconds until the claims or the transport next have work (0 at
    // once, MSGQ_WAIT_FOREVER none).
    std::uint32_t NextDeadline();
    // True while a transport or ETP session is open (each has a time-out).
    bool TransportBusy();
    void Kick();
    void WaitForTransmitRoom();
    // Waits for frames, a kick or the time-out; returns the frames read.
    int WaitForWork(std::uint32_t timeoutMs);
    void ResetTransport();
    void Dispatch(CANFrame& frame);

    std::uint8_t SessionNode(std::uint8_t node) const;

    // The transport engine's host: frames, pacing room and client events.
    std::uint32_t SendTransportFrame(std::uint8_t node, std::uint8_t priority, std::uint32_t pgn,
                                     std::uint8_t destination, const std::uint8_t* bytes) override;
    std::uint8_t NodeBus(std::uint8_t node) override;
    std::uint32_t FreeTransmitSlots(std::uint8_t bus) override;
    bool WantsBroadcast(std::uint8_t node, std::uint32_t pgn) override;
    bool HasConnectionCallback(std::uint8_t node) override;
    std::uint32_t ReceiveLimit(std::uint8_t node) override;
    void TpStatus(std::uint8_t node, std::uint32_t direction, std::uint32_t pgn, bool failed) override;
    void Connection(std::uint8_t node, std::uint32_t direction, std::uint32_t pgn, std::uint32_t size,
                    std::uint8_t peer) override;
    bool WindowData(std::uint8_t node, ISOETPDataProc callback, std::uint32_t direction, const std::uint8_t* buffer,
                    const CANFrame& record, std::uint16_t window, std::uint16_t windows, const std::uint8_t* data,
                    std::uint32_t length) override;
    void Deliver(std::uint8_t node, const CANFrame& record, const std::uint8_t* data, std::uint32_t length) override;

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
    ISOExternalNodes externals{table, endIndex};
    // Written by the stack task only; read from any thread.
    std::atomic<std::int32_t> counters[2][256];

    ServiceThread task;
    std::atomic<bool> stopTask{false};
    std::atomic<std::uint32_t> threadId{0};
    // Wakes the stack task early (a frame, a kick or its deadline end a wait).
    std::mutex kickMutex;
    std::condition_variable kickCv;
    bool kicked = false;
    std::minstd_rand random;

    ISOTransport transport{*this};
    ISOTransportDivert divert;

    // The frame being dispatched as its receivers get it, and the receivers
    // noted so far (stackLock).
    CANFrame delivered{};
    bool deliveredBroadcast = false;
    static constexpr std::uint32_t MAX_DELIVERIES = 64;
    ISOReceivePGNDelivery deliveries[MAX_DELIVERIES];
    std::uint32_t deliveryCount = 0;
    bool deliveriesSplit = false;  // some went before the frame's last node
    // The registrations a broadcast of one parameter group on one bus
    // reaches, kept from frame to frame while nothing changes them: a busy
    // bus repeats a few groups over and over (stackLock).
    struct Reached {
        bool valid = false;
        std::uint32_t pgn = 0;
        std::uint8_t bus = 0;
        std::uint32_t count = 0;
        ISOReceivePGNDelivery to[MAX_DELIVERIES];
    } reached;
    // Every change of the nodes or their registrations calls this.
    void RegistrationsChanged() { reached.valid = false; }

    std::mutex passMutex;
    std::condition_variable passCv;
    std::uint64_t passes = 0;
};
