// The transport engine driven by a stream of steps read from the input:
// transport frames from four peers (any kind, any length, to either of two
// nodes or to global), time passing, the clients answering their events,
// accepting connections and starting sessions of their own. Checked: what
// is delivered or handed to a client is never longer than a window, every
// frame sent is whole, and once time has run out every buffer is back in
// the pool.
#include "FuzzSupport.hpp"
#include "ISO11783/ISOTransport.hpp"

#include <algorithm>
#include <array>
#include <deque>
#include <vector>

namespace {

struct Window {
    std::uint8_t node;
    std::uint32_t direction;
    std::uint32_t pgn;
    std::uint8_t peer;
    std::uint32_t length;
};
struct Offer {
    std::uint8_t node;
    std::uint32_t direction;
    std::uint32_t pgn;
    std::uint8_t peer;
};

struct Host final : ISOTransportHost {
    std::deque<Window> windows;
    std::deque<Offer> connections;

    std::uint32_t SendTransportFrame(std::uint8_t node, std::uint8_t, std::uint32_t pgn, std::uint8_t,
                                     const std::uint8_t* bytes) override
    {
        if (bytes == nullptr || node > 1 || (pgn != 0xEC00 && pgn != 0xEB00 && pgn != 0xC800 && pgn != 0xC700))
            fuzzsupport::Fail("a transport frame went out malformed");
        volatile std::uint8_t last = bytes[7];  // all eight bytes must be readable
        (void)last;
        return now;
    }
    std::uint32_t now = 0;
    std::uint8_t NodeBus(std::uint8_t) override { return 0; }
    std::uint32_t FreeTransmitSlots(std::uint8_t) override { return 64; }
    bool WantsBroadcast(std::uint8_t, std::uint32_t) override { return true; }
    bool HasConnectionCallback(std::uint8_t) override { return true; }
    void TpStatus(std::uint8_t, std::uint32_t, std::uint32_t, bool) override {}
    void Connection(std::uint8_t node, std::uint32_t direction, std::uint32_t pgn, std::uint32_t, std::uint8_t peer) override
    {
        connections.push_back({node, direction, pgn, peer});
    }
    bool WindowData(std::uint8_t node, ISOETPDataProc, std::uint32_t direction, const std::uint8_t*, const CANFrame& record,
                    std::uint16_t, std::uint16_t, const std::uint8_t* data, std::uint32_t length) override
    {
        if (record.dataLength > ISO_TP_MAX_SIZE || length > ISO_TP_MAX_SIZE || (data == nullptr) != (length == 0))
            fuzzsupport::Fail("a window longer than the buffer");
        if (direction == ISO_DIRECTION_RECEIVE) {
            if (length == 0)
                fuzzsupport::Fail("an empty window was handed over");
            volatile std::uint8_t last = data[length - 1];  // the whole window must be readable
            (void)last;
        }
        windows.push_back({node, direction, record.pgn, direction == ISO_DIRECTION_RECEIVE ? record.sourceAddress : record.pduSpecific,
                           record.dataLength});
        return true;
    }
    void Deliver(std::uint8_t, const CANFrame& record, const std::uint8_t* data, std::uint32_t length) override
    {
        if (length == 0 || length > ISO_TP_MAX_SIZE || record.dataLength != length)
            fuzzsupport::Fail("a message of impossible length was delivered");
        volatile std::uint8_t last = data[length - 1];  // the whole message must be readable
        (void)last;
    }
};

void OnWindow(std::uint32_t, const std::uint8_t*, const CANFrame*, std::uint16_t, std::uint16_t) {}

using Reader = fuzzsupport::StepReader;

// Answers every event the clients have: receive windows are taken (with the
// length the input says), transmit windows supplied from a pattern.
void AnswerWindows(Host& host, ISOTransport& transport, std::uint32_t now, Reader* input)
{
    static std::array<std::uint8_t, ISO_TP_MAX_SIZE> pattern = [] {
        std::array<std::uint8_t, ISO_TP_MAX_SIZE> p{};
        for (std::size_t i = 0; i < p.size(); ++i)
            p[i] = std::uint8_t(i * 31 + 7);
        return p;
    }();
    while (!host.windows.empty()) {
        Window w = host.windows.front();
        host.windows.pop_front();
        std::uint32_t length = w.length;
        if (input && input->Byte() % 4 == 0)
            length = input->Byte();  // a client that answers with the wrong length
        const bool noData = input && input->Byte() % 8 == 0;
        const std::uint8_t* data = noData ? nullptr : pattern.data();
        transport.Ack(w.direction, w.pgn, std::min<std::uint32_t>(length, ISO_TP_MAX_SIZE), data, w.peer, w.node, now);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::Prepare();
    static Host host;
    static ISOTransport transport(host);
    host.windows.clear();
    host.connections.clear();
    Reader input(data, size);
    transport.Reset({16, 16}, input.Byte() & 1 ? ISOTransport::Pacing::RealBus : ISOTransport::Pacing::AsFastAsBus);
    // The host reports frames leaving at the time the harness holds.
    std::uint32_t& now = host.now;
    now = 1000;
    static std::vector<std::uint8_t> message(70000, 0x5A);

    for (int step = 0; input.More() && step < 4096; ++step) {
        const std::uint8_t op = input.Byte();
        switch (op % 8) {
        case 0:
        case 1:
        case 2:
        case 3: {
            static constexpr std::uint8_t formats[] = {0xEC, 0xEB, 0xC8, 0xC7};
            const std::uint8_t how = input.Byte();
            CANFrame f{};
            f.pduFormat = formats[op % 4];
            f.sourceAddress = std::uint8_t(0x90 + (how & 3));
            const std::uint8_t node = (how >> 3) & 1;
            f.pduSpecific = how & 4 ? ISO_GLOBAL_ADDRESS : std::uint8_t(0x80 + node);
            f.dataLength = (how >> 4) % 9;
            for (auto& b : f.data)
                b = input.Byte();
            f.senderIndex = CAN_FRAME_FROM_BUS;
            transport.Receive(node, f, now);
            break;
        }
        case 4:
            now += std::uint32_t(input.Byte()) * 4;
            transport.Tick(now);
            break;
        case 5:
            AnswerWindows(host, transport, now, &input);
            break;
        case 6:
            if (!host.connections.empty()) {
                Offer c = host.connections.front();
                host.connections.pop_front();
                transport.Accept(c.direction, c.pgn, OnWindow, c.peer, c.node, now);
            }
            break;
        default: {
            const std::uint32_t length = std::uint32_t(input.Byte()) << 8 | input.Byte();
            const std::uint8_t how = input.Byte();
            const std::uint8_t destination = how & 4 ? ISO_GLOBAL_ADDRESS : std::uint8_t(0x90 + (how & 3));
            transport.Transmit(0xEF00 + (how >> 4), destination, length > ISO_TP_MAX_SIZE ? nullptr : message.data(),
                               length, (how >> 3) & 1, now);
            break;
        }
        }
    }

    // Let time run out: every session ends by itself or through its client,
    // and every buffer comes back.
    for (int round = 0; round < 2000 && (transport.BuffersInUse() > 0 || !host.windows.empty()); ++round) {
        AnswerWindows(host, transport, now, nullptr);
        now += ISO_TP_T2_MS + 1;
        transport.Tick(now);
    }
    if (transport.BuffersInUse() != 0)
        fuzzsupport::Fail("a buffer stayed taken after every session ended");
    return 0;
}
