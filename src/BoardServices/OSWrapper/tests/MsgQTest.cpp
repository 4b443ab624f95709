#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/MsgQBatch.hpp"

#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/ThreadState.hpp"
#include "TestSupport/WaitFor.hpp"
#include "OSWrapper/LastError.hpp"
#include "OSWrapper/StatusCodes.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <random>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

class MsgQTest : public ::testing::Test {
protected:
    void SetUp() override { OSWrapperInit(); }
    void TearDown() override { OSWrapperRelease(); }
};

int SendText(std::uint32_t id, const std::string& text, std::uint32_t timeoutMs = 0)
{
    return MsgQSend(id, text.data(), static_cast<std::uint32_t>(text.size()), timeoutMs, 0);
}

std::string ReceiveText(std::uint32_t id, std::uint32_t timeoutMs = 0)
{
    char buffer[64];
    int n = MsgQReceive(id, buffer, sizeof buffer, timeoutMs);
    return n < 0 ? std::string("<fail>") : std::string(buffer, static_cast<std::size_t>(n));
}

TEST_F(MsgQTest, MessagesArriveWholeAndInOrder)
{
    std::uint32_t id = MsgQCreate(4, 16, __FILE__, __LINE__);
    ASSERT_EQ(id, 1000u);
    EXPECT_EQ(MsgQGetCount(id), 0);
    EXPECT_EQ(SendText(id, "one"), 0);
    EXPECT_EQ(SendText(id, "second"), 0);
    EXPECT_EQ(SendText(id, ""), 0);
    EXPECT_EQ(MsgQGetCount(id), 3);
    EXPECT_EQ(ReceiveText(id), "one");
    EXPECT_EQ(ReceiveText(id), "second");
    EXPECT_EQ(ReceiveText(id), "");
    EXPECT_EQ(MsgQGetCount(id), 0);
}

TEST_F(MsgQTest, EmptyQueueReadTimesOut)
{
    std::uint32_t id = MsgQCreate(2, 8);
    char buffer[8];
    for (std::uint32_t timeout : {0u, 5u}) {
        SetLastErrorCE(0);
        EXPECT_EQ(MsgQReceive(id, buffer, sizeof buffer, timeout), -1);
        EXPECT_TRUE(MsgQIsTimeout(GetLastErrorCE())) << timeout;
    }
}

TEST_F(MsgQTest, FullQueueFailsTheWriteAfterItsTimeout)
{
    std::uint32_t id = MsgQCreate(2, 8);
    ASSERT_EQ(SendText(id, "a"), 0);
    ASSERT_EQ(SendText(id, "b"), 0);
    for (std::uint32_t timeout : {0u, 10u}) {
        SetLastErrorCE(0);
        EXPECT_EQ(SendText(id, "c", timeout), -1);
        EXPECT_EQ(GetLastErrorCE(), static_cast<std::uint32_t>(SC_IPC_TIMEOUT_STATUS));
        EXPECT_TRUE(MsgQIsTimeout(GetLastErrorCE()));
    }
    EXPECT_EQ(MsgQGetCount(id), 2);

    // A writer waiting for ever goes on as soon as the reader makes room.
    std::thread writer([id] { EXPECT_EQ(SendText(id, "c", MSGQ_WAIT_FOREVER), 0); });
    EXPECT_EQ(ReceiveText(id), "a");
    writer.join();
    EXPECT_EQ(ReceiveText(id), "b");
    EXPECT_EQ(ReceiveText(id), "c");
}

TEST_F(MsgQTest, OversizedMessagesAndSmallBuffersFailWithoutLoss)
{
    std::uint32_t id = MsgQCreate(2, 4);
    EXPECT_EQ(SendText(id, "12345"), -1);
    EXPECT_FALSE(MsgQIsTimeout(GetLastErrorCE()));
    ASSERT_EQ(SendText(id, "1234"), 0);
    char small[3];
    EXPECT_EQ(MsgQReceive(id, small, sizeof small, 0), -1);
    EXPECT_EQ(GetLastErrorCE(), ERROR_CE_INSUFFICIENT_BUFFER);
    EXPECT_EQ(ReceiveText(id), "1234");
}

