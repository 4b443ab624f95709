#include "IsoTestFixture.hpp"

#include "ISO11783/ISOClient.hpp"
#include "TestSupport/OutputCapture.hpp"

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>

namespace {

struct Receiver {
    ISOReceiverHandle handle;
    std::uint32_t queue;
    explicit Receiver(int instance, std::uint32_t depth)
        : handle(ISOInitClientMsgReceiver(TASKDB_GROUP_PLATFORM, 2500, instance, depth)),
          queue(ISOGetClientMsgQueue(handle))
    {
    }
    ~Receiver() { ISOCloseClientMsgReceiver(handle); }
};

CANFrame Numbered(std::uint32_t pgn, std::uint16_t n)
{
    CANFrame f{};
    f.pgn = pgn;
    f.dataLength = 8;
    f.data[0] = std::uint8_t(n);
    f.data[1] = std::uint8_t(n >> 8);
    return f;
}

std::uint16_t NumberOf(const IsoRecorder::Received& r)
{
    return std::uint16_t(r.data[0] | r.data[1] << 8);
}

}  // namespace

// Events gathered in a batch reach each receiver whole and in the order they
// were posted, across many hand-overs, long and short mixed, and what is
// posted after the batch follows them without another burst.
TEST(ClientEventBatch, EachReceiverGetsItsEventsInOrderAcrossManyRuns)
{
    Rec().Reset();
    Receiver a(70, 1024), b(71, 1024);
    ASSERT_TRUE(a.handle && b.handle);
    constexpr std::uint16_t N = 300;
    const std::vector<std::uint8_t> longData = Pattern(600, 7);
    std::uint32_t requests = 0;
    {
        ISOClientEventBatch batch;
        for (std::uint16_t i = 0; i < N; ++i) {
            CANFrame fa = Numbered(0xFEA0, i);
            if (i % 50 == 0) {
                // A message of a transport session: its data follow the record.
                std::vector<std::uint8_t> d = longData;
                d[0] = fa.data[0];
                d[1] = fa.data[1];
                ASSERT_EQ(ISOPostReceivePGNEvent(OnReceive, nullptr, fa, d.data(), std::uint32_t(d.size()), a.queue),
                          0);
            } else {
                ASSERT_EQ(ISOPostReceivePGNEvent(OnReceive, nullptr, fa, fa.data, 8, a.queue), 0);
            }
            CANFrame fb = Numbered(0xFEB0, i);
            ASSERT_EQ(ISOPostReceivePGNEvent(OnReceive, nullptr, fb, fb.data, 8, b.queue), 0);
            if (i % 37 == 0) {
                ASSERT_EQ(ISOPostRequestEvent(OnRequest, 0xFE00u + i, 0x30, 0, b.queue), 0);
                ++requests;
            }
        }
    }
    CANFrame last = Numbered(0xFEA0, N);
    ASSERT_EQ(ISOPostReceivePGNEvent(OnReceive, nullptr, last, last.data, 8, a.queue), 0);
    ASSERT_TRUE(Rec().WaitFor([&] { return Rec().received.size() == 2 * N + 1 && Rec().requests.size() == requests; }))
        << "a lone event after the batch is not left waiting";

    std::lock_guard lock(Rec().m);
    std::map<std::uint32_t, std::uint16_t> next;
    for (const auto& r : Rec().received) {
        std::uint16_t& expected = next[r.frame.pgn];
        ASSERT_EQ(NumberOf(r), expected) << std::hex << r.frame.pgn;
        if (r.frame.pgn == 0xFEA0 && expected % 50 == 0 && expected < N) {
            EXPECT_TRUE(r.data.size() == 600 && std::equal(r.data.begin() + 2, r.data.end(), longData.begin() + 2))
                << expected;
        }
        ++expected;
    }
    EXPECT_EQ(next[0xFEA0], N + 1);
    EXPECT_EQ(next[0xFEB0], N);
    for (std::uint32_t k = 0; k < requests; ++k)
        EXPECT_EQ(Rec().requests[k].pgn, 0xFE00u + 37 * k);
}

