#include <algorithm>
#include <atomic>
#include <thread>

#include "ISO11783/ISOClaimChanges.hpp"
#include "TestSupport/WaitFor.hpp"

#include "IsoTestFixture.hpp"

namespace {

bool IsClaimFrom(const CanWireFrame& f, std::uint8_t sa)
{
    return f.id == ClaimId(sa);
}

std::array<std::uint8_t, 8> Bytes(const ISO_NAME& n)
{
    std::array<std::uint8_t, 8> a;
    std::memcpy(a.data(), n.bytes, 8);
    return a;
}

}  // namespace

class AddressClaim : public IsoStackTest {};

TEST_F(AddressClaim, ClaimsAfterTwoHundredFiftyMilliseconds)
{
    VirtualCanPeer peer(0, net);
    const ISO_NAME name = MakeName(0x1234);
    std::uint8_t node = stack->AddInternalNode(0x26, &name, 0, OnClaim, queue);
    ASSERT_EQ(node, 0);
    Settle();
    CanWireFrame claim;
    ASSERT_TRUE(peer.WaitFor([](const CanWireFrame& f) { return IsClaimFrom(f, 0x26); }, &claim));
    EXPECT_EQ(claim.length, 8);
    EXPECT_EQ(claim.data, Bytes(name)) << "the claim carries the NAME";
    EXPECT_EQ(stack->GetAddressClaimStatus(node), ISO_AC_RUNNING);

    // Nothing may go out from the node during the wait.
    std::uint8_t b = 1;
    EXPECT_EQ(stack->SendPGN(6, 0xFF00, 255, &b, 1, node), 1u);

    Step(ISO_CLAIM_WAIT_MS);
    EXPECT_EQ(stack->GetAddressClaimStatus(node), ISO_AC_RUNNING) << "exactly 250 ms is not yet more than 250 ms";
    Step(2);
    EXPECT_EQ(stack->GetAddressClaimStatus(node), ISO_AC_SUCCESS);
    ASSERT_TRUE(Rec().WaitFor([] { return !Rec().claims.empty() && Rec().claims.back() == ISO_AC_SUCCESS; }));
    {
        std::lock_guard lock(Rec().m);
        EXPECT_EQ(Rec().claims.front(), ISO_AC_NEW_DEVICE) << "adding a node reports a new device first";
        for (std::uint32_t t : Rec().callbackThreads)
            EXPECT_NE(t, stack->StackThreadId()) << "a callback ran on the stack task";
        EXPECT_FALSE(Rec().callbackOffReceiverThread);
    }
    EXPECT_EQ(stack->SendPGN(6, 0xFF00, 255, &b, 1, node), 0u);
    CanWireFrame sent;
    Settle();
    ASSERT_TRUE(peer.WaitFor([](const CanWireFrame& f) { return f.id == 0x18FF0026u; }, &sent));
    EXPECT_EQ(peer.Count(), 0u) << "no second claim without a request";
}

// Another task waits for a node's claim on the change, not by polling: the
// claim's result wakes it, and a waiter that must stop can be woken too.
TEST_F(AddressClaim, WaitersForAClaimWakeOnItsResult)
{
    const ISO_NAME name = MakeName(0x4321);
    const std::uint8_t node = stack->AddInternalNode(0x27, &name, 0, OnClaim, queue);
    ASSERT_EQ(node, 0);
    Settle();
    ASSERT_EQ(stack->GetAddressClaimStatus(node), ISO_AC_RUNNING);

    // Far longer than the test waits: only the change can end it in time.
    constexpr std::uint32_t kBoundMs = 30000;
    std::uint64_t seen = ISOClaimChangeCount();
    std::atomic<std::uint32_t> statusWhenWoken{0};
    std::thread waiter([&] {
        ISOWaitForClaimChange(seen, kBoundMs);
        statusWhenWoken = stack->GetAddressClaimStatus(node);
    });
    Step(ISO_CLAIM_WAIT_MS + 2);
    const bool woken = testsupport::WaitFor([&] { return statusWhenWoken.load() != 0; });
    if (!woken)
        ISOWakeClaimWaiters();
    waiter.join();
    ASSERT_TRUE(woken);
    EXPECT_EQ(statusWhenWoken.load(), ISO_AC_SUCCESS);

    // A waiter that has to stop is woken without a claim.
    seen = ISOClaimChangeCount();
    std::atomic<bool> ended{false};
    std::thread stopping([&] {
        ISOWaitForClaimChange(seen, kBoundMs);
        ended = true;
    });
    ISOWakeClaimWaiters();
    EXPECT_TRUE(testsupport::WaitFor([&] { return ended.load(); }));
    stopping.join();
}