TEST_F(MsgQTest, IdsRunFrom1000To1499AndAreNeverReused)
{
    testsupport::OutputCapture capture;
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < 500; ++i)
        ids.push_back(MsgQCreate(1, 4));
    EXPECT_EQ(ids.front(), 1000u);
    EXPECT_EQ(ids.back(), 1499u);
    for (std::size_t i = 0; i < ids.size(); ++i)
        ASSERT_EQ(ids[i], 1000u + i);
    EXPECT_EQ(MsgQDelete(1200), 0);
    EXPECT_EQ(MsgQCreate(1, 4), 0u);
    EXPECT_EQ(capture.Count("OSWrapper: Out of message queue space. Increase MAX_WIN32_MESSAGE_QUEUES.\n"),
              1u);
    // The queues already handed out keep working.
    EXPECT_EQ(SendText(1499, "x"), 0);
    EXPECT_EQ(ReceiveText(1499), "x");
}

TEST_F(MsgQTest, UnknownIdsFail)
{
    for (int i = 0; i < 3; ++i)
        MsgQCreate(1, 4);
    testsupport::OutputCapture capture;
    for (std::uint32_t id : {0u, 999u, 1500u, 0xFFFFFFFFu})
        EXPECT_EQ(SendText(id, "x"), -1) << id;
    EXPECT_EQ(capture.Text(), "");
    EXPECT_EQ(SendText(1003, "x"), -1);
    EXPECT_EQ(capture.Text(), "MessageQueueSet.size() = 3 qndx = 3 and is out of range!\n");
    EXPECT_EQ(MsgQDelete(1003), -1);
    EXPECT_EQ(MsgQGetCount(1003), -1);
}

TEST_F(MsgQTest, LookupByName)
{
    std::uint32_t timer = MsgQCreate(2, 8);
    std::uint32_t first = MsgQCreate(2, 8);
    std::uint32_t second = MsgQCreate(2, 8);
    ASSERT_EQ(MsgQSetName(timer, "TimerServiceQ"), 0);
    ASSERT_EQ(MsgQSetName(first, "Twin"), 0);
    ASSERT_EQ(MsgQSetName(second, "Twin"), 0);
    EXPECT_EQ(MsgQSetName(second, nullptr), -1);
    EXPECT_EQ(MsgQSetName(1400, "Nobody"), -1);

    EXPECT_EQ(MsgQFindByName("TimerServiceQ"), timer);
    EXPECT_EQ(MsgQFindByName("timerserviceq"), 0u);
    EXPECT_EQ(MsgQFindByName("Twin"), first);
    EXPECT_EQ(MsgQFindByName(""), 0u);
    EXPECT_EQ(MsgQFindByName(nullptr), 0u);

    char name[4];
    ASSERT_EQ(MsgQGetName(timer, name, sizeof name), 0);
    EXPECT_STREQ(name, "Tim");
    EXPECT_EQ(MsgQGetName(1400, name, sizeof name), -1);

    // A deleted queue is no longer found by name but still delivers by id.
    ASSERT_EQ(MsgQDelete(first), 0);
    EXPECT_EQ(MsgQFindByName("Twin"), second);
    ASSERT_EQ(MsgQDelete(second), 0);
    EXPECT_EQ(MsgQFindByName("Twin"), 0u);
    EXPECT_EQ(SendText(second, "still"), 0);
    EXPECT_EQ(ReceiveText(second), "still");
}

// The observer sees the name already given: a lookup from inside it finds
// the queue. Only a name that was given counts.
std::atomic<int> g_namings{0};
std::atomic<std::uint32_t> g_foundFromObserver{0};
void NoteNaming()
{
    ++g_namings;
    g_foundFromObserver = MsgQFindByName("Newcomer");
}

