#include <gtest/gtest.h>

#include <vector>

#include "DiagnosticEngines/DiagMemoryAccess.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint8_t OWN = 0xF9;
constexpr std::uint8_t NODE_A = 0x26;
constexpr std::uint8_t NODE_B = 0x27;
constexpr std::uint32_t DM14 = 0xD900, DM15 = 0xD800, DM16 = 0xD700;

struct Sent {
    std::uint32_t pgn;
    std::uint8_t destination;
    Bytes data;
};

class Port : public DiagStackPort {
public:
    std::vector<Sent> sent;
    bool transfer = false;
    int SendPGN(std::uint8_t, std::uint32_t pgn, std::uint8_t destination, const std::uint8_t* data,
                std::uint32_t length) override
    {
        sent.push_back({pgn, destination, Bytes(data, data + length)});
        return 0;
    }
    int RegisterReceive(std::uint32_t) override { return 0; }
    void UnregisterReceive(std::uint32_t) override {}
    int RegisterRequest(std::uint32_t) override { return 0; }
    void UnregisterRequest(std::uint32_t) override {}
    std::uint32_t ClaimedNodes(DiagClaimedNode*, std::uint32_t) override { return 0; }
    bool TransferInProgress(std::uint32_t, std::uint8_t) override { return transfer; }
};

struct Outcome {
    int calls = 0;
    DiagMaResult result = DiagMaResult::Failure;
    Bytes data;
    static void Done(void* user, DiagMaRecord& r, DiagMaResult result)
    {
        auto& self = *static_cast<Outcome*>(user);
        ++self.calls;
        self.result = result;
        self.data.assign(r.data.begin(), r.data.begin() + r.length);
    }
};

Bytes Dm15(Dm15Status status, std::uint16_t number = 0, std::uint32_t error = 0xFFFFFF, std::uint8_t extension = 0xFF)
{
    return {std::uint8_t(number), std::uint8_t((number >> 8 & 7) << 5 | 0x10 | std::uint8_t(status) << 1 | 1),
            std::uint8_t(error), std::uint8_t(error >> 8), std::uint8_t(error >> 16), extension, 0xFF, 0xFF};
}

// The client over a layer whose stack is recorded; the node's answers are
// fed in by hand, and each Cycle is 50 ms.
class DiagMemoryAccessTest : public ::testing::Test {
protected:
    Port port;
    DiagTransport layer{port};
    DiagMemoryAccess client{layer, port};

    void SetUp() override
    {
        layer.Init(DiagNameFields{}, "TOL", 0, OWN);
        layer.RegisterReceive(DiagPgn::DM15, &DiagMemoryAccess::OnDm15, &client);
    }
    // The records live in the test's body and are gone before the client's
    // destructor would end their exchanges: a test leaving one running must
    // end it itself.
    void TearDown() override { EXPECT_TRUE(client.Idle()) << "an exchange is still linked to a record that is gone"; }
    void Cycle()
    {
        layer.StepSessions();
        client.Cycle();
        layer.Flush();
    }
    void From(std::uint8_t node, std::uint32_t pgn, Bytes data)
    {
        layer.Receive(pgn, node, OWN, data.data(), std::uint32_t(data.size()));
    }
    std::vector<Sent> Take(std::uint32_t pgn, std::uint8_t node)
    {
        std::vector<Sent> out;
        for (auto it = port.sent.begin(); it != port.sent.end();)
            if (it->pgn == pgn && it->destination == node) {
                out.push_back(*it);
                it = port.sent.erase(it);
            } else {
                ++it;
            }
        return out;
    }
    void Read(DiagMaRecord& r, Outcome& o, std::uint8_t node, std::uint32_t pointer)
    {
        r.node = node;
        r.command = DiagMaCommand::Read;
        r.pointer = pointer;
        r.done = &Outcome::Done;
        r.user = &o;
        ASSERT_TRUE(client.Start(r));
    }
};