// A queue that is full when a batch hands its events over drops what does
// not fit and says so, as a direct post does; later events still go in once
// there is room.
TEST(ClientEventBatch, EventsThatFindTheirQueueFullAreDroppedAndReported)
{
    // Far past any earlier drop text's quiet time.
    SteppedClock clock(0x40000000);
    TimerServiceSetClock(&clock);
    std::uint32_t q = MsgQCreate(3, ISO_EVENT_MAX_SIZE);
    ASSERT_NE(q, MSGQ_NULL_ID);
    MsgQSetName(q, "FullBatchQ");
    testsupport::OutputCapture capture;
    const std::uint32_t before = ISOGetDroppedMessageCount();
    {
        ISOClientEventBatch batch;
        for (std::uint16_t i = 0; i < 5; ++i) {
            CANFrame f = Numbered(0xFE10, i);
            EXPECT_EQ(ISOPostReceivePGNEvent(OnReceive, nullptr, f, f.data, 8, q), 0) << "gathered, not yet judged";
        }
        EXPECT_EQ(ISOPostAddressClaimEvent(OnClaim, ISO_AC_SUCCESS, q), 0);
        EXPECT_EQ(ISOGetDroppedMessageCount(), before);
    }
    EXPECT_EQ(ISOGetDroppedMessageCount() - before, 2u);
    EXPECT_EQ(capture.Count("Qname = FullBatchQ"), 1u) << capture.Text();
    EXPECT_EQ(capture.Count("ISO: ERROR - Address Claim callback failed (queue id = "), 1u);
    std::uint8_t event[ISO_EVENT_MAX_SIZE];
    for (std::uint16_t i = 0; i < 3; ++i) {
        ASSERT_GT(MsgQReceive(q, event, sizeof event, 0), 0);
        ISOEventReceivePGN e;
        std::memcpy(&e, event, sizeof e);
        EXPECT_EQ(e.frame.data[0], i) << "the first three, in order";
    }
    {
        ISOClientEventBatch batch;
        CANFrame f = Numbered(0xFE10, 9);
        ISOPostReceivePGNEvent(OnReceive, nullptr, f, f.data, 8, q);
    }
    EXPECT_EQ(MsgQGetCount(q), 1);
    EXPECT_EQ(ISOGetDroppedMessageCount() - before, 2u);
}

namespace {

void OtherReceive(const std::uint8_t*, const CANFrame*) {}

// Every message a queue holds, byte for byte, in order.
std::vector<std::vector<std::uint8_t>> Drain(std::uint32_t q)
{
    std::vector<std::vector<std::uint8_t>> out;
    std::uint8_t event[ISO_EVENT_MAX_SIZE];
    for (int n; (n = MsgQReceive(q, event, sizeof event, 0)) >= 0;)
        out.emplace_back(event, event + n);
    return out;
}

}  // namespace