TEST_F(MsgQTest, NamingAQueueCountsAndTellsTheObserver)
{
    g_namings = 0;
    MsgQSetNameObserver(&NoteNaming);
    const std::uint32_t queue = MsgQCreate(2, 8);
    const std::uint64_t before = MsgQNameCount();

    EXPECT_EQ(MsgQSetName(1400, "Nobody"), -1);
    EXPECT_EQ(MsgQSetName(queue, nullptr), -1);
    EXPECT_EQ(MsgQAddName(queue, ""), -1);
    EXPECT_EQ(MsgQNameCount(), before);
    EXPECT_EQ(g_namings, 0);

    ASSERT_EQ(MsgQSetName(queue, "Newcomer"), 0);
    EXPECT_EQ(MsgQNameCount(), before + 1);
    EXPECT_EQ(g_namings, 1);
    EXPECT_EQ(g_foundFromObserver, queue);

    ASSERT_EQ(MsgQAddName(queue, "AlsoNewcomer"), 0);
    EXPECT_EQ(MsgQNameCount(), before + 2);
    EXPECT_EQ(g_namings, 2);

    MsgQSetNameObserver(nullptr);
    ASSERT_EQ(MsgQSetName(queue, "Renamed"), 0);
    EXPECT_EQ(MsgQNameCount(), before + 3) << "the count goes on without an observer";
    EXPECT_EQ(g_namings, 2);
    ASSERT_EQ(MsgQDelete(queue), 0);
}

TEST_F(MsgQTest, ShowAllListsEveryQueue)
{
    std::uint32_t a = MsgQCreate(10, 64);
    MsgQSetName(a, "TimerServiceQ");
    std::uint32_t b = MsgQCreate(3, 8);
    MsgQDelete(b);
    testsupport::OutputCapture capture;
    MsgQShowAll();
    EXPECT_EQ(capture.Text(), "Message Queues: \n"
                             "  QueueId=0x3e8(1000) (TimerServiceQ), depth=10, width=64\n"
                             "  QueueId=0x3e9(1001) (), depth=3, width=8\n");
}

// Messages of random lengths through a queue that keeps them packed, against
// a plain list of what should be in it: every message comes back whole and
// in order across the wraps of the ring, and a write is refused only when
// the depth or the bytes are used up.
TEST_F(MsgQTest, PackedQueueKeepsRandomLengthsWholeAndInOrderAcrossWraps)
{
    struct Case {
        std::uint32_t depth, width;
        std::size_t bytes;
    };
    const Case cases[] = {{16, 200, 600}, {64, 2000, 64 * 64 + 4 * 2000}, {4, 100, 0}};
    for (const auto& c : cases) {
        std::uint32_t q = c.bytes ? MsgQCreatePacked(c.depth, c.width, c.bytes) : MsgQCreate(c.depth, c.width);
        ASSERT_NE(q, MSGQ_NULL_ID);
        std::mt19937 rng(c.depth);
        std::deque<std::vector<std::uint8_t>> model;
        std::size_t modelBytes = 0;
        std::uint8_t next = 0;
        for (int step = 0; step < 5000; ++step) {
            if (rng() % 2) {
                std::vector<std::uint8_t> m(rng() % 4 == 0 ? c.width : rng() % 64);
                for (auto& b : m)
                    b = next++;
                const bool accepted = MsgQSend(q, m.data(), std::uint32_t(m.size()), 0) == 0;
                if (accepted) {
                    modelBytes += m.size();
                    model.push_back(std::move(m));
                } else {
                    ASSERT_TRUE(model.size() == c.depth || c.bytes) << "a plain queue refuses only when full";
                    // At most one skip at the ring's end lies between the
                    // messages, one more before the new one, and each message
                    // is padded by up to 7 bytes.
                    const std::size_t mostUsed = modelBytes + 8 * model.size() + 2 * (c.width + 8) + m.size() + 8;
                    ASSERT_TRUE(model.size() == c.depth || mostUsed > c.bytes) << "refused with room left";
                }
            } else {
                std::vector<std::uint8_t> got(c.width);
                int n = MsgQReceive(q, got.data(), c.width, 0);
                if (model.empty()) {
                    ASSERT_EQ(n, -1);
                    continue;
                }
                ASSERT_EQ(n, int(model.front().size()));
                got.resize(std::size_t(n));
                ASSERT_EQ(got, model.front()) << "step " << step;
                modelBytes -= got.size();
                model.pop_front();
            }
        }
        // Depth messages of the full width always fit a plain queue.
        std::vector<std::uint8_t> drain(c.width);
        while (MsgQGetCount(q) > 0)
            MsgQReceive(q, drain.data(), c.width, 0);
        if (!c.bytes) {
            std::vector<std::uint8_t> m(c.width, 1);
            MsgQSend(q, m.data(), 8, 0);
            for (std::uint32_t i = 1; i < c.depth; ++i)
                EXPECT_EQ(MsgQSend(q, m.data(), c.width, 0), 0) << i;
        }
    }
}

