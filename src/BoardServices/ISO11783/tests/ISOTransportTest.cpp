// The transport engine on its own, frame by frame, on a clock the test holds:
// no threads, no bus. A scripted peer answers what the engine sends.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <random>
#include <vector>

#include "ISO11783/ISOTransport.hpp"
#include "IsoTestFixture.hpp"
#include "TestSupport/OutputCapture.hpp"

namespace {

constexpr std::uint8_t NODE = 0;
constexpr std::uint8_t US = 0x80;    // the node's address (the host knows it)
constexpr std::uint8_t PEER = 0x90;
constexpr std::uint32_t PGN = 0xEF00;

using Bytes8 = std::array<std::uint8_t, 8>;

struct Sent {
    std::uint32_t pgn;  // 0xEC00, 0xEB00, 0xC800 or 0xC700
    std::uint8_t destination;
    Bytes8 data;
    std::uint32_t at;
    std::uint64_t atUs;  // when it left, with the real-time model on
};

// The stack as the engine sees it. Client events are queued here and handled
// by the test after the engine call returns, as the receiver threads do.
struct Host final : ISOTransportHost {
    struct Window {
        std::uint32_t direction;
        std::uint32_t length;
        std::uint16_t number;
        std::uint16_t count;
        std::vector<std::uint8_t> data;
    };
    struct Status {
        std::uint32_t direction;
        bool failed;
    };
    std::uint32_t now = 0;
    // Real time under the whole-millisecond clock: when on, every other
    // frame leaves sendCostUs after the one before it (what else the pass had
    // to do first), and the clock is read as it stands then.
    bool realTime = false;
    std::uint64_t us = 0;
    std::uint32_t sendCostUs = 0;
    bool costly = false;
    std::uint32_t receiveLimit = ISO_ETP_MAX_SIZE;
    std::vector<Sent> sent;
    std::uint32_t freeSlots = 128;
    std::deque<Window> windows;
    std::vector<std::uint32_t> connections;  // sizes
    std::vector<Status> status;
    std::vector<std::vector<std::uint8_t>> delivered;

    std::uint32_t SendTransportFrame(std::uint8_t, std::uint8_t, std::uint32_t pgn, std::uint8_t destination,
                                     const std::uint8_t* bytes) override
    {
        if (realTime) {
            costly = !costly;
            us += costly ? sendCostUs : 0;
            now = std::uint32_t(us / 1000);
        }
        Sent s{pgn, destination, {}, now, us};
        std::copy(bytes, bytes + 8, s.data.begin());
        sent.push_back(s);
        return now;
    }
    std::uint32_t ReceiveLimit(std::uint8_t) override { return receiveLimit; }
    std::uint8_t NodeBus(std::uint8_t) override { return 0; }
    std::uint32_t FreeTransmitSlots(std::uint8_t) override { return freeSlots; }
    bool WantsBroadcast(std::uint8_t, std::uint32_t) override { return true; }
    bool HasConnectionCallback(std::uint8_t) override { return true; }
    void TpStatus(std::uint8_t, std::uint32_t direction, std::uint32_t, bool failed) override
    {
        status.push_back({direction, failed});
    }
    void Connection(std::uint8_t, std::uint32_t, std::uint32_t, std::uint32_t size, std::uint8_t) override
    {
        connections.push_back(size);
    }
    bool WindowData(std::uint8_t, ISOETPDataProc, std::uint32_t direction, const std::uint8_t*,
                    const CANFrame& record, std::uint16_t number, std::uint16_t count, const std::uint8_t* data,
                    std::uint32_t length) override
    {
        Window w{direction, record.dataLength, number, count, {}};
        if (data)
            w.data.assign(data, data + length);
        windows.push_back(std::move(w));
        return true;
    }
    void Deliver(std::uint8_t, const CANFrame&, const std::uint8_t* data, std::uint32_t length) override
    {
        delivered.emplace_back(data, data + length);
    }
};

void OnWindow(std::uint32_t, const std::uint8_t*, const CANFrame*, std::uint16_t, std::uint16_t) {}

CANFrame FromPeer(bool etp, bool data, std::initializer_list<std::uint8_t> bytes, std::uint8_t destination = US)
{
    CANFrame f{};
    f.sourceAddress = PEER;
    f.pduSpecific = destination;
    f.pduFormat = etp ? (data ? 0xC7 : 0xC8) : (data ? 0xEB : 0xEC);
    f.priorityPage = etp ? 0x18 : 0x1C;
    f.dataLength = std::uint32_t(bytes.size());
    std::copy(bytes.begin(), bytes.end(), f.data);
    f.senderIndex = CAN_FRAME_FROM_BUS;
    return f;
}

CANFrame FromPeer(bool etp, bool data, const Bytes8& b)
{
    return FromPeer(etp, data, {b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]});
}

bool IsAbort(const Sent& s, ISOAbortReason reason)
{
    return (s.pgn == 0xEC00 || s.pgn == 0xC800) && s.data[0] == 255 && s.data[1] == std::uint8_t(reason);
}

