#include <algorithm>
#include <random>

#include "ISO11783/ISOTransport.hpp"
#include "IsoTestFixture.hpp"

namespace {

struct TpStatus {
    std::uint32_t direction, pgn, failed;
};

// What transport callbacks saw (plain functions, so one global record).
struct TransportRecord {
    std::mutex m;
    std::condition_variable cv;
    std::vector<TpStatus> status;
    std::vector<std::vector<std::uint8_t>> messages;  // completed receive events
    // ETP sending client: the message and the node it sends from.
    IsoStack* stack = nullptr;
    std::uint8_t node = ISO_NO_NODE;
    std::vector<std::uint8_t> outgoing;
    std::size_t supplied = 0;  // the sending client counts the bytes it has supplied
    // ETP receiving client.
    std::vector<std::uint8_t> incoming;
    std::uint32_t incomingSize = 0;
    bool incomingDone = false;

    void Reset()
    {
        std::lock_guard lock(m);
        status.clear();
        messages.clear();
        incoming.clear();
        incomingSize = 0;
        incomingDone = false;
        supplied = 0;
    }
    bool WaitFor(const std::function<bool()>& pred, unsigned guardMs = 10000)
    {
        std::unique_lock lock(m);
        return cv.wait_for(lock, std::chrono::milliseconds(guardMs), pred);
    }
};
TransportRecord& T()
{
    static TransportRecord t;
    return t;
}

void OnTpStatus(std::uint32_t direction, std::uint32_t pgn, std::uint32_t failed)
{
    std::lock_guard lock(T().m);
    T().status.push_back({direction, pgn, failed});
    T().cv.notify_all();
}

void OnMessage(const std::uint8_t* data, const CANFrame* frame)
{
    std::lock_guard lock(T().m);
    T().messages.emplace_back(data, data + frame->dataLength);
    T().cv.notify_all();
}

// The sending client: accepts its own ETP session and supplies the bytes each
// window event asks for, counting what it has supplied.
void OnEtpSendData(std::uint32_t, const std::uint8_t*, const CANFrame* frame, std::uint16_t, std::uint16_t)
{
    std::size_t offset = T().supplied;
    T().supplied += frame->dataLength;
    T().stack->AckMultiPacketData(ISO_DIRECTION_TRANSMIT, frame->pgn, frame->dataLength, T().outgoing.data() + offset,
                                  frame->pduSpecific, T().node);
}

// The receiving client: appends each window and acknowledges it.
void OnEtpReceiveData(std::uint32_t, const std::uint8_t* data, const CANFrame* frame, std::uint16_t, std::uint16_t)
{
    bool done;
    {
        std::lock_guard lock(T().m);
        T().incoming.insert(T().incoming.end(), data, data + frame->dataLength);
        done = T().incoming.size() >= T().incomingSize;
    }
    T().stack->AckMultiPacketData(ISO_DIRECTION_RECEIVE, frame->pgn, frame->dataLength, data, frame->sourceAddress,
                                  T().node);
    if (done) {
        std::lock_guard lock(T().m);
        T().incomingDone = true;
        T().cv.notify_all();
    }
}

void OnEtpConnection(std::uint32_t direction, std::uint32_t pgn, std::uint32_t size, std::uint8_t peer)
{
    if (direction == ISO_DIRECTION_RECEIVE) {
        std::lock_guard lock(T().m);
        T().incomingSize = size;
    }
    T().stack->AcceptMultiPacketSession(direction, pgn,
                                        direction == ISO_DIRECTION_TRANSMIT ? OnEtpSendData : OnEtpReceiveData, peer,
                                        T().node);
}

std::uint8_t Pf(const CanWireFrame& f)
{
    return std::uint8_t(f.id >> 16);
}
std::uint8_t Ps(const CanWireFrame& f)
{
    return std::uint8_t(f.id >> 8);
}

std::uint32_t TpCm(std::uint8_t dest, std::uint8_t sa)
{
    return 0x1CEC0000u | std::uint32_t(dest) << 8 | sa;
}
std::uint32_t TpDt(std::uint8_t dest, std::uint8_t sa)
{
    return 0x1CEB0000u | std::uint32_t(dest) << 8 | sa;
}
std::uint32_t EtpCm(std::uint8_t dest, std::uint8_t sa)
{
    return 0x18C80000u | std::uint32_t(dest) << 8 | sa;
}

bool IsAbort(const CanWireFrame& f, std::uint8_t reason)
{
    return (Pf(f) == 0xEC || Pf(f) == 0xC8) && f.data[0] == 255 && f.data[1] == reason;
}

}  // namespace