// A reader may take everything queued in one visit: messages come out in
// order, each at the next multiple of 8 bytes, and what does not fit stays.
TEST_F(MsgQTest, ReceiveManyTakesWhatFitsInOrderAndWaitForRoomChecks)
{
    std::uint32_t q = MsgQCreate(4, 32);
    ASSERT_NE(q, MSGQ_NULL_ID);
    ASSERT_EQ(SendText(q, "one"), 0);
    ASSERT_EQ(SendText(q, "second"), 0);
    ASSERT_EQ(SendText(q, std::string(20, 'x')), 0);
    ASSERT_EQ(SendText(q, "four"), 0);
    EXPECT_EQ(MsgQWaitForRoom(q, 1, 0), -1) << "full";
    char buffer[24];
    std::uint32_t lengths[8];
    ASSERT_EQ(MsgQReceiveMany(q, buffer, sizeof buffer, lengths, 8, 0), 2) << "the third does not fit behind them";
    EXPECT_EQ(lengths[0], 3u);
    EXPECT_EQ(lengths[1], 6u);
    EXPECT_EQ(std::string(buffer, 3), "one");
    EXPECT_EQ(std::string(buffer + 8, 6), "second");
    EXPECT_EQ(MsgQWaitForRoom(q, 2, 0), 0);
    EXPECT_EQ(MsgQWaitForRoom(q, 3, 0), -1);
    ASSERT_EQ(MsgQReceiveMany(q, buffer, sizeof buffer, lengths, 1, 0), 1) << "at most maxCount";
    EXPECT_EQ(std::string(buffer, 20), std::string(20, 'x'));
    EXPECT_EQ(ReceiveText(q), "four");
    EXPECT_EQ(MsgQReceiveMany(q, buffer, sizeof buffer, lengths, 8, 0), -1) << "empty: a zero time-out only checks";
    EXPECT_TRUE(MsgQIsTimeout(GetLastErrorCE()));
}

// A writer may hand several messages over in one visit, laid out as
// ReceiveMany lays them out: they go in order up to the first that does not
// fit, also across the end of the ring, and come out whole.
TEST_F(MsgQTest, SendQuietManyWritesInOrderUpToTheFirstThatDoesNotFit)
{
    std::uint32_t q = MsgQCreatePacked(8, 24, 56);
    ASSERT_NE(q, MSGQ_NULL_ID);
    auto layout = [](const std::vector<std::string>& texts, std::vector<std::uint32_t>* lengths) {
        std::vector<char> bytes;
        for (const auto& t : texts) {
            bytes.resize((bytes.size() + 7) & ~std::size_t(7));
            bytes.insert(bytes.end(), t.begin(), t.end());
            lengths->push_back(std::uint32_t(t.size()));
        }
        bytes.resize(bytes.size() + 8);
        return bytes;
    };
    std::vector<std::uint32_t> lengths;
    auto bytes = layout({"alpha", std::string(20, 'b'), "c", std::string(24, 'd'), "e"}, &lengths);
    // 8 + 24 + 8 bytes fit; the 24-byte fourth does not fit in the 16 left.
    ASSERT_EQ(MsgQSendQuietMany(q, bytes.data(), lengths.data(), 5), 3);
    EXPECT_EQ(MsgQGetCount(q), 3);
    EXPECT_EQ(ReceiveText(q), "alpha");
    EXPECT_EQ(ReceiveText(q), std::string(20, 'b'));
    // The ring's front is free again: the fourth skips the end and starts
    // there, the fifth follows it, and the last finds the ring full.
    lengths.clear();
    bytes = layout({std::string(24, 'd'), "e", "ff"}, &lengths);
    ASSERT_EQ(MsgQSendQuietMany(q, bytes.data(), lengths.data(), 3), 2);
    for (const char* expected : {"c", "dddddddddddddddddddddddd", "e"})
        EXPECT_EQ(ReceiveText(q), expected);
    EXPECT_EQ(MsgQGetCount(q), 0);

    lengths.clear();
    bytes = layout({std::string(25, 'x'), "y"}, &lengths);
    EXPECT_EQ(MsgQSendQuietMany(q, bytes.data(), lengths.data(), 2), 0) << "wider than the queue: nothing after it";
    EXPECT_EQ(MsgQSendQuietMany(q, bytes.data(), lengths.data(), 0), 0);
    EXPECT_EQ(MsgQSendQuietMany(MSGQ_FIRST_QUEUE_ID + MAX_WIN32_MESSAGE_QUEUES, bytes.data(), lengths.data(), 1), -1);
}

