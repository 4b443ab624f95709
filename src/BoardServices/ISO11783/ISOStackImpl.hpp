#pragma once

// Inside the stack only: the tables behind IsoStack.

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "ISO11783/ISOStack.hpp"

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
    void TransportInit();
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

    std::mutex passMutex;
    std::condition_variable passCv;
    std::uint64_t passes = 0;
};