class TransportEngine : public ::testing::Test {
protected:
    Host host;
    ISOTransport transport{host};
    TransportEngine() { transport.Reset({16, 16}, ISOTransport::Pacing::AsFastAsBus); }

    void Receive(const CANFrame& f) { transport.Receive(NODE, f, host.now); }
    void TickAt(std::uint32_t t)
    {
        host.now = t;
        transport.Tick(t);
    }
    std::vector<Sent> Take()
    {
        auto s = std::move(host.sent);
        host.sent.clear();
        return s;
    }
};

// The first packet of a broadcast must follow its announce by 50 ms even when
// the message is handed over between two passes of the stack task; the old
// engine counted the whole pass and sent it after 40 ms.
TEST_F(TransportEngine, BamHandedOverBetweenPassesWaitsFiftyMillisecondsFromTheAnnounce)
{
    transport.Reset({16, 16}, ISOTransport::Pacing::RealBus);
    auto msg = Pattern(20, 1);  // three packets
    TickAt(1000);
    host.now = 1007;
    ASSERT_EQ(transport.Transmit(PGN, 255, msg.data(), 20, NODE, host.now), 0);
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0].data[0], 32);
    EXPECT_EQ(transport.NextDeadline(1007), 51u);
    EXPECT_EQ(transport.NextDeadline(1010), 48u);
    // Passes every 10 ms: the packets go at the first pass 50 ms or more
    // after the announce and after each other.
    for (std::uint32_t t = 1010; t <= 1300; t += 10)
        TickAt(t);
    auto frames = Take();
    ASSERT_EQ(frames.size(), 4u);
    for (std::size_t i = 1; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].pgn, 0xEB00u);
        EXPECT_EQ(frames[i].data[0], i);
        EXPECT_GE(frames[i].at - frames[i - 1].at, ISO_BAM_PACKET_GAP_MS) << "packet " << i;
    }
    EXPECT_EQ(frames[1].at, 1060u);
    ASSERT_EQ(host.status.size(), 1u);
    EXPECT_FALSE(host.status[0].failed);
    EXPECT_EQ(transport.BuffersInUse(), 0u);
}

// Two broadcasts asked for 100 ms apart, the second while the first is still
// being sent (a 149-byte broadcast takes 22 packets, over a second): the
// second waits and follows the first, and every packet of each leaves at
// least 50 ms after the one before it. Read back as a receiver would, both
// messages arrive whole.
TEST_F(TransportEngine, ABroadcastAskedForDuringAnotherFollowsIt)
{
    transport.Reset({16, 16}, ISOTransport::Pacing::RealBus);
    struct Broadcast {
        std::uint32_t pgn;
        std::vector<std::uint8_t> bytes;
        std::uint32_t askedAt;
    };
    const std::vector<Broadcast> asked = {{0xFEDA, Pattern(149, 1), 1000}, {0xFDC5, Pattern(60, 2), 1100}};
    for (std::uint32_t t = 1000; t <= 4000; t += 10) {
        for (const Broadcast& b : asked)
            if (b.askedAt == t) {
                host.now = t;
                ASSERT_EQ(transport.Transmit(b.pgn, 255, b.bytes.data(), std::uint32_t(b.bytes.size()), NODE, t), 0);
            }
        TickAt(t);
    }
    ASSERT_EQ(host.status.size(), 2u);
    EXPECT_FALSE(host.status[0].failed);
    EXPECT_FALSE(host.status[1].failed);
    EXPECT_EQ(transport.BuffersInUse(), 0u);

    // A receiver's view: an announce opens a message, its packets follow in
    // order.
    struct Received {
        std::uint32_t pgn = 0;
        std::uint32_t size = 0;
        std::vector<std::uint8_t> bytes;
        std::vector<std::uint32_t> times;
    };
    std::vector<Received> got;
    for (const Sent& f : Take()) {
        ASSERT_EQ(f.destination, 255);
        if (f.pgn == 0xEC00) {
            ASSERT_EQ(f.data[0], 32) << "only announces";
            got.push_back({std::uint32_t(f.data[5] | f.data[6] << 8 | f.data[7] << 16),
                           std::uint32_t(f.data[1] | f.data[2] << 8), {}, {f.at}});
            continue;
        }
        ASSERT_EQ(f.pgn, 0xEB00u);
        ASSERT_FALSE(got.empty());
        Received& r = got.back();
        ASSERT_EQ(f.data[0], r.times.size()) << "packets in order";
        r.bytes.insert(r.bytes.end(), f.data.begin() + 1, f.data.end());
        r.times.push_back(f.at);
    }
    ASSERT_EQ(got.size(), asked.size());
    for (std::size_t i = 0; i < asked.size(); ++i) {
        SCOPED_TRACE(asked[i].pgn);
        EXPECT_EQ(got[i].pgn, asked[i].pgn);
        ASSERT_EQ(got[i].size, asked[i].bytes.size());
        got[i].bytes.resize(got[i].size);
        EXPECT_EQ(got[i].bytes, asked[i].bytes);
        for (std::size_t k = 1; k < got[i].times.size(); ++k)
            EXPECT_GE(got[i].times[k] - got[i].times[k - 1], ISO_BAM_PACKET_GAP_MS) << "packet " << k;
    }
}

