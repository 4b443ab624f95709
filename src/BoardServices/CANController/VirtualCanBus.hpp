#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "CANController/CanBusBackend.hpp"

// An in-process CAN network of two buses. Every attached port sees every frame
// another port sends on its bus, delivered on the sender's thread before Send
// returns (there is no arbitration and no bus-rate limit).
class VirtualCanNetwork {
public:
    using Tap = std::function<void(const CanWireFrame&)>;

    class Port {
    public:
        ~Port();
        Port(const Port&) = delete;
        Port& operator=(const Port&) = delete;
        void Send(const CanWireFrame& frame);
        std::uint8_t Bus() const;

    private:
        friend class VirtualCanNetwork;
        struct State;
        Port(VirtualCanNetwork& network, std::shared_ptr<State> state);
        VirtualCanNetwork& m_network;
        std::shared_ptr<State> m_state;
    };

    VirtualCanNetwork() = default;
    VirtualCanNetwork(const VirtualCanNetwork&) = delete;
    VirtualCanNetwork& operator=(const VirtualCanNetwork&) = delete;

    // The network the controller service uses unless told otherwise.
    static VirtualCanNetwork& Default();

    // Frames for a bus above 1 are never delivered.
    std::unique_ptr<Port> Attach(std::uint8_t bus, Tap tap);

private:
    void Deliver(const Port::State* from, const CanWireFrame& frame);
    std::mutex m_mutex;
    std::vector<std::shared_ptr<Port::State>> m_ports;
};

// The controller service's backend on a virtual network.
class VirtualCanBackend : public CanBusBackend {
public:
    explicit VirtualCanBackend(VirtualCanNetwork& network = VirtualCanNetwork::Default());
    ~VirtualCanBackend() override;
    int Open(ReceiveFn onReceive) override;
    int Send(std::uint8_t bus, const CanWireFrame& frame) override;
    void Close() override;

private:
    VirtualCanNetwork& m_network;
    std::mutex m_mutex;
    std::unique_ptr<VirtualCanNetwork::Port> m_ports[2];
};

// A simulated node on a virtual bus, for tests and simulations: it records
// what it hears and may answer at once through a scripted responder.
class VirtualCanPeer {
public:
    using Responder = std::function<void(VirtualCanPeer& self, const CanWireFrame& heard)>;

    explicit VirtualCanPeer(std::uint8_t bus, VirtualCanNetwork& network = VirtualCanNetwork::Default());
    ~VirtualCanPeer();

    void Send(const CanWireFrame& frame);
    void Send(std::uint32_t id, std::span<const std::uint8_t> data);
    void Send(std::uint32_t id, std::initializer_list<std::uint8_t> data);
    // Runs on the thread of whoever sent the frame heard; it may send.
    void SetResponder(Responder responder);

    // Waits (in real time, as a guard against a hung test) until a frame
    // matching pred has been heard; takes it and the frames before it off the
    // inbox. False when none came within guardMs.
    bool WaitFor(const std::function<bool(const CanWireFrame&)>& pred, CanWireFrame* out, unsigned guardMs = 5000);
    std::vector<CanWireFrame> TakeAll();
    std::size_t Count();

private:
    void Heard(const CanWireFrame& frame);
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<CanWireFrame> m_inbox;
    Responder m_responder;
    std::unique_ptr<VirtualCanNetwork::Port> m_port;
};