// One frame handed to several receivers at once leaves in each queue what a
// post per receiver would: the same records in the same order, the node in
// the frame's bus, at most 8 data bytes, the same wake for a broadcast or an
// event that cannot wait, the same drops when a queue is full.
TEST(ClientEventBatch, AFrameToSeveralReceiversLeavesWhatAPostForEachWould)
{
    struct Case {
        const char* name;
        bool inBatch;
        bool broadcast;
        std::uint32_t dataLength;
        std::uint32_t depthOfB;
    };
    const Case cases[] = {
        {"batch, broadcast", true, true, 8, 64},
        {"batch, to one node", true, false, 8, 64},
        {"batch, short frame", true, true, 3, 64},
        {"batch, record longer than a frame", true, true, 12, 64},
        {"no batch", false, true, 8, 64},
        {"no batch, to one node", false, false, 5, 64},
        {"batch, second queue full", true, true, 8, 2},
        {"no batch, second queue full", false, false, 8, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CANFrame f = Numbered(0xFEF1, 0x1234);
        f.sourceAddress = 0xA0;
        f.pduFormat = 0xFE;
        f.pduSpecific = 0xF1;
        f.timestamp = 777;
        f.senderIndex = CAN_FRAME_FROM_BUS;
        f.dataLength = c.dataLength;
        const ISOReceivePGNDelivery to[] = {
            {OnReceive, 0, 3}, {OtherReceive, 1, 5}, {OnReceive, 0, 7}, {OtherReceive, 1, 0}, {OnReceive, 1, 2},
        };
        // Queues 0 and 1 of each side.
        std::uint32_t batched[2], single[2];
        for (std::uint32_t* side : {batched, single}) {
            side[0] = MsgQCreate(64, ISO_EVENT_MAX_SIZE);
            side[1] = MsgQCreate(c.depthOfB, ISO_EVENT_MAX_SIZE);
            ASSERT_NE(side[0], MSGQ_NULL_ID);
            ASSERT_NE(side[1], MSGQ_NULL_ID);
        }
        bool held[2] = {false, false};
        std::uint32_t dropped[2] = {0, 0};
        for (int way = 0; way < 2; ++way) {
            std::uint32_t* qs = way == 0 ? batched : single;
            const std::uint32_t before = ISOGetDroppedMessageCount();
            std::optional<ISOClientEventBatch> batch;
            if (c.inBatch)
                batch.emplace();
            if (way == 0) {
                ISOReceivePGNDelivery mapped[std::size(to)];
                for (std::size_t i = 0; i < std::size(to); ++i)
                    mapped[i] = {to[i].callback, qs[to[i].queue], to[i].node};
                ISOPostReceivePGNEvents(f, mapped, std::uint32_t(std::size(mapped)), c.broadcast);
            } else {
                std::optional<ISOBroadcastEvents> broadcasts;
                if (c.broadcast)
                    broadcasts.emplace();
                for (const auto& d : to) {
                    CANFrame copy = f;
                    copy.bus = d.node;
                    copy.dataLength = std::min<std::uint32_t>(f.dataLength, 8);
                    ISOPostReceivePGNEvent(d.callback, nullptr, copy, copy.data, copy.dataLength, qs[d.queue]);
                }
            }
            if (batch)
                held[way] = batch->WakeUrgent();
            batch.reset();
            dropped[way] = ISOGetDroppedMessageCount() - before;
        }
        EXPECT_EQ(held[0], held[1]);
        EXPECT_EQ(held[0], c.inBatch && c.broadcast) << "only broadcasts wait for the end of the batch";
        EXPECT_EQ(dropped[0], dropped[1]);
        EXPECT_EQ(dropped[0], c.depthOfB == 2 ? 1u : 0u);
        for (int q = 0; q < 2; ++q) {
            const auto got = Drain(batched[q]);
            EXPECT_EQ(got, Drain(single[q])) << "queue " << q;
            ASSERT_FALSE(got.empty());
            ISOEventReceivePGN e;
            std::memcpy(&e, got.back().data(), sizeof e);
            EXPECT_EQ(e.frame.dataLength, std::min<std::uint32_t>(c.dataLength, 8));
            EXPECT_EQ(e.frame.timestamp, 777u);
        }
        for (std::uint32_t q : {batched[0], batched[1], single[0], single[1]})
            MsgQDelete(q);
    }
}

// Waiting for the receivers from inside a batch hands the batch's events
// over first, so the wait covers them.
TEST(ClientEventBatch, WaitingForReceiversInsideABatchCoversItsEvents)
{
    Rec().Reset();
    Receiver a(72, 256);
    ASSERT_TRUE(a.handle);
    ISOClientEventBatch batch;
    for (std::uint16_t i = 0; i < 100; ++i) {
        CANFrame f = Numbered(0xFEC0, i);
        ISOPostReceivePGNEvent(OnReceive, nullptr, f, f.data, 8, a.queue);
    }
    ASSERT_TRUE(ISOWaitForClientReceivers(10000));
    std::lock_guard lock(Rec().m);
    EXPECT_EQ(Rec().received.size(), 100u);
}

// Inside a batch the receivers of events that cannot wait are woken at
// once; those of broadcasts only when the batch ends, which always comes.
TEST(ClientEventBatch, UrgentEventsAreWokenAtOnceBroadcastsWhenTheBatchEnds)
{
    Rec().Reset();
    Receiver a(74, 64), b(75, 64);
    ASSERT_TRUE(a.handle && b.handle);
    {
        ISOClientEventBatch batch;
        CANFrame fa = Numbered(0xFED0, 1);
        {
            ISOBroadcastEvents broadcasts;
            ISOPostReceivePGNEvent(OnReceive, nullptr, fa, fa.data, 8, a.queue);
        }
        EXPECT_TRUE(batch.WakeUrgent()) << "the broadcast's receiver is still to be woken";
        ISOPostRequestEvent(OnRequest, 0xFE00, 0x30, 0, b.queue);
        EXPECT_TRUE(batch.WakeUrgent()) << "and stays so";
        ASSERT_TRUE(Rec().WaitFor([] { return Rec().requests.size() == 1; }))
            << "a request's receiver does not wait for the batch";
    }
    ASSERT_TRUE(Rec().WaitFor([] { return Rec().received.size() == 1; }));
    ISOClientEventBatch batch;
    ISOPostRequestEvent(OnRequest, 0xFE01, 0x30, 0, b.queue);
    EXPECT_FALSE(batch.WakeUrgent()) << "nothing held back";
}

class StackBurst : public IsoStackTest {};

// A burst off the bus reaches every client registered for it in the bus's
// order, frames to one node among the broadcasts, and a lone frame after the
// burst reaches its clients without waiting for more traffic.
TEST_F(StackBurst, EveryClientGetsTheBurstInOrderAndALoneFrameAfterIt)
{
    VirtualCanPeer peer(0, net);
    const std::uint8_t n1 = AddClaimedNode(0x90, MakeName(0x40));
    const std::uint8_t n2 = AddClaimedNode(0x91, MakeName(0x41));
    Receiver other(73, 512);
    ASSERT_TRUE(other.handle);
    ASSERT_EQ(stack->RegisterReceivePGN(0xFEF1, OnReceive, n1, queue), 0u);
    ASSERT_EQ(stack->RegisterReceivePGN(0xFEF1, OnReceive, n2, other.queue), 0u);
    ASSERT_EQ(stack->RegisterReceivePGN(0xEF00, OnReceive, n1, queue), 0u);
    Rec().Reset();
    constexpr std::uint16_t N = 200;
    std::map<std::uint8_t, std::vector<std::uint16_t>> expected;
    for (std::uint16_t i = 0; i < N; ++i) {
        const auto lo = std::uint8_t(i), hi = std::uint8_t(i >> 8);
        if (i % 25 == 0) {
            peer.Send(0x18EF90A0, {lo, hi});  // to the first node only
            expected[n1].push_back(i);
        } else {
            peer.Send(0x18FEF1A0, {lo, hi, 3, 4, 5, 6, 7, 8});
            expected[n1].push_back(i);
            expected[n2].push_back(i);
        }
    }
    const std::size_t total = expected[n1].size() + expected[n2].size();
    ASSERT_TRUE(Rec().WaitFor([&] { return Rec().received.size() == total; }));
    {
        std::lock_guard lock(Rec().m);
        std::map<std::uint8_t, std::vector<std::uint16_t>> seen;
        for (const auto& r : Rec().received)
            seen[r.frame.bus].push_back(NumberOf(r));
        EXPECT_EQ(seen, expected);
    }
    peer.Send(0x18FEF1A0, {0xFF, 0xFF});
    EXPECT_TRUE(Rec().WaitFor([&] { return Rec().received.size() == total + 2; }))
        << "the stack's clock stands still: only the frame itself can bring it";
}