// Each node keeps its own few broadcasts waiting; one more than that is
// refused with its own answer and takes nothing.
TEST_F(TransportEngine, ANodeKeepsABoundedQueueOfBroadcasts)
{
    constexpr std::uint8_t OTHER = 1;
    auto msg = Pattern(20, 3);
    ASSERT_EQ(transport.Transmit(PGN, 255, msg.data(), 20, NODE, 0), 0);
    for (std::uint32_t i = 0; i < ISO_TRANSPORT_BAM_QUEUE; ++i)
        ASSERT_EQ(transport.Transmit(PGN + 1 + i, 255, msg.data(), 20, NODE, 0), 0) << i;
    const std::uint32_t buffers = transport.BuffersInUse();
    EXPECT_EQ(buffers, 1 + ISO_TRANSPORT_BAM_QUEUE);
    EXPECT_EQ(transport.Transmit(PGN + 9, 255, msg.data(), 20, NODE, 0), ISO_TRANSPORT_BAM_QUEUE_FULL);
    EXPECT_EQ(transport.BuffersInUse(), buffers);
    EXPECT_EQ(transport.Transmit(PGN, 255, msg.data(), 20, OTHER, 0), 0) << "another node's broadcast starts";
    EXPECT_EQ(transport.Transmit(PGN, 0x91, msg.data(), 20, NODE, 0), 0) << "a directed message does not wait";
    Take();
    for (std::uint32_t t = 10; host.status.size() < 2 + 1 + ISO_TRANSPORT_BAM_QUEUE && t < 10000; t += 10)
        TickAt(t);
    std::vector<std::uint32_t> announced;
    for (const Sent& f : Take())
        if (f.pgn == 0xEC00 && f.data[0] == 32)
            announced.push_back(std::uint32_t(f.data[5] | f.data[6] << 8));
    EXPECT_EQ(announced, (std::vector<std::uint32_t>{PGN + 1, PGN + 2, PGN + 3, PGN + 4})) << "in the order asked";
}

// A layer that frames its own broadcasts for the node and was refused the
// node's turn gets the next one, before the broadcasts queued here: a stream
// of the stack's broadcasts does not keep it waiting for ever. A layer that
// does not come for the turn loses it after ISO_TRANSPORT_TURN_KEPT_MS.
TEST_F(TransportEngine, ALayerRefusedTheTurnGetsTheNextOneOrLosesItUnclaimed)
{
    for (bool claimed : {true, false}) {
        SCOPED_TRACE(claimed ? "claimed" : "not claimed");
        transport.Reset({16, 16}, ISOTransport::Pacing::AsFastAsBus);
        host.status.clear();
        Take();
        auto msg = Pattern(20, 4);  // three packets
        TickAt(0);
        ASSERT_EQ(transport.Transmit(PGN, 255, msg.data(), 20, NODE, 0), 0);
        ASSERT_EQ(transport.Transmit(PGN + 1, 255, msg.data(), 20, NODE, 0), 0);
        EXPECT_FALSE(transport.ReserveBroadcast(NODE)) << "a broadcast runs";
        std::uint32_t t = 0, endedAt = 0;
        for (; host.status.empty() && t < 1000; t += 10)
            TickAt(t);
        ASSERT_EQ(host.status.size(), 1u);
        endedAt = t - 10;
        auto announcements = [&] {
            int n = 0;
            for (const Sent& f : Take())
                n += f.pgn == 0xEC00 && f.data[0] == 32 && (f.data[5] | f.data[6] << 8) == std::int32_t(PGN + 1);
            return n;
        };
        EXPECT_EQ(announcements(), 0) << "the turn is kept for the layer";
        EXPECT_LT(transport.NextDeadline(t), UINT32_MAX) << "a tick is due for the turn kept";
        if (claimed) {
            ASSERT_TRUE(transport.ReserveBroadcast(NODE));
            for (std::uint32_t end = t + 500; t < end; t += 10)
                TickAt(t);
            EXPECT_EQ(announcements(), 0) << "while the layer holds the turn";
            transport.ReleaseBroadcast(NODE);
            EXPECT_EQ(announcements(), 1) << "at the release";
        } else {
            int seen = 0;
            for (; seen == 0 && t < endedAt + 1000; t += 10) {
                TickAt(t);
                seen = announcements();
            }
            EXPECT_EQ(seen, 1);
            EXPECT_GT(t - 10 - endedAt, ISO_TRANSPORT_TURN_KEPT_MS);
            EXPECT_LE(t - 10 - endedAt, ISO_TRANSPORT_TURN_KEPT_MS + 20);
        }
    }
}