class Transport : public IsoStackTest {
protected:
    void SetUp() override
    {
        IsoStackTest::SetUp();
        T().Reset();
        T().stack = stack.get();
    }
    std::uint8_t AddTransportNode(std::uint8_t address, std::uint32_t identity = 0x42)
    {
        std::uint8_t node = AddClaimedNode(address, MakeName(identity));
        stack->RegisterTPStatusCallback(OnTpStatus, node);
        stack->RegisterMSTAConMgtCallback(OnEtpConnection, node);
        T().node = node;
        return node;
    }
};

TEST_F(Transport, BamOf1785BytesIsPacedFiftyMillisecondsApart)
{
    VirtualCanPeer peer(0, net);
    std::uint8_t node = AddTransportNode(0x80);
    peer.TakeAll();
    auto msg = Pattern(1785, 1);
    ASSERT_EQ(stack->SendPGN(6, 0xFECA, 255, msg.data(), std::uint32_t(msg.size()), node), 0u);
    ASSERT_EQ(stack->SendPGN(6, 0xFECB, 255, msg.data(), 9, node), 0u) << "one BAM at a time per node, the next waits";
    Settle();
    auto frames = peer.TakeAll();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].id, TpCm(255, 0x80));
    const std::array<std::uint8_t, 8> announce = {32, 0xF9, 0x06, 255, 0xFF, 0xCA, 0xFE, 0x00};
    EXPECT_EQ(frames[0].data, announce);

    std::vector<std::uint8_t> got;
    // On a clock of whole milliseconds 50 may be 49.x ms of real time: a
    // packet goes once more than 50 have passed.
    for (int packet = 1; packet <= 255; ++packet) {
        Step(ISO_BAM_PACKET_GAP_MS);
        ASSERT_EQ(peer.Count(), 0u) << "packet " << packet << " came early";
        Step(1);
        frames = peer.TakeAll();
        // The waiting broadcast is announced as the first ends.
        ASSERT_EQ(frames.size(), packet == 255 ? 2u : 1u) << "packet " << packet;
        EXPECT_EQ(frames[0].id, TpDt(255, 0x80));
        EXPECT_EQ(frames[0].data[0], packet);
        got.insert(got.end(), frames[0].data.begin() + 1, frames[0].data.end());
    }
    EXPECT_EQ(got, msg);
    const std::array<std::uint8_t, 8> next = {32, 9, 0, 2, 0xFF, 0xCB, 0xFE, 0x00};
    EXPECT_EQ(frames.at(1).id, TpCm(255, 0x80));
    EXPECT_EQ(frames.at(1).data, next);
    ASSERT_TRUE(T().WaitFor([] { return T().status.size() == 1; }));
    EXPECT_EQ(T().status[0].direction, ISO_DIRECTION_TRANSMIT);
    EXPECT_EQ(T().status[0].failed, 0u);
    for (int packet = 1; packet <= 2; ++packet) {
        Step(ISO_BAM_PACKET_GAP_MS + 1);
        frames = peer.TakeAll();
        ASSERT_EQ(frames.size(), 1u) << "packet " << packet;
        EXPECT_EQ(frames[0].id, TpDt(255, 0x80));
        EXPECT_EQ(frames[0].data[0], packet);
    }
    ASSERT_TRUE(T().WaitFor([] { return T().status.size() == 2; }));
    EXPECT_EQ(T().status[1].failed, 0u);
}