// A task's wait for its own node's claim ends at the claim's success, or at
// a stop as soon as the one who stops wakes the claim waiters; while it
// waits, a claim that does not come is told at each reminder.
std::atomic<bool> g_stopClaimWait{false};
std::atomic<int> g_claimReminders{0};
bool ClaimWaitStopped() { return g_stopClaimWait.load(); }
void RemindOfClaim() { ++g_claimReminders; }

TEST_F(AddressClaim, AWaitForAClaimEndsAtItsSuccessOrAtAStop)
{
    struct Case {
        const char* what;
        bool stop;
        bool claimed;
    };
    const Case cases[] = {
        {"the claim succeeds", false, true},
        {"the waiting side stops", true, false},
    };
    std::uint32_t identity = 0x6100;
    std::uint8_t address = 0x31;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_stopClaimWait = false;
        g_claimReminders = 0;
        const ISO_NAME name = MakeName(++identity);
        const std::uint8_t node = stack->AddInternalNode(++address, &name, 0, OnClaim, queue);
        ASSERT_NE(node, ISO_NO_NODE);
        Settle();
        ASSERT_EQ(stack->GetAddressClaimStatus(node), ISO_AC_RUNNING);
        std::atomic<int> result{-1};
        std::thread waiter([&] {
            result = stack->WaitForClaimUnless(node, &ClaimWaitStopped, 5, &RemindOfClaim) ? 1 : 0;
        });
        // The claim still runs: the waiter says so and goes on waiting.
        EXPECT_TRUE(testsupport::WaitFor([] { return g_claimReminders.load() >= 2; }));
        EXPECT_EQ(result.load(), -1);
        if (c.stop) {
            g_stopClaimWait = true;
            ISOWakeClaimWaiters();
        } else {
            Step(ISO_CLAIM_WAIT_MS + 2);
        }
        const bool ended = testsupport::WaitFor([&] { return result.load() >= 0; });
        if (!ended) {
            g_stopClaimWait = true;
            ISOWakeClaimWaiters();
        }
        waiter.join();
        ASSERT_TRUE(ended);
        EXPECT_EQ(result.load() == 1, c.claimed);
    }
    g_stopClaimWait = false;
}

TEST_F(AddressClaim, PeerWithHigherPriorityNameTakesTheAddress)
{
    struct Case {
        const char* what;
        bool selfConfigurable;
        bool cannotClaimSent;
    };
    const Case cases[] = {
        {"fixed address: announces cannot-claim from 254", false, true},
        {"self-configurable: silent, the client picks another address", true, false},
    };
    std::uint32_t identity = 0x5000;
    std::uint8_t address = 0x30;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rec().Reset();
        VirtualCanPeer peer(0, net);
        const ISO_NAME ours = MakeName(++identity, c.selfConfigurable);
        std::uint8_t node = AddClaimedNode(++address, ours);
        peer.TakeAll();

        ISO_NAME better = ours;
        better.bytes[0] -= 1;  // same in every field but one lower identity: higher priority
        peer.Send(ClaimId(address), std::span<const std::uint8_t>(better.bytes, 8));
        Step(2);
        EXPECT_EQ(stack->GetAddressClaimStatus(node), ISO_AC_FAIL);
        EXPECT_EQ(stack->GetNodeAddress(node), ISO_NULL_ADDRESS);
        ASSERT_TRUE(Rec().WaitFor([] { return !Rec().claims.empty() && Rec().claims.back() == ISO_AC_FAIL; }));
        auto heard = peer.TakeAll();
        bool cannotClaim = false;
        for (const auto& f : heard)
            if (IsClaimFrom(f, ISO_NULL_ADDRESS) && f.data == Bytes(ours))
                cannotClaim = true;
        EXPECT_EQ(cannotClaim, c.cannotClaimSent);

        // Frames of the node are dropped while it has no address.
        std::uint8_t b = 0;
        EXPECT_EQ(stack->SendPGN(6, 0xFF00, 255, &b, 1, node), 1u);

        // A request for the claims after the loss: only the fixed-address node answers, from 254.
        peer.Send(RequestId(255, 0x90), {0x00, 0xEE, 0x00});
        Step(2);
        Step(ISO_CANNOT_CLAIM_MAX_DELAY_MS);
        heard = peer.TakeAll();
        bool answered = !heard.empty() && IsClaimFrom(heard[0], ISO_NULL_ADDRESS);
        EXPECT_EQ(answered, true) << "states 5 and 7 answer a request with cannot-claim";

        if (c.selfConfigurable) {
            std::uint8_t next = stack->GetNextFreeAddress(address, 0);
            EXPECT_EQ(stack->ReclaimAddress(next, nullptr, node), 0u);
            Step(2);
            CanWireFrame again;
            ASSERT_TRUE(peer.WaitFor([&](const CanWireFrame& f) { return IsClaimFrom(f, next); }, &again));
            Step(ISO_CLAIM_WAIT_MS + 2);
            EXPECT_EQ(stack->GetAddressClaimStatus(node), ISO_AC_SUCCESS);
            EXPECT_EQ(stack->GetNodeAddress(node), next);
        }
    }
}

