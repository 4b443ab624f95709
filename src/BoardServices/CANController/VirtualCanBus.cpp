#include "CANController/VirtualCanBus.hpp"

#include <chrono>

struct VirtualCanNetwork::Port::State {
    std::uint8_t bus;
    Tap tap;
    // Held while the tap runs, so detaching waits for a delivery in progress.
    // Recursive because a tap may send, and the answer may come straight back.
    std::recursive_mutex callMutex;
    bool alive = true;
};

VirtualCanNetwork& VirtualCanNetwork::Default()
{
    static VirtualCanNetwork network;
    return network;
}

VirtualCanNetwork::Port::Port(VirtualCanNetwork& network, std::shared_ptr<State> state)
    : m_network(network), m_state(std::move(state))
{
}

VirtualCanNetwork::Port::~Port()
{
    {
        std::lock_guard lock(m_network.m_mutex);
        std::erase(m_network.m_ports, m_state);
    }
    std::lock_guard call(m_state->callMutex);
    m_state->alive = false;
}

void VirtualCanNetwork::Port::Send(const CanWireFrame& frame)
{
    m_network.Deliver(m_state.get(), frame);
}

std::uint8_t VirtualCanNetwork::Port::Bus() const
{
    return m_state->bus;
}

std::unique_ptr<VirtualCanNetwork::Port> VirtualCanNetwork::Attach(std::uint8_t bus, Tap tap)
{
    auto state = std::make_shared<Port::State>();
    state->bus = bus;
    state->tap = std::move(tap);
    {
        std::lock_guard lock(m_mutex);
        m_ports.push_back(state);
    }
    return std::unique_ptr<Port>(new Port(*this, std::move(state)));
}

void VirtualCanNetwork::Deliver(const Port::State* from, const CanWireFrame& frame)
{
    if (from->bus > 1)
        return;
    std::vector<std::shared_ptr<Port::State>> targets;
    {
        std::lock_guard lock(m_mutex);
        targets.reserve(m_ports.size());
        for (auto& p : m_ports)
            if (p.get() != from && p->bus == from->bus)
                targets.push_back(p);
    }
    for (auto& p : targets) {
        std::lock_guard call(p->callMutex);
        if (p->alive && p->tap)
            p->tap(frame);
    }
}

VirtualCanBackend::VirtualCanBackend(VirtualCanNetwork& network) : m_network(network) {}

VirtualCanBackend::~VirtualCanBackend()
{
    Close();
}

int VirtualCanBackend::Open(ReceiveFn onReceive)
{
    std::lock_guard lock(m_mutex);
    for (std::uint8_t bus = 0; bus < 2; ++bus)
        m_ports[bus] = m_network.Attach(bus, [bus, onReceive](const CanWireFrame& f) { onReceive(bus, f); });
    return 0;
}

int VirtualCanBackend::Send(std::uint8_t bus, const CanWireFrame& frame)
{
    VirtualCanNetwork::Port* port = nullptr;
    {
        std::lock_guard lock(m_mutex);
        if (bus > 1 || !m_ports[bus])
            return 1;
        port = m_ports[bus].get();
    }
    // The ports live until Close, which the service calls only after its
    // transmit threads have stopped.
    port->Send(frame);
    return 0;
}

void VirtualCanBackend::Close()
{
    std::unique_ptr<VirtualCanNetwork::Port> old[2];
    {
        std::lock_guard lock(m_mutex);
        old[0] = std::move(m_ports[0]);
        old[1] = std::move(m_ports[1]);
    }
}

VirtualCanPeer::VirtualCanPeer(std::uint8_t bus, VirtualCanNetwork& network)
{
    m_port = network.Attach(bus, [this](const CanWireFrame& f) { Heard(f); });
}

VirtualCanPeer::~VirtualCanPeer()
{
    m_port.reset();
}

void VirtualCanPeer::Send(const CanWireFrame& frame)
{
    m_port->Send(frame);
}

void VirtualCanPeer::Send(std::uint32_t id, std::span<const std::uint8_t> data)
{
    CanWireFrame f;
    f.id = id & 0x1FFFFFFFu;
    f.length = std::uint8_t(data.size() > 8 ? 8 : data.size());
    for (std::size_t i = 0; i < f.length; ++i)
        f.data[i] = data[i];
    Send(f);
}

void VirtualCanPeer::Send(std::uint32_t id, std::initializer_list<std::uint8_t> data)
{
    Send(id, std::span<const std::uint8_t>(data.begin(), data.size()));
}

void VirtualCanPeer::SetResponder(Responder responder)
{
    std::lock_guard lock(m_mutex);
    m_responder = std::move(responder);
}

void VirtualCanPeer::Heard(const CanWireFrame& frame)
{
    Responder responder;
    {
        std::lock_guard lock(m_mutex);
        m_inbox.push_back(frame);
        responder = m_responder;
    }
    m_cv.notify_all();
    if (responder)
        responder(*this, frame);
}

bool VirtualCanPeer::WaitFor(const std::function<bool(const CanWireFrame&)>& pred, CanWireFrame* out, unsigned guardMs)
{
    std::unique_lock lock(m_mutex);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(guardMs);
    for (;;) {
        while (!m_inbox.empty()) {
            CanWireFrame f = m_inbox.front();
            m_inbox.pop_front();
            if (pred(f)) {
                if (out)
                    *out = f;
                return true;
            }
        }
        if (m_cv.wait_until(lock, deadline) == std::cv_status::timeout && m_inbox.empty())
            return false;
    }
}

std::vector<CanWireFrame> VirtualCanPeer::TakeAll()
{
    std::lock_guard lock(m_mutex);
    std::vector<CanWireFrame> all(m_inbox.begin(), m_inbox.end());
    m_inbox.clear();
    return all;
}

std::size_t VirtualCanPeer::Count()
{
    std::lock_guard lock(m_mutex);
    return m_inbox.size();
}