// A node that asks for more broadcasts than may wait gets its refusal as a
// warning: nothing is wrong with the stack.
TEST_F(Transport, ABroadcastBeyondTheQueueIsAWarning)
{
    std::uint8_t node = AddTransportNode(0x80);
    auto msg = Pattern(20, 2);
    testsupport::OutputCapture capture;
    for (std::uint32_t i = 0; i <= ISO_TRANSPORT_BAM_QUEUE; ++i)
        ASSERT_EQ(stack->SendPGN(6, 0xFEC0 + i, 255, msg.data(), 20, node), 0u) << i;
    EXPECT_EQ(stack->SendPGN(6, 0xFECF, 255, msg.data(), 20, node), 1u);
    EXPECT_EQ(stack->TransmitMultiPacket(0xFECF, 255, 20, msg.data(), node), 4u);
    EXPECT_EQ(capture.Count("ISO: WARNING - broadcast of PGN 0xfecf dropped in ISOSendPGN: 4 broadcasts of the "
                            "node already wait\n"),
              1u);
    EXPECT_EQ(capture.Count("ISO: ERROR"), 0u);
}

TEST_F(Transport, TpOf255PacketsFollowsTheClearToSendWindows)
{
    VirtualCanPeer peer(0, net);
    std::uint8_t node = AddTransportNode(0x81);
    peer.TakeAll();
    // The scripted receiver asks for 16 packets at a time; the test itself
    // sends the first clear to send.
    std::mutex m;
    std::vector<std::uint8_t> got;
    std::vector<std::array<std::uint8_t, 8>> rts;
    int ctsSent = 0;
    peer.SetResponder([&](VirtualCanPeer& self, const CanWireFrame& f) {
        if (Ps(f) != 0x90)
            return;
        std::lock_guard lock(m);
        if (Pf(f) == 0xEC && f.data[0] == 16) {
            rts.push_back(f.data);
        } else if (Pf(f) == 0xEB) {
            got.insert(got.end(), f.data.begin() + 1, f.data.end());
            int seq = f.data[0];
            if (seq == 255) {
                self.Send(TpCm(0x81, 0x90), {19, 0xF9, 0x06, 255, 0xFF, 0x00, 0xEF, 0x00});
            } else if (seq % 16 == 0) {
                ++ctsSent;
                std::uint8_t n = std::uint8_t(std::min(16, 255 - seq));
                self.Send(TpCm(0x81, 0x90), {17, n, std::uint8_t(seq + 1), 0xFF, 0xFF, 0x00, 0xEF, 0x00});
            }
        }
    });
    auto msg = Pattern(1785, 2);
    ASSERT_EQ(stack->SendPGN(6, 0xEF00, 0x90, msg.data(), 1785, node), 0u);
    // Until the receiver's first clear to send the session can only wait, so
    // it is seen active however late this thread looks.
    CanWireFrame request;
    ASSERT_TRUE(peer.WaitFor([](const CanWireFrame& f) { return Pf(f) == 0xEC && Ps(f) == 0x90 && f.data[0] == 16; },
                             &request));
    EXPECT_TRUE(stack->IsTransmitSessionActive(0xEF00, 0x90, node));
    {
        std::lock_guard lock(m);
        ++ctsSent;
    }
    peer.Send(TpCm(0x81, 0x90), {17, 16, 1, 0xFF, 0xFF, request.data[5], request.data[6], request.data[7]});
    ASSERT_TRUE(T().WaitFor([] { return !T().status.empty(); }, 30000));
    EXPECT_EQ(T().status[0].failed, 0u);
    std::lock_guard lock(m);
    ASSERT_EQ(rts.size(), 1u);
    const std::array<std::uint8_t, 8> expectedRts = {16, 0xF9, 0x06, 255, 255, 0x00, 0xEF, 0x00};
    EXPECT_EQ(rts[0], expectedRts);
    EXPECT_EQ(ctsSent, 16);
    EXPECT_EQ(got, msg);
    EXPECT_FALSE(stack->IsTransmitSessionActive(0xEF00, 0x90, node));
}