// The clock counts whole milliseconds while frames leave at any point of a
// millisecond, and a pass reads the clock before it sends, some time before
// the frame leaves. Whatever the phase at which the stack wakes against the
// clock, however long a pass works before it sends and however the passes
// are spaced, no two broadcast packets may leave less than 50 ms of real time
// apart (nor more than 200).
TEST_F(TransportEngine, BamPacketsNeverLeaveLessThanFiftyMillisecondsApartInRealTime)
{
    struct Case {
        std::uint32_t phaseUs;     // where in a millisecond the stack wakes up
        std::uint32_t sendCostUs;  // from reading the clock to a frame leaving, every other pass
        std::uint32_t periodMs;    // passes every periodMs; 0: when the deadline the engine names is due
    };
    std::vector<Case> cases;
    for (std::uint32_t phase : {0u, 1u, 250u, 500u, 999u})
        for (std::uint32_t cost : {0u, 300u, 999u, 1700u})
            for (std::uint32_t period : {0u, 1u, 10u})
                cases.push_back({phase, cost, period});
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "phase " << c.phaseUs << " us, send cost " << c.sendCostUs
                                          << " us, period " << c.periodMs << " ms");
        transport.Reset({16, 16}, ISOTransport::Pacing::RealBus);
        host.sent.clear();
        host.status.clear();
        host.realTime = true;
        host.costly = false;
        host.sendCostUs = c.sendCostUs;
        host.us = 5'000'000 + c.phaseUs;
        auto msg = Pattern(60, c.phaseUs + c.sendCostUs);  // nine packets
        ASSERT_EQ(transport.Transmit(PGN, 255, msg.data(), 60, NODE, std::uint32_t(host.us / 1000)), 0);
        for (int pass = 0; pass < 2000 && host.status.empty(); ++pass) {
            // The stack sleeps until the clock reads the time it wants; it
            // wakes at the phase of that millisecond, never before the real
            // time that has already passed.
            const std::uint64_t ms = host.us / 1000;
            std::uint64_t wakeMs = ms + c.periodMs;
            if (c.periodMs == 0) {
                const std::uint32_t wait = transport.NextDeadline(std::uint32_t(ms));
                ASSERT_NE(wait, UINT32_MAX);
                wakeMs = ms + wait;
            }
            host.us = std::max(host.us, wakeMs * 1000 + c.phaseUs);
            transport.Tick(std::uint32_t(host.us / 1000));
        }
        ASSERT_EQ(host.status.size(), 1u);
        ASSERT_EQ(host.sent.size(), 10u);
        for (std::size_t i = 1; i < host.sent.size(); ++i) {
            const std::uint64_t gap = host.sent[i].atUs - host.sent[i - 1].atUs;
            EXPECT_GE(gap, ISO_BAM_PACKET_GAP_MS * 1000u) << "packet " << i;
            EXPECT_LE(gap, 200'000u) << "packet " << i;
        }
    }
}

// An announce above what the node's client takes is refused when it arrives,
// with the reason the protocol has for it; one at the limit is taken.
TEST_F(TransportEngine, RequestAboveTheClientsLimitIsAbortedAtOnceWithReasonTwo)
{
    struct Case {
        const char* what;
        bool etp;
        std::uint32_t size;
        bool taken;
    };
    constexpr std::uint32_t LIMIT = 0xFFFFF;
    const Case cases[] = {
        {"ETP at the limit", true, LIMIT, true},
        {"ETP one above", true, LIMIT + 1, false},
        {"ETP of 16 MiB - 1", true, 0xFFFFFF, false},
        {"ETP beyond the protocol", true, 0xFFFFFFFF, false},
        {"TP of the largest size", false, ISO_TP_MAX_SIZE, true},
        {"TP beyond the protocol", false, 65535, false},
    };
    host.receiveLimit = LIMIT;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        transport.Reset({16, 16}, ISOTransport::Pacing::AsFastAsBus);
        host.connections.clear();
        Take();
        const std::uint32_t size = c.size;
        const std::uint8_t b0 = c.etp ? 20 : 16;
        const std::uint8_t packets = c.etp ? 0xFF : std::uint8_t((size + 6) / 7);
        testsupport::OutputCapture out;
        Receive(FromPeer(c.etp, false,
                         {b0, std::uint8_t(size), std::uint8_t(size >> 8),
                          c.etp ? std::uint8_t(size >> 16) : packets, c.etp ? std::uint8_t(size >> 24) : packets,
                          0x00, 0xE7, 0x00}));
        auto frames = Take();
        if (c.taken) {
            EXPECT_EQ(transport.BuffersInUse(), 1u);
            if (c.etp)
                EXPECT_EQ(host.connections, std::vector<std::uint32_t>{size}) << "the client is asked";
            else
                ASSERT_EQ(frames.size(), 1u) << "TP is answered with a clear to send";
            continue;
        }
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].pgn, c.etp ? 0xC800u : 0xEC00u);
        EXPECT_EQ(frames[0].destination, PEER);
        EXPECT_EQ(frames[0].data, (Bytes8{255, 2, 0xFF, 0xFF, 0xFF, 0x00, 0xE7, 0x00}));
        EXPECT_TRUE(host.connections.empty()) << "the client never hears of it";
        EXPECT_EQ(transport.BuffersInUse(), 0u);
        EXPECT_NE(out.Text().find("not enough memory"), std::string::npos);
    }
}