TEST_F(AddressClaim, PeerWithLowerPriorityNameIsAnsweredWithOurClaim)
{
    VirtualCanPeer peer(0, net);
    const ISO_NAME ours = MakeName(0x100);
    std::uint8_t node = AddClaimedNode(0x40, ours);
    peer.TakeAll();
    ISO_NAME worse = ours;
    worse.bytes[7] |= 0x70;  // higher industry group: a larger NAME
    peer.Send(ClaimId(0x40), std::span<const std::uint8_t>(worse.bytes, 8));
    Step(2);
    CanWireFrame f;
    ASSERT_TRUE(peer.WaitFor([](const CanWireFrame& f) { return IsClaimFrom(f, 0x40); }, &f));
    EXPECT_EQ(f.data, Bytes(ours));
    EXPECT_EQ(stack->GetAddressClaimStatus(node), ISO_AC_SUCCESS);
    // The stranger lost and must leave the address: the table does not keep
    // it there. Its claim for another address brings it back.
    EXPECT_EQ(stack->FindNodeByAddress(0x40, 0, ISO_MAX_INTERNAL_NODES), ISO_NO_NODE);
    EXPECT_EQ(stack->GetNAMEByAddress(0x40, 0, nullptr, 0), node);
    peer.Send(ClaimId(0x41), std::span<const std::uint8_t>(worse.bytes, 8));
    Step(2);
    std::uint8_t entry = stack->FindNodeByAddress(0x41, 0, ISO_MAX_INTERNAL_NODES);
    ASSERT_NE(entry, ISO_NO_NODE);
    ISO_NAME name;
    ASSERT_EQ(stack->GetNodeNAME(entry, &name), 0u);
    EXPECT_TRUE(ISONameEqual(name, worse));
    EXPECT_EQ(stack->GetNumNodes(), std::uint32_t(ISO_MAX_INTERNAL_NODES + 1)) << "the freed entry is used again";
}

// A node that cannot claim answers each request for the claims after a
// pseudo-random 0 to 153 ms, so that several such nodes do not answer at once.
TEST_F(AddressClaim, CannotClaimAnswersComeAfterAPseudoRandomDelay)
{
    VirtualCanPeer peer(0, net);
    const ISO_NAME ours = MakeName(0x301, false);
    std::uint8_t node = AddClaimedNode(0x42, ours);
    ISO_NAME better = ours;
    better.bytes[0] -= 1;
    peer.Send(ClaimId(0x42), std::span<const std::uint8_t>(better.bytes, 8));
    Step(2);
    ASSERT_EQ(stack->GetAddressClaimStatus(node), ISO_AC_FAIL);
    std::vector<std::uint32_t> delays;
    for (int round = 0; round < 8; ++round) {
        peer.TakeAll();
        peer.Send(RequestId(255, 0x90), {0x00, 0xEE, 0x00});
        Settle();
        std::uint32_t waited = 0;
        while (peer.Count() == 0 && waited <= ISO_CANNOT_CLAIM_MAX_DELAY_MS + 2) {
            Step(2);
            waited += 2;
        }
        auto heard = peer.TakeAll();
        ASSERT_EQ(heard.size(), 1u) << "round " << round;
        EXPECT_TRUE(IsClaimFrom(heard[0], ISO_NULL_ADDRESS));
        EXPECT_LE(waited, ISO_CANNOT_CLAIM_MAX_DELAY_MS + 2);
        delays.push_back(waited);
    }
    std::sort(delays.begin(), delays.end());
    EXPECT_NE(delays.front(), delays.back()) << "the delay does not vary";
}

TEST_F(AddressClaim, IdenticalNameFromTheBusLosesWithIdenticalNameResult)
{
    VirtualCanPeer peer(0, net);
    const ISO_NAME ours = MakeName(0x200);
    std::uint8_t node = AddClaimedNode(0x41, ours);
    peer.Send(ClaimId(0x41), std::span<const std::uint8_t>(ours.bytes, 8));
    Step(2);
    EXPECT_EQ(stack->GetAddressClaimStatus(node), ISO_AC_FAIL | ISO_AC_IDENTICAL_NAME);
    ASSERT_TRUE(Rec().WaitFor([] {
        return !Rec().claims.empty() && Rec().claims.back() == (ISO_AC_FAIL | ISO_AC_IDENTICAL_NAME);
    }));
    EXPECT_EQ(stack->GetClaimState(node), 7);
}