TEST_F(Transport, EtpOfOneMegabyteArrivesWhole)
{
    VirtualCanPeer peer(0, net);
    std::uint8_t node = AddTransportNode(0x82);
    peer.TakeAll();
    const std::uint32_t size = 1u << 20;
    T().outgoing = Pattern(size, 3);
    // The scripted receiver: windows of 255 packets, as far as they go.
    std::mutex m;
    std::vector<std::uint8_t> got(size);
    std::uint32_t windowPackets = 0, offset = 0, received = 0, dpoCount = 0;
    bool badOffset = false;
    auto cts = [&](VirtualCanPeer& self) {
        std::uint32_t left = size - received;
        std::uint32_t packets = left > 1784 ? 255 : (left + 6) / 7;
        std::uint32_t next = received / 7 + 1;
        self.Send(EtpCm(0x82, 0x91), {21, std::uint8_t(packets), std::uint8_t(next), std::uint8_t(next >> 8),
                                      std::uint8_t(next >> 16), 0x00, 0xEF, 0x00});
    };
    peer.SetResponder([&](VirtualCanPeer& self, const CanWireFrame& f) {
        if (Ps(f) != 0x91)
            return;
        std::lock_guard lock(m);
        if (Pf(f) == 0xC8 && f.data[0] == 20) {
            cts(self);
        } else if (Pf(f) == 0xC8 && f.data[0] == 22) {
            ++dpoCount;
            windowPackets = f.data[1];
            offset = f.data[2] | f.data[3] << 8 | f.data[4] << 16;
            badOffset |= offset * 7 != received;
        } else if (Pf(f) == 0xC7) {
            std::uint32_t at = (offset + f.data[0] - 1) * 7;
            for (int i = 0; i < 7 && at + i < size; ++i)
                got[at + i] = f.data[1 + i];
            if (f.data[0] == windowPackets) {
                received = std::min(size, (offset + windowPackets) * 7);
                if (received >= size)
                    self.Send(EtpCm(0x82, 0x91), {23, 0x00, 0x00, 0x10, 0x00, 0x00, 0xEF, 0x00});
                else
                    cts(self);
            }
        }
    });
    ASSERT_EQ(stack->SendPGN(6, 0xEF00, 0x91, nullptr, size, node), 0u);
    ASSERT_TRUE(T().WaitFor([] { return !T().status.empty(); }, 240000));
    EXPECT_EQ(T().status[0].failed, 0u);
    std::lock_guard lock(m);
    EXPECT_FALSE(badOffset);
    EXPECT_EQ(dpoCount, (size + 1784) / 1785);
    EXPECT_TRUE(got == T().outgoing) << "the megabyte arrived changed";
}

TEST_F(Transport, EtpNeedsAConnectionCallbackAndLimitsHold)
{
    std::uint8_t node = AddClaimedNode(0x83, MakeName(0x43));
    std::vector<std::uint8_t> msg(1786, 1);
    testsupport::OutputCapture capture;
    EXPECT_EQ(stack->SendPGN(6, 0xEF00, 0x91, msg.data(), 1786, node), 1u);
    EXPECT_EQ(capture.Count("(rc=3)"), 1u) << "ETP without a connection-management callback";
    EXPECT_EQ(stack->SendPGN(6, 0xEF00, 255, msg.data(), 1786, node), 1u);
    EXPECT_EQ(capture.Count("(rc=4)"), 1u) << "ETP is never global";

    // Twelve transmit sessions at most.
    for (std::uint8_t d = 0; d < 12; ++d)
        ASSERT_EQ(stack->SendPGN(6, 0xEF00, std::uint8_t(0x10 + d), msg.data(), 100, node), 0u) << int(d);
    EXPECT_EQ(stack->SendPGN(6, 0xEF00, 0x30, msg.data(), 100, node), 1u);
    EXPECT_EQ(capture.Count("(rc=4)"), 2u);
    EXPECT_EQ(stack->SendPGN(6, 0xEF00, 0x10, msg.data(), 9, node), 1u);
}

TEST_F(Transport, EightEtpReceiveSessionsAtMostTheNinthIsRefused)
{
    std::uint8_t node = AddTransportNode(0x84);
    // The client never accepts: the sessions stay waiting.
    stack->RegisterMSTAConMgtCallback(nullptr, node);
    std::vector<std::unique_ptr<VirtualCanPeer>> peers;
    VirtualCanPeer watcher(0, net);
    testsupport::OutputCapture capture;
    for (std::uint8_t i = 0; i < 9; ++i) {
        peers.push_back(std::make_unique<VirtualCanPeer>(0, net));
        peers.back()->Send(EtpCm(0x84, std::uint8_t(0xA0 + i)), {20, 0x00, 0x00, 0x01, 0x00, 0x00, 0xEF, 0x00});
    }
    Settle();
    for (std::uint8_t i = 0; i < 9; ++i)
        EXPECT_EQ(stack->IsReceiveSessionActive(0xEF00, std::uint8_t(0xA0 + i), node), i < 8) << int(i);
    CanWireFrame abort;
    ASSERT_TRUE(watcher.WaitFor([](const CanWireFrame& f) { return IsAbort(f, 1); }, &abort));
    EXPECT_EQ(abort.id, EtpCm(0xA8, 0x84));
    EXPECT_EQ(capture.Count("ISO: TP ABORT - exceeded number of allowed simultaneous TP/BAM sessions\n"), 1u);
}

