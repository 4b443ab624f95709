/*
 * Exercises the message pump through its public calls and, from the outside, through the three
 * queues it registers by name: free small messages, free large messages and the inbox. A message
 * leaves a free queue when it is taken, passes through the inbox between Post and Receive, and
 * returns on ReleaseMessage, so the queue counts show whether one was lost. The early tests follow
 * this cycle on one thread. The later ones add threads to check waiting, delivery from several
 * producers and closing while posts are under way. Queue lookups depend on a unique pump name per
 * test and must come after Initialize.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "MessageLibrary/VTMessagePump.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/PlatformEnvironment.hpp"
#include "TestSupport/WaitFor.hpp"

namespace {

// Initialising a namespace-scope variable registers the environment before the tests run.
// GoogleTest takes ownership of the object, so it must not be deleted here.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);

// Queue ids are never reused, so each pump gets a name of its own.
std::string UniqueName(const char* base)
{
    // The counter is shared by all base names, so a suffix is not repeated within the process even
    // when a test asks for several names.
    static std::atomic<int> n{0};
    return std::string(base) + std::to_string(n++);
}

// Queue ids as found by name, where 0 means that no queue has that name.
struct Queues {
    std::uint32_t small, large, inbox;
};
Queues QueuesOf(const std::string& name)
{
    // The suffixes are those the pump appends itself: a pump called "P0" has "P0sq", "P0lq" and
    // "P0q". If they change there, the lookups here return 0.
    return {MsgQFindByName((name + "sq").c_str()), MsgQFindByName((name + "lq").c_str()),
            MsgQFindByName((name + "q").c_str())};
}

TEST(VTMessagePump, InitializeNamesItsQueuesOnce)
{
    VTMessagePump pump;
    const std::string name = UniqueName("PumpInit");
    ASSERT_TRUE(pump.Initialize(name.c_str(), 4, 2));
    const Queues q = QueuesOf(name);
    EXPECT_NE(q.small, 0u);
    EXPECT_NE(q.large, 0u);
    EXPECT_NE(q.inbox, 0u);
    // The free queues start full and the inbox empty, so these counts are the numbers passed to
    // Initialize.
    EXPECT_EQ(MsgQGetCount(q.small), 4);
    EXPECT_EQ(MsgQGetCount(q.large), 2);
    EXPECT_EQ(MsgQGetCount(q.inbox), 0);

    // A second Initialize reports success but changes nothing: the new name gets no queue and the
    // old counts stay.
    EXPECT_TRUE(pump.Initialize((name + "x").c_str(), 8, 8));
    EXPECT_EQ(MsgQFindByName((name + "xsq").c_str()), 0u);
    EXPECT_EQ(MsgQGetCount(q.small), 4);
    pump.Close();
    EXPECT_FALSE(pump.IsInitialized());
    EXPECT_EQ(MsgQFindByName((name + "sq").c_str()), 0u);
}

TEST(VTMessagePump, SizeClassesAndRelease)
{
    VTMessagePump pump;
    const std::string name = UniqueName("PumpSizes");
    ASSERT_TRUE(pump.Initialize(name.c_str(), 2, 1));
    const Queues q = QueuesOf(name);

    // 40 bytes is the last length served by a small message and 41 the first that needs a large
    // one.
    VTMessage* small = pump.NewMessage(40);
    ASSERT_NE(small, nullptr);
    EXPECT_TRUE(small->IsSmall());
    VTMessage* large = pump.NewMessage(41);
    ASSERT_NE(large, nullptr);
    EXPECT_FALSE(large->IsSmall());
    EXPECT_EQ(MsgQGetCount(q.small), 1);
    EXPECT_EQ(MsgQGetCount(q.large), 0);
    EXPECT_TRUE(pump.ReleaseMessage(small));
    EXPECT_TRUE(pump.ReleaseMessage(large));
    EXPECT_EQ(MsgQGetCount(q.small), 2);
    EXPECT_EQ(MsgQGetCount(q.large), 1);

    testsupport::OutputCapture capture;
    // Null is refused with a message, and the counts below prove that nothing was put into a free
    // queue for it.
    EXPECT_FALSE(pump.ReleaseMessage(nullptr));
    EXPECT_EQ(capture.Text(), "VTMessagePump::ReleaseMessage Tried to release a NULL message\n");
    EXPECT_EQ(MsgQGetCount(q.small), 2);
    EXPECT_EQ(MsgQGetCount(q.large), 1);
    pump.Close();
}

TEST(VTMessagePump, PostReceiveRoundTrip)
{
    VTMessagePump pump;
    ASSERT_TRUE(pump.Initialize(UniqueName("PumpTrip").c_str(), 4, 2));

    const std::uint8_t command[8] = {0xA8, 0x34, 0x12, 0xFF, 1, 2, 3, 4};
    VTMessage* posted = pump.Post(37, command, 8, VT_MSG_KIND_ECU_TO_VT);
    ASSERT_NE(posted, nullptr);
    std::vector<std::uint8_t> transfer(3000);
    // The pattern repeats after 256 bytes, because 7 and 256 have no common factor, so bytes
    // shifted by fewer than 256 places would not compare equal.
    for (std::size_t i = 0; i < transfer.size(); ++i)
        transfer[i] = static_cast<std::uint8_t>(i * 7);
    ASSERT_NE(pump.Post(38, transfer.data(), 3000, VT_MSG_KIND_ECU_TO_VT), nullptr);

    VTMessage* first = pump.Receive();
    // The consumer gets the very object that Post returned, in posting order, not a copy of it.
    ASSERT_EQ(first, posted);
    EXPECT_EQ(first->GetSource(), 37u);
    EXPECT_EQ(first->GetKind(), VT_MSG_KIND_ECU_TO_VT);
    // Bytes 1 and 2 hold the id with the low byte first: 0x34, 0x12 reads as 0x1234.
    EXPECT_EQ(first->GetObjectId(), 0x1234);
    VTMessage* second = pump.Receive();
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->IsSmall());
    ASSERT_EQ(second->GetMessageLength(), 3000u);
    EXPECT_TRUE(std::equal(transfer.begin(), transfer.end(), second->GetBuffer()));

    // A copy carries bytes, kind and source.
    VTMessage* copy = pump.PostCopy(first);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, first);
    EXPECT_EQ(pump.Receive(), copy);
    EXPECT_EQ(copy->GetSource(), 37u);
    EXPECT_EQ(copy->GetULONG(4), 0x04030201u);

    // Released large messages give their memory back.
    EXPECT_TRUE(pump.ReleaseMessage(second));
    // The pointer can still be used after the release because the message object goes back to the
    // pump and lives on until Close; its buffer is what is given up.
    EXPECT_EQ(second->GetBuffer(), nullptr);
    EXPECT_TRUE(pump.ReleaseMessage(first));
    EXPECT_TRUE(pump.ReleaseMessage(copy));
    pump.Close();
}

TEST(VTMessagePump, FailedFillIsNotPosted)
{
    VTMessagePump pump;
    const std::string name = UniqueName("PumpFail");
    // With one message of each size, a failed post that kept its message would show at once as a
    // count of 0.
    ASSERT_TRUE(pump.Initialize(name.c_str(), 1, 1));
    const Queues q = QueuesOf(name);

    // The one small message carries a command first, then comes back.
    const std::uint8_t old[8] = {0xA8, 1, 0, 0xFF, 9, 9, 9, 9};
    ASSERT_NE(pump.Post(5, old, 8, 4), nullptr);
    ASSERT_TRUE(pump.ReleaseMessage(pump.Receive()));

    // Without bytes nothing may reach the consumer (it would see the old ones).
    EXPECT_EQ(pump.Post(6, nullptr, 8, 4), nullptr);
    // The length of 100 sends this attempt through the large set, so both sizes are covered.
    EXPECT_EQ(pump.Post(6, nullptr, 100, 4), nullptr);
    VTLargeMessage empty;  // no buffer: cannot be copied
    EXPECT_EQ(pump.PostCopy(&empty), nullptr);
    EXPECT_EQ(MsgQGetCount(q.inbox), 0);
    EXPECT_EQ(MsgQGetCount(q.small), 1);
    EXPECT_EQ(MsgQGetCount(q.large), 1);
    pump.Close();
}

TEST(VTMessagePump, UninitialisedPumpRefuses)
{
    VTMessagePump pump;
    testsupport::OutputCapture capture;
    EXPECT_EQ(pump.NewMessage(8), nullptr);
    EXPECT_EQ(pump.Receive(), nullptr);
    const std::uint8_t bytes[1] = {1};
    EXPECT_EQ(pump.Post(1, bytes, 1, 1), nullptr);
    // Two lines, one from NewMessage and one from Post, which needs a message first. Receive
    // returns null without adding one.
    EXPECT_EQ(capture.Count("VTMessagePump::NewMessage failed\n"), 2u);
    // A set of 0 messages makes Initialize fail. The Close that follows must cope with a pump that
    // never came up.
    EXPECT_FALSE(pump.Initialize("PumpZero", 0, 1));
    EXPECT_TRUE(capture.Contains("VTMessagePump::Initialize() Failed!!!\n"));
    pump.Close();
}

// Waiting for a free message is how the pump holds back a fast producer: the post does not fail,
// it resumes once the consumer releases something.
TEST(VTMessagePump, ExhaustedSmallSetBlocksTheProducerUntilARelease)
{
    VTMessagePump pump;
    const std::string name = UniqueName("PumpBlock");
    ASSERT_TRUE(pump.Initialize(name.c_str(), 2, 1));
    const std::uint8_t a[1] = {1}, b[1] = {2}, c[1] = {3};
    ASSERT_NE(pump.Post(1, a, 1, 1), nullptr);
    ASSERT_NE(pump.Post(1, b, 1, 1), nullptr);

    std::atomic<bool> done{false};
    // A plain pointer written by the producer thread; it may be read only after join(), which
    // orders the write before the read.
    VTMessage* third = nullptr;
    std::thread producer([&] {
        third = pump.Post(1, c, 1, 1);
        done = true;
    });
    // Both small messages are in the inbox: the producer cannot have a third.
    EXPECT_FALSE(done.load());
    VTMessage* first = pump.Receive();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetUCHAR(0), 1);
    ASSERT_TRUE(pump.ReleaseMessage(first));
    producer.join();
    ASSERT_NE(third, nullptr);

    VTMessage* second = pump.Receive();
    EXPECT_EQ(second->GetUCHAR(0), 2);
    VTMessage* last = pump.Receive();
    EXPECT_EQ(last, third);
    EXPECT_EQ(last->GetUCHAR(0), 3);
    pump.ReleaseMessage(second);
    pump.ReleaseMessage(last);
    pump.Close();
}

// Four threads share 8 small and 2 large messages, so posts keep competing for the same few
// objects. Producer number and counter travel in the bytes, which lets the consumer prove that all
// 2000 messages arrived intact and none twice.
TEST(VTMessagePump, ManyProducersOneConsumer)
{
    VTMessagePump pump;
    ASSERT_TRUE(pump.Initialize(UniqueName("PumpMany").c_str(), 8, 2));
    constexpr int kProducers = 4;
    constexpr int kEach = 500;
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&pump, p] {
            for (int i = 0; i < kEach; ++i) {
                std::uint8_t bytes[60] = {};
                const std::uint32_t length = (i % 5 == 0) ? 60 : 8;  // some large ones
                bytes[0] = static_cast<std::uint8_t>(p);
                bytes[1] = static_cast<std::uint8_t>(i);
                // The counter runs to 499 and needs two bytes: 300 is stored as 0x2C, 0x01 and
                // read back by GetUSHRT(1) as 300.
                bytes[2] = static_cast<std::uint8_t>(i >> 8);
                // The end marker shows that the last byte belongs to this post, for the short and
                // the long messages alike.
                bytes[length - 1] = 0x5A;
                pump.Post(static_cast<std::uint32_t>(p), bytes, length, 4);
            }
        });
    std::set<std::pair<int, int>> seen;
    // Receives exactly as many messages as are posted; one that got lost would leave this loop
    // waiting.
    for (int n = 0; n < kProducers * kEach; ++n) {
        VTMessage* m = pump.Receive();
        ASSERT_NE(m, nullptr);
        const int p = m->GetUCHAR(0);
        EXPECT_EQ(m->GetSource(), static_cast<std::uint32_t>(p));
        EXPECT_EQ(m->GetUCHAR(m->GetMessageLength() - 1), 0x5A);
        seen.insert({p, m->GetUSHRT(1)});
        pump.ReleaseMessage(m);
    }
    for (auto& t : producers)
        t.join();
    // A set ignores duplicates, so 2000 entries mean 2000 different pairs.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kProducers * kEach));
    pump.Close();
}

// A post that must not wait lands only when a message is free and the inbox
// has room; otherwise nothing is queued and the message it took goes back.
TEST(VTMessagePump, TryPostLandsOnlyWithoutWaiting)
{
    struct Case {
        const char* what;
        std::vector<std::uint32_t> before;  // lengths posted first
        bool close;
        bool lands;
    };
    // The pump has 2 small messages, 1 large one and an inbox with room for 2. {8, 8} uses up the
    // small ones. {8, 60} leaves one small message free but fills the inbox, so TryPost has to
    // hand back the message it took.
    const std::vector<Case> cases = {
        {"room", {60}, false, true},
        {"no small message free", {8, 8}, false, false},
        {"inbox full of a small and a large one", {8, 60}, false, false},
        {"closed pump", {}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VTMessagePump pump;
        const std::string name = UniqueName("PumpTry");
        ASSERT_TRUE(pump.Initialize(name.c_str(), 2, 1));
        const Queues q = QueuesOf(name);
        const std::uint8_t bytes[60] = {0x42};
        for (std::uint32_t length : c.before)
            ASSERT_NE(pump.Post(1, bytes, length, VT_MSG_KIND_VT_TO_ECU), nullptr);
        // Taken after the preparing posts, so the later comparison sees the effect of TryPost
        // alone.
        const int smallFree = MsgQGetCount(q.small);
        const int queued = MsgQGetCount(q.inbox);
        testsupport::OutputCapture quiet;
        if (c.close)
            pump.Close();
        VTMessage* posted = pump.TryPost(VTMessage::kNoSource, bytes, 8, VT_MSG_KIND_NONE);
        EXPECT_EQ(posted != nullptr, c.lands);
        // The queues are gone after Close, so there are no counts to compare and nothing to drain.
        if (c.close)
            continue;
        EXPECT_EQ(MsgQGetCount(q.inbox), queued + (c.lands ? 1 : 0));
        EXPECT_EQ(MsgQGetCount(q.small), smallFree - (c.lands ? 1 : 0));
        VTMessage* last = nullptr;
        // The loop tests the count first because Receive would wait on an empty inbox. Messages
        // come out in order, so last ends up as the one TryPost added.
        while (MsgQGetCount(q.inbox) > 0) {
            last = pump.Receive();
            pump.ReleaseMessage(last);
        }
        if (c.lands) {
            ASSERT_EQ(last, posted);
            // Read after its release: no other thread uses this pump, so nothing refills the
            // message before Close.
            EXPECT_EQ(last->GetKind(), VT_MSG_KIND_NONE);
            EXPECT_EQ(last->GetUCHAR(0), 0x42);
        }
        pump.Close();
    }
}

// A bus receiver may still be posting when its owner closes the pump, the
// consumer already stopped: with nobody receiving, its posts wait for a free
// message or for room in the inbox. The close must neither free the messages
// under a post nor leave one waiting for good, and every post after it is
// dropped. Some rounds close with every producer waiting inside the pump,
// the others while they still get through.
TEST(VTMessagePump, PostsMeetingACloseLandOrAreDropped)
{
    constexpr std::uint32_t kSmall = 4;
    constexpr std::array<std::uint32_t, 3> kLengths = {8, 8, 60};
    // The producers hold the state too: one that a close left waiting for
    // good outlives the test.
    struct State {
        VTMessagePump pump;
        std::atomic<bool> stop{false};
        std::atomic<bool> closed{false};
        std::atomic<unsigned> landed{0};
        std::atomic<unsigned> landedAfterClose{0};
        // Sized by the type: clang does not let a local class call a member
        // of the enclosing function's variable.
        std::array<std::atomic<unsigned>, std::tuple_size_v<decltype(kLengths)>> posts{};
    };
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        auto state = std::make_shared<State>();
        const std::string name = UniqueName("PumpClose");
        ASSERT_TRUE(state->pump.Initialize(name.c_str(), kSmall, 2));
        std::thread consumer([&pump = state->pump] {
            while (VTMessage* m = pump.Receive()) {
                // The producers send kind 4, so the kind VT_MSG_KIND_NONE marks the one message
                // that tells the consumer to stop.
                const bool last = m->GetKind() == VT_MSG_KIND_NONE;
                pump.ReleaseMessage(m);
                if (last)
                    break;
            }
        });
        std::vector<std::thread> producers;
        for (std::size_t p = 0; p < kLengths.size(); ++p)
            producers.emplace_back([state, p, length = kLengths[p]] {
                std::uint8_t bytes[60] = {};
                bytes[0] = static_cast<std::uint8_t>(p);
                while (!state->stop.load()) {
                    // Read before the post, so a post that began before the close and landed is
                    // not counted as landing after it.
                    const bool afterClose = state->closed.load();
                    if (state->pump.Post(std::uint32_t(p), bytes, length, 4) != nullptr) {
                        ++state->landed;
                        if (afterClose)
                            ++state->landedAfterClose;
                    } else {
                        std::this_thread::yield();
                    }
                    // Counts finished posts, landed or dropped, which makes it the sign that a
                    // producer is not stuck.
                    ++state->posts[p];
                }
            });
        ASSERT_TRUE(testsupport::WaitFor([&] { return state->landed.load() >= 20; }));
        const std::uint8_t wake[8] = {};
        // Posted while the consumer is still receiving, so this call gets its message and inbox
        // slot in the end.
        state->pump.Post(VTMessage::kNoSource, wake, sizeof wake, VT_MSG_KIND_NONE);
        consumer.join();
        if (round % 2 == 0) {
            // With nobody receiving, the inbox stays at 4 once it is full, so this state holds
            // until the close.
            ASSERT_TRUE(testsupport::WaitFor(
                [&] { return MsgQGetCount(QueuesOf(name).inbox) == int{kSmall}; }))
                << "the producers fill the inbox";
        }

        // Close runs in a detached thread so that a hang becomes a test failure after 5 seconds.
        // The flag and the state are shared because that thread may outlive this function.
        auto closeEnded = std::make_shared<std::atomic<bool>>(false);
        std::thread([state, closeEnded] {
            state->pump.Close();
            *closeEnded = true;
        }).detach();
        const bool closeReturned = testsupport::WaitFor([&] { return closeEnded->load(); }, std::chrono::seconds(5));
        EXPECT_TRUE(closeReturned) << "the close never returned";
        state->closed = true;
        std::array<unsigned, kLengths.size()> before{};
        for (std::size_t p = 0; p < kLengths.size(); ++p)
            before[p] = state->posts[p].load();
        const bool postsReturned = closeReturned && testsupport::WaitFor([&] {
            for (std::size_t p = 0; p < kLengths.size(); ++p)
                if (state->posts[p].load() < before[p] + 2)
                    return false;
            return true;
        }, std::chrono::seconds(5));
        EXPECT_TRUE(postsReturned) << "a post still waits in the closed pump";
        state->stop = true;
        // Joining a stuck producer would hang the test, so the threads are detached and the
        // remaining rounds are dropped.
        if (!postsReturned) {
            for (auto& t : producers)
                t.detach();
            return;
        }
        for (auto& t : producers)
            t.join();
        EXPECT_EQ(state->landedAfterClose.load(), 0u);
        EXPECT_FALSE(state->pump.IsInitialized());
    }
}

}  // namespace