TEST_F(AddressClaim, TwoInternalNodesWithIdenticalNamesTheHigherIndexKeepsTheAddress)
{
    const ISO_NAME name = MakeName(0x300);
    // Adding the same NAME twice on one bus is refused, so the twin gets the
    // NAME and the address through a reclaim.
    std::uint8_t a = stack->AddInternalNode(0x50, &name, 0, OnClaim, queue);
    ISO_NAME other = MakeName(0x301);
    std::uint8_t b = stack->AddInternalNode(0x51, &other, 0, OnClaim, queue);
    ASSERT_EQ(stack->AddInternalNode(0x52, &name, 0, OnClaim, queue), ISO_NO_NODE) << "same NAME, same bus";
    ASSERT_EQ(stack->ReclaimAddress(0x50, &name, b), 0u);
    Settle();
    Step(ISO_CLAIM_WAIT_MS + 2);
    EXPECT_EQ(stack->GetAddressClaimStatus(b), ISO_AC_SUCCESS);
    EXPECT_EQ(stack->GetAddressClaimStatus(a), ISO_AC_FAIL | ISO_AC_IDENTICAL_NAME);
    EXPECT_EQ(stack->GetNodeAddress(b), 0x50);
}

TEST_F(AddressClaim, RequestDuringTheWaitIsAnsweredAtTheEndOfIt)
{
    VirtualCanPeer peer(0, net);
    const ISO_NAME name = MakeName(0x400);
    std::uint8_t node = stack->AddInternalNode(0x60, &name, 0, OnClaim, queue);
    Settle();
    ASSERT_TRUE(peer.WaitFor([](const CanWireFrame& f) { return IsClaimFrom(f, 0x60); }, nullptr));
    peer.Send(RequestId(255, 0x90), {0x00, 0xEE, 0x00});
    Step(100);
    EXPECT_EQ(peer.Count(), 0u);
    Step(ISO_CLAIM_WAIT_MS);
    EXPECT_EQ(stack->GetAddressClaimStatus(node), ISO_AC_SUCCESS);
    ASSERT_TRUE(peer.WaitFor([](const CanWireFrame& f) { return IsClaimFrom(f, 0x60); }, nullptr));
}

TEST_F(AddressClaim, SharedNodeAdoptsItsParentsResult)
{
    const ISO_NAME name = MakeName(0x500);
    std::uint8_t parent = AddClaimedNode(0x70, name);
    std::uint8_t shared = stack->AddSharedNode(&name, 0, OnClaim, queue);
    ASSERT_NE(shared, ISO_NO_NODE);
    EXPECT_EQ(stack->NodeSharesAddress(shared), 1u);
    Step(ISO_SHARED_NODE_WAIT_MS + 2);
    EXPECT_EQ(stack->GetAddressClaimStatus(shared), ISO_AC_SUCCESS);
    EXPECT_EQ(stack->GetNodeAddress(shared), stack->GetNodeAddress(parent));
    const ISO_NAME unknown = MakeName(0x501);
    EXPECT_EQ(stack->AddSharedNode(&unknown, 0, OnClaim, queue), ISO_NO_NODE);
}

TEST_F(AddressClaim, NodeTableLimitsAndFreeAddressSearch)
{
    for (std::uint32_t i = 0; i < ISO_MAX_INTERNAL_NODES; ++i) {
        ISO_NAME n = MakeName(0x600 + i);
        ASSERT_EQ(stack->AddInternalNode(std::uint8_t(0x80 + i), &n, 0, nullptr, 0), i);
    }
    ISO_NAME extra = MakeName(0x700);
    EXPECT_EQ(stack->AddInternalNode(0x99, &extra, 0, nullptr, 0), ISO_NO_NODE);
    EXPECT_EQ(stack->AddInternalNode(0x99, nullptr, 0, nullptr, 0), ISO_NO_NODE);

    EXPECT_EQ(stack->GetNextFreeAddress(252, 1), 253) << "after 252 comes 253";
    EXPECT_EQ(stack->GetNextFreeAddress(253, 1), 132) << "then the search wraps to 132";
    EXPECT_EQ(stack->GetNextFreeAddress(127, 1), 132) << "a start outside 132..252 begins at 132";
    EXPECT_EQ(stack->GetNextFreeAddress(209, 1), 212) << "210 and 211 are reserved";
    // Nodes 0x80.. sit on bus 0; 0x85 is taken there.
    EXPECT_EQ(stack->GetNextFreeAddress(0x84, 0), 0x8F);
}