// Time-outs run from the moment a session was set up, not from the pass
// before it.
TEST_F(TransportEngine, TimeOutsCountFromTheSetUpNotFromThePreviousPass)
{
    auto msg = Pattern(20, 2);
    TickAt(1000);
    host.now = 1009;
    ASSERT_EQ(transport.Transmit(PGN, PEER, msg.data(), 20, NODE, host.now), 0);
    Take();
    TickAt(1009 + ISO_TP_T3_MS);
    EXPECT_TRUE(Take().empty()) << "T3 fired early";
    EXPECT_EQ(transport.NextDeadline(host.now), 1u);
    TickAt(1009 + ISO_TP_T3_MS + 1);
    auto frames = Take();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(IsAbort(frames[0], ISOAbortReason::Timeout));
    EXPECT_EQ(transport.NextDeadline(host.now), UINT32_MAX) << "nothing left to wait for";
}

// Both directions of one session against a scripted peer and client, for
// each window size a receiver may ask (or a sender may offer). The clients
// count bytes; the window events only say how many come next.
TEST_F(TransportEngine, EveryReceiverWindowSizeGetsTheMessageByteExactBothWays)
{
    struct Case {
        std::uint32_t size;
        std::uint32_t window;
    };
    const Case cases[] = {{5000, 255}, {5000, 16}, {5000, 1}, {1000, 255}, {1000, 16}, {1000, 1}};
    for (const auto& c : cases) {
        const bool etp = c.size > ISO_TP_MAX_SIZE;
        const auto msg = Pattern(c.size, c.size + c.window);
        const std::uint32_t totalPackets = (c.size + 6) / 7;

        {
            SCOPED_TRACE("we send, " + std::to_string(c.size) + " bytes, peer asks " + std::to_string(c.window));
            transport.Reset({16, 16}, ISOTransport::Pacing::AsFastAsBus);
            host = Host{};
            std::vector<std::uint8_t> got(c.size, 0);
            std::uint32_t received = 0, dpoOffset = 0, dpoPackets = 0, inWindow = 0;
            std::uint32_t supplied = 0;  // the client counts the bytes it supplies
            std::vector<std::pair<std::uint16_t, std::uint16_t>> counts;
            auto cts = [&] {
                const std::uint32_t next = received / 7 + 1;
                const std::uint32_t n = std::min(c.window, totalPackets - received / 7);
                inWindow = 0;
                if (etp) {
                    Receive(FromPeer(true, false,
                                     {21, std::uint8_t(n), std::uint8_t(next), std::uint8_t(next >> 8),
                                      std::uint8_t(next >> 16), 0x00, 0xEF, 0x00}));
                } else {
                    Receive(FromPeer(false, false, {17, std::uint8_t(n), std::uint8_t(next), 0xFF, 0xFF, 0x00, 0xEF, 0x00}));
                }
            };
            ASSERT_EQ(transport.Transmit(PGN, PEER, etp ? nullptr : msg.data(), c.size, NODE, host.now), 0);
            if (etp) {
                ASSERT_EQ(transport.Accept(ISO_DIRECTION_TRANSMIT, PGN, OnWindow, PEER, NODE, host.now), 0u);
            }
            bool done = false;
            for (int guard = 0; !done && guard < 100000; ++guard) {
                for (const Sent& s : Take()) {
                    ASSERT_EQ(s.destination, PEER);
                    if (s.pgn == 0xEC00 || s.pgn == 0xC800) {
                        if (s.data[0] == 16 || s.data[0] == 20) {
                            cts();
                        } else if (s.data[0] == 22) {
                            dpoPackets = s.data[1];
                            dpoOffset = s.data[2] | s.data[3] << 8 | s.data[4] << 16;
                            ASSERT_EQ(dpoOffset * 7, received) << "window offset";
                        } else {
                            FAIL() << "unexpected control byte " << int(s.data[0]);
                        }
                        continue;
                    }
                    const std::uint32_t first = etp ? dpoOffset : 0;
                    const std::uint32_t at = (first + s.data[0] - 1) * 7;
                    for (std::uint32_t i = 0; i < 7 && at + i < c.size; ++i)
                        got[at + i] = s.data[1 + i];
                    ++inWindow;
                    received = std::min(c.size, at + 7);
                    const std::uint32_t asked = etp ? dpoPackets : std::min(c.window, totalPackets);
                    if (received >= c.size) {
                        if (etp)
                            Receive(FromPeer(true, false, {23, std::uint8_t(c.size), std::uint8_t(c.size >> 8), 0, 0, 0x00, 0xEF, 0x00}));
                        else
                            Receive(FromPeer(false, false, {19, std::uint8_t(c.size), std::uint8_t(c.size >> 8),
                                                            std::uint8_t(totalPackets), 0xFF, 0x00, 0xEF, 0x00}));
                        done = true;
                    } else if (inWindow == asked || inWindow == c.window) {
                        cts();
                    }
                }
                while (!host.windows.empty()) {
                    Host::Window w = host.windows.front();
                    host.windows.pop_front();
                    counts.emplace_back(w.number, w.count);
                    ASSERT_EQ(transport.Ack(ISO_DIRECTION_TRANSMIT, PGN, w.length, msg.data() + supplied, PEER, NODE,
                                            host.now),
                              0u);
                    supplied += w.length;
                }
                TickAt(host.now + 1);
            }
            ASSERT_TRUE(done);
            EXPECT_TRUE(got == msg) << "the peer assembled other bytes";
            ASSERT_EQ(host.status.size(), 1u);
            EXPECT_FALSE(host.status[0].failed);
            EXPECT_EQ(transport.BuffersInUse(), 0u);
            for (std::size_t i = 0; i < counts.size(); ++i) {
                EXPECT_EQ(counts[i].first, i + 1);
                EXPECT_EQ(counts[i].second, i + 1 == counts.size() ? i + 1 : i + 2) << "window " << i + 1;
            }
        }

        {
            SCOPED_TRACE("we receive, " + std::to_string(c.size) + " bytes, peer sends " + std::to_string(c.window));
            transport.Reset({16, 16}, ISOTransport::Pacing::AsFastAsBus);
            host = Host{};
            std::vector<std::uint8_t> got;  // the client appends what each window brings
            std::vector<std::pair<std::uint16_t, std::uint16_t>> counts;
            std::uint32_t sent = 0;
            if (etp)
                Receive(FromPeer(true, false, {20, std::uint8_t(c.size), std::uint8_t(c.size >> 8), 0, 0, 0x00, 0xEF, 0x00}));
            else
                Receive(FromPeer(false, false, {16, std::uint8_t(c.size), std::uint8_t(c.size >> 8),
                                                std::uint8_t(totalPackets), std::uint8_t(c.window), 0x00, 0xEF, 0x00}));
            if (etp) {
                ASSERT_EQ(host.connections, std::vector<std::uint32_t>{c.size});
                ASSERT_EQ(transport.Accept(ISO_DIRECTION_RECEIVE, PGN, OnWindow, PEER, NODE, host.now), 0u);
            }
            bool done = false;
            for (int guard = 0; !done && guard < 100000; ++guard) {
                for (const Sent& s : Take()) {
                    ASSERT_TRUE(s.pgn == 0xEC00 || s.pgn == 0xC800);
                    if (s.data[0] == 19 || s.data[0] == 23) {
                        done = true;
                        continue;
                    }
                    ASSERT_TRUE(s.data[0] == 17 || s.data[0] == 21) << "control byte " << int(s.data[0]);
                    const std::uint32_t next = etp ? (s.data[2] | s.data[3] << 8 | s.data[4] << 16) : s.data[2];
                    ASSERT_EQ((next - 1) * 7, sent) << "the clear to send asks for the next byte";
                    std::uint32_t n = std::min<std::uint32_t>(s.data[1], c.window);
                    if (!etp) {
                        EXPECT_EQ(s.data[1], std::min(c.window, totalPackets - sent / 7));
                    }
                    if (etp)
                        Receive(FromPeer(true, false,
                                         {22, std::uint8_t(n), std::uint8_t(next - 1), std::uint8_t((next - 1) >> 8),
                                          std::uint8_t((next - 1) >> 16), 0x00, 0xEF, 0x00}));
                    for (std::uint32_t k = 0; k < n && sent < c.size; ++k) {
                        Bytes8 b;
                        b.fill(0xFF);
                        b[0] = std::uint8_t(etp ? k + 1 : sent / 7 + 1);
                        for (std::uint32_t i = 0; i < 7 && sent + i < c.size; ++i)
                            b[1 + i] = msg[sent + i];
                        sent = std::min(c.size, sent + 7);
                        Receive(FromPeer(etp, true, b));
                    }
                }
                while (!host.windows.empty()) {
                    Host::Window w = host.windows.front();
                    host.windows.pop_front();
                    counts.emplace_back(w.number, w.count);
                    got.insert(got.end(), w.data.begin(), w.data.end());
                    ASSERT_EQ(transport.Ack(ISO_DIRECTION_RECEIVE, PGN, w.length, nullptr, PEER, NODE, host.now), 0u);
                }
                TickAt(host.now + 1);
            }
            ASSERT_TRUE(done);
            if (!etp) {
                ASSERT_EQ(host.delivered.size(), 1u);
                got = host.delivered[0];
            }
            EXPECT_TRUE(got == msg) << "the client got other bytes";
            EXPECT_TRUE(host.status.empty());
            EXPECT_EQ(transport.BuffersInUse(), 0u);
            for (std::size_t i = 0; i < counts.size(); ++i) {
                EXPECT_EQ(counts[i].first, i + 1);
                EXPECT_EQ(counts[i].second, i + 1 == counts.size() ? i + 1 : i + 2) << "window " << i + 1;
            }
        }
    }
}

