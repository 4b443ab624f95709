// A 1785-byte connection-mode receive through the diagnostic transport layer,
// beside the stack's own transport receiving the same bytes: the ratio says
// what the layer's copies and its cycle-stepped windows cost against the
// stack's engine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "DiagnosticEngines/DiagTransport.hpp"
#include "ISO11783/ISOTransport.hpp"

namespace {

constexpr std::uint8_t PEER = 0x1C;
constexpr std::uint8_t US = 0x80;
constexpr std::uint32_t SIZE = 1785;
constexpr std::uint8_t PACKETS = 255;

std::vector<std::uint8_t> Message()
{
    std::vector<std::uint8_t> m(SIZE);
    for (std::uint32_t i = 0; i < SIZE; ++i)
        m[i] = std::uint8_t(i * 13 + 5);
    return m;
}

void Packet(const std::vector<std::uint8_t>& m, std::uint8_t sequence, std::uint8_t* out)
{
    out[0] = sequence;
    for (std::uint32_t i = 0; i < 7; ++i) {
        std::uint32_t at = std::uint32_t(sequence - 1) * 7 + i;
        out[1 + i] = at < SIZE ? m[at] : 0xFF;
    }
}

class QuietPort : public DiagStackPort {
public:
    int SendPGN(std::uint8_t, std::uint32_t, std::uint8_t, const std::uint8_t*, std::uint32_t) override { return 0; }
    int RegisterReceive(std::uint32_t) override { return 0; }
    void UnregisterReceive(std::uint32_t) override {}
    int RegisterRequest(std::uint32_t) override { return 0; }
    void UnregisterRequest(std::uint32_t) override {}
    std::uint32_t ClaimedNodes(DiagClaimedNode*, std::uint32_t) override { return 0; }
    bool TransferInProgress(std::uint32_t, std::uint8_t) override { return false; }
};

void Done(void* user, DiagSession& s) { *static_cast<std::uint32_t*>(user) += s.size; }

void BM_DiagTransportReceive(benchmark::State& state)
{
    QuietPort port;
    auto layer = std::make_unique<DiagTransport>(port);
    layer->Init(DiagNameFields{}, "TOL", 0, US);
    auto m = Message();
    std::uint8_t rts[8] = {16, std::uint8_t(SIZE), std::uint8_t(SIZE >> 8), PACKETS, 255, 0x00, 0xD7, 0x00};
    std::uint8_t dt[8];
    std::uint32_t received = 0;
    for (auto _ : state) {
        DiagSession* slot = layer->OpenReceiveSlot(0xD700, PEER, &Done, &received);
        layer->Receive(0xEC00, PEER, US, rts, 8);
        layer->Cycle();
        for (std::uint32_t s = 1; s <= PACKETS; ++s) {
            Packet(m, std::uint8_t(s), dt);
            layer->Receive(0xEB00, PEER, US, dt, 8);
            if (s % 16 == 0 || s == PACKETS)
                layer->Cycle();
        }
        layer->ReleaseSession(slot);
    }
    if (received != SIZE * state.iterations())
        state.SkipWithError("a message did not arrive whole");
    state.SetBytesProcessed(std::int64_t(state.iterations()) * SIZE);
}
BENCHMARK(BM_DiagTransportReceive);

class QuietHost : public ISOTransportHost {
public:
    std::uint32_t delivered = 0;
    std::uint32_t SendTransportFrame(std::uint8_t, std::uint8_t, std::uint32_t, std::uint8_t,
                                     const std::uint8_t*) override
    {
        return 0;
    }
    std::uint8_t NodeBus(std::uint8_t) override { return 0; }
    std::uint32_t FreeTransmitSlots(std::uint8_t) override { return 100; }
    bool WantsBroadcast(std::uint8_t, std::uint32_t) override { return true; }
    bool HasConnectionCallback(std::uint8_t) override { return true; }
    void TpStatus(std::uint8_t, std::uint32_t, std::uint32_t, bool) override {}
    void Connection(std::uint8_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint8_t) override {}
    bool WindowData(std::uint8_t, ISOETPDataProc, std::uint32_t, const std::uint8_t*, const CANFrame&,
                    std::uint16_t, std::uint16_t, const std::uint8_t*, std::uint32_t) override
    {
        return true;
    }
    void Deliver(std::uint8_t, const CANFrame&, const std::uint8_t*, std::uint32_t length) override
    {
        delivered += length;
    }
};

CANFrame Frame(std::uint8_t pf, const std::uint8_t* bytes)
{
    CANFrame f{};
    f.sourceAddress = PEER;
    f.pduSpecific = US;
    f.pduFormat = pf;
    f.priorityPage = 0x1C;
    f.lengthFlags = 8 << 4;
    f.dataLength = 8;
    std::copy(bytes, bytes + 8, f.data);
    f.senderIndex = CAN_FRAME_FROM_BUS;
    return f;
}

void BM_StackTransportReceive(benchmark::State& state)
{
    QuietHost host;
    auto transport = std::make_unique<ISOTransport>(host);
    transport->Reset({16, 16}, ISOTransport::Pacing::AsFastAsBus);
    auto m = Message();
    std::uint8_t rts[8] = {16, std::uint8_t(SIZE), std::uint8_t(SIZE >> 8), PACKETS, 255, 0x00, 0xD7, 0x00};
    std::uint8_t dt[8];
    std::uint32_t now = 1000;
    for (auto _ : state) {
        transport->Receive(0, Frame(0xEC, rts), now);
        transport->Tick(now);
        for (std::uint32_t s = 1; s <= PACKETS; ++s) {
            Packet(m, std::uint8_t(s), dt);
            transport->Receive(0, Frame(0xEB, dt), now);
            if (s % 16 == 0 || s == PACKETS)
                transport->Tick(now);
        }
        now += 10;
    }
    if (host.delivered != SIZE * state.iterations())
        state.SkipWithError("a message did not arrive whole");
    state.SetBytesProcessed(std::int64_t(state.iterations()) * SIZE);
}
BENCHMARK(BM_StackTransportReceive);

}  // namespace

BENCHMARK_MAIN();