TEST_F(DiagMemoryAccessTest, ReadIsRequestedAnsweredAndCompleted)
{
    DiagMaRecord r;
    Outcome o;
    Read(r, o, NODE_A, 0);
    Cycle();
    auto dm14 = Take(DM14, NODE_A);
    ASSERT_EQ(dm14.size(), 1u);
    // Number 1, pointer type 1, read, pointer 0, extension 0x80, key 0xFFFF.
    EXPECT_EQ(dm14[0].data, (Bytes{0x01, 0x13, 0x00, 0x00, 0x00, 0x80, 0xFF, 0xFF}));
    From(NODE_B, DM15, Dm15(Dm15Status::Proceed, 7));
    From(NODE_B, DM16, {6, 1, 2, 3, 'B', 'B', 'B', 0xFF});
    Cycle();
    From(NODE_A, DM15, Dm15(Dm15Status::Proceed, 7));
    From(NODE_A, DM16, {6, 1, 10, 0, 'N', 'O', 'D', 0xFF});
    From(NODE_A, DM15, Dm15(Dm15Status::Completed));
    Cycle();
    EXPECT_EQ(o.calls, 1);
    EXPECT_EQ(o.result, DiagMaResult::Success);
    EXPECT_EQ(o.data, (Bytes{6, 1, 10, 0, 'N', 'O', 'D'})) << "node B's answer was not taken";
    dm14 = Take(DM14, NODE_A);
    ASSERT_EQ(dm14.size(), 1u);
    EXPECT_EQ(dm14[0].data[1], 0x19) << "operation completed";
    EXPECT_TRUE(client.Idle());
    EXPECT_EQ(layer.FreeBuffers(), DIAG_BUFFERS) << "the slot is given back";
}

TEST_F(DiagMemoryAccessTest, BusyEveryTimeIsAskedThreeTimesThenReportedBusy)
{
    DiagMaRecord r;
    Outcome o;
    Read(r, o, NODE_A, 10);
    int requests = 0;
    for (int cycle = 0; cycle < 40 && o.calls == 0; ++cycle) {
        Cycle();
        for (const Sent& s : Take(DM14, NODE_A)) {
            ++requests;
            EXPECT_EQ(s.data[2], 10);
            From(NODE_A, DM15, Dm15(Dm15Status::Busy, 0, 2, 6));
        }
    }
    EXPECT_EQ(requests, 3);
    EXPECT_EQ(o.calls, 1);
    EXPECT_EQ(o.result, DiagMaResult::Busy);
    EXPECT_EQ(r.edc, 2u);
    EXPECT_EQ(r.edcExtension, 6);
}

TEST_F(DiagMemoryAccessTest, ProceedWithoutTheDataIsAskedThreeTimes1250MsApartThenFails)
{
    DiagMaRecord r;
    Outcome o;
    Read(r, o, NODE_A, 10);
    std::vector<int> at;
    for (int cycle = 1; cycle <= 200 && o.calls == 0; ++cycle) {
        Cycle();
        for (const Sent& s : Take(DM14, NODE_A)) {
            (void)s;
            at.push_back(cycle);
            From(NODE_A, DM15, Dm15(Dm15Status::Proceed, 7));
        }
    }
    ASSERT_EQ(at.size(), 3u);
    EXPECT_EQ(at[1] - at[0], 25);
    EXPECT_EQ(at[2] - at[1], 25);
    EXPECT_EQ(o.result, DiagMaResult::Failure);

    // A transfer of the data still in progress extends the wait.
    DiagMaRecord again;
    Outcome o2;
    Read(again, o2, NODE_A, 10);
    Cycle();
    Take(DM14, NODE_A);
    From(NODE_A, DM15, Dm15(Dm15Status::Proceed, 40));
    port.transfer = true;
    for (int cycle = 0; cycle < 100; ++cycle)
        Cycle();
    EXPECT_TRUE(Take(DM14, NODE_A).empty());
    EXPECT_EQ(o2.calls, 0);
    client.Clear();
}

