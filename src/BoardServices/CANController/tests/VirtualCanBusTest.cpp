/*
 * Exercises the in-memory CAN network through peers attached to numbered buses. The first test
 * covers who receives a frame, the second a reply sent from inside a delivery and a peer leaving
 * while traffic runs.
 */
#include <gtest/gtest.h>

#include <thread>

#include "CANController/VirtualCanBus.hpp"

namespace {
CanWireFrame Frame(std::uint32_t id, std::uint8_t b0)
{
    CanWireFrame f;
    f.id = id;
    f.length = 1;
    f.data[0] = b0;
    return f;
}
}  // namespace

TEST(VirtualCanBus, DeliversToEveryOtherPortOfTheSameBusOnly)
{
    VirtualCanNetwork net;
    VirtualCanPeer a(0, net), b(0, net), c(0, net), other(1, net);
    a.Send(Frame(0x100, 1));
    // The counts are read right after Send with no wait, so delivery must be complete when Send
    // returns.
    EXPECT_EQ(b.Count(), 1u);
    EXPECT_EQ(c.Count(), 1u);
    EXPECT_EQ(a.Count(), 0u) << "a sender does not hear itself";
    EXPECT_EQ(other.Count(), 0u) << "bus 1 is a different wire";
}

TEST(VirtualCanBus, ResponderMayAnswerAtOnceAndDetachIsSafe)
{
    VirtualCanNetwork net;
    VirtualCanPeer asker(0, net);
    auto answerer = std::make_unique<VirtualCanPeer>(0, net);
    // The responder calls Send while handling a received frame, so delivery must tolerate being
    // re-entered. It answers id 0x200 alone, with the first byte plus one: 41 comes back as 42.
    answerer->SetResponder([](VirtualCanPeer& self, const CanWireFrame& f) {
        if (f.id == 0x200)
            self.Send(Frame(0x201, f.data[0] + 1));
    });
    asker.Send(Frame(0x200, 41));
    CanWireFrame got;
    ASSERT_TRUE(asker.WaitFor([](const CanWireFrame& f) { return f.id == 0x201; }, &got, 1000));
    EXPECT_EQ(got.data[0], 42);

    // Detaching while another thread keeps sending must neither crash nor
    // deliver to the departed peer.
    std::atomic<bool> stop{false};
    std::thread sender([&] {
        while (!stop)
            asker.Send(Frame(0x300, 0));
    });
    // The peer is destroyed while the sender still runs; stopping the thread first would leave no
    // overlap to test.
    answerer.reset();
    stop = true;
    sender.join();
}
