#include <algorithm>
#include <atomic>
#include <thread>

#include "IsoTestFixture.hpp"

class Requests : public IsoStackTest {};

TEST_F(Requests, DirectedRequestForUnsupportedPgnIsNackedGlobalIsNot)
{
    VirtualCanPeer peer(0, net);
    AddClaimedNode(0x80, MakeName(0x10));
    peer.TakeAll();
    testsupport::OutputCapture capture;
    // Global first, then directed: frames keep their order, so when the NACK
    // of the second has arrived an answer to the first would have too.
    peer.Send(RequestId(255, 0x90), {0xDA, 0xFE, 0x00});
    peer.Send(RequestId(0x80, 0x90), {0xCA, 0xFE, 0x00});
    Step(2);
    CanWireFrame nack;
    ASSERT_TRUE(peer.WaitFor([](const CanWireFrame&) { return true; }, &nack));
    EXPECT_EQ(nack.id, 0x18E89080u) << "acknowledgement, priority 6, to the requester, from our address";
    const std::array<std::uint8_t, 8> expected = {1, 0xFF, 0xFF, 0xFF, 0xFF, 0xCA, 0xFE, 0x00};
    EXPECT_EQ(nack.length, 8);
    EXPECT_EQ(nack.data, expected);
    EXPECT_EQ(peer.Count(), 0u) << "the global request got no answer";
    EXPECT_EQ(capture.Count("ISO Usage Warning: NACK request for PGN feca from device 90\n"), 1u);
}

TEST_F(Requests, RegisteredCallbacksGetTheAddressToAnswer)
{
    VirtualCanPeer peer(0, net);
    std::uint8_t node = AddClaimedNode(0x81, MakeName(0x11));
    ASSERT_EQ(stack->RegisterRequestPGNCallback(0xFEDA, OnRequest, node), 0u);
    EXPECT_EQ(stack->RegisterRequestPGNCallback(0xFEDA, OnRequest, node), 1u) << "one callback per PGN";
    EXPECT_EQ(stack->RegisterRequestPGNCallback(0xEF01, OnRequest, node), 1u) << "PDU1 with a low byte";
    peer.TakeAll();
    peer.Send(RequestId(255, 0x91), {0xDA, 0xFE, 0x00});
    peer.Send(RequestId(0x81, 0x92), {0xDA, 0xFE, 0x00});
    Step(2);
    ASSERT_TRUE(Rec().WaitFor([] { return Rec().requests.size() == 2; }));
    {
        std::lock_guard lock(Rec().m);
        EXPECT_EQ(Rec().requests[0].pgn, 0xFEDAu);
        EXPECT_EQ(Rec().requests[0].addressToAnswer, 255);
        EXPECT_EQ(Rec().requests[1].addressToAnswer, 0x92);
        EXPECT_EQ(Rec().requests[1].node, node);
        for (std::uint32_t t : Rec().callbackThreads)
            EXPECT_NE(t, stack->StackThreadId());
    }
    EXPECT_EQ(peer.Count(), 0u) << "a handled request is not NACKed";

    // Removing the callback brings the NACK back.
    ASSERT_EQ(stack->RegisterRequestPGNCallback(0xFEDA, nullptr, node), 0u);
    peer.Send(RequestId(0x81, 0x92), {0xDA, 0xFE, 0x00});
    Step(2);
    ASSERT_TRUE(peer.WaitFor([](const CanWireFrame& f) { return f.id == 0x18E89281u; }, nullptr));
}

TEST_F(Requests, ShortOrMisdirectedRequestsFromStrangersAreHarmless)
{
    VirtualCanPeer peer(0, net);
    AddClaimedNode(0x82, MakeName(0x12));
    peer.TakeAll();
    peer.Send(RequestId(0x82, 0x93), {0xCA});                  // two bytes short
    peer.Send(RequestId(0x82, 0x93), {});                      // empty
    peer.Send(RequestId(0x83, 0x93), {0xCA, 0xFE, 0x00});      // nobody's address
    peer.Send(RequestId(ISO_NULL_ADDRESS, 0x93), {0xCA, 0xFE, 0x00});
    peer.Send(ClaimId(0x95), {1, 2, 3});                       // a claim without a whole NAME
    Step(2);
    EXPECT_EQ(peer.Count(), 0u);
    EXPECT_EQ(stack->GetNumNodes(), ISO_MAX_INTERNAL_NODES) << "the short claim was not recorded";
    EXPECT_EQ(stack->GetReceiveCount(0, 0x93), 4);
}

TEST_F(Requests, RequestTableIsSafeAgainstConcurrentRegistration)
{
    // A client registering and removing its request callbacks while requests
    // arrive: the table is shared between the client's thread and the stack
    // task (ThreadSanitizer shows a race here if it were unlocked).
    VirtualCanPeer peer(0, net);
    std::uint8_t node = AddClaimedNode(0x84, MakeName(0x13));
    std::atomic<bool> stop{false};
    std::thread client([&] {
        while (!stop) {
            stack->RegisterRequestPGNCallback(0xFE00, OnRequest, node);
            stack->RegisterRequestPGNCallback(0xFE00, nullptr, node);
        }
    });
    testsupport::OutputCapture quiet;
    for (int i = 0; i < 50; ++i) {
        peer.Send(RequestId(0x84, 0x94), {0x00, 0xFE, 0x00});
        Step(2);
    }
    stop = true;
    client.join();
    // Every request got exactly one outcome: a callback event or a NACK.
    Step(2);
    std::size_t nacks = 0;
    for (const auto& f : peer.TakeAll())
        nacks += f.id == 0x18E89484u ? 1 : 0;
    ASSERT_TRUE(Rec().WaitFor([&] { return Rec().requests.size() + nacks == 50; }));
}

// A sender without an address (0xFE) may only ask for the address claims:
// anything else would have a node answer, or hold a transport session, for
// an address nobody listens at.
TEST_F(Requests, FromTheNullAddressOnlyTheClaimIsAnswered)
{
    VirtualCanPeer peer(0, net);
    const ISO_NAME name = MakeName(0x14);
    std::uint8_t node = AddClaimedNode(0x85, name);
    ASSERT_EQ(stack->RegisterRequestPGNCallback(0xFEDB, OnRequest, node), 0u);
    peer.TakeAll();
    testsupport::OutputCapture quiet;
    peer.Send(RequestId(0x85, ISO_NULL_ADDRESS), {0xCA, 0xFE, 0x00});  // unregistered: no NACK
    peer.Send(RequestId(0x85, ISO_NULL_ADDRESS), {0xDB, 0xFE, 0x00});  // registered: no callback
    peer.Send(RequestId(255, ISO_NULL_ADDRESS), {0xDB, 0xFE, 0x00});
    peer.Send(RequestId(0x85, ISO_NULL_ADDRESS), {0x00, 0xEE, 0x00});
    Step(2);
    CanWireFrame claim;
    ASSERT_TRUE(peer.WaitFor([](const CanWireFrame&) { return true; }, &claim));
    EXPECT_EQ(claim.id, ClaimId(0x85)) << "the first answer is the claim";
    EXPECT_TRUE(std::equal(claim.data.begin(), claim.data.end(), name.bytes));
    Step(2);
    EXPECT_EQ(peer.Count(), 0u);
    std::lock_guard lock(Rec().m);
    EXPECT_TRUE(Rec().requests.empty());
}