TEST_F(DiagMemoryAccessTest, WritesOfEightBytesOrMoreGoByTheTransportProtocol)
{
    struct Case {
        std::uint16_t length;
        std::size_t sent;  // bytes of the DM16 handed to the stack
    };
    const Case cases[] = {{1, 8}, {7, 8}, {8, 9}, {30, 31}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        DiagMaRecord r;
        Outcome o;
        r.node = NODE_A;
        r.command = DiagMaCommand::Write;
        r.pointer = 11;
        r.length = c.length;
        for (std::uint16_t i = 0; i < c.length; ++i)
            r.data[i] = std::uint8_t(0xA0 + i);
        r.done = &Outcome::Done;
        r.user = &o;
        ASSERT_TRUE(client.Start(r));
        Cycle();
        auto dm14 = Take(DM14, NODE_A);
        ASSERT_EQ(dm14.size(), 1u);
        EXPECT_EQ(dm14[0].data[1], 0x15) << "write";
        From(NODE_A, DM15, Dm15(Dm15Status::Proceed, c.length));
        Cycle();
        auto dm16 = Take(DM16, NODE_A);
        ASSERT_EQ(dm16.size(), 1u);
        ASSERT_EQ(dm16[0].data.size(), c.sent);
        EXPECT_EQ(dm16[0].data[0], c.length) << "the count first";
        for (std::uint16_t i = 0; i < c.length; ++i)
            EXPECT_EQ(dm16[0].data[1 + i], 0xA0 + i);
        for (std::size_t i = 1 + c.length; i < c.sent; ++i)
            EXPECT_EQ(dm16[0].data[i], 0xFF);
        From(NODE_A, DM15, Dm15(Dm15Status::Completed));
        EXPECT_EQ(o.result, DiagMaResult::Success);
        Cycle();
        port.sent.clear();
    }
}

TEST_F(DiagMemoryAccessTest, SecondExchangeWithTheSameNodeWaitsForTheFirst)
{
    DiagMaRecord first, second, other;
    Outcome o1, o2, o3;
    Read(first, o1, NODE_A, 10);
    Read(second, o2, NODE_A, 11);
    Read(other, o3, NODE_B, 12);
    Cycle();
    auto a = Take(DM14, NODE_A);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].data[2], 10);
    EXPECT_EQ(Take(DM14, NODE_B).size(), 1u) << "another node is not held up";
    Cycle();
    EXPECT_TRUE(Take(DM14, NODE_A).empty());
    From(NODE_A, DM15, Dm15(Dm15Status::Proceed, 8));
    From(NODE_A, DM16, {7, 0, 5, 1, 2, 3, 4, 0xFF});
    From(NODE_A, DM15, Dm15(Dm15Status::Completed));
    Cycle();
    EXPECT_EQ(o1.result, DiagMaResult::Success);
    Cycle();
    a = Take(DM14, NODE_A);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].data[1], 0x19) << "the first one's operation completed";
    EXPECT_EQ(a[1].data[2], 11) << "then the second";
    client.Clear();
}

TEST_F(DiagMemoryAccessTest, ShortDm15AndAnswersOfOtherNodesAreIgnored)
{
    DiagMaRecord r;
    Outcome o;
    Read(r, o, NODE_A, 10);
    Cycle();
    Take(DM14, NODE_A);
    Bytes busy = Dm15(Dm15Status::Busy);
    From(NODE_A, DM15, Bytes(busy.begin(), busy.begin() + 7));
    From(NODE_B, DM15, busy);
    Cycle();
    EXPECT_TRUE(Take(DM14, NODE_A).empty()) << "no repeat: neither busy counted";
    EXPECT_EQ(o.calls, 0);
    client.Clear();
}

}  // namespace