TEST_F(Transport, EachTimeOutAbortsAtItsTime)
{
    struct Case {
        const char* what;
        std::uint16_t limit;
        std::function<void(VirtualCanPeer&, IsoStack&, std::uint8_t node)> start;
        bool receiving;
    };
    std::vector<std::uint8_t> msg = Pattern(20, 4);  // three packets
    const Case cases[] = {
        {"T1: receiving, no next packet", ISO_TP_T1_MS,
         [](VirtualCanPeer& p, IsoStack&, std::uint8_t) {
             p.Send(TpCm(0x85, 0x92), {16, 20, 0, 3, 255, 0x00, 0xEF, 0x00});
             p.Send(TpDt(0x85, 0x92), {1, 1, 2, 3, 4, 5, 6, 7});
         },
         true},
        {"T2: clear to send given, no data", ISO_TP_T2_MS,
         [](VirtualCanPeer& p, IsoStack&, std::uint8_t) {
             p.Send(TpCm(0x85, 0x92), {16, 20, 0, 3, 255, 0x00, 0xEF, 0x00});
         },
         true},
        {"T3: request to send unanswered", ISO_TP_T3_MS,
         [&](VirtualCanPeer&, IsoStack& s, std::uint8_t node) { s.SendPGN(6, 0xEF00, 0x92, msg.data(), 20, node); },
         false},
        {"T3: all sent, no end-of-message acknowledgement", ISO_TP_T3_MS,
         [&](VirtualCanPeer& p, IsoStack& s, std::uint8_t node) {
             s.SendPGN(6, 0xEF00, 0x92, msg.data(), 20, node);
             p.Send(TpCm(0x85, 0x92), {17, 3, 1, 0xFF, 0xFF, 0x00, 0xEF, 0x00});
         },
         false},
        {"T4: held by a clear to send for 0 packets", ISO_TP_T4_MS,
         [&](VirtualCanPeer& p, IsoStack& s, std::uint8_t node) {
             s.SendPGN(6, 0xEF00, 0x92, msg.data(), 20, node);
             p.Send(TpCm(0x85, 0x92), {17, 0, 1, 0xFF, 0xFF, 0x00, 0xEF, 0x00});
         },
         false},
    };
    std::uint8_t node = AddTransportNode(0x85);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        T().Reset();
        VirtualCanPeer peer(0, net);
        c.start(peer, *stack, node);
        Settle();
        Settle();
        peer.TakeAll();
        Step(c.limit);
        EXPECT_EQ(peer.Count(), 0u) << "aborted too early";
        Step(2);
        CanWireFrame abort;
        ASSERT_TRUE(peer.WaitFor([](const CanWireFrame& f) { return IsAbort(f, 3); }, &abort));
        EXPECT_EQ(abort.id, TpCm(0x92, 0x85));
        ASSERT_TRUE(T().WaitFor([] { return !T().status.empty(); }));
        EXPECT_EQ(T().status[0].direction, c.receiving ? ISO_DIRECTION_RECEIVE : ISO_DIRECTION_TRANSMIT);
        EXPECT_EQ(T().status[0].failed, 1u);
        EXPECT_FALSE(stack->IsReceiveSessionActive(0xEF00, 0x92, node));
        EXPECT_FALSE(stack->IsTransmitSessionActive(0xEF00, 0x92, node));
    }
}