// A data packet of fewer than eight bytes would shift the rest of the
// message: the session is aborted and nothing is delivered.
TEST_F(TransportEngine, ShortDataPacketAbortsTheSession)
{
    struct Case {
        const char* what;
        bool bam;
    };
    for (const Case c : {Case{"directed", false}, Case{"broadcast", true}}) {
        SCOPED_TRACE(c.what);
        host = Host{};
        testsupport::OutputCapture capture;
        const std::uint8_t to = c.bam ? 255 : US;
        Receive(FromPeer(false, false, {std::uint8_t(c.bam ? 32 : 16), 10, 0, 2, 2, 0x00, 0xEF, 0x00}, to));
        Receive(FromPeer(false, true, {1, 0x11, 0x12, 0x13, 0x14}, to));
        Receive(FromPeer(false, true, {2, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27}, to));
        EXPECT_TRUE(host.delivered.empty());
        EXPECT_FALSE(transport.IsReceiveActive(PGN, PEER, NODE));
        EXPECT_EQ(transport.BuffersInUse(), 0u);
        bool aborted = std::any_of(host.sent.begin(), host.sent.end(),
                                   [](const Sent& s) { return IsAbort(s, ISOAbortReason::Other); });
        EXPECT_EQ(aborted, !c.bam) << "a broadcast is never answered";
        EXPECT_EQ(host.status.size(), c.bam ? 0u : 1u);
        EXPECT_EQ(capture.Count("data packet of 5 bytes"), c.bam ? 0u : 1u);
    }
}

