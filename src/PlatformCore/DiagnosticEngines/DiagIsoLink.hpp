#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "DiagnosticEngines/DiagTransport.hpp"
#include "ISO11783/ISOStack.hpp"

// One engine's transport layer over one internal node of the stack: the
// stack calls of the node, and the stack's receive and request callbacks
// handed to the layer. The callbacks arrive on the node's client receiver
// thread and the cycle on the engine's task, so both go through Lock().
// The stack's callbacks carry only the node index: a node has a slot for
// each engine that may work over it, and each slot hears through callbacks
// of its own.
constexpr std::uint8_t DIAG_LINKS_PER_NODE = 2;

class DiagIsoLink final : public DiagStackPort {
public:
    DiagIsoLink(IsoStack& stack, std::uint8_t node, DiagTlaReader* tlaReader = nullptr);
    ~DiagIsoLink() override;
    DiagIsoLink(const DiagIsoLink&) = delete;
    DiagIsoLink& operator=(const DiagIsoLink&) = delete;

    DiagTransport& Layer() { return m_layer; }
    std::mutex& Lock() { return m_lock; }
    // The layer's cycle under the lock, with the own address and claim
    // taken from the stack first.
    void Cycle();

    int SendPGN(std::uint8_t priority, std::uint32_t pgn, std::uint8_t destination, const std::uint8_t* data,
                std::uint32_t length) override;
    int RegisterReceive(std::uint32_t pgn) override;
    void UnregisterReceive(std::uint32_t pgn) override;
    int RegisterRequest(std::uint32_t pgn) override;
    void UnregisterRequest(std::uint32_t pgn) override;
    std::uint32_t ClaimedNodes(DiagClaimedNode* out, std::uint32_t max) override;
    bool TransferInProgress(std::uint32_t pgn, std::uint8_t address) override;
    void WatchTransport(std::uint32_t pgn, std::uint8_t source, bool on) override;
    bool ReserveBroadcast() override { return m_stack.ReserveBroadcast(m_node); }
    void ReleaseBroadcast() override { m_stack.ReleaseBroadcast(m_node); }
    bool OwnAddressServed() override;
    // Hands the layer what the other engine of the node sent to the own
    // address; the caller holds Lock().
    void TakeInProcess();

    // The stack's deliveries for the link in that slot of the node. A link
    // being destroyed takes no new delivery and waits for those under way,
    // which take only the link's own Lock().
    static void Deliver(std::uint8_t slot, const std::uint8_t* data, const CANFrame* frame);
    static void DeliverRequest(std::uint8_t slot, std::uint32_t pgn, std::uint8_t addressToAnswer, std::uint8_t node);

private:
    IsoStack& m_stack;
    std::uint8_t m_node;
    std::uint8_t m_slot = DIAG_LINKS_PER_NODE;  // none free: the link hears nothing
    std::mutex m_lock;
    DiagTransport m_layer;

    // A node does not hear its own frames on the bus: what one engine of
    // the node sends to the own address waits here for the other's cycle.
    // m_inboxLock is taken last, under either link's Lock().
    struct InProcess {
        std::uint32_t pgn = 0;
        bool request = false;
        std::uint8_t source = 0;
        std::vector<std::uint8_t> data;
    };
    bool Hears(std::uint32_t pgn, bool request);
    bool Post(InProcess message);
    std::mutex m_inboxLock;
    std::vector<InProcess> m_inbox;
    std::vector<std::uint32_t> m_receives;
    std::vector<std::uint32_t> m_requests;
};

// A node's NAME from the stack as the fields an engine is opened with.
DiagNameFields DiagNameFieldsOf(const ISO_NAME& name);