TEST_F(Transport, HostileConnectionFramesGetAbortsNeverOverflows)
{
    struct Case {
        const char* what;
        std::vector<CanWireFrame> frames;
        std::uint8_t reason;
        bool etp;
    };
    auto frame = [](std::uint32_t id, std::array<std::uint8_t, 8> d) {
        CanWireFrame f;
        f.id = id;
        f.length = 8;
        f.data = d;
        return f;
    };
    const Case cases[] = {
        {"TP larger than the pool", {frame(TpCm(0x86, 0x93), {16, 0xD0, 0x07, 255, 255, 0x00, 0xEF, 0x00})}, 2, false},
        {"TP of size 0", {frame(TpCm(0x86, 0x93), {16, 0, 0, 1, 255, 0x00, 0xEF, 0x00})}, 2, false},
        {"ETP beyond its range",
         {frame(EtpCm(0x86, 0x93), {20, 0x01, 0x00, 0x00, 0x07, 0x00, 0xEF, 0x00})},
         2,
         true},
        {"ETP small enough for TP", {frame(EtpCm(0x86, 0x93), {20, 0x10, 0x00, 0x00, 0x00, 0x00, 0xEF, 0x00})}, 2, true},
        {"duplicate packet",
         {frame(TpCm(0x86, 0x93), {16, 20, 0, 3, 255, 0x00, 0xEF, 0x00}), frame(TpDt(0x86, 0x93), {1, 1, 1, 1, 1, 1, 1, 1}),
          frame(TpDt(0x86, 0x93), {1, 1, 1, 1, 1, 1, 1, 1})},
         8,
         false},
        {"packet number out of range",
         {frame(TpCm(0x86, 0x93), {16, 20, 0, 3, 255, 0x00, 0xEF, 0x00}),
          frame(TpDt(0x86, 0x93), {200, 1, 1, 1, 1, 1, 1, 1})},
         7,
         false},
        {"duplicate request to send",
         {frame(TpCm(0x86, 0x93), {16, 20, 0, 3, 255, 0x00, 0xEF, 0x00}),
          frame(TpCm(0x86, 0x93), {16, 20, 0, 3, 255, 0x00, 0xEF, 0x00})},
         1,
         false},
    };
    std::uint8_t node = AddTransportNode(0x86);
    stack->RegisterReceivePGNCallback(0xEF00, OnMessage, node);
    testsupport::OutputCapture quiet;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        T().Reset();
        VirtualCanPeer peer(0, net);
        for (const auto& f : c.frames)
            peer.Send(f);
        Settle();
        CanWireFrame abort;
        ASSERT_TRUE(peer.WaitFor([&](const CanWireFrame& f) { return IsAbort(f, c.reason); }, &abort));
        EXPECT_EQ(Pf(abort), c.etp ? 0xC8 : 0xEC);
        // Whatever was left open is closed by an abort of our own.
        peer.Send(c.etp ? EtpCm(0x86, 0x93) : TpCm(0x86, 0x93), {255, 1, 0xFF, 0xFF, 0xFF, 0x00, 0xEF, 0x00});
        Settle();
        EXPECT_FALSE(stack->IsReceiveSessionActive(0xEF00, 0x93, node));
    }
    // A packet count that does not fit the size: the size rules, the ninth
    // byte ends the message and the stray third packet finds no session.
    T().Reset();
    VirtualCanPeer peer(0, net);
    peer.Send(frame(TpCm(0x86, 0x93), {16, 9, 0, 200, 255, 0x00, 0xEF, 0x00}));
    peer.Send(frame(TpDt(0x86, 0x93), {1, 1, 1, 1, 1, 1, 1, 1}));
    peer.Send(frame(TpDt(0x86, 0x93), {2, 2, 2, 2, 2, 2, 2, 2}));
    peer.Send(frame(TpDt(0x86, 0x93), {3, 3, 3, 3, 3, 3, 3, 3}));
    Settle();
    ASSERT_TRUE(T().WaitFor([] { return !T().messages.empty(); }));
    std::lock_guard lock(T().m);
    EXPECT_EQ(T().messages.back(), (std::vector<std::uint8_t>{1, 1, 1, 1, 1, 1, 1, 2, 2}));
    EXPECT_FALSE(stack->IsReceiveSessionActive(0xEF00, 0x93, node));
}

