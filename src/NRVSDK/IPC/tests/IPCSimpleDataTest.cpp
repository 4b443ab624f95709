/*
 * Exercises the consumer list behind simple data: who gets a published message, how often, and
 * what a late consumer is given. The tests add queues as consumers, publish with SendToConsumers
 * and read the queues back, all on one thread. Time comes from a stepped clock that moves only
 * when a test advances it, so periods and log throttling are exact. The clock is installed
 * globally, so a test that puts in its own must restore the fixture's before its own goes out of
 * scope.
 */
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "IPC/IPCConsumerParams.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/IPCSimpleDataConsumerParamsList.hpp"
#include "IPCTestSupport.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "TestSupport/AssertionRecorder.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerClock.hpp"

namespace {

using ipctest::ReceiveRaw;

constexpr std::uint32_t kType = 0x02050100;

// Fills the whole message first and then lays the header over its start, so length must be at
// least the 20 header bytes. The fill value lets a test tell which message arrived.
std::vector<std::uint8_t> SimpleMessage(std::uint32_t type, std::uint32_t length, std::uint8_t fill)
{
    std::vector<std::uint8_t> m(length, fill);
    // Time stamp and sender are left zero, so other values found at the receiver were put in by
    // the list.
    IPCMessageHeader h{type, length, 0, 0, 0};
    std::memcpy(m.data(), &h, sizeof(h));
    return m;
}

// Reads a word in host byte order. The offset must leave four bytes; 8 is the time stamp and 12
// the sender's queue id.
std::uint32_t Word(const std::vector<std::uint8_t>& m, std::size_t offset)
{
    std::uint32_t w = 0;
    std::memcpy(&w, m.data() + offset, 4);
    return w;
}

class SimpleDataTest : public ::testing::Test {
protected:
    void SetUp() override { TimerServiceSetClock(&m_clock); }
    // Takes the clock out before the member it points to is destroyed.
    void TearDown() override { TimerServiceSetClock(nullptr); }

    // Publishes one message every stepMs for totalMs and returns the time
    // stamps the consumer received.
    std::vector<std::uint32_t> PublishEvery(IPCSimpleDataConsumerParamsList& list, std::uint32_t queue,
                                            std::uint32_t stepMs, std::uint32_t totalMs)
    {
        std::vector<std::uint32_t> stamps;
        for (std::uint32_t t = 0; t < totalMs; t += stepMs) {
            auto msg = SimpleMessage(kType, 64, 0x5A);
            list.SendToConsumers(msg.data(), 0, 0);
            // Empties the queue at each step, so a full queue can never be the reason for a
            // missing message.
            for (auto got = ReceiveRaw(queue); !got.empty(); got = ReceiveRaw(queue))
                stamps.push_back(Word(got, 8));
            // Advancing after the publish puts the first message at the starting time.
            m_clock.Advance(stepMs);
        }
        return stamps;
    }