// Batched writes take exactly what the same messages written one at a time
// would take, whatever the run meets: the ring's end, the reader's place, the
// queue's depth or a message wider than the queue. The caller's bytes end
// with the last message, padding and all left out. Batched reads of such
// runs give back what single reads do.
TEST_F(MsgQTest, BatchedWritesAndReadsMatchSingleOnesAcrossRandomRuns)
{
    struct Case {
        std::uint32_t depth, width;
        std::size_t bytes;
    };
    const Case cases[] = {{16, 200, 600}, {64, 120, 64 * 40}, {6, 40, 0}, {800, 200, 800 * 64 + 16 * 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        auto make = [&] { return c.bytes ? MsgQCreatePacked(c.depth, c.width, c.bytes) : MsgQCreate(c.depth, c.width); };
        const std::uint32_t batched = make();
        const std::uint32_t single = make();
        ASSERT_NE(batched, MSGQ_NULL_ID);
        ASSERT_NE(single, MSGQ_NULL_ID);
        std::mt19937 rng(c.depth + c.width);
        std::uint8_t next = 0;
        for (int step = 0; step < 3000; ++step) {
            if (rng() % 3 != 0) {
                std::vector<std::uint32_t> lengths(1 + rng() % 70);
                for (auto& l : lengths)
                    l = rng() % 50 == 0 ? c.width + 1 : (rng() % 8 == 0 ? c.width : rng() % 60);
                std::vector<std::uint8_t> bytes;
                std::vector<std::size_t> at;
                for (auto l : lengths) {
                    bytes.resize((bytes.size() + 7) & ~std::size_t(7));
                    at.push_back(bytes.size());
                    for (std::uint32_t i = 0; i < l; ++i)
                        bytes.push_back(next++);
                }
                bytes.shrink_to_fit();
                const std::uint8_t none = 0;  // a run of empty messages still has a place
                std::uint32_t room = 0;
                int taken = MsgQSendQuietMany(batched, bytes.empty() ? &none : bytes.data(), lengths.data(), std::uint32_t(lengths.size()), &room);
                int singly = 0;
                while (singly < int(lengths.size()) &&
                       MsgQSend(single, bytes.data() + at[std::size_t(singly)], lengths[std::size_t(singly)], 0) == 0)
                    ++singly;
                ASSERT_EQ(taken, singly) << "step " << step;
                ASSERT_EQ(room, std::uint32_t(int(c.depth) - MsgQGetCount(batched)));
            } else if (rng() % 2 == 0) {
                std::vector<std::uint8_t> a(c.width), b(c.width);
                for (int n = int(rng() % 40); n > 0; --n) {
                    int na = MsgQReceive(batched, a.data(), c.width, 0);
                    int nb = MsgQReceive(single, b.data(), c.width, 0);
                    ASSERT_EQ(na, nb) << "step " << step;
                    if (na < 0)
                        break;
                    ASSERT_TRUE(std::equal(a.begin(), a.begin() + na, b.begin())) << "step " << step;
                }
            } else {
                // A batched read takes what single reads would, each message
                // at the next multiple of 8 bytes, up to what the buffer holds.
                std::vector<std::uint8_t> many(c.width + rng() % (4 * c.width)), b(c.width);
                std::vector<std::uint32_t> lengths(1 + rng() % 80);
                const int taken = MsgQReceiveMany(batched, many.data(), std::uint32_t(many.size()), lengths.data(),
                                                  std::uint32_t(lengths.size()), 0);
                std::size_t at = 0;
                for (int i = 0; i < taken; ++i) {
                    const int nb = MsgQReceive(single, b.data(), c.width, 0);
                    ASSERT_EQ(std::int64_t(lengths[std::size_t(i)]), nb) << "step " << step;
                    ASSERT_LE(at + std::size_t(nb), many.size());
                    ASSERT_TRUE(std::equal(b.begin(), b.begin() + nb, many.begin() + std::ptrdiff_t(at)))
                        << "step " << step << " message " << i;
                    at += (std::size_t(nb) + 7) & ~std::size_t(7);
                }
                if (taken < 0)
                    ASSERT_EQ(MsgQGetCount(single), 0) << "step " << step;
                else
                    ASSERT_EQ(MsgQGetCount(batched), MsgQGetCount(single)) << "step " << step;
            }
        }
    }
}

// A quiet write leaves a sleeping reader asleep; the wake that follows the
// batch brings it its message.
TEST_F(MsgQTest, QuietWriteReachesASleepingReaderWithItsWake)
{
    std::uint32_t q = MsgQCreate(4, 8);
    ASSERT_NE(q, MSGQ_NULL_ID);
    std::atomic<pid_t> readerId{0};
    std::atomic<int> got{-2};
    std::thread reader([&] {
        char buffer[8];
        readerId = testsupport::CurrentThreadId();
        got = MsgQReceive(q, buffer, sizeof buffer, MSGQ_WAIT_FOREVER);
    });
    ASSERT_TRUE(testsupport::WaitFor([&] { return readerId.load() != 0; }));
    EXPECT_TRUE(testsupport::WaitUntilBlocked(readerId));
    const std::uint32_t length = 3;
    const char bytes[8] = {'a', 'b', 'c'};
    EXPECT_EQ(MsgQSendQuietMany(q, bytes, &length, 1), 1);
    MsgQWake(q);
    bool woke = testsupport::WaitFor([&] { return got.load() != -2; });
    if (!woke)
        SendText(q, "end");  // lets the thread end so the test can fail
    reader.join();
    EXPECT_TRUE(woke);
    EXPECT_EQ(got.load(), 3);
}

TEST(MsgQWithoutWrapper, NothingIsCreatedBeforeInit)
{
    EXPECT_EQ(MsgQCreate(1, 4), 0u);
    EXPECT_EQ(MsgQFindByName("x"), 0u);
}

TEST_F(MsgQTest, ZeroDepthOrWidthIsRefused)
{
    EXPECT_EQ(MsgQCreate(0, 4), 0u);
    EXPECT_EQ(MsgQCreate(4, 0), 0u);
    EXPECT_EQ(MsgQCreate(4, 4), 1000u);
}

// Several tasks write to one queue while its owner reads: every message
// arrives once and each writer's messages keep their order.
TEST_F(MsgQTest, ManyWritersOneReader)
{
    constexpr int kWriters = 4;
    constexpr int kEach = 500;
    std::uint32_t id = MsgQCreate(8, 8);
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([id, w] {
            for (int i = 0; i < kEach; ++i) {
                int message[2] = {w, i};
                ASSERT_EQ(MsgQSend(id, message, sizeof message, MSGQ_WAIT_FOREVER, 0), 0);
            }
        });
    }
    std::vector<int> next(kWriters, 0);
    for (int n = 0; n < kWriters * kEach; ++n) {
        int message[2];
        ASSERT_EQ(MsgQReceive(id, message, sizeof message, MSGQ_WAIT_FOREVER),
                  static_cast<int>(sizeof message));
        ASSERT_EQ(message[1], next[static_cast<std::size_t>(message[0])]++);
    }
    for (auto& writer : writers)
        writer.join();
    EXPECT_EQ(MsgQGetCount(id), 0);
}

// Releasing the wrapper closes the queues: a reader still waiting is woken
// and told, instead of hanging shut-down.
TEST(MsgQRelease, WakesAWaitingReader)
{
    OSWrapperInit();
    std::uint32_t id = MsgQCreate(1, 4);
    std::atomic<pid_t> readerId{0};
    std::thread reader([&] {
        char buffer[4];
        readerId = testsupport::CurrentThreadId();
        EXPECT_EQ(MsgQReceive(id, buffer, sizeof buffer, MSGQ_WAIT_FOREVER), -1);
    });
    ASSERT_TRUE(testsupport::WaitFor([&] { return readerId.load() != 0; }));
    EXPECT_TRUE(testsupport::WaitUntilBlocked(readerId));
    OSWrapperRelease();
    reader.join();
    testsupport::OutputCapture capture;
    EXPECT_EQ(SendText(id, "x"), -1);
}

} // namespace