TEST_F(Transport, RepeatedClearToSendResendsTheWindowFromTheBuffer)
{
    VirtualCanPeer peer(0, net);
    std::uint8_t node = AddTransportNode(0x87);
    peer.TakeAll();
    auto msg = Pattern(20, 5);
    ASSERT_EQ(stack->SendPGN(6, 0xEF00, 0x94, msg.data(), 20, node), 0u);
    Settle();
    peer.TakeAll();
    peer.Send(TpCm(0x87, 0x94), {17, 2, 1, 0xFF, 0xFF, 0x00, 0xEF, 0x00});
    Settle();
    Settle();
    auto first = peer.TakeAll();
    ASSERT_EQ(first.size(), 2u);
    peer.Send(TpCm(0x87, 0x94), {17, 2, 1, 0xFF, 0xFF, 0x00, 0xEF, 0x00});  // again from packet 1
    Settle();
    Settle();
    auto again = peer.TakeAll();
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0].data, first[0].data);
    EXPECT_EQ(again[1].data, first[1].data);
}

// Two stacks on one virtual bus, each on its own controller: random lengths
// from 9 bytes to 100 kB go from one to the other and arrive intact, in order.
TEST(TransportBetweenStacks, RandomLengthsArriveIntactAndInOrder)
{
    SteppedClock clock(0);
    TimerServiceSetClock(&clock);
    VirtualCanNetwork net;
    auto makeController = [&](const std::string& tag) {
        CANControllerConfig c;
        c.network = &net;
        c.deviceName = "SPI" + tag + ":";
        c.rxQueueName = tag + "Rx";
        c.txQueueNames[0] = tag + "Tx1";
        c.txQueueNames[1] = tag + "Tx2";
        EXPECT_EQ(CANControllerStart(c), 0u);
        IsoStackConfig s;
        s.controller = {c.deviceName, c.rxQueueName, {c.txQueueNames[0], c.txQueueNames[1]}};
        return s;
    };
    IsoStack a(makeController("PropA")), b(makeController("PropB"));
    ASSERT_EQ(a.InitStack(), 0u);
    ASSERT_EQ(b.InitStack(), 0u);
    ISOReceiverHandle ra = ISOInitClientMsgReceiver(TASKDB_GROUP_PLATFORM, 2500, 70, 256);
    ISOReceiverHandle rb = ISOInitClientMsgReceiver(TASKDB_GROUP_PLATFORM, 2500, 71, 256);
    const ISO_NAME na = MakeName(0x900), nb = MakeName(0x901);
    std::uint8_t nodeA = a.AddInternalNode(0x20, &na, 0, nullptr, ISOGetClientMsgQueue(ra));
    std::uint8_t nodeB = b.AddInternalNode(0x21, &nb, 0, nullptr, ISOGetClientMsgQueue(rb));
    a.WaitForPasses(2);
    b.WaitForPasses(2);
    clock.Advance(ISO_CLAIM_WAIT_MS + 2);
    a.WaitForPasses(2);
    b.WaitForPasses(2);
    ASSERT_EQ(a.GetAddressClaimStatus(nodeA), ISO_AC_SUCCESS);
    ASSERT_EQ(b.GetAddressClaimStatus(nodeB), ISO_AC_SUCCESS);

    // The ETP clients of both ends use the global record: A sends, B receives.
    static IsoStack* s_a;
    static IsoStack* s_b;
    static std::uint8_t s_nodeA, s_nodeB;
    s_a = &a;
    s_b = &b;
    s_nodeA = nodeA;
    s_nodeB = nodeB;
    struct Ends {
        static void SendData(std::uint32_t, const std::uint8_t*, const CANFrame* f, std::uint16_t, std::uint16_t)
        {
            std::size_t off = T().supplied;
            T().supplied += f->dataLength;
            s_a->AckMultiPacketData(ISO_DIRECTION_TRANSMIT, f->pgn, f->dataLength, T().outgoing.data() + off,
                                    f->pduSpecific, s_nodeA);
        }
        static void ConA(std::uint32_t d, std::uint32_t pgn, std::uint32_t, std::uint8_t peer)
        {
            s_a->AcceptMultiPacketSession(d, pgn, SendData, peer, s_nodeA);
        }
        static void ReceiveData(std::uint32_t, const std::uint8_t* data, const CANFrame* f, std::uint16_t,
                                std::uint16_t)
        {
            bool done;
            {
                std::lock_guard lock(T().m);
                T().incoming.insert(T().incoming.end(), data, data + f->dataLength);
                done = T().incoming.size() >= T().incomingSize;
            }
            s_b->AckMultiPacketData(ISO_DIRECTION_RECEIVE, f->pgn, f->dataLength, data, f->sourceAddress, s_nodeB);
            if (done) {
                std::lock_guard lock(T().m);
                T().messages.push_back(T().incoming);
                T().incoming.clear();
                T().cv.notify_all();
            }
        }
        static void ConB(std::uint32_t d, std::uint32_t pgn, std::uint32_t size, std::uint8_t peer)
        {
            {
                std::lock_guard lock(T().m);
                T().incomingSize = size;
            }
            s_b->AcceptMultiPacketSession(d, pgn, ReceiveData, peer, s_nodeB);
        }
    };
    a.RegisterTPStatusCallback(OnTpStatus, nodeA);
    a.RegisterMSTAConMgtCallback(Ends::ConA, nodeA);
    b.RegisterMSTAConMgtCallback(Ends::ConB, nodeB);
    b.RegisterReceivePGNCallback(0xEF00, OnMessage, nodeB);
    T().Reset();

    std::mt19937 rng(20261217);
    std::uniform_int_distribution<std::uint32_t> length(9, 100000);
    std::vector<std::uint32_t> lengths = {9, 1785, 1786};
    for (int i = 0; i < 7; ++i)
        lengths.push_back(length(rng));
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        SCOPED_TRACE(lengths[i]);
        T().outgoing = Pattern(lengths[i], std::uint32_t(i));
        T().supplied = 0;
        ASSERT_EQ(a.SendPGN(6, 0xEF00, 0x21, T().outgoing.data(), lengths[i], nodeA), 0u);
        ASSERT_TRUE(T().WaitFor([&] { return T().status.size() == i + 1; }, 120000));
        EXPECT_EQ(T().status[i].failed, 0u);
        ASSERT_TRUE(T().WaitFor([&] { return T().messages.size() == i + 1; }, 10000));
        EXPECT_TRUE(T().messages[i] == T().outgoing) << "message " << i << " changed on the way";
    }
    a.ShutdownStack();
    b.ShutdownStack();
    ISOCloseClientMsgReceiver(ra);
    ISOCloseClientMsgReceiver(rb);
    CANControllerStop("SPIPropA:");
    CANControllerStop("SPIPropB:");
}