// The abort frame names the fault by the reason codes of ISO 11783-3, which
// a peer logs: 7 for a packet out of sequence, 8 for one received twice, 250
// for a fault the table has no code of its own for (a packet cut short).
TEST_F(TransportEngine, ReceiveAbortsCarryTheStandardsReasonCodes)
{
    struct Case {
        const char* what;
        std::initializer_list<std::uint8_t> second;
        std::uint8_t reason;
    };
    const Case cases[] = {
        {"bad sequence", {3, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37}, 7},
        {"duplicate", {1, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17}, 8},
        {"cut short", {2, 0x21, 0x22, 0x23}, 250},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host = Host{};
        testsupport::OutputCapture capture;
        Receive(FromPeer(false, false, {16, 20, 0, 3, 3, 0x00, 0xEF, 0x00}));
        Receive(FromPeer(false, true, {1, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17}));
        Take();
        Receive(FromPeer(false, true, c.second));
        auto frames = Take();
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].pgn, 0xEC00u);
        EXPECT_EQ(frames[0].data, (Bytes8{255, c.reason, 0xFF, 0xFF, 0xFF, 0x00, 0xEF, 0x00}));
        EXPECT_TRUE(host.delivered.empty());
        EXPECT_EQ(transport.BuffersInUse(), 0u);
    }
}

// A client may acknowledge a transmit window with no data while nothing is
// to be supplied; that copies nothing (UBSan checks the copy from null).
TEST_F(TransportEngine, AckWithoutDataCopiesNothing)
{
    auto msg = Pattern(2000, 7);
    host.freeSlots = 1000;
    ASSERT_EQ(transport.Transmit(PGN, PEER, nullptr, 2000, NODE, host.now), 0);
    ASSERT_EQ(transport.Accept(ISO_DIRECTION_TRANSMIT, PGN, OnWindow, PEER, NODE, host.now), 0u);
    Receive(FromPeer(true, false, {21, 255, 1, 0, 0, 0x00, 0xEF, 0x00}));
    ASSERT_EQ(host.windows.size(), 1u);
    EXPECT_EQ(transport.Ack(ISO_DIRECTION_TRANSMIT, PGN, 0, nullptr, PEER, NODE, host.now), 0u);
    EXPECT_EQ(transport.Ack(ISO_DIRECTION_TRANSMIT, PGN, 5, nullptr, PEER, NODE, host.now), 1u)
        << "bytes promised but none given";
    Take();
    EXPECT_EQ(transport.Ack(ISO_DIRECTION_TRANSMIT, PGN, host.windows[0].length, msg.data(), PEER, NODE, host.now),
              0u);
    auto frames = Take();
    ASSERT_EQ(frames.size(), 255u) << "a supplied window goes out at once";
    EXPECT_TRUE(std::equal(frames[0].data.begin() + 1, frames[0].data.end(), msg.begin()));
}