    SteppedClock m_clock{1000};
};

TEST_F(SimpleDataTest, MinimumPeriodGivesAtMostOneMessagePerPeriodAlsoAcrossTheWrap)
{
    struct Case {
        std::uint32_t start;
        const char* what;
    } cases[] = {{5000, "far from the wrap"},
                 {0xFFFFFFFFu - 250, "period ends just past the wrap"},
                 {0xFFFFFFFFu - 40, "first message just before the wrap"}};
    for (const Case& c : cases) {
        SteppedClock clock(c.start);
        // Replaces the fixture's clock for this round, so that each case has its own starting
        // value.
        TimerServiceSetClock(&clock);
        IPCSimpleDataConsumerParamsList list;
        const std::uint32_t queue = MsgQCreate(64, 64);
        ASSERT_EQ(list.AddConsumer(queue, kType, 100), SC_SUCCESS);

        std::vector<std::uint32_t> stamps;
        // Publishes at 0, 10, up to 990 ms. With a period of 100 the messages of 0, 100, up to 900
        // pass, which makes ten.
        for (std::uint32_t t = 0; t < 1000; t += 10) {
            auto msg = SimpleMessage(kType, 64, 0x5A);
            list.SendToConsumers(msg.data(), 0, 0);
            for (auto got = ReceiveRaw(queue); !got.empty(); got = ReceiveRaw(queue))
                stamps.push_back(Word(got, 8));
            clock.Advance(10);
        }
        // 1000 ms of messages every 10 ms: one each 100 ms, never starved.
        EXPECT_EQ(stamps.size(), 10u) << c.what;
        // The unsigned difference stays right across the wrap. In the second case the stamps
        // 0xFFFFFFCD and 0x00000031 follow each other, and their difference modulo 2^32 is 100.
        for (std::size_t i = 1; i < stamps.size(); ++i)
            EXPECT_GE(std::int32_t(stamps[i] - stamps[i - 1]), 100) << c.what << " message " << i;
        // The local clock ends with this loop round, so the fixture's must be back in place before
        // that.
        TimerServiceSetClock(&m_clock);
    }
}

TEST_F(SimpleDataTest, ConsumerWithAPeriodIsNotStarvedAfterTheWrap)
{
    // The last send before a pause in publishing falls shortly before the
    // counter wraps; the next publish comes after it.
    SteppedClock clock(0xFFFFFF00u);
    TimerServiceSetClock(&clock);
    IPCSimpleDataConsumerParamsList list;
    const std::uint32_t queue = MsgQCreate(8, 64);
    list.AddConsumer(queue, kType, 100);
    auto msg = SimpleMessage(kType, 64, 0);
    list.SendToConsumers(msg.data(), 0, 0);
    ASSERT_EQ(ReceiveRaw(queue).size(), 64u);
    clock.Jump(300);  // now 0x0000002C
    // The period ended at 0xFFFFFF64. A plain comparison would find the present 0x2C smaller than
    // that and hold the message back, although 300 ms have passed.
    list.SendToConsumers(msg.data(), 0, 0);
    auto got = ReceiveRaw(queue);
    ASSERT_EQ(got.size(), 64u);
    EXPECT_EQ(Word(got, 8), 0x2Cu);
    TimerServiceSetClock(&m_clock);
}

TEST_F(SimpleDataTest, PeriodZeroSendsEveryMessage)
{
    IPCSimpleDataConsumerParamsList list;
    const std::uint32_t queue = MsgQCreate(64, 64);
    list.AddConsumer(queue, kType, 0);
    // Publishes at 0, 2, up to 38 ms, which is 20 messages, and none may be held back.
    EXPECT_EQ(PublishEvery(list, queue, 2, 40).size(), 20u);
}

TEST_F(SimpleDataTest, FailedSendsAreLoggedThrottled)
{
    ipctest::LogCapture log;
    // A single slot that is never emptied: the first message fills it and the later sends fail.
    const std::uint32_t queue = MsgQCreate(1, 64);
    IPCSimpleDataConsumerParamsList list;
    list.AddConsumer(queue, kType, 0);
    auto fill = SimpleMessage(kType, 64, 0);
    ASSERT_EQ(list.SendToConsumers(fill.data(), 0, 0), SC_SUCCESS);  // the queue is now full

    // 60 failures 100 ms apart: logged at failure 0 (stamp 1100 > 1000),
    // 20 and 40, each more than 1000 ms after the last line.
    std::vector<std::uint32_t> statuses;
    for (int i = 0; i < 60; ++i) {
        m_clock.Advance(100);
        auto msg = SimpleMessage(kType, 64, 0);
        statuses.push_back(list.SendToConsumers(msg.data(), 0, 0));
    }
    // Throttling concerns the log alone; the caller still gets the error for each failed send.
    for (auto s : statuses)
        EXPECT_EQ(s, SC_QUEUE_SEND_ERROR);
    const auto lines = log.Lines();
    // Other lines may be captured as well, so those of the failing function are picked out first.
    std::vector<std::string> failures;
    for (const auto& l : lines)
        if (l.find("IPCConsumerParamsBase::PostToQueue") != std::string::npos)
            failures.push_back(l);
    ASSERT_EQ(failures.size(), 3u);
    // The count in a line is the number of failures before it. Lines come at multiples of 20,
    // which here lie 2000 ms apart.
    EXPECT_NE(failures[0].find("cnt=0)"), std::string::npos) << failures[0];
    EXPECT_NE(failures[1].find("cnt=20)"), std::string::npos) << failures[1];
    EXPECT_NE(failures[2].find("cnt=40)"), std::string::npos) << failures[2];
    EXPECT_NE(failures[0].find("errno=0x00000016"), std::string::npos) << "a full queue is a time-out (22)";
}

TEST_F(SimpleDataTest, FailureLinesWaitForASecondEvenAtTheTwentiethFailure)
{
    ipctest::LogCapture log;
    const std::uint32_t queue = MsgQCreate(1, 64);
    IPCSimpleDataConsumerParamsList list;
    list.AddConsumer(queue, kType, 0);
    auto fill = SimpleMessage(kType, 64, 0);
    list.SendToConsumers(fill.data(), 0, 0);
    // 41 failures 10 ms apart: failure 0 is logged, 20 and 40 come too soon.
    for (int i = 0; i < 41; ++i) {
        // Failure 0 has the stamp 1010, failure 20 has 1210 and failure 40 has 1410, so the later
        // two are 200 and 400 ms after the logged one.
        m_clock.Advance(10);
        auto msg = SimpleMessage(kType, 64, 0);
        list.SendToConsumers(msg.data(), 0, 0);
    }
    EXPECT_EQ(log.CountContaining("IPCConsumerParamsBase::PostToQueue"), 1u);
}

TEST_F(SimpleDataTest, LateConsumerGetsTheLastMessageOfADeclaredTypeAtOnce)
{
    constexpr std::uint32_t kUndeclared = 0x02050101;
    IPCSimpleDataConsumerParamsList list;
    list.SetQueueId(1234);
    // Declaring a type makes the list keep its last message. The other type is published too but
    // never declared.
    const std::uint32_t declared[] = {kType};
    list.AddMessageTypes(declared, 1);
    auto first = SimpleMessage(kType, 64, 0x11);
    // The second message is shorter than the first, so its length as well as its content shows
    // which one was kept.
    auto second = SimpleMessage(kType, 48, 0x22);
    auto other = SimpleMessage(kUndeclared, 64, 0x33);
    list.SendToConsumers(first.data(), 0, 0);
    list.SendToConsumers(second.data(), 0, 0);
    list.SendToConsumers(other.data(), 0, 0);

    const std::uint32_t queue = MsgQCreate(8, 64);
    // Nothing is published after this point: what the queue receives comes from the replay inside
    // AddConsumer.
    ASSERT_EQ(list.AddConsumer(queue, kType, 0), SC_SUCCESS);
    ASSERT_EQ(list.AddConsumer(queue, kUndeclared, 0), SC_SUCCESS);
    auto got = ReceiveRaw(queue);
    ASSERT_EQ(got.size(), 48u) << "the last message, not the first";
    EXPECT_EQ(Word(got, 0), kType);
    EXPECT_EQ(Word(got, 12), 1234u) << "stamped with the producer's queue";
    EXPECT_EQ(got[47], 0x22);
    EXPECT_TRUE(ReceiveRaw(queue).empty()) << "an undeclared type is not replayed";

    // Registering again keeps one entry and replays again.
    ASSERT_EQ(list.AddConsumer(queue, kType, 0), SC_SUCCESS);
    // An entry is a pair of queue and type, so one queue with two types counts as two, and adding
    // a pair again makes no third.
    EXPECT_EQ(list.ConsumerCount(), 2u);
    EXPECT_EQ(ReceiveRaw(queue).size(), 48u);
}

TEST_F(SimpleDataTest, StoredBufferOnlyGrows)
{
    IPCSimpleDataConsumerParamsList list;
    const std::uint32_t declared[] = {kType};
    list.AddMessageTypes(declared, 1);
    // Declaring a type reserves nothing; the buffer appears with the first message.
    EXPECT_EQ(list.LastMessageBufferSize(kType), 0u);
    // The buffer is one byte larger than the longest message so far. A length of 200 gives 201,
    // the following 50 leaves it at 201, and 1024 gives 1025.
    struct Step {
        std::uint32_t length;
        std::uint32_t buffer;
    } steps[] = {{100, 101}, {200, 201}, {50, 201}, {1024, 1025}};
    for (const Step& s : steps) {
        auto msg = SimpleMessage(kType, s.length, 0x44);
        list.SendToConsumers(msg.data(), 0, 0);
        EXPECT_EQ(list.LastMessageBufferSize(kType), s.buffer) << s.length;
    }
    {
        // Longer than a simple-data message may be: reported, and not kept.
        testsupport::AssertionRecorder asserts;
        // One byte above the 1024 that the last step still stored.
        auto tooLong = SimpleMessage(kType, 1025, 0x66);
        list.SendToConsumers(tooLong.data(), 0, 0);
        // The recorder collects the assertion, and its text is compared literally, so rewording
        // the condition in the list code means changing it here too.
        ASSERT_EQ(asserts.Expressions().size(), 1u);
        EXPECT_EQ(asserts.Expressions()[0],
                  "SInt32_T(simpleMessage->BasicMessage.Header.MessageLength) < SInt32_T(TOO_LONG_A_MESSAGE)");
        EXPECT_EQ(list.LastMessageBufferSize(kType), 1025u);
    }
    // A shorter message replayed from the larger buffer is sent at its own length.
    auto shortMsg = SimpleMessage(kType, 40, 0x55);
    list.SendToConsumers(shortMsg.data(), 0, 0);
    // The slots are large enough for the longest message, so the 40 bytes received reflect the
    // length sent and not a limit of the queue.
    const std::uint32_t queue = MsgQCreate(4, 1024);
    list.AddConsumer(queue, kType, 0);
    auto got = ReceiveRaw(queue);
    ASSERT_EQ(got.size(), 40u);
    EXPECT_EQ(got[39], 0x55);
}

TEST_F(SimpleDataTest, RemovingTheMiddleConsumerMovesTheLastIntoItsPlace)
{
    IPCSimpleDataConsumerParamsList list;
    // a, b, c, d; c's queue is full. After removing b the order is a, d, c, so
    // the last consumer sent to (whose status is reported) is the full one.
    const std::uint32_t a = MsgQCreate(4, 64), b = MsgQCreate(4, 64), c = MsgQCreate(1, 64), d = MsgQCreate(4, 64);
    for (auto id : {a, b, c, d})
        list.AddConsumer(id, kType, 0);
    auto filler = SimpleMessage(kType, 64, 0);
    // Fills the only slot of c directly, without the list, so that a send to c is bound to fail.
    ASSERT_EQ(MsgQSend(c, filler.data(), 64, 0), 0);

    EXPECT_EQ(list.RemoveConsumer(b, kType, true), SC_SUCCESS);
    EXPECT_EQ(list.RemoveConsumer(b, kType, true), SC_OBJECT_NOT_FOUND);
    EXPECT_EQ(list.ConsumerCount(), 3u);
    auto msg = SimpleMessage(kType, 64, 0);
    // The last consumer's status is returned. Had the entries moved up to a, c, d, the success of
    // d would have hidden the failure of c.
    EXPECT_EQ(list.SendToConsumers(msg.data(), 0, 0), SC_QUEUE_SEND_ERROR);
    EXPECT_EQ(ReceiveRaw(a).size(), 64u);
    EXPECT_EQ(ReceiveRaw(d).size(), 64u);
    EXPECT_TRUE(ReceiveRaw(b).empty());
}

// Nobody receives a consumer taken off the list, so it is freed either way
// (the leak checker of the sanitizer build fails this program otherwise).
TEST_F(SimpleDataTest, ConsumerTakenOffIsFreedWhateverTheFlag)
{
    IPCSimpleDataConsumerParamsList list;
    const std::uint32_t queue = MsgQCreate(4, 64);
    // Runs add and remove once with each value of the flag and expects the same result.
    for (bool deleteIt : {false, true}) {
        ASSERT_EQ(list.AddConsumer(queue, kType, 0), SC_SUCCESS);
        EXPECT_EQ(list.RemoveConsumer(queue, kType, deleteIt), SC_SUCCESS);
        EXPECT_EQ(list.ConsumerCount(), 0u);
    }
}

}  // namespace