TEST_F(Transport, EtpDataPacketOffsetThatDoesNotFitTheClearToSendIsAborted)
{
    struct Case {
        const char* what;
        std::uint8_t packets;
        std::uint8_t offset;
        std::uint8_t reason;
    };
    const Case cases[] = {
        {"offset other than the one asked for", 255, 5, 12},
        {"no packets", 0, 0, 11},
    };
    std::uint8_t node = AddTransportNode(0x88);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        T().Reset();
        VirtualCanPeer peer(0, net);
        peer.Send(EtpCm(0x88, 0x95), {20, 0xD0, 0x07, 0x00, 0x00, 0x00, 0xEF, 0x00});  // 2000 bytes
        Settle();
        // The client accepts on its own thread; the first clear to send follows.
        CanWireFrame cts;
        ASSERT_TRUE(peer.WaitFor([](const CanWireFrame& f) { return Pf(f) == 0xC8 && f.data[0] == 21; }, &cts));
        EXPECT_EQ(cts.data[1], 255);
        EXPECT_EQ(cts.data[2], 1);
        peer.Send(EtpCm(0x88, 0x95), {22, c.packets, c.offset, 0, 0, 0x00, 0xEF, 0x00});
        Settle();
        ASSERT_TRUE(peer.WaitFor([&](const CanWireFrame& f) { return IsAbort(f, c.reason); }, nullptr));
        ASSERT_TRUE(T().WaitFor([] { return !T().status.empty(); }));
        EXPECT_EQ(T().status[0].failed, 1u);
        EXPECT_FALSE(stack->IsReceiveSessionActive(0xEF00, 0x95, node));
    }
}