// Every abort of a receive session prints a line, the data packet offset
// checks included.
TEST_F(TransportEngine, DataPacketOffsetThatDoesNotFitIsAbortedAndLogged)
{
    struct Case {
        const char* what;
        std::uint8_t packets;
        std::uint8_t offset;
        ISOAbortReason reason;
    };
    const Case cases[] = {
        {"offset other than the one asked for", 255, 5, ISOAbortReason::DpoBadOffset},
        {"no packets", 0, 0, ISOAbortReason::DpoPacketsBeyondCts},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host = Host{};
        testsupport::OutputCapture capture;
        Receive(FromPeer(true, false, {20, 0xD0, 0x07, 0, 0, 0x00, 0xEF, 0x00}));
        ASSERT_EQ(transport.Accept(ISO_DIRECTION_RECEIVE, PGN, OnWindow, PEER, NODE, host.now), 0u);
        Take();
        Receive(FromPeer(true, false, {22, c.packets, c.offset, 0, 0, 0x00, 0xEF, 0x00}));
        auto frames = Take();
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_TRUE(IsAbort(frames[0], c.reason));
        EXPECT_EQ(frames[0].pgn, 0xC800u);
        EXPECT_EQ(capture.Count("ISO: TP ABORT - data packet offset"), 1u);
        EXPECT_EQ(host.status.size(), 1u);
        EXPECT_EQ(transport.BuffersInUse(), 0u);
    }
}

// The sending client supplies the message in order; a clear to send that
// asks for bytes before the buffer (which the client has handed over already)
// cannot be served right and ends the session instead of sending wrong bytes.
TEST_F(TransportEngine, EtpWindowFromBeforeTheBufferIsRefused)
{
    auto msg = Pattern(4000, 8);
    ASSERT_EQ(transport.Transmit(PGN, PEER, nullptr, 4000, NODE, host.now), 0);
    ASSERT_EQ(transport.Accept(ISO_DIRECTION_TRANSMIT, PGN, OnWindow, PEER, NODE, host.now), 0u);
    std::uint32_t supplied = 0;
    auto supply = [&] {
        ASSERT_EQ(host.windows.size(), 1u);
        ASSERT_EQ(transport.Ack(ISO_DIRECTION_TRANSMIT, PGN, host.windows[0].length, msg.data() + supplied, PEER,
                                NODE, host.now),
                  0u);
        supplied += host.windows[0].length;
        host.windows.clear();
    };
    Receive(FromPeer(true, false, {21, 10, 1, 0, 0, 0x00, 0xEF, 0x00}));
    supply();
    Receive(FromPeer(true, false, {21, 10, 11, 0, 0, 0x00, 0xEF, 0x00}));
    supply();
    Take();
    // Again from packet 16, inside the window just sent: served from the buffer.
    Receive(FromPeer(true, false, {21, 5, 16, 0, 0, 0x00, 0xEF, 0x00}));
    EXPECT_TRUE(host.windows.empty()) << "the bytes were still in the buffer";
    auto frames = Take();
    ASSERT_EQ(frames.size(), 6u);
    EXPECT_EQ(frames[0].data[0], 22) << "the data packet offset comes first";
    EXPECT_TRUE(std::equal(frames[1].data.begin() + 1, frames[1].data.end(), msg.begin() + 15 * 7));
    // From packet 1: those bytes left the buffer long ago.
    testsupport::OutputCapture capture;
    Receive(FromPeer(true, false, {21, 10, 1, 0, 0, 0x00, 0xEF, 0x00}));
    frames = Take();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].data[0], 255);
    EXPECT_FALSE(transport.IsTransmitActive(PGN, PEER, NODE));
    EXPECT_EQ(transport.BuffersInUse(), 0u);
}

// With the real-bus pacing at most 16 data frames go out per pass, passes
// 10 ms apart; as fast as the bus, a clear to send is answered at once with as
// many as the transmit queue takes above its reserve, and more follow as soon
// as there is room.
TEST_F(TransportEngine, PacingFollowsTheBusKind)
{
    struct Case {
        const char* what;
        ISOTransport::Pacing pacing;
        std::uint32_t freeSlots;
        std::size_t onCts, firstTick, fiveMsLater;
        std::uint32_t deadline;
    };
    const Case cases[] = {
        {"real bus", ISOTransport::Pacing::RealBus, 128, 0, 16, 0, ISO_STACK_PERIOD_MS},
        {"as fast as the bus", ISOTransport::Pacing::AsFastAsBus, 128, 112, 112, 31, 0},
        {"transmit queue down to its reserve", ISOTransport::Pacing::AsFastAsBus, 16, 0, 0, 0, 0},
    };
    auto msg = Pattern(1785, 9);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        transport.Reset({16, 16}, c.pacing);
        host = Host{};
        host.freeSlots = c.freeSlots;
        host.now = 100;
        ASSERT_EQ(transport.Transmit(PGN, PEER, msg.data(), 1785, NODE, host.now), 0);
        Take();
        Receive(FromPeer(false, false, {17, 255, 1, 0xFF, 0xFF, 0x00, 0xEF, 0x00}));
        EXPECT_EQ(Take().size(), c.onCts);
        TickAt(100);
        EXPECT_EQ(Take().size(), c.firstTick);
        EXPECT_EQ(transport.NextDeadline(host.now), c.deadline);
        TickAt(105);
        EXPECT_EQ(Take().size(), c.fiveMsLater);
    }
}

}  // namespace
