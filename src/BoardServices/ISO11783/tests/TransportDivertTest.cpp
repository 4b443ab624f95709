#include "IsoTestFixture.hpp"

namespace {

std::uint32_t TpCmId(std::uint8_t dest, std::uint8_t sa) { return 0x1CEC0000u | std::uint32_t(dest) << 8 | sa; }
std::uint32_t TpDtId(std::uint8_t dest, std::uint8_t sa) { return 0x1CEB0000u | std::uint32_t(dest) << 8 | sa; }

// Callers hold Rec().m (WaitFor's predicates run under it).
std::size_t CountOfLocked(std::uint32_t pgn)
{
    return std::size_t(std::count_if(Rec().received.begin(), Rec().received.end(),
                                     [pgn](const IsoRecorder::Received& r) { return r.frame.pgn == pgn; }));
}

std::size_t CountOf(std::uint32_t pgn)
{
    std::lock_guard lock(Rec().m);
    return CountOfLocked(pgn);
}

}  // namespace

class TransportDivert : public IsoStackTest {};

// A client that runs its own receive session gets the announcement and the
// data; the stack answers nothing, and keeps every other session.
TEST_F(TransportDivert, WatchedSessionGoesToRegistrationsOthersStayWithTheStack)
{
    VirtualCanPeer peer(0, net);
    std::uint8_t node = AddClaimedNode(0x80, MakeName(0x21));
    ASSERT_EQ(stack->RegisterReceivePGNCallback(0xEC00, OnReceive, node), 0u);
    ASSERT_EQ(stack->RegisterReceivePGNCallback(0xEB00, OnReceive, node), 0u);
    ASSERT_EQ(stack->DivertTransport(0xD700, 0x90, node, true), 0u);
    peer.TakeAll();

    peer.Send(TpCmId(0x80, 0x90), {16, 9, 0, 2, 255, 0x00, 0xD7, 0x00});
    peer.Send(TpDtId(0x80, 0x90), {1, 1, 2, 3, 4, 5, 6, 7});
    peer.Send(TpDtId(0x80, 0x90), {2, 8, 9, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    Step(2);
    ASSERT_TRUE(Rec().WaitFor([] { return CountOfLocked(0xEB00) == 2; }));
    EXPECT_EQ(CountOf(0xEC00), 1u);

    // Another group from the same sender is the stack's: one CTS.
    peer.Send(TpCmId(0x80, 0x90), {16, 9, 0, 2, 255, 0x00, 0xEF, 0x00});
    Step(2);
    CanWireFrame cts;
    ASSERT_TRUE(peer.WaitFor([](const CanWireFrame& f) { return (f.id >> 16 & 0xFF) == 0xEC; }, &cts));
    const std::array<std::uint8_t, 8> expected = {17, 2, 1, 0xFF, 0xFF, 0x00, 0xEF, 0x00};
    EXPECT_EQ(cts.data, expected);
    EXPECT_EQ(peer.Count(), 0u) << "the watched session got no answer from the stack";
    EXPECT_EQ(CountOf(0xEC00), 1u);

    // Closed again, the stack answers that group itself.
    ASSERT_EQ(stack->DivertTransport(0xD700, 0x90, node, false), 0u);
    EXPECT_EQ(stack->DivertTransport(0xD700, 0x90, node, false), 1u);
    peer.Send(TpCmId(0x80, 0x91), {16, 9, 0, 2, 255, 0x00, 0xD7, 0x00});
    Step(2);
    ASSERT_TRUE(peer.WaitFor([](const CanWireFrame& f) { return f.id == 0x1CEC9180u && f.data[0] == 17; }, nullptr));
}
